// The pattern every screen follows: the tall-screen squeeze and black band, the background, the
// Menu and Next buttons of the levels, listeners registered by a one-shot timer, touch handlers
// that first record where the finger is, switching input off and on, and the back key.
#pragma once

#include "scenekit/Helpers.h"
#include "scenekit/Inspectable.h"

#include <brio/event.h>
#include <brio/node.h>

#include <new>

// What DisableTouch / EnableTouch switch: the whole event dispatcher (keys and every other listener
// too) or only this scene's touch listener (the back key keeps working).
enum class TouchScope { Dispatcher, Listener };

// The per-screen choices of the pattern.
struct SceneTraits {
    int level = 0;                                // 1..10 for a level scene, 0 for the other screens
    float touchDelay = 2.0f;                      // seconds from creation until the listeners are on
    TouchScope touchScope = TouchScope::Listener; // what DisableTouch / EnableTouch act on
};

class SceneBase : public InspectableLayer {
  public:
    explicit SceneBase(SceneTraits traits) : traits_(traits) {}

    // Every screen names its class ("LoadingScreen", "MainScreen", ...).
    const char* className() const override = 0;

    // Registers the touch and keyboard listeners (scheduled once by scheduleTouchRegister).
    virtual void setTouchRegister();
    // The touch handlers. The listener records touchPoint before calling each of them.
    // The level scenes' default: the Menu and Next buttons, and every touch is claimed.
    virtual bool onTouchesBegan(brio::Touch* touch, brio::Event* event);
    virtual void onTouchesMoved(brio::Touch* touch, brio::Event* event);
    virtual void onTouchesEnded(brio::Touch* touch, brio::Event* event);
    virtual void onTouchesCancelled(brio::Touch* touch, brio::Event* event); // = onTouchesEnded
    // Only the back key is handled; in a level scene it leaves for the level map.
    virtual void onKeyReleased(brio::KeyCode key, brio::Event* event);

    void DisableTouch();
    void EnableTouch();
    // Input off now and on again `seconds` later; a second call restarts the wait.
    void HoldTouchOFF(float seconds);

    const SceneTraits& traits() const { return traits_; }
    // The level that Next leads to: the photo shoot's Next starts the day again.
    int nextLevel() const { return traits_.level % 10 + 1; }

    brio::Vec2 touchPoint;              // last touch, in this layer's space
    brio::Vec2 previousTouchPoint;      // where that touch was one event before (a stroke's start)
    brio::Sprite* background = nullptr; // full-screen image at the centre, z 0
    brio::Sprite* menuButton = nullptr; // level scenes: back to the level map; its opacity guards input
    brio::Sprite* nextButton = nullptr; // level scenes: on to the next level
    brio::Ptr<brio::TouchListener> touchListener;
    brio::Ptr<brio::KeyListener> keyListener;

  protected:
    // init steps 1 to 3: the engine layer, the tall-screen squeeze, the black band.
    bool initScene();
    // init step 4.
    brio::Sprite* addBackground(const std::string& file);
    // init step 6: Menu at the top left, Next at the top right, both z 100; Next starts at
    // `nextScale` (0 = hidden until the level is complete).
    void addNavigationButtons(float nextScale = 0.0f);
    // init step 7: setTouchRegister once, after the screen's delay.
    void scheduleTouchRegister();

    // The Menu and Next buttons of a level scene, first thing in onTouchesBegan. True when the
    // touch was theirs (or the scene is being left) and the scene's own logic must not run.
    bool handleMenuAndNext();
    // Whether the Next button asks for a full-screen advertisement on the way.
    virtual bool nextShowsAd() const { return true; }
    // The closures of the buttons.
    void goToLevelMap();
    void goToNextLevel();
    // The back key of a level scene: leaves once, guarded by the Menu button's opacity.
    void leaveByBackKey();

    // The end of a level: the big sparkle and Next pulsing (scale 0.9 and 1.0, 0.2 s each, forever).
    void showLevelComplete();
    void pulseNextButton();

  private:
    void recordTouch(brio::Touch* touch);
    void applyTouchState();

    SceneTraits traits_;
    bool touchOff_ = false; // a DisableTouch is in effect (listener scope)
};

// create() and createScene() of a screen class; each screen derives from GameScene<Itself>.
template <class Derived> class GameScene : public SceneBase {
  public:
    using SceneBase::SceneBase;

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
        brio::Ptr<brio::Scene> scene = brio::Scene::create();
        if (brio::Ptr<Derived> layer = Derived::create()) scene->addChild(layer);
        return scene;
    }
};
