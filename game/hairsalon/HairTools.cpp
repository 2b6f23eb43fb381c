// What the salon's tools do to the hair, once a frame while the finger is down. Every effect
// visits the front strands first, then the back strands, each side with its own bubbles and drops.
#include "hairsalon/HairSalon.h"
#include "hairsalon/StrandGeometry.h"

#include <algorithm>
#include <cmath>

using brio::Vec2;
using namespace brio::act;
using Tool = hairSalon::HairTool;

namespace {

// How far each tool reaches (touch areas around the finger, root squares, across distances).
constexpr StrandReach kWashReach{.size = 10, .rootSide = 150, .near = 20, .far = 150};
constexpr StrandReach kSteamReach{
    .area = StrandReach::Area::SquareAbove, .size = 80, .rootSide = 150, .near = 50, .far = 150};
constexpr StrandReach kGrowReach{.size = 10, .rootSide = 150, .near = 50, .far = 150};
constexpr StrandReach kDyeReach{.size = 10, .rootSide = 100, .near = 20, .far = 100};
constexpr StrandReach kStyleReach{.size = 50, .near = 20};
constexpr StrandReach kCombCatch{.area = StrandReach::Area::Circle, .size = 50, .near = 20};
constexpr StrandReach kCombHold{.area = StrandReach::Area::Circle, .size = 50, .near = 40};
// The cutting tools' square, and how close the cut point on the strand must be to the finger.
constexpr float kCutSquare = 60, kCutDistance = 50;

// A bubble or drop is put on a strand only this close to the finger; a new bubble clears drops
// within kBubbleClearsDrops and is not put where one of its kind already lies within kSlotTaken.
constexpr float kAttachDistance = 20, kBubbleClearsDrops = 70, kSlotTaken = 20;
// The shower sweeps bubbles within this of the finger, the towel everything within kTowelRadius.
constexpr float kShowerSweep = 20, kTowelRadius = 50;
// The shower's drops along a strand: from 10 (even) or 30 (odd), every 150.
constexpr float kShowerDropGap = 150;

constexpr float kDegreesPerRadian = 57.29578f;

// Direction from the root to the finger, in degrees, as atan2 gives it (counter-clockwise from +x).
float fingerAngle(const brio::Node* strand, Vec2 touch) {
    const Vec2 root = strand->position();
    return std::atan2(touch.y - root.y, touch.x - root.x) * kDegreesPerRadian;
}

brio::Ptr<brio::Action> bubbleLife() {
    return forever(sequence({scaleTo(0.2f, 1.0f), scaleTo(0.2f, 0.9f)}));
}

} // namespace

// ---- washing and drying --------------------------------------------------------------------------

void hairSalon::addDrop(StrandPool& drops, Vec2 at, int strand, float size) {
    const float rest = 0.5f + 0.3f * brio::random01();
    drops.add(at, strand, forever(sequence({scaleTo(0.3f, size), scaleTo(0.1f, 0), delay(rest)})));
}

template <class AtSlot> void hairSalon::attachAtSlots(const StrandReach& reach, AtSlot atSlot) {
    for (Side side : sides())
        for (size_t i = 0; i < side.hair.size(); ++i) {
            brio::Sprite* strand = side.hair[i].get();
            if (!reachesStrand(strand, reach, hairPoint)) continue;
            side.wet[i] = false;
            const float slot = nearestSlot(strand, int(i), localPoint(strand, hairPoint).y);
            const Vec2 at = pointOnStrand(strand, slot);
            if (at.distance(hairPoint) < kAttachDistance) atSlot(side, int(i), at);
        }
}

void hairSalon::shampooFrame() {
    attachAtSlots(kWashReach, [](Side& side, int strand, Vec2 at) {
        for (int k = side.drops.count - 1; k >= 0; --k)
            if (side.drops.entry(k)->position().distance(at) < kBubbleClearsDrops) side.drops.remove(k);
        if (!side.bubbles.anyWithin(at, kSlotTaken)) side.bubbles.add(at, strand, bubbleLife());
    });
}

