// A fixed pool of small sprites that sit on strands: shampoo bubbles or water drops. Nothing is
// created or destroyed during play; an entry is activated at a point for a strand and removed
// again, the active entries always being the first `count`. An active entry's tag is its strand
// number + kStrandTagBase; a parked entry waits at the parking position, tagged kParkedTag and not
// drawn.
#pragma once

#include "scenekit/Helpers.h"

#include <brio/action.h>

class StrandPool {
  public:
    static constexpr int kCapacity = 1000;
    static constexpr int kStrandTagBase = 1000, kParkedTag = 1;

    // Builds the pool's sprites, named "name[i]", in a holder node ("namePool") that is a child
    // of `layer` at z-order `z` and lies on it without a transform of its own, so that the
    // sprites' positions are the layer's. The holder visits only the active entries: a thousand
    // waiting ones cost a frame nothing. `stopWhenParked`: a removed entry's animation is
    // stopped too (the drops').
    void create(brio::Node* layer, const char* image, int z, brio::Vec2 anchor, const char* name,
                bool stopWhenParked);

    // Activates the next entry at `at` for strand `strand`, growing from scale 0 with `life`
    // running forever. False when the pool is full (the call is ignored).
    bool add(brio::Vec2 at, int strand, brio::Ptr<brio::Action> life);
    // Deactivates entry k keeping the order: the later entries' positions and tags move down one
    // place (their sprites keep their animations) and the last active sprite is parked.
    void remove(int k);

    int strandOf(int k) const { return sprites[size_t(k)]->tag() % kStrandTagBase; }
    brio::Sprite* entry(int k) const { return sprites[size_t(k)].get(); }
    // Whether an active entry lies within `radius` of `p`.
    bool anyWithin(brio::Vec2 p, float radius) const;

    SpriteList sprites;
    int count = 0;

  private:
    brio::Node* holder_ = nullptr;
    bool stopWhenParked_ = false;
};
