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

// Where the washing tools reach, from the centre of the tool's image in the hand (x, y, width,
// height): the shower's spray falls left of and below its head, the towel rubs round its middle.
inline constexpr brio::Rect kShowerSprayBox{-125, -50, 50, 50};
inline constexpr brio::Rect kTowelWipeBox{-30, -30, 60, 70};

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

    // The shower held at `showerAt`: every checkpoint in its spray that is not wet yet turns into a
    // drop, and `eachDrop(i)` runs for it. Returns how many turned now.
    int spray(brio::Vec2 showerAt, const std::function<void(int)>& eachDrop = {});
    // The towel held at `towelAt`: every shown checkpoint under it is wiped away (hidden). Returns
    // how many were wiped now.
    int wipe(brio::Vec2 towelAt);

    brio::Sprite* at(int i) const {
        return i >= 0 && i < int(sprites.size()) ? sprites[size_t(i)].get() : nullptr;
    }
    int size() const { return int(sprites.size()); }

    SpriteList sprites;
    std::vector<brio::Vec2> homes;

  private:
    CheckpointLook look_;
};
