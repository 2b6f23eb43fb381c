// The main menu: the girls and the title over the background, a bouncing Play button that leads to
// the level map, and a column of round buttons (more apps, rate us, share, sound on/off). The back
// key asks the host for its exit dialog.
#pragma once

#include "scenekit/SceneBase.h"

class MainScreen : public GameScene<MainScreen> {
  public:
    MainScreen();
    const char* className() const override { return "MainScreen"; }

    bool init() override;
    bool onTouchesBegan(brio::Touch* touch, brio::Event* event) override;
    void onKeyReleased(brio::KeyCode key, brio::Event* event) override;

    brio::Sprite* title = nullptr;
    brio::Sprite* playButton = nullptr; // its opacity guards the whole menu (255 = armed)
    brio::Sprite* moreAppsButton = nullptr;
    brio::Sprite* rateUsButton = nullptr;
    brio::Sprite* shareButton = nullptr;
    brio::Sprite* soundButton = nullptr; // "Setting_Sound_1.png" with sound on, "_0" with it off

  private:
    void buildTitleAndPlay();
    void buildSideButtons();
    // A round button press that calls the host: the menu is blocked for 1.0 s.
    void pressSideButton(brio::Sprite* button);
    void toggleSound();
    void startStarTrails();
};
