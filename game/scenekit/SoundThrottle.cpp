#include "scenekit/SoundThrottle.h"

#include "scenekit/Helpers.h"

#include <brio/director.h>

namespace {
// Half a frame: an interval of whole frames is over on its last frame, not one frame later.
constexpr double kSlack = 0.5 / 60;
} // namespace

bool SoundThrottle::play(const std::string& sound, float interval) {
    const double now = brio::Director::instance().time();
    if (now + kSlack < readyAt_) return false;
    readyAt_ = now + double(interval);
    playSFX(sound);
    return true;
}
