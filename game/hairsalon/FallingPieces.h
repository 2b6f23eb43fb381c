// The cut-off pieces of hair as they fall: one updater moves them all, once a frame, over a compact
// array, instead of a set of actions per piece. The motion is a single hop down by `fall` over
// kFallTime (a parabola that peaks at `height` halfway), with a turn by `turn` over kTurnTime at
// the start; a piece is stepped first on the frame after it was cut and removed from its holder
// on the frame its fall ends, at the same moments and on the same path as a jump, a rotation and
// a removal run as actions would give it.
//
// A piece wholly below the bottom edge of the screen is hidden: it only falls further, so it could
// never show again, and the renderer then passes it by without transforming or culling its quad.
#pragma once

#include <brio/node.h>
#include <brio/render.h>

#include <vector>

class FallingPieces;

// The holder of one side's pieces (a plain node to the scene's tree, its pieces its children): it
// draws its pieces itself at the point of the drawing order where the walk reaches it, straight
// from the falling pieces' array, rather than having each visited as a node of its own. The
// pieces are sprites without children or z-orders of their own, in the array in the order they
// were added to the holder, so the picture is the same, at a fraction of the walk's cost per
// piece; a hidden piece is passed over. `pieces` must outlive the holder's drawing.
class PieceHolder : public brio::Node {
  public:
    static brio::Ptr<PieceHolder> create(const FallingPieces& pieces);
    void draw(brio::Renderer& r, const brio::Affine& nodeToTarget) override;

  private:
    const FallingPieces* pieces_ = nullptr;
};

class FallingPieces {
  public:
    static constexpr float kFallTime = 3.0f, kTurnTime = 1.0f;

    // `piece` is a child of its holder, already placed, turned, sized, coloured and shown or hidden:
    // from here on only the updater moves, turns and hides it, and the holder draws it from what
    // the array keeps of it. `fall` must be downwards and larger than four times `height`, so that
    // the piece drops on every frame.
    void add(brio::Sprite* piece, float fall, float height, float turn);
    // Moves every piece by dt; those whose fall has ended leave their holder.
    void step(float dt);
    int count() const;
    // Queues the quads of the visible pieces of `holder`, in the order they were added, as the
    // pieces' own drawing would (the same corners to the last bit), given the holder's transform
    // to the target; those wholly outside the target are left out.
    void draw(const brio::Node* holder, brio::Renderer& r, const brio::Affine& holderToTarget) const;

  private:
    static constexpr size_t kRoom = 2048; // a holder's pieces: more than a scissor cuts in a fall's time
    // What drawing a piece needs is kept here, beside its motion, so that a frame reads one array
    // front to back rather than a sprite scattered over the heap per piece.
    struct Look {
        brio::Texture* tex; // held by the sprite
        brio::BlendFunc blend;
        brio::Color4B color;
        float uv[4];
        brio::Size size;
        brio::Vec2 anchor; // in points
        bool ignoreAnchor; // for its position: the node then places its anchor at position + anchor
        float scaleX, scaleY;
        bool drawable; // an image, a size and a scale, not wholly faded
    };
    struct Piece {
        brio::Ptr<brio::Sprite> sprite;
        brio::Vec2 from, to;
        float height;
        float turnFrom, turnTo;
        float reach; // no point of the piece is further from its anchor (its size does not change)
        Look look;
        brio::Vec2 position; // the sprite's, as last set
        float cosine = 1,
              sine = 0;     // of the sprite's turn, worked out as the node does, only when it changed
        float turnedTo = 0; // the turn they were worked out for
        double elapsed = 0; // double, as the actions' clocks: float sums drift off the frame grid
        bool turning = true;
        bool visible = true; // the sprite's
    };
    static Look lookOf(const brio::Sprite& piece);
    // The pieces of one holder, in the order they were added. Every piece falls for the same
    // time, so they end in that order: the finished ones are the front of the array, and `head`
    // passes over them until they are squeezed out.
    struct Lane {
        const brio::Node* holder;
        std::vector<Piece> pieces;
        size_t head = 0;
    };
    std::vector<Lane> lanes_; // few: the holders of the front and back hair
    void stepLane(Lane& lane, float dt);
};
