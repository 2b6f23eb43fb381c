// StraightDraw (straight_draw.h): no benchmark of its own; bench_screens.cpp measures with it.
#include "straight_draw.h"

#include "brio/director.h"
#include "brio_sdl/render_device.h"

#include <cmath>
#include <numbers>
#include <utility>

using namespace brio;

StraightDraw::StraightDraw(SdlRenderDevice& device) : device_(device), raw_(device) {}

Texture* StraightDraw::own(Texture* t) {
    if (!t->page() || t->name.empty()) return t;
    auto it = files_.find(t->name);
    if (it == files_.end()) {
        Ptr<Texture> loaded;
        Image img;
        const std::string path = FileUtils::instance().fullPath(t->name);
        if (!path.empty() && imageCodec() && imageCodec()->load(path, img))
            loaded = device_.createTexture(img);
        it = files_.emplace(t->name, loaded).first;
    }
    // An image whose file cannot be read stays the region (capture draws it from its page).
    return it->second ? it->second.get() : t;
}

void StraightDraw::capture() {
    Renderer* renderer = Director::instance().renderer();
    if (!renderer) return;
    quads_.clear();
    renderer->onQuad = [&](Texture* tex, BlendFunc blend, const Vec2 corners[4], const float uv[4],
                           Color4B c) {
        Quad q{own(tex), blend == BlendFunc::additive(), {}, {uv[0], uv[1], uv[2], uv[3]}, c};
        if (Texture* page = q.tex->page()) {
            // No file of its own: drawn from its page, its coordinates made the page's.
            const float pw = float(page->width()), ph = float(page->height());
            for (int i : {0, 2})
                q.uv[i] = (float(q.tex->regionX()) + q.uv[i] * float(q.tex->width())) / pw;
            for (int i : {1, 3})
                q.uv[i] = (float(q.tex->regionY()) + q.uv[i] * float(q.tex->height())) / ph;
            q.tex = page;
        }
        std::copy(corners, corners + 4, q.corners);
        quads_.push_back(std::move(q));
    };
    Director::instance().drawFrame();
    renderer->onQuad = nullptr;
}

RawQuads::Copy StraightDraw::copyOf(Texture* tex, float texW, float texH, const Vec2 c[4], const float uv[4],
                                    Color4B color, bool additive, float targetH) {
    // The quad's own axes: x from bottom-left to bottom-right, y from bottom-left to top-left.
    Vec2 ex{c[1].x - c[0].x, c[1].y - c[0].y};
    const Vec2 ey{c[3].x - c[0].x, c[3].y - c[0].y};
    bool flipX = uv[0] > uv[2], flipY = uv[1] > uv[3];
    // A mirrored quad is the upright one turned, its picture flipped.
    if (ex.x * ey.y - ex.y * ey.x < 0) {
        ex = {-ex.x, -ex.y};
        flipX = !flipX;
    }
    const float w = std::hypot(ex.x, ex.y), h = std::hypot(ey.x, ey.y);
    const float cx = (c[0].x + c[2].x) / 2, cy = targetH - (c[0].y + c[2].y) / 2;
    const float u0 = std::min(uv[0], uv[2]), u1 = std::max(uv[0], uv[2]);
    const float v0 = std::min(uv[1], uv[3]), v1 = std::max(uv[1], uv[3]);
    // Counter-clockwise with y up is clockwise on the screen with y down, with the sign turned.
    const double angle = -std::atan2(double(ex.y), double(ex.x)) * 180 / std::numbers::pi;
    return {
        tex,   u0 * texW, v0 * texH, (u1 - u0) * texW, (v1 - v0) * texH, cx - w / 2, cy - h / 2, w, h, angle,
        flipX, flipY,     color,     additive};
}

void StraightDraw::draw() {
    const float targetH = float(device_.targetHeight());
    copies_.clear();
    for (const Quad& q : quads_)
        copies_.push_back(copyOf(q.tex.get(), float(q.tex->width()), float(q.tex->height()), q.corners, q.uv,
                                 q.color, q.additive, targetH));
    raw_.copies(copies_);
}
