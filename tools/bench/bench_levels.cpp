// One level frame at its heaviest moment, update and draw with the renderer off (the scene graph,
// the particles and the batcher, no pixels): the mean frame, the worst frame seen and the draw
// calls of a frame.
//
//   lumivale-bench --benchmark_filter=LevelFrame
#include "core/Globals.h"
#include "facespa/SpaView.h"

#include <brio/brio.h>
#include <brio_headless/headless_platform.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace brio;

namespace {

// A fresh game world without the application: the director on the headless platform, the
// default art, an empty store in a temporary directory with the given locks freed, recorded audio.
class LevelStage {
  public:
    explicit LevelStage(bool landscape) {
        resetProgramGlobals();
        Director::resetInstance();
        seedRandom(1);
        dir_ = std::filesystem::temp_directory_path() / ("lumivale-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        FileUtils::instance().setWritablePath(dir_.string());
        FileUtils::instance().setSearchPaths({LUMIVALE_DEFAULT_ART_DIR});
        Store::instance().open((dir_ / "store.xml").string());
        Audio::instance().setBackend(std::make_unique<RecordingAudio>());
        HeadlessPlatform::Options o;
        o.width = landscape ? 1024 : 768;
        o.height = landscape ? 768 : 1024;
        platform = std::make_unique<HeadlessPlatform>(o);
        Director::instance().view()->setDesignResolution({float(o.width), float(o.height)},
                                                         ResolutionPolicy::ExactFit);
        squeezeForTallScreens = true;
    }
    ~LevelStage() {
        Director::resetInstance();
        Store::instance().close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::unique_ptr<HeadlessPlatform> platform;

  private:
    std::filesystem::path dir_;
};

// The measured frames: the mean is the benchmark's time; the worst frame and the 99.9th
// percentile are counters (on a loaded machine the worst one is mostly the scheduler's).
void measure(benchmark::State& state, LevelStage& stage) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    ms.reserve(200000);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        stage.platform->step(1, true);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const FrameStats& s = Director::instance().stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["quads"] = s.quads;
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["worst_ms"] = ms.back();
    state.counters["p999_ms"] = ms[std::min(ms.size() - 1, ms.size() * 999 / 1000)];
}

// The face spa running, past the listeners' delay and the first page's hold.
Ptr<SpaView> startFaceSpa(benchmark::State& state, LevelStage& stage) {
    Ptr<SpaView> spa = SpaView::create();
    if (!spa) {
        state.SkipWithError("SpaView could not be made");
        return nullptr;
    }
    Ptr<Scene> scene = Scene::create();
    scene->addChild(spa);
    Director::instance().runWithScene(scene);
    stage.platform->step(150, false);
    return spa;
}

// The face spa with a tool held beside her face, where it works on nothing and so goes on for
// ever: the steamer with its steam, or the yellow powder with its lights; the completion sparkle
// of a treatment just finished is still falling.
void BM_LevelFrame_SpaView(benchmark::State& state, int tool, bool landscape) {
    LevelStage stage(landscape);
    Store::instance().setBool("SpaView_1", false);
    Store::instance().setBool("SpaView_2", false);
    Ptr<SpaView> spa = startFaceSpa(state, stage);
    if (!spa) return;

    spa->pager.page = tool == SpaView::kSteamer ? SpaView::kSteamerPage : SpaView::kPowderPage;
    spa->setPanel();
    stage.platform->step(70, false);
    setParticle(spa.get(), screenCenter(), false);
    spa->touchPoint = spa->previousTouchPoint = spa->panel.homeInLayer(tool);
    spa->onTouchesBegan(nullptr, nullptr);
    if (spa->panel.currentTool != tool) {
        state.SkipWithError("the tool was not taken");
        return;
    }
    // Beside the face: the steam and the powder's box meet no checkpoint.
    spa->touchPoint = {650, tool == SpaView::kSteamer ? 300.0f : 250.0f};
    spa->onTouchesMoved(nullptr, nullptr);
    stage.platform->step(60, false); // the particles fill up
    measure(state, stage);
    if (spa->panel.currentTool != tool) state.SkipWithError("the tool finished while measured");
}
BENCHMARK_CAPTURE(BM_LevelFrame_SpaView, steamer_portrait, SpaView::kSteamer, false);
BENCHMARK_CAPTURE(BM_LevelFrame_SpaView, powder_portrait, SpaView::kYellowPowder, false);
BENCHMARK_CAPTURE(BM_LevelFrame_SpaView, steamer_landscape, SpaView::kSteamer, true);

// A page turn of the face spa and the frame after it: the panel rebuilt, the checkpoints reset,
// the cover cleared; each iteration turns to the next page.
void BM_LevelFrame_SpaViewPageTurn(benchmark::State& state) {
    LevelStage stage(false);
    Ptr<SpaView> spa = startFaceSpa(state, stage);
    if (!spa) return;
    for (auto _ : state) {
        spa->pager.turn(PageTurn::Next);
        spa->setPanel();
        stage.platform->step(1, true);
    }
    state.counters["draw_calls"] = Director::instance().stats().drawCalls;
}
BENCHMARK(BM_LevelFrame_SpaViewPageTurn);

} // namespace
