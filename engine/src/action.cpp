// Actions, easing and the action manager.
//
// Time is handed down as a dt per frame. Every action reports the part of dt it did not need, so a
// sequence can give that rest to its next step in the same frame and a repeat to its next round:
// steps chain without gaps and a timeline of durations lands on exactly the frames it adds up to.
#include "brio/action.h"

#include "brio/node.h"
#include "brio/progress.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

namespace brio {

namespace {

// Sixty float steps of 1/60 s add up to 1 s only within a hair, so an action counts as finished
// once it is this close to its end: 1 s is then exactly 60 such frames, never 61.
constexpr float kTimeEps = 1e-4f;
constexpr float kEndless = std::numeric_limits<float>::infinity();
constexpr float kPi = 3.14159265358979f;

float clamp01(float t) {
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}

// Exact at the end (a + (b - a) can miss b by a rounding step); eased values beyond 0..1 extrapolate.
Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return t == 1 ? b : a + (b - a) * t;
}
float lerp(float a, float b, float t) {
    return t == 1 ? b : a + (b - a) * t;
}

// 0..255 values move towards the end value but only reach it when the action ends: a fade-in
// of a button at 254 (pressed) gives 255 (usable) back after the whole fade, not halfway.
uint8_t stepByte(uint8_t from, uint8_t to, float t) {
    if (t >= 1) return to;
    float v = float(from) + (float(to) - float(from)) * clamp01(t);
    v = to > from ? std::floor(v) : std::ceil(v);
    return uint8_t(std::clamp(v, 0.f, 255.f));
}

void logBadUse(std::string_view key, std::string_view what) {
    logOnce(key, LogLevel::Warn, "action", what);
}

// ---- finite actions ---------------------------------------------------------------------------

class MoveAction : public IntervalAction {
  public:
    MoveAction(float d, Vec2 v, bool relative) : IntervalAction(d), v_(v), relative_(relative) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->position();
        to_ = relative_ ? from_ + v_ : v_;
    }
    void update(float t) override {
        if (target_) target_->setPosition(lerp(from_, to_, t));
    }
    Ptr<Action> clone() const override { return make<MoveAction>(duration_, v_, relative_); }

  private:
    Vec2 v_, from_, to_;
    bool relative_;
};

class JumpAction : public IntervalAction {
  public:
    JumpAction(float d, Vec2 v, float height, int jumps, bool relative)
        : IntervalAction(d), v_(v), height_(height), jumps_(std::max(jumps, 0)), relative_(relative) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->position();
        to_ = relative_ ? from_ + v_ : v_;
    }
    void update(float t) override {
        if (!target_) return;
        if (t == 1) {
            target_->setPosition(to_);
            return;
        }
        // Each hop is a parabola that peaks at `height` halfway through it.
        float hop = t * float(jumps_);
        float frac = hop - std::floor(hop);
        float y = height_ * 4 * frac * (1 - frac);
        Vec2 p = lerp(from_, to_, t);
        target_->setPosition(p.x, p.y + y);
    }
    Ptr<Action> clone() const override { return make<JumpAction>(duration_, v_, height_, jumps_, relative_); }

  private:
    Vec2 v_, from_, to_;
    float height_;
    int jumps_;
    bool relative_;
};

class ScaleAction : public IntervalAction {
  public:
    ScaleAction(float d, float sx, float sy, bool relative)
        : IntervalAction(d), sx_(sx), sy_(sy), relative_(relative) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        fromX_ = target->scaleX();
        fromY_ = target->scaleY();
        toX_ = relative_ ? fromX_ * sx_ : sx_;
        toY_ = relative_ ? fromY_ * sy_ : sy_;
    }
    void update(float t) override {
        if (target_) target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
    }
    Ptr<Action> clone() const override { return make<ScaleAction>(duration_, sx_, sy_, relative_); }

  private:
    float sx_, sy_, fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
    bool relative_;
};

// Straight from the current angle to the given value, no wrapping: 0 -> -15 -> 15 -> 0 swings
// through 30 degrees and back, as written.
class RotateAction : public IntervalAction {
  public:
    RotateAction(float d, float deg, bool relative) : IntervalAction(d), deg_(deg), relative_(relative) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->rotation();
        to_ = relative_ ? from_ + deg_ : deg_;
    }
    void update(float t) override {
        if (target_) target_->setRotation(lerp(from_, to_, t));
    }
    Ptr<Action> clone() const override { return make<RotateAction>(duration_, deg_, relative_); }

  private:
    float deg_, from_ = 0, to_ = 0;
    bool relative_;
};

class FadeAction : public IntervalAction {
  public:
    FadeAction(float d, uint8_t to) : IntervalAction(d), to_(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->opacity();
    }
    void update(float t) override {
        if (target_) target_->setOpacity(stepByte(from_, to_, t));
    }
    Ptr<Action> clone() const override { return make<FadeAction>(duration_, to_); }

  private:
    uint8_t to_, from_ = 255;
};

