// The desktop host's own thread: a queue of timed jobs, run in due order. The clock is injected,
// so tests drive it by hand and run the due jobs themselves instead of starting the thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class HostTimers {
  public:
    using Clock = std::function<double()>; // seconds, never going backwards
    using Job = std::function<void()>;

    explicit HostTimers(Clock clock);
    ~HostTimers(); // stops the thread; jobs not yet due are dropped
    HostTimers(const HostTimers&) = delete;
    HostTimers& operator=(const HostTimers&) = delete;

    // The clock's time; inside a job, the time the job was due, so that a job's own follow-ups
    // are timed from when it should have run, not from how late it ran.
    double now() const;
    // Queues `job` to run `delay` seconds from now (0 = as soon as possible). Safe from any
    // thread, also from inside a job. Returns an id for cancel().
    uint64_t post(double delay, Job job);
    void cancel(uint64_t id);
    // Runs, on the calling thread, every job that is due at the clock's current time: earliest
    // due first, jobs due at the same time in the order they were posted. A job posted by a job
    // runs in the same call when it is already due. Returns how many ran.
    int runDue();
    size_t pending() const;

    // Starts the host thread, which sleeps until the next job is due and runs it. The thread
    // measures waits on the steady clock, so it is only right with a clock that follows it.
    void start();
    void stop();
    bool running() const { return thread_.joinable(); }

  private:
    struct Entry {
        double due = 0;
        uint64_t seq = 0;
        Job job;
    };
    bool takeDue(double t, Entry& out); // under the lock
    void run(Entry& e);
    void threadMain();

    Clock clock_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Entry> queue_;
    uint64_t nextSeq_ = 1;
    bool stopping_ = false;
    std::thread thread_;
};

// A clock in seconds on the steady clock, starting near 0 (for the real host thread).
HostTimers::Clock steadySeconds();
