// Images, textures, the quad batcher and the null device.
#include "brio/render.h"

#include <algorithm>
#include <cmath>

namespace brio {

// ---- Image ------------------------------------------------------------------------------------

Color4B Image::at(int x, int y) const {
    if (!valid() || x < 0 || y < 0 || x >= width || y >= height) return {};
    const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::set(int x, int y, Color4B c) {
    if (!valid() || x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// ---- codec ------------------------------------------------------------------------------------

namespace {
ImageCodec* gCodec = nullptr;
}

bool ImageCodec::readSize(const std::string& path, int& w, int& h) {
    Image img;
    if (!load(path, img) || !img.valid()) return false;
    w = img.width;
    h = img.height;
    return true;
}

void setImageCodec(ImageCodec* codec) {
    gCodec = codec;
}
ImageCodec* imageCodec() {
    return gCodec;
}

// ---- Texture ----------------------------------------------------------------------------------

Texture::~Texture() {
    if (device_ && !page_) device_->destroyTexture(*this);
}

Ptr<Texture> Texture::makeRegion(Texture* page, int x, int y, int w, int h) {
    if (!page) return nullptr;
    Ptr<Texture> t = make<Texture>(page->device(), w, h, false);
    t->page_ = page;
    t->regionX_ = x;
    t->regionY_ = y;
    return t;
}

// ---- Renderer ---------------------------------------------------------------------------------

void Renderer::quad(Texture* tex, BlendFunc blend, const Vec2 corners[4], const float uv[4], Color4B color) {
    if (!dev_) return;
    if (!tex) tex = whiteTexture();
    if (onQuad) onQuad(tex, blend, corners, uv, color);
    if (!tex->cells.empty() && quadByCells(tex, blend, corners, uv, color)) return;
    submit(tex, blend, corners, uv, color);
}

bool Renderer::quadByCells(Texture* tex, BlendFunc blend, const Vec2 c[4], const float uv[4], Color4B color) {
    // Only where a transparent texel leaves the destination as it was.
    if (blend.dst != BlendFactor::OneMinusSrcAlpha && blend.dst != BlendFactor::One) return false;
    // A cell's size in texture coordinates; the last of a row or column may be cut short.
    const float cw = float(Texture::kCell) / float(tex->width()),
                ch = float(Texture::kCell) / float(tex->height());
    // Only a parallelogram (an upright, turned or skewed sprite) maps its texture linearly.
    if (std::fabs(c[0].x + c[2].x - c[1].x - c[3].x) > 0.01f ||
        std::fabs(c[0].y + c[2].y - c[1].y - c[3].y) > 0.01f)
        return false;
    Vec2 part[4];
    float partUv[4];
    for (int y = 0; y < tex->cellsY; ++y) {
        for (int x = 0; x < tex->cellsX;) {
            if (!tex->cells[size_t(y) * tex->cellsX + x]) {
                ++x;
                continue;
            }
            int end = x + 1; // a run of showing cells is one quad
            while (end < tex->cellsX && tex->cells[size_t(y) * tex->cellsX + end])
                ++end;
            if (subQuad(c, uv, float(x) * cw, std::min(1.f, float(end) * cw), float(y) * ch,
                        std::min(1.f, float(y + 1) * ch), part, partUv))
                submit(tex, blend, part, partUv, color);
            x = end;
        }
    }
    return true;
}

void Texture::findShowingCells(const Image& img) {
    cells.clear();
    cellsX = cellsY = 0;
    if (!img.valid() || std::max(img.width, img.height) < 8 * kCell) return;
    const int nx = (img.width + kCell - 1) / kCell, ny = (img.height + kCell - 1) / kCell;
    std::vector<bool> showing(size_t(nx) * ny, false);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (img.pixels[(size_t(y) * img.width + x) * 4 + 3] == 0) continue;
            // The pixel and its neighbours, which the filtering blends it into.
            for (int cy = std::max(0, y - 1) / kCell; cy <= std::min(img.height - 1, y + 1) / kCell; ++cy)
                for (int cx = std::max(0, x - 1) / kCell; cx <= std::min(img.width - 1, x + 1) / kCell; ++cx)
                    showing[size_t(cy) * nx + cx] = true;
        }
    const long shown = std::count(showing.begin(), showing.end(), true);
    if (shown * 2 > long(showing.size())) return; // mostly showing: one quad is cheaper
    cells = std::move(showing);
    cellsX = nx;
    cellsY = ny;
}

void Renderer::submit(Texture* tex, BlendFunc blend, const Vec2 corners[4], const float uv[4],
                      Color4B color) {
    float mapped[4];
    Vec2 cropped[4];
    // A transparent texel adds nothing times the source's factor to the destination as it was:
    // where a target holds nothing, drawing it changes no pixel.
    if (tex->drawnKnown && (blend.dst == BlendFactor::OneMinusSrcAlpha || blend.dst == BlendFactor::One)) {
        if (tex->blank()) return;
        if (dev_->drawsPiecesSeamlessly()) {
            if (!cropToDrawn(*tex, corners, uv, cropped, mapped)) return;
            corners = cropped;
            uv = mapped;
        }
    }
    if (Texture* page = tex->page()) {
        // An atlas region: its coordinates become the page's, and the page is what batches.
        const float pw = float(page->width()), ph = float(page->height());
        const float x0 = float(tex->regionX()), y0 = float(tex->regionY());
        const float w = float(tex->width()), h = float(tex->height());
        mapped[0] = (x0 + uv[0] * w) / pw;
        mapped[1] = (y0 + uv[1] * h) / ph;
        mapped[2] = (x0 + uv[2] * w) / pw;
        mapped[3] = (y0 + uv[3] * h) / ph;
        uv = mapped;
        tex = page;
    }
    const float tw = float(dev_->targetWidth()), th = float(dev_->targetHeight());
    dev_->stats.pixels += fillOf(corners, tw, th);
    if (Texture* into = dev_->target(); into && into->drawnKnown) {
        // What it covers, a pixel wider for the filtering at its edges, within the target.
        const float x0 = std::min({corners[0].x, corners[1].x, corners[2].x, corners[3].x}) - 1,
                    x1 = std::max({corners[0].x, corners[1].x, corners[2].x, corners[3].x}) + 1;
        const float y0 = std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y}) - 1,
                    y1 = std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y}) + 1;
        const bool empty = into->blank();
        into->drawnX0 = std::max(0.f, empty ? x0 : std::min(into->drawnX0, x0));
        into->drawnY0 = std::max(0.f, empty ? y0 : std::min(into->drawnY0, y0));
        into->drawnX1 = std::min(tw, empty ? x1 : std::max(into->drawnX1, x1));
        into->drawnY1 = std::min(th, empty ? y1 : std::max(into->drawnY1, y1));
    }
    if (!verts_.empty() && (tex != batchTex_ || !(blend == batchBlend_))) flush();
    batchTex_ = tex;
    batchBlend_ = blend;
    // Corners are bl, br, tr, tl with y up; v = 0 is the top row of the image, so the bottom
    // corners take v1 and the top corners v0.
    const float u0 = uv[0], v0 = uv[1], u1 = uv[2], v1 = uv[3];
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v1, v1, v0, v0};
    for (int i = 0; i < 4; ++i)
        verts_.push_back({corners[i].x, corners[i].y, us[i], vs[i], color.r, color.g, color.b, color.a});
}

