#include "nailspa/NailSpaScene.h"

#include "nailspa/HandSpa.h"
#include "nailspa/LegSpa.h"
#include "scenekit/Washing.h"
#include "scenekit/WidePanel.h"

#include <brio/action.h>

using brio::Vec2;
using namespace brio::act;

namespace {

// The bowl, its water and the clock are drawn for the portrait screen. In landscape they move
// right to the middle of the wider screen and a little down, as the hands do (each limb's own
// fit is in its layout).
Vec2 stage(Vec2 portrait) {
    return portrait + LP(Vec2{128, -20}, Vec2{0, 0});
}
// The middle of the picture: the screen's centre in portrait.
Vec2 stageCentre() {
    return stage({384, 512});
}

// The tool follows the finger this far above it, so the finger does not hide it.
constexpr Vec2 kHeldAbove{0, 100};

// In landscape the panel spans the screen and its places rise a little, so that the tools'
// labels and the soap's plate stand clear of the band.
constexpr float kLandscapeLift = 24;
LPPoint onPanel(Vec2 portrait) {
    return widePanel::place(portrait, kLandscapeLift);
}

// The six tools: panel image, home in the panel, image that follows the finger.
const ToolEntry kTools[] = {
    {"SV_SoapPanel.png", onPanel({118, 70}), "SV_SoapUse.png", kHeldAbove},
    {"SV_PanelShower.png", onPanel({662, 70}), "SV_UseShower.png", kHeldAbove},
    {"SV_PanelTowel.png", onPanel({389, 70}), "SV_UseTowel.png", kHeldAbove},
    {"HS_PanelItem1.png", onPanel({384, 70}), "HS_PanelItem1.png", kHeldAbove},
    {"HS_PanelItem2.png", onPanel({384, 70}), "Hs_UseItem2_1.png", kHeldAbove},
    {"HS_PanelItem3.png", onPanel({384, 70}), "HS_PanelItem3.png", kHeldAbove},
};
// In landscape the band hides the layer below y 122: the panel rises so that its tools and their
// labels stand whole above it; its top still stays below the lowest nail.
PanelLayout panelLayout() {
    return {.image = widePanel::image(),
            .position = {Vec2{512, 52}, Vec2{384, 0}},
            .z = 10,
            .itemZ = 8,
            .useZ = 10};
}
// The soap's plate, under the soap: the panel's one extra (`plateItems[0]`).
const PanelExtra kPlate[] = {{"SV_panel_plate1.png", onPanel({120, 86}), 0}};
constexpr int kPlateExtra = 0;

// What each panelStep offers: the washing tools light up one after the other, over the soap's
// plate; then the bowl, the cleaner and the nail art item alone.
std::vector<StepOffer> stepOffers() {
    std::vector<StepOffer> offers(kChoosingDesign + 1);
    offers[kWashing] = {{{kSoap, kOpacityUsable}, {kShower, kOpacityDimmed}, {kTowel, kOpacityDimmed}},
                        {kPlateExtra}};
    offers[kSoaking] = {{{kBowl}}, {}};
    offers[kCleaning] = {{{kNailCleaner}}, {}};
    offers[kChoosingDesign] = {{{kNailArt}}, {}};
    return offers;
}

// The strip hangs above the hands; in landscape lower, its arrows close beside it, clear of Menu
// and Next.
const NailArtLayout kNailStrip{
    .panel = {Vec2{512, 680}, Vec2{392, 790}},
    .previousArrow = {Vec2{212, 680}, Vec2{40, 790}},
    .nextArrow = {Vec2{812, 680}, Vec2{728, 790}},
};

// Drawing order in the scene layer (the panel and the tools in the hand are at 10).
enum NailSpaZ : int {
    kProbeZ = -12, // behind the background: the probe is never seen
    kLimbZ = 1,
    kBowlWaterZ = 2,
    kNailStripZ = 3,
    kClockZ = 4,
    kBubbleZ = 5,
    kSprayZ = 11,
};

// The soap, the shower and the towel: one chain, the towel wiping the dust off.
enum NailSpaPart : int { kDust };
// The bowl's place: the soak bowl at the picture's middle, shown faintly while the bowl is held.
// The bowl is set down as soon as it covers the middle of that place's lower half (under the
// nails), or when it is let go with its middle anywhere inside the place.
constexpr Vec2 kBowlSpot{380, 628};
constexpr uint8_t kSpotFaint = 60, kSpotStrong = 150;
constexpr float kSpotBlink = 0.6f;
// The cleaner's tip, from the finger; the cleaner snaps this far beside a nail it picks.
constexpr Vec2 kProbeReach{80, 150}, kPickSnap{80, -65};
// The water rises in the bowl to a little over its drawn size.
constexpr float kWaterRise = 1.5f, kWaterFull = 1.09f;
// The soak's clock waits off the left edge (the landscape screen shows the layer from x -128),
// springs in to the middle, turns and goes back out there.
SoakClockLayout soakClock() {
    return {.away = {Vec2{-265, 492}, Vec2{-137, 512}},
            .shown = stageCentre(),
            .exitBy = {Vec2{-800, 0}, Vec2{-600, 0}},
            .z = kClockZ,
            .wait = 1.7f,
            .comeIn = 1.0f,
            .springPeriod = 1.0f,
            .turn = 6.0f,
            .goOut = 1.0f};
}

std::string limbMember(const char* list, size_t limb, size_t limbCount) {
    return limbCount == 1 ? std::string(list) : memberName(list, int(limb));
}

} // namespace

