// Quads drawn straight through SDL_RenderGeometry, past the engine: the baseline that the frame
// benchmark measures the engine's overhead against.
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
    // One frame of recorded batches (what the engine sent to the device for a frame), each with
    // one SDL_RenderGeometry call: clears the screen, draws, presents.
    struct Batch {
        Texture* tex;
        BlendFunc blend;
        std::vector<Vertex> verts;
    };
    void replay(const std::vector<Batch>& batches);
    // Waits until the renderer has really drawn what it was given (reads one pixel back).
    static void finish(SdlRenderDevice& device);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace brio
