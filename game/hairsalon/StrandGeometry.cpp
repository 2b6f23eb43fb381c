#include "hairsalon/StrandGeometry.h"

#include "hairsalon/HairStyle.h"

#include <algorithm>
#include <cmath>

// The strand's own transform only (cached by the node), not the whole way through world space:
// the same result for a child of the layer, at a fraction of the cost, 180 strands a frame.
brio::Vec2 localPoint(const brio::Node* strand, brio::Vec2 parentPoint) {
    return strand->nodeToParent().inverse().apply(parentPoint);
}

brio::Vec2 pointOnStrand(const brio::Node* strand, float localY) {
    return strand->nodeToParent().apply({strand->contentSize().width / 2, localY});
}

float acrossDistance(const brio::Node* strand, brio::Vec2 local) {
    return std::fabs(local.x - strand->contentSize().width / 2);
}

bool meetsCircle(const brio::Rect& box, brio::Vec2 centre, float radius) {
    // A box shrunk to nothing is still where its sprite is: a drop between two of its pulses is
    // still on the hair.
    const brio::Vec2 nearest{std::clamp(centre.x, box.minX(), box.maxX()),
                             std::clamp(centre.y, box.minY(), box.maxY())};
    return nearest.distance(centre) <= radius;
}

bool meetsArea(const brio::Rect& box, const StrandReach& reach, brio::Vec2 touch) {
    switch (reach.area) {
    case StrandReach::Area::Square:
        return box.intersects({touch.x - reach.size / 2, touch.y - reach.size / 2, reach.size, reach.size});
    case StrandReach::Area::SquareAbove:
        return box.intersects({touch.x - reach.size / 2, touch.y, reach.size, reach.size});
    case StrandReach::Area::Circle:
        return meetsCircle(box, touch, reach.size);
    }
    return false;
}

bool mayMeetSquare(const brio::Node* strand, brio::Vec2 centre, float half) {
    if (strand->ignoresAnchorForPosition()) return true; // its position is then not its anchor's
    // Every point of the strand is no further from its anchor, on either axis and at any turn,
    // than the anchor's furthest reach across plus its furthest reach along; a unit more keeps
    // the rounding of the corners' transform on the safe side.
    const brio::Size size = strand->contentSize();
    const brio::Vec2 anchor = strand->anchorPoint();
    const float across =
        size.width * std::max(std::fabs(anchor.x), std::fabs(1 - anchor.x)) * std::fabs(strand->scaleX());
    const float along =
        size.height * std::max(std::fabs(anchor.y), std::fabs(1 - anchor.y)) * std::fabs(strand->scaleY());
    const float extent = across + along + half + 1;
    const brio::Vec2 at = strand->position();
    return std::fabs(at.x - centre.x) <= extent && std::fabs(at.y - centre.y) <= extent;
}

bool reachesStrand(const brio::Node* strand, const StrandReach& reach, brio::Vec2 touch) {
    bool candidate = meetsArea(strand->boundingBox(), reach, touch);
    if (!candidate && reach.rootSide > 0) {
        const brio::Vec2 root = strand->position();
        const float half = reach.rootSide / 2;
        candidate = brio::Rect{root.x - half, root.y - half, reach.rootSide, reach.rootSide}.contains(touch);
    }
    if (!candidate) return false;
    const float dx = acrossDistance(strand, localPoint(strand, touch));
    return dx < reach.near || (reach.far > 0 && dx < reach.far && strand->scaleY() < kShortStrand);
}

float nearestSlot(const brio::Node* strand, int index, float y) {
    const float rotation = strand->rotation();
    const float base = rotation > 90 && rotation < 270 ? 0.0f : index % 2 == 0 ? 10.0f : 30.0f;
    const float h = strand->contentSize().height;
    if (!(y < h)) return base;
    constexpr float kSlotGap = 50;
    float lo = base, hi = base + kSlotGap;
    while (lo <= hi) {
        if (y > lo && y < hi) return y - lo < hi - y ? lo : hi;
        lo += kSlotGap;
        hi = std::min(lo + kSlotGap, h);
    }
    return base;
}
