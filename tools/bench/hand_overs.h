// The hand-overs of a play, from the frames the runner steps (scene by scene, with each frame's
// time): each runs from the last frame of one screen, through every frame of the loading and
// video screens it passes (the store's writes and the advertisement's waits fall there), to the
// first frame of the next screen. Keyed by the screens it passes, "A>LoadingScreen>B"; the worst
// frame and the frames of each, the largest of its times through the play.
#pragma once

#include <algorithm>
#include <map>
#include <string>

class HandOvers {
  public:
    struct Span {
        double worst = 0;
        long frames = 0;
    };
    // The screens a hand-over passes through on its way from one screen to the next.
    static bool isPassage(const std::string& scene) {
        return scene == "LoadingScreen" || scene == "LoadingVideo";
    }

    // One frame: its time and the scene on top after it ("" before the first scene).
    void frame(double ms, const std::string& scene) {
        if (scene != previous_) {
            if (!open_) {
                open_ = true;
                path_ = previous_.empty() ? "launch" : previous_;
                // The frame before the change belongs to it (the one that started the next screen).
                now_ = {previousMs_, previous_.empty() ? 0 : 1};
            }
            path_ += ">" + scene;
        }
        if (open_) {
            now_.worst = std::max(now_.worst, ms);
            ++now_.frames;
            if (!isPassage(scene)) {
                Span& all = spans_[path_];
                all.worst = std::max(all.worst, now_.worst);
                all.frames = std::max(all.frames, now_.frames);
                open_ = false;
            }
        }
        previous_ = scene;
        previousMs_ = ms;
    }
    const std::map<std::string, Span>& spans() const { return spans_; }

  private:
    std::map<std::string, Span> spans_;
    std::string previous_, path_;
    double previousMs_ = 0;
    bool open_ = false;
    Span now_;
};
