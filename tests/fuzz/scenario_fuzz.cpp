// The scenario reader, fed anything: it must never crash, and a file it refuses is refused with
// "FILE:LINE: reason". A file it reads is then run, a few frames of it, against the whole game:
// whatever the lines say, the runner and the game come through.
#include "sim/Runner.h"
#include "sim/Script.h"

#include <brio/base.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {
std::filesystem::path g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brio::setLogQuiet(true);
    g_dir = std::filesystem::temp_directory_path() / ("lumivale-fuzz-scenario-" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sim::Script script;
    std::string error;
    if (!sim::parseScript("fuzz.scn", text, script, error)) {
        if (error.rfind("fuzz.scn:", 0) != 0 || error.size() <= 9) __builtin_trap();
        return 0;
    }
    for (const sim::Line& l : script.lines)
        if (l.number < 1 || l.seconds > 1e6) __builtin_trap();
    // The renderer costs a window a file; the parser's share of the time matters more.
    if (script.render) return 0;

    sim::RunnerOptions options;
    options.shotsDir = g_dir.string();
    int frames = 0;
    // At most a few frames: a check that answers stops the file where it is.
    options.checkAfterFrame = [&frames]() -> std::string { return ++frames > 12 ? "enough frames" : ""; };
    std::ostringstream out;
    sim::Runner runner(options, out);
    const int code = runner.run({{(g_dir / "fuzz.scn").string(), std::string(text), true}});
    if (code < 0 || code > 2) __builtin_trap();
    return 0;
}