bool Renderer::culled(const Vec2 c[4]) const {
    if (!dev_) return true;
    // Twice the area of the quad (two triangles); zero when scaled to nothing on either axis.
    const float area = (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[2].x - c[0].x) * (c[1].y - c[0].y) +
                       (c[2].x - c[0].x) * (c[3].y - c[0].y) - (c[3].x - c[0].x) * (c[2].y - c[0].y);
    if (area == 0) return true;
    const float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}),
                x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    const float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
                y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return x1 <= 0 || y1 <= 0 || x0 >= float(dev_->targetWidth()) || y0 >= float(dev_->targetHeight());
}

bool Renderer::subQuad(const Vec2 c[4], const float uv[4], float ua, float ub, float va, float vb,
                       Vec2 out[4], float outUv[4]) {
    // Only a parallelogram (an upright, turned or skewed sprite) maps its texture linearly.
    const Vec2 skew{c[0].x + c[2].x - c[1].x - c[3].x, c[0].y + c[2].y - c[1].y - c[3].y};
    const float u0 = uv[0], v0 = uv[1], u1 = uv[2], v1 = uv[3];
    auto keep = [&] {
        std::copy_n(c, 4, out);
        std::copy_n(uv, 4, outUv);
        return true;
    };
    if (std::fabs(skew.x) > 0.01f || std::fabs(skew.y) > 0.01f || u1 == u0 || v1 == v0) return keep();
    // The box in the quad's own coordinates: s from its left side to its right, t from its
    // bottom (v1) to its top (v0).
    const float sa = (ua - u0) / (u1 - u0), sb = (ub - u0) / (u1 - u0);
    const float ta = (va - v1) / (v0 - v1), tb = (vb - v1) / (v0 - v1);
    const float s0 = std::clamp(std::min(sa, sb), 0.f, 1.f), s1 = std::clamp(std::max(sa, sb), 0.f, 1.f);
    const float t0 = std::clamp(std::min(ta, tb), 0.f, 1.f), t1 = std::clamp(std::max(ta, tb), 0.f, 1.f);
    if (!(s1 > s0 && t1 > t0)) return false; // the quad shows none of the box
    if (s0 == 0 && s1 == 1 && t0 == 0 && t1 == 1) return keep();
    const Vec2 along{c[1].x - c[0].x, c[1].y - c[0].y}, up{c[3].x - c[0].x, c[3].y - c[0].y};
    auto at = [&](float s, float t) {
        return Vec2{c[0].x + s * along.x + t * up.x, c[0].y + s * along.y + t * up.y};
    };
    out[0] = at(s0, t0);
    out[1] = at(s1, t0);
    out[2] = at(s1, t1);
    out[3] = at(s0, t1);
    outUv[0] = u0 + s0 * (u1 - u0);
    outUv[2] = u0 + s1 * (u1 - u0);
    outUv[3] = v1 + t0 * (v0 - v1);
    outUv[1] = v1 + t1 * (v0 - v1);
    return true;
}

