#include "backspa/BackSpa.h"

#include "scenekit/PictureFit.h"
#include "scenekit/WidePanel.h"

#include <brio/action.h>

using brio::Vec2;
using namespace brio::act;

namespace {

// In landscape, where the band hides the layer below y 122 and the panel stands above it (its top
// at 272), the picture is scaled to 0.6 and moved to the middle, the back's lower edge (y 250) at
// y 300: the whole back, the pimples, the spots and the stones stand clear of the panel, and her
// bun (the body image's top, y 1002 of the picture) ends below the top edge (at 751).
constexpr PictureFit kFit{.scale = 0.6f, .from = {382, 250}, .to = {512, 300}};
Vec2 stage(Vec2 portrait) {
    return kFit.place(portrait);
}
brio::Rect stage(const brio::Rect& portrait) {
    return kFit.place(portrait);
}
float stageScale() {
    return kFit.scaleNow();
}

// The six hairy spots: hair piece, wax strip and tap marker share them.
const Vec2 kHairSpots[BackSpa::kHairSpotCount] = {{324, 550}, {339, 417}, {348, 289},
                                                  {520, 536}, {504, 404}, {492, 275}};

const Vec2 kCheckpointHomes[] = {{290, 495}, {395, 525}, {504, 519}, {569, 487}, {326, 400}, {412, 430},
                                 {517, 418}, {330, 300}, {427, 329}, {520, 325}, {294, 574}};

// Two layouts of the pimples; each visit picks one at random.
const Vec2 kPimpleLayouts[2][BackSpa::kPimpleCount] = {
    {{392, 588}, {430, 520}, {316, 461}, {563, 474}, {497, 404}, {422, 342}, {498, 253}, {325, 277}},
    {{288, 555}, {498, 571}, {424, 447}, {325, 354}, {532, 331}, {422, 282}, {556, 567}, {293, 433}},
};

const Vec2 kStonePlaces[BackSpa::kStoneCount] = {{423, 595}, {423, 474}, {423, 370}, {423, 267}};

// The cream brush is held by its tip (the top-left corner), the shower by its head: each
// half its image's size from the finger.
// In landscape the band hides the layer below y 122: the panel spans the screen and stands
// partly under the band, its top low enough for the picture; its places rise so that its lowest
// tool (the popper, 40 above the panel's foot) and every label stand whole above the band.
constexpr float kLandscapeLift = 38;
LPPoint onPanel(Vec2 portrait) {
    return widePanel::place(portrait, kLandscapeLift);
}
const ToolEntry kTools[BackSpa::kToolCount] = {
    {"SV_panelPimplerRemover.png", onPanel({384, 95}), "SV_usePimpleRemover.png"},
    {"Bs_PanelItem2.png", onPanel({384, 120}), "Bs_UseItem2.png"},
    {"SV_SpaBrush1_Panel.png", onPanel({168, 145}), "SV_SpaBrush1_Panel.png", Vec2{-75, 75}},
    {"SV_PanelShower.png", onPanel({662, 108}), "SV_UseShower.png", Vec2{-100, 70}},
    {"SV_PanelTowel.png", onPanel({389, 100}), "SV_UseTowel.png"},
    {"Bs_PanelItem3.png", onPanel({384, 120}), "BS_Backstone01.png"},
};
PanelLayout panelLayout() {
    return {.image = widePanel::image(), .position = {Vec2{512, 52}, Vec2{384, 0}}};
}
const PanelExtra kCreamBottle[] = {{"SV_MaskBottle1.png", onPanel({140, 120}), 0}};
constexpr int kCreamBottleExtra = 0;

constexpr PutBack kPutBack{.fly = 0.5f, .reappear = 0.49f, .hold = 0.5f};

// The cream, the shower and the towel: the shower rinses the cream, the towel takes the hair.
enum BackSpaPart : int { kCreamPart, kHairPart };
const WashChainRow kWash{.first = BackSpa::kCream,
                         .shower = BackSpa::kShower,
                         .towel = BackSpa::kTowel,
                         .how = FirstTool::Rub,
                         .rubSound = "wax liquid rub.mp3",
                         .rubEvery = rubInterval::kCream,
                         .rinses = kCreamPart,
                         .wipes = kHairPart};
// The cream brush holds the eraser 25 units in from its left edge.
constexpr float kCreamEraserInset = 25;

// The area the powder is rubbed into, in layer space; the powder's cover lies over it and grows
// as opaque as this when the bar is full.
constexpr brio::Rect kPowderArea{203, 353, 541 - 203, 607 - 353};
constexpr uint8_t kPowderOpaque = 170;

// The gauge slides in from the left edge for the powder and back out again. In landscape it comes
// in from the right edge (the screen shows the layer up to x 1152) and stands between the panel
// (its top at 272) and the top edge, clear of Menu at the top left.
const LPPoint kGaugeAway{Vec2{1330, 535}, Vec2{-170, 433}};
const LPPoint kGaugeShown{Vec2{1040, 535}, Vec2{70, 433}};

// The stones' clock waits off the left edge (the landscape screen shows the layer from x -128);
// in landscape it stands beside her shoulders, clear of the panel (its top at 272).
const SoakClockLayout kClock{.away = {Vec2{-265, 480}, Vec2{-137, 512}},
                             .shown = {Vec2{147, 480}, Vec2{147, 512}},
                             .exitBy = {Vec2{-500, 0}, Vec2{-500, 0}},
                             .z = 5,
                             .wait = 2.0f,
                             .comeIn = 0.8f,
                             .springPeriod = 0.8f,
                             .turn = 6.0f,
                             .goOut = 1.0f};

// While the stones are in the hand, the places still free show their stone faintly.
constexpr uint8_t kPlaceFaint = 50, kPlaceStrong = 140;
constexpr float kPlaceBlink = 0.6f;

std::vector<StepOffer> stepOffers() {
    return {
        {.items = {{BackSpa::kPimpleRemover}}},
        {.items = {{BackSpa::kWax}}},
        {.items = {{BackSpa::kCream, kOpacityUsable},
                   {BackSpa::kShower, kOpacityDimmed},
                   {BackSpa::kTowel, kOpacityDimmed}},
         .extras = {kCreamBottleExtra}},
        {},
        {.items = {{BackSpa::kStone}}},
    };
}

} // namespace

