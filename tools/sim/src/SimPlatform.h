// The headless platform under a scenario: the render device (drawing nothing, or the real renderer
// offscreen) and the image codec. Kept across files while the frame and the mode stay the same, so
// that textures already decoded can be reused.
#pragma once

#include <brio/render.h>

#include <memory>

namespace sim {

class SimPlatform {
  public:
    SimPlatform();
    ~SimPlatform();
    SimPlatform(const SimPlatform&) = delete;
    SimPlatform& operator=(const SimPlatform&) = delete;

    // A device for a window of w x h pixels; `render` = the real renderer offscreen. Replaces the
    // current device (and drops every cached texture) only when something changed.
    brio::RenderDevice* prepare(int w, int h, bool render);
    brio::RenderDevice* device() const;
    // The screen after the last frame, first row at the top (false without the renderer).
    bool readScreen(brio::Image& out);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sim
