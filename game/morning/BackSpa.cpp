/*
 * Runs a treatment played by dragging tools over sprites, with much of the progress kept in the
 * sprites themselves: opacity or tag says what is popped, waxed, laid or taken off. A touch that
 * begins may pick up a tool and also tests the back for taps; a move sends the held tool to its
 * own method; lifting the finger puts it back. Those methods test for completion as they go, then
 * end the step, hand over to the next tool or wait for taps. CreateAll() builds the sprites of the
 * later steps up front, hidden or off to the side.
 */
#include "morning/BackSpa.h"

#include "scenekit/Washing.h"

#include <brio/action.h>

#include <algorithm>

using brio::Vec2;
using namespace brio::act;

namespace {

// The six hairy spots: hair piece, wax strip and tap marker share them.
const Vec2 kHairSpots[] = {{324, 550}, {339, 417}, {348, 289}, {520, 536}, {504, 404}, {492, 275}};

// Progress points spread over the creamed area. The brush, the shower and the towel use the same
// set in turn, and the work of each is done when the whole set has reached that tool's state.
const Vec2 kCheckpointHomes[] = {{290, 495}, {395, 525}, {504, 519}, {569, 487}, {326, 400}, {412, 430},
                                 {517, 418}, {330, 300}, {427, 329}, {520, 325}, {294, 574}};

// Two layouts of the pimples; each visit picks one at random.
const Vec2 kPimpleLayouts[2][8] = {
    {{392, 588}, {430, 520}, {316, 461}, {563, 474}, {497, 404}, {422, 342}, {498, 253}, {325, 277}},
    {{288, 555}, {498, 571}, {424, 447}, {325, 354}, {532, 331}, {422, 282}, {556, 567}, {293, 433}},
};

// Index k here belongs to backStones[k] and also to indications[k]: the first four wax markers are
// moved to these places when the stones are picked up.
const Vec2 kStonePlaces[] = {{423, 595}, {423, 474}, {423, 370}, {423, 267}};

// The entries stand in the order of BackSpa::Tool, whose values are used as panel indices, so the
// two must change together.
const ToolEntry kTools[BackSpa::kToolCount] = {
    {"SV_panelPimplerRemover.png", Vec2{384, 95}, "SV_usePimpleRemover.png"},
    {"Bs_PanelItem2.png", Vec2{384, 120}, "Bs_UseItem2.png"},
    {"SV_SpaBrush1_Panel.png", Vec2{168, 145}, "SV_SpaBrush1_Panel.png"},
    {"SV_PanelShower.png", Vec2{662, 108}, "SV_UseShower.png"},
    {"SV_PanelTowel.png", Vec2{389, 100}, "SV_UseTowel.png"},
    {"Bs_PanelItem3.png", Vec2{384, 120}, "BS_Backstone01.png"},
};
const PanelExtra kCreamBottle[] = {{"SV_MaskBottle1.png", Vec2{140, 120}, 0}};
constexpr int kCreamBottleExtra = 0;

constexpr PutBack kPutBack{.fly = 0.5f, .reappear = 0.49f, .hold = 0.5f};

// The area the powder is rubbed into, in layer space.
constexpr brio::Rect kPowderArea{203, 353, 541 - 203, 607 - 353};

// The cream brush holds the eraser 25 units in from its left edge.
constexpr float kCreamEraserInset = 25;
constexpr float kCreamSoundEvery = 1.1f, kTowelSoundEvery = 0.79f, kPowderSoundEvery = 1.0f;

// One offer per Step, in enum order. The empty one is kPowder, which is done with the bare hand;
// in the cream step the shower and towel start dimmed and get their turn through the hand-overs.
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

// A null entry counts as passing, so a sprite that failed to load cannot hold a step up. An empty
// list passes too.
bool allOf(const SpriteList& list, bool (*test)(const brio::Sprite&)) {
    return std::all_of(list.begin(), list.end(), [test](const auto& s) { return !s || test(*s); });
}

} // namespace

BackSpa::BackSpa() : GameScene({.level = 5, .touchDelay = 2.0f, .touchScope = TouchScope::Listener}) {
    expose("currentTool", panel.currentTool);
    expose("step", steps.step);
    expose("waxReady", waxReady);
    expose("waxRipped", waxRipped);
}

