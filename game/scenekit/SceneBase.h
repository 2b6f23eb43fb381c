// The pattern every screen follows: the tall-screen squeeze and black band, the background,
// listeners registered by a one-shot timer, touch handlers that first record where the finger is,
// switching input off and on, and the back key. The levels' Menu and Next buttons and their end
// are in LevelScene.
#pragma once

#include "scenekit/Helpers.h"
#include "scenekit/Inspectable.h"

#include <brio/event.h>
#include <brio/node.h>

#include <new>

// What disableTouch / enableTouch switch: the whole event dispatcher (keys and every other listener
// too) or only this scene's touch listener (the back key keeps working).
enum class TouchScope { Dispatcher, Listener };

// The per-screen choices of the pattern.
struct SceneTraits {
    int level = 0;                                // 1..10 for a level scene, 0 for the other screens
    float touchDelay = 2.0f;                      // seconds from creation until the listeners are on
    TouchScope touchScope = TouchScope::Listener; // what disableTouch / enableTouch act on
};

class SceneBase : public InspectableLayer {
  public:
    explicit SceneBase(SceneTraits traits) : traits_(traits) {}

    // Every screen names its class ("LoadingScreen", "MainScreen", ...).
    const char* className() const override = 0;

    // Registers the touch and keyboard listeners (scheduled once by scheduleTouchRegister).
    virtual void setTouchRegister();
    // The touch handlers. The listener records touchPoint before calling each of them.
    // By default every touch is claimed and nothing else happens.
    virtual bool onTouchesBegan(brio::Touch* touch, brio::Event* event);
    virtual void onTouchesMoved(brio::Touch* touch, brio::Event* event);
    virtual void onTouchesEnded(brio::Touch* touch, brio::Event* event);
    virtual void onTouchesCancelled(brio::Touch* touch, brio::Event* event); // = onTouchesEnded
    // The keys; by default none does anything (a level scene leaves on the back key).
    virtual void onKeyReleased(brio::KeyCode key, brio::Event* event);

    void disableTouch();
    void enableTouch();
    // Input off now and on again `seconds` later; a second call restarts the wait.
    void holdTouchOff(float seconds);

    const SceneTraits& traits() const { return traits_; }

    brio::Vec2 touchPoint;              // last touch, in this layer's space
    brio::Vec2 previousTouchPoint;      // where that touch was one event before (a stroke's start)
    brio::Sprite* background = nullptr; // full-screen image at the centre, z 0
    brio::Ptr<brio::TouchListener> touchListener;
    brio::Ptr<brio::KeyListener> keyListener;

  protected:
    // The start of every init: the engine layer, the tall-screen squeeze, the black band.
    bool initScene();
    // The full-screen background, right after initScene.
    brio::Sprite* addBackground(const std::string& file);
    // The end of every init: setTouchRegister once, after the screen's delay.
    void scheduleTouchRegister();

  private:
    void recordTouch(brio::Touch* touch);
    void applyTouchState();

    SceneTraits traits_;
    bool touchOff_ = false; // a disableTouch is in effect (listener scope)
};

// create() and createScene() of a screen class; each screen derives from GameScene<Itself>, a
// level from GameScene<Itself, LevelScene>.
template <class Derived, class Base = SceneBase> class GameScene : public Base {
  public:
    using Base::Base;

    // The layer with init() run, or null when allocation or init() failed.
    static brio::Ptr<Derived> create() {
        brio::Ptr<Derived> layer(new (std::nothrow) Derived());
        if (!layer) return nullptr;
        if (!layer->init()) {
            layer->cleanup();
            return nullptr;
        }
        return layer;
    }

    // An engine scene holding the layer; empty when the layer could not be made.
    static brio::Ptr<brio::Scene> createScene() {
        return createSceneWith([](Derived&) {});
    }
    // The same, and `setUp(layer)` once the layer is built and in the scene (a waiting screen's
    // target is stored after its init, which resets it).
    template <class SetUp> static brio::Ptr<brio::Scene> createSceneWith(SetUp&& setUp) {
        brio::Ptr<brio::Scene> scene = brio::Scene::create();
        if (brio::Ptr<Derived> layer = Derived::create()) {
            scene->addChild(layer);
            setUp(*layer);
        }
        return scene;
    }
};
