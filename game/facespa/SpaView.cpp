#include "facespa/SpaView.h"

#include "core/PersistentKeys.h"
#include "scenekit/EyeBlink.h"
#include "scenekit/PictureFit.h"

#include <brio/action.h>
#include <brio/audio.h>

#include <algorithm>
#include <cmath>
#include <string>

using brio::Vec2;
using namespace brio::act;

namespace {

using Tool = SpaView::Tool;

// ---- where things stand ----------------------------------------------------------------------

// The face is laid out for the portrait screen. In landscape the band leaves only the layer's
// y 122..768 and the panel takes the lowest 220 of that: the face is drawn smaller there, from
// the top of her hair (912) down, so that her whole head, hair to chin, stands between the page
// strip and the top edge; and a little right, in the middle of the mirror.
constexpr PictureFit kFaceFit{.scale = 0.66f, .from = {374, 912}, .to = {437, 762}};

float faceScale() {
    return kFaceFit.scaleNow();
}
// A point of the face's portrait layout, where it stands on this screen.
Vec2 onFace(Vec2 portrait) {
    return kFaceFit.place(portrait);
}

// The panel is 768 wide in portrait. In landscape a wide one spans the whole screen (1280 of the
// squeezed layer) and its tools keep their places in its middle.
constexpr float kWidePanelShift = (1280 - 768) / 2;
constexpr LPPoint onPanel(float x, float y) {
    return {Vec2{x + kWidePanelShift, y}, Vec2{x, y}};
}

struct FacePart {
    const char* image;
    Vec2 position;
};
// Character parts 5 and 6 stand far off the screen; the closed eyes (part 8) are the other half
// of the blink.
const FacePart kParts[SpaView::kPartCount] = {
    {"SV_Character1.png", {374, 126}},   {"SV_Character2.png", {374, 607}},
    {"SV_Character3.png", {374, 607}},   {"SV_Character4.png", {371, 580}},
    {"SV_Character5.png", {373, 595}},   {"SV_Character5.png", {366000, 596}},
    {"SV_Character6.png", {36500, 604}}, {"SV_Character7.png", {371, 650}},
    {"SV_Character9.png", {371, 619}},   {"SV_Character14.png", {373, 434}},
    {"SV_Character13.png", {367, 767}},
};
constexpr int kFrontParts = 6; // parts from here on are drawn above the cover

const FacePart kEyePatches[] = {{"SV_eyeDarkPart_1.png", {289, 585}}, {"SV_eyeDarkPart_2.png", {455, 582}}};
constexpr int kPimpleCount = 8;
const FacePart kDust{"SV_dust.png", {377, 571}};
const FacePart kBlackDots{"SV_blackDot.png", {383, 595}};

// These eleven spots stand for the whole face: brushing and soaping are done once all of them have
// been reached. The steamer and the powders use them as their hit area.
const Vec2 kCheckpointHomes[] = {{286, 708}, {369, 731}, {436, 700}, {374, 652}, {372, 536}, {274, 487},
                                 {467, 482}, {368, 493}, {418, 414}, {359, 398}, {307, 433}};

constexpr Vec2 kFaceCentre{375, 550};
constexpr Vec2 kNose{373, 536};
// A slice lies this far above the middle of the dark circle it covers.
constexpr Vec2 kSliceOverPatch{0, 25};

const ToolEntry kTools[SpaView::kToolCount] = {
    {"SV_SpaBrush1_Panel.png", onPanel(192, 145), "SV_SpaBrush1_Panel.png"},
    {"SV_PanelShower.png", onPanel(576, 75), "SV_UseShower.png"},
    {"SV_PanelTowel.png", onPanel(384, 90), "SV_UseTowel.png"},
    {"SV_SpaBrush2_Panel.png", onPanel(192, 145), "SV_SpaBrush2_Panel.png"},
    {"SV_PanelShower.png", onPanel(576, 75), "SV_UseShower.png"},
    {"SV_PanelTowel.png", onPanel(384, 90), "SV_UseTowel.png"},
    {"SV_PanelStimmer.png", onPanel(384, 130), "SV_UseStimmer.png"},
    {"SV_panelPimplerRemover.png", kParkingPosition, "SV_usePimpleRemover.png"},
    {"SV_PanelStimmer.png", kParkingPosition, "SV_PanelStimmer.png"},
    {"SV_SoapPanel.png", onPanel(192, 100), "SV_SoapUse.png"},
    {"SV_PanelShower.png", onPanel(576, 75), "SV_UseShower.png"},
    {"SV_PanelTowel.png", onPanel(384, 90), "SV_UseTowel.png"},
    {"SV_cucumberPlate.png", onPanel(162, 85), "SV_cucumberUSe.png"},
    {"SV_cucumberPlate.png", onPanel(222, 85), "SV_cucumberUSe.png"},
    {"SV_PanelShower.png", onPanel(576, 75), "SV_UseShower.png"},
    {"SV_PanelTowel.png", onPanel(384, 90), "SV_UseTowel.png"},
    {"SV_PowderPanelUsed.png", onPanel(281, 125), "SV_PowderPanelUsed.png"},
    {"SV_PowderPanelUsed.png", onPanel(537, 125), "SV_PowderPanelUsed.png"},
    {"SV_NoseToolPanel.png", onPanel(384, 75), "SV_NoseToolUse.png"},
};
constexpr float kSpareSteamerTilt = 30;

// In landscape the black band covers the layer below y 122: the panel stands on the band there,
// or its tools would lie under it, out of sight.
PanelLayout panelLayout() {
    return {.image = isLandscape() ? "BottomPanelWide.png" : "BottomPanel.png",
            .position = {Vec2{512, 122}, Vec2{384, 0}}};
}
// The page arrows: above the panel's ends in portrait; in landscape inside the wide panel's ends,
// clear of its tools, where above it they would stand over her shoulders and the counter. Their
// places are offsets from the panel's top corners, inwards.
const PageArrowsLayout kArrows{
    .previousAt = {Vec2{90, -110}, Vec2{50, 50}},
    .nextAt = {Vec2{90, -110}, Vec2{50, 50}},
    .besidePanelTop = true,
    .z = 8,
    .rules = {.ends = PageEnds::Wrap, .bounceScale = 1.1f, .bounceTime = 0.2f},
};
// The page strip stands on the panel's top edge, between the arrows in portrait.
Vec2 pageStripAt(brio::Size panel) {
    return {panel.width / 2, panel.height + LP(24.0f, 50.0f)};
}

enum Extra : int { kMaskBottleA, kMaskBottleB, kSoapBox, kPlate, kPowderBox, kShinerBox };
const PanelExtra kExtras[] = {
    {"SV_MaskBottle1.png", onPanel(192, 100), 0}, {"SV_MaskBottle2.png", onPanel(192, 100), 0},
    {"SV_SoapBox.png", onPanel(192, 75), 0},      {"SV_panel_plate1.png", onPanel(192, 80), 0},
    {"SV_PowderPanel.png", onPanel(231, 160), 0}, {"SV_Shinerpanel.png", onPanel(487, 160), 0},
};

// ---- the pages -------------------------------------------------------------------------------

// What each page offers (a chain starts with its first tool usable and the others dimmed).
std::vector<PanelPage> pageTable() {
    return {
        {{{Tool::kSoap, kOpacityUsable},
          {Tool::kShowerSoap, kOpacityDimmed},
          {Tool::kTowelSoap, kOpacityDimmed}},
         {kSoapBox}},
        {{{Tool::kMaskBrushA, kOpacityUsable},
          {Tool::kShowerA, kOpacityDimmed},
          {Tool::kTowelA, kOpacityDimmed}},
         {kMaskBottleA}},
        {{{Tool::kSteamer, kOpacityUsable}}, {}},
        {{{Tool::kNoseStrip, kOpacityUsable}}, {}},
        {{{Tool::kCucumberLeft},
          {Tool::kCucumberRight},
          {Tool::kShowerCucumber, kOpacityDimmed},
          {Tool::kTowelCucumber, kOpacityDimmed}},
         {kPlate}},
        {{{Tool::kPinkPowder}, {Tool::kYellowPowder}}, {kPowderBox, kShinerBox}},
        {{{Tool::kMaskBrushB, kOpacityUsable},
          {Tool::kShowerB, kOpacityDimmed},
          {Tool::kTowelB, kOpacityDimmed}},
         {kMaskBottleB}},
    };
}
// The treatments that are done when a page is.
const TreatmentSet kPageTreatments[SpaView::kPageCount] = {
    {Treatment::SoapWash},  {Treatment::MaskA},     {Treatment::Steamer},
    {Treatment::NoseStrip}, {Treatment::Cucumbers}, {Treatment::PinkPowder, Treatment::YellowPowder},
    {Treatment::MaskB},
};

// The slots of the earlier numbering, each the treatment that set it; kNoSlot was never set and
// kLevelSlot is the level's end.
constexpr int kNoSlot = -1, kLevelSlot = -2;
constexpr int slotOf(Treatment t) {
    return int(t);
}
constexpr int kSlots[SpaView::kLegacySlots] = {
    slotOf(Treatment::MaskA),
    slotOf(Treatment::MaskA),
    slotOf(Treatment::MaskA),
    slotOf(Treatment::MaskB),
    slotOf(Treatment::MaskB),
    slotOf(Treatment::MaskB),
    slotOf(Treatment::Steamer),
    kNoSlot,
    kNoSlot,
    slotOf(Treatment::SoapWash),
    slotOf(Treatment::SoapWash),
    slotOf(Treatment::SoapWash),
    slotOf(Treatment::Cucumbers),
    slotOf(Treatment::Cucumbers),
    slotOf(Treatment::Cucumbers),
    slotOf(Treatment::Cucumbers),
    slotOf(Treatment::YellowPowder),
    slotOf(Treatment::PinkPowder),
    slotOf(Treatment::NoseStrip),
    kNoSlot,
    kLevelSlot,
    kNoSlot,
    kNoSlot,
    kNoSlot,
    kNoSlot,
};
// The member names of the treatments, in their order.
constexpr const char* kTreatmentNames[size_t(Treatment::Count)] = {
    "soapWashDone",  "maskADone",     "maskBDone",        "steamerDone",
    "noseStripDone", "cucumbersDone", "yellowPowderDone", "pinkPowderDone"};

const char* slotName(int i) {
    static const auto names = [] {
        std::array<std::string, SpaView::kLegacySlots> n;
        for (int k = 0; k < SpaView::kLegacySlots; ++k)
            n[size_t(k)] = memberName("stepDone", k);
        return n;
    }();
    return names[size_t(i)].c_str();
}

// ---- how the tools work ----------------------------------------------------------------------

// How a tool image is held: at the finger, up and to the left of it (the tools whose working end
// is their top-left corner), the spare steamer's tilt, or 100 above the finger.
enum class Hold { AtFinger, Corner, Tilted, Above };
constexpr Hold kHolds[SpaView::kToolCount] = {
    Hold::Corner,   Hold::Corner,   Hold::AtFinger, Hold::Corner,   Hold::Corner,
    Hold::AtFinger, Hold::AtFinger, Hold::Corner,   Hold::Tilted,   Hold::Corner,
    Hold::Corner,   Hold::AtFinger, Hold::AtFinger, Hold::AtFinger, Hold::Corner,
    Hold::AtFinger, Hold::Above,    Hold::Above,    Hold::Above,
};

// The tools that work by being held over her face: how long, and what they finish.
struct HeldTool {
    int tool;
    float wait;
    Treatment treatment;
};
constexpr HeldTool kHeldTools[] = {
    {Tool::kSteamer, 1.0f, Treatment::Steamer},
    {Tool::kPinkPowder, 2.0f, Treatment::PinkPowder},
    {Tool::kYellowPowder, 2.0f, Treatment::YellowPowder},
};
const HeldTool* heldToolOf(int tool) {
    for (const HeldTool& h : kHeldTools)
        if (h.tool == tool) return &h;
    return nullptr;
}

constexpr PutBack kPutBack{.fly = 0.5f, .reappear = 0.49f, .hold = 0.5f};
constexpr float kStepDelay = WashChain::kHandOverDelay;
constexpr int kWipeStep = 2;
constexpr float kCucumberShowerReach = 100;
// An eye patch's tag: a slice lies on it; both slices were laid (the chain goes on to the rinse).
constexpr int kSliceOnEye = 10, kSlicesLaid = -1;
// The nose strip's tag: lying on the nose; elsewhere.
constexpr int kStripOnNose = 1, kStripAway = -1;
constexpr float kStripPulse = 0.9f, kStripPulseTime = 0.45f;

} // namespace

