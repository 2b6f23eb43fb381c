// Quads drawn straight through SDL, past the engine: the baselines that the benchmarks measure
// the engine against (quads through SDL_RenderGeometry, or sprites one SDL_RenderCopyEx each).
#pragma once

#include "brio/base.h"
#include "brio/render.h"

#include <memory>
#include <vector>

namespace brio {

class SdlRenderDevice;

class RawQuads {
  public:
    explicit RawQuads(SdlRenderDevice& device);
    ~RawQuads();
    // One frame: clears the screen, draws an axis-aligned w x h quad of `tex` at each centre (y up,
    // screen pixels) with one SDL_RenderGeometry call, or one SDL_RenderCopyF a quad, and presents.
    enum class Path { Geometry, Copies };
    void frame(Texture* tex, const std::vector<Vec2>& centres, Size quad, Color4B tint,
               Path path = Path::Geometry);
    // One sprite drawn the straightforward way: one SDL_RenderCopyEx of a texture of its own.
    struct Copy {
        Texture* tex;                 // a texture made by the device (not an atlas region)
        float srcX, srcY, srcW, srcH; // the part of `tex` shown, pixels, first row at the top
        float x, y, w, h;             // where, in screen pixels, y down
        double angle;                 // degrees clockwise about the centre of (x, y, w, h)
        bool flipX, flipY;
        Color4B tint; // colour and opacity
        bool additive;
    };
    // One frame of sprites, one SDL_RenderCopyEx each with its colour, opacity and blend set
    // before it: clears the screen, draws, presents.
    void copies(const std::vector<Copy>& sprites);
    // Waits until the renderer has really drawn what it was given (reads one pixel back).
    static void finish(SdlRenderDevice& device);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace brio