bool BackSpa::init() {
    if (!initScene()) return false;
    panel.currentTool = kNoTool;
    // This sprite is never meant to be seen: it is the node handed to playThrottled() to space out
    // the rubbing sounds.
    soundTimer = named(createSprite(this, "BS_bg.png", kParkingPosition, 0, 1, 1), "soundTimer");
    addBackground("BS_bg.png");
    CreateAll();
    createPanel();
    canvas.create(this, 4);
    addNavigationButtons();
    // The steps need their offers and the setPanel callback before the first setPanel() below,
    // because that calls steps.offer().
    steps.attach(*this, panel, stepOffers(), [this] { setPanel(); });
    steps.step = kPimples;
    setPanel();
    scheduleTouchRegister();
    return true;
}

void BackSpa::CreateAll() {
    body = named(createSprite(this, "BS_body.png", {382, 440}, 0, 1, 1), "body");
    blanket = named(createSprite(this, "BS_Blencket.png", {382, 140}, 0, 1, 1), "blanket");
    for (int i = 0; i < 6; ++i) {
        brio::Sprite* marker = named(createSprite(this, "BS_Indication.png", kHairSpots[i], 10, 1, 1),
                                     memberName("indications", i));
        // Markers stay hidden until applyWax() or pickUp() shows them; their z-order of 10 keeps
        // them above the hair and strips at 5.
        if (marker) marker->setOpacity(kOpacityHidden);
        indications.emplace_back(marker);
        hairPieces.emplace_back(
            named(createSprite(this, "BS_hair.png", kHairSpots[i], 5, 1, 1), memberName("hairPieces", i)));
        brio::Sprite* strip = named(createSprite(this, "Bs_UseItem2.png", kHairSpots[i], 5, 0.8f, 0.8f),
                                    memberName("waxStrips", i));
        if (strip) strip->setOpacity(kOpacityHidden);
        waxStrips.emplace_back(strip);
    }
    cream = named(createSprite(this, "BS_Cream.png", {421, 413}, 0, 1, 1), "cream");
    if (cream) cream->setOpacity(kOpacityHidden);
    checkpoints.create(this, kCheckpointHomes, {.scale = 0.5f});

    // A draw below 0.5 gives the first layout, otherwise the second; the sprites copy their places
    // from it just once, here.
    const Vec2* layout = kPimpleLayouts[brio::random01() < 0.5f ? 0 : 1];
    for (int i = 0; i < 8; ++i)
        pimples.emplace_back(
            named(createSprite(this, "SV_pimple.png", layout[i], 5, 1, 1), memberName("pimples", i)));

    brio::Ptr<brio::ParticleSystem> water = brio::ParticleSystem::create("water1.plist");
    waterParticle = named(water.get(), "waterParticle");
    addChild(waterParticle, 11);
    waterParticle->stop();

    handHint = named(createSprite(this, "BS_hand.png", kParkingPosition, 6, 1, 1), "handHint");
    if (handHint) {
        handHint->setOpacity(kOpacityHidden);
        // The hand goes back and forth for good, even while hidden, so showing or hiding the hint
        // is just a change of opacity.
        handHint->runAction(forever(sequence({moveTo(2.0f, {203, 454}), moveTo(2.0f, {539, 303})})));
    }

    // Starts beyond the left edge; setPanel() slides it in to x = 70 for the powder step and
    // powder() sends it back.
    progressBack = named(createSprite(this, "BS_Progressback.png", {-170, 433}, 6, 1, 1), "progressBack");
    if (progressBack) {
        brio::Ptr<brio::Sprite> fill = brio::Sprite::create("BS_Progress.png");
        if (brio::Ptr<brio::ProgressBar> bar = brio::ProgressBar::create(fill.get())) {
            progressBar = named(bar.get(), "progressBar");
            progressBack->addChild(progressBar, 0);
            const brio::Size size = progressBack->contentSize();
            progressBar->setPosition(size.width / 2, size.height / 2);
            progressBar->setMidpoint({1, 0});
            progressBar->setBarChangeRate({0, 1}); // fills from the bottom up
            progressBar->setPercentage(0);
        }
    }

    for (int i = 0; i < 4; ++i) {
        brio::Sprite* stone =
            named(createSprite(this, imageName("BS_Backstone0%d.png", i + 1), kStonePlaces[i], 6, 1, 1),
                  memberName("backStones", i));
        if (stone) stone->setOpacity(kOpacityHidden);
        backStones.emplace_back(stone);
    }

    clock =
        named(createSprite(this, "Sleep_Clock.png", LP(Vec2{-137, 384}, Vec2{-137, 512}), 5, 1, 1), "clock");
    if (clock) {
        // A child of the clock, so it slides in and out with it. The anchor set below is the point
        // it turns about in startClock().
        clockHand = named(createSprite(clock, "Sleep_ClockKato.png", {80, 83}, 0, 1, 1), "clockHand");
        if (clockHand) clockHand->setAnchorPoint({0.42f, 0.13f});
    }
}

