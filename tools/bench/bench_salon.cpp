// The hair salon at its heaviest moments, with the renderer off: a blower held over the hair
// (every long strand turned and fluttering, every frame), the same over hair of mixed styles, and
// the shampoo held in hair that is full of bubbles (every strand tested, every bubble looked at). One frame's
// update and draw, the worst frame of the run, and the frame's draw calls.
//
//   lumivale-bench --benchmark_filter=Salon
#include "hairsalon/HairSalon.h"

#include "brio/brio.h"
#include "brio_headless/headless_platform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace brio;

namespace {

constexpr int kWidth = 768, kHeight = 1024;

struct Held {
    int page;
    int item;
    bool lather;            // rub the shampoo over the whole head first
    bool mixStyles = false; // the strands straight, curled and soft-curled in turn
    bool moving = false;    // the finger moves every frame (the shampoo's floating bubbles)
};

// A headless, undrawn phone-sized platform that finds the default art.
std::unique_ptr<HeadlessPlatform> headlessStage() {
    auto platform = std::make_unique<HeadlessPlatform>(HeadlessPlatform::Options{kWidth, kHeight, false});
    Director::instance().view()->setDesignResolution({kWidth, kHeight}, ResolutionPolicy::ExactFit);
    FileUtils::instance().setSearchPaths({LUMIVALE_DEFAULT_ART_DIR});
    return platform;
}

class Salon {
  public:
    explicit Salon(const Held& held) {
        platform = headlessStage();
        Ptr<Scene> scene = hairSalon::createScene();
        salon = dynamic_cast<hairSalon*>(scene->children().empty() ? nullptr : scene->children()[0]);
        Director::instance().runWithScene(scene);
        platform->step(125); // the listeners come after 2 s
        if (!salon) return;
        if (held.mixStyles)
            for (SpriteList* hair : {&salon->frontHair, &salon->backHair})
                for (size_t i = 0; i < hair->size(); ++i)
                    salon->setStrandStyle((*hair)[i].get(), StrandStyle(1 + int(i % 3)));
        salon->panel.showPage(held.page);
        salon->panel.tools.currentTool = held.item;
        touch(EventDispatcher::Phase::Began, {380, 700});
        if (held.lather)
            for (float y = 850; y >= 250; y -= 12)
                for (float x = 180; x <= 570; x += 12) {
                    touch(EventDispatcher::Phase::Moved, {x, y});
                    platform->step(1);
                }
        touch(EventDispatcher::Phase::Moved, {380, 700});
        platform->step(150); // the floating bubbles of the lather are gone
    }
    void touch(EventDispatcher::Phase phase, Vec2 design) {
        Director::instance().events().dispatchTouch(phase, {design.x, kHeight - design.y});
    }
    std::unique_ptr<HeadlessPlatform> platform;
    hairSalon* salon = nullptr;
};

void BM_SalonFrame(benchmark::State& state, Held held) {
    Salon stage(held);
    if (!stage.salon || stage.salon->activeTool == hairSalon::HairTool::None) {
        state.SkipWithError("the tool did not start");
        return;
    }
    double worst = 0;
    float wiggle = 0;
    for (auto _ : state) {
        if (held.moving) {
            wiggle = wiggle > 0 ? -6.0f : 6.0f;
            stage.touch(EventDispatcher::Phase::Moved, {380 + wiggle, 700});
        }
        stage.platform->step(1);
        worst = std::max(worst, Director::instance().stats().frameMs);
    }
    const FrameStats& s = Director::instance().stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["quads"] = s.quads;
    state.counters["worst_ms"] = worst;
    state.counters["bubbles"] = stage.salon->bubbleFront.count + stage.salon->bubbleBack.count;
}
BENCHMARK_CAPTURE(BM_SalonFrame, blower, Held{3, 10, false})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SalonFrame, shampoo_full, Held{0, 0, true})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SalonFrame, shampoo_full_moving, Held{0, 0, true, false, true})
    ->Unit(benchmark::kMillisecond);
