// The render device over SDL_Renderer, with a CPU path for blend modes the renderer lacks.
#include "brio_sdl/render_device.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace brio {

namespace {

constexpr const char* kTag = "sdl-render";

// What the device keeps for one texture.
struct TexData {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    bool target = false;
    // Static textures: the pixels, to composite from, read back when the CPU path first samples
    // the texture.
    // Render targets: the shadow copy the CPU path composites into.
    Image pixels;
    // For targets: whether `pixels` is the same as the texture, or newer than it.
    enum class Shadow : uint8_t { None, Same, Ahead } shadow = Shadow::None;
    // For targets: bumped by every change of the contents; and a straight-alpha copy of them as
    // of `straightVersion`, for showing the target with premultiplied blending on a renderer that
    // only has SDL's built-in modes.
    uint64_t version = 0, straightVersion = 0;
    SDL_Texture* straight = nullptr;
    // Static textures: every pixel fully opaque, so that drawing it unfaded needs no blending.
    bool opaque = false;
};

bool allOpaque(const Image& img) {
    for (size_t i = 3; i < img.pixels.size(); i += 4)
        if (img.pixels[i] != 255) return false;
    return true;
}

TexData* dataOf(Texture* t) {
    return t ? static_cast<TexData*>(t->handle) : nullptr;
}

SDL_BlendFactor sdlFactor(BlendFactor f) {
    switch (f) {
    case BlendFactor::Zero:
        return SDL_BLENDFACTOR_ZERO;
    case BlendFactor::One:
        return SDL_BLENDFACTOR_ONE;
    case BlendFactor::SrcColor:
        return SDL_BLENDFACTOR_SRC_COLOR;
    case BlendFactor::OneMinusSrcColor:
        return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha:
        return SDL_BLENDFACTOR_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha:
        return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstColor:
        return SDL_BLENDFACTOR_DST_COLOR;
    case BlendFactor::OneMinusDstColor:
        return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
    case BlendFactor::DstAlpha:
        return SDL_BLENDFACTOR_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha:
        return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
    }
    return SDL_BLENDFACTOR_ONE;
}

constexpr int kFactors = 10;
int blendIndex(BlendFunc b) {
    return int(b.src) * kFactors + int(b.dst);
}
BlendFunc blendAt(int i) {
    return {BlendFactor(i / kFactors), BlendFactor(i % kFactors)};
}

// The alpha channel's source factor: coverage composes "over" instead of being squared.
BlendFactor alphaSrcFactor(BlendFactor colourSrc) {
    return colourSrc == BlendFactor::SrcAlpha ? BlendFactor::One : colourSrc;
}

float factorValue(BlendFactor f, const float s[4], const float d[4], int ch) {
    switch (f) {
    case BlendFactor::Zero:
        return 0;
    case BlendFactor::One:
        return 1;
    case BlendFactor::SrcColor:
        return s[ch];
    case BlendFactor::OneMinusSrcColor:
        return 1 - s[ch];
    case BlendFactor::SrcAlpha:
        return s[3];
    case BlendFactor::OneMinusSrcAlpha:
        return 1 - s[3];
    case BlendFactor::DstColor:
        return d[ch];
    case BlendFactor::OneMinusDstColor:
        return 1 - d[ch];
    case BlendFactor::DstAlpha:
        return d[3];
    case BlendFactor::OneMinusDstAlpha:
        return 1 - d[3];
    }
    return 1;
}

uint8_t toByte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

struct P2 {
    float x, y;
};

float edge(P2 a, P2 b, P2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Whether samples exactly on the edge a->b belong to the triangle (for one orientation). Of two
// triangles sharing an edge, exactly one owns it, so a diagonal is never drawn twice.
bool ownsEdge(P2 a, P2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    return dy < 0 || (dy == 0 && dx > 0);
}

} // namespace

struct SdlRenderDevice::Impl {
    SDL_Renderer* r = nullptr;
    bool owns = true;
    std::string name;
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    int frameW = 0, frameH = 0;
    float scaleX = 1, scaleY = 1;
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    // Blend functions: the SDL mode and whether the GPU draws it onto a target / onto the screen.
    std::array<SDL_BlendMode, kFactors * kFactors> mode{};
    std::array<bool, kFactors * kFactors> gpuOnTarget{}, gpuOnScreen{};
    std::array<SDL_BlendMode, kFactors * kFactors> screenMode{};
    // Blend functions that leave an opaque target opaque, exactly and with the screen's mode: onto
    // an opaque screen texture (offscreen runs) only colour can change, so the screen's mode does.
    std::array<bool, kFactors * kFactors> keepsOpaque{};
    bool allGpu = true;
    // The screen as a texture (offscreen runs), or null for the window's back buffer.
    TexData screen;
    bool screenTexture = false;
    // With the frame kept in a texture nothing is ever swapped, and a GL driver that queues its
    // work would keep every frame's until something forced it out: present() finishes the frame.
    using GlFinish = void (*)();
    GlFinish glFinish = nullptr;
    bool screenOpaque = false;           // every pixel of the screen texture has alpha 255
    SDL_Texture* screenUpload = nullptr; // streaming texture for the CPU path on the window
    std::unordered_set<Texture*> live;
    std::vector<float> xy;
    std::vector<int> indices;
    std::vector<uint8_t> scratch;
    long long cpuQuads = 0;
    bool blitQuads = false; // the software renderer