void BackSpa::createPanel() {
    panel.build(*this, PanelLayout{}, kTools);
    panel.addExtras(kCreamBottle);
}

void BackSpa::setPanel() {
    if (cream) cream->setOpacity(kOpacityHidden);
    checkpoints.reset();
    steps.offer();
    // The powder step has no tool to offer, so the moving hand and the incoming bar are what tell
    // the player to rub.
    if (steps.step == kPowder) {
        if (handHint) handHint->setOpacity(kOpacityUsable);
        if (progressBack) progressBack->runAction(elasticOut(moveTo(1.0f, {70, 433}), 1.0f));
    }
}

void BackSpa::IndicationScaleEffect() {
    for (auto& marker : indications) {
        if (!marker) continue;
        // The effect is started after waxing and again at every pick-up of the stones; without
        // this stop the pulses would pile up on one marker.
        marker->stopAllActions();
        marker->runAction(pulse());
    }
}

Vec2 BackSpa::adjustPosition() const {
    const int tool = panel.currentTool;
    if (tool != kCream && tool != kShower) return {0, 0};
    const brio::Sprite* image = panel.use(tool);
    const brio::Size size = image ? image->contentSize() : brio::Size{};
    // Moves the image up and to the left by half its size, so that the finger does not cover it: a
    // 100 by 80 image gets (-50, 40), and a touch at (400, 300) puts it at (350, 340). Tools other
    // than the cream and shower follow the touch directly.
    return {-size.width / 2, size.height / 2};
}

void BackSpa::reSetDraw() {
    // The cream is left out of this list. It lies below the canvas and comes into view where the
    // cover is rubbed away. By this step the hair sprites carry the red patches left by the
    // waxing.
    std::vector<brio::Node*> look = {background, body, blanket};
    for (auto& hair : hairPieces)
        look.push_back(hair.get());
    canvas.bake(look);
    // The hair now lives only in the cover, so rubbing the cover away removes it.
    for (auto& hair : hairPieces)
        if (hair) hair->setOpacity(kOpacityHidden);
}

void BackSpa::drawTexture(Vec2 offset) {
    canvas.erase(previousTouchPoint, touchPoint, offset);
}

bool BackSpa::onTouchesBegan(brio::Touch*, brio::Event*) {
    if (handleMenuAndNext()) return true;
    if (panel.currentTool == kNoTool) pickUp();
    // Runs whether or not a tool was picked up, since ripping strips and taking stones off are
    // plain taps.
    tapOnBack();
    return true;
}