template <class Derived>
NailSpaScene<Derived>::NailSpaScene(SceneTraits traits, const NailSpaLayout& spaLayout)
    : Base(traits, spaLayout.locks), layout(spaLayout) {
    this->expose("currentTool", panel.currentTool);
    this->expose("panelStep", steps.step);
    this->expose("cleanedNails", cleanedNails);
    this->expose("nailPage", nailArt.pager.page);
    this->expose("bowlSetDown", bowlSetDown);
    this->expose("designChosen", designChosen);
}

template <class Derived> bool NailSpaScene<Derived>::init() {
    if (!this->initScene()) return false;
    this->addBackground("Hand_Bg.png");
    createAll();
    createNailLayer();
    // Behind the background: only its box is used, stretched to the cleaner's long tip.
    nailProbe = named(createSprite(this, "brush.png", kParkingPosition, 0, 1, 2), "nailProbe");
    this->reorderChild(nailProbe, kProbeZ);
    this->addNavigationButtons();
    panel.currentTool = kNoTool;
    steps.attach(
        *this, panel, stepOffers(), [this] { setPanel(); }, [this] { toolTouchEnd(); });
    wash.attach(
        *this, panel, bubbles, rubSounds, spray, [this] { toolTouchEnd(); }, [this](int) { return dust; });
    setPanel();
    this->scheduleTouchRegister();
    return true;
}

template <class Derived> void NailSpaScene<Derived>::createAll() {
    bowlSpot = named(createSprite(this, "HS_BowlSpot.png", stageCentre(), 0, 1, 1), "bowlSpot");
    bowlSpot->setOpacity(kOpacityHidden);
    bowlInUse = named(createSprite(this, "HS_BowlUse.png", stageCentre(), 0, 1, 1), "bowlInUse");
    bowlInUse->setOpacity(kOpacityHidden);
    createPanel();

    const size_t count = layout.limbs.size();
    for (size_t i = 0; i < count; ++i) {
        const LimbLayout& limb = layout.limbs[i];
        brio::Ptr<brio::Layer> layer = brio::Layer::create();
        this->addChild(layer, kLimbZ);
        limbLayers.push_back(named(layer.get(), limbMember(layout.limbLayerName, i, count)));
        auto add = [&](const std::string& image, Vec2 at, std::string name) {
            const float k = layout.landscape.scaleNow();
            brio::Sprite* s =
                named(createSprite(layer.get(), image, layout.landscape.place(at), 0, k, k), std::move(name));
            s->setFlippedX(limb.mirrored);
            return s;
        };
        limbs.push_back(add(limb.image, limb.position, limbMember(layout.limbName, i, count)));
        dust.push_back(add(limb.dustImage, limb.dustPosition, limbMember("dust", i, count)));
        usedNails.push_back(
            add(imageName(layout.overlayFormat, 0), limb.overlayPosition, limbMember("usedNails", i, count)));
        std::array<brio::Sprite*, kNailsPerLimb> nails{};
        for (int n = 0; n < kNailsPerLimb; ++n)
            nails[size_t(n)] =
                add(imageName(layout.dirtyNailFormat, n + 1), limb.dirtyNails[size_t(n)],
                    count == 1 ? memberName("dirtyNails", n) : memberName("dirtyNails", int(i), n));
        dirtyNails.push_back(nails);
        cleaned.emplace_back();
    }

    std::vector<Vec2> points;
    for (Vec2 p : layout.bubblePoints)
        points.push_back(layout.landscape.place(p));
    bubbles.create(this, points, {.image = "bubble.png", .z = kBubbleZ, .opacity = kOpacityHidden, .tag = -1},
                   "bubbles");

    spray.create(this, kSprayZ, SprayLook::Fine);
    bowlWater = named(createSprite(this, "HS_water.png", stage({383, 516}), kBowlWaterZ, 0, 0), "bowlWater");
    soak.create(this, soakClock());
}

