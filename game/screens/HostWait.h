// The wait of the two waiting screens for what the host prepares (a full-screen advertisement, a
// rewarded video). From 2 s on, every 0.1 s: once the screen has its target, what is wanted is
// asked for once, and the screen waits until the host reports it ready; then it is shown (when
// wanted) and the screen acts 1 s later. A host that never answers: after 10 s the screen goes on
// without it.
#pragma once

#include <brio/node.h>

#include <functional>

// The host calls of one kind of offer.
struct HostOffer {
    void (*request)(); // asks the host, clearing a ready status left over from before
    bool (*isReady)();
    void (*show)();
};

class HostWait {
  public:
    // `wanted` and `requested` are the screen's own flags (it exposes them by name).
    HostWait(HostOffer offer, bool& wanted, bool& requested)
        : offer_(offer), wanted_(wanted), requested_(requested) {}
    HostWait(const HostWait&) = delete;
    HostWait& operator=(const HostWait&) = delete;

    // Schedules the checks under `checkKey` and the time-out on `owner`, which holds this wait.
    // The checks do nothing while `hasTarget` is false; `then` runs 1 s after the wait is over.
    void start(brio::Node* owner, const char* checkKey, std::function<bool()> hasTarget,
               std::function<void()> then);
    // One check.
    void check();

  private:
    HostOffer offer_;
    bool& wanted_;
    bool& requested_;
    brio::Node* owner_ = nullptr;
    const char* checkKey_ = "";
    std::function<bool()> hasTarget_;
    std::function<void()> then_;
};