// A page's chain of washing tools: the kit's chain (the soap or a mask brush, the shower that
// rinses, the towel that dries), or on the cucumbers' page the two slices laid on the eyes before
// the rinse; the treatment that is done when the towel is.
struct SpaView::Chain {
    int page;
    WashChainRow wash;
    std::array<int, 2> slices; // the cucumbers' first tools (kNoTool elsewhere)
    Treatment treatment;
    float eraserInset; // the mask brushes' eraser, in from the brush image's left edge
};

namespace {
const SpaView::Chain kChains[] = {
    {.page = SpaView::kSoapPage,
     .wash = {.first = Tool::kSoap,
              .shower = Tool::kShowerSoap,
              .towel = Tool::kTowelSoap,
              .how = FirstTool::Lather,
              .rubSound = "cream put.mp3",
              .rubEvery = rubInterval::kSoap,
              .rinses = SpaView::kPartMaskC},
     .slices = {kNoTool, kNoTool},
     .treatment = Treatment::SoapWash,
     .eraserInset = 0},
    {.page = SpaView::kMaskAPage,
     .wash = {.first = Tool::kMaskBrushA,
              .shower = Tool::kShowerA,
              .towel = Tool::kTowelA,
              .how = FirstTool::Rub,
              .rubSound = "wax liquid rub.mp3",
              .rubEvery = rubInterval::kCream,
              .rinses = SpaView::kPartMaskA,
              .wipes = SpaView::kPartDust,
              .wipeStep = kWipeStep},
     .slices = {kNoTool, kNoTool},
     .treatment = Treatment::MaskA,
     .eraserInset = 25},
    {.page = SpaView::kMaskBPage,
     .wash = {.first = Tool::kMaskBrushB,
              .shower = Tool::kShowerB,
              .towel = Tool::kTowelB,
              .how = FirstTool::Rub,
              .rubSound = "applying_mask.mp3",
              .rubEvery = rubInterval::kMask,
              .rinses = SpaView::kPartMaskB,
              .wipes = SpaView::kPartBlackDots,
              .wipeStep = kWipeStep},
     .slices = {kNoTool, kNoTool},
     .treatment = Treatment::MaskB,
     .eraserInset = 35},
    {.page = SpaView::kCucumberPage,
     .wash = {.shower = Tool::kShowerCucumber, .towel = Tool::kTowelCucumber},
     .slices = {Tool::kCucumberLeft, Tool::kCucumberRight},
     .treatment = Treatment::Cucumbers,
     .eraserInset = 0},
};
} // namespace

