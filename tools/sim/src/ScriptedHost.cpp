/*
 * Simulates the host side of a game: calls going out are logged and may queue a timed answer, and
 * answers come back as native callbacks on a separate thread. A request passes through
 * callStaticVoid into a list sorted by due time, and runDueSlow later takes out what is due and
 * hands it to callback. The calling thread blocks until each callback has finished, so the two
 * threads take turns and do not overlap.
 */
#include "sim/ScriptedHost.h"

#include "bridge/NativeCallbacks.h"
#include "core/Globals.h"

#include <algorithm>
#include <cstring>

namespace sim {

// The thread can enter loop() before this constructor returns, so every member loop() reads must
// be initialised before thread_.
HostThread::HostThread() : thread_([this] { loop(); }) {}

HostThread::~HostThread() {
    {
        // Setting quit_ under the mutex keeps loop() from missing the wake-up between testing its
        // condition and going to sleep.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

// Stores only the address of fn, which stays valid because this call waits for the job to end.
// Calling it from inside a job would deadlock, since only loop() sets done_.
void HostThread::run(const std::function<void()>& fn) {
    std::unique_lock lock(mutex_);
    job_ = &fn;
    done_ = false;
    cv_.notify_all();
    cv_.wait(lock, [this] { return done_; });
    job_ = nullptr;
}

void HostThread::loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        // Testing done_ stops a finished job from running again before run() wakes and clears
        // job_.
        cv_.wait(lock, [this] { return quit_ || (job_ && !done_); });
        if (quit_) return;
        const std::function<void()>* job = job_;
        lock.unlock();
        (*job)();
        lock.lock();
        done_ = true;
        cv_.notify_all();
    }
}

// Leaves clock_, order_ and settings as they are.
void ScriptedHost::reset() {
    calls_.clear();
    std::fill(counts_.begin(), counts_.end(), 0);
    pending_.clear();
}

void ScriptedHost::callStaticVoid(const char* classPath, const char* method) {
    // On the device a call to another class finds nothing and does nothing.
    if (!classPath || !AppActivityClassName || std::strcmp(classPath, AppActivityClassName) != 0) return;
    std::string name = method ? method : "";
    double now = clock_;
    calls_.push_back({name, now});
    // Names without an index are still logged in calls_, just not counted.
    int index = hostMethodIndex(name);
    if (index >= 0) ++counts_[size_t(index)];
    // The settings in force now decide the answer to this request.
    if (name == "requestNewInterstitial") {
        // A negative delay means the request gets no answer; zero makes it due at the current
        // clock.
        if (settings.interstitialAfter >= 0)
            schedule(now + settings.interstitialAfter, Callback::CheckFullScreenAdStatus, 0);
    } else if (name == "requestNewRewardedVideo") {
        if (settings.rewardedAfter >= 0)
            schedule(now + settings.rewardedAfter, Callback::CheckRewardedVideoAdStatus, 0);
    } else if (name == "ShowRewardedVideo") {
        if (settings.video == VideoMode::Complete)
            schedule(now + settings.videoAfter, Callback::SetRewardedVideoCompleted, 1, true);
        else if (settings.video == VideoMode::Close)
            schedule(now + settings.videoAfter, Callback::SetRewardedVideoClosed, 1);
    } else if (name == "exitGameAdPopup") {
        if (settings.exitConfirm) schedule(now, Callback::BackOnKeyBack, 0);
    }
}

void ScriptedHost::schedule(double due, Callback which, double arg, bool thenClosed) {
    Pending p{due, order_++, which, arg, thenClosed};
    // Equal due times keep request order, because order_ grows with each entry.
    auto at = std::upper_bound(pending_.begin(), pending_.end(), p, [](const Pending& a, const Pending& b) {
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    });
    pending_.insert(at, p);
}

void ScriptedHost::runDueSlow(double frameStart) {
    // The tolerance absorbs rounding: an answer due at 0.1 + 0.2 still runs in a frame starting at
    // 0.3.
    while (!pending_.empty() && pending_.front().due <= frameStart + 1e-9) {
        // Copy and erase first, as a callback may make a new request that changes pending_. If
        // that one is already due, this same loop runs it.
        Pending p = pending_.front();
        pending_.erase(pending_.begin());
        callback(p.which, p.arg);
        if (p.thenClosed) callback(Callback::SetRewardedVideoClosed, 1);
    }
}

void ScriptedHost::callback(Callback which, double arg) {
    std::function<void()> fn;
    switch (which) {
    case Callback::SetAppType:
        fn = [arg] { callSetAppType(int(arg)); };
        break;
    case Callback::ScaleMyView:
        fn = [arg] { callScaleMyView(float(arg)); };
        break;
    case Callback::CheckFullScreenAdStatus:
        fn = [] { callCheckFullScreenAdStatus(); };
        break;
    case Callback::CheckRewardedVideoAdStatus:
        fn = [] { callCheckRewardedVideoAdStatus(); };
        break;
    case Callback::SetRewardedVideoCompleted:
        fn = [arg] { callSetRewardedVideoCompleted(arg != 0); };
        break;
    case Callback::SetRewardedVideoClosed:
        fn = [arg] { callSetRewardedVideoClosed(arg != 0); };
        break;
    case Callback::BackOnKeyBack:
        fn = [] { callBackOnKeyBack(); };
        break;
    }
    thread_.run(fn);
}

} // namespace sim
