#include "scenekit/SceneBase.h"

#include "app/Globals.h"
#include "screens/LoadingScreen.h"

#include <brio/action.h>
#include <brio/director.h>

namespace {

const char* const kTouchRegisterKey = "setTouchRegister";
const char* const kEnableTouchKey = "EnableTouch";

} // namespace

bool SceneBase::initScene() {
    if (!brio::Layer::init()) return false;
    // The art is drawn for a squarer screen; squeeze it about the centre (the layer's anchor).
    if (isIphone5) {
        if (isLandscape()) {
            setScaleX(0.8f);
        } else {
            setScaleY(0.8f);
            setPositionY(-102);
        }
    }
    AddBlackPartAtBottom(this);
    return true;
}

brio::Sprite* SceneBase::addBackground(const std::string& file) {
    background = named(createSprite(this, file, screenCenter(), 0, 1, 1), "background");
    return background;
}

void SceneBase::addNavigationButtons(float nextScale) {
    menuButton =
        named(createSprite(this, "Setting_Menu.png", LP(brio::Vec2{55, 713}, brio::Vec2{55, 969}), 100, 1, 1),
              "menuButton");
    nextButton = named(createSprite(this, "Setting_Next.png", LP(brio::Vec2{969, 713}, brio::Vec2{713, 969}),
                                    100, nextScale, nextScale),
                       "nextButton");
}

void SceneBase::scheduleTouchRegister() {
    scheduleOnce([this](float) { setTouchRegister(); }, kTouchRegisterKey, traits_.touchDelay);
}

void SceneBase::setTouchRegister() {
    if (touchListener) return; // registered already
    auto& events = brio::Director::instance().events();

    touchListener = brio::TouchListener::create();
    touchListener->swallow = false;
    touchListener->onBegan = [this](brio::Touch* t, brio::Event* e) {
        recordTouch(t);
        return onTouchesBegan(t, e);
    };
    touchListener->onMoved = [this](brio::Touch* t, brio::Event* e) {
        recordTouch(t);
        onTouchesMoved(t, e);
    };
    touchListener->onEnded = [this](brio::Touch* t, brio::Event* e) {
        recordTouch(t);
        onTouchesEnded(t, e);
    };
    touchListener->onCancelled = [this](brio::Touch* t, brio::Event* e) {
        recordTouch(t);
        onTouchesCancelled(t, e);
    };
    // A hold that began before the listener existed still holds.
    applyTouchState();
    events.addListener(touchListener, this);

    keyListener = brio::KeyListener::create();
    keyListener->onReleased = [this](brio::KeyCode key, brio::Event* e) { onKeyReleased(key, e); };
    events.addListener(keyListener, this);
}

void SceneBase::recordTouch(brio::Touch* touch) {
    if (touch) touchPoint = toNodeSpace(touch->location());
}

bool SceneBase::onTouchesBegan(brio::Touch*, brio::Event*) {
    handleMenuAndNext();
    return true;
}

void SceneBase::onTouchesMoved(brio::Touch*, brio::Event*) {}

void SceneBase::onTouchesEnded(brio::Touch*, brio::Event*) {}

void SceneBase::onTouchesCancelled(brio::Touch* touch, brio::Event* event) {
    onTouchesEnded(touch, event);
}

void SceneBase::onKeyReleased(brio::KeyCode key, brio::Event*) {
    if (key != brio::KeyCode::Back) return;
    leaveByBackKey();
}

void SceneBase::DisableTouch() {
    touchOff_ = true;
    applyTouchState();
}

void SceneBase::EnableTouch() {
    touchOff_ = false;
    applyTouchState();
}

void SceneBase::applyTouchState() {
    if (traits_.touchScope == TouchScope::Dispatcher)
        brio::Director::instance().events().setEnabled(!touchOff_);
    else if (touchListener)
        touchListener->setEnabled(!touchOff_);
}

void SceneBase::HoldTouchOFF(float seconds) {
    DisableTouch();
    unschedule(kEnableTouchKey);
    scheduleOnce([this](float) { EnableTouch(); }, kEnableTouchKey, seconds);
}

bool SceneBase::handleMenuAndNext() {
    if (!menuButton) return false;
    if (menuButton->opacity() != 255) return true; // being left
    if (menuButton->boundingBox().contains(touchPoint)) {
        TapButton();
        menuButton->setOpacity(254);
        menuButton->runAction(
            brio::act::sequence({brio::act::scaleTo(0.2f, 0.9f), brio::act::scaleTo(0.2f, 1.0f),
                                 brio::act::call([this] { goToLevelMap(); })}));
        return true;
    }
    // At scale 0 Next has an empty box and cannot be hit.
    if (nextButton && nextButton->boundingBox().contains(touchPoint)) {
        TapButton();
        menuButton->setOpacity(254);
        nextButton->runAction(
            brio::act::sequence({brio::act::scaleTo(0.2f, 0.9f), brio::act::scaleTo(0.2f, 1.0f),
                                 brio::act::call([this] { goToNextLevel(); })}));
        return true;
    }
    return false;
}

void SceneBase::goToLevelMap() {
    brio::Director::instance().replaceScene(LoadingScreen::createScene(SceneId::LevelMap, true));
}

void SceneBase::goToNextLevel() {
    whichLevel = nextLevel();
    brio::Director::instance().replaceScene(
        LoadingScreen::createScene(sceneOfLevel(whichLevel), nextShowsAd()));
}

void SceneBase::leaveByBackKey() {
    if (!menuButton || menuButton->opacity() != 255) return;
    menuButton->setOpacity(254);
    goToLevelMap();
}

void SceneBase::pulseNextButton() {
    if (!nextButton) return;
    nextButton->runAction(brio::act::forever(
        brio::act::sequence({brio::act::scaleTo(0.2f, 0.9f), brio::act::scaleTo(0.2f, 1.0f)})));
}

void SceneBase::showLevelComplete() {
    setParticle(this, screenCenter(), true);
    pulseNextButton();
}
