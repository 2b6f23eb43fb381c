// How fast the scenario runner plays the game with the renderer off: simulated frames per
// wall-clock second, on the first screens, with and without a check evaluated every frame.
#include "sim/Runner.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// `mustPass`: every check of the script holds (the route reached its screen), else the run is void.
void runScript(benchmark::State& state, const std::string& text, long frames, bool mustPass) {
    sim::RunnerOptions options; // with the default art pack, as the command line has it
    long total = 0;
    for (auto _ : state) {
        std::ostringstream out;
        sim::Runner runner(options, out);
        int code = runner.run({{"bench.scn", text, true}});
        benchmark::DoNotOptimize(code);
        if (code == 2 || (mustPass && code != 0)) {
            state.SkipWithError(out.str().c_str());
            break;
        }
        total += frames;
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
}

// How to reach each screen from the launch (a few hundred frames, not counted): the lines after
// `launch`, or a whole scenario in screens/ for a screen whose heaviest moment takes a long way.
struct Route {
    const char* scene; // where the frames are spent
    const char* lines;
    const char* file = nullptr;

    std::string script() const {
        if (!file) return std::string("launch\n") + lines;
        std::ifstream in(std::string(LUMIVALE_BENCH_DIR) + "/screens/" + file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};
const Route kRoutes[] = {
    {"MainScreen", "until scene MainScreen timeout 4\n"},
    {"LevelScreen",
     "host interstitial after 0.5\nuntil scene MainScreen timeout 4\nuntil touch true timeout 3\n"
     "tap @playButton\nuntil scene LevelScreen timeout 8\n"},
    {"SleepingView",
     "host interstitial after 0.5\nuntil scene MainScreen timeout 4\nuntil touch true timeout 3\n"
     "tap @playButton\nuntil scene LevelScreen timeout 8\nuntil touch true timeout 4\n"
     "tap @levelCards[0]\nuntil scene SleepingView timeout 8\n"},
    {"BrushView",
     "host interstitial after 0.5\nuntil scene MainScreen timeout 4\nuntil touch true timeout 3\n"
     "tap @playButton\nuntil scene LevelScreen timeout 8\nuntil touch true timeout 4\n"
     "tap @nextArrow\nwait 1.1\ntap @levelCards[1]\nuntil scene BrushView timeout 8\n"},
    // The back spa held at its busiest: the shower spraying, with drops on most of the back.
    {"BackSpa",
     "host interstitial after 0.5\nuntil scene MainScreen timeout 4\nuntil touch true timeout 3\n"
     "tap @playButton\nuntil scene LevelScreen timeout 8\nuntil touch true timeout 4\n"
     "tap @nextArrow\nwait 1.1\ntap @nextArrow\nwait 1.1\ntap @nextArrow\nwait 1.1\ntap @nextArrow\nwait "
     "1.1\n"
     "tap @levelCards[4]\nuntil scene BackSpa timeout 12\nwait 2.1\n"
     "path @panelItems[0] @pimples[0]+60,-48 @pimples[1]+60,-48 @pimples[2]+60,-48 @pimples[3]+60,-48 "
     "@pimples[4]+60,-48 @pimples[5]+60,-48 @pimples[6]+60,-48 @pimples[7]+60,-48 400,300\nwait 1.1\n"
     "path @panelItems[1] @waxStrips[0] @waxStrips[1] @waxStrips[2] @waxStrips[3] @waxStrips[4] "
     "@waxStrips[5] 400,300\nwait 0.6\ntap @waxStrips[0]\ntap @waxStrips[1]\ntap @waxStrips[2]\n"
     "tap @waxStrips[3]\ntap @waxStrips[4]\ntap @waxStrips[5]\nwait 0.6\n"
     "path @panelItems[2] @checkpoints[10]+125,-100 @checkpoints[0]+125,-100 @checkpoints[1]+125,-100 "
     "@checkpoints[2]+125,-100 @checkpoints[3]+125,-100 @checkpoints[6]+125,-100 @checkpoints[5]+125,-100 "
     "@checkpoints[4]+125,-100 @checkpoints[7]+125,-100 @checkpoints[8]+125,-100 @checkpoints[9]+125,-100 "
     "600,200\nwait 1.1\n"
     "down @panelItems[3]\nmove @checkpoints[10]+200,-36\nmove @checkpoints[0]+200,-36\n"
     "move @checkpoints[1]+200,-36\nmove @checkpoints[4]+200,-36\nmove @checkpoints[7]+200,-36\n"
     "move @checkpoints[8]+200,-36\nexpect node checkpoints[8] tag == 10\n"},
    // The hair salon with the styling blower held above her head: every long strand turned and
    // fluttering, every frame.
    {"hairSalon",
     "host interstitial after 0.5\nuntil scene MainScreen timeout 4\nuntil touch true timeout 3\n"
     "tap @playButton\nuntil scene LevelScreen timeout 8\nuntil touch true timeout 4\n"
     "tap @nextArrow\nwait 1.1\ntap @nextArrow\nwait 1.1\ntap @nextArrow\nwait 1.1\ntap @nextArrow\nwait "
     "1.1\ntap @nextArrow\nwait 1.1\n"
     "tap @levelCards[5]\nuntil scene hairSalon timeout 12\nwait 2.1\n"
     "tap @panelRightArrow\ntap @panelRightArrow\ntap @panelRightArrow\nwait 0.35\ntap @panelItems[10]\n"
     "down 384,880\nexpect member activeTool == 5\n"},
    // The look complete, every layer of the character shown, the panels open.
    {"MakeupView", "", "makeup.scn"},
    {"DressupView", "", "dressup.scn"},
    {"PhotoShoot", "", "photoshoot.scn"},
    // The face spa held at its busiest: the steamer (freed by its video) steaming beside her face,
    // where it finishes nothing, so the steam goes on.
    {"SpaView",
     "host interstitial after 0.5\nhost rewarded after 0.5\nhost video complete 1\n"
     "until scene MainScreen timeout 4\nuntil touch true timeout 3\n"
     "tap @playButton\nuntil scene LevelScreen timeout 8\nuntil touch true timeout 4\n"
     "tap @nextArrow\nwait 1.1\ntap @nextArrow\nwait 1.1\ntap @nextArrow\nwait 1.1\ntap @nextArrow\nwait "
     "1.1\n"
     "tap @nextArrow\nwait 1.1\ntap @nextArrow\nwait 1.1\n"
     "tap @levelCards[6]\nuntil scene SpaView timeout 12\nuntil touch true timeout 2.1\n"
     "tap @panelRightArrow\nwait 1.05\ntap @panelRightArrow\nwait 1.05\n"
     "tap @panelItems[6]\nuntil scene SpaView timeout 6\nuntil store SpaView_1 == false timeout 1\n"
     "down @panelItems[6]\nmove 650,240\nmove 650,242\nwait 1.5\nexpect member currentTool == 6\n"},
    // The shower spraying over every drop but one.
    {"HandSpa", "", "handspa.scn"},
    {"LegSpa", "", "legspa.scn"},
};
constexpr int kLastRoute = int(std::size(kRoutes)) - 1;

void BM_SimFrames(benchmark::State& state) {
    const long frames = 20000;
    const Route& route = kRoutes[state.range(0)];
    state.SetLabel(route.scene);
    runScript(state,
              route.script() + "frames " + std::to_string(frames) + "\nexpect scene " + route.scene + "\n",
              frames, true);
}
BENCHMARK(BM_SimFrames)->DenseRange(0, kLastRoute)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frames spent inside an `until` whose condition (a node found by name) is evaluated every
// frame and never holds.
void BM_SimUntilEveryFrame(benchmark::State& state) {
    const long frames = 20000;
    const std::string seconds = std::to_string(double(frames) / 60);
    const Route& route = kRoutes[state.range(0)];
    state.SetLabel(route.scene);
    runScript(state, route.script() + "until node background opacity == 7 timeout " + seconds + "\n", frames,
              false);
}
BENCHMARK(BM_SimUntilEveryFrame)->DenseRange(0, kLastRoute)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
