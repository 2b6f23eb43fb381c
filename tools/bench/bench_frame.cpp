// One frame's update and draw: 500 sprites of one texture and 1000 live particles, with the
// renderer off and on SDL's offscreen renderers; and 500 sprites through the engine next to the
// same 500 quads straight through SDL_RenderGeometry, for the engine's overhead as a ratio.
//
//   lumivale-bench --benchmark_filter=Frame
#include "brio/brio.h"
#include "brio_headless/headless_platform.h"
#include "brio_sdl/raw_quads.h"
#include "brio_sdl/render_device.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace brio;

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kSprites = 500, kParticles = 1000, kQuad = 32;

Image roundImage(int size, Color4B c) {
    Image img;
    img.width = img.height = size;
    img.pixels.resize(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - size / 2.0f, dy = y + 0.5f - size / 2.0f;
            img.set(x, y, {c.r, c.g, c.b, uint8_t(dx * dx + dy * dy < size * size / 4.0f ? c.a : 0)});
        }
    return img;
}

std::vector<Vec2> spritePlaces() {
    seedRandom(7);
    std::vector<Vec2> places;
    for (int i = 0; i < kSprites; ++i)
        places.push_back({random01() * kWidth, random01() * kHeight});
    return places;
}

// The scene of the benchmark, on whatever device the platform has.
struct Stage {
    std::unique_ptr<HeadlessPlatform> platform;
    Ptr<Texture> spriteTex, particleTex;
    std::vector<Vec2> places = spritePlaces();

    Stage(bool render, const char* driver, bool particles) {
        HeadlessPlatform::Options o;
        o.width = kWidth;
        o.height = kHeight;
        o.render = render;
        o.renderDriver = driver;
        platform = std::make_unique<HeadlessPlatform>(o);
        spriteTex = platform->device().createTexture(roundImage(kQuad, {255, 200, 120, 255}));
        particleTex = platform->device().createTexture(roundImage(16, {255, 255, 255, 255}));
        Ptr<Scene> scene = Scene::create();
        for (const Vec2& p : places) {
            Ptr<Sprite> s = Sprite::createWithTexture(spriteTex);
            s->setPosition(p);
            scene->addChild(s);
        }
        if (particles) {
            ParticleConfig c;
            c.totalParticles = kParticles;
            c.life = 4;
            c.emissionRate = kParticles / c.life * 1.5f;
            c.speed = 60;
            c.angleVar = 180;
            c.posVar = {300, 200};
            c.startSize = 16;
            Ptr<ParticleSystem> ps = ParticleSystem::createWithConfig(c);
            ps->setTexture(particleTex);
            ps->setPosition(kWidth / 2.0f, kHeight / 2.0f);
            scene->addChild(ps, 1);
            Director::instance().runWithScene(scene);
            for (int i = 0; i < 600 && ps->particleCount() < kParticles; ++i)
                platform->step(1, false);
        } else {
            Director::instance().runWithScene(scene);
            platform->step(1, false);
        }
    }
    bool ok(benchmark::State& state, const char* driver) {
        if (platform->rendering() == (driver != nullptr) && (!driver || platform->rendererName() == driver))
            return true;
        state.SkipWithError((std::string("no ") + (driver ? driver : "?") + " renderer here").c_str());
        return false;
    }
    void finish() {
        if (SdlRenderDevice* d = platform->sdlDevice()) RawQuads::finish(*d);
    }
};

void report(benchmark::State& state) {
    const FrameStats& s = Director::instance().stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["quads"] = s.quads;
}

// (a) the renderer off: scene graph, particles and the batcher, no pixels.
void BM_Frame_Headless(benchmark::State& state) {
    Stage stage(false, "", true);
    if (!stage.ok(state, nullptr)) return;
    for (auto _ : state)
        stage.platform->step(1);
    report(state);
}
BENCHMARK(BM_Frame_Headless)->Unit(benchmark::kMillisecond);

// (b) the same frame drawn by an offscreen SDL renderer, waited for.
void BM_Frame_Offscreen(benchmark::State& state, const char* driver) {
    Stage stage(true, driver, true);
    if (!stage.ok(state, driver)) return;
    for (auto _ : state) {
        stage.platform->step(1);
        stage.finish();
    }
    report(state);
}
BENCHMARK_CAPTURE(BM_Frame_Offscreen, software, "software")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame_Offscreen, opengl, "opengl")->Unit(benchmark::kMillisecond);

// (c) 500 sprites through the engine and the same 500 quads straight through SDL (one
// SDL_RenderGeometry call, and one SDL_RenderCopyF a quad), alternating in one loop; the ratio is
// the engine's time over the faster raw one.
void BM_Sprites_EngineVsRawSdl(benchmark::State& state, const char* driver) {
    Stage stage(true, driver, false);
    if (!stage.ok(state, driver)) return;
    RawQuads raw(*stage.platform->sdlDevice());
    using Clock = std::chrono::steady_clock;
    double engine = 0, geometry = 0, copies = 0;
    auto timed = [&](auto&& fn) {
        const auto t0 = Clock::now();
        fn();
        stage.finish();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    const Color4B white{255, 255, 255, 255};
    const Size quad{kQuad, kQuad};
    for (auto _ : state) {
        engine += timed([&] { stage.platform->step(1); });
        geometry += timed([&] { raw.frame(stage.spriteTex, stage.places, quad, white); });
        copies +=
            timed([&] { raw.frame(stage.spriteTex, stage.places, quad, white, RawQuads::Path::Copies); });
    }
    const double n = double(state.iterations());
    state.counters["engine_ms"] = engine / n;
    state.counters["raw_geometry_ms"] = geometry / n;
    state.counters["raw_copies_ms"] = copies / n;
    // Against the faster of the two ways SDL can draw the quads by hand.
    const double best = std::min(geometry, copies);
    state.counters["ratio"] = best > 0 ? engine / best : 0;
    report(state);
}
BENCHMARK_CAPTURE(BM_Sprites_EngineVsRawSdl, software, "software")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sprites_EngineVsRawSdl, opengl, "opengl")->Unit(benchmark::kMillisecond);

// The scrub canvas: a full-screen render target shown over the scene and 100 eraser stamps a
// frame drawn into it (a fast swipe). On the software renderer both blend functions go through
// the device's CPU path.
void BM_ScrubFrame(benchmark::State& state, const char* driver) {
    Stage stage(true, driver, false);
    if (!stage.ok(state, driver)) return;
    Ptr<RenderTarget> cover = RenderTarget::create(kWidth, kHeight);
    cover->clear({200, 120, 90, 255});
    Director::instance().runningScene()->addChild(cover->sprite(), 10);
    Ptr<Texture> brush = stage.platform->device().createTexture(roundImage(24, {255, 255, 255, 255}));
    float x = 0;
    for (auto _ : state) {
        cover->begin();
        for (int i = 0; i < 100; ++i) {
            Ptr<Sprite> stamp = Sprite::createWithTexture(brush);
            stamp->setBlendFunc(BlendFunc::erase());
            x = x > kWidth ? 0 : x + 1;
            stamp->setPosition(x, kHeight / 2.0f);
            cover->drawNode(stamp);
        }
        cover->end();
        stage.platform->step(1);
        stage.finish();
    }
    if (SdlRenderDevice* d = stage.platform->sdlDevice())
        state.counters["cpu_quads_per_frame"] = double(d->cpuQuads()) / double(state.iterations());
    report(state);
}
BENCHMARK_CAPTURE(BM_ScrubFrame, software, "software")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrubFrame, opengl, "opengl")->Unit(benchmark::kMillisecond);

} // namespace