void BackSpa::pickUp() {
    const int tool = panel.itemAt(touchPoint);
    if (tool == kNoTool) return;
    TapItem();
    if (tool == kStone) {
        // The stones stay in the panel; their places on the back blink.
        panel.currentTool = tool;
        // This sets all six markers pulsing, but the loop below shows just those whose stone is
        // still to be laid. If the player lets go after two stones, toolTouchEnd() hides the
        // markers and the next pick-up shows the remaining two.
        IndicationScaleEffect();
        for (int k = 0; k < 4; ++k) {
            if (!backStones[size_t(k)] || backStones[size_t(k)]->opacity() == kOpacityUsable) continue;
            if (brio::Sprite* marker = indications[size_t(k)].get()) {
                marker->setPosition(kStonePlaces[k]);
                marker->setOpacity(kOpacityUsable);
            }
        }
        return;
    }
    panel.currentTool = tool;
    panel.take(tool, touchPoint + adjustPosition());
    if (tool == kShower) {
        loopSFX("Shower.mp3");
        if (waterParticle) waterParticle->reset();
    } else if (tool == kCream && cream && cream->opacity() != kOpacityUsable) {
        // Only the first pick-up of the cream in this step gets here. Baking again later would lay
        // a fresh cover over the part already rubbed, so a player who lifts the finger halfway
        // keeps the progress.
        cream->setOpacity(kOpacityUsable);
        reSetDraw();
    }
}

void BackSpa::tapOnBack() {
    if (waxReady) {
        for (int j = 0; j < 6; ++j) {
            brio::Sprite* strip = waxStrips[size_t(j)].get();
            // A ripped strip is hidden below and fails this opacity test from then on, so it is
            // counted once in waxRipped.
            if (!strip || strip->opacity() != kOpacityUsable || !strip->boundingBox().contains(touchPoint))
                continue;
            if (indications[size_t(j)]) indications[size_t(j)]->setOpacity(kOpacityHidden);
            ++waxRipped;
            playSound("wax Patti put remove.mp3");
            if (brio::Sprite* hair = hairPieces[size_t(j)].get()) {
                hair->setImage("BS_RedPart.png");
                // The hair sprite stays in place as the red patch, turned by 90 to 320 degrees so
                // that the six do not look alike; a draw of 0.5 gives 205.
                hair->setRotation(90 + brio::random01() * 230);
            }
            strip->setOpacity(kOpacityHidden);
        }
        if (waxRipped == int(waxStrips.size())) {
            // Closes the strip test, so later taps cannot finish the step a second time.
            waxReady = false;
            steps.finish({.putBack = false, .delay = 0});
        }
    }

    bool laidOff = false;
    for (auto& stone : backStones) {
        // Tag 1 is given by startClock() when the stones are ready, and tag 2 marks one taken off.
        // Taps before the clock has gone, or on a stone already sliding away, therefore do
        // nothing.
        if (!stone || stone->tag() != 1 || !stone->boundingBox().contains(touchPoint)) continue;
        playSound("stone put remove.mp3");
        stone->setTag(2);
        stone->setLocalZOrder(7);
        stone->runAction(moveBy(1.0f, {0, -1000})); // slides off the bottom
        laidOff = true;
    }
    // The laidOff condition limits this test to a touch that has just removed a stone; otherwise
    // further taps after the last one would show the level's end again.
    if (laidOff && allOf(backStones, [](const brio::Sprite& s) { return s.tag() == 2; })) showLevelComplete();
}

void BackSpa::onTouchesMoved(brio::Touch*, brio::Event*) {
    if (panel.currentTool != kNoTool) {
        panel.follow(touchPoint + adjustPosition());
        switch (panel.currentTool) {
        case kPimpleRemover:
            popPimples();
            break;
        case kWax:
            applyWax();
            break;
        case kCream:
            rubCream();
            break;
        case kShower:
            shower();
            break;
        case kTowel:
            towel();
            break;
        case kStone:
            layStones();
            break;
        default:
            break;
        }
    }
    // Stands outside the tool switch because powder is rubbed in with no tool in hand.
    if (steps.step == kPowder) powder();
}

void BackSpa::popPimples() {
    const brio::Sprite* tool = panel.held();
    // The working point is the upper left corner of the tool image, not its centre: a tool of 80
    // by 60 at (400, 300) pops what lies at (360, 330).
    const Vec2 tip = tool->position() + Vec2{-tool->contentSize().width / 2, tool->contentSize().height / 2};
    for (auto& pimple : pimples) {
        if (!pimple || pimple->opacity() != kOpacityUsable || !pimple->boundingBox().contains(tip)) continue;
        playSound("Pimple push.mp3");
        pimple->setOpacity(kOpacityPressed); // popped: no longer counted
        pimple->runAction(sequence(
            {animate({"SV_PimpleDot1.png", "SV_PimpleDot2.png", "SV_PimpleDot3.png", "SV_PimpleDot4.png"},
                     0.05f),
             fadeTo(0.3f, 0)}));
    }
    // A popped pimple counts at once, while its animation still plays; the delay of 1 passed to
    // finish() leaves room for the 0.3 second fade. The tool has gone back by then, hence putBack
    // is false.
    if (!allOf(pimples, [](const brio::Sprite& s) { return s.opacity() != kOpacityUsable; })) return;
    toolTouchEnd();
    steps.finish({.putBack = false, .delay = 1.0f});
}

