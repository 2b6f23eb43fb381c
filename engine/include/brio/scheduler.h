// The scheduler: functions once after a delay, at an interval with a first delay, or every frame,
// kept per target so that a paused target's entries do not run.
#pragma once

#include "brio/base.h"

#include <functional>
#include <string>

namespace brio {

class Scheduler {
  public:
    using Fn = std::function<void(float dt)>;
    Scheduler();
    ~Scheduler();
    // interval 0 = every frame. repeat = extra runs after the first (-1 = forever), so repeat 0
    // runs once. The first run comes `delay` seconds after scheduling (interval when delay is 0,
    // except for interval 0, which runs on the next frame). Re-scheduling an existing key of the
    // same target only changes its interval, repeat and delay. Times are kept in double and
    // compared with a small tolerance, so 0.1 s at 60 frames a second fires on the 6th frame.
    void schedule(Fn fn, const void* target, const std::string& key, float interval, int repeat, float delay,
                  bool paused);
    // Safe to call from inside the entry's own callback: it runs no more.
    void unschedule(const std::string& key, const void* target);
    void unscheduleAll(const void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;
    // Advances every entry of an unpaused target by dt; entries added during the update start
    // in the next one.
    void update(float dt);
    // Scales dt for everything (1 = real time). Not used by the game.
    void setTimeScale(float s) { timeScale_ = s; }

  private:
    struct Impl;
    Impl* impl_;
    float timeScale_ = 1;
};

} // namespace brio