void hairSalon::showerFrame() {
    for (Side side : sides())
        for (int k = side.bubbles.count - 1; k >= 0; --k)
            if (meetsCircle(side.bubbles.entry(k)->boundingBox(), hairPoint, kShowerSweep)) {
                side.wet[size_t(side.bubbles.strandOf(k))] = false;
                side.bubbles.remove(k);
            }

    for (Side side : sides())
        for (size_t i = 0; i < side.hair.size(); ++i) {
            brio::Sprite* strand = side.hair[i].get();
            if (side.wet[i] || !reachesStrand(strand, kWashReach, hairPoint)) continue;
            side.wet[i] = true;
            strand->setRotation(kWetRotation); // wet hair hangs straight down
            const int tag = int(i) + StrandPool::kStrandTagBase;
            for (StrandPool* pool : {&side.bubbles, &side.drops})
                for (int k = pool->count - 1; k >= 0; --k)
                    if (pool->entry(k)->tag() == tag) pool->remove(k);
            const float visible = strand->contentSize().height * strand->scaleY();
            float y = i % 2 == 0 ? 10.0f : 30.0f;
            do {
                addDrop(side.drops, pointOnStrand(strand, y), int(i), 0.4f + 0.15f * brio::random01());
                y += kShowerDropGap;
            } while (y < visible);
        }
}

void hairSalon::wipePool(StrandPool& pool, std::span<bool> wet, float radius) {
    for (int k = pool.count - 1; k >= 0; --k)
        if (meetsCircle(pool.entry(k)->boundingBox(), hairPoint, radius)) {
            wet[size_t(pool.strandOf(k))] = false;
            pool.remove(k);
        }
}

void hairSalon::towelFrame() {
    wipePool(bubbleFront, frontHairWet, kTowelRadius);
    wipePool(bubbleBack, backHairWet, kTowelRadius);
    wipePool(dropFront, frontHairWet, kTowelRadius);
    wipePool(dropBack, backHairWet, kTowelRadius);
}

void hairSalon::steamerFrame() {
    attachAtSlots(kSteamReach, [this](Side& side, int strand, Vec2 at) {
        if (!side.drops.anyWithin(at, kSlotTaken))
            addDrop(side.drops, at, strand, 0.1f + 0.1f * brio::random01());
    });
}

void hairSalon::blowerFrame() {
    // Held still, the strands already point away from the finger: they turn only when it moved
    // (or the blower has just started).
    const bool aim = !blowerAimed || !(blowerAim == hairPoint);
    blowerAimed = true;
    blowerAim = hairPoint;
    for (Side side : sides())
        for (size_t i = 0; i < side.hair.size(); ++i) {
            brio::Sprite* strand = side.hair[i].get();
            if (strand->scaleY() < kShortStrand) continue;
            if (aim) { // away from the finger: no longer hanging wet
                strand->setRotation(270 - fingerAngle(strand, hairPoint));
                side.wet[i] = false;
            }
            if (strand->numberOfRunningActions() > 0) continue;
            // The flutter: frame 2, then frame 1, 0.1 s each, again as long as the blower blows.
            const StrandStyle style = StrandStyle(strand->tag());
            strand->runAction(sequence(
                {call([this, strand, style] { strandPage.show(strand, style, kFlutterFrame); }), delay(0.1f),
                 call([this, strand, style] { strandPage.show(strand, style, kRestingFrame); }),
                 delay(0.1f)}));
        }
}

void hairSalon::removeAllDrops() {
    for (StrandPool* pool : {&dropFront, &dropBack})
        for (int k = pool->count - 1; k >= 0; --k)
            pool->remove(k);
}

// ---- cutting, growing and styling ----------------------------------------------------------------

