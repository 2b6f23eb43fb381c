// The host activity of a scenario: it records every call the game makes, answers them as the
// file's `host` lines say, and makes its callbacks from a thread of its own, as the phone does.
#pragma once

#include "bridge/HostActivity.h"
#include "sim/Script.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

// A thread that runs one job at a time for the caller and hands control back when it is done.
class HostThread {
  public:
    HostThread();
    ~HostThread();
    HostThread(const HostThread&) = delete;
    HostThread& operator=(const HostThread&) = delete;
    // Runs fn on the host thread and returns once it has returned.
    void run(const std::function<void()>& fn);

  private:
    void loop();
    std::mutex mutex_;
    std::condition_variable cv_;
    const std::function<void()>* job_ = nullptr;
    bool done_ = false, quit_ = false;
    std::thread thread_;
};

struct HostSettings {
    double interstitialAfter = -1; // -1: never
    double rewardedAfter = -1;
    VideoMode video = VideoMode::None;
    double videoAfter = 0;
    bool exitConfirm = false;
};

class ScriptedHost : public HostActivity {
  public:
    struct Call {
        std::string method;
        double time;
    };

    // `clock` is the runner's time since launch, read whenever the game calls.
    explicit ScriptedHost(const double& clock) : clock_(clock) {}

    void callStaticVoid(const char* classPath, const char* method) override;

    HostSettings settings;

    // A new process: no calls, nothing pending.
    void reset();
    const std::vector<Call>& calls() const { return calls_; }
    int count(int methodIndex) const { return counts_[size_t(methodIndex)]; }

    // Makes every callback due at or before `frameStart`, in order, from the host thread; each has
    // returned when this returns.
    void runDue(double frameStart) {
        if (!pending_.empty() && pending_.front().due <= frameStart + 1e-9) runDueSlow(frameStart);
    }
    bool hasPending() const { return !pending_.empty(); }
    // Calls one native callback from the host thread and waits for it.
    void callback(Callback which, double arg);

  private:
    struct Pending {
        double due;
        uint64_t order;
        Callback which;
        double arg;
        bool thenClosed; // a completed video is closed right after
    };
    void schedule(double due, Callback which, double arg, bool thenClosed = false);
    void runDueSlow(double frameStart);

    const double& clock_;
    HostThread thread_;
    std::vector<Call> calls_;
    std::vector<int> counts_ = std::vector<int>(hostMethods().size(), 0);
    std::vector<Pending> pending_; // sorted by (due, order)
    uint64_t order_ = 0;
};

} // namespace sim
