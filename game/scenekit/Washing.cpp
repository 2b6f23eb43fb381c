/*
 * Two passes over the checkpoints, each returning how many spots it changed in that call. Rinsing
 * skips spots tagged kCheckpointWet, and drying skips those not at kOpacityUsable.
 */
#include "scenekit/Washing.h"

namespace {
// Each drop rinses this much off; below the floor the rest goes at once.
constexpr uint8_t kRinseStep = 6, kRinseFloor = 16;
} // namespace

int rinseUnder(Checkpoints& checkpoints, brio::Vec2 at, brio::Sprite* rinsed) {
    const brio::Rect wet{at.x - 125, at.y - 50, 50, 50};
    int wetted = 0;
    for (int i = 0; i < checkpoints.size(); ++i) {
        brio::Sprite* spot = checkpoints.at(i);
        if (!spot || spot->tag() == kCheckpointWet || !spot->boundingBox().intersects(wet)) continue;
        checkpoints.turnIntoDrop(i);
        ++wetted;
        // The floor exceeds the step, so the subtraction cannot wrap. From 255, forty spots bring
        // the opacity to 15 and the next one sets kOpacityHidden.
        if (rinsed)
            rinsed->setOpacity(rinsed->opacity() >= kRinseFloor ? uint8_t(rinsed->opacity() - kRinseStep)
                                                                : uint8_t(kOpacityHidden));
    }
    return wetted;
}

int dryUnder(Checkpoints& checkpoints, brio::Vec2 at) {
    const brio::Rect dry{at.x - 30, at.y - 30, 60, 70};
    int dried = 0;
    for (auto& spot : checkpoints.sprites) {
        if (!spot || spot->opacity() != kOpacityUsable || !spot->boundingBox().intersects(dry)) continue;
        // Hiding the spot also keeps the next pass from counting it again.
        spot->setOpacity(kOpacityHidden);
        ++dried;
    }
    return dried;
}