SpaView::SpaView()
    : LockableScene(
          {.level = int(SceneId::FaceSpa), .touchDelay = 2.0f, .touchScope = TouchScope::Dispatcher},
          ToolLockRules{.keyFormat = lockedSceneKeys(LockedScene::SpaView).keyFormat,
                        .lockedItems = {kSteamer, kPinkPowder}}) {
    expose("currentTool", panel.currentTool);
    expose("panelPage", pager.page);
    expose("levelDone", levelDone);
    expose("treatmentsDone", done.bits);
    for (size_t t = 0; t < treatmentFlags_.size(); ++t) {
        treatmentFlags_[t] = {&done.bits, TreatmentSet::bit(Treatment(t))};
        expose(kTreatmentNames[t], treatmentFlags_[t]);
    }
    for (int i = 0; i < kLegacySlots; ++i) {
        if (kSlots[i] == kLevelSlot) {
            expose(slotName(i), levelDone);
            continue;
        }
        const unsigned mask = kSlots[i] == kNoSlot ? 0 : TreatmentSet::bit(Treatment(kSlots[i]));
        legacySlots_[size_t(i)] = {&done.bits, mask};
        expose(slotName(i), legacySlots_[size_t(i)]);
    }
}

bool SpaView::init() {
    if (!initScene()) return false;
    brio::Audio::instance().stopAllEffects();
    showAdOnNext = true;
    addBackground("SV_bg.png");
    createCharacter();
    createPanel();
    canvas.create(this, 3);
    addNavigationButtons();
    panel.currentTool = kNoTool;
    setPanel();
    scheduleTouchRegister();
    return true;
}

