// Level 10, the photo shoot: the whole look chosen in makeup and dress-up, on a backdrop that the
// player changes (four in turn) and a camera button that clicks and flashes white; the picture is
// not kept. The first backdrop change brings the big sparkle and makes Menu and Next pulse; Next
// starts the day again.
#pragma once

#include "scenekit/LevelScene.h"
#include "styling/Look.h"

class PhotoShoot : public GameScene<PhotoShoot, LevelScene> {
  public:
    PhotoShoot();
    const char* className() const override { return "PhotoShoot"; }

    bool init() override;
    bool onTouchesBegan(brio::Touch* touch, brio::Event* event) override;
    void onTouchesMoved(brio::Touch* touch, brio::Event* event) override;
    void onTouchesEnded(brio::Touch* touch, brio::Event* event) override;

    void createCharacter() { character.create(this, Arrangement::FullFigure); }
    void initMaintain() { character.initMaintain(); }

    static constexpr int kBackdrops = 4;

    LookCharacter character;
    int backdropNumber = 1;       // 1..kBackdrops
    bool backdropPressed = false; // the Scene button has been pressed once: it stops calling
    brio::Sprite* cameraButton = nullptr;
    brio::Sprite* backdropButton = nullptr;

  private:
    void changeBackdrop();
    void takePicture();
};