class TintAction : public IntervalAction {
  public:
    TintAction(float d, Color3B to) : IntervalAction(d), to_(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->color();
    }
    void update(float t) override {
        if (target_)
            target_->setColor(
                {stepByte(from_.r, to_.r, t), stepByte(from_.g, to_.g, t), stepByte(from_.b, to_.b, t)});
    }
    Ptr<Action> clone() const override { return make<TintAction>(duration_, to_); }

  private:
    Color3B to_, from_;
};

class DelayAction : public IntervalAction {
  public:
    explicit DelayAction(float d) : IntervalAction(d) {}
    void update(float) override {}
    Ptr<Action> clone() const override { return make<DelayAction>(duration_); }
};

// ---- instant actions (duration 0: they run in the frame in which they are reached) -------------

enum class Instant { Show, Hide, Place, RemoveSelf };

class InstantAction : public IntervalAction {
  public:
    InstantAction(Instant kind, Vec2 p = {}) : IntervalAction(0), kind_(kind), p_(p) {}
    void update(float) override {
        if (!target_) return;
        switch (kind_) {
        case Instant::Show:
            target_->setVisible(true);
            break;
        case Instant::Hide:
            target_->setVisible(false);
            break;
        case Instant::Place:
            target_->setPosition(p_);
            break;
        case Instant::RemoveSelf:
            target_->removeFromParent(true);
            break;
        }
    }
    Ptr<Action> clone() const override { return make<InstantAction>(kind_, p_); }

  private:
    Instant kind_;
    Vec2 p_;
};

class CallAction : public IntervalAction {
  public:
    explicit CallAction(act::Fn fn) : IntervalAction(0), fn_(std::move(fn)) {}
    void update(float) override {
        if (fn_) fn_();
    }
    Ptr<Action> clone() const override { return make<CallAction>(fn_); }

  private:
    act::Fn fn_;
};

// ---- frame animation, progress bar, spline ----------------------------------------------------

class AnimateAction : public IntervalAction {
  public:
    AnimateAction(std::vector<std::string> images, float perFrame, bool restore)
        : IntervalAction(perFrame > 0 ? perFrame * float(images.size()) : 0), images_(std::move(images)),
          perFrame_(perFrame), restore_(restore) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        sprite_ = dynamic_cast<Sprite*>(target);
        if (!sprite_) logBadUse("animate:not-a-sprite", "animate runs only on a sprite; ignored");
        shown_ = -1;
        if (sprite_ && restore_) {
            origTex_ = sprite_->texture();
            origRect_ = sprite_->textureRect();
            origName_ = sprite_->imageName();
        }
    }
    void stop() override {
        origTex_ = nullptr;
        IntervalAction::stop();
    }
    void update(float t) override {
        if (!sprite_ || images_.empty()) return;
        if (t >= 1 && restore_) {
            if (origTex_) {
                sprite_->setTexture(origTex_.get(), origName_);
                sprite_->setTextureRect(origRect_);
            } else {
                sprite_->setImage(images_.front());
            }
            shown_ = -1;
            return;
        }
        int n = int(images_.size());
        int i = perFrame_ > 0 ? int(std::floor((t * duration_ + kTimeEps) / perFrame_)) : n - 1;
        i = std::clamp(i, 0, n - 1);
        // The image only changes a few times a second; the frames in between cost an index.
        if (i == shown_) return;
        shown_ = i;
        sprite_->setImage(images_[size_t(i)]);
    }
    Ptr<Action> clone() const override { return make<AnimateAction>(images_, perFrame_, restore_); }

  private:
    std::vector<std::string> images_;
    float perFrame_;
    bool restore_;
    Sprite* sprite_ = nullptr;
    int shown_ = -1;
    Ptr<Texture> origTex_;
    Rect origRect_;
    std::string origName_;
};

class ProgressAction : public IntervalAction {
  public:
    ProgressAction(float d, bool hasFrom, float from, float to)
        : IntervalAction(d), hasFrom_(hasFrom), fromArg_(from), to_(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        bar_ = dynamic_cast<ProgressBar*>(target);
        if (!bar_) {
            logBadUse("progress:not-a-bar", "a progress action runs only on a progress bar; ignored");
            return;
        }
        from_ = hasFrom_ ? fromArg_ : bar_->percentage();
    }
    void update(float t) override {
        if (bar_ && target_) bar_->setPercentage(lerp(from_, to_, t));
    }
    Ptr<Action> clone() const override { return make<ProgressAction>(duration_, hasFrom_, fromArg_, to_); }

  private:
    bool hasFrom_;
    float fromArg_, to_, from_ = 0;
    ProgressBar* bar_ = nullptr;
};

// A cardinal spline through every point: each segment is a Hermite curve whose tangents are
// (1 - tension) / 2 times the chord of the neighbours; the end points stand in for their own
// missing neighbours.
Vec2 cardinalPoint(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float tension, float t) {
    float t2 = t * t, t3 = t2 * t;
    float s = (1 - tension) / 2;
    float b1 = s * (-t3 + 2 * t2 - t);
    float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    float b4 = s * (t3 - t2);
    return {p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4};
}