void SpaView::createCharacter() {
    const float scale = faceScale();
    auto facePart = [this, scale](const FacePart& part, unsigned z, std::string name) {
        return named(createSprite(this, part.image, onFace(part.position), z, scale, scale), std::move(name));
    };
    for (int i = 0; i < kPartCount; ++i)
        characterParts.emplace_back(
            facePart(kParts[i], i < kFrontParts ? 0 : 7, memberName("characterParts", i)));
    startEyeBlink();
    dust = facePart(kDust, 0, "dust");
    blackDots = facePart(kBlackDots, 0, "blackDots");
    for (int i = 0; i < 2; ++i)
        eyePatches.emplace_back(facePart(kEyePatches[i], 0, memberName("eyePatches", i)));
    for (int i = 0; i < kPimpleCount; ++i)
        pimples.emplace_back(
            named(createSprite(this, "SV_pimple.png", kParkingPosition, 0, 1, 1), memberName("pimples", i)));
    std::vector<Vec2> homes;
    for (Vec2 home : kCheckpointHomes)
        homes.push_back(onFace(home));
    checkpoints.create(this, homes);
    auto mask = [&](const char* image, const char* name) {
        brio::Sprite* s = facePart({image, kFaceCentre}, 0, name);
        s->setOpacity(kOpacityHidden);
        return s;
    };
    maskA = mask("SV_FaceMask2.png", "maskA");
    maskB = mask("SV_FaceMask1.png", "maskB");
    maskC = mask("SV_FaceMask2.png", "maskC");
}

