// What the ten levels add to the scene pattern: the Menu and Next buttons, the back key that
// leaves for the level map, and the end of a level. The menu, the level map and the waiting
// screens have none of it. A level derives from GameScene<Itself, LevelScene>.
#pragma once

#include "scenekit/SceneBase.h"
#include "scenekit/SceneId.h"

class LevelScene : public SceneBase {
  public:
    explicit LevelScene(SceneTraits traits) : SceneBase(traits) {}

    // The Menu and Next buttons, and every touch is claimed.
    bool onTouchesBegan(brio::Touch* touch, brio::Event* event) override;
    // The back key leaves for the level map.
    void onKeyReleased(brio::KeyCode key, brio::Event* event) override;

    // The level that Next leads to: the photo shoot's Next starts the day again.
    int nextLevel() const { return traits().level % kLastLevel + 1; }

    // Both made by addNavigationButtons, which every level calls while it builds, before its
    // listeners are on: never null once the level takes input.
    brio::Sprite* menuButton = nullptr; // back to the level map; its opacity guards input
    brio::Sprite* nextButton = nullptr; // on to the next level

  protected:
    // Menu at the top left, Next at the top right, both z 100; Next starts at `nextScale`
    // (0 = hidden until the level is complete).
    void addNavigationButtons(float nextScale = 0.0f);

    // The Menu and Next buttons, first thing in onTouchesBegan. True when the touch was theirs (or
    // the scene is being left) and the scene's own logic must not run.
    bool handleMenuAndNext();
    // Whether the Next button asks for a full-screen advertisement on the way.
    virtual bool nextShowsAd() const { return true; }
    // The closures of the buttons.
    void goToLevelMap();
    void goToNextLevel();
    // The back key: leaves once, guarded by the Menu button's opacity.
    void leaveByBackKey();

    // The end of a level: the big sparkle and Next pulsing (scale 0.9 and 1.0, 0.2 s each, forever).
    void showLevelComplete();
    void pulseNextButton();
};
