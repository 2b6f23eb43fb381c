// The scrub canvas: a full-screen cover above the character that hides a change until the finger
// rubs it away. Picking up the tool bakes the character's current look into the cover (so the
// layer switched on beneath it cannot be seen yet); each finger move then erases a soft trail
// into the cover along the path, one eraser stamp per design unit; checkpoints decide when the
// area is done, and the cover is cleared.
//
// A scene holds one and calls create() while it builds, before anything else of it; its sprites
// are the scene's `coverTexture` and `eraserStamp`, never null after create().
#pragma once

#include "scenekit/Helpers.h"

#include <brio/node.h>
#include <brio/render_target.h>

#include <span>

class ScrubCanvas {
  public:
    // The cover (design size, at the screen centre, child of `layer` at z) and the eraser stamp.
    void create(brio::Node* layer, int z, const char* stampImage = "brush.png");

    // The look of `nodes` (drawn in this order, as they are now, in the layer's space) becomes the cover.
    void bakeCover(std::span<brio::Node* const> nodes);
    // Erases along the move from `previous` to `current` (layer space), shifted by `offset`:
    // stamps from `current` one unit apart, stopping short of `previous` (stamped by the move
    // before). A move of one unit or less erases nothing and returns false.
    bool eraseStroke(brio::Vec2 previous, brio::Vec2 current, brio::Vec2 offset);
    // Fully transparent.
    void clear();

    // The eraser's box at its last stamp, for the checkpoint test.
    brio::Rect stampBox() const;
    // Stamps drawn by the last erase (the benchmark's and the tests' view of a stroke).
    int lastStamps() const { return lastStamps_; }

    brio::RenderTarget* coverTexture = nullptr;
    brio::Sprite* eraserStamp = nullptr;

  private:
    int lastStamps_ = 0;
};

// Where the eraser sits relative to the finger for a canvas tool whose image of size (w, h) is
// held at finger + (-w/2, h/2): `inset` units in from the image's left edge, 25 below its top.
brio::Vec2 eraserOffset(brio::Size toolImage, float inset);