BackSpa::BackSpa() : GameScene({.level = 5, .touchDelay = 2.0f, .touchScope = TouchScope::Listener}) {
    expose("currentTool", panel.currentTool);
    expose("step", steps.step);
    expose("pimplesPopped", pimplesPopped);
    expose("waxReady", waxReady);
    expose("waxRipped", waxRipped);
    expose("powderRubbed", powderRubbed);
    expose("stonesLaid", stonesLaid);
    expose("stonePhase", stonePhase);
    expose("stonesOff", stonesOff);
}

bool BackSpa::init() {
    if (!initScene()) return false;
    panel.currentTool = kNoTool;
    addBackground("BS_bg.png");
    createAll();
    createPanel();
    canvas.create(this, 4);
    addNavigationButtons();
    steps.attach(
        *this, panel, stepOffers(), [this] { setPanel(); }, [this] { toolTouchEnd(); });
    wash.attach(
        *this, panel, checkpoints, rubSounds, spray, [this] { toolTouchEnd(); },
        [this](int part) {
            std::vector<brio::Sprite*> sprites;
            if (part == kCreamPart) sprites.push_back(cream);
            if (part == kHairPart)
                for (auto& hair : hairPieces)
                    sprites.push_back(hair.get());
            return sprites;
        });
    steps.step = kPimples;
    setPanel();
    scheduleTouchRegister();
    return true;
}

brio::Sprite* BackSpa::place(const std::string& image, Vec2 portrait, int z, float scale) {
    const float k = scale * stageScale();
    return createSprite(this, image, stage(portrait), unsigned(z), k, k);
}

