/*
 * Moves the checkpoints through their washing states, from hidden to bubble to drop to hidden, and
 * places the shower's particles. Each of the three functions skips the checkpoints already changed
 * and returns only the newly changed ones, so a tool held over a spot counts it once. Whether a
 * whole stage is done is left to the caller.
 */
#include "scenekit/Washing.h"

namespace {
// Each drop rinses this much off; below the floor the rest goes at once.
constexpr uint8_t kRinseStep = 6, kRinseFloor = 16;
} // namespace

int latherUnder(Checkpoints& checkpoints, const brio::Rect& box) {
    int raised = 0;
    for (int i = 0; i < checkpoints.size(); ++i) {
        brio::Sprite* bubble = checkpoints.at(i);
        if (bubble->opacity() != kOpacityHidden || !bubble->boundingBox().intersects(box)) continue;
        checkpoints.raiseBubble(i);
        bubble->setTag(kCheckpointReached);
        ++raised;
    }
    return raised;
}

int rinseUnder(Checkpoints& checkpoints, brio::Vec2 at, brio::Sprite* rinsed) {
    // The box lies to the left of the shower's position and below it: at (400, 300) it covers x
    // 275 to 325 and y 250 to 300.
    const brio::Rect wet{at.x - 125, at.y - 50, 50, 50};
    int wetted = 0;
    for (int i = 0; i < checkpoints.size(); ++i) {
        brio::Sprite* spot = checkpoints.at(i);
        if (spot->tag() == kCheckpointWet || !spot->boundingBox().intersects(wet)) continue;
        checkpoints.turnIntoDrop(i);
        ++wetted;
        // From 255, forty drops bring it to 15 and the next one to 0; as the floor exceeds the
        // step, the subtraction cannot wrap.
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
        if (spot->opacity() != kOpacityUsable || !spot->boundingBox().intersects(dry)) continue;
        spot->setOpacity(kOpacityHidden);
        ++dried;
    }
    return dried;
}

void WaterSpray::create(brio::Node* parent, int z, SprayLook look) {
    brio::Ptr<brio::ParticleSystem> water = brio::ParticleSystem::create("water1.plist");
    particle = named(water.get(), "waterParticle");
    parent->addChild(water, z);
    if (look == SprayLook::Fine) {
        brio::ParticleConfig& c = particle->config();
        c.angleVar = 70;
        c.startSize = 10;
        c.speedVar = 100;
        c.gravity = {-500, -500};
        c.posVar = {20, 20};
    }
    particle->stop();
}

void WaterSpray::start(brio::Vec2 showerAt) {
    if (!particle) return;
    // Placed before the reset, so that the fresh spray comes out at the shower and not where it
    // last stopped.
    particle->setPosition(showerAt + kShowerSprayWhenTaken);
    particle->reset();
}

void WaterSpray::follow(brio::Vec2 showerAt) {
    if (particle) particle->setPosition(showerAt + kShowerSprayOffset);
}

void WaterSpray::stop() {
    if (particle) particle->stop();
}
