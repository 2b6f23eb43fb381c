// Checkpoints: small sprites spread over an area that a tool must cover. The finger marks each one
// it passes (its tag); the area is done when every checkpoint carries the mark. The same sprites
// double as the soap bubbles and the water drops of the washing tools.
#pragma once

#include "scenekit/Helpers.h"

#include <brio/node.h>

#include <functional>
#include <span>
#include <vector>

// The tags a checkpoint carries.
enum CheckpointTag : int {
    kCheckpointFresh = 1,   // after a reset
    kCheckpointReached = 5, // the eraser (or the soap) was there
    kCheckpointWet = 10,    // a water drop hangs there
};

struct CheckpointLook {
    const char* image = "bubble.png";
    int z = 5;
    float scale = 1;
    uint8_t opacity = kOpacityHidden;
    int tag = kCheckpointFresh;
};

class Checkpoints {
  public:
    // One sprite per home position, children of `parent`, named `name[i]`.
    void create(brio::Node* parent, std::span<const brio::Vec2> homes, const CheckpointLook& look = {},
                const char* name = "checkpoints");

    // Every checkpoint whose box intersects `box` (parent space) and that `eligible` accepts gets
    // the tag `mark`; returns how many were marked now.
    int mark(const brio::Rect& box, int tag, const std::function<bool(brio::Sprite&)>& eligible = {});
    // Whether every checkpoint carries the tag / has the opacity.
    bool allTagged(int tag) const;
    bool noneWithOpacity(uint8_t opacity) const;

    // Home, tag kCheckpointFresh, hidden, and the slow breathing pulse (odd ones slower).
    void reset();

    // A soap bubble: shown at full size with the bubble image, breathing at its own random pace.
    void raiseBubble(int i);
    // A water drop at its home: trickles down and renews itself in place, forever.
    void turnIntoDrop(int i);

    brio::Sprite* at(int i) const {
        return i >= 0 && i < int(sprites.size()) ? sprites[size_t(i)].get() : nullptr;
    }
    int size() const { return int(sprites.size()); }

    SpriteList sprites;
    std::vector<brio::Vec2> homes;

  private:
    CheckpointLook look_;
};
