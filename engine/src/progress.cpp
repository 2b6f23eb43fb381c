// The bar-type progress bar: shows the part of its sprite that the percentage uncovers.
#include "brio/progress.h"

#include <algorithm>

namespace brio {

ProgressBar::ProgressBar() {
    anchor_ = {0.5f, 0.5f};
}

Ptr<ProgressBar> ProgressBar::create(Sprite* sprite) {
    auto bar = make<ProgressBar>();
    bar->sprite_ = sprite;
    if (sprite) {
        bar->setContentSize(sprite->contentSize());
        bar->opacity_ = sprite->opacity();
        bar->color_ = sprite->color();
    }
    return bar;
}

void ProgressBar::setPercentage(float p) {
    // NaN falls to 0 rather than poisoning the rectangle.
    percent_ = p > 0 ? std::min(p, 100.f) : 0.f;
}

// Along an axis whose change rate is 1 the shown length is the percentage of the whole; with rate
// 0 it is always whole. The midpoint is the fixed point of the growth: 0 grows away from the low
// edge, 1 from the high edge, 0.5 from the centre outwards.
Rect ProgressBar::visibleRect() const {
    float p = percent_ / 100.f;
    auto axis = [p](float mid, float rate, float full, float& lo, float& len) {
        float m = std::clamp(mid, 0.f, 1.f);
        float r = std::clamp(rate, 0.f, 1.f);
        float frac = 1 - r * (1 - p);
        lo = m * (1 - frac) * full;
        len = frac * full;
    };
    float x, w, y, h;
    axis(midpoint_.x, rate_.x, size_.width, x, w);
    axis(midpoint_.y, rate_.y, size_.height, y, h);
    return {x, y, w, h};
}

void ProgressBar::draw(Renderer& r, const Affine& nodeToTarget) {
    if (!sprite_ || !sprite_->texture() || sprite_->opacity() == 0) return;
    Texture* tex = sprite_->texture();
    Rect vis = visibleRect();
    if (vis.empty() || size_.width <= 0 || size_.height <= 0 || tex->width() <= 0 || tex->height() <= 0)
        return;

    // Node space has y up; texture rows count down from the top of the sprite's rectangle.
    Rect tr = sprite_->textureRect();
    float fx0 = vis.minX() / size_.width, fx1 = vis.maxX() / size_.width;
    float fy0 = vis.minY() / size_.height, fy1 = vis.maxY() / size_.height;
    if (sprite_->flippedX()) {
        fx0 = 1 - fx0;
        fx1 = 1 - fx1;
    }
    if (sprite_->flippedY()) {
        fy0 = 1 - fy0;
        fy1 = 1 - fy1;
    }
    const float tw = float(tex->width()), th = float(tex->height());
    const float uv[4] = {
        (tr.minX() + fx0 * tr.size.width) / tw,        // left edge
        (tr.minY() + (1 - fy1) * tr.size.height) / th, // top edge
        (tr.minX() + fx1 * tr.size.width) / tw,        // right edge
        (tr.minY() + (1 - fy0) * tr.size.height) / th, // bottom edge
    };

    const Vec2 local[4] = {{vis.minX(), vis.minY()},
                           {vis.maxX(), vis.minY()},
                           {vis.maxX(), vis.maxY()},
                           {vis.minX(), vis.maxY()}};
    Vec2 corners[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 d = nodeToTarget.apply(local[i]);
        corners[i] = {d.x * r.projX(), d.y * r.projY()};
    }
    Color3B c = sprite_->color();
    r.quad(tex, sprite_->blendFunc(), corners, uv, {c.r, c.g, c.b, sprite_->opacity()});
}

void ProgressBar::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    if (sprite_) sprite_->setOpacity(o);
}

void ProgressBar::setColor(Color3B c) {
    Node::setColor(c);
    if (sprite_) sprite_->setColor(c);
}

} // namespace brio