// The blower over hair of every style at once: still one batch for the strands of each side.
BENCHMARK_CAPTURE(BM_SalonFrame, blower_mixed_styles, Held{3, 10, false, true})
    ->Unit(benchmark::kMillisecond);

// The scissor swept through the hair, as a player cuts: every frame moves the finger along a
// zig-zag over the head, so strands are cut and pieces fall (about 20 a frame, up to 1,500 on the
// screen at once) all through the play. The per-frame times of one whole play of 240 frames give
// its p99 and worst; pieces_max is the most pieces falling at once.
void BM_SalonCutting(benchmark::State& state) {
    std::vector<double> frames;
    int piecesMax = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Salon stage(Held{2, 5, false});
        if (!stage.salon || stage.salon->activeTool == hairSalon::HairTool::None) {
            state.SkipWithError("the scissor did not start");
            return;
        }
        state.ResumeTiming();
        for (int f = 0; f < 240; ++f) {
            const float t = float(f) / 240.0f;
            const float x = 180 + 390 * std::fabs(std::fmod(t * 6, 2.0f) - 1); // three passes across
            const float y = 850 - 500 * t;                                     // from the ends up
            const auto start = std::chrono::steady_clock::now();
            stage.touch(EventDispatcher::Phase::Moved, {x, y});
            stage.platform->step(1);
            frames.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            piecesMax = std::max(piecesMax, stage.salon->fallingPieces.count());
        }
    }
    std::sort(frames.begin(), frames.end());
    if (frames.empty()) return;
    state.counters["p99_ms"] = frames[size_t(double(frames.size() - 1) * 0.99)];
    state.counters["worst_ms"] = frames.back();
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["pieces_max"] = piecesMax;
}
BENCHMARK(BM_SalonCutting)->Unit(benchmark::kMillisecond);

// The engine's action manager under the load cutting once put on it: 20 pieces a frame, each
// running a sequence of a spawn (a jump and a turn) and a removal, up to 3,600 actions at once,
// starting and ending every frame. The pieces have no image, so what is timed is the actions and
// the nodes' coming and going, not drawing.
void BM_ActionsOfFallingPieces(benchmark::State& state) {
    using namespace brio::act;
    std::vector<double> frames;
    for (auto _ : state) {
        state.PauseTiming();
        const std::unique_ptr<HeadlessPlatform> platform = headlessStage();
        Ptr<Scene> scene = Scene::create();
        Ptr<Node> holder = Node::create();
        scene->addChild(holder, 0);
        Director::instance().runWithScene(scene);
        platform->step(1);
        state.ResumeTiming();
        for (int f = 0; f < 240; ++f) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < 20; ++i) {
                Ptr<Sprite> piece = Sprite::createWithTexture(nullptr);
                holder->addChild(piece, 0);
                piece->setPosition(float(20 * i), 600);
                piece->runAction(sequence(
                    {spawn({jumpBy(3.0f, {0, -2524}, 20 + float(i), 1), rotateBy(1.0f, float(5 * i))}),
                     removeSelf()}));
            }
            platform->step(1);
            frames.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.PauseTiming();
        Director::instance().end();
        platform->step(1);
        state.ResumeTiming();
    }
    std::sort(frames.begin(), frames.end());
    if (frames.empty()) return;
    state.counters["p99_ms"] = frames[size_t(double(frames.size() - 1) * 0.99)];
    state.counters["median_ms"] = frames[frames.size() / 2];
}
BENCHMARK(BM_ActionsOfFallingPieces)->Unit(benchmark::kMillisecond);

// Building the salon: 180 strands, four pools of 1000 sprites, 28 panel items; what the frame
// that replaces the loading screen costs, the images already in the cache.
void BM_SalonBuild(benchmark::State& state) {
    const std::unique_ptr<HeadlessPlatform> platform = headlessStage();
    Ptr<Scene> warm = hairSalon::createScene(); // decodes the images once
    for (auto _ : state) {
        Ptr<Scene> scene = hairSalon::createScene();
        benchmark::DoNotOptimize(scene.get());
    }
}
BENCHMARK(BM_SalonBuild)->Unit(benchmark::kMillisecond);

} // namespace
