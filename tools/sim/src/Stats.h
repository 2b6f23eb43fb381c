// `--stats`: every frame of a play timed and counted, one line per scene that was shown, so that
// any scenario (a recorded play too) is a benchmark.
#pragma once

#include "sim/Runner.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace sim {

class PlayStats {
  public:
    // Hooks into the runner's frames. Each frame is also drawn when the file runs with the
    // renderer, so that its draw time, draw calls and fill are the player's.
    void attach(RunnerOptions& options);
    // One line a scene, in the order they were first shown:
    // `stats SCENE frames=N worst_ms=X p99_ms=X draw_calls_max=N overdraw_max=X fps=N`
    // (draw calls and overdraw "-" for a scene never drawn).
    void print(std::ostream& out) const;

    struct Scene {
        std::string name;
        std::vector<double> ms; // update and draw of each frame
        int drawCallsMax = 0;
        double overdrawMax = 0;
        bool drawn = false;
        std::string worstBatches;   // the textures of the frame with the most calls, in order
        std::string fullestBatches; // and of the frame with the most overdraw
    };
    const std::vector<Scene>& scenes() const { return scenes_; }

  private:
    Scene& scene(const char* name);
    bool batches_ = false; // LUMIVALE_STATS_BATCHES=1: what the busiest frames' batches were
    std::string frameBatches_;
    std::vector<Scene> scenes_;
    size_t last_ = 0; // the scene of the previous frame, looked at first
};

} // namespace sim
