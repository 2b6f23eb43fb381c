#include "hairsalon/FallingPieces.h"

#include <algorithm>
#include <cmath>

namespace {

// As the actions' clocks: a step this close to its end counts as the end, so 3 s at 60 frames a
// second is 180 frames, never 181.
constexpr float kTimeEps = 1e-4f;
constexpr float kPi = 3.14159265358979323846f;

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

// A turn as the node works it out (degrees, clockwise).
void turnOf(float degrees, float& cosine, float& sine) {
    const float rad = degrees * (kPi / 180.0f);
    cosine = std::cos(rad);
    sine = std::sin(rad);
}

} // namespace

brio::Ptr<PieceHolder> PieceHolder::create(const FallingPieces& pieces) {
    brio::Ptr<PieceHolder> holder = brio::make<PieceHolder>();
    holder->pieces_ = &pieces;
    holder->setVisitedChildren(0); // drawn here, below
    return holder;
}

void PieceHolder::draw(brio::Renderer& r, const brio::Affine& nodeToTarget) {
    pieces_->draw(this, r, nodeToTarget);
}

void FallingPieces::draw(const brio::Node* holder, brio::Renderer& r,
                         const brio::Affine& holderToTarget) const {
    const float targetW = float(r.device()->targetWidth()), targetH = float(r.device()->targetHeight());
    const float projX = r.projX(), projY = r.projY();
    for (size_t i = head_; i < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        const brio::Sprite* sprite = piece.sprite.get();
        if (sprite->parent() != holder || !sprite->isVisible()) continue;
        brio::Texture* tex = sprite->texture();
        const brio::Size size = sprite->contentSize();
        const float sx = sprite->scaleX(), sy = sprite->scaleY();
        if (!tex || sprite->opacity() == 0 || size.width <= 0 || size.height <= 0 || sx == 0 || sy == 0)
            continue;
        const float tw = float(tex->width()), th = float(tex->height());
        if (tw <= 0 || th <= 0) continue;
        // The piece's transform to its holder, term by term as the node forms it, so that the
        // corners come out as the sprite's own drawing gives them.
        const brio::Vec2 ap = sprite->anchorPointInPoints();
        brio::Affine m;
        m.a = piece.cosine * sx;
        m.b = -piece.sine * sx;
        m.c = piece.sine * sy;
        m.d = piece.cosine * sy;
        const brio::Vec2 pos =
            sprite->ignoresAnchorForPosition() ? sprite->position() + ap : sprite->position();
        m.tx = pos.x - (m.a * ap.x + m.c * ap.y);
        m.ty = pos.y - (m.b * ap.x + m.d * ap.y);
        const brio::Affine toTarget = holderToTarget * m;
        const brio::Vec2 local[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
        brio::Vec2 corners[4];
        float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        for (int k = 0; k < 4; ++k) {
            const brio::Vec2 p = toTarget.apply(local[k]);
            corners[k] = {p.x * projX, p.y * projY};
            x0 = k == 0 ? corners[k].x : std::min(x0, corners[k].x);
            x1 = k == 0 ? corners[k].x : std::max(x1, corners[k].x);
            y0 = k == 0 ? corners[k].y : std::min(y0, corners[k].y);
            y1 = k == 0 ? corners[k].y : std::max(y1, corners[k].y);
        }
        // Wholly outside the target: nothing of it shows. A piece with a size and a scale on both
        // axes has an area, so no other test is needed.
        if (x1 <= 0 || y1 <= 0 || x0 >= targetW || y0 >= targetH) continue;
        const brio::Rect rect = sprite->textureRect();
        float uv[4] = {rect.minX() / tw, rect.minY() / th, rect.maxX() / tw, rect.maxY() / th};
        if (sprite->flippedX()) std::swap(uv[0], uv[2]);
        if (sprite->flippedY()) std::swap(uv[1], uv[3]);
        const brio::Color3B color = sprite->color();
        r.quad(tex, sprite->blendFunc(), corners, uv, {color.r, color.g, color.b, sprite->opacity()});
    }
}

void FallingPieces::add(brio::Sprite* piece, float fall, float height, float turn) {
    const brio::Vec2 from = piece->position();
    const float turnFrom = piece->rotation();
    const brio::Size size = piece->contentSize();
    const float reach = std::hypot(size.width * piece->scaleX(), size.height * piece->scaleY());
    Piece added{brio::Ptr<brio::Sprite>(piece),
                from,
                from + brio::Vec2{0, fall},
                height,
                turnFrom,
                turnFrom + turn,
                reach};
    turnOf(turnFrom, added.cosine, added.sine);
    pieces_.push_back(std::move(added));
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
            turnOf(sprite->rotation(), piece.cosine, piece.sine);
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