class SplineAction : public IntervalAction {
  public:
    SplineAction(float d, std::vector<Vec2> pts, float tension, bool relative)
        : IntervalAction(d), pts_(std::move(pts)), tension_(tension), relative_(relative) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        origin_ = relative_ ? target->position() : Vec2{};
    }
    void update(float t) override {
        if (!target_ || pts_.empty()) return;
        int n = int(pts_.size());
        if (n == 1 || t >= 1) {
            target_->setPosition(origin_ + pts_.back());
            return;
        }
        float seg = 1.f / float(n - 1);
        int p = std::clamp(int(t / seg), 0, n - 2);
        float lt = clamp01((t - seg * float(p)) / seg);
        auto at = [&](int i) { return pts_[size_t(std::clamp(i, 0, n - 1))]; };
        target_->setPosition(origin_ + cardinalPoint(at(p - 1), at(p), at(p + 1), at(p + 2), tension_, lt));
    }
    Ptr<Action> clone() const override { return make<SplineAction>(duration_, pts_, tension_, relative_); }

  private:
    std::vector<Vec2> pts_;
    float tension_;
    bool relative_;
    Vec2 origin_;
};

// ---- easing -----------------------------------------------------------------------------------

using Curve = float (*)(float t, float param);

float curveEaseIn(float t, float rate) {
    return std::pow(t, rate);
}
float curveEaseOut(float t, float rate) {
    return rate == 0 ? 1 : std::pow(t, 1 / rate);
}
float curveEaseInOut(float t, float rate) {
    t *= 2;
    return t < 1 ? 0.5f * std::pow(t, rate) : 1 - 0.5f * std::pow(2 - t, rate);
}
float curveSineInOut(float t, float) {
    return -0.5f * (std::cos(kPi * t) - 1);
}
float curveBackOut(float t, float) {
    return ease::backOut(t);
}
float curveBounceOut(float t, float) {
    return ease::bounceOut(t);
}

class EasedAction : public IntervalAction {
  public:
    EasedAction(Ptr<IntervalAction> inner, Curve curve, float param)
        : IntervalAction(inner->duration()), inner_(std::move(inner)), curve_(curve), param_(param) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        inner_->start(target);
    }
    void stop() override {
        if (inner_->target()) inner_->stop();
        IntervalAction::stop();
    }
    void update(float t) override {
        // The curves meet 0 and 1 only approximately; the ends are pinned so an eased move stops
        // exactly on its target.
        inner_->update(t <= 0 ? 0 : (t >= 1 ? 1 : curve_(t, param_)));
    }
    Ptr<Action> clone() const override {
        Ptr<Action> c = inner_->clone();
        return make<EasedAction>(Ptr<IntervalAction>(static_cast<IntervalAction*>(c.get())), curve_, param_);
    }

  private:
    Ptr<IntervalAction> inner_;
    Curve curve_;
    float param_;
};

Ptr<Action> eased(Ptr<Action> a, Curve curve, float param) {
    auto* interval = dynamic_cast<IntervalAction*>(a.get());
    if (!interval) {
        // Sequences and repeats are stepped by time, not by a 0..1 position, so they run unchanged.
        if (a) logBadUse("ease:not-interval", "easing applies to a single timed action; running it uneased");
        return a;
    }
    return make<EasedAction>(Ptr<IntervalAction>(interval), curve, param);
}

// ---- composites -------------------------------------------------------------------------------

// A stopped composite must not go on running steps from inside a callback that stopped it, so it
// checks its own target (cleared by stop) after every child step.
class SequenceAction : public Action {
  public:
    explicit SequenceAction(std::vector<Ptr<Action>> steps) : steps_(std::move(steps)) {
        for (auto& s : steps_)
            duration_ += s->duration();
    }
    void start(Node* target) override {
        Action::start(target);
        cur_ = 0;
        done_ = steps_.empty();
        if (!done_) steps_[0]->start(target);
    }
    void stop() override {
        if (cur_ < steps_.size() && steps_[cur_]->target()) steps_[cur_]->stop();
        Action::stop();
    }
    float step(float dt) override {
        if (done_) return dt;
        for (;;) {
            Action* c = steps_[cur_].get();
            float left = c->step(dt);
            if (!target_) return 0;
            if (!c->isDone()) return 0;
            if (c->target()) c->stop();
            if (++cur_ == steps_.size()) {
                done_ = true;
                return left;
            }
            steps_[cur_]->start(target_);
            dt = left;
        }
    }
    bool isDone() const override { return done_; }
    Ptr<Action> clone() const override {
        std::vector<Ptr<Action>> c;
        c.reserve(steps_.size());
        for (auto& s : steps_)
            c.push_back(s->clone());
        return make<SequenceAction>(std::move(c));
    }

  private:
    std::vector<Ptr<Action>> steps_;
    size_t cur_ = 0;
    bool done_ = false;
};

