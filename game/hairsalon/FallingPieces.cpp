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
// `stretch` is how far up the screen a unit of the holder reaches at most: the length of the
// transform's column (b, d).
bool belowScreen(const brio::Affine& toWorld, float stretch, brio::Vec2 p, float reach) {
    const float top = toWorld.b * p.x + toWorld.d * p.y + toWorld.ty + reach * stretch;
    return top < 0;
}

// The lane of a holder's pieces, const or not; nullptr while it has had none.
template <class Lanes> auto laneOf(Lanes& lanes, const brio::Node* holder) -> decltype(&lanes[0]) {
    for (auto& lane : lanes)
        if (lane.holder == holder) return &lane;
    return nullptr;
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

FallingPieces::Look FallingPieces::lookOf(const brio::Sprite& piece) {
    Look look{};
    look.tex = piece.texture();
    look.blend = piece.blendFunc();
    const brio::Color3B color = piece.color();
    look.color = {color.r, color.g, color.b, piece.opacity()};
    look.size = piece.contentSize();
    look.anchor = piece.anchorPointInPoints();
    look.ignoreAnchor = piece.ignoresAnchorForPosition();
    look.scaleX = piece.scaleX();
    look.scaleY = piece.scaleY();
    const float tw = look.tex ? float(look.tex->width()) : 0, th = look.tex ? float(look.tex->height()) : 0;
    look.drawable = look.tex && look.color.a != 0 && look.size.width > 0 && look.size.height > 0 && tw > 0 &&
                    th > 0 && look.scaleX != 0 && look.scaleY != 0;
    if (!look.drawable) return look;
    const brio::Rect rect = piece.textureRect();
    const float uv[4] = {rect.minX() / tw, rect.minY() / th, rect.maxX() / tw, rect.maxY() / th};
    std::copy_n(uv, 4, look.uv);
    if (piece.flippedX()) std::swap(look.uv[0], look.uv[2]);
    if (piece.flippedY()) std::swap(look.uv[1], look.uv[3]);
    return look;
}

int FallingPieces::count() const {
    size_t n = 0;
    for (const Lane& lane : lanes_)
        n += lane.pieces.size() - lane.head;
    return int(n);
}

void FallingPieces::draw(const brio::Node* holder, brio::Renderer& r,
                         const brio::Affine& holderToTarget) const {
    const Lane* lane = laneOf(lanes_, holder);
    if (!lane) return;
    const float targetW = float(r.device()->targetWidth()), targetH = float(r.device()->targetHeight());
    const float projX = r.projX(), projY = r.projY();
    for (size_t i = lane->head; i < lane->pieces.size(); ++i) {
        const Piece& piece = lane->pieces[i];
        const Look& look = piece.look;
        if (!piece.visible || !look.drawable) continue;
        // The piece's transform to its holder, term by term as the node forms it, so that the
        // corners come out as the sprite's own drawing gives them.
        const brio::Vec2 ap = look.anchor;
        brio::Affine m;
        m.a = piece.cosine * look.scaleX;
        m.b = -piece.sine * look.scaleX;
        m.c = piece.sine * look.scaleY;
        m.d = piece.cosine * look.scaleY;
        m.tx = piece.position.x - (m.a * ap.x + m.c * ap.y);
        m.ty = piece.position.y - (m.b * ap.x + m.d * ap.y);
        const brio::Affine toTarget = holderToTarget * m;
        // The corners (0, 0), (w, 0), (w, h), (0, h) through it, the sums in the order the
        // transform's own apply makes them (a term of a zero coordinate adds nothing), then to
        // target pixels.
        const float aw = toTarget.a * look.size.width, bw = toTarget.b * look.size.width;
        const float ch = toTarget.c * look.size.height, dh = toTarget.d * look.size.height;
        const brio::Vec2 corners[4] = {{toTarget.tx * projX, toTarget.ty * projY},
                                       {(aw + toTarget.tx) * projX, (bw + toTarget.ty) * projY},
                                       {(aw + ch + toTarget.tx) * projX, (bw + dh + toTarget.ty) * projY},
                                       {(ch + toTarget.tx) * projX, (dh + toTarget.ty) * projY}};
        const float x0 = std::min({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
        const float x1 = std::max({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
        const float y0 = std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
        const float y1 = std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
        // Wholly outside the target: nothing of it shows. A piece with a size and a scale on both
        // axes has an area, so no other test is needed.
        if (x1 <= 0 || y1 <= 0 || x0 >= targetW || y0 >= targetH) continue;
        r.quad(look.tex, look.blend, corners, look.uv, look.color);
    }
}

void FallingPieces::add(brio::Sprite* piece, float fall, float height, float turn) {
    const brio::Node* holder = piece->parent();
    Lane* lane = laneOf(lanes_, holder);
    if (!lane) {
        lane = &lanes_.emplace_back(Lane{holder, {}});
        // Room for a busy cut at once: growing the array would copy every falling piece in one frame.
        lane->pieces.reserve(kRoom);
    }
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
                reach,
                lookOf(*piece)};
    // Where the node places its anchor: a sprite that ignores the anchor for its position is moved
    // by it.
    added.position = added.look.ignoreAnchor ? from + added.look.anchor : from;
    added.visible = piece->isVisible();
    added.turnedTo = turnFrom;
    turnOf(turnFrom, added.cosine, added.sine);
    lane->pieces.push_back(std::move(added));
}

void FallingPieces::step(float dt) {
    for (Lane& lane : lanes_)
        stepLane(lane, dt);
}

void FallingPieces::stepLane(Lane& lane, float dt) {
    if (lane.head == lane.pieces.size()) return;
    // The holder's transform to the screen, worked out once a step, through a piece: the holder
    // is only named by the lane, not held.
    const brio::Node* holder = lane.pieces[lane.head].sprite->parent();
    const brio::Affine toWorld = holder ? holder->nodeToWorld() : brio::Affine{};
    const float stretch = std::sqrt(toWorld.b * toWorld.b + toWorld.d * toWorld.d);
    for (size_t i = lane.head; i < lane.pieces.size(); ++i) {
        Piece& piece = lane.pieces[i];
        brio::Sprite* sprite = piece.sprite.get();
        piece.elapsed += dt;
        if (piece.elapsed >= double(kFallTime) - kTimeEps) {
            sprite->removeFromParent(true);
            piece.sprite = nullptr;
            ++lane.head;
            continue;
        }
        const float t = clamp01(float(piece.elapsed / double(kFallTime)));
        const brio::Vec2 along = piece.from + (piece.to - piece.from) * t;
        const brio::Vec2 at{along.x, along.y + piece.height * 4 * t * (1 - t)};
        sprite->setPosition(at.x, at.y);
        piece.position = piece.look.ignoreAnchor ? at + piece.look.anchor : at;
        if (piece.turning) {
            piece.turning = piece.elapsed < double(kTurnTime) - kTimeEps;
            const float u = piece.turning ? clamp01(float(piece.elapsed / double(kTurnTime))) : 1;
            sprite->setRotation(u == 1 ? piece.turnTo : piece.turnFrom + (piece.turnTo - piece.turnFrom) * u);
        }
        if (!piece.visible) continue;
        if (belowScreen(toWorld, stretch, at, piece.reach)) {
            sprite->setVisible(false);
            piece.visible = false;
            continue;
        }
        // The turn's sine and cosine only for drawing: a hidden piece is never drawn again.
        if (sprite->rotation() != piece.turnedTo) {
            piece.turnedTo = sprite->rotation();
            turnOf(piece.turnedTo, piece.cosine, piece.sine);
        }
    }
    // Squeezed out once the finished ones are half of the array: each piece is moved at most once.
    if (lane.head > 0 && lane.head * 2 >= lane.pieces.size()) {
        lane.pieces.erase(lane.pieces.begin(), lane.pieces.begin() + std::ptrdiff_t(lane.head));
        lane.head = 0;
    }
}
