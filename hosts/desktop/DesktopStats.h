// --stats: every frame the app draws timed on the wall clock (its update, draw and present), by
// the scene it showed. A change of scene is printed as it happens (`scene NAME frame=N`), so that
// a tool watching the process can tell which screen its samples belong to; at the end, one line a
// scene in the runner's form with the median added:
// `stats SCENE frames=N worst_ms=X p99_ms=X median_ms=X draw_calls_max=N overdraw_max=X fps=N`.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class DesktopStats {
  public:
    explicit DesktopStats(FILE* out) : out_(out) {}

    // What one of the director's frames did. A frame that is only stepped (catching up after a
    // stall) adds its time to the next drawn one, which the player waits for as one.
    struct Frame {
        double ms = 0;
        bool drawn = false;
        std::string scene; // the class of the screen shown ("" before the first)
        int drawCalls = 0;
        double overdraw = 0; // pixels drawn over the screen's pixels
    };
    void frame(const Frame& f);
    // The frame the director has just run, as the game and the device tell it.
    static Frame current(double ms, bool drawn);
    // The per-scene lines, in the order the scenes were first shown.
    void print() const;

    struct Scene {
        std::string name;
        std::vector<double> ms; // each drawn frame
        int drawCallsMax = 0;
        double overdrawMax = 0;
    };
    const std::vector<Scene>& scenes() const { return scenes_; }

  private:
    Scene& scene(const std::string& name);
    FILE* out_;
    std::vector<Scene> scenes_;
    std::string shown_;    // the scene of the last frame
    double pendingMs_ = 0; // frames stepped since the last drawn one
    uint64_t frames_ = 0;
};
