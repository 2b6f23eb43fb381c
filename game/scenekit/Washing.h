// The washing tools of the spa levels, working over the checkpoints: the soap raises a bubble on
// each checkpoint it passes; the shower's spray turns each checkpoint it reaches into a water drop
// and rinses a little of what it washes off; the towel dries the drops it passes. Each takes its
// image's position or box (layer space). The shower's water particles are a WaterSpray.
#pragma once

#include "scenekit/Checkpoints.h"

#include <brio/node.h>
#include <brio/particle.h>

// Where the shower's water particles come out, from the shower image's position: while it moves,
// and at the moment it is taken.
inline constexpr brio::Vec2 kShowerSprayOffset{-35, 55};
inline constexpr brio::Vec2 kShowerSprayWhenTaken{-25, 75};

// Raises a bubble on every hidden checkpoint `box` touches and marks it kCheckpointReached.
// Returns how many.
int latherUnder(Checkpoints& checkpoints, const brio::Rect& box);
// Wets the checkpoints under the spray of a shower at `at` that are not wet yet; each one takes
// some opacity off `rinsed` (the cream or mask being washed off, may be null). Returns how many.
int rinseUnder(Checkpoints& checkpoints, brio::Vec2 at, brio::Sprite* rinsed);
// Dries the drops under a towel at `at` (hides the shown checkpoints there). Returns how many.
int dryUnder(Checkpoints& checkpoints, brio::Vec2 at);

// How the spray looks: the particle file as drawn, or the finer, wider spray of the nail and face
// spas.
enum class SprayLook { AsDrawn, Fine };

// The shower's water: one particle system, stopped until the shower is taken.
class WaterSpray {
  public:
    // Made in `parent` at `z`, named "waterParticle", stopped.
    void create(brio::Node* parent, int z, SprayLook look);
    // The shower was taken at `showerAt`: the spray starts afresh there.
    void start(brio::Vec2 showerAt);
    // The shower moved to `showerAt`.
    void follow(brio::Vec2 showerAt);
    void stop();

    brio::ParticleSystem* particle = nullptr;
};