class SpawnAction : public Action {
  public:
    explicit SpawnAction(std::vector<Ptr<Action>> parts) : parts_(std::move(parts)) {
        for (auto& p : parts_)
            duration_ = std::max(duration_, p->duration());
    }
    void start(Node* target) override {
        Action::start(target);
        for (auto& p : parts_)
            p->start(target);
        done_ = parts_.empty();
    }
    void stop() override {
        for (auto& p : parts_)
            if (p->target()) p->stop();
        Action::stop();
    }
    float step(float dt) override {
        if (done_) return dt;
        bool all = true;
        float left = dt;
        for (auto& p : parts_) {
            if (p->isDone()) continue;
            float l = p->step(dt);
            if (!target_) return 0;
            if (p->isDone()) {
                if (p->target()) p->stop();
                left = std::min(left, l); // the part that needed the most of dt ends the spawn
            } else {
                all = false;
            }
        }
        done_ = all;
        return all ? left : 0;
    }
    bool isDone() const override { return done_; }
    Ptr<Action> clone() const override {
        std::vector<Ptr<Action>> c;
        c.reserve(parts_.size());
        for (auto& p : parts_)
            c.push_back(p->clone());
        return make<SpawnAction>(std::move(c));
    }

  private:
    std::vector<Ptr<Action>> parts_;
    bool done_ = false;
};

// times < 0: forever.
class RepeatAction : public Action {
  public:
    RepeatAction(Ptr<Action> inner, int times) : inner_(std::move(inner)), times_(times) {
        duration_ = times_ < 0 ? kEndless : (times_ == 0 ? 0 : inner_->duration() * float(times_));
    }
    void start(Node* target) override {
        Action::start(target);
        count_ = 0;
        done_ = times_ == 0;
        if (!done_) inner_->start(target);
    }
    void stop() override {
        if (inner_->target()) inner_->stop();
        Action::stop();
    }
    float step(float dt) override {
        if (done_) return dt;
        for (;;) {
            float left = inner_->step(dt);
            if (!target_) return 0;
            if (!inner_->isDone()) return 0;
            if (inner_->target()) inner_->stop();
            ++count_;
            if (times_ >= 0 && count_ >= times_) {
                done_ = true;
                return left;
            }
            inner_->start(target_);
            // A round that takes no time runs once a frame rather than without end.
            if (times_ < 0 && (left >= dt || inner_->duration() <= kTimeEps)) return 0;
            dt = left;
        }
    }
    bool isDone() const override { return done_; }
    Ptr<Action> clone() const override { return make<RepeatAction>(inner_->clone(), times_); }

  private:
    Ptr<Action> inner_;
    int times_;
    int count_ = 0;
    bool done_ = false;
};

std::vector<Ptr<Action>> withoutNulls(std::vector<Ptr<Action>> v) {
    std::erase_if(v, [](const Ptr<Action>& a) { return !a; });
    return v;
}

} // namespace

// ---- Action / IntervalAction ------------------------------------------------------------------

namespace {

// Actions come and go by the thousand in busy scenes (a few per sprite, many a frame), so they are
// carved from slabs, one free list per size in steps of 16 bytes: running an action costs no call
// into the general allocator once the play has reached its size, and the actions built together
// (a sequence's steps, built one after the other) sit side by side in a fresh slab. Measured on
// falling pieces that each run a sequence, a spawn, a jump and a turn: 2 % less per frame than
// the general allocator with 64 KB slabs (4 KB ones were 10 % more: they scatter). A fresh slab's
// pages would each cost a fault in the frame that first reaches them (one salon frame took three
// times as long), so the next slab is made once the current one is half used and its pages are
// touched one per allocation from then on. The lock is for the rare action built off the game's
// thread; the slabs are never given back (the pool lives as long as the process, so that an
// action let go during the program's exit still has its memory).
class ActionPool {
  public:
    void* get(size_t size) {
        const size_t c = sizeClass(size);
        if (c >= kClasses) return ::operator new(size);
        Lock lock(busy_);
        if (FreeBlock* b = free_[c]) {
            free_[c] = b->next;
            return b;
        }
        const size_t bytes = c * kGrain;
        if (left_ < bytes) {
            if (!next_) next_ = static_cast<char*>(::operator new(kSlab));
            bump_ = std::exchange(next_, nullptr);
            left_ = kSlab;
            touched_ = 0;
        }
        void* p = bump_;
        bump_ += bytes;
        left_ -= bytes;
        if (left_ < kSlab / 2) {
            if (!next_) next_ = static_cast<char*>(::operator new(kSlab));
            if (touched_ < kSlab) {
                static_cast<volatile char*>(static_cast<void*>(next_))[touched_] = 0;
                touched_ += kPage;
            }
        }
        return p;
    }
    void put(void* p, size_t size) {
        const size_t c = sizeClass(size);
        if (c >= kClasses) {
            ::operator delete(p);
            return;
        }
        Lock lock(busy_);
        auto* b = static_cast<FreeBlock*>(p);
        b->next = free_[c];
        free_[c] = b;
    }