void BackSpa::createAll() {
    body = named(place("BS_body.png", {382, 440}, 0), "body");
    blanket = named(place("BS_Blencket.png", {382, 140}, 0), "blanket");
    for (int i = 0; i < kHairSpotCount; ++i) {
        brio::Sprite* marker =
            named(place("BS_Indication.png", kHairSpots[i], 10), memberName("indications", i));
        marker->setOpacity(kOpacityHidden);
        indications.emplace_back(marker);
        hairPieces.emplace_back(named(place("BS_hair.png", kHairSpots[i], 5), memberName("hairPieces", i)));
        brio::Sprite* strip =
            named(place("Bs_UseItem2.png", kHairSpots[i], 5, 0.8f), memberName("waxStrips", i));
        strip->setOpacity(kOpacityHidden);
        waxStrips.emplace_back(strip);
    }
    cream = named(place("BS_Cream.png", {421, 413}, 0), "cream");
    cream->setOpacity(kOpacityHidden);
    // The powder drawn on her back over the area the hand rubs, shown as much as has been rubbed in.
    powderCover = named(place("BS_Powder.png", kPowderArea.center(), 4), "powderCover");
    powderCover->setOpacity(kOpacityHidden);
    std::vector<Vec2> homes;
    for (Vec2 home : kCheckpointHomes)
        homes.push_back(stage(home));
    checkpoints.create(this, homes, {.scale = 0.5f});

    const Vec2* layout = kPimpleLayouts[brio::random01() < 0.5f ? 0 : 1];
    for (int i = 0; i < kPimpleCount; ++i)
        pimples.emplace_back(named(place("SV_pimple.png", layout[i], 5), memberName("pimples", i)));

    spray.create(this, 11, SprayLook::AsDrawn);

    handHint = named(createSprite(this, "BS_hand.png", kParkingPosition, 6, 1, 1), "handHint");
    handHint->setOpacity(kOpacityHidden);
    handHint->runAction(
        forever(sequence({moveTo(2.0f, stage(Vec2{203, 454})), moveTo(2.0f, stage(Vec2{539, 303}))})));

    progressBack =
        named(createSprite(this, "BS_Progressback.png", kGaugeAway.get(), 6, 1, 1), "progressBack");
    progressBar = addGaugeBar(progressBack, "BS_Progress.png", 0, "progressBar", 1);

    for (int i = 0; i < kStoneCount; ++i) {
        brio::Sprite* stone = named(place(imageName("BS_Backstone0%d.png", i + 1), kStonePlaces[i], 6),
                                    memberName("backStones", i));
        stone->setOpacity(kOpacityHidden);
        backStones.emplace_back(stone);
    }

    warmth.create(this, kClock);
}

void BackSpa::createPanel() {
    panel.build(*this, panelLayout(), kTools);
    panel.addExtras(kCreamBottle);
}

void BackSpa::setPanel() {
    cream->setOpacity(kOpacityHidden);
    checkpoints.reset();
    steps.offer();
    if (steps.step == kPowder) {
        handHint->setOpacity(kOpacityUsable);
        progressBack->runAction(elasticOut(moveTo(1.0f, kGaugeShown.get()), 1.0f));
    }
}

void BackSpa::pulseMarkers() {
    for (auto& marker : indications) {
        marker->stopAllActions();
        marker->runAction(pulse(0.9f * stageScale(), 0.2f, stageScale()));
    }
}

void BackSpa::bakeCover() {
    std::vector<brio::Node*> look = {background, body, blanket};
    for (auto& hair : hairPieces)
        look.push_back(hair.get());
    canvas.bakeCover(look);
    // The hair now lives only in the cover, so rubbing the cover away removes it.
    for (auto& hair : hairPieces)
        hair->setOpacity(kOpacityHidden);
}

void BackSpa::eraseStroke(Vec2 offset) {
    canvas.eraseStroke(previousTouchPoint, touchPoint, offset);
}

bool BackSpa::onTouchesBegan(brio::Touch*, brio::Event*) {
    if (handleMenuAndNext()) return true;
    if (panel.currentTool == kNoTool) pickUp();
    tapOnBack();
    return true;
}

void BackSpa::pickUp() {
    const int tool = panel.itemAt(touchPoint);
    if (tool == kNoTool) return;
    playPickUpSound();
    if (tool == kStone) {
        // The stones stay in the panel; one follows the finger once it moves, and the places
        // still free show where they go.
        panel.currentTool = tool;
        showStonePlaces(true);
        return;
    }
    panel.take(tool, touchPoint + kTools[tool].holdOffset);
    wash.taken(kWash, tool, panel.held()->position());
    if (tool == kCream && cream->opacity() != kOpacityUsable) {
        cream->setOpacity(kOpacityUsable);
        bakeCover();
    }
}

