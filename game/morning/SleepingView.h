// Level 1, waking up: the character sleeps under her blanket, an alarm clock bounces in and rings
// until the player taps it; then she stretches, opens her eyes and the day can begin. The clock's
// state is the member `clock`.
#pragma once

#include "scenekit/LevelScene.h"

class SleepingView : public GameScene<SleepingView, LevelScene> {
  public:
    SleepingView();
    const char* className() const override { return "SleepingView"; }

    bool init() override;
    bool onTouchesBegan(brio::Touch* touch, brio::Event* event) override;

    // The sleeper, her arm, the blanket and the clock with its hand and ringing marks.
    void createCharacter();
    // The clock rings: the alarm restarts every 2 s while the clock shakes.
    void ringClock();
    // The mouth opens once, and stays open.
    void openMouth();

    // Where the clock is in its part of the level; the sprites only show it.
    enum class Clock : int { kArriving = 0, kRinging = 1, kSilenced = 2 };
    Clock clock = Clock::kArriving;

    SpriteList characterParts; // [6] the closed eyes, [7] the mouth
    brio::Sprite* hand = nullptr;
    brio::Sprite* blanket = nullptr;
    brio::Sprite* alarmClock = nullptr;
    brio::Sprite* clockHand = nullptr;      // child of the clock
    brio::Sprite* clockVibration = nullptr; // child of the clock

  private:
    // The clock was tapped while ringing: it flies off and she wakes up.
    void silenceClock();
};