void hairSalon::cutFrame(HairTool tool) {
    const brio::Rect square{hairPoint.x - kCutSquare / 2, hairPoint.y - kCutSquare / 2, kCutSquare,
                            kCutSquare};
    for (Side side : sides())
        for (auto& entry : side.hair) {
            brio::Sprite* strand = entry.get();
            const bool cuttable = tool == Tool::Scissor   ? strand->scaleY() >= kShortStrand
                                  : tool == Tool::Trimmer ? strand->scaleY() >= kStubLength
                                                          : strand->opacity() != 0;
            if (!cuttable || !mayMeetSquare(strand, hairPoint, kCutSquare / 2) ||
                !strand->boundingBox().intersects(square))
                continue;
            const Vec2 local = localPoint(strand, hairPoint);
            if (pointOnStrand(strand, local.y).distance(hairPoint) >= kCutDistance) continue;
            const float before = strand->scaleY();
            const float cutAt = local.y * before / strand->contentSize().height; // exactly at the finger
            if (!(before > cutAt)) continue;                                     // a cut only shortens
            const float scaleX = strand->scaleX();
            strand->setScaleY(cutAt);
            if (tool == Tool::Scissor) {
                if (strand->scaleY() < kShortStrand) strand->setScaleY(kShortStrand);
            } else if (strand->scaleY() < kStubLength) {
                strand->setScale(kStubLength);
                if (tool == Tool::Razor) strand->setOpacity(0); // shaved off
            }
            dropPiece(strand, scaleX, std::max(before - strand->scaleY(), kStubLength));
        }
}

void hairSalon::dropPiece(brio::Sprite* strand, float scaleX, float length) {
    brio::Node* side = strand->localZOrder() == kFrontZ ? frontPieces : backPieces;
    brio::Sprite* piece = addStrandSprite(side, hairPoint, 0, StrandStyle(strand->tag()));
    piece->setScale(scaleX, length);
    piece->setName("hairPiece");
    piece->setAnchorPoint(strand->anchorPoint());
    piece->setRotation(strand->rotation());
    piece->setColor(strand->color());
    const float fall = LP(-2268.0f, -2524.0f); // well below the bottom edge
    const float height = 20 + 30 * brio::random01();
    const float turn = -50 + 100 * brio::random01();
    fallingPieces.add(piece, fall, height, turn);
}

void hairSalon::growerFrame() {
    for (Side side : sides())
        for (auto& entry : side.hair) {
            brio::Sprite* strand = entry.get();
            const float length = strand->scaleY();
            if (length >= kFullLength || !reachesStrand(strand, kGrowReach, hairPoint)) continue;
            // Regrown from the stub, a strand has its natural colour again.
            if (length <= kStubLength + 0.001f) strand->setColor(hairColour(kNaturalHairColourNo));
            strand->setOpacity(255);
            strand->setScale(1.0f, std::min(length + 0.2f, kFullLength));
        }
}

void hairSalon::catchCombedStrands() {
    auto catchSide = [this](SpriteList& hair, std::vector<std::pair<int, float>>& caught) {
        for (size_t i = 0; i < hair.size(); ++i) {
            brio::Sprite* strand = hair[i].get();
            if (strand->scaleY() >= kShortStrand && reachesStrand(strand, kCombCatch, hairPoint))
                caught.emplace_back(int(i), strand->rotation());
        }
    };
    catchSide(frontHair, combFront);
    catchSide(backHair, combBack);
}

void hairSalon::combFrame() {
    auto combSide = [this](Side side, const std::vector<std::pair<int, float>>& caught) {
        for (const auto& [i, startRotation] : caught) {
            brio::Sprite* strand = side.hair[size_t(i)].get();
            if (!reachesStrand(strand, kCombHold, hairPoint)) continue;
            float towards = 90 - fingerAngle(strand, hairPoint);
            if (towards < 0) towards += 360;
            const float turn = std::fabs(towards - startRotation);
            if (turn < 60 || turn > 350) { // turned by the comb: no longer hanging wet
                strand->setRotation(towards);
                side.wet[size_t(i)] = false;
            }
        }
    };
    const auto both = sides();
    combSide(both[0], combFront);
    combSide(both[1], combBack);
}

void hairSalon::styleFrame(StrandStyle style) {
    for (Side side : sides())
        for (auto& entry : side.hair) {
            brio::Sprite* strand = entry.get();
            if (strand->scaleY() >= kShortStrand && reachesStrand(strand, kStyleReach, hairPoint))
                setStrandStyle(strand, style);
        }
}

void hairSalon::colourFrame() {
    const brio::Color3B colour = getHairColor();
    for (Side side : sides())
        for (auto& entry : side.hair) {
            brio::Sprite* strand = entry.get();
            if (strand->opacity() != 0 && reachesStrand(strand, kDyeReach, hairPoint))
                strand->setColor(colour);
        }
}