void SpaView::createPanel() {
    pagedPanel.build(*this, panelLayout(), kTools, kArrows, pageTable(), {}, kExtras);
    pagedPanel.pages.onShow = [this] { resetForPage(); };
    panel.use(kSpareSteamer)->setRotation(kSpareSteamerTilt);
    pageMarks.create(panel.bottomPanel, pageStripAt(panel.bottomPanel->contentSize()), kPageCount, 9);

    auto particle = [this](const char* file, const char* name, int z) {
        brio::Ptr<brio::ParticleSystem> system = brio::ParticleSystem::create(file);
        brio::ParticleSystem* p = named(system.get(), name);
        addChild(p, z);
        p->stop();
        return p;
    };
    spray.create(this, 11, SprayLook::Fine);
    steamParticle = particle("steam.plist", "steamParticle", 11);
    yellowLight = particle("yellowlight1.plist", "yellowLight", 9);
    pinkLight = particle("pinklight1.plist", "pinkLight", 9);
    holdGauge.create(this, 12);
    wash.attach(
        *this, panel, checkpoints, rubSounds, spray, [this] { toolTouchEnd(); },
        [this](int part) { return std::vector<brio::Sprite*>{partOf(part)}; });

    addToolLock(panel.item(kSteamer), 1);
    addToolLock(panel.item(kPinkPowder), 2);
}

bool SpaView::pageDone(int page) const {
    return done.covers(kPageTreatments[page]);
}

void SpaView::setPanel() {
    pagedPanel.showPage();
}

