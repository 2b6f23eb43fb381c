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
    // Nothing times the factor of the source plus the destination as it was: no pixel changes.
    if (tex->blank && (blend.dst == BlendFactor::OneMinusSrcAlpha || blend.dst == BlendFactor::One)) return;
    float mapped[4];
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
    dev_->stats.pixels += fillOf(corners, float(dev_->targetWidth()), float(dev_->targetHeight()));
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
