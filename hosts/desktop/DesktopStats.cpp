/*
 * Groups frame times by scene and prints a summary of each. current builds a Frame from the
 * running scene and the device's counters, frame adds it to that scene's samples, and print works
 * out the figures from them. Time from undrawn frames waits in pendingMs_ until a drawn one takes
 * it.
 */
#include "DesktopStats.h"

#include <brio/director.h>
#include <brio/render.h>
#include <sim/Dump.h>

#include <algorithm>
#include <cmath>

// The reference points into scenes_, so it holds only until the next new scene is added.
DesktopStats::Scene& DesktopStats::scene(const std::string& name) {
    for (Scene& s : scenes_)
        if (s.name == name) return s;
    scenes_.push_back({name, {}, 0, 0});
    return scenes_.back();
}

DesktopStats::Frame DesktopStats::current(double ms, bool drawn) {
    Frame f;
    f.ms = ms;
    f.drawn = drawn;
    f.scene = sim::runningClass();
    brio::Renderer* r = brio::Director::instance().renderer();
    if (brio::RenderDevice* dev = r ? r->device() : nullptr; dev && drawn) {
        f.drawCalls = dev->stats.drawCalls;
        const double screen = double(dev->targetWidth()) * double(dev->targetHeight());
        f.overdraw = screen > 0 ? dev->stats.pixels / screen : 0;
    }
    return f;
}

void DesktopStats::frame(const Frame& f) {
    ++frames_;
    pendingMs_ += f.ms;
    if (f.scene != shown_) {
        shown_ = f.scene;
        std::fprintf(out_, "scene %s frame=%llu\n", shown_.c_str(), static_cast<unsigned long long>(frames_));
        std::fflush(out_);
    }
    if (!f.drawn) return;
    // Stepped frames of 5 and 6 ms before a drawn one of 17 give one sample of 28 ms. The sum is
    // cleared even when no scene is named, so that time is not charged to the first scene.
    const double ms = pendingMs_;
    pendingMs_ = 0;
    if (f.scene.empty()) return; // the frames before the first screen is made
    Scene& s = scene(f.scene);
    s.ms.push_back(ms);
    s.drawCallsMax = std::max(s.drawCallsMax, f.drawCalls);
    s.overdrawMax = std::max(s.overdrawMax, f.overdraw);
}

void DesktopStats::print() const {
    for (const Scene& s : scenes_) {
        std::vector<double> ms = s.ms;
        std::sort(ms.begin(), ms.end());
        const size_t n = ms.size();
        // The rank and ms.back() below need at least one sample. For p99, 150 samples give rank
        // ceil(148.5) = 149, index 148.
        if (n == 0) continue;
        // Nearest ranks, as the runner's lines have them.
        const double p99 = ms[size_t(std::ceil(0.99 * double(n))) - 1];
        const double median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
        double total = 0;
        for (double m : ms)
            total += m;
        std::fprintf(out_,
                     "stats %s frames=%zu worst_ms=%.4f p99_ms=%.4f median_ms=%.4f draw_calls_max=%d "
                     "overdraw_max=%.2f fps=%.0f\n",
                     s.name.c_str(), n, ms.back(), p99, median, s.drawCallsMax, s.overdrawMax,
                     total > 0 ? double(n) / (total / 1000.0) : 0.0);
    }
    std::fflush(out_);
}
