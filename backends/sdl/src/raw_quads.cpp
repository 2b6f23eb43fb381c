// The benchmarks' baselines: quads straight through SDL_RenderGeometry, sprites through
// SDL_RenderCopyEx.
#include "brio_sdl/raw_quads.h"

#include "brio_sdl/render_device.h"

#include <SDL.h>

namespace brio {

// Draws complete frames with bare SDL calls on a borrowed device. frame() and copies() each bind
// and clear the screen, draw and present, while finish() waits for the renderer. The vertex and
// index buffers last between frames to reuse their memory. Tints set on shared textures are put
// back to white before either method returns.
struct RawQuads::Impl {
    SdlRenderDevice* dev = nullptr;
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
};

RawQuads::RawQuads(SdlRenderDevice& device) : impl_(std::make_unique<Impl>()) {
    impl_->dev = &device;
}

// Defined here because unique_ptr needs the complete Impl to delete it.
RawQuads::~RawQuads() = default;

namespace {
// The screen cleared to opaque black, as the engine starts a frame.
void clearScreen(SdlRenderDevice& dev) {
    SDL_Renderer* r = dev.sdlRenderer();
    // Binding through the device also makes targetHeight() report the screen's height, which
    // frame() reads after this call.
    dev.setTarget(nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
}
} // namespace

void RawQuads::frame(Texture* tex, const std::vector<Vec2>& centres, Size quad, Color4B tint, Path path) {
    Impl& m = *impl_;
    SdlRenderDevice& dev = *m.dev;
    SDL_Renderer* r = dev.sdlRenderer();
    clearScreen(dev);
    const float h = float(dev.targetHeight()), hw = quad.width / 2, hh = quad.height / 2;
    const SDL_Color c{tint.r, tint.g, tint.b, tint.a};
    m.verts.clear();
    for (const Vec2& p : centres) {
        // Centres are y-up and SDL is y-down: with h 600, p.y 100 and hh 10, top is 490 and bottom
        // 510.
        const float x0 = p.x - hw, x1 = p.x + hw, top = h - (p.y + hh), bottom = h - (p.y - hh);
        m.verts.push_back({{x0, bottom}, c, {0, 1}});
        m.verts.push_back({{x1, bottom}, c, {1, 1}});
        m.verts.push_back({{x1, top}, c, {1, 0}});
        m.verts.push_back({{x0, top}, c, {0, 0}});
    }
    // Indices depend only on the quad's number, so a longer list from an earlier frame still
    // serves; the draw call passes the count it needs. Quad 1 gives 4, 5, 6, 4, 6, 7.
    if (m.indices.size() < centres.size() * 6) {
        m.indices.clear();
        for (int q = 0; q < int(centres.size()); ++q)
            for (int k : {0, 1, 2, 0, 2, 3})
                m.indices.push_back(q * 4 + k);
    }
    SDL_Texture* t = dev.sdlTexture(tex);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // Without a texture there is nothing to copy, so even Path::Copies falls back to geometry.
    if (path == Path::Copies && t) {
        SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(t, tint.a);
        for (const Vec2& p : centres) {
            const SDL_FRect to{p.x - hw, h - (p.y + hh), quad.width, quad.height};
            SDL_RenderCopyF(r, t, nullptr, &to);
        }
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
    } else {
        SDL_RenderGeometry(r, t, m.verts.data(), int(m.verts.size()), m.indices.data(),
                           int(centres.size() * 6));
    }
    dev.present();
}

void RawQuads::copies(const std::vector<Copy>& sprites) {
    SdlRenderDevice& dev = *impl_->dev;
    SDL_Renderer* r = dev.sdlRenderer();
    clearScreen(dev);
    for (const Copy& c : sprites) {
        SDL_Texture* t = dev.sdlTexture(c.tex);
        if (!t) continue;
        SDL_SetTextureBlendMode(t, c.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(t, c.tint.r, c.tint.g, c.tint.b);
        SDL_SetTextureAlphaMod(t, c.tint.a);
        // The origin is truncated but the size is rounded: 31.6 becomes 31 as srcX and 32 as srcW.
        const SDL_Rect from{int(c.srcX), int(c.srcY), int(c.srcW + 0.5f), int(c.srcH + 0.5f)};
        // Unlike the centres in frame(), these positions are already y-down from the top left.
        const SDL_FRect to{c.x, c.y, c.w, c.h};
        const int flip = (c.flipX ? SDL_FLIP_HORIZONTAL : 0) | (c.flipY ? SDL_FLIP_VERTICAL : 0);
        SDL_RenderCopyExF(r, t, &from, &to, c.angle, nullptr, SDL_RendererFlip(flip));
    }
    dev.present();
    // The engine's own textures (render targets) are drawn by the engine again: untinted.
    for (const Copy& c : sprites)
        if (SDL_Texture* t = dev.sdlTexture(c.tex)) {
            SDL_SetTextureColorMod(t, 255, 255, 255);
            SDL_SetTextureAlphaMod(t, 255);
        }
}

void RawQuads::finish(SdlRenderDevice& device) {
    uint8_t px[4];
    SDL_Rect one{0, 0, 1, 1};
    // Reading a pixel back makes the renderer complete its queued drawing first; the value is
    // discarded.
    SDL_RenderReadPixels(device.sdlRenderer(), &one, SDL_PIXELFORMAT_RGBA32, px, 4);
}

} // namespace brio
