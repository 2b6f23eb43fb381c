// Actions: timed changes of a node, composed into sequences, spawns and repeats, and easing.
//
// Timing rule: an action of duration d started at time t (runAction during the frame at t) gets
// its first step on the next frame and has finished exactly at t + d (within a small tolerance
// for float steps). In a sequence the time left over by one step goes into the next, so steps
// chain without gaps, and a zero-duration step takes effect in the frame in which it is reached.
#pragma once

#include "brio/base.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace brio {

class Node;

class Action : public Ref {
  public:
    virtual ~Action() = default;
    virtual void start(Node* target); // called when run; resets the elapsed time
    virtual void stop();              // called when it ends or is stopped
    // Advances by dt; returns the part of dt that was left over after the action finished.
    virtual float step(float dt) = 0;
    virtual bool isDone() const = 0;
    virtual Ptr<Action> clone() const = 0;
    float duration() const { return duration_; }
    Node* target() const { return target_; }
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }
    // From the engine's pool of action memory (see action.cpp).
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

  protected:
    Node* target_ = nullptr;
    float duration_ = 0;
    int tag_ = -1;

  private:
    friend class ActionManager;
    uint32_t slot_ = UINT32_MAX; // where it runs in its manager, while it runs
};

// A finite action of a known duration, driven by update(t) with t in 0..1.
class IntervalAction : public Action {
  public:
    explicit IntervalAction(float d);
    void start(Node* target) override;
    float step(float dt) override;
    bool isDone() const override;
    virtual void update(float t) = 0; // t in 0..1
    float elapsed() const { return float(elapsed_); }

  protected:
    double elapsed_ = 0; // double: float sums of 1/60 s drift off the frame grid within minutes
    bool firstTick_ = true;
    bool done_ = false;
};

// Factories. Each returns a new action; run it with Node::runAction.
namespace act {
using Fn = std::function<void()>;

Ptr<Action> moveTo(float d, Vec2 p);
Ptr<Action> moveBy(float d, Vec2 delta);
Ptr<Action> jumpTo(float d, Vec2 p, float height, int jumps);
Ptr<Action> jumpBy(float d, Vec2 delta, float height, int jumps);
Ptr<Action> scaleTo(float d, float s);
Ptr<Action> scaleTo(float d, float sx, float sy);
Ptr<Action> scaleBy(float d, float s);
Ptr<Action> scaleBy(float d, float sx, float sy);
Ptr<Action> rotateTo(float d, float degrees);
Ptr<Action> rotateBy(float d, float degrees);
// Fades run from the current opacity (fadeIn to 255, fadeOut to 0) and reach their end value only
// when they end, so a fade-in of a button at 254 gives it 255 back after the whole fade.
Ptr<Action> fadeIn(float d);
Ptr<Action> fadeOut(float d);
Ptr<Action> fadeTo(float d, uint8_t opacity);
Ptr<Action> tintTo(float d, Color3B c);
Ptr<Action> delay(float d);
Ptr<Action> show();
Ptr<Action> hide();
Ptr<Action> place(Vec2 p);
Ptr<Action> removeSelf();
Ptr<Action> call(Fn fn);
Ptr<Action> sequence(std::vector<Ptr<Action>> steps);
Ptr<Action> spawn(std::vector<Ptr<Action>> parts); // all at once; lasts as long as the longest
Ptr<Action> repeat(Ptr<Action> a, int times);
Ptr<Action> forever(Ptr<Action> a);
// Frame animation: shows each image in turn for `perFrame` seconds; restores the first image at
// the end when `restore` is set.
Ptr<Action> animate(std::vector<std::string> images, float perFrame, bool restore = false);
// Progress bar percentage from its current value (or `from`) to `to`.
Ptr<Action> progressTo(float d, float toPercent);
Ptr<Action> progressFromTo(float d, float fromPercent, float toPercent);
// Cardinal spline through the points (absolute positions), tension 0..1 (1 = straight lines).
Ptr<Action> cardinalSplineTo(float d, std::vector<Vec2> points, float tension);
Ptr<Action> cardinalSplineBy(float d, std::vector<Vec2> points,
                             float tension); // points relative to the start

// Easing wrappers of an interval action.
Ptr<Action> elasticIn(Ptr<Action> a, float period = 0.3f);
Ptr<Action> elasticOut(Ptr<Action> a, float period = 0.3f);
Ptr<Action> elasticInOut(Ptr<Action> a, float period = 0.3f);
Ptr<Action> easeIn(Ptr<Action> a, float rate);
Ptr<Action> easeOut(Ptr<Action> a, float rate);
Ptr<Action> easeInOut(Ptr<Action> a, float rate);
Ptr<Action> sineInOut(Ptr<Action> a);
Ptr<Action> backOut(Ptr<Action> a);
Ptr<Action> bounceOut(Ptr<Action> a);
} // namespace act

namespace ease {
// The easing curves themselves, t in 0..1 (exposed for tests and for code that eases by hand).
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float bounceOut(float t);
float backOut(float t);
} // namespace ease

// Runs the actions of every node; one per director. Paused targets are skipped.
class ActionManager {
  public:
    ~ActionManager();
    void add(Action* a, Node* target, bool paused);
    void removeAll(Node* target);
    void remove(Action* a);
    void removeByTag(int tag, Node* target);
    int count(const Node* target) const;
    void pause(Node* target);
    void resume(Node* target);
    void update(float dt);

  private:
    struct Impl;
    Impl* impl_ = nullptr;
    Impl& impl();
};

} // namespace brio
