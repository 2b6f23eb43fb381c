// How fast the scenario runner plays the game with the renderer off: simulated frames per
// wall-clock second, on the first screens, with and without a check evaluated every frame.
#include "sim/Runner.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

void runScript(benchmark::State& state, const std::string& body, long frames) {
    sim::RunnerOptions options; // with the default art pack, as the command line has it
    const std::string text = "launch\n" + body;
    long total = 0;
    for (auto _ : state) {
        std::ostringstream out;
        sim::Runner runner(options, out);
        int code = runner.run({{"bench.scn", text, true}});
        benchmark::DoNotOptimize(code);
        if (code == 2) state.SkipWithError(out.str().c_str());
        total += frames;
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
}

// The loading screen hands over to the main menu after 3 s; most of the run is on the menu.
void BM_SimFrames(benchmark::State& state) {
    const long frames = state.range(0);
    runScript(state, "frames " + std::to_string(frames) + "\n", frames);
}
BENCHMARK(BM_SimFrames)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frames spent inside an `until` whose condition is looked up every frame (a node by name
// and a member), which never holds.
void BM_SimUntilEveryFrame(benchmark::State& state) {
    const long frames = state.range(0);
    const std::string seconds = std::to_string(double(frames) / 60);
    runScript(state, "until node background opacity == 7 timeout " + seconds + "\n", frames);
}
BENCHMARK(BM_SimUntilEveryFrame)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
