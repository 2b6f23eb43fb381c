/*
 * Runs timed jobs from an unsorted vector, scanning it for the earliest entry each time one is
 * wanted. Jobs can be run by runDue on the caller's thread or by threadMain on the queue's own.
 * Both take one entry under the mutex and release it before running the job, so a job can post or
 * cancel. Two thread-local values tell now() that it is being called from inside a job.
 */
#include "HostTimers.h"

#include <algorithm>
#include <chrono>

namespace {
// The timer queue whose job this thread is running, and when that job was due.
thread_local const HostTimers* tRunning = nullptr;
thread_local double tDue = 0;
} // namespace

HostTimers::HostTimers(Clock clock) : clock_(std::move(clock)) {}

double HostTimers::now() const {
    // A job due at 2.0 that runs at 2.3 and posts a follow-up 1.0 ahead gets 3.0, not 3.3. Another
    // queue's job on this thread doesn't count, hence the comparison with this.
    return tRunning == this ? tDue : clock_();
}

void HostTimers::run(Entry& e) {
    // The outer values are put back afterwards because a job may itself run due jobs, of this
    // queue or another.
    const HostTimers* outer = tRunning;
    const double outerDue = tDue;
    tRunning = this;
    tDue = e.due;
    if (e.job) e.job();
    tRunning = outer;
    tDue = outerDue;
}

HostTimers::~HostTimers() {
    stop();
}

uint64_t HostTimers::post(double delay, Job job) {
    const double due = now() + std::max(0.0, delay);
    uint64_t id;
    {
        std::lock_guard lock(mutex_);
        id = nextSeq_++;
        queue_.push_back({due, id, std::move(job)});
    }
    wake_.notify_all();
    return id;
}

void HostTimers::cancel(uint64_t id) {
    std::lock_guard lock(mutex_);
    // A job already taken out to run is no longer in the queue, so cancelling it, or an unknown
    // id, does nothing.
    std::erase_if(queue_, [id](const Entry& e) { return e.seq == id; });
}

size_t HostTimers::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool HostTimers::takeDue(double t, Entry& out) {
    auto best = queue_.end();
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (it->due > t) continue;
        if (best == queue_.end() || it->due < best->due || (it->due == best->due && it->seq < best->seq))
            best = it;
    }
    if (best == queue_.end()) return false;
    out = std::move(*best);
    queue_.erase(best);
    return true;
}

int HostTimers::runDue() {
    int ran = 0;
    for (;;) {
        Entry e;
        {
            std::lock_guard lock(mutex_);
            if (!takeDue(clock_(), e)) break;
        }
        run(e);
        ++ran;
    }
    return ran;
}

void HostTimers::start() {
    if (thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    thread_ = std::thread([this] { threadMain(); });
}

void HostTimers::stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the thread cannot miss it between testing the flag and starting
        // to wait.
        stopping_ = true;
        if (!thread_.joinable()) return;
    }
    wake_.notify_all();
    if (std::this_thread::get_id() == thread_.get_id()) {
        thread_.detach(); // asked from one of its own jobs: it ends after that job
        return;
    }
    thread_.join();
}

void HostTimers::threadMain() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        Entry e;
        if (takeDue(clock_(), e)) {
            lock.unlock();
            run(e);
            e.job = nullptr; // whatever it captured goes before the lock is taken again
            lock.lock();
            continue;
        }
        if (queue_.empty()) {
            // A wake-up proves nothing by itself: the loop tests the flag and the queue again.
            wake_.wait(lock);
            continue;
        }
        double next = queue_.front().due;
        for (const Entry& e : queue_)
            next = std::min(next, e.due);
        const double wait = std::max(0.0, next - clock_());
        // post() ends this wait early, so a new job due sooner than the others isn't held up.
        wake_.wait_for(lock, std::chrono::duration<double>(wait));
    }
}

HostTimers::Clock steadySeconds() {
    const auto start = std::chrono::steady_clock::now();
    return
        [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}
