// How a tool decides whether a touch reaches a strand. Every test works in the strand's own
// space, where the strand's rotation and scale are undone: x runs across the image (its centre
// line at w/2), y along it from the root (0) to the tip (h), in image units.
#pragma once

#include <brio/node.h>

// A tool's reach over the hair.
struct StrandReach {
    enum class Area {
        Square,      // a square of side `size` centred on the touch
        SquareAbove, // a square of side `size` whose bottom edge is centred on the touch
        Circle,      // a circle of radius `size` around the touch
    };
    Area area = Area::Square;
    float size = 10;
    float rootSide = 0; // > 0: a strand whose root square of this side holds the touch is a candidate too
    float near = 20;    // the touch must be this close to the centre line across the strand...
    float far = 0;      // ...or, for strands shorter than kShortStrand, this close (0: no such rule)
};

// Where a point of the strand's parent (the salon layer, where touches are kept) lies in the
// strand's own space, and the point of the centre line at local height y back in the parent's.
brio::Vec2 localPoint(const brio::Node* strand, brio::Vec2 parentPoint);
brio::Vec2 pointOnStrand(const brio::Node* strand, float localY);
// How far across the strand's centre line a local point is.
float acrossDistance(const brio::Node* strand, brio::Vec2 local);

// Whether a box (layer space) meets the tool's touch area at `touch`.
bool meetsArea(const brio::Rect& box, const StrandReach& reach, brio::Vec2 touch);
// A box of no size (a sprite at scale 0) counts as its point.
bool meetsCircle(const brio::Rect& box, brio::Vec2 centre, float radius);

// Whether a strand's box can meet the square of half side `half` around `centre` (the strand's
// parent's space): false only where its box certainly does not, found from its position, size and
// scale alone, without transforming its corners, so that a hit test passes most strands by cheaply.
bool mayMeetSquare(const brio::Node* strand, brio::Vec2 centre, float half);

// The strand hit test: a candidate by its box (or root square), close enough across.
bool reachesStrand(const brio::Node* strand, const StrandReach& reach, brio::Vec2 touch);

// The height along strand `index` where a bubble or drop goes for a touch at local height `y`:
// the nearest of the slots 50 apart from 10 (even strands) or 30 (odd strands), or from 0 when
// the strand points downwards.
float nearestSlot(const brio::Node* strand, int index, float y);