void BackSpa::applyWax() {
    const Vec2 at = panel.held()->position();
    for (auto& strip : waxStrips) {
        if (!strip || strip->opacity() != kOpacityHidden || !strip->boundingBox().contains(at)) continue;
        playSound("wax Patti put remove.mp3");
        strip->setOpacity(kOpacityUsable);
    }
    // Covering the last spot does not end the step. It sets waxReady, which lets tapOnBack() rip
    // the strips, and the step finishes when the sixth is off.
    if (!allOf(waxStrips, [](const brio::Sprite& s) { return s.opacity() != kOpacityHidden; })) return;
    waxReady = true;
    IndicationScaleEffect();
    for (auto& marker : indications)
        if (marker) marker->setOpacity(kOpacityUsable);
    setParticle(this, screenCenter(), false);
    toolTouchEnd();
    if (panel.item(kWax)) panel.item(kWax)->setPosition(kParkingPosition); // the applicator is gone for good
}

void BackSpa::rubCream() {
    drawTexture(eraserOffset(panel.held()->contentSize(), kCreamEraserInset));
    const brio::Rect stamp = canvas.stampBox();
    // The sound depends on newly marked checkpoints, so rubbing over a part already done stays
    // quiet.
    if (checkpoints.mark(stamp, kCheckpointReached) > 0)
        playThrottled(soundTimer, "wax liquid rub.mp3", kCreamSoundEvery);
    if (!checkpoints.allTagged(kCheckpointReached)) return;
    playSFX("");
    setParticle(this, screenCenter(), false);
    toolTouchEnd();
    // The checkpoints can all be reached with scraps of cover left between them; clearing the
    // canvas removes those, leaving the cream fully in view for the shower.
    canvas.clear();
    // The hold of 1 second is longer than the 0.6 second hand-over that follows.
    HoldTouchOFF(1.0f);
    panel.handOver(background, 0.6f, kCream, kShower);
}

void BackSpa::shower() {
    const Vec2 at = panel.held()->position();
    if (waterParticle) waterParticle->setPosition(at + kShowerSprayOffset);
    rinseUnder(checkpoints, at, cream);
    if (!checkpoints.allTagged(kCheckpointWet)) return;
    playSFX("");
    // Whatever opacity the rinsing has left, the cream is gone once the last checkpoint is wet.
    if (cream) cream->setOpacity(kOpacityHidden);
    setParticle(this, screenCenter(), false);
    panel.handOver(background, 0.6f, kShower, kTowel);
    toolTouchEnd();
    HoldTouchOFF(1.0f);
}

void BackSpa::towel() {
    if (dryUnder(checkpoints, panel.held()->position()) > 0)
        playThrottled(soundTimer, "towel RUB.mp3", kTowelSoundEvery);
    // Drying is judged by opacity, not by tag: the towel is finished when no checkpoint is left at
    // kOpacityUsable.
    if (!checkpoints.noneWithOpacity(kOpacityUsable)) return;
    playSFX("");
    setParticle(this, screenCenter(), false);
    for (auto& hair : hairPieces)
        if (hair) hair->setOpacity(kOpacityHidden);
    // This change of step does not go through steps.finish(), so the callback sets steps.step
    // itself and must then call setPanel() to bring up the powder step.
    if (background)
        background->runAction(sequence({delay(0.6f), call([this] {
                                            panel.setOpacity(kTowel, kOpacityDimmed);
                                            panel.setOpacity(kCream, kOpacityUsable);
                                            steps.step = kPowder;
                                            setPanel();
                                        })}));
    toolTouchEnd();
    HoldTouchOFF(1.0f);
}