  private:
    static constexpr size_t kGrain = 16, kClasses = 17; // blocks up to 256 bytes
    static constexpr size_t kSlab = 64 * 1024, kPage = 4096;
    static size_t sizeClass(size_t size) { return (size + kGrain - 1) / kGrain; }
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Lock {
        explicit Lock(std::atomic_flag& f) : f(f) {
            while (f.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~Lock() { f.clear(std::memory_order_release); }
        std::atomic_flag& f;
    };
    std::atomic_flag busy_;
    FreeBlock* free_[kClasses] = {};
    char* bump_ = nullptr;
    size_t left_ = 0;
    char* next_ = nullptr; // the slab after this one, made ahead
    size_t touched_ = 0;   // how much of it has been reached
};

ActionPool& actionPool() {
    static ActionPool* pool = new ActionPool; // never destroyed: see above
    return *pool;
}

} // namespace

// The sanitizer builds take actions from the general allocator, so that they still see an action
// used after it was let go.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPooledActions = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kPooledActions = false;
#else
constexpr bool kPooledActions = true;
#endif
#else
constexpr bool kPooledActions = true;
#endif

void* Action::operator new(size_t size) {
    return kPooledActions ? actionPool().get(size) : ::operator new(size);
}
void Action::operator delete(void* p, size_t size) {
    if (kPooledActions)
        actionPool().put(p, size);
    else
        ::operator delete(p);
}

void Action::start(Node* target) {
    target_ = target;
}
void Action::stop() {
    target_ = nullptr;
}

IntervalAction::IntervalAction(float d) {
    duration_ = d > 0 ? d : 0;
}

void IntervalAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
    firstTick_ = true;
    done_ = false;
}

// The rest handed back may be a hair below zero when the action ended within the tolerance;
// passing that on keeps a long chain of steps from drifting off its timeline.
float IntervalAction::step(float dt) {
    if (done_) return dt;
    firstTick_ = false;
    elapsed_ += dt;
    if (elapsed_ >= double(duration_) - kTimeEps) {
        done_ = true;
        update(1);
        return float(elapsed_ - double(duration_));
    }
    update(clamp01(float(elapsed_ / double(duration_))));
    return 0;
}

bool IntervalAction::isDone() const {
    return done_;
}

// ---- factories --------------------------------------------------------------------------------

namespace act {

Ptr<Action> moveTo(float d, Vec2 p) {
    return make<MoveAction>(d, p, false);
}
Ptr<Action> moveBy(float d, Vec2 delta) {
    return make<MoveAction>(d, delta, true);
}
Ptr<Action> jumpTo(float d, Vec2 p, float height, int jumps) {
    return make<JumpAction>(d, p, height, jumps, false);
}
Ptr<Action> jumpBy(float d, Vec2 delta, float height, int jumps) {
    return make<JumpAction>(d, delta, height, jumps, true);
}
Ptr<Action> scaleTo(float d, float s) {
    return make<ScaleAction>(d, s, s, false);
}
Ptr<Action> scaleTo(float d, float sx, float sy) {
    return make<ScaleAction>(d, sx, sy, false);
}
Ptr<Action> scaleBy(float d, float s) {
    return make<ScaleAction>(d, s, s, true);
}
Ptr<Action> scaleBy(float d, float sx, float sy) {
    return make<ScaleAction>(d, sx, sy, true);
}
Ptr<Action> rotateTo(float d, float degrees) {
    return make<RotateAction>(d, degrees, false);
}
Ptr<Action> rotateBy(float d, float degrees) {
    return make<RotateAction>(d, degrees, true);
}
Ptr<Action> fadeIn(float d) {
    return make<FadeAction>(d, uint8_t(255));
}
Ptr<Action> fadeOut(float d) {
    return make<FadeAction>(d, uint8_t(0));
}
Ptr<Action> fadeTo(float d, uint8_t opacity) {
    return make<FadeAction>(d, opacity);
}
Ptr<Action> tintTo(float d, Color3B c) {
    return make<TintAction>(d, c);
}
Ptr<Action> delay(float d) {
    return make<DelayAction>(d);
}
Ptr<Action> show() {
    return make<InstantAction>(Instant::Show);
}
Ptr<Action> hide() {
    return make<InstantAction>(Instant::Hide);
}
Ptr<Action> place(Vec2 p) {
    return make<InstantAction>(Instant::Place, p);
}
Ptr<Action> removeSelf() {
    return make<InstantAction>(Instant::RemoveSelf);
}
Ptr<Action> call(Fn fn) {
    return make<CallAction>(std::move(fn));
}
Ptr<Action> sequence(std::vector<Ptr<Action>> steps) {
    return make<SequenceAction>(withoutNulls(std::move(steps)));
}
Ptr<Action> spawn(std::vector<Ptr<Action>> parts) {
    return make<SpawnAction>(withoutNulls(std::move(parts)));
}
Ptr<Action> repeat(Ptr<Action> a, int times) {
    if (!a) return delay(0);
    return make<RepeatAction>(std::move(a), std::max(times, 0));
}
Ptr<Action> forever(Ptr<Action> a) {
    if (!a) return delay(0);
    return make<RepeatAction>(std::move(a), -1);
}
Ptr<Action> animate(std::vector<std::string> images, float perFrame, bool restore) {
    return make<AnimateAction>(std::move(images), perFrame, restore);
}
Ptr<Action> progressTo(float d, float toPercent) {
    return make<ProgressAction>(d, false, 0.f, toPercent);
}
Ptr<Action> progressFromTo(float d, float fromPercent, float toPercent) {
    return make<ProgressAction>(d, true, fromPercent, toPercent);
}
Ptr<Action> cardinalSplineTo(float d, std::vector<Vec2> points, float tension) {
    return make<SplineAction>(d, std::move(points), tension, false);
}
Ptr<Action> cardinalSplineBy(float d, std::vector<Vec2> points, float tension) {
    return make<SplineAction>(d, std::move(points), tension, true);
}

Ptr<Action> elasticIn(Ptr<Action> a, float period) {
    return eased(std::move(a), &ease::elasticIn, period);
}
Ptr<Action> elasticOut(Ptr<Action> a, float period) {
    return eased(std::move(a), &ease::elasticOut, period);
}
Ptr<Action> elasticInOut(Ptr<Action> a, float period) {
    return eased(std::move(a), &ease::elasticInOut, period);
}
Ptr<Action> easeIn(Ptr<Action> a, float rate) {
    return eased(std::move(a), &curveEaseIn, rate);
}
Ptr<Action> easeOut(Ptr<Action> a, float rate) {
    return eased(std::move(a), &curveEaseOut, rate);
}
Ptr<Action> easeInOut(Ptr<Action> a, float rate) {
    return eased(std::move(a), &curveEaseInOut, rate);
}
Ptr<Action> sineInOut(Ptr<Action> a) {
    return eased(std::move(a), &curveSineInOut, 0);
}
Ptr<Action> backOut(Ptr<Action> a) {
    return eased(std::move(a), &curveBackOut, 0);
}
Ptr<Action> bounceOut(Ptr<Action> a) {
    return eased(std::move(a), &curveBounceOut, 0);
}

} // namespace act

// ---- easing curves ----------------------------------------------------------------------------

namespace ease {

// The elastic curves overshoot and ring with the given period before settling; 0 and 1 are
// returned exactly so that eased actions start and end on their values.
float elasticIn(float t, float period) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (period <= 0) period = 0.3f;
    float s = period / 4;
    t -= 1;
    return -std::pow(2.f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
}

float elasticOut(float t, float period) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (period <= 0) period = 0.3f;
    float s = period / 4;
    return std::pow(2.f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

float elasticInOut(float t, float period) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (period <= 0) period = 0.3f * 1.5f;
    float s = period / 4;
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
    return std::pow(2.f, -10 * t) * std::sin((t - s) * 2 * kPi / period) * 0.5f + 1;
}

float bounceOut(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float backOut(float t) {
    if (t >= 1) return 1;
    constexpr float overshoot = 1.70158f;
    t -= 1;
    return t * t * ((overshoot + 1) * t + overshoot) + 1;
}

} // namespace ease

// ---- ActionManager ----------------------------------------------------------------------------
//
// Running actions live in one slot array and their targets in one entry array, each with a free
// list, so running an action allocates nothing once the arrays have grown to the play's size. A
// target's actions form a list through their slots in the order they were run, and the entries a
// list in the order the targets arrived, so every frame runs them in the same order. An action that
// ends or is stopped is only marked while a walk is under way; marked slots, and entries left with
// no action, are unlinked in O(1) each once the outermost walk is over: the cost follows what
// ended, never how many actions run. A slot is reused only after that, so a walk never meets a slot
// that changed hands under it, and an action that has left its slot no longer names it.

namespace {
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
}

struct ActionManager::Impl {
    struct Slot {
        Ptr<Action> action;  // kept until the slot is let go, so a callback may stop its own action
        uint64_t serial = 0; // order of arrival: actions run during an update wait for the next one
        uint32_t entry = kNone;
        uint32_t prev = kNone, next = kNone;
        bool live = false;
    };
    struct Entry {
        Ptr<Node> target; // kept alive while it has actions, so a node that removes itself survives its step
        uint32_t first = kNone, last = kNone; // its slots
        uint32_t prev = kNone, next = kNone;  // the entries in order of arrival
        int live = 0;                         // running actions
        bool paused = false;
        bool listed = false; // in the entries' list (and in byTarget)
    };

