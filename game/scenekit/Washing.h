// The shower and the towel of the spa levels, working over the checkpoints: the shower's spray
// turns each checkpoint it reaches into a water drop and rinses a little of what it washes off;
// the towel dries the drops it passes. Both take their image's position (layer space).
#pragma once

#include "scenekit/Checkpoints.h"

#include <brio/node.h>

// Where the shower's water particles come out, from the shower image's position.
inline constexpr brio::Vec2 kShowerSprayOffset{-35, 55};

// Wets the checkpoints under the spray of a shower at `at` that are not wet yet; each one takes
// some opacity off `rinsed` (the cream or mask being washed off, may be null). Returns how many.
int rinseUnder(Checkpoints& checkpoints, brio::Vec2 at, brio::Sprite* rinsed);
// Dries the drops under a towel at `at` (hides the shown checkpoints there). Returns how many.
int dryUnder(Checkpoints& checkpoints, brio::Vec2 at);
