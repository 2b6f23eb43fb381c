// Render targets.
//
// Orientation: the device draws into a target with y up, and a target texture, like every
// texture, has v = 0 at its top row (the row with the highest y). Reading back gives the top row
// first. So the target's sprite shows the texture unflipped and the picture is upright on screen.
//
// Alpha: what is drawn into a target with the usual blend functions is stored multiplied by its
// alpha, so the sprite draws it with BlendFunc::premultiplied() and readImage() divides it out.
#include "brio/render_target.h"

#include "brio/director.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace brio {

namespace {

constexpr const char* kTag = "render-target";

RenderDevice* currentDevice() {
    Renderer* r = Director::instance().renderer();
    return r ? r->device() : nullptr;
}

// An Image holds straight alpha.
void unpremultiply(Image& img) {
    for (size_t i = 0; i + 3 < img.pixels.size(); i += 4) {
        const unsigned a = img.pixels[i + 3];
        if (a == 0 || a == 255) continue;
        for (size_t k = 0; k < 3; ++k)
            img.pixels[i + k] = uint8_t(std::min(255u, (img.pixels[i + k] * 255u + a / 2) / a));
    }
}

// ---- a minimal PNG writer, used when no codec is installed -------------------------------------
// Uncompressed ("stored") deflate blocks: large files, but always a valid PNG of the right size.

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void chunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

bool writePlainPng(const std::string& path, const Image& img) {
    if (!img.valid()) return false;
    std::vector<uint8_t> raw; // filter byte 0, then the row
    size_t rowBytes = size_t(img.width) * 4;
    raw.reserve((rowBytes + 1) * img.height);
    for (int y = 0; y < img.height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), img.pixels.begin() + y * rowBytes, img.pixels.begin() + (y + 1) * rowBytes);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t pos = 0; pos < raw.size() || pos == 0;) {
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
        if (last) break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, uint32_t(img.width));
    put32(ihdr, uint32_t(img.height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace

RenderTarget::RenderTarget() = default;

Ptr<RenderTarget> RenderTarget::create(int w, int h) {
    auto rt = make<RenderTarget>();
    rt->w_ = std::max(1, w);
    rt->h_ = std::max(1, h);
    if (RenderDevice* dev = currentDevice()) {
        rt->tex_ = dev->createTarget(rt->w_, rt->h_);
        if (!rt->tex_)
            logOnce("render target create", LogLevel::Error, kTag,
                    "the device could not make a " + std::to_string(rt->w_) + "x" + std::to_string(rt->h_) +
                        " target; it keeps its size and draws nothing");
    }
    if (!rt->tex_) rt->tex_ = make<Texture>(nullptr, rt->w_, rt->h_, true);
    rt->tex_->name = "<render target>";
    rt->sprite_ = Sprite::createWithTexture(rt->tex_.get());
    // What was drawn into the target with alpha blending is already multiplied by its alpha.
    rt->sprite_->setBlendFunc(BlendFunc::premultiplied());
    rt->sprite_->setAnchorPoint({0.5f, 0.5f});
    rt->sprite_->setPosition(rt->w_ * 0.5f, rt->h_ * 0.5f);
    rt->setContentSize(Size(float(rt->w_), float(rt->h_)));
    rt->setAnchorPoint({0.5f, 0.5f});
    return rt;
}

void RenderTarget::begin() {
    if (began_) return;
    began_ = true;
    Renderer* r = Director::instance().renderer();
    if (!r || !r->device() || tex_->device() != r->device()) return;
    r->flush(); // what was queued before belongs to the previous target
    previous_ = r->device()->target();
    prevProjX_ = r->projX();
    prevProjY_ = r->projY();
    r->device()->setTarget(tex_.get());
    r->setProjection(1, 1);
}

void RenderTarget::end() {
    if (!began_) return;
    began_ = false;
    Renderer* r = Director::instance().renderer();
    if (!r || !r->device() || tex_->device() != r->device()) return;
    r->flush();
    r->device()->setTarget(previous_);
    r->setProjection(prevProjX_, prevProjY_);
    previous_ = nullptr;
}

void RenderTarget::beginWithClear(Color4B c) {
    begin();
    Renderer* r = Director::instance().renderer();
    if (r && r->device() && tex_->device() == r->device()) {
        r->device()->clear(c);
        if (c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0)
            tex_->clearedTransparent();
        else
            tex_->drawnKnown = false;
    }
}

void RenderTarget::clear(Color4B c) {
    bool wasBegun = began_;
    beginWithClear(c);
    if (!wasBegun) end();
}

void RenderTarget::drawNode(Node* n) {
    if (!n) return;
    Renderer* r = Director::instance().renderer();
    // A texture of no device or of another one cannot be bound: drawing would go to the screen.
    if (!r || !r->device() || tex_->device() != r->device()) return;
    bool wasBegun = began_;
    begin();
    Director::instance().visitInto(n, *r);
    if (!wasBegun) end();
}

Image RenderTarget::readImage() {
    Image img;
    Renderer* r = Director::instance().renderer();
    RenderDevice* dev = r ? r->device() : nullptr;
    if (dev && tex_->device() == dev) {
        r->flush();
        Texture* before = dev->target();
        dev->setTarget(tex_.get());
        bool ok = dev->readPixels(img);
        dev->setTarget(before);
        if (ok && img.valid() && img.width == w_ && img.height == h_) {
            unpremultiply(img);
            return img;
        }
        logOnce("render target read", LogLevel::Warn, kTag, "could not read a render target back");
    }
    img.width = w_;
    img.height = h_;
    img.pixels.assign(size_t(w_) * h_ * 4, 0);
    return img;
}

bool RenderTarget::savePng(const std::string& path) {
    Image img = readImage();
    bool ok = false;
    if (ImageCodec* codec = imageCodec())
        ok = codec->savePng(path, img);
    else
        ok = writePlainPng(path, img);
    if (!ok) logOnce("render target save " + path, LogLevel::Error, kTag, "could not write " + path);
    return ok;
}

void RenderTarget::visit(Renderer& r, const Affine& parentToTarget, bool parentDirty) {
    // Never draw the target into itself (visited while its own texture is the target).
    if (began_) return;
    Node::visit(r, parentToTarget, parentDirty);
}

void RenderTarget::draw(Renderer& r, const Affine& nodeToTarget) {
    // The sprite is not a child, so that it can also be put anywhere in the scene on its own.
    if (!sprite_->parent()) sprite_->visit(r, nodeToTarget, true);
}

} // namespace brio
