// The render device over SDL_Renderer.
//
// Textures hold straight alpha, and every blend function maps onto a custom SDL blend mode whose
// colour factors are the function's own. The alpha channel takes One where the colour takes
// SrcAlpha, so drawing with BlendFunc::alpha() composes coverage "over" the target (exactly
// SDL_BLENDMODE_BLEND) instead of squaring it; the other factors apply to alpha unchanged, so the
// eraser (Zero, OneMinusSrcAlpha) scales the target's colour and alpha alike.
//
// A renderer that lacks a blend mode (the software renderer has only the built-in ones) gets it
// on the CPU: the target's pixels are read back once into a shadow copy, the quads are composited
// there, and the copy is uploaded only when the GPU next draws into the target or from it (a clear
// keeps the copy in step). Results match the GPU path within rounding. A target shown with its
// premultiplied blending is drawn there from a straight-alpha copy with SDL's alpha blending, which
// gives the same picture without reading back the screen. On a window's back buffer
// only colour shows, so a built-in mode with the same colour factors is used there when it exists;
// so it is on the offscreen screen texture while that is opaque and the blend keeps it so (additive
// particles), where the result is exact. A static texture keeps no CPU copy of its pixels: the
// CPU path reads one back the first time it samples that texture.
//
// stats.drawCalls counts the batches the renderer drew: one SDL_RenderGeometry call each (the
// software renderer blits the upright quads of a batch one by one, being many times faster at
// that). Quads composited on the CPU count in stats.quads and cpuQuads(), not as draw calls.

#pragma once

#include "brio/render.h"

#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Texture;

namespace brio {

class SdlRenderDevice : public RenderDevice {
  public:
    struct Options {
        // The screen's size in pixels (the frame); 0 = the renderer's output size.
        int width = 0, height = 0;
        // Draw the screen into a texture of the frame size instead of the window's back buffer,
        // so that it can be read back at any time (offscreen runs); present() only flushes.
        bool screenTexture = false;
        bool ownsRenderer = true; // destroys the SDL_Renderer with the device
        // Textures drawn at another size are filtered (linear) instead of sampled (nearest).
        bool smoothScaling = false;
    };
    // Takes an existing renderer. Textures still alive when the device goes are detached.
    SdlRenderDevice(SDL_Renderer* renderer, Options options);
    explicit SdlRenderDevice(SDL_Renderer* renderer) : SdlRenderDevice(renderer, Options{}) {}
    ~SdlRenderDevice() override;

    bool drawsPixels() const override { return true; }
    Ptr<Texture> createTexture(const Image& img) override;
    Ptr<Texture> createTarget(int w, int h) override;
    void destroyTexture(Texture& t) override;
    bool updateTexture(Texture& t, int x, int y, const Image& img) override;
    void setTarget(Texture* target) override;
    Texture* target() const override { return target_; }
    int targetWidth() const override;
    int targetHeight() const override;
    void clear(Color4B c) override;
    void drawQuads(Texture* tex, BlendFunc blend, const Vertex* v, int quads) override;
    bool readPixels(Image& out) override;
    bool drawsPiecesSeamlessly() const override;
    bool samplesNearest() const override;
    bool samplesLinear() const override;
    bool drawsInAnyOrder() const override;
    void present() override;

    SDL_Renderer* sdlRenderer() const;
    SDL_Texture* sdlTexture(Texture* t) const; // nullptr for a texture the device could not make
    const std::string& rendererName() const;   // "opengl", "opengles2", "software", ...
    // Whether the renderer draws this blend function itself (else the CPU path does).
    bool blendOnGpu(BlendFunc b) const;
    // Quads composited on the CPU since the device was made (for tests and the stats line).
    long long cpuQuads() const;
    // A window's new frame, in pixels (the window was resized and the frame follows it).
    void setFrameSize(int w, int h);
    // The window is shown at a size other than the frame: screen drawing is scaled by this.
    void setScreenScale(float sx, float sy);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Texture* target_ = nullptr;
};

} // namespace brio