    // The target's data: a render target's, the screen texture's, or nullptr for the window.
    TexData* targetData(Texture* t) { return t ? dataOf(t) : (screenTexture ? &screen : nullptr); }

    void bind(TexData* d) { SDL_SetRenderTarget(r, d ? d->tex : nullptr); }

    // Converts straight RGBA bytes to the texture format and uploads them.
    // The whole texture, or the part `rect` (the image's size) of it.
    bool upload(SDL_Texture* tex, const Image& img, const SDL_Rect* rect = nullptr) {
        if (format == SDL_PIXELFORMAT_RGBA32)
            return SDL_UpdateTexture(tex, rect, img.pixels.data(), img.width * 4) == 0;
        scratch.resize(img.pixels.size());
        if (SDL_ConvertPixels(img.width, img.height, SDL_PIXELFORMAT_RGBA32, img.pixels.data(), img.width * 4,
                              format, scratch.data(), img.width * 4) != 0)
            return false;
        return SDL_UpdateTexture(tex, rect, scratch.data(), img.width * 4) == 0;
    }

    // Reads what is bound now, at w x h pixels.
    bool readBound(int w, int h, Image& out) {
        out.width = w;
        out.height = h;
        out.pixels.assign(size_t(w) * h * 4, 0);
        if (w <= 0 || h <= 0) return false;
        if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, out.pixels.data(), w * 4) != 0) {
            logOnce("sdl read pixels", LogLevel::Warn, kTag,
                    std::string("cannot read pixels: ") + SDL_GetError());
            return false;
        }
        return true;
    }

    // Makes the texture hold what the shadow holds, before the GPU uses it.
    void syncToGpu(TexData* d) {
        if (!d || d->shadow != TexData::Shadow::Ahead) return;
        if (!upload(d->tex, d->pixels))
            logOnce("sdl upload shadow", LogLevel::Warn, kTag,
                    std::string("cannot upload: ") + SDL_GetError());
        d->shadow = TexData::Shadow::Same;
    }

    // Makes the shadow hold what the texture holds; `bound` is the target bound now.
    void syncToCpu(TexData* d, TexData* bound) {
        if (d->shadow != TexData::Shadow::None) return;
        if (d != bound) bind(d);
        readBound(d->w, d->h, d->pixels);
        if (d != bound) bind(bound);
        d->shadow = TexData::Shadow::Same;
    }

    // The pixels a texture is sampled from on the CPU path. A static texture keeps no copy of
    // its pixels until the CPU path first needs them; then they are read back once, through a
    // plain copy into a scratch target.
    const Image* sourcePixels(Texture* t, TexData* bound) {
        TexData* d = dataOf(t);
        if (!d) return nullptr;
        if (d->target) {
            syncToCpu(d, bound);
            return &d->pixels;
        }
        if (!d->pixels.valid() && d->tex) {
            SDL_Texture* scratchTarget = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_TARGET, d->w, d->h);
            if (!scratchTarget) return nullptr;
            SDL_SetRenderTarget(r, scratchTarget);
            SDL_SetTextureBlendMode(d->tex, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(d->tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(d->tex, 255);
            SDL_RenderCopy(r, d->tex, nullptr, nullptr);
            readBound(d->w, d->h, d->pixels);
            SDL_DestroyTexture(scratchTarget);
            bind(bound);
        }
        return d->pixels.valid() ? &d->pixels : nullptr;
    }

    void composite(Image& dst, const Image* src, BlendFunc blend, const Vertex* v, int quads, float height,
                   float sx, float sy);

    // The target's contents with straight alpha in a texture of its own, brought up to date.
    SDL_Texture* straightCopy(TexData* t, TexData* bound) {
        if (!t->straight) {
            t->straight = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, t->w, t->h);
            if (!t->straight) return nullptr;
            SDL_SetTextureScaleMode(t->straight, scaleMode);
            t->straightVersion = t->version - 1;
        }
        if (t->straightVersion != t->version) {
            syncToCpu(t, bound);
            straightScratch = t->pixels;
            uint8_t* p = straightScratch.pixels.data();
            for (size_t i = 0, n = straightScratch.pixels.size(); i < n; i += 4) {
                const unsigned a = p[i + 3];
                if (a == 0 || a == 255) continue;
                for (size_t k = 0; k < 3; ++k)
                    p[i + k] = uint8_t(std::min(255u, (p[i + k] * 255u + a / 2) / a));
            }
            if (!upload(t->straight, straightScratch)) return nullptr;
            t->straightVersion = t->version;
        }
        return t->straight;
    }
    Image straightScratch;

    // One SDL_RenderGeometry call for the quads, y flipped to SDL's y-down.
    bool geometry(TexData* src, const Vertex* v, int quads, float height) {
        const int n = quads * 4;
        xy.resize(size_t(n) * 2);
        for (int i = 0; i < n; ++i) {
            xy[2 * i] = v[i].x;
            xy[2 * i + 1] = height - v[i].y;
        }
        // SDL's software renderer turns two triangles that make an upright rectangle into a copy
        // with flips, which shows a quad turned by 90 degrees mirrored instead. A degenerate
        // triangle after each one keeps it from pairing them; upright quads are blitted anyway.
        const int perQuad = blitQuads ? 12 : 6;
        if (indices.size() < size_t(quads) * perQuad) {
            indices.resize(size_t(quads) * perQuad);
            for (size_t q = 0; q < size_t(quads); ++q) {
                const int b = int(q * 4);
                const int plain[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
                const int apart[12] = {b, b + 1, b + 2, b, b, b, b, b + 2, b + 3, b, b, b};
                if (blitQuads)
                    std::copy(apart, apart + 12, &indices[q * 12]);
                else
                    std::copy(plain, plain + 6, &indices[q * 6]);
            }
        }
        static_assert(sizeof(SDL_Color) == 4);
        const int stride = int(sizeof(Vertex));
        return SDL_RenderGeometryRaw(r, src ? src->tex : nullptr, xy.data(), 2 * int(sizeof(float)),
                                     reinterpret_cast<const SDL_Color*>(&v[0].r), stride, &v[0].u, stride, n,
                                     indices.data(), quads * perQuad, int(sizeof(int))) == 0;
    }

    // The software renderer rasterises triangles an order of magnitude slower than it blits
    // rectangles, so upright quads of one colour and whole texels go as (flipped) copies, and
    // only the others (rotated, skewed) as geometry; the order of drawing stays.
    bool blitOrGeometry(TexData* src, const Vertex* v, int quads, float height) {
        bool ok = true;
        int run = 0;                           // quads waiting for one geometry call
        uint8_t mod[4] = {255, 255, 255, 255}; // the texture's colour and alpha modulation now
        auto flushRun = [&](int upTo) {
            if (run > 0) ok = geometry(src, v + (upTo - run) * 4, run, height) && ok;
            run = 0;
        };
        for (int q = 0; q < quads; ++q) {
            const Vertex* c = v + q * 4;
            SDL_Rect from;
            if (!blittable(c, src->w, src->h, from)) {
                ++run;
                continue;
            }
            flushRun(q);
            const float xa = c[0].x, xb = c[1].x, yb = height - c[0].y, yt = height - c[3].y;
            if (xa == xb || yb == yt || from.w == 0 || from.h == 0) continue; // covers nothing
            const SDL_FRect to{std::min(xa, xb), std::min(yt, yb), std::fabs(xb - xa), std::fabs(yb - yt)};
            int flip = SDL_FLIP_NONE;
            if ((xb - xa > 0) != (c[1].u - c[0].u > 0)) flip |= SDL_FLIP_HORIZONTAL;
            if ((yt - yb < 0) != (c[3].v - c[0].v < 0)) flip |= SDL_FLIP_VERTICAL;
            if (std::memcmp(&c[0].r, mod, 4) != 0) {
                std::memcpy(mod, &c[0].r, 4);
                SDL_SetTextureColorMod(src->tex, mod[0], mod[1], mod[2]);
                SDL_SetTextureAlphaMod(src->tex, mod[3]);
            }
            const int rc = flip == SDL_FLIP_NONE ? SDL_RenderCopyF(r, src->tex, &from, &to)
                                                 : SDL_RenderCopyExF(r, src->tex, &from, &to, 0, nullptr,
                                                                     SDL_RendererFlip(flip));
            ok = rc == 0 && ok;
        }
        flushRun(quads);
        SDL_SetTextureColorMod(src->tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(src->tex, 255);
        return ok;
    }

    // An upright quad of one colour whose texture rectangle falls on whole texels.
    static bool blittable(const Vertex* c, int tw, int th, SDL_Rect& from) {
        if (c[0].y != c[1].y || c[2].y != c[3].y || c[0].x != c[3].x || c[1].x != c[2].x) return false;
        if (c[0].u != c[3].u || c[1].u != c[2].u || c[0].v != c[1].v || c[2].v != c[3].v) return false;
        for (int i = 1; i < 4; ++i)
            if (std::memcmp(&c[i].r, &c[0].r, 4) != 0) return false;
        const float u0 = std::min(c[0].u, c[1].u) * tw, u1 = std::max(c[0].u, c[1].u) * tw;
        const float v0 = std::min(c[0].v, c[3].v) * th, v1 = std::max(c[0].v, c[3].v) * th;
        auto whole = [](float f) { return std::fabs(f - std::round(f)) < 0.01f; };
        if (!whole(u0) || !whole(u1) || !whole(v0) || !whole(v1)) return false;
        from = {int(std::round(u0)), int(std::round(v0)), int(std::round(u1 - u0)), int(std::round(v1 - v0))};
        return from.x >= 0 && from.y >= 0 && from.x + from.w <= tw && from.y + from.h <= th;
    }
};

namespace {

// a * b / 255, rounded, for 8-bit values.
inline unsigned mul255(unsigned a, unsigned b) {
    const unsigned t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// The blend equation on one pixel; the common blend functions in integers, the rest in floats.
struct PixelBlend {
    enum class Kind { Over, Erase, Alpha, Generic } kind;
    BlendFactor cs, cd, as, ad;

    explicit PixelBlend(BlendFunc b)
        : kind(b == BlendFunc::premultiplied() ? Kind::Over
               : b == BlendFunc::erase()       ? Kind::Erase
               : b == BlendFunc::alpha()       ? Kind::Alpha
                                               : Kind::Generic),
          cs(b.src), cd(b.dst), as(alphaSrcFactor(b.src)), ad(b.dst) {}

    // s: the source colour (texel times vertex colour), straight from the quad.
    inline void apply(uint8_t* d, const unsigned s[4]) const {
        const unsigned inv = 255 - s[3];
        switch (kind) {
        case Kind::Over:
            for (int ch = 0; ch < 4; ++ch)
                d[ch] = uint8_t(std::min(255u, s[ch] + mul255(d[ch], inv)));
            return;
        case Kind::Erase:
            for (int ch = 0; ch < 4; ++ch)
                d[ch] = uint8_t(mul255(d[ch], inv));
            return;
        case Kind::Alpha:
            for (int ch = 0; ch < 3; ++ch)
                d[ch] = uint8_t(mul255(s[ch], s[3]) + mul255(d[ch], inv));
            d[3] = uint8_t(s[3] + mul255(d[3], inv));
            return;
        case Kind::Generic:
            break;
        }
        const float sf[4] = {s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, s[3] / 255.0f};
        const float df[4] = {d[0] / 255.0f, d[1] / 255.0f, d[2] / 255.0f, d[3] / 255.0f};
        for (int ch = 0; ch < 3; ++ch)
            d[ch] = toByte(sf[ch] * factorValue(cs, sf, df, ch) + df[ch] * factorValue(cd, sf, df, ch));
        d[3] = toByte(sf[3] * factorValue(as, sf, df, 3) + df[3] * factorValue(ad, sf, df, 3));
    }
};

// The source colour at a texel: the texel times the quad's colour (or the colour alone).
inline void sourceAt(const Image* src, int tx, int ty, const uint8_t colour[4], bool plain, unsigned out[4]) {
    if (!src) {
        for (int ch = 0; ch < 4; ++ch)
            out[ch] = colour[ch];
        return;
    }
    const uint8_t* tp = &src->pixels[(size_t(ty) * src->width + tx) * 4];
    if (plain) {
        for (int ch = 0; ch < 4; ++ch)
            out[ch] = tp[ch];
    } else {
        for (int ch = 0; ch < 4; ++ch)
            out[ch] = mul255(tp[ch], colour[ch]);
    }
}

// Whether every corner is fully opaque (no opacity to fold into a premultiplied picture).
bool opaqueVertices(const Vertex* v, int quads) {
    for (int i = 0; i < quads * 4; ++i)
        if (v[i].a != 255) return false;
    return true;
}

// An upright quad of one colour whose texture runs along its sides (flips allowed).
bool uprightQuad(const Vertex* c) {
    if (c[0].y != c[1].y || c[2].y != c[3].y || c[0].x != c[3].x || c[1].x != c[2].x) return false;
    if (c[0].u != c[3].u || c[1].u != c[2].u || c[0].v != c[1].v || c[2].v != c[3].v) return false;
    for (int i = 1; i < 4; ++i)
        if (std::memcmp(&c[i].r, &c[0].r, 4) != 0) return false;
    return true;
}

// The texel index of each pixel centre from p0 to p1 (exclusive) along one side of a quad that
// spans [a, b] in pixels and [ta, tb] in texture coordinates, nearest texel.
void texelsAlong(int p0, int p1, float a, float b, float ta, float tb, int size, std::vector<int>& out) {
    out.resize(size_t(std::max(0, p1 - p0)));
    for (int p = p0; p < p1; ++p) {
        const float t = ta + (float(p) + 0.5f - a) / (b - a) * (tb - ta);
        out[size_t(p - p0)] = std::clamp(int(std::floor(t * float(size))), 0, size - 1);
    }
}

} // namespace

// Composites the quads into `dst` as the GPU would: samples at pixel centres, nearest texel,
// texture times vertex colour, then the blend equation with the device's factors. Upright quads
// (sprites, layers, a target shown on screen) are walked row by row; the others are split into
// triangles (0, 1, 2) and (0, 2, 3). `height` flips the engine's y-up positions; sx, sy scale them
// to dst pixels.
void SdlRenderDevice::Impl::composite(Image& dst, const Image* src, BlendFunc blend, const Vertex* v,
                                      int quads, float height, float sx, float sy) {
    const PixelBlend pb(blend);
    const int tw = src ? src->width : 1, th = src ? src->height : 1;
    std::vector<int> cols, rows;
    static const int kTris[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int q = 0; q < quads; ++q) {
        const Vertex* qv = v + q * 4;
        if (uprightQuad(qv)) {
            const float xa = qv[0].x * sx, xb = qv[1].x * sx;
            const float yb = (height - qv[0].y) * sy, yt = (height - qv[3].y) * sy;
            if (xa == xb || yb == yt) continue;
            // Pixels whose centres lie in [min, max) on each axis.
            const int x0 = std::max(0, int(std::ceil(std::min(xa, xb) - 0.5f)));
            const int x1 = std::min(dst.width, int(std::ceil(std::max(xa, xb) - 0.5f)));
            const int y0 = std::max(0, int(std::ceil(std::min(yt, yb) - 0.5f)));
            const int y1 = std::min(dst.height, int(std::ceil(std::max(yt, yb) - 0.5f)));
            if (x0 >= x1 || y0 >= y1) continue;
            texelsAlong(x0, x1, xa, xb, qv[0].u, qv[1].u, tw, cols);
            texelsAlong(y0, y1, yb, yt, qv[0].v, qv[3].v, th, rows);
            const uint8_t* colour = &qv[0].r;
            const bool plain = colour[0] == 255 && colour[1] == 255 && colour[2] == 255 && colour[3] == 255;
            unsigned s[4];
            for (int y = y0; y < y1; ++y) {
                uint8_t* dp = &dst.pixels[(size_t(y) * dst.width + x0) * 4];
                const int ty = rows[size_t(y - y0)];
                for (int x = x0; x < x1; ++x, dp += 4) {
                    sourceAt(src, cols[size_t(x - x0)], ty, colour, plain, s);
                    pb.apply(dp, s);
                }
            }
            continue;
        }
        for (const auto& tri : kTris) {
            const Vertex* t[3] = {&qv[tri[0]], &qv[tri[1]], &qv[tri[2]]};
            P2 p[3];
            for (int i = 0; i < 3; ++i)
                p[i] = {t[i]->x * sx, (height - t[i]->y) * sy};
            float area = edge(p[0], p[1], p[2]);
            if (area == 0) continue;
            if (area < 0) {
                std::swap(p[1], p[2]);
                std::swap(t[1], t[2]);
                area = -area;
            }
            const int x0 = std::max(0, int(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
            const int x1 = std::min(dst.width - 1, int(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
            const int y0 = std::max(0, int(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
            const int y1 = std::min(dst.height - 1, int(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
            // Edge i is the one opposite vertex i.
            const bool owns[3] = {ownsEdge(p[1], p[2]), ownsEdge(p[2], p[0]), ownsEdge(p[0], p[1])};
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    const P2 c{float(x) + 0.5f, float(y) + 0.5f};
                    const float w[3] = {edge(p[1], p[2], c), edge(p[2], p[0], c), edge(p[0], p[1], c)};
                    bool inside = true;
                    for (int i = 0; i < 3 && inside; ++i)
                        inside = w[i] > 0 || (w[i] == 0 && owns[i]);
                    if (!inside) continue;
                    const float l0 = w[0] / area, l1 = w[1] / area, l2 = w[2] / area;
                    uint8_t colour[4];
                    for (int ch = 0; ch < 4; ++ch)
                        colour[ch] = uint8_t(
                            std::lround(l0 * (&t[0]->r)[ch] + l1 * (&t[1]->r)[ch] + l2 * (&t[2]->r)[ch]));
                    int tx = 0, ty = 0;
                    if (src) {
                        const float u = l0 * t[0]->u + l1 * t[1]->u + l2 * t[2]->u;
                        const float tv = l0 * t[0]->v + l1 * t[1]->v + l2 * t[2]->v;
                        tx = std::clamp(int(std::floor(u * float(tw))), 0, tw - 1);
                        ty = std::clamp(int(std::floor(tv * float(th))), 0, th - 1);
                    }
                    unsigned s[4];
                    sourceAt(src, tx, ty, colour, false, s);
                    pb.apply(&dst.pixels[(size_t(y) * dst.width + x) * 4], s);
                }
            }
        }
    }
}

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer, Options options) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.r = renderer;
    m.owns = options.ownsRenderer;
    SDL_RendererInfo info{};
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
        m.name = info.name ? info.name : "";
        m.blitQuads = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        // The images' own byte order when the renderer takes it: uploads then need no converted
        // copy. Else the renderer's own first format with alpha, which draws fastest.
        bool formatChosen = false;
        for (Uint32 i = 0; i < info.num_texture_formats && !formatChosen; ++i)
            formatChosen = info.texture_formats[i] == SDL_PIXELFORMAT_RGBA32;
        if (formatChosen) m.format = SDL_PIXELFORMAT_RGBA32;
        for (Uint32 i = 0; i < info.num_texture_formats && !formatChosen; ++i) {
            if (SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[i]) &&
                !SDL_ISPIXELFORMAT_FOURCC(info.texture_formats[i])) {
                m.format = info.texture_formats[i];
                formatChosen = true;
            }
        }
    }
    int outW = 0, outH = 0;
    if (renderer) SDL_GetRendererOutputSize(renderer, &outW, &outH);
    if (options.smoothScaling) m.scaleMode = SDL_ScaleModeLinear;
    m.frameW = options.width > 0 ? options.width : outW;
    m.frameH = options.height > 0 ? options.height : outH;

    // Which blend functions the renderer draws itself. Targets need the exact equation; on the
    // window only colour shows, so a built-in mode with the same colour factors will do there.
    SDL_Texture* probe =
        renderer ? SDL_CreateTexture(renderer, m.format, SDL_TEXTUREACCESS_STATIC, 1, 1) : nullptr;
    struct BuiltIn {
        SDL_BlendMode mode;
        BlendFactor cs, cd, as, ad;
    };
    const BuiltIn builtIns[] = {
        {SDL_BLENDMODE_BLEND, BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, BlendFactor::One,
         BlendFactor::OneMinusSrcAlpha},
        {SDL_BLENDMODE_ADD, BlendFactor::SrcAlpha, BlendFactor::One, BlendFactor::Zero, BlendFactor::One},
        {SDL_BLENDMODE_MOD, BlendFactor::Zero, BlendFactor::SrcColor, BlendFactor::Zero, BlendFactor::One},
    };
    for (int i = 0; i < kFactors * kFactors; ++i) {
        const BlendFunc b = blendAt(i);
        const BlendFactor as = alphaSrcFactor(b.src);
        m.mode[i] = SDL_ComposeCustomBlendMode(sdlFactor(b.src), sdlFactor(b.dst), SDL_BLENDOPERATION_ADD,
                                               sdlFactor(as), sdlFactor(b.dst), SDL_BLENDOPERATION_ADD);
        m.gpuOnTarget[i] = probe && SDL_SetTextureBlendMode(probe, m.mode[i]) == 0;
        m.gpuOnScreen[i] = m.gpuOnTarget[i];
        m.screenMode[i] = m.mode[i];
        for (const BuiltIn& bi : builtIns) {
            if (bi.cs != b.src || bi.cd != b.dst) continue;
            if (!m.gpuOnTarget[i] && bi.as == as && bi.ad == b.dst) {
                m.mode[i] = bi.mode;
                m.gpuOnTarget[i] = true;
            }
            if (!m.gpuOnScreen[i]) {
                m.screenMode[i] = bi.mode;
                m.gpuOnScreen[i] = true;
            }
        }
        m.allGpu = m.allGpu && m.gpuOnTarget[i];
        // The exact alpha over an opaque destination, for a source alpha of 0, a half and 1; SDL's
        // built-in modes all keep an opaque destination's alpha.
        bool keeps = m.gpuOnScreen[i];
        for (float sa : {0.0f, 0.5f, 1.0f}) {
            const float sv[4] = {1, 1, 1, sa}, dv[4] = {1, 1, 1, 1};
            keeps = keeps && sa * factorValue(as, sv, dv, 3) + factorValue(b.dst, sv, dv, 3) >= 1.0f;
        }
        m.keepsOpaque[i] = keeps;
    }
    if (probe) SDL_DestroyTexture(probe);

    if (options.screenTexture && renderer && m.frameW > 0 && m.frameH > 0) {
        m.screenTexture = true;
        if (m.name.rfind("opengl", 0) == 0)
            m.glFinish = reinterpret_cast<Impl::GlFinish>(SDL_GL_GetProcAddress("glFinish"));
        m.screen.w = m.frameW;
        m.screen.h = m.frameH;
        m.screen.target = true;
        m.screen.tex = SDL_CreateTexture(renderer, m.format, SDL_TEXTUREACCESS_TARGET, m.frameW, m.frameH);
        if (!m.screen.tex)
            logOnce("sdl screen texture", LogLevel::Error, kTag,
                    std::string("cannot create the screen texture: ") + SDL_GetError());
        m.bind(&m.screen);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        m.screenOpaque = m.screen.tex != nullptr;
    }
}

SdlRenderDevice::~SdlRenderDevice() {
    Impl& m = *impl_;
    for (Texture* t : m.live) {
        TexData* d = dataOf(t);
        if (d && d->tex) SDL_DestroyTexture(d->tex);
        if (d && d->straight) SDL_DestroyTexture(d->straight);
        delete d;
        t->detachFromDevice();
    }
    m.live.clear();
    if (m.screen.tex) SDL_DestroyTexture(m.screen.tex);
    if (m.screenUpload) SDL_DestroyTexture(m.screenUpload);
    if (m.owns && m.r) SDL_DestroyRenderer(m.r);
}

SDL_Renderer* SdlRenderDevice::sdlRenderer() const {
    return impl_->r;
}
SDL_Texture* SdlRenderDevice::sdlTexture(Texture* t) const {
    TexData* d = t && t->device() == this ? dataOf(t) : nullptr;
    return d ? d->tex : nullptr;
}
const std::string& SdlRenderDevice::rendererName() const {
    return impl_->name;
}
bool SdlRenderDevice::blendOnGpu(BlendFunc b) const {
    return impl_->gpuOnTarget[blendIndex(b)];
}
long long SdlRenderDevice::cpuQuads() const {
    return impl_->cpuQuads;
}

void SdlRenderDevice::setFrameSize(int w, int h) {
    // The offscreen frame is a texture of its own size; only a window's frame changes.
    if (impl_->screenTexture || w <= 0 || h <= 0) return;
    impl_->frameW = w;
    impl_->frameH = h;
}

void SdlRenderDevice::setScreenScale(float sx, float sy) {
    impl_->scaleX = sx > 0 ? sx : 1;
    impl_->scaleY = sy > 0 ? sy : 1;
    if (!target_ && !impl_->screenTexture) SDL_RenderSetScale(impl_->r, impl_->scaleX, impl_->scaleY);
}

Ptr<Texture> SdlRenderDevice::createTexture(const Image& img) {
    if (!img.valid()) {
        logOnce("sdl texture invalid", LogLevel::Warn, kTag, "cannot make a texture of an invalid image");
        return nullptr;
    }
    Impl& m = *impl_;
    Ptr<Texture> t = make<Texture>(this, img.width, img.height, false);
    auto* d = new TexData;
    d->w = img.width;
    d->h = img.height;
    d->tex =
        m.r ? SDL_CreateTexture(m.r, m.format, SDL_TEXTUREACCESS_STATIC, img.width, img.height) : nullptr;
    if (!d->tex || !m.upload(d->tex, img)) {
        logOnce("sdl texture " + std::to_string(img.width) + "x" + std::to_string(img.height), LogLevel::Warn,
                kTag, std::string("cannot create a texture: ") + SDL_GetError());
        if (d->tex) SDL_DestroyTexture(d->tex);
        d->tex = nullptr;
    } else {
        SDL_SetTextureScaleMode(d->tex, m.scaleMode);
        d->opaque = allOpaque(img);
    }
    t->handle = d;
    m.live.insert(t.get());
    return t;
}

Ptr<Texture> SdlRenderDevice::createTarget(int w, int h) {
    Impl& m = *impl_;
    Ptr<Texture> t = make<Texture>(this, w, h, true);
    auto* d = new TexData;
    d->w = w;
    d->h = h;
    d->target = true;
    d->tex =
        (m.r && w > 0 && h > 0) ? SDL_CreateTexture(m.r, m.format, SDL_TEXTUREACCESS_TARGET, w, h) : nullptr;
    if (!d->tex) {
        logOnce("sdl target " + std::to_string(w) + "x" + std::to_string(h), LogLevel::Warn, kTag,
                std::string("cannot create a render target: ") + SDL_GetError());
    } else {
        SDL_SetTextureScaleMode(d->tex, m.scaleMode);
        // A new target starts transparent, whatever the driver left in the memory.
        TexData* bound = m.targetData(target_);
        m.bind(d);
        SDL_SetRenderDrawBlendMode(m.r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m.r, 0, 0, 0, 0);
        SDL_RenderClear(m.r);
        m.bind(bound);
    }
    t->handle = d;
    m.live.insert(t.get());
    return t;
}

bool SdlRenderDevice::updateTexture(Texture& t, int x, int y, const Image& img) {
    TexData* d = dataOf(&t);
    // Compared without sums, which could wrap for numbers near the largest int.
    if (!d || !d->tex || d->target || !img.valid() || x < 0 || y < 0 || img.width > d->w ||
        img.height > d->h || x > d->w - img.width || y > d->h - img.height)
        return false;
    const SDL_Rect rect{x, y, img.width, img.height};
    if (!impl_->upload(d->tex, img, &rect)) {
        logOnce("sdl texture update", LogLevel::Warn, kTag,
                std::string("cannot update a texture: ") + SDL_GetError());
        return false;
    }
    d->opaque = d->opaque && allOpaque(img);
    // A copy the CPU path read back earlier keeps in step.
    if (d->pixels.valid())
        for (int row = 0; row < img.height; ++row)
            std::copy_n(&img.pixels[size_t(row) * img.width * 4], size_t(img.width) * 4,
                        &d->pixels.pixels[(size_t(y + row) * d->w + x) * 4]);
    return true;
}

void SdlRenderDevice::destroyTexture(Texture& t) {
    Impl& m = *impl_;
    if (target_ == &t) setTarget(nullptr);
    TexData* d = dataOf(&t);
    if (d && d->tex) SDL_DestroyTexture(d->tex);
    if (d && d->straight) SDL_DestroyTexture(d->straight);
    delete d;
    t.handle = nullptr;
    m.live.erase(&t);
}

void SdlRenderDevice::setTarget(Texture* target) {
    Impl& m = *impl_;
    if (target && !dataOf(target)) target = nullptr;
    target_ = target;
    TexData* d = m.targetData(target);
    m.bind(d);
    if (!target && !m.screenTexture) SDL_RenderSetScale(m.r, m.scaleX, m.scaleY);
}

int SdlRenderDevice::targetWidth() const {
    return target_ ? target_->width() : impl_->frameW;
}
int SdlRenderDevice::targetHeight() const {
    return target_ ? target_->height() : impl_->frameH;
}

void SdlRenderDevice::clear(Color4B c) {
    Impl& m = *impl_;
    TexData* d = m.targetData(target_);
    if (d && !d->tex) return;
    SDL_SetRenderDrawBlendMode(m.r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m.r, c.r, c.g, c.b, c.a);
    SDL_RenderClear(m.r);
    if (d) ++d->version;
    if (d == &m.screen) m.screenOpaque = c.a == 255;
    if (d && d->shadow != TexData::Shadow::None) {
        // Keep the shadow in step rather than reading the target back for the next CPU blend.
        for (size_t i = 0; i < d->pixels.pixels.size(); i += 4) {
            d->pixels.pixels[i] = c.r;
            d->pixels.pixels[i + 1] = c.g;
            d->pixels.pixels[i + 2] = c.b;
            d->pixels.pixels[i + 3] = c.a;
        }
        d->shadow = TexData::Shadow::Same;
    }
}

void SdlRenderDevice::drawQuads(Texture* tex, BlendFunc blend, const Vertex* v, int quads) {
    Impl& m = *impl_;
    if (!v || quads <= 0 || !m.r) return;
    TexData* dst = m.targetData(target_);
    if (dst && !dst->tex) return;
    TexData* src = dataOf(tex);
    if (tex && (!src || !src->tex)) return; // a texture the device could not make draws nothing
    stats.quads += quads;
    const int bi = blendIndex(blend);
    const bool onScreen = target_ == nullptr;
    // Onto the opaque screen texture the screen's mode gives the exact picture (additive
    // particles on the software renderer, without reading the frame back).
    const bool opaqueScreen = onScreen && m.screenTexture && m.screenOpaque && m.keepsOpaque[bi];
    const bool gpu = (onScreen && !m.screenTexture) || opaqueScreen ? m.gpuOnScreen[bi] : m.gpuOnTarget[bi];
    if (onScreen && m.screenTexture && !m.keepsOpaque[bi]) m.screenOpaque = false;

    if (dst) ++dst->version;
    if (!gpu && m.blitQuads && blend == BlendFunc::premultiplied() && src && src->target &&
        opaqueVertices(v, quads)) {
        // A target shown with its own premultiplied blending: the same picture comes from its
        // straight-alpha copy drawn with SDL's alpha blending, on the GPU, without reading back
        // what it is drawn over.
        if (SDL_Texture* straight = m.straightCopy(src, dst)) {
            m.syncToGpu(dst);
            TexData copy = {};
            copy.tex = straight;
            copy.w = src->w;
            copy.h = src->h;
            SDL_SetTextureBlendMode(straight, SDL_BLENDMODE_BLEND);
            const bool ok = m.blitOrGeometry(&copy, v, quads, float(targetHeight()));
            copy.tex = nullptr;
            if (ok) ++stats.drawCalls;
            if (dst) dst->shadow = TexData::Shadow::None;
            return;
        }
    }
    if (!gpu) {
        m.cpuQuads += quads;
        const float h = float(targetHeight());
        if (dst) {
            m.syncToCpu(dst, dst);
            const Image* pixels = tex ? m.sourcePixels(tex, dst) : nullptr;
            if (tex && !pixels) return;
            m.composite(dst->pixels, pixels, blend, v, quads, h, 1, 1);
            dst->shadow = TexData::Shadow::Ahead;
            return;
        }
        // The window's back buffer: read it, composite at its pixel size, put it back.
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(m.r, &ow, &oh);
        Image screen;
        if (!m.readBound(ow, oh, screen)) return;
        const Image* pixels = tex ? m.sourcePixels(tex, nullptr) : nullptr;
        if (tex && !pixels) return;
        m.composite(screen, pixels, blend, v, quads, h, m.scaleX, m.scaleY);
        int uw = 0, uh = 0;
        if (m.screenUpload) SDL_QueryTexture(m.screenUpload, nullptr, nullptr, &uw, &uh);
        if (!m.screenUpload || uw != ow || uh != oh) {
            if (m.screenUpload) SDL_DestroyTexture(m.screenUpload);
            m.screenUpload = SDL_CreateTexture(m.r, m.format, SDL_TEXTUREACCESS_STREAMING, ow, oh);
        }
        if (!m.screenUpload || !m.upload(m.screenUpload, screen)) return;
        SDL_SetTextureBlendMode(m.screenUpload, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(m.r, m.screenUpload, nullptr, nullptr);
        return;
    }

    m.syncToGpu(dst);
    if (src) m.syncToGpu(src);
    SDL_BlendMode mode = (onScreen && !m.screenTexture) || (opaqueScreen && !m.gpuOnTarget[bi])
                             ? m.screenMode[bi]
                             : m.mode[bi];
    // An opaque image drawn unfaded covers what is under it whichever of these it is drawn with:
    // writing it without blending is the same picture, and the rasteriser reads nothing back.
    if (src && src->opaque && (blend == BlendFunc::alpha() || blend == BlendFunc::premultiplied()) &&
        opaqueVertices(v, quads))
        mode = SDL_BLENDMODE_NONE;
    const float h = float(targetHeight());
    if (src) {
        SDL_SetTextureBlendMode(src->tex, mode);
    } else {
        SDL_SetRenderDrawBlendMode(m.r, mode);
    }
    const bool ok = m.blitQuads && src ? m.blitOrGeometry(src, v, quads, h) : m.geometry(src, v, quads, h);
    if (!ok) {
        logOnce("sdl geometry", LogLevel::Warn, kTag, std::string("cannot draw: ") + SDL_GetError());
        return;
    }
    ++stats.drawCalls;
    if (dst) dst->shadow = TexData::Shadow::None;
}

bool SdlRenderDevice::drawsPiecesSeamlessly() const {
    // The software renderer copies upright quads as rectangles of whole pixels.
    return !impl_->blitQuads;
}

bool SdlRenderDevice::samplesNearest() const {
    // On the window the renderer's scale moves the pixel centres off the target's own: which
    // texel each pixel takes is then not known here.
    const Impl& m = *impl_;
    const bool ownPixels = target_ || m.screenTexture || (m.scaleX == 1 && m.scaleY == 1);
    return m.scaleMode == SDL_ScaleModeNearest && ownPixels;
}

bool SdlRenderDevice::samplesLinear() const {
    // Every texture, the screen's scale included, is filtered the same way.
    return impl_->scaleMode == SDL_ScaleModeLinear;
}

bool SdlRenderDevice::drawsInAnyOrder() const {
    // With every blend function on the GPU, how a quad is drawn never depends on what was drawn
    // before it; the CPU path is taken or not by whether the screen is still opaque.
    return impl_->allGpu;
}

bool SdlRenderDevice::readPixels(Image& out) {
    Impl& m = *impl_;
    TexData* d = m.targetData(target_);
    if (target_ && !d) return false;
    if (d && !d->tex) {
        out.width = d->w;
        out.height = d->h;
        out.pixels.assign(size_t(d->w) * d->h * 4, 0);
        return out.valid();
    }
    if (d && d->shadow != TexData::Shadow::None) {
        out = d->pixels;
        return out.valid();
    }
    if (d) return m.readBound(d->w, d->h, out);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(m.r, &ow, &oh);
    return m.readBound(ow, oh, out);
}

void SdlRenderDevice::present() {
    Impl& m = *impl_;
    if (m.screenTexture) {
        m.syncToGpu(&m.screen);
        SDL_RenderFlush(m.r);
        if (m.glFinish) m.glFinish();
        return;
    }
    SDL_RenderPresent(m.r);
}

} // namespace brio
