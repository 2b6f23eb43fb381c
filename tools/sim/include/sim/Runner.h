// The scenario runner: plays scenario files against the whole game, headless, on a simulated clock
// of exactly 60 frames a second, with a scripted host activity.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace sim {

// Where the build put the generated default art and sound pack.
std::string builtInArtDir();

struct RunnerOptions {
    std::string shotsDir = ".";                  // where `shot` writes relative names
    std::vector<std::string> artDirs;            // searched before the default pack, in order
    std::string defaultArtDir = builtInArtDir(); // searched after artDirs ("" = none)
    bool log = false;                            // let the engine's log lines through to stderr
    bool render = false;                         // every file runs with the renderer, as with `render`
    // `dump`, `shot` and `persist` write only inside the scenario file's folder or shotsDir
    // (after `..` and symlinks), or the file is refused; true lets them write anywhere.
    bool allowPaths = false;
    // For benchmarks. `afterFrame` sees every frame the runner steps, with the wall time of its
    // update in milliseconds and the class of the scene on top after it. `atEnd` is called once a
    // file's lines have run and its game still runs (the moment the file drove it to), with a step
    // function that advances one frame as the runner does (false once the game has ended) and a
    // move of the finger to a point in screen design units: the touch event of `move`, without
    // its frame.
    std::function<void(double ms, const char* scene)> afterFrame; // scene "" when none
    std::function<void(const std::function<bool()>& step, const std::function<void(float x, float y)>& move)>
        atEnd;
    // Checks run after every frame and after every line (the monkey's invariants): a non-empty
    // answer is a failure of the line being run, and the file stops there.
    std::function<std::string()> checkAfterFrame, checkAfterLine;
    // Each input event as the window would get it, for playing a scenario in the real window
    // (scripts/window-gallery): "FRAME down|move|up|cancel X Y" in window pixels (origin top
    // left), "FRAME key back" and "FRAME shot NAME", FRAME counted from the launch.
    std::ostream* inputTrace = nullptr;
};

// One scenario file: its name (for messages) and its text. `readable` false: it could not be read.
struct ScenarioSource {
    std::string name;
    std::string text;
    bool readable = true;
    std::string why; // why it could not be read
};

class Runner {
  public:
    Runner(RunnerOptions options, std::ostream& out);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Runs every file, each in a fresh game, and prints the failures and the final count.
    // Returns 0 when every check held, 1 when one failed, 2 when a file could not be read or parsed.
    int run(const std::vector<ScenarioSource>& files);

    int passed() const;
    int failed() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A scenario file larger than this is refused unread: the longest the project has is a few
// tens of kilobytes.
constexpr long kMaxScenarioBytes = 16L << 20;
// Reads a scenario file: a regular file (or "-", standard input) of at most kMaxScenarioBytes;
// false with the reason otherwise. Never blocks on a pipe or a device.
bool readScenario(const std::string& name, std::string& text, std::string& why);

// The command line: [--shots DIR] [--art DIR]... [--allow-paths] [--log] [--render] [--stats] FILE.scn...
// ("-" reads standard input).
int runnerMain(int argc, char** argv);

} // namespace sim