void SpaView::resetForPage() {
    holdTouchOff(1.0f);
    canvas.clear();
    for (brio::Sprite* mask : {maskA, maskB, maskC})
        mask->setOpacity(kOpacityHidden);

    // Slices on the eyes come off, also once both were laid and the rinse has not dried them yet
    // (the patches then carry kSlicesLaid): left there, the page would come back with the plates
    // empty and the rinse dimmed, and the cucumbers could never be finished.
    const bool slicesOut = std::any_of(eyePatches.begin(), eyePatches.end(), [](const auto& patch) {
        return patch->tag() == kSliceOnEye || patch->tag() == kSlicesLaid;
    });
    if (slicesOut) {
        startEyeBlink();
        for (auto& patch : eyePatches)
            patch->setTag(kCheckpointFresh);
        for (int slice : {kCucumberLeft, kCucumberRight}) {
            panel.use(slice)->setPosition(kParkingPosition);
            panel.setOpacity(slice, kOpacityUsable);
        }
    }
    checkpoints.reset();

    brio::Sprite* strip = panel.use(kNoseStrip);
    strip->stopAllActions();
    strip->setPosition(kParkingPosition);
    strip->setTag(kStripAway);
    panel.currentTool = kNoTool;
    pageMarks.update(pager.page, [this](int p) { return pageDone(p); });
}

// The leading :: reaches the scenekit function; without it the name would find this member, which
// takes no arguments.
void SpaView::startEyeBlink() {
    ::startEyeBlink(characterParts[kOpenEyes].get(), characterParts[kClosedEyes].get());
}

void SpaView::stopEyeBlink(bool open) {
    ::stopEyeBlink(characterParts[kOpenEyes].get(), characterParts[kClosedEyes].get(), open);
}

Vec2 SpaView::adjustPosition() const {
    const brio::Sprite* image = panel.held();
    if (!image) return {0, 0};
    const brio::Size size = image->contentSize();
    switch (kHolds[panel.currentTool]) {
    case Hold::Corner:
        return {-size.width / 2, size.height / 2};
    case Hold::Tilted:
        return {20 - size.width / 2, size.height / 2 + 30};
    case Hold::Above:
        return {0, 100};
    case Hold::AtFinger:
        break;
    }
    return {0, 0};
}

void SpaView::bakeCover() {
    std::vector<brio::Node*> look;
    for (int i = 0; i < kFrontParts; ++i)
        look.push_back(characterParts[size_t(i)].get());
    look.push_back(dust);
    look.push_back(blackDots);
    for (auto& patch : eyePatches)
        look.push_back(patch.get());
    for (auto& pimple : pimples)
        look.push_back(pimple.get());
    canvas.bakeCover(look);
}

void SpaView::eraseStroke(Vec2 offset) {
    canvas.eraseStroke(previousTouchPoint, touchPoint, offset);
}

const SpaView::Chain* SpaView::chainOf(int tool) const {
    if (tool == kNoTool) return nullptr;
    for (const Chain& chain : kChains) {
        const WashChainRow& w = chain.wash;
        if (tool == w.first || tool == w.shower || tool == w.towel || tool == chain.slices[0] ||
            tool == chain.slices[1])
            return &chain;
    }
    return nullptr;
}

brio::Sprite* SpaView::partOf(int part) const {
    switch (part) {
    case kPartMaskA:
        return maskA;
    case kPartMaskB:
        return maskB;
    case kPartMaskC:
        return maskC;
    case kPartDust:
        return dust;
    case kPartBlackDots:
        return blackDots;
    default:
        return nullptr;
    }
}

brio::ParticleSystem* SpaView::particleOf(int tool) const {
    switch (tool) {
    case kSteamer:
        return steamParticle;
    case kPinkPowder:
        return pinkLight;
    case kYellowPowder:
        return yellowLight;
    default:
        return nullptr;
    }
}

bool SpaView::onTouchesBegan(brio::Touch*, brio::Event*) {
    if (handleMenuAndNext()) return true;
    rubSounds.reset(); // the next rub starts its sound at once
    if (pagedPanel.turnAt(touchPoint)) return true;
    if (panel.currentTool == kNoTool) {
        if (const int tool = panel.itemAt(touchPoint); tool != kNoTool) {
            playPickUpSound();
            // A locked tool opens the video instead; this touch goes no further.
            if (offerVideoForLock(getToolNo(0, tool))) return false;
            pickUp(tool);
        }
    }
    peelStrip();
    return true;
}

