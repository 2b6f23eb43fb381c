#include "screens/HostWait.h"

#include <brio/action.h>

#include <utility>

namespace {

const char* const kTimeOutKey = "timeOut";

} // namespace

void HostWait::start(brio::Node* owner, const char* checkKey, std::function<bool()> hasTarget,
                     std::function<void()> then) {
    owner_ = owner;
    checkKey_ = checkKey;
    hasTarget_ = std::move(hasTarget);
    then_ = std::move(then);
    owner_->schedule([this](float) { check(); }, checkKey_, 0.1f, -1, 2.0f);
    // This runs from the scheduler after the check, so a check that falls in the same frame still
    // sees an offer reported just before the time-out (actions would run before it).
    owner_->scheduleOnce(
        [this](float) {
            wanted_ = false;
            requested_ = false;
        },
        kTimeOutKey, 10.0f);
}

void HostWait::check() {
    if (!hasTarget_()) return;
    if (!requested_ && wanted_) {
        requested_ = true;
        offer_.request();
    }
    if (!offer_.isReady() && requested_) return;

    owner_->unschedule(checkKey_);
    if (wanted_) offer_.show();
    owner_->runAction(brio::act::sequence({brio::act::delay(1.0f), brio::act::call([this] { then_(); })}));
}
