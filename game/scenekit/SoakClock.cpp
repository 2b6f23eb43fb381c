/*
 * Builds the clock with its hand as a child, so the hand travels along, and plays the wait as one
 * sequence on the clock.
 */
#include "scenekit/SoakClock.h"

using namespace brio::act;

void SoakClock::create(brio::Node* parent, const SoakClockLayout& layout) {
    layout_ = layout;
    clock =
        named(createSprite(parent, "Sleep_Clock.png", layout.away.get(), unsigned(layout.z), 1, 1), "clock");
    clockHand = named(createSprite(clock, "Sleep_ClockKato.png", {80, 83}, 0, 1, 1), "clockHand");
    clockHand->setAnchorPoint({0.42f, 0.13f});
}

void SoakClock::start(std::function<void()> done) {
    if (!clock) return;
    // The call only starts the hand's turn, so the equal delay keeps the clock standing meanwhile.
    // With the default layout `done` comes after 1.7 + 1 + 6 + 1 = 9.7 seconds.
    clock->runAction(sequence({
        delay(layout_.wait),
        elasticOut(moveTo(layout_.comeIn, layout_.shown.get()), layout_.springPeriod),
        call([this] { clockHand->runAction(rotateBy(layout_.turn, 360)); }),
        delay(layout_.turn),
        moveBy(layout_.goOut, layout_.exitBy.get()),
        call([done = std::move(done)] {
            if (done) done();
        }),
    }));
}