void BackSpa::showStonePlaces(bool shown) {
    pulseMarkers();
    for (int k = 0; k < kStoneCount; ++k) {
        brio::Sprite* marker = indications[size_t(k)].get();
        brio::Sprite* stone = backStones[size_t(k)].get();
        if (laid_[size_t(k)]) {
            marker->setOpacity(kOpacityHidden);
            continue;
        }
        stone->stopAllActions();
        stone->setOpacity(kOpacityHidden);
        marker->setPosition(stage(kStonePlaces[k]));
        marker->setOpacity(shown ? kOpacityUsable : kOpacityHidden);
        if (!shown) continue;
        stone->setOpacity(kPlaceFaint);
        stone->runAction(
            forever(sequence({fadeTo(kPlaceBlink, kPlaceStrong), fadeTo(kPlaceBlink, kPlaceFaint)})));
    }
}

void BackSpa::tapOnBack() {
    if (waxReady) {
        for (size_t j = 0; j < kHairSpotCount; ++j) {
            brio::Sprite* strip = waxStrips[j].get();
            if (!waxOn_[j] || waxOff_[j] || !strip->boundingBox().contains(touchPoint)) continue;
            waxOff_[j] = true;
            ++waxRipped;
            indications[j]->setOpacity(kOpacityHidden);
            playSound("wax Patti put remove.mp3");
            hairPieces[j]->setImage("BS_RedPart.png");
            hairPieces[j]->setRotation(90 + brio::random01() * 230);
            strip->setOpacity(kOpacityHidden);
        }
        if (waxOff_.all()) {
            waxReady = false;
            steps.finish({.delay = 0});
        }
    }

    if (stonePhase != kStonesHot) return;
    bool tookOff = false;
    for (size_t k = 0; k < kStoneCount; ++k) {
        brio::Sprite* stone = backStones[k].get();
        if (takenOff_[k] || !stone->boundingBox().contains(touchPoint)) continue;
        takenOff_[k] = true;
        ++stonesOff;
        playSound("stone put remove.mp3");
        stone->setLocalZOrder(7);
        stone->runAction(moveBy(1.0f, {0, -1000})); // slides off the bottom
        tookOff = true;
    }
    if (tookOff && takenOff_.all()) showLevelComplete();
}

void BackSpa::onTouchesMoved(brio::Touch*, brio::Event*) {
    if (panel.currentTool != kNoTool) {
        panel.follow(touchPoint + kTools[panel.currentTool].holdOffset);
        switch (panel.currentTool) {
        case kPimpleRemover:
            popPimples();
            break;
        case kWax:
            applyWax();
            break;
        case kCream:
        case kShower:
        case kTowel:
            washMoved();
            break;
        case kStone:
            layStones();
            break;
        default:
            break;
        }
    }
    if (steps.step == kPowder) powder();
}

void BackSpa::popPimples() {
    const brio::Sprite* tool = panel.held();
    if (!tool) return;
    // The remover's tip is the top-left corner of its image.
    const Vec2 tip = tool->position() + Vec2{-tool->contentSize().width / 2, tool->contentSize().height / 2};
    for (size_t i = 0; i < kPimpleCount; ++i) {
        brio::Sprite* pimple = pimples[i].get();
        if (popped_[i] || !pimple->boundingBox().contains(tip)) continue;
        popped_[i] = true;
        ++pimplesPopped;
        playSound("Pimple push.mp3");
        pimple->setOpacity(kOpacityPressed);
        pimple->runAction(sequence(
            {animate({"SV_PimpleDot1.png", "SV_PimpleDot2.png", "SV_PimpleDot3.png", "SV_PimpleDot4.png"},
                     0.05f),
             fadeTo(0.3f, 0)}));
    }
    if (!popped_.all()) return;
    steps.finish({.delay = 1.0f});
}

