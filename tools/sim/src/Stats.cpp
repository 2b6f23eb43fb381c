/*
 * Gathers timing and drawing figures for each scene of a play and prints them as a report. The
 * callback installed by attach runs after a frame's update, finds the scene's record by name,
 * draws the frame itself if the device draws pixels, and folds the results into that record. When
 * batch listing is on, a second callback on the renderer builds up text during the draw, and the
 * record keeps that text for its two peak frames. print only reads the records, so it belongs
 * after the frames have run.
 */
#include "Stats.h"

#include <brio/director.h>
#include <brio/render.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace sim {

// Names are compared by content, so a scene shown again later continues its old record. Adding a
// record can move the vector's storage, which is why the previous one is remembered by index, not
// by reference.
PlayStats::Scene& PlayStats::scene(const char* name) {
    if (last_ < scenes_.size() && scenes_[last_].name == name) return scenes_[last_];
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return scenes_[last_ = i];
    last_ = scenes_.size();
    scenes_.push_back({name, {}, 0, 0, false});
    return scenes_.back();
}

void PlayStats::attach(RunnerOptions& options) {
    const char* env = std::getenv("LUMIVALE_STATS_BATCHES");
    batches_ = env && *env == '1';
    // The lambda holds this object's address, so the object must stay in place for as long as the
    // options may call it.
    options.afterFrame = [this](double updateMs, const char* name) {
        if (!*name) return; // no scene yet (the frames before the first one is made)
        Scene& s = scene(name);
        double ms = updateMs;
        brio::Director& director = brio::Director::instance();
        brio::Renderer* r = director.renderer();
        brio::RenderDevice* dev = r ? r->device() : nullptr;
        if (dev && dev->drawsPixels()) {
            if (batches_) {
                frameBatches_.clear();
                r->onBatch = [this, dev](brio::Texture* tex, brio::BlendFunc, const brio::Vertex* v,
                                         int quads) {
                    // The batch's share of the fill, in screens.
                    double area = 0;
                    // Each quad is four consecutive vertices: quad 2 reads v[8] to v[11].
                    for (int q = 0; q < quads; ++q) {
                        const brio::Vec2 c[4] = {{v[4 * q].x, v[4 * q].y},
                                                 {v[4 * q + 1].x, v[4 * q + 1].y},
                                                 {v[4 * q + 2].x, v[4 * q + 2].y},
                                                 {v[4 * q + 3].x, v[4 * q + 3].y}};
                        area +=
                            brio::Renderer::fillOf(c, float(dev->targetWidth()), float(dev->targetHeight()));
                    }
                    char fill[32];
                    std::snprintf(fill, sizeof fill, " %.2f",
                                  area / (double(dev->targetWidth()) * dev->targetHeight()));
                    frameBatches_ += "  " + (tex ? tex->name : std::string("?")) + " x" +
                                     std::to_string(quads) + fill +
                                     (dev->target() ? " (into a target)" : "") + "\n";
                };
            }
            const auto t0 = std::chrono::steady_clock::now();
            director.drawFrame();
            ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            // Back to the screen first, so that the size read next is not that of an offscreen
            // target.
            dev->setTarget(nullptr);
            const double screen = double(dev->targetWidth()) * double(dev->targetHeight());
            s.drawn = true;
            // Strictly greater, so on a tie the earliest frame and its batch list are kept.
            if (dev->stats.drawCalls > s.drawCallsMax) {
                s.drawCallsMax = dev->stats.drawCalls;
                if (batches_) s.worstBatches = frameBatches_;
            }
            if (screen > 0 && dev->stats.pixels / screen > s.overdrawMax) {
                s.overdrawMax = dev->stats.pixels / screen;
                if (batches_) s.fullestBatches = frameBatches_;
            }
        }
        s.ms.push_back(ms);
    };
}

void PlayStats::print(std::ostream& out) const {
    for (const Scene& s : scenes_) {
        // Sorted as a copy, since the record keeps its times in frame order. With 150 frames the
        // rank is ceil(148.5) = 149, index 148.
        std::vector<double> ms = s.ms;
        std::sort(ms.begin(), ms.end());
        const size_t n = ms.size();
        // The nearest rank: the frame that 99 in a hundred are at or under.
        const double p99 = n ? ms[size_t(std::ceil(0.99 * double(n))) - 1] : 0;
        double total = 0;
        for (double m : ms)
            total += m;
        char line[512];
        char calls[32] = "-", over[32] = "-";
        if (s.drawn) {
            std::snprintf(calls, sizeof calls, "%d", s.drawCallsMax);
            std::snprintf(over, sizeof over, "%.2f", s.overdrawMax);
        }
        // The rate counts measured time only: 120 frames totalling 1500 ms give 80.
        std::snprintf(
            line, sizeof line,
            "stats %s frames=%zu worst_ms=%.4f p99_ms=%.4f draw_calls_max=%s overdraw_max=%s fps=%.0f\n",
            s.name.c_str(), n, n ? ms.back() : 0.0, p99, calls, over,
            total > 0 ? double(n) / (total / 1000.0) : 0.0);
        out << line;
        if (batches_)
            out << "  the frame of the most calls:\n"
                << s.worstBatches << "  the frame of the most overdraw:\n"
                << s.fullestBatches;
    }
    out << std::flush;
}

} // namespace sim
