// Every screen of the game at its heaviest moment and left alone after its entrance, as the table
// screens.txt lists them: a scenario drives the game there, then the frames that follow are
// measured, with the renderer off (headless) and on the offscreen OpenGL renderer, where the
// engine's frame is also set against the same sprites drawn the straightforward way in raw SDL
// (straight_draw.h). Also the whole day (tests/scenarios/day/whole_day.scn): its wall time, every
// hand-over from one screen to the next (hand_overs.h) and the worst frame inside a level; and
// launch to the first frame drawn.
//
//   lumivale-bench --benchmark_filter=Screen
//
// scripts/bench turns the counters into the table of figures and targets.
#include "hand_overs.h"
#include "screens/LoadingVideo.h"
#include "sim/Runner.h"
#include "straight_draw.h"

#include "brio/director.h"
#include "brio_sdl/raw_quads.h"
#include "brio_sdl/render_device.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

std::string benchDir() {
    return LUMIVALE_BENCH_DIR;
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// One line of screens.txt.
struct ScreenRow {
    std::string screen, scenario;
    bool pushVideo = false;
    bool headlessOnly = false; // "headless": measured with the renderer off only
    // "wiggle X,Y": the finger the scenario left down moves every measured frame, kWiggle to the
    // left and to the right of X,Y in turn (a tool rubbed to and fro over one spot).
    bool wiggle = false;
    float wiggleX = 0, wiggleY = 0;
};

constexpr float kWiggle = 6;

std::vector<ScreenRow> readTable() {
    std::vector<ScreenRow> rows;
    std::istringstream in(readFile(benchDir() + "/screens.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        ScreenRow r;
        std::string then;
        if (!(words >> r.screen >> r.scenario)) continue;
        while (words >> then) {
            if (then == "push-video") r.pushVideo = true;
            if (then == "headless") r.headlessOnly = true;
            char comma = 0;
            if (then == "wiggle") r.wiggle = words >> r.wiggleX >> comma >> r.wiggleY && comma == ',';
        }
        rows.push_back(r);
    }
    return rows;
}

bool isLevel(const std::string& scene) {
    static const char* const kNotLevels[] = {"", "LoadingScreen", "LoadingVideo", "MainScreen",
                                             "LevelScreen"};
    return std::find(std::begin(kNotLevels), std::end(kNotLevels), scene) == std::end(kNotLevels);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The frame that 99 of 100 are no slower than.
double p99(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(double(v.size() - 1) * 0.99)];
}

// Runs one scenario; `atEnd` measures. Skips the benchmark with the runner's output when a check
// of the scenario failed (the screen was not reached).
bool runScenario(benchmark::State& state, const std::string& text, sim::RunnerOptions options) {
    std::ostringstream out;
    sim::Runner runner(std::move(options), out);
    if (runner.run({{"bench.scn", text, true}}) != 0) {
        state.SkipWithError(out.str().c_str());
        return false;
    }
    return true;
}

// The measured frames of one screen.
struct Steady {
    std::vector<double> update, draw, raw;
    std::vector<double> frames; // update + draw of each frame
    double worst = 0;
    int drawCalls = 0, quads = 0;
    int rawSprites = 0; // the SDL_RenderCopyEx calls of the raw side's frame
};

constexpr int kSteadyFrames = 300;
// Frames of the engine against raw SDL, each side drawing (the rasteriser's time is most of it).
constexpr int kCompareFrames = 100;

using MoveFinger = std::function<void(float x, float y)>;

// With LUMIVALE_BENCH_SHOTS=DIR, the frame as the engine draws it and as raw SDL draws it go to
// DIR/SCREEN-engine.png and DIR/SCREEN-raw.png: the two should show the same picture.
void saveBoth(const ScreenRow& row, brio::SdlRenderDevice& sdl, StraightDraw& straight,
              const std::string& dir) {
    std::string name = row.screen;
    std::replace(name.begin(), name.end(), ':', '-');
    brio::Image img;
    brio::Director::instance().drawFrame();
    if (sdl.readPixels(img) && brio::imageCodec())
        brio::imageCodec()->savePng(dir + "/" + name + "-engine.png", img);
    straight.draw();
    if (sdl.readPixels(img) && brio::imageCodec())
        brio::imageCodec()->savePng(dir + "/" + name + "-raw.png", img);
}

// With LUMIVALE_BENCH_BATCHES set, the batches of one measured frame go to standard error, each
// with its texture and quads: what breaks a screen's batches, for whoever brings its draw calls down.
void printBatches(const ScreenRow& row, brio::Renderer& renderer) {
    std::ostringstream out;
    out << row.screen << ":\n";
    renderer.onBatch = [&](brio::Texture* tex, brio::BlendFunc, const brio::Vertex*, int quads) {
        out << "  " << (tex ? tex->name : "<none>") << " " << quads << "\n";
    };
    brio::Director::instance().drawFrame();
    renderer.onBatch = nullptr;
    std::cerr << out.str() << std::flush;
}

void measureSteady(const std::function<bool()>& step, const MoveFinger& move, const ScreenRow& row,
                   bool opengl, Steady& s) {
    auto& director = brio::Director::instance();
    if (row.pushVideo) {
        director.pushScene(LoadingVideo::createScene(1, true));
        step();
    }
    brio::Renderer* renderer = director.renderer();
    brio::SdlRenderDevice* sdl =
        renderer ? dynamic_cast<brio::SdlRenderDevice*>(renderer->device()) : nullptr;
    for (int i = 0; i < kSteadyFrames; ++i) {
        auto t0 = Clock::now();
        if (row.wiggle) move(row.wiggleX + (i % 2 == 0 ? kWiggle : -kWiggle), row.wiggleY);
        if (!step()) break;
        const double update = msSince(t0);
        t0 = Clock::now();
        director.drawFrame();
        if (opengl && sdl) brio::RawQuads::finish(*sdl);
        const double draw = msSince(t0);
        s.update.push_back(update);
        s.draw.push_back(draw);
        s.worst = std::max(s.worst, update + draw);
        s.frames.push_back(update + draw);
        if (renderer && renderer->device()) {
            s.drawCalls = std::max(s.drawCalls, renderer->device()->stats.drawCalls);
            s.quads = std::max(s.quads, renderer->device()->stats.quads);
        }
    }
    if (renderer && std::getenv("LUMIVALE_BENCH_BATCHES")) printBatches(row, *renderer);
    if (!opengl || !sdl || !renderer) return;
    // The engine against raw SDL on the same frame: the sprites the engine draws, drawn the
    // straightforward way (straight_draw.h), alternating with the engine drawing the frame itself.
    StraightDraw straight(*sdl);
    straight.capture();
    if (const char* dir = std::getenv("LUMIVALE_BENCH_SHOTS"); dir && *dir)
        saveBoth(row, *sdl, straight, dir);
    std::vector<double> engine;
    const auto timed = [&](auto&& draw) {
        const auto t0 = Clock::now();
        draw();
        brio::RawQuads::finish(*sdl);
        return msSince(t0);
    };
    const auto engineFrame = [&] { engine.push_back(timed([&] { director.drawFrame(); })); };
    const auto rawFrame = [&] { s.raw.push_back(timed([&] { straight.draw(); })); };
    // Each side goes first in every other pair, so that neither always draws after the other.
    for (int i = 0; i < kCompareFrames; ++i) {
        if (i % 2 == 0) {
            engineFrame();
            rawFrame();
        } else {
            rawFrame();
            engineFrame();
        }
    }
    s.draw = engine; // the engine's draw, timed in the same run as the raw one
    s.rawSprites = int(straight.sprites());
}

void BM_Screen(benchmark::State& state, const ScreenRow& row, bool opengl) {
    if (opengl) setenv("BRIO_RENDER_DRIVER", "opengl", 1);
    const std::string text = (opengl ? "render\n" : "") + readFile(benchDir() + "/screens/" + row.scenario);
    Steady s;
    for (auto _ : state) {
        s = {};
        sim::RunnerOptions options;
        options.atEnd = [&](const std::function<bool()>& step, const MoveFinger& move) {
            measureSteady(step, move, row, opengl, s);
        };
        if (!runScenario(state, text, options)) break;
    }
    if (opengl) unsetenv("BRIO_RENDER_DRIVER");
    const double update = median(s.update), draw = median(s.draw);
    double updateSum = 0;
    for (double u : s.update)
        updateSum += u;
    state.SetLabel(row.screen);
    state.counters["update_ms"] = update;
    state.counters["draw_ms"] = draw;
    state.counters["frame_ms"] = update + draw;
    state.counters["worst_ms"] = s.worst;
    state.counters["p99_ms"] = p99(s.frames);
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["quads"] = s.quads;
    if (!s.raw.empty()) {
        const double raw = median(s.raw);
        state.counters["raw_ms"] = raw;
        // Each engine frame over the raw frame drawn right after it, the median of those: a pair
        // shares what else the machine was doing at that moment, which the two medians do not.
        std::vector<double> ratios;
        for (size_t i = 0; i < s.raw.size() && i < s.draw.size(); ++i)
            if (s.raw[i] > 0) ratios.push_back(s.draw[i] / s.raw[i]);
        state.counters["vs_raw"] = median(ratios);
        state.counters["raw_sprites"] = s.rawSprites;
    }
    // The runner's own frames: update only, as the runner steps them.
    if (!opengl && updateSum > 0) state.counters["runner_fps"] = double(s.update.size()) / (updateSum / 1000);
}

// The whole day: the scenario that plays every level from the launch to level 1 again.
std::string dayScript() {
    return readFile(LUMIVALE_DAY_SCENARIO);
}

// The whole day with the renderer off: wall time, every hand-over (HandOvers) and the worst frame
// of a level. The day plays the same frames every run, so each frame's time is its best of the
// runs: a frame that another process preempted once does not count as slow, while a frame that
// is slow every time (a sync to the disk) does. LUMIVALE_BENCH_DAY_OUT names a file to write the
// day's scenario to (scripts/bench measures its memory in a process of its own).
void BM_ScreenDay(benchmark::State& state) {
    const std::string text = dayScript();
    if (const char* out = std::getenv("LUMIVALE_BENCH_DAY_OUT"); out && *out) std::ofstream(out) << text;
    std::vector<double> best;        // each frame's best time
    std::vector<std::string> scenes; // the scene of each frame, as the first run saw it
    double wall = 0;
    bool first = true;
    for (auto _ : state) {
        size_t frame = 0;
        sim::RunnerOptions options;
        options.afterFrame = [&](double ms, const char* scene) {
            if (first) {
                best.push_back(ms);
                scenes.emplace_back(scene);
            } else if (frame < best.size()) {
                best[frame] = std::min(best[frame], ms);
            }
            ++frame;
        };
        const auto t0 = Clock::now();
        if (!runScenario(state, text, options)) break;
        const double ms = msSince(t0);
        wall = first ? ms : std::min(wall, ms);
        first = false;
    }
    HandOvers handOvers;
    double worstLevel = 0;
    for (size_t i = 0; i < best.size(); ++i) {
        handOvers.frame(best[i], scenes[i]);
        if (isLevel(scenes[i])) worstLevel = std::max(worstLevel, best[i]);
    }
    const double frames = double(best.size());
    state.counters["day_wall_s"] = wall / 1000;
    state.counters["day_frames"] = frames;
    state.counters["day_fps"] = wall > 0 ? frames / (wall / 1000) : 0;
    state.counters["worst_level_frame_ms"] = worstLevel;
    for (const auto& [path, span] : handOvers.spans()) {
        state.counters["handover:" + path] = span.worst;
        state.counters["handover_frames:" + path] = double(span.frames);
    }
}

// Launch to the first frame on the screen: the game's start, the renderer's creation, the first
// frame's update and its drawing, waited for.
void BM_ScreenLaunch(benchmark::State& state, bool opengl) {
    if (opengl) setenv("BRIO_RENDER_DRIVER", "opengl", 1);
    const std::string text = std::string(opengl ? "render\n" : "") + "launch\nframes 1\n";
    std::vector<double> times;
    for (auto _ : state) {
        sim::RunnerOptions options;
        Clock::time_point t0;
        double ms = 0;
        options.atEnd = [&](const std::function<bool()>&, const MoveFinger&) {
            auto& director = brio::Director::instance();
            director.drawFrame();
            brio::Renderer* r = director.renderer();
            if (auto* sdl = r ? dynamic_cast<brio::SdlRenderDevice*>(r->device()) : nullptr)
                brio::RawQuads::finish(*sdl);
            ms = msSince(t0);
        };
        t0 = Clock::now();
        if (!runScenario(state, text, options)) break;
        times.push_back(ms);
    }
    if (opengl) unsetenv("BRIO_RENDER_DRIVER");
    // The best of the runs: other work on the machine only ever adds to it.
    state.counters["launch_ms"] = times.empty() ? 0 : *std::min_element(times.begin(), times.end());
}

// Registered from the table when the program starts.
const bool kRegistered = [] {
    for (const ScreenRow& row : readTable()) {
        for (bool opengl : {false, true}) {
            if (opengl && row.headlessOnly) continue;
            const std::string name = "BM_Screen/" + row.screen + (opengl ? "/opengl" : "/headless");
            benchmark::RegisterBenchmark(name.c_str(),
                                         [row, opengl](benchmark::State& st) { BM_Screen(st, row, opengl); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark("BM_ScreenDay", BM_ScreenDay)->Iterations(10)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ScreenLaunch/headless",
                                 [](benchmark::State& st) { BM_ScreenLaunch(st, false); })
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ScreenLaunch/opengl",
                                 [](benchmark::State& st) { BM_ScreenLaunch(st, true); })
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
