/*
 * Sets up what the screens share and turns engine input into calls of the virtual handlers. No
 * handler is called until setTouchRegister has run, normally from its one-shot timer; from then on
 * each touch callback stores the point first and calls the handler second. Switching input off or
 * on only changes touchOff_, which applyTouchState passes on to the dispatcher or to this scene's
 * listener, as the traits say.
 */
#include "scenekit/SceneBase.h"

#include "core/Globals.h"

#include <brio/director.h>

namespace {

const char* const kTouchRegisterKey = "setTouchRegister";
const char* const kEnableTouchKey = "EnableTouch";

} // namespace

bool SceneBase::initScene() {
    if (!brio::Layer::init()) return false;
    // The art is drawn for a squarer screen; squeeze it about the centre (the layer's anchor).
    if (squeezeForTallScreens) {
        if (isLandscape()) {
            setScaleX(0.8f);
        } else {
            setScaleY(0.8f);
            setPositionY(-102);
        }
    }
    addBlackBand(this);
    return true;
}

brio::Sprite* SceneBase::addBackground(const std::string& file) {
    background = named(createSprite(this, file, screenCenter(), 0, 1, 1), "background");
    return background;
}

void SceneBase::scheduleTouchRegister() {
    scheduleOnce([this](float) { setTouchRegister(); }, kTouchRegisterKey, traits_.touchDelay);
}

void SceneBase::setTouchRegister() {
    // A second pair of listeners would run the handlers twice for each touch.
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
    // Without a touch both points keep their last values, and the handler is still called.
    if (!touch) return;
    // Layer space takes the squeeze out of the point, so it can be compared with the positions of
    // the layer's children.
    touchPoint = toNodeSpace(touch->location());
    previousTouchPoint = toNodeSpace(touch->previousLocation());
}

bool SceneBase::onTouchesBegan(brio::Touch*, brio::Event*) {
    return true;
}

void SceneBase::onTouchesMoved(brio::Touch*, brio::Event*) {}

void SceneBase::onTouchesEnded(brio::Touch*, brio::Event*) {}

void SceneBase::onTouchesCancelled(brio::Touch* touch, brio::Event* event) {
    onTouchesEnded(touch, event);
}

void SceneBase::onKeyReleased(brio::KeyCode, brio::Event*) {}

void SceneBase::disableTouch() {
    touchOff_ = true;
    applyTouchState();
}

void SceneBase::enableTouch() {
    touchOff_ = false;
    applyTouchState();
}

void SceneBase::applyTouchState() {
    // In listener scope a call before registration changes only the flag, and setTouchRegister
    // applies it later.
    if (traits_.touchScope == TouchScope::Dispatcher)
        brio::Director::instance().events().setEnabled(!touchOff_);
    else if (touchListener)
        touchListener->setEnabled(!touchOff_);
}

void SceneBase::holdTouchOff(float seconds) {
    disableTouch();
    // The latest call decides, even when it is shorter: a hold of 2 seconds followed 1 second
    // later by one of 0.5 ends at 1.5 seconds.
    unschedule(kEnableTouchKey);
    scheduleOnce([this](float) { enableTouch(); }, kEnableTouchKey, seconds);
}