bool Renderer::cropToDrawn(const Texture& t, const Vec2 c[4], const float uv[4], Vec2 out[4],
                           float outUv[4]) {
    // The box is in target pixels with y up; v = 0 is the top row, the highest y.
    const float w = float(t.width()), h = float(t.height());
    return subQuad(c, uv, t.drawnX0 / w, t.drawnX1 / w, (h - t.drawnY1) / h, (h - t.drawnY0) / h, out, outUv);
}

double Renderer::fillOf(const Vec2 c[4], float tw, float th) {
    // The quad's area, scaled by the share of its bounding box inside the target: exact for the
    // upright quads nearly everything is, close for turned ones.
    const float area =
        0.5f * std::fabs((c[0].x - c[2].x) * (c[1].y - c[3].y) - (c[1].x - c[3].x) * (c[0].y - c[2].y));
    const float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}),
                x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    const float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
                y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    const float box = (x1 - x0) * (y1 - y0);
    if (!(box > 0)) return 0;
    const float inside = std::max(0.f, std::min(x1, tw) - std::max(x0, 0.f)) *
                         std::max(0.f, std::min(y1, th) - std::max(y0, 0.f));
    return double(area) * double(inside / box);
}

void Renderer::flush() {
    if (verts_.empty()) return;
    if (onBatch) onBatch(batchTex_, batchBlend_, verts_.data(), int(verts_.size() / 4));
    if (dev_) dev_->drawQuads(batchTex_, batchBlend_, verts_.data(), int(verts_.size() / 4));
    verts_.clear(); // keeps its capacity: no allocation in the frames that follow
    batchTex_ = nullptr;
}

Texture* Renderer::whiteTexture() {
    if (!white_) {
        Image img;
        img.width = img.height = 1;
        img.pixels = {255, 255, 255, 255};
        if (dev_) white_ = dev_->createTexture(img);
        if (!white_) white_ = make<Texture>(nullptr, 1, 1, false);
        white_->name = "<white>";
    }
    return white_.get();
}

// ---- the null device --------------------------------------------------------------------------

namespace {

class NullDevice : public RenderDevice {
  public:
    NullDevice(int w, int h) : screenW_(w), screenH_(h) {}
    bool drawsPixels() const override { return false; }
    Ptr<Texture> createTexture(const Image& img) override {
        return make<Texture>(this, img.width, img.height, false);
    }
    Ptr<Texture> createTarget(int w, int h) override { return make<Texture>(this, w, h, true); }
    void destroyTexture(Texture& t) override {
        if (target_ == &t) target_ = nullptr;
    }
    void setTarget(Texture* target) override { target_ = target; }
    Texture* target() const override { return target_; }
    int targetWidth() const override { return target_ ? target_->width() : screenW_; }
    int targetHeight() const override { return target_ ? target_->height() : screenH_; }
    void clear(Color4B) override {}
    void drawQuads(Texture*, BlendFunc, const Vertex*, int quads) override {
        ++stats.drawCalls;
        stats.quads += quads;
    }
    bool readPixels(Image& out) override {
        out.width = targetWidth();
        out.height = targetHeight();
        out.pixels.assign(size_t(out.width > 0 ? out.width : 0) * size_t(out.height > 0 ? out.height : 0) * 4,
                          0);
        return out.valid();
    }
    void present() override {}

  private:
    int screenW_, screenH_;
    Texture* target_ = nullptr;
};

} // namespace

std::unique_ptr<RenderDevice> makeNullDevice(int screenW, int screenH) {
    return std::make_unique<NullDevice>(screenW, screenH);
}

} // namespace brio