void BackSpa::powder() {
    if (!kPowderArea.contains(touchPoint) || !progressBar) return;
    playThrottled(soundTimer, "flour pour.mp3", kPowderSoundEvery);
    if (handHint) handHint->setOpacity(kOpacityHidden);
    // Each move inside the area adds one percent, so a full bar takes 100 moves, however long they
    // are; a still finger adds nothing. Whole steps from 0 land exactly on 100, which the equality
    // test below relies on.
    progressBar->setPercentage(progressBar->percentage() + 1);
    if (progressBar->percentage() != 100) return;
    playSFX("");
    if (progressBack) progressBack->runAction(moveTo(1.0f, {-170, 433}));
    steps.finish({.putBack = false, .delay = 1.0f});
}

void BackSpa::layStones() {
    const brio::Rect box = panel.held()->boundingBox();
    for (int j = 0; j < 4; ++j) {
        brio::Sprite* stone = backStones[size_t(j)].get();
        // Here the tool's box must hold the stone's centre, the reverse of the wax test, where the
        // strip's box must hold the tool's. A large tool image can lay more than one stone in a
        // single move.
        if (!stone || stone->opacity() != kOpacityHidden || !box.contains(stone->position())) continue;
        playSound("stone put remove.mp3");
        if (indications[size_t(j)]) indications[size_t(j)]->setOpacity(kOpacityHidden);
        stone->setOpacity(kOpacityUsable);
    }
    if (!allOf(backStones, [](const brio::Sprite& s) { return s.opacity() == kOpacityUsable; })) return;
    setParticle(this, screenCenter(), false);
    toolTouchEnd();
    HoldTouchOFF(4.0f);
    if (panel.item(kStone)) panel.item(kStone)->setPosition(kParkingPosition);
    startClock();
}

void BackSpa::startClock() {
    if (!clock) return;
    // The stones become removable about 9.8 seconds after this starts: 2 of waiting, 0.8 sliding
    // in, 6 for one turn of the hand and 1 sliding out.
    clock->runAction(sequence({
        delay(2.0f),
        elasticOut(moveTo(0.8f, LP(Vec2{147, 384}, Vec2{147, 512})), 0.8f),
        call([this] {
            // The turn runs on the hand, not in this sequence, so the delay that follows must have
            // the same 6 seconds or the clock would leave too early or too late.
            if (clockHand) clockHand->runAction(rotateBy(6.0f, 360));
        }),
        delay(6.0f),
        moveBy(1.0f, {-500, 0}),
        call([this] {
            // Hot enough: each stone pulses at a pace of its own and can be taken off.
            for (auto& stone : backStones) {
                if (!stone) continue;
                stone->setTag(1);
                // Each half of the pulse lasts 0.2 to 0.4 seconds; a draw of 0.5 gives 0.3.
                const float down = 0.2f + 0.2f * brio::random01();
                const float up = 0.2f + 0.2f * brio::random01();
                stone->runAction(forever(sequence({scaleTo(down, 0.9f), scaleTo(up, 1.0f)})));
            }
        }),
    }));
}

void BackSpa::onTouchesEnded(brio::Touch*, brio::Event*) {
    playSFX("");
    toolTouchEnd();
    // Letting go before the bar is full brings back the hint that powder() hid, so the player sees
    // that more rubbing is needed.
    if (steps.step == kPowder && progressBar && progressBar->percentage() < 100 && handHint)
        handHint->setOpacity(kOpacityUsable);
}

void BackSpa::toolTouchEnd() {
    playSFX("");
    // Remembered before panel.putBack(), because the checks after it still need to know which tool
    // was held. The tool methods call this on completion as well, so the finger's later release
    // can find the hand empty and return here.
    const int tool = panel.currentTool;
    if (tool == kNoTool) return;
    panel.putBack(kPutBack);
    if (tool == kShower && waterParticle) waterParticle->stop();
    if (tool == kStone)
        for (int k = 0; k < 4; ++k)
            if (indications[size_t(k)]) indications[size_t(k)]->setOpacity(kOpacityHidden);
}
