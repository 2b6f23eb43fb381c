#include "styling/PhotoShoot.h"

#include <brio/action.h>

using brio::Vec2;
using namespace brio::act;

namespace {

constexpr const char* kBackdropImage = "PhotoShootBkg%d.png";
// Photo and Scene go down the left side under Menu; in landscape, where the studio's left light
// stands there, they go along the top beside Menu instead, clear of it and of her hair even while
// Scene swells.
const LPPoint kCameraAt{Vec2{160, 713}, Vec2{55, 869}};
const LPPoint kBackdropAt{Vec2{265, 713}, Vec2{55, 769}};

// The Scene button draws the eye until it is first pressed: it swells to this and back, slowly
// enough to be seen as a call rather than a press.
constexpr float kCallScale = 1.18f, kCallEach = 0.45f;

// The backdrops are drawn for the portrait screen, where their props (the studio's light stands,
// the beach's palm) stand off its sides; the wider landscape screen would show them under the
// buttons. There the backdrop is drawn larger about the centre, so that they move out to the
// sides, clear of the buttons.
constexpr float kLandscapeBackdropScale = 1.3f;

// The flash covers everything: a white layer five times the screen, over it all.
constexpr int kFlashZ = 1000;
constexpr float kFlashScale = 5;
// It flickers out, in, out and in again before it goes; every button waits out this second.
constexpr float kCameraBlock = 1.0f;

} // namespace

PhotoShoot::PhotoShoot() : GameScene({.level = 10, .touchDelay = 2.0f, .touchScope = TouchScope::Listener}) {
    expose("backdropNumber", backdropNumber);
    expose("backdropPressed", backdropPressed);
}

bool PhotoShoot::init() {
    if (!initScene()) return false;
    backdropNumber = 1;
    addBackground(imageName(kBackdropImage, backdropNumber));
    if (isLandscape()) background->setScale(kLandscapeBackdropScale);
    createCharacter();
    initMaintain();
    addNavigationButtons();
    cameraButton =
        named(createSprite(this, "Setting_Camera.png", kCameraAt.get(), 100, 1, 1), "cameraButton");
    backdropButton =
        named(createSprite(this, "Setting_BGChange.png", kBackdropAt.get(), 0, 1, 1), "backdropButton");
    backdropButton->runAction(pulse(kCallScale, kCallEach, 1.0f));
    scheduleTouchRegister();
    return true;
}

bool PhotoShoot::onTouchesBegan(brio::Touch*, brio::Event*) {
    if (handleMenuAndNext()) return true;
    if (backdropButton->boundingBox().contains(touchPoint))
        changeBackdrop();
    else if (cameraButton->boundingBox().contains(touchPoint))
        takePicture();
    return true;
}

void PhotoShoot::onTouchesMoved(brio::Touch*, brio::Event*) {
    character.followFinger(touchPoint);
}

void PhotoShoot::onTouchesEnded(brio::Touch*, brio::Event*) {
    character.restEyes();
}

void PhotoShoot::changeBackdrop() {
    playButtonSound();
    backdropButton->stopAllActions(); // found: it no longer calls
    backdropButton->setScale(1);
    backdropButton->runAction(bounce());
    backdropNumber = backdropNumber % kBackdrops + 1;
    background->setImage(imageName(kBackdropImage, backdropNumber));
    setParticle(this, screenCenter(), true);
    // The first change: Menu and Next start to pulse, which brings Next into view.
    if (!backdropPressed) {
        menuButton->runAction(pulse());
        nextButton->runAction(pulse());
    }
    backdropPressed = true;
}

void PhotoShoot::takePicture() {
    playButtonSound();
    playSound("camera.mp3");
    menuButton->setOpacity(kOpacityPressed);
    menuButton->runAction(fadeTo(kCameraBlock, kOpacityUsable));
    cameraButton->runAction(bounce());
    brio::Ptr<brio::LayerColor> flash = brio::LayerColor::create(brio::Color4B{255, 255, 255, 255});
    addChild(flash, kFlashZ);
    named(flash.get(), "flash");
    flash->setScale(kFlashScale);
    flash->runAction(sequence({fadeOut(0.1f), fadeIn(0.05f), fadeOut(0.09f), fadeIn(0.11f), fadeOut(0.07f),
                               fadeIn(0.1f), removeSelf()}));
}
