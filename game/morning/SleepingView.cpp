#include "morning/SleepingView.h"

#include "scenekit/PictureFit.h"

#include <brio/action.h>

using brio::Vec2;
using namespace brio::act;

namespace {

const char* const kLipsKey = "LipsAnimation";
constexpr size_t kClosedEyes = 6, kMouth = 7;

// Held sideways the screen is only 768 high: she and her blanket lie lower (and she moves to the
// middle of the bed), so that her whole face is seen above the blanket while she wakes.
constexpr PictureFit kBedFit{.scale = 1, .from = {0, 0}, .to = {58, -340}};
Vec2 inBed(Vec2 portrait) {
    return kBedFit.place(portrait);
}

// The clock bounces in from the left to the blanket beside her, and leaves the same way; off the
// screen it is wholly off, also where the layer's sideways squeeze brings the edge in.
const LPPoint kClockAway{Vec2{-250, 240}, Vec2{-137, 512}};
const LPPoint kClockOnBed{Vec2{230, 240}, Vec2{384, 452}};
const LPPoint kClockGone{Vec2{-250, 240}, Vec2{-150, 452}};

} // namespace

SleepingView::SleepingView()
    : GameScene({.level = 1, .touchDelay = 0.2f, .touchScope = TouchScope::Listener}) {
    expose("clock", clock);
}

bool SleepingView::init() {
    if (!initScene()) return false;
    addBackground("Sleep_bg.png");
    createCharacter();

    // The clock waits, bounces in from the left, and its hand goes round once before it rings.
    alarmClock->runAction(sequence({
        delay(2.0f),
        elasticOut(moveTo(0.8f, kClockOnBed.get()), 0.8f),
        call([this] {
            clockHand->runAction(sequence({rotateBy(3.0f, 360), call([this] { ringClock(); })}));
        }),
    }));

    addNavigationButtons();
    scheduleTouchRegister();
    return true;
}

void SleepingView::createCharacter() {
    named(createSprite(this, "Sleep_HairBack.png", inBed({340.8f, 842.32f}), 0, 1, 1), "backHair");

    // Index 4 is never seen; it keeps the indices of the other parts where the scene uses them.
    struct Part {
        const char* image;
        Vec2 position;
    };
    static const Part parts[] = {
        {"SV_Character1.png", {389, 538}},     {"SV_Character2.png", {386, 859}},
        {"SV_Character3.png", {386, 859}},     {"SV_Character5.png", {386, 851}},
        {"SV_Character6.png", {38700, 868}},   {"SV_Character7.png", {388, 899}},
        {"SV_Character9.png", {386, 873}},     {"Brush_Lips3.png", {388, 743}},
        {"Sleep_Hair.png", {388.8f, 710.49f}},
    };
    for (const Part& part : parts) {
        brio::Sprite* sprite = createSprite(this, part.image, inBed(part.position), 0, 0.7f, 0.7f);
        characterParts.emplace_back(named(sprite, memberName("characterParts", int(characterParts.size()))));
    }

    hand = named(createSprite(this, "Sleep_hand.png", inBed({657, 350}), 0, 1, 1), "hand");
    hand->setAnchorPoint({0.6f, 0}); // the image reaches left of its pivot, back to her shoulder
    hand->setRotation(-90);
    blanket = named(createSprite(this, "Sleep_blanket.png", LP(Vec2{512, -490}, Vec2{384, -150}), 0, 1, 1),
                    "blanket");
    blanket->setAnchorPoint({0.5f, 0});

    alarmClock = named(createSprite(this, "Sleep_Clock.png", kClockAway.get(), 0, 1, 1), "alarmClock");
    clockHand = named(createSprite(alarmClock, "Sleep_ClockKato.png", {80, 83}, 0, 1, 1), "clockHand");
    clockHand->setAnchorPoint({0.42f, 0.13f});
    clockVibration =
        named(createSprite(alarmClock, "Sleep_ClockVibration.png", {78, 220.5f}, 0, 0, 0), "clockVibration");
}

void SleepingView::ringClock() {
    clock = Clock::kRinging;
    // Each start cuts the previous ring off, so the alarm never piles up.
    alarmClock->runAction(forever(sequence({call([] { playSFX("Alram.mp3"); }), delay(2.0f)})));
    alarmClock->runAction(forever(sequence({scaleTo(0.2f, 1.1f), scaleTo(0.2f, 1.0f)})));
    clockVibration->runAction(forever(sequence({scaleTo(0.2f, 1.0f), scaleTo(0.2f, 0.0f)})));
}

bool SleepingView::onTouchesBegan(brio::Touch*, brio::Event*) {
    if (handleMenuAndNext()) return true;
    if (clock == Clock::kRinging && alarmClock->boundingBox().contains(touchPoint)) silenceClock();
    return true;
}

void SleepingView::silenceClock() {
    playButtonSound();
    playPickUpSound();
    playSFX(""); // the ring that is playing now stops at once

    clock = Clock::kSilenced;
    alarmClock->stopAllActions();
    clockVibration->stopAllActions();
    clockVibration->setOpacity(kOpacityHidden);
    alarmClock->runAction(elasticIn(moveTo(0.8f, kClockGone.get()), 0.8f));

    hand->runAction(sequence({
        moveTo(1.0f, inBed({657, 491})),
        rotateBy(0.5f, 5),
        rotateBy(0.5f, -5),
        spawn({moveTo(1.0f, inBed({706, 516})), rotateTo(1.0f, -20)}),
    }));

    characterParts[kClosedEyes]->runAction(sequence({
        delay(1.0f),
        fadeTo(0, 0), // eyes open
        delay(3.0f),
        call([this] { showLevelComplete(); }),
        // Awake from now on: a short blink every 3.1 s.
        forever(sequence({fadeTo(0, 255), delay(0.1f), fadeTo(0, 0), delay(3.0f)})),
    }));

    scheduleOnce([this](float) { openMouth(); }, kLipsKey, 1.25f);
}

void SleepingView::openMouth() {
    characterParts[kMouth]->runAction(animate({"Brush_Lips3.png", "Brush_Lips2.png"}, 1.0f));
}
