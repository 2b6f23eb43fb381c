#include "brio/scheduler.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace brio {

namespace {

// Times are summed in double; a fire time within this of the clock counts as reached, so that
// steps of 1/60 s (in float) land on 0.1 s marks exactly.
constexpr double kEpsilon = 1e-4;
// A single long frame catches up on missed interval runs, up to this many.
constexpr int kMaxCatchUp = 10000;

} // namespace

struct Scheduler::Impl {
    struct TargetState {
        bool paused = false;
        int entries = 0;
    };
    struct Entry {
        Fn fn;
        const void* target = nullptr;
        TargetState* state = nullptr;
        std::string key;
        double interval = 0, delay = 0;
        int repeat = -1;
        int runs = 0;
        double elapsed = 0;  // since scheduled (or re-scheduled)
        double lastFire = 0; // clock of the previous run, for the dt handed to the callback
        uint32_t generation = 0;
        bool removed = false;

        double firstAt() const { return delay > 0 ? delay : interval; }
        double nextAt() const { return firstAt() + double(runs) * interval; }
    };

    std::vector<std::unique_ptr<Entry>> entries; // in order of scheduling; that is the order of runs
    std::unordered_map<const void*, TargetState> targets;
    int updating = 0;
    bool anyRemoved = false;

    Entry* find(const std::string& key, const void* target) const {
        for (const auto& e : entries)
            if (!e->removed && e->target == target && e->key == key) return e.get();
        return nullptr;
    }

    TargetState* stateOf(const void* target) {
        auto it = targets.find(target);
        return it == targets.end() ? nullptr : &it->second;
    }

    void forgetIfIdle(const void* target) {
        auto it = targets.find(target);
        if (it != targets.end() && it->second.entries == 0 && !it->second.paused) targets.erase(it);
    }

    void remove(Entry* e) {
        e->removed = true;
        e->state->entries--;
        forgetIfIdle(e->target);
        e->state = nullptr;
        if (updating)
            anyRemoved = true; // the entry (and the function that may be running) goes after the update
        else
            compact();
    }

    void compact() {
        std::erase_if(entries, [](const std::unique_ptr<Entry>& e) { return e->removed; });
        anyRemoved = false;
    }

    void advance(Entry* e, double dt) {
        e->elapsed += dt;
        for (int runs = 0;; ++runs) {
            const double at = e->nextAt();
            if (e->elapsed + kEpsilon < at) return;
            const float arg = e->interval > 0 ? float(at - e->lastFire) : float(dt);
            e->lastFire = at;
            const uint32_t generation = e->generation;
            e->fn(arg);
            // Unscheduled or re-scheduled from inside: the callback has decided what happens next.
            if (e->removed || e->generation != generation) return;
            ++e->runs;
            if (e->repeat >= 0 && e->runs > e->repeat) {
                remove(e);
                return;
            }
            if (e->interval <= 0 || e->state->paused || runs + 1 >= kMaxCatchUp) return;
        }
    }
};

Scheduler::Scheduler() : impl_(new Impl) {}

Scheduler::~Scheduler() {
    delete impl_;
}

void Scheduler::schedule(Fn fn, const void* target, const std::string& key, float interval, int repeat,
                         float delay, bool paused) {
    if (!fn) return;
    interval = std::max(interval, 0.0f);
    delay = std::max(delay, 0.0f);
    if (Impl::Entry* e = impl_->find(key, target)) {
        e->interval = interval;
        e->repeat = repeat;
        e->delay = delay;
        e->runs = 0;
        e->elapsed = 0;
        e->lastFire = 0;
        ++e->generation;
        return;
    }
    auto [it, created] = impl_->targets.try_emplace(target);
    if (created) it->second.paused = paused;
    it->second.entries++;
    auto e = std::make_unique<Impl::Entry>();
    e->fn = std::move(fn);
    e->target = target;
    e->state = &it->second;
    e->key = key;
    e->interval = interval;
    e->delay = delay;
    e->repeat = repeat;
    impl_->entries.push_back(std::move(e));
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    if (Impl::Entry* e = impl_->find(key, target)) impl_->remove(e);
}

void Scheduler::unscheduleAll(const void* target) {
    for (const auto& e : impl_->entries) {
        if (e->removed || e->target != target) continue;
        e->removed = true;
        e->state = nullptr;
        impl_->anyRemoved = true;
    }
    impl_->targets.erase(target); // forgets its paused state too
    if (!impl_->updating && impl_->anyRemoved) impl_->compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return impl_->find(key, target) != nullptr;
}

void Scheduler::pauseTarget(const void* target) {
    impl_->targets[target].paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    if (Impl::TargetState* s = impl_->stateOf(target)) {
        s->paused = false;
        impl_->forgetIfIdle(target);
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = impl_->targets.find(target);
    return it != impl_->targets.end() && it->second.paused;
}

void Scheduler::update(float dt) {
    const double step = double(dt) * double(timeScale_);
    Impl& im = *impl_;
    ++im.updating;
    const size_t n = im.entries.size(); // entries added from callbacks wait for the next update
    for (size_t i = 0; i < n; ++i) {
        Impl::Entry* e = im.entries[i].get();
        if (e->removed || e->state->paused) continue;
        im.advance(e, step);
    }
    if (--im.updating == 0 && im.anyRemoved) im.compact();
}

} // namespace brio