    // Node -> entry, open addressing with linear probing; no allocation per target once grown.
    class TargetMap {
      public:
        uint32_t find(const Node* t) const {
            if (keys_.empty()) return kNone;
            for (size_t i = home(t);; i = (i + 1) & mask()) {
                if (keys_[i] == t) return values_[i];
                if (!keys_[i]) return kNone;
            }
        }
        void insert(const Node* t, uint32_t v) {
            if ((size_ + 1) * 4 > keys_.size() * 3) grow();
            size_t i = home(t);
            while (keys_[i])
                i = (i + 1) & mask();
            keys_[i] = t;
            values_[i] = v;
            ++size_;
        }
        // Backward-shift deletion: later keys of the same run move up, so no tombstones pile up.
        void erase(const Node* t) {
            if (keys_.empty()) return;
            size_t i = home(t);
            while (keys_[i] != t) {
                if (!keys_[i]) return;
                i = (i + 1) & mask();
            }
            for (size_t j = (i + 1) & mask(); keys_[j]; j = (j + 1) & mask()) {
                const size_t h = home(keys_[j]);
                // Key j may fill the hole at i unless its home lies cyclically in (i, j].
                if (((j - h) & mask()) >= ((j - i) & mask())) {
                    keys_[i] = keys_[j];
                    values_[i] = values_[j];
                    i = j;
                }
            }
            keys_[i] = nullptr;
            --size_;
        }
        void clear() {
            keys_.assign(keys_.size(), nullptr);
            size_ = 0;
        }