void SpaView::pickUp(int tool) {
    panel.currentTool = tool; // adjustPosition is the held tool's
    panel.take(tool, touchPoint + adjustPosition());
    brio::Sprite* use = panel.held();
    use->setScale(1); // a slice or a strip laid on her face earlier was drawn at the face's scale
    if (const Chain* chain = chainOf(tool)) {
        if (tool == chain->wash.first) {
            // The mask (or the soap's foam) goes on under the cover, which the first tool rubs away.
            brio::Sprite* mask = partOf(chain->wash.rinses);
            if (mask && mask->opacity() < kOpacityUsable) {
                mask->setOpacity(kOpacityUsable);
                bakeCover();
            }
        }
        wash.taken(chain->wash, tool, use->position());
        return;
    }
    const char* loop = "";
    switch (tool) {
    case kSteamer:
        loop = "blower.mp3";
        break;
    case kPinkPowder:
    case kYellowPowder:
        loop = "Sparkle9.mp3";
        break;
    default:
        return;
    }
    loopSFX(loop);
    brio::ParticleSystem* p = particleOf(tool);
    p->setPosition(use->position());
    p->reset();
}

void SpaView::peelStrip() {
    brio::Sprite* strip = panel.use(kNoseStrip);
    if (strip->tag() != kStripOnNose || !strip->boundingBox().contains(touchPoint)) return;
    panel.currentTool = kNoseStrip;
    markDone(Treatment::NoseStrip);
    setParticle(this, strip->position(), false);
    toolTouchEnd();
    strip->stopAllActions();
    strip->setPosition(kParkingPosition);
    strip->setTag(kStripAway);
}

void SpaView::onTouchesMoved(brio::Touch*, brio::Event*) {
    const int tool = panel.currentTool;
    brio::Sprite* use = panel.held();
    if (!use) return; // nothing in the hand (or a tool chosen by a tap, which is not carried)
    panel.follow(touchPoint + adjustPosition());
    if (heldToolOf(tool)) {
        holdOverFace(tool, *use);
        return;
    }
    if (tool == kNoseStrip) {
        layStrip(*use);
        return;
    }
    const Chain* chain = chainOf(tool);
    if (!chain) return;
    if (tool == chain->slices[0] || tool == chain->slices[1])
        laySlice(*use);
    else
        washWith(*chain, tool, *use);
}

void SpaView::washWith(const Chain& chain, int tool, brio::Sprite& use) {
    const WashChainRow& row = chain.wash;
    brio::Rect area = use.boundingBox(); // the soap's
    if (tool == row.first && row.how == FirstTool::Rub) {
        eraseStroke(eraserOffset(use.contentSize(), chain.eraserInset));
        area = canvas.stampBox();
    }
    WashLink link = wash.moved(row, tool, use.position(), area);
    // The cucumbers' rinse is done as soon as the finger comes near the middle of her face.
    if (link == WashLink::None && tool == row.shower && chain.page == kCucumberPage &&
        (touchPoint - onFace(kFaceCentre)).length() < kCucumberShowerReach * faceScale()) {
        wash.handOver(row, WashLink::Shower);
        link = WashLink::Shower;
    }
    switch (link) {
    case WashLink::First:
        // A brushed mask is all on now: the cover goes. The soap's foam stays under it.
        if (row.how == FirstTool::Rub) canvas.clear();
        break;
    case WashLink::Shower:
        if (chain.page == kCucumberPage) {
            startEyeBlink();
            for (int slice : chain.slices)
                panel.use(slice)->runAction(moveBy(0.7f, {0, -1500}));
        }
        break;
    case WashLink::Towel:
        endChain(chain);
        break;
    case WashLink::None:
        break;
    }
}

void SpaView::endChain(const Chain& chain) {
    const WashChainRow& row = chain.wash;
    setParticle(this, screenCenter(), false);
    if (chain.page == kCucumberPage)
        for (auto& patch : eyePatches)
            patch->setTag(kCheckpointFresh);
    markDone(chain.treatment);
    // The page starts over: its first tools usable again, the rinse and the towel dimmed.
    afterStepDelay([this, &chain, &row] {
        panel.setOpacity(row.shower, kOpacityDimmed);
        panel.setOpacity(row.towel, kOpacityDimmed);
        for (int first : {row.first, chain.slices[0], chain.slices[1]})
            if (first != kNoTool) panel.setOpacity(first, kOpacityUsable);
    });
    finishTool();
}

