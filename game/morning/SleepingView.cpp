#include "morning/SleepingView.h"

#include <brio/action.h>

using brio::Vec2;
using namespace brio::act;

namespace {

const char* const kLipsKey = "LipsAnimation";

} // namespace

SleepingView::SleepingView()
    : GameScene({.level = 1, .touchDelay = 0.2f, .touchScope = TouchScope::Listener}) {}

bool SleepingView::init() {
    if (!initScene()) return false;
    addBackground("Sleep_bg.png");
    createCharacter();

    // The clock waits, bounces in from the left, and its hand goes round once before it rings.
    if (alarmClock)
        alarmClock->runAction(sequence({
            delay(2.0f),
            elasticOut(moveTo(0.8f, LP(Vec2{512, 324}, Vec2{384, 452})), 0.8f),
            call([this] {
                if (clockHand)
                    clockHand->runAction(sequence({rotateBy(3.0f, 360), call([this] { ClockEffect(); })}));
                else
                    ClockEffect();
            }),
        }));

    addNavigationButtons();
    scheduleTouchRegister();
    return true;
}

void SleepingView::createCharacter() {
    named(createSprite(this, "Sleep_HairBack.png", {340.8f, 842.32f}, 0, 1, 1), "backHair");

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
        brio::Sprite* sprite = createSprite(this, part.image, part.position, 0, 0.7f, 0.7f);
        characterParts.emplace_back(named(sprite, memberName("characterParts", int(characterParts.size()))));
    }

    hand = named(createSprite(this, "Sleep_hand.png", {657, 350}, 0, 1, 1), "hand");
    if (hand) {
        hand->setAnchorPoint({0.6f, 0}); // the image reaches left of its pivot, back to her shoulder
        hand->setRotation(-90);
    }
    blanket = named(createSprite(this, "Sleep_blanket.png", LP(Vec2{512, -150}, Vec2{384, -150}), 0, 1, 1),
                    "blanket");
    if (blanket) blanket->setAnchorPoint({0.5f, 0});

    alarmClock = named(createSprite(this, "Sleep_Clock.png", LP(Vec2{-137, 384}, Vec2{-137, 512}), 0, 1, 1),
                       "alarmClock");
    if (!alarmClock) return;
    alarmClock->setTag(kClockArriving);
    clockHand = named(createSprite(alarmClock, "Sleep_ClockKato.png", {80, 83}, 0, 1, 1), "clockHand");
    if (clockHand) clockHand->setAnchorPoint({0.42f, 0.13f});
    clockVibration =
        named(createSprite(alarmClock, "Sleep_ClockVibration.png", {78, 220.5f}, 0, 0, 0), "clockVibration");
}

void SleepingView::ClockEffect() {
    if (!alarmClock) return;
    alarmClock->setTag(kClockRinging);
    // Each start cuts the previous ring off, so the alarm never piles up.
    alarmClock->runAction(forever(sequence({call([] { playSFX("Alram.mp3"); }), delay(2.0f)})));
    alarmClock->runAction(forever(sequence({scaleTo(0.2f, 1.1f), scaleTo(0.2f, 1.0f)})));
    if (clockVibration)
        clockVibration->runAction(forever(sequence({scaleTo(0.2f, 1.0f), scaleTo(0.2f, 0.0f)})));
}

bool SleepingView::onTouchesBegan(brio::Touch*, brio::Event*) {
    if (handleMenuAndNext()) return true;
    if (alarmClock && alarmClock->tag() == kClockRinging && alarmClock->boundingBox().contains(touchPoint))
        silenceClock();
    return true;
}

void SleepingView::silenceClock() {
    TapButton();
    TapItem();
    playSFX(""); // the ring that is playing now stops at once

    alarmClock->setTag(kClockSilenced);
    alarmClock->stopAllActions();
    if (clockVibration) {
        clockVibration->stopAllActions();
        clockVibration->setOpacity(0);
    }
    alarmClock->runAction(elasticIn(moveTo(0.8f, LP(Vec2{-150, 324}, Vec2{-150, 452})), 0.8f));

    if (hand)
        hand->runAction(sequence({
            moveTo(1.0f, {657, 491}),
            rotateBy(0.5f, 5),
            rotateBy(0.5f, -5),
            spawn({moveTo(1.0f, {706, 516}), rotateTo(1.0f, -20)}),
        }));

    if (brio::Sprite* closedEyes = characterParts.size() > 6 ? characterParts[6].get() : nullptr)
        closedEyes->runAction(sequence({
            delay(1.0f),
            fadeTo(0, 0), // eyes open
            delay(3.0f),
            call([this] { LevelComplete(); }),
            // Awake from now on: a short blink every 3.1 s.
            forever(sequence({fadeTo(0, 255), delay(0.1f), fadeTo(0, 0), delay(3.0f)})),
        }));

    scheduleOnce([this](float) { LipsAnimation(); }, kLipsKey, 1.25f);
}

void SleepingView::LipsAnimation() {
    if (characterParts.size() > 7 && characterParts[7])
        characterParts[7]->runAction(animate({"Brush_Lips3.png", "Brush_Lips2.png"}, 1.0f));
}

void SleepingView::LevelComplete() {
    showLevelComplete();
}