      private:
        size_t mask() const { return keys_.size() - 1; }
        size_t home(const Node* t) const {
            return size_t((uint64_t(reinterpret_cast<uintptr_t>(t)) * 0x9E3779B97F4A7C15ull) >> 32) & mask();
        }
        void grow() {
            std::vector<const Node*> keys = std::move(keys_);
            std::vector<uint32_t> values = std::move(values_);
            keys_.assign(std::max<size_t>(64, keys.size() * 2), nullptr);
            values_.assign(keys_.size(), kNone);
            size_ = 0;
            for (size_t i = 0; i < keys.size(); ++i)
                if (keys[i]) insert(keys[i], values[i]);
        }
        std::vector<const Node*> keys_;
        std::vector<uint32_t> values_;
        size_t size_ = 0;
    };

    std::vector<Slot> slots;
    std::vector<Entry> entries;
    std::vector<uint32_t> freeSlots, freeEntries;
    std::vector<uint32_t> endedSlots;   // marked, waiting to be unlinked
    std::vector<uint32_t> emptyEntries; // left with no running action, waiting to be let go
    uint32_t firstEntry = kNone, lastEntry = kNone;
    TargetMap byTarget;
    uint64_t nextSerial = 0;
    int busy = 0; // > 0 while the lists are walked or actions let go: nothing is unlinked then

    // The slot of `a` in this manager, if it runs here.
    uint32_t slotOf(const Action* a) const {
        const uint32_t s = a->slot_;
        return s < slots.size() && slots[s].live && slots[s].action.get() == a ? s : kNone;
    }

    // A place in `array`: one let go before, or a new one at the end.
    template <class T> static uint32_t take(std::vector<T>& array, std::vector<uint32_t>& freeList) {
        if (freeList.empty()) {
            array.emplace_back();
            return uint32_t(array.size() - 1);
        }
        const uint32_t i = freeList.back();
        freeList.pop_back();
        return i;
    }

    uint32_t newEntry(Node* target, bool paused) {
        const uint32_t e = take(entries, freeEntries);
        Entry& en = entries[e];
        en.target = target;
        en.paused = paused;
        en.listed = true;
        en.prev = lastEntry;
        en.next = kNone;
        (lastEntry == kNone ? firstEntry : entries[lastEntry].next) = e;
        lastEntry = e;
        byTarget.insert(target, e);
        return e;
    }

    void append(uint32_t e, Action* a) {
        const uint32_t s = take(slots, freeSlots);
        Slot& sl = slots[s];
        Entry& en = entries[e];
        sl.action = a;
        sl.serial = nextSerial++;
        sl.entry = e;
        sl.live = true;
        sl.prev = en.last;
        sl.next = kNone;
        (en.last == kNone ? en.first : slots[en.last].next) = s;
        en.last = s;
        ++en.live;
        a->slot_ = s;
    }

    // Marks a running action as ended and stops it; it leaves its list after the walk.
    void end(uint32_t s) {
        Slot& sl = slots[s];
        sl.live = false;
        endedSlots.push_back(s);
        Entry& en = entries[sl.entry];
        if (--en.live == 0) emptyEntries.push_back(sl.entry);
        Action* a = sl.action.get();
        a->slot_ = kNone;
        if (a->target()) a->stop(); // may come back here: slots and entries may move
    }

