// The raw-SDL side of the screens' comparison: the sprites the engine draws in a frame, drawn the
// straightforward way instead, one SDL_RenderCopyEx a sprite (and a particle), each image its own
// texture as loaded from its file rather than a region of an atlas page, with its colour, opacity
// and blend set before it. What the engine's batching, atlases and culling save shows as the
// difference.
#pragma once

#include "brio/render.h"
#include "brio_sdl/raw_quads.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace brio {
class SdlRenderDevice;
}

class StraightDraw {
  public:
    explicit StraightDraw(brio::SdlRenderDevice& device);

    // Records what the engine draws in the running scene's next frame, quad by quad before its
    // batching (the engine draws that frame once; its textures of their own are loaded here).
    void capture();
    // Draws the recorded sprites: each one's place, turn and flip worked out from its corners,
    // then one SDL_RenderCopyEx each; presents. The caller waits for the device.
    void draw();
    size_t sprites() const { return quads_.size(); }
    // The texture the i-th recorded sprite is drawn from.
    brio::Texture* texture(size_t i) const { return quads_[i].tex.get(); }

    // One sprite as an SDL copy: corners bottom-left, bottom-right, top-right, top-left in target
    // pixels with y up, uv (u0, v0, u1, v1) over `texW` x `texH` pixels, on a target `targetH`
    // pixels high.
    static brio::RawQuads::Copy copyOf(brio::Texture* tex, float texW, float texH,
                                       const brio::Vec2 corners[4], const float uv[4], brio::Color4B color,
                                       bool additive, float targetH);

  private:
    struct Quad {
        brio::Ptr<brio::Texture> tex; // its own, or its page when its image has no file of its own
        bool additive;
        brio::Vec2 corners[4];
        float uv[4];
        brio::Color4B color;
    };
    // The image's own texture for an atlas region (loaded from its file once), else `t` itself.
    brio::Texture* own(brio::Texture* t);

    brio::SdlRenderDevice& device_;
    brio::RawQuads raw_;
    std::vector<Quad> quads_;
    std::vector<brio::RawQuads::Copy> copies_;
    std::unordered_map<std::string, brio::Ptr<brio::Texture>> files_;
};
