#include "hairsalon/FallingPieces.h"

#include <cmath>

namespace {

// As the actions' clocks: a step this close to its end counts as the end, so 3 s at 60 frames a
// second is 180 frames, never 181.
constexpr float kTimeEps = 1e-4f;

float clamp01(float t) {
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}

// Whether the whole of a piece at `p` (in its holder), within `reach` of it, lies below the
// screen's bottom edge once the holder's transform to the screen is applied.
bool belowScreen(const brio::Affine& toWorld, brio::Vec2 p, float reach) {
    const float top = toWorld.b * p.x + toWorld.d * p.y + toWorld.ty +
                      reach * std::sqrt(toWorld.b * toWorld.b + toWorld.d * toWorld.d);
    return top < 0;
}

} // namespace

brio::Ptr<PieceHolder> PieceHolder::create() {
    brio::Ptr<PieceHolder> holder = brio::make<PieceHolder>();
    holder->setVisitedChildren(0); // drawn here, below
    return holder;
}

void PieceHolder::draw(brio::Renderer& r, const brio::Affine& nodeToTarget) {
    for (brio::Node* piece : children())
        if (piece->isVisible()) piece->draw(r, nodeToTarget * piece->nodeToParent());
}

void FallingPieces::add(brio::Sprite* piece, float fall, float height, float turn) {
    const brio::Vec2 from = piece->position();
    const float turnFrom = piece->rotation();
    const brio::Size size = piece->contentSize();
    const float reach = std::hypot(size.width * piece->scaleX(), size.height * piece->scaleY());
    pieces_.push_back({brio::Ptr<brio::Sprite>(piece), from, from + brio::Vec2{0, fall}, height, turnFrom,
                       turnFrom + turn, reach});
}

void FallingPieces::step(float dt) {
    // The holders' transforms to the screen, each worked out once a step (the pieces of the front
    // and back hair come in turn).
    struct Holder {
        const brio::Node* node = nullptr;
        brio::Affine toWorld;
    };
    Holder holders[2];
    auto toWorldOf = [&holders](const brio::Node* parent) -> const brio::Affine& {
        for (Holder& h : holders)
            if (h.node == parent) return h.toWorld;
        Holder& h = holders[holders[0].node ? 1 : 0];
        h.node = parent;
        h.toWorld = parent ? parent->nodeToWorld() : brio::Affine{};
        return h.toWorld;
    };
    for (size_t i = head_; i < pieces_.size(); ++i) {
        Piece& piece = pieces_[i];
        brio::Sprite* sprite = piece.sprite.get();
        piece.elapsed += dt;
        if (piece.elapsed >= double(kFallTime) - kTimeEps) {
            sprite->removeFromParent(true);
            piece.sprite = nullptr;
            ++head_;
            continue;
        }
        const float t = clamp01(float(piece.elapsed / double(kFallTime)));
        const brio::Vec2 along = piece.from + (piece.to - piece.from) * t;
        sprite->setPosition(along.x, along.y + piece.height * 4 * t * (1 - t));
        if (piece.turning) {
            piece.turning = piece.elapsed < double(kTurnTime) - kTimeEps;
            const float u = piece.turning ? clamp01(float(piece.elapsed / double(kTurnTime))) : 1;
            sprite->setRotation(u == 1 ? piece.turnTo : piece.turnFrom + (piece.turnTo - piece.turnFrom) * u);
        }
        if (!sprite->isVisible()) continue;
        if (belowScreen(toWorldOf(sprite->parent()), sprite->position(), piece.reach))
            sprite->setVisible(false);
    }
    // Squeezed out once the finished ones are half of the array: each piece is moved at most once.
    if (head_ > 0 && head_ * 2 >= pieces_.size()) {
        pieces_.erase(pieces_.begin(), pieces_.begin() + std::ptrdiff_t(head_));
        head_ = 0;
    }
}