    // Unlinks what ended and lets go of the emptied targets, once no walk is under way. Letting go
    // runs destructors that may come back into the manager (to run or stop actions, or to forget a
    // node that a released node held), so the lists are read afresh at each step.
    void tidy() {
        ++busy;
        while (!endedSlots.empty() || !emptyEntries.empty()) {
            while (!endedSlots.empty()) {
                const uint32_t s = endedSlots.back();
                endedSlots.pop_back();
                Slot& sl = slots[s];
                Entry& en = entries[sl.entry];
                (sl.prev == kNone ? en.first : slots[sl.prev].next) = sl.next;
                (sl.next == kNone ? en.last : slots[sl.next].prev) = sl.prev;
                sl.entry = sl.prev = sl.next = kNone;
                Ptr<Action> last = std::move(sl.action);
                freeSlots.push_back(s);
                last = nullptr; // may come back here
            }
            if (emptyEntries.empty()) break;
            const uint32_t e = emptyEntries.back();
            emptyEntries.pop_back();
            Entry& en = entries[e];
            if (en.live > 0 || !en.listed) continue; // run again before the tidy-up
            en.listed = false;
            (en.prev == kNone ? firstEntry : entries[en.prev].next) = en.next;
            (en.next == kNone ? lastEntry : entries[en.next].prev) = en.prev;
            en.prev = en.next = kNone;
            en.paused = false;
            byTarget.erase(en.target.get());
            Ptr<Node> last = std::move(en.target);
            freeEntries.push_back(e);
            last = nullptr; // may destroy nodes, which come back here to forget themselves
        }
        --busy;
    }

    struct Busy {
        explicit Busy(Impl& m) : m(m) { ++m.busy; }
        ~Busy() {
            if (--m.busy == 0) m.tidy();
        }
        Impl& m;
    };
};

ActionManager::Impl& ActionManager::impl() {
    if (!impl_) impl_ = new Impl;
    return *impl_;
}

ActionManager::~ActionManager() {
    if (!impl_) return;
    Impl* m = impl_;
    ++m->busy; // for good: nothing is tidied from here on
    for (size_t s = 0; s < m->slots.size(); ++s) {
        Impl::Slot& sl = m->slots[s];
        if (!sl.live) continue;
        sl.live = false;
        sl.action->slot_ = kNone;
        if (sl.action->target()) sl.action->stop();
    }
    // Let go with the manager empty: destroyed nodes that ask it to forget them find nothing.
    std::vector<Impl::Slot> slots = std::move(m->slots);
    std::vector<Impl::Entry> entries = std::move(m->entries);
    m->slots.clear();
    m->entries.clear();
    m->byTarget.clear();
    m->firstEntry = m->lastEntry = kNone;
    slots.clear();
    entries.clear();
    delete m;
    impl_ = nullptr;
}

void ActionManager::add(Action* a, Node* target, bool paused) {
    if (!a || !target) return;
    Impl& m = impl();
    if (m.slotOf(a) != kNone) {
        logBadUse("action:already-running", "an action that is already running was run again; ignored");
        return;
    }
    uint32_t e = m.byTarget.find(target);
    if (e == kNone) e = m.newEntry(target, paused);
    m.append(e, a);
    a->start(target);
}

void ActionManager::removeAll(Node* target) {
    if (!impl_) return;
    Impl& m = *impl_;
    const uint32_t e = m.byTarget.find(target);
    if (e == kNone) return;
    Impl::Busy busy(m);
    // Read afresh at each step: stopping may run code that adds to this very list, and what it
    // adds goes too.
    for (uint32_t s = m.entries[e].first; s != kNone; s = m.slots[s].next)
        if (m.slots[s].live) m.end(s);
}

void ActionManager::remove(Action* a) {
    if (!impl_ || !a) return;
    Impl& m = *impl_;
    const uint32_t s = m.slotOf(a);
    if (s == kNone) return;
    Impl::Busy busy(m);
    m.end(s);
}

void ActionManager::removeByTag(int tag, Node* target) {
    if (!impl_) return;
    Impl& m = *impl_;
    const uint32_t e = m.byTarget.find(target);
    if (e == kNone) return;
    for (uint32_t s = m.entries[e].first; s != kNone; s = m.slots[s].next)
        if (m.slots[s].live && m.slots[s].action->tag() == tag) {
            Impl::Busy busy(m);
            m.end(s);
            return;
        }
}

int ActionManager::count(const Node* target) const {
    if (!impl_) return 0;
    const uint32_t e = impl_->byTarget.find(target);
    return e == kNone ? 0 : impl_->entries[e].live;
}

void ActionManager::pause(Node* target) {
    if (!impl_) return;
    if (const uint32_t e = impl_->byTarget.find(target); e != kNone) impl_->entries[e].paused = true;
}

void ActionManager::resume(Node* target) {
    if (!impl_) return;
    if (const uint32_t e = impl_->byTarget.find(target); e != kNone) impl_->entries[e].paused = false;
}

void ActionManager::update(float dt) {
    Impl& m = impl();
    Impl::Busy busy(m);
    const uint64_t limit = m.nextSerial;
    // By index, reading the arrays afresh after every step: callbacks may add targets and actions
    // (which may move the arrays) and end any action; nothing is unlinked or reused until the end.
    for (uint32_t e = m.firstEntry; e != kNone; e = m.entries[e].next) {
        for (uint32_t s = m.entries[e].first; s != kNone && !m.entries[e].paused; s = m.slots[s].next) {
            if (!m.slots[s].live || m.slots[s].serial >= limit) continue;
            Action* a = m.slots[s].action.get(); // held by its slot until the tidy-up
            a->step(dt);
            if (a->isDone() && m.slots[s].live) m.end(s);
        }
    }
}

} // namespace brio