void SpaView::holdOverFace(int tool, brio::Sprite& use) {
    const HeldTool& held = *heldToolOf(tool);
    brio::ParticleSystem* p = particleOf(tool);
    const Vec2 at = use.position();
    brio::Rect area = use.boundingBox();
    if (tool == kSteamer) {
        // The steam comes out of the nozzle at the bottom of the steamer.
        const brio::Size size = use.contentSize();
        area = {at.x - size.width / 2, at.y, size.width, size.height / 2};
        p->setPosition(at + Vec2{0, 20});
    } else {
        p->setPosition(at);
    }
    const bool overFace = std::any_of(checkpoints.sprites.begin(), checkpoints.sprites.end(),
                                      [&](const auto& spot) { return spot->boundingBox().intersects(area); });
    if (!overFace) {
        use.stopAllActions(); // the wait starts over
        holdGauge.drop();
        return;
    }
    if (use.numberOfRunningActions() > 0) {
        holdGauge.follow(use);
        return;
    }
    holdGauge.fill(use, held.wait);
    use.runAction(sequence({delay(held.wait), call([this, &use, &held] {
                                playSFX("");
                                holdGauge.complete(use);
                                markDone(held.treatment);
                                setParticle(this, screenCenter(), false);
                                toolTouchEnd();
                            })}));
}

void SpaView::layStrip(brio::Sprite& strip) {
    const Vec2 nose = onFace(kNose);
    if (!strip.boundingBox().contains(nose)) return;
    strip.setPosition(nose);
    strip.setScale(faceScale());
    strip.setTag(kStripOnNose);
    // It breathes while it lies there, so that a player sees it is to be touched again (peeled).
    strip.runAction(pulse(kStripPulse * faceScale(), kStripPulseTime, faceScale()));
    panel.currentTool = kNoTool; // the strip stays on the nose when the finger lifts
}

void SpaView::laySlice(brio::Sprite& slice) {
    const Vec2 at = slice.position();
    for (auto& patch : eyePatches) {
        if (patch->tag() == kSliceOnEye || !patch->boundingBox().contains(at)) continue;
        playSound("Color fill tap.mp3");
        stopEyeBlink(false);
        patch->setTag(kSliceOnEye);
        slice.setLocalZOrder(8);
        slice.setPosition(patch->position() + kSliceOverPatch * faceScale());
        slice.setScale(faceScale());
        panel.currentTool = kNoTool; // the slice stays on the eye
        break;
    }
    const bool bothLaid = std::all_of(eyePatches.begin(), eyePatches.end(),
                                      [](const auto& patch) { return patch->tag() == kSliceOnEye; });
    if (!bothLaid) return;
    playSFX("");
    for (auto& patch : eyePatches) {
        patch->setOpacity(kOpacityHidden); // the dark circles are gone
        patch->setTag(kSlicesLaid);
    }
    holdTouchOff(1.0f);
    setParticle(this, screenCenter(), false);
    panel.setOpacity(kShowerCucumber, kOpacityUsable);
}

void SpaView::finishTool() {
    toolTouchEnd();
    holdTouchOff(WashChain::kRest);
}

void SpaView::afterStepDelay(std::function<void()> then) {
    background->runAction(sequence({delay(kStepDelay), call(std::move(then))}));
}

void SpaView::markDone(Treatment t) {
    done.add(t);
    pageMarks.update(pager.page, [this](int p) { return pageDone(p); });
}

void SpaView::onTouchesEnded(brio::Touch*, brio::Event*) {
    toolTouchEnd();
}

void SpaView::toolTouchEnd() {
    playSFX("");
    if (done.complete() && !levelDone) {
        levelDone = true;
        showLevelComplete();
    }
    const int tool = panel.currentTool;
    if (tool == kNoTool) return;
    if (heldToolOf(tool)) holdGauge.drop();
    panel.putBack(kPutBack);
    if (brio::ParticleSystem* p = particleOf(tool)) p->stop();
    wash.released();
}
