// The level map: one card of the day's ten levels at a time, arrows to page through them and a
// Home button back to the main menu. Touching the picture of the card shown starts its level.
#pragma once

#include "scenekit/SceneBase.h"
#include "scenekit/SceneId.h"

class LevelScreen : public GameScene<LevelScreen> {
  public:
    LevelScreen();
    const char* className() const override { return "LevelScreen"; }

    bool init() override;
    bool onTouchesBegan(brio::Touch* touch, brio::Event* event) override;
    void onKeyReleased(brio::KeyCode key, brio::Event* event) override;

    // Shows the card currentCard (it grows in) and dims the arrows at either end.
    void showCurrentCard();
    // Off to the level in whichLevel, through the loading screen, without an advertisement.
    void startChosenLevel();

    // Where a card's picture is, in the card's own space; only a touch inside it starts the level.
    static constexpr brio::Rect kCardPicture{132, 135, 440, 633};
    static constexpr int kCards = kLastLevel;

    SpriteList levelCards; // card i shows level i + 1, "Level<i + 1>.png"
    brio::Sprite* nextArrow = nullptr;
    brio::Sprite* previousArrow = nullptr;
    brio::Sprite* homeButton = nullptr; // its opacity guards the whole screen (usable = armed)
    int currentCard = 0;

  private:
    // An arrow press: the screen is blocked for 1.0 s and the card `step` away is shown.
    void page(brio::Sprite* arrow, int step);
    void goHome();
    brio::Sprite* shownCard() const;
};