template <class Derived> void NailSpaScene<Derived>::createPanel() {
    panel.build(*this, panelLayout(), kTools);
    for (auto& item : panel.panelItems)
        item->setAnchorPoint({0.5f, 0});
    panel.addExtras(kPlate);
    named(panel.panelExtras[kPlateExtra].get(), memberName("plateItems", kPlateExtra));
}

template <class Derived> void NailSpaScene<Derived>::setPanel() {
    steps.offer();
}

template <class Derived> void NailSpaScene<Derived>::createNailLayer() {
    nailArt.build(this, kNailStripZ, kNailStrip, [this](brio::Sprite* thumb, int design) {
        if (const int n = this->getToolNo(0, design)) this->addToolLock(thumb, n);
    });
}

template <class Derived> bool NailSpaScene<Derived>::onTouchesBegan(brio::Touch*, brio::Event*) {
    if (this->handleMenuAndNext()) return true;
    if (const int tool = panel.itemAt(this->touchPoint); tool != kNoTool) takeTool(tool);

    if (!nailArt.isOpen()) return true;
    if (nailArt.turnPageAt(this->touchPoint)) return true;
    if (const int design = nailArt.designAt(this->touchPoint)) {
        playPickUpSound();
        // A locked design offers its video instead, and the rest of the touch is not ours.
        if (this->offerVideoForLock(this->getToolNo(0, design))) return false;
        applyDesign(design);
    }
    return true;
}

template <class Derived> void NailSpaScene<Derived>::takeTool(int tool) {
    playPickUpSound();
    if (tool == kNailArt) {
        panel.currentTool = tool;
        if (!nailArt.isOpen()) {
            panel.setOpacity(tool, kOpacityPressed);
            nailArt.open();
        }
        return;
    }
    panel.take(tool, this->touchPoint + kTools[tool].holdOffset);
    if (brio::Sprite* held = panel.held()) wash.taken(washRow(), tool, held->position());
    if (tool == kBowl) showBowlSpot(true);
}

template <class Derived> void NailSpaScene<Derived>::onTouchesMoved(brio::Touch*, brio::Event*) {
    if (panel.currentTool == kNoTool || panel.currentTool == kNailArt) return;
    panel.follow(this->touchPoint + kTools[panel.currentTool].holdOffset);
    switch (panel.currentTool) {
    case kSoap:
    case kShower:
    case kTowel:
        washMoved();
        break;
    case kBowl:
        bowl();
        break;
    case kNailCleaner:
        cleaner();
        break;
    default:
        break;
    }
}

template <class Derived> WashChainRow NailSpaScene<Derived>::washRow() const {
    return {.first = kSoap,
            .shower = kShower,
            .towel = kTowel,
            .how = FirstTool::Lather,
            .rubSound = "cream put.mp3",
            .rubEvery = rubInterval::kSoap,
            .wipes = kDust,
            .showerSoundEvery = layout.showerSoundEvery};
}

template <class Derived> void NailSpaScene<Derived>::washMoved() {
    brio::Sprite* held = panel.held();
    if (!held) return;
    const WashChainRow& row = washRow();
    if (wash.moved(row, panel.currentTool, held->position(), held->boundingBox()) != WashLink::Towel) return;
    steps.finish({.hold = 1.0f, .delay = 1.0f});
}

template <class Derived> void NailSpaScene<Derived>::bowl() {
    brio::Sprite* held = panel.held();
    if (held && held->boundingBox().contains(stage(kBowlSpot))) setBowlDown();
}