void BackSpa::applyWax() {
    const brio::Sprite* tool = panel.held();
    if (!tool || waxReady) return;
    const Vec2 at = tool->position();
    for (size_t j = 0; j < kHairSpotCount; ++j) {
        brio::Sprite* strip = waxStrips[j].get();
        if (waxOn_[j] || !strip->boundingBox().contains(at)) continue;
        waxOn_[j] = true;
        playSound("wax Patti put remove.mp3");
        strip->setOpacity(kOpacityUsable);
    }
    if (!waxOn_.all()) return;
    waxReady = true;
    pulseMarkers();
    for (auto& marker : indications)
        marker->setOpacity(kOpacityUsable);
    setParticle(this, screenCenter(), false);
    toolTouchEnd();
    panel.item(kWax)->setPosition(kParkingPosition); // the applicator is gone for good
}

void BackSpa::washMoved() {
    brio::Sprite* held = panel.held();
    if (!held) return;
    const int tool = panel.currentTool;
    brio::Rect stamp{};
    if (tool == kCream) {
        eraseStroke(eraserOffset(held->contentSize(), kCreamEraserInset));
        stamp = canvas.stampBox();
    }
    switch (wash.moved(kWash, tool, held->position(), stamp)) {
    case WashLink::First:
        canvas.clear();
        break;
    case WashLink::Towel:
        endWashing();
        break;
    default:
        break;
    }
}

void BackSpa::endWashing() {
    setParticle(this, screenCenter(), false);
    toolTouchEnd();
    holdTouchOff(1.0f);
    background->runAction(sequence({delay(WashChain::kHandOverDelay), call([this] {
                                        panel.setOpacity(kTowel, kOpacityDimmed);
                                        panel.setOpacity(kCream, kOpacityUsable);
                                        steps.finish({.sparkle = false, .delay = 0});
                                    })}));
}

void BackSpa::powder() {
    if (!stage(kPowderArea).contains(touchPoint) || powderRubbed >= kPowderFull) return;
    rubSounds.play("flour pour.mp3", rubInterval::kPowder);
    handHint->setOpacity(kOpacityHidden);
    ++powderRubbed;
    progressBar->setPercentage(float(powderRubbed));
    powderCover->setOpacity(uint8_t(kPowderOpaque * powderRubbed / kPowderFull));
    if (powderRubbed < kPowderFull) return;
    playSFX("");
    progressBack->runAction(moveTo(1.0f, kGaugeAway.get()));
    steps.finish({.delay = 1.0f});
}

void BackSpa::layStones() {
    const brio::Sprite* held = panel.held();
    if (!held || stonePhase != kStonesToLay) return;
    const brio::Rect box = held->boundingBox();
    for (size_t k = 0; k < kStoneCount; ++k) {
        if (laid_[k] || !box.contains(stage(kStonePlaces[k]))) continue;
        laid_[k] = true;
        ++stonesLaid;
        playSound("stone put remove.mp3");
        indications[k]->setOpacity(kOpacityHidden);
        backStones[k]->stopAllActions();
        backStones[k]->setOpacity(kOpacityUsable);
    }
    if (!laid_.all()) return;
    stonePhase = kStonesWarming;
    setParticle(this, screenCenter(), false);
    toolTouchEnd();
    holdTouchOff(4.0f);
    panel.item(kStone)->setPosition(kParkingPosition);
    warmth.start([this] { stonesHot(); });
}

void BackSpa::stonesHot() {
    // Hot enough: each stone pulses at a pace of its own and can be taken off.
    stonePhase = kStonesHot;
    const float k = stageScale();
    for (auto& stone : backStones) {
        const float down = 0.2f + 0.2f * brio::random01();
        const float up = 0.2f + 0.2f * brio::random01();
        stone->runAction(forever(sequence({scaleTo(down, 0.9f * k), scaleTo(up, k)})));
    }
}

void BackSpa::onTouchesEnded(brio::Touch*, brio::Event*) {
    playSFX("");
    toolTouchEnd();
    if (steps.step == kPowder && powderRubbed < kPowderFull) handHint->setOpacity(kOpacityUsable);
}

void BackSpa::toolTouchEnd() {
    playSFX("");
    const int tool = panel.currentTool;
    if (tool == kNoTool) return;
    panel.putBack(kPutBack);
    wash.released();
    if (tool == kStone) showStonePlaces(false);
}
