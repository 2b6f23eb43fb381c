// One stroke of the scene kit's scrub canvas: a 200-unit finger move erased into the full-screen
// cover (200 stamps, one a unit), with the offscreen renderer. The bake and the frame's own
// drawing are outside the measured loop; the stroke is waited for on the device.
//
//   lumivale-bench --benchmark_filter=ScrubStroke
#include "scenekit/ScrubCanvas.h"

#include "brio/brio.h"
#include "brio_headless/headless_platform.h"
#include "brio_sdl/raw_quads.h"
#include "brio_sdl/render_device.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace brio;

namespace {

void BM_ScrubStroke(benchmark::State& state, const char* driver) {
    Director::resetInstance();
    HeadlessPlatform::Options o;
    o.width = 768;
    o.height = 1024;
    o.render = true;
    o.renderDriver = driver;
    HeadlessPlatform platform(o);
    if (!platform.rendering() || platform.rendererName() != driver) {
        state.SkipWithError((std::string("no ") + driver + " renderer here").c_str());
        return;
    }
    Director::instance().view()->setDesignResolution({768, 1024}, ResolutionPolicy::ExactFit);
    FileUtils::instance().setSearchPaths({LUMIVALE_DEFAULT_ART_DIR});

    Ptr<Scene> scene = Scene::create();
    Ptr<Layer> layer = Layer::create();
    layer->init();
    scene->addChild(layer);
    Ptr<LayerColor> look = LayerColor::create({230, 190, 170, 255});
    layer->addChild(look);
    ScrubCanvas canvas;
    canvas.create(layer.get(), 4);
    Director::instance().runWithScene(scene);
    platform.step(1);
    Node* bakeList[] = {look.get()};
    canvas.bakeCover(bakeList);
    if (SdlRenderDevice* d = platform.sdlDevice()) RawQuads::finish(*d);

    RenderDevice& device = platform.device();
    const Vec2 a{200, 500}, b{400, 500};
    bool forth = true;
    int calls = 0, stamps = 0;
    for (auto _ : state) {
        const int before = device.stats.drawCalls;
        canvas.eraseStroke(forth ? a : b, forth ? b : a, {0, 0});
        if (SdlRenderDevice* d = platform.sdlDevice()) RawQuads::finish(*d);
        calls += device.stats.drawCalls - before;
        stamps += canvas.lastStamps();
        forth = !forth;
    }
    const double n = double(state.iterations());
    state.counters["draw_calls"] = n > 0 ? calls / n : 0;
    state.counters["stamps"] = n > 0 ? stamps / n : 0;
}
BENCHMARK_CAPTURE(BM_ScrubStroke, opengl, "opengl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrubStroke, software, "software")->Unit(benchmark::kMillisecond);

} // namespace