template <class Derived> void NailSpaScene<Derived>::setBowlDown() {
    brio::Sprite* held = panel.held();
    if (!held || bowlSetDown) return;
    bowlSetDown = true;
    held->setOpacity(kOpacityHidden);
    showBowlSpot(false);
    panel.currentTool = kNoTool; // set down: the end of the touch leaves it there
    bowlInUse->setOpacity(kOpacityUsable);
    playSound("water split.mp3");
    bowlWater->runAction(scaleTo(kWaterRise, kWaterFull));
    soak.start([this] { endSoak(); });
}

template <class Derived> void NailSpaScene<Derived>::showBowlSpot(bool shown) {
    bowlSpot->stopAllActions();
    bowlSpot->setOpacity(kOpacityHidden);
    if (!shown) return;
    bowlSpot->setOpacity(kSpotFaint);
    bowlSpot->runAction(forever(sequence({fadeTo(kSpotBlink, kSpotStrong), fadeTo(kSpotBlink, kSpotFaint)})));
}

template <class Derived> void NailSpaScene<Derived>::endSoak() {
    bowlInUse->setOpacity(kOpacityHidden);
    bowlWater->setOpacity(kOpacityHidden);
    steps.finish({.delay = 1.0f});
}

template <class Derived> void NailSpaScene<Derived>::cleaner() {
    brio::Sprite* held = panel.held();
    if (!held) return;
    const bool right = this->touchPoint.x > layout.landscape.place(Vec2{layout.cleanerMirrorAbove, 0}).x;
    held->setFlippedX(right);
    const float side = right ? 1.0f : -1.0f;
    nailProbe->setPosition(this->touchPoint + Vec2{side * kProbeReach.x, kProbeReach.y});
    const brio::Rect probe = nailProbe->boundingBox();

    for (size_t limb = 0; limb < dirtyNails.size(); ++limb)
        for (size_t n = 0; n < kNailsPerLimb; ++n) {
            brio::Sprite* nail = dirtyNails[limb][n];
            if (cleaned[limb][n] || !nail->boundingBox().intersects(probe)) continue;
            cleaned[limb][n] = true;
            ++cleanedNails;
            this->holdTouchOff(4.0f);
            nail->setOpacity(kOpacityPressed); // shows it as done
            held->stopAllActions();
            held->setPosition(nail->position() + Vec2{-side * kPickSnap.x, kPickSnap.y});
            nail->runAction(sequence({delay(1.0f), spawn({fadeOut(1.0f), moveBy(1.0f, {0, -200})})}));
            held->runAction(sequence({
                repeat(sequence({call([] { playSound("Eye brow hair pick.mp3"); }),
                                 animate({"Hs_UseItem2_2.png", "Hs_UseItem2_1.png"}, 0.1f)}),
                       3),
                call([this] { endPick(); }),
            }));
            return;
        }
}

template <class Derived> void NailSpaScene<Derived>::endPick() {
    toolTouchEnd();
    if (cleanedNails != nailCount()) return;
    cleanedNails = kCleaningDone;
    steps.finish({.delay = 1.0f});
}

template <class Derived> void NailSpaScene<Derived>::applyDesign(int design) {
    nailArt.pressDesign(design);
    for (brio::Sprite* overlay : usedNails)
        overlay->setImage(imageName(layout.overlayFormat, design));
    if (!designChosen) {
        designChosen = true; // the first design chosen completes the level
        usedNails.front()->setOpacity(kOpacityPressed);
        this->showLevelComplete();
    } else {
        setParticle(this, screenCenter(), false);
    }
}

// Lifting the finger silences the shower's loop (in toolTouchEnd) and sends the tool home.
template <class Derived> void NailSpaScene<Derived>::onTouchesEnded(brio::Touch*, brio::Event*) {
    if (brio::Sprite* held = panel.held();
        panel.currentTool == kBowl && held && bowlSpot->boundingBox().contains(held->position()))
        setBowlDown();
    toolTouchEnd();
}

template <class Derived> void NailSpaScene<Derived>::toolTouchEnd() {
    playSFX("");
    wash.released();
    if (panel.currentTool == kBowl) showBowlSpot(false);
    const int tool = panel.currentTool;
    panel.putBack({.fly = 0.5f, .reappear = layout.reappear, .hold = 0.5f, .restoreItem = tool != kNailArt});
}

template class NailSpaScene<HandSpa>;
template class NailSpaScene<LegSpa>;
