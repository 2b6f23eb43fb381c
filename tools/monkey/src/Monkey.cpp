/*
 * Turns a seed into scenario text, plays it through sim::Runner and stops at the first game that
 * breaks an invariant. monkeyMain hands the parsed options to run or replay; run asks
 * discoverScreens for the screens, then generates, stores and plays one file after another until
 * enough input events are done. The invariants reach the runner as hooks set in runnerOptions, and
 * they look at the live game through the Director and Store singletons. g_crashNote is the one
 * piece of state shared with the crash handlers, so it has to be filled before a file is played.
 */
#include "monkey/Monkey.h"

#include "scenekit/Inspectable.h"
#include "screens/SceneRouter.h"
#include "sim/Runner.h"

#include <brio/director.h>
#include <brio/store.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers with these macros. Clang answers through __has_feature, tested in a
// nested #if because a preprocessor that lacks it could not parse the call.
#define LUMIVALE_MONKEY_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer) ||                       \
    __has_feature(thread_sanitizer)
#define LUMIVALE_MONKEY_SANITIZER 1
#endif
#endif
#ifdef LUMIVALE_MONKEY_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace fs = std::filesystem;

namespace monkey {

namespace {

// The class of a scene's layer, "" for none.
std::string layerClass(brio::Scene* s) {
    if (!s) return {};
    // Looks at direct children only, and the first InspectableLayer wins; one nested deeper is not
    // found.
    for (brio::Node* c : s->children())
        if (auto* l = dynamic_cast<InspectableLayer*>(c)) return l->className();
    return {};
}

brio::Scene* topScene() {
    const auto& stack = brio::Director::instance().sceneStack();
    return stack.empty() ? nullptr : stack.back().get();
}

// The class of the rewarded-video screen, the one screen that is pushed over another.
constexpr const char* kVideoScreen = "LoadingVideo";
// Far beyond any screen: nodes that are not in use wait at (100000, 100000), and a few parts that
// are never seen stand further off still (366000), but nothing is ever placed near a million.
constexpr float kFarAway = 1e6f;
// Compared with the absolute value, so a node mirrored with scale -1 passes.
constexpr float kLargestScale = 100;

// Walks the tree depth first and returns the first problem found, "" for none. The depth limit
// ends the walk with a message instead of running out of stack: the root is at depth 0, so a node
// at depth 65 is reported.
std::string nodeProblem(const brio::Node* n, int depth) {
    if (depth > 64) return "the scene graph is more than 64 levels deep";
    const brio::Vec2 p = n->position();
    // The isfinite test is needed for NaN, which compares false with everything and would slip
    // past the limit. A value exactly at the limit passes.
    auto bad = [](float v, float limit) { return !std::isfinite(v) || std::fabs(v) > limit; };
    const std::string who = std::string(n->className()) + " '" + n->name() + "'";
    char buf[160];
    // The buffer holds only the two numbers; the class and node name are joined as std::string, so
    // a long name cannot cut the message short.
    if (bad(p.x, kFarAway) || bad(p.y, kFarAway)) {
        std::snprintf(buf, sizeof buf, " at (%g, %g)", double(p.x), double(p.y));
        return who + buf;
    }
    if (bad(n->scaleX(), kLargestScale) || bad(n->scaleY(), kLargestScale)) {
        std::snprintf(buf, sizeof buf, " at scale (%g, %g)", double(n->scaleX()), double(n->scaleY()));
        return who + buf;
    }
    // Any finite angle is accepted, since a node that keeps turning may build up many full turns.
    if (!std::isfinite(n->rotation())) return who + " at a rotation that is no number";
    for (const brio::Node* c : n->children())
        if (std::string why = nodeProblem(c, depth + 1); !why.empty()) return why;
    return {};
}

// ---- files --------------------------------------------------------------------------------------

class Writer {
  public:
    Writer(uint32_t seed, int index) : rng_(seeded(seed, index)) {}

    // The upper end is left out here, while integer() below includes both of its ends.
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    int integer(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
    bool chance(double p) { return uniform(0, 1) < p; }
    uint32_t next() { return rng_(); }

    void setScreen(float w, float h) {
        w_ = w;
        h_ = h;
    }
    // A point in design units: often in the tool panel along the bottom, where the tools are,
    // sometimes a little off the screen.
    std::string point() {
        double x = uniform(0, w_), y;
        const double r = uniform(0, 1);
        // 40% of points fall in the lowest quarter (y under 256 on a 1024-high screen) and 55%
        // anywhere on the screen. The last 5% come from a range 40 units wider on each side, so
        // many of those still land on the screen.
        if (r < 0.4)
            y = uniform(0, h_ * 0.25);
        else if (r < 0.95)
            y = uniform(0, h_);
        else {
            x = uniform(-40, w_ + 40);
            y = uniform(-40, h_ + 40);
        }
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.1f,%.1f", x, y);
        return buf;
    }
    static std::string seconds(double s) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", s);
        return buf;
    }

  private:
    // Seeds from the pair rather than from a running generator, so file 7 can be made again
    // without making files 0 to 6 first.
    static std::mt19937 seeded(uint32_t seed, int index) {
        std::seed_seq s{seed, uint32_t(index)};
        return std::mt19937(s);
    }
    std::mt19937 rng_;
    float w_ = 768, h_ = 1024;
};

// event() picks by index and adds arguments by index too, so the order here must match the tests
// there.
const char* const kCallbacks[] = {"callSetAppType",
                                  "callScaleMyView",
                                  "callCheckFullScreenAdStatus",
                                  "callCheckRewardedVideoAdStatus",
                                  "callSetRewardedVideoCompleted",
                                  "callSetRewardedVideoClosed"};

// Every setting is written each time, "never" and "none" included, so a later call in the same
// file replaces the whole earlier choice.
std::string hostSettings(Writer& w) {
    std::string s;
    s += w.chance(0.7) ? "host interstitial after " + Writer::seconds(w.uniform(0, 3)) + "\n"
                       : "host interstitial never\n";
    s += w.chance(0.8) ? "host rewarded after " + Writer::seconds(w.uniform(0, 2)) + "\n"
                       : "host rewarded never\n";
    const int video = w.integer(0, 2);
    s += video == 0   ? "host video complete " + Writer::seconds(w.uniform(0, 3)) + "\n"
         : video == 1 ? "host video close " + Writer::seconds(w.uniform(0, 3)) + "\n"
                      : "host video none\n";
    return s;
}

// One input event (a line, or a few that belong together); false for lines that are no input
// event (waits, host settings, screen changes).
bool event(Writer& w, const std::vector<Screen>& screens, std::string& out) {
    // The width of each band is its share in percent. Everything under 80 is input and returns
    // true; the other 20% returns false, so a file of 250 events takes about 312 calls.
    const double r = w.uniform(0, 100);
    if (r < 34) {
        out += "tap " + w.point() + "\n";
    } else if (r < 52) {
        out += "drag " + w.point() + " " + w.point() + " " + std::to_string(w.integer(2, 16)) + "\n";
    } else if (r < 58) {
        out += "path";
        for (int i = w.integer(3, 6); i > 0; --i)
            out += " " + w.point();
        out += "\n";
    } else if (r < 63) {
        // Each is drawn on its own, so a move or an up may come with no finger down.
        const char* what[] = {"down", "move", "up", "cancel"};
        out += std::string(what[w.integer(0, 3)]) + " " + w.point() + "\n";
    } else if (r < 68) {
        out += "key back\n";
    } else if (r < 71) {
        out += w.chance(0.5) ? "background\n" : "foreground\n";
    } else if (r < 80) {
        const int c = w.integer(0, 5);
        out += std::string("callback ") + kCallbacks[c];
        // Entry 0 takes a whole number, entry 1 a decimal, entries 4 and 5 a boolean; 2 and 3 take
        // nothing.
        if (c == 0) out += " " + std::to_string(w.integer(0, 2));
        if (c == 1) out += " " + Writer::seconds(w.uniform(0.25, 2));
        if (c >= 4) out += w.chance(0.5) ? " true" : " false";
        out += "\n";
    } else if (r < 91) {
        out += "wait " + Writer::seconds(w.uniform(0.02, 1.2)) + "\n";
        return false;
    } else if (r < 93) {
        // Needs at least one screen, or the upper bound would be -1; run() stops early when the
        // list is empty.
        out += "goto " + std::to_string(screens[size_t(w.integer(0, int(screens.size()) - 1))].id) +
               "\nwait 1.5\n";
        return false;
    } else if (r < 93.5) {
        out += "relaunch\nwait 1\n";
        return false;
    } else if (r < 95) {
        out += hostSettings(w);
        return false;
    } else {
        out += "frames " + std::to_string(w.integer(1, 20)) + "\n";
        return false;
    }
    return true;
}

// ---- crashes ------------------------------------------------------------------------------------

// Written before each file runs, so that a crash (a sanitizer's report, a signal) still says which
// seed and file it was and where the file is.
char g_crashNote[1024];

// Uses only write and strlen on a static buffer, because it may run inside a signal handler, where
// allocating or using streams could hang or crash again.
void printCrashNote() {
    if (g_crashNote[0]) {
        ssize_t ignored = ::write(STDERR_FILENO, g_crashNote, std::strlen(g_crashNote));
        (void)ignored;
    }
}

void onFatalSignal(int sig) {
    printCrashNote();
    // With the default action restored, raising the signal again ends the process with the
    // original signal as its status, and the handler is not entered twice.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void installCrashNote() {
#ifdef LUMIVALE_MONKEY_SANITIZER
    // A sanitizer can end the process without raising one of the signals below, so it gets the
    // note through its own callback.
    __sanitizer_set_death_callback(printCrashNote);
#endif
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, onFatalSignal);
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    // Flushing before the test lets a failed write show in the result; otherwise it might surface
    // only when the stream closes.
    return bool(f.flush());
}

// Shared by run and replay, so a replayed file meets the same checks that failed it.
sim::RunnerOptions runnerOptions(const std::vector<std::string>& artDirs) {
    sim::RunnerOptions o;
    o.shotsDir = fs::temp_directory_path().string();
    o.artDirs = artDirs;
    o.checkAfterFrame = frameInvariant;
    o.checkAfterLine = lineInvariant;
    return o;
}

} // namespace

std::vector<Screen> discoverScreens(const std::vector<std::string>& artDirs) {
    std::vector<Screen> screens;
    sim::RunnerOptions o;
    o.artDirs = artDirs;
    bool probed = false;
    // The hook serves as a way into a launched game: the first line that leaves a scene running
    // does the probing, and `probed` keeps it from happening again. It returns "" because nothing
    // is being judged.
    o.checkAfterLine = [&] {
        if (probed || !brio::Director::instance().runningScene()) return std::string();
        probed = true;
        std::map<std::string, int> seen;
        for (int id = 0; id < 100; ++id) {
            brio::Ptr<brio::Scene> s = createSceneFor(SceneId(id));
            const std::string cls = layerClass(s.get());
            // Ids are tried in rising order, so a class made by several ids keeps the lowest.
            if (!s || cls.empty() || seen.count(cls)) continue;
            seen[cls] = id;
            screens.push_back({id, cls});
        }
        return std::string();
    };
    std::ostringstream quiet;
    sim::Runner runner(o, quiet);
    // If no scene ever runs, the probe never happens and the list comes back empty, which run()
    // reports.
    runner.run({{"discover.scn", "launch\nframes 1\nframes 1\n", true}});
    return screens;
}

std::string generateFile(uint32_t seed, int index, int events, const std::vector<Screen>& screens,
                         long* eventsWritten) {
    // Every choice below draws from this one generator, so adding, removing or reordering a draw
    // changes the files that existing seeds give.
    Writer w(seed, index);
    // Files take the screens in turn: with 12 screens, files 0 and 12 both open on the first. The
    // list must not be empty, as the remainder would divide by zero.
    const Screen& screen = screens[size_t(index) % screens.size()];
    const bool landscape = w.chance(0.25);
    w.setScreen(landscape ? 1024 : 768, landscape ? 768 : 1024);
    std::string s = "# monkey seed " + std::to_string(seed) + ", file " + std::to_string(index) + ": " +
                    screen.className + " (scene " + std::to_string(screen.id) + ")\n";
    s += landscape ? "window 1024 768\n" : "window 768 1024\n";
    // The game's own seed is written into the file, so the replay needs nothing but the file.
    s += "seed " + std::to_string(w.next()) + "\n";
    s += hostSettings(w);
    s += "launch\nframes 2\ngoto " + std::to_string(screen.id) + "\nwait 2\n";
    long written = 0;
    // Waits, screen changes and host lines are extra, so the loop ends with exactly `events`
    // inputs written.
    while (written < events)
        if (event(w, screens, s)) ++written;
    // The ways out end a game, so that nothing after them would run: a file ends with one of them
    // now and then, the exit dialog confirmed or the host's quit.
    const int ending = w.integer(0, 7);
    // One file in eight on average gets each ending; the other six values add nothing.
    if (ending == 0) s += "host exit confirm\nkey back\nwait 1\nkey back\nwait 1\nkey back\nwait 1\n";
    if (ending == 1) s += "callback callBackOnKeyBack\n";
    if (eventsWritten) *eventsWritten = written;
    return s;
}

std::string frameInvariant() {
    auto& d = brio::Director::instance();
    // A game that has ended is not judged, since an empty stack would otherwise count as a
    // failure.
    if (d.hasEnded()) return {};
    const int depth = d.sceneDepth();
    if (depth == 0) return "no scene on the stack";
    if (depth > 1) {
        const std::string top = layerClass(topScene());
        // Two scenes pass only with the video screen on top; three or more fail whatever is on
        // top.
        if (depth > 2 || top != kVideoScreen)
            return std::to_string(depth) + " scenes on the stack, " + (top.empty() ? "?" : top) + " on top";
    }
    return {};
}

std::string lineInvariant() {
    // The file read and the full tree walk below are costlier than the stack check, and run once a
    // line rather than once a frame.
    if (std::string f = frameInvariant(); !f.empty()) return f;
    auto& d = brio::Director::instance();
    if (d.hasEnded()) return {};
    const std::string& path = brio::Store::instance().path();
    std::error_code ec;
    // A store that has not been written yet is no failure. The error_code overload keeps a file
    // system error from throwing.
    if (!path.empty() && fs::exists(path, ec)) {
        std::vector<std::pair<std::string, brio::Store::Value>> entries;
        std::string problem;
        if (!brio::Store::readFile(path, entries, &problem)) return "the store file cannot be read";
        if (!problem.empty()) return "the store file is damaged: " + problem;
    }
    // Covers the whole stack, so the screen waiting beneath a video is checked too.
    for (const auto& s : d.sceneStack())
        if (std::string why = nodeProblem(s.get(), 0); !why.empty()) return why;
    return {};
}

int run(const Options& options, std::ostream& out) {
    const std::vector<Screen> screens = discoverScreens(options.artDirs);
    if (screens.empty()) {
        out << "monkey: the router makes no screen\n";
        return 2;
    }
    out << "monkey: seed " << options.seed << ", " << options.events << " events over the screens";
    for (const Screen& s : screens)
        out << ' ' << s.className << " (" << s.id << ")";
    out << '\n' << std::flush;
    installCrashNote();
    std::error_code ec;
    fs::create_directories(options.outDir, ec);
    // One name for the whole run, overwritten by each file, so after a crash it holds the game
    // that was being played.
    const std::string current =
        (fs::path(options.outDir) / ("monkey-" + std::to_string(options.seed) + "-running.scn")).string();

    long done = 0;
    int files = 0;
    while (done < options.events) {
        // The last file takes what is left: 600 events at 250 a file give 250, 250 and 100.
        // eventsPerFile must be at least 1, or `done` would never grow and the loop would not end.
        const int n = int(std::min<long>(options.eventsPerFile, options.events - done));
        long written = 0;
        const std::string text = generateFile(options.seed, files, n, screens, &written);
        writeFile(current, text);
        std::snprintf(g_crashNote, sizeof g_crashNote,
                      "\nmonkey: crashed in file %d of seed %u; it replays with\n  lumivale-sim %s\n", files,
                      options.seed, current.c_str());
        std::ostringstream report;
        sim::Runner runner(runnerOptions(options.artDirs), report);
        const int code = runner.run({{current, text, true}});
        if (code != 0) {
            const std::string kept = (fs::path(options.outDir) / ("monkey-" + std::to_string(options.seed) +
                                                                  "-" + std::to_string(files) + ".scn"))
                                         .string();
            // The failing text is kept under its file number before the running copy is removed.
            // `done` in the report counts the earlier files only.
            writeFile(kept, text);
            fs::remove(current, ec);
            out << report.str() << "monkey: FAILED in file " << files << " of seed " << options.seed
                << " after " << done << " events; it replays with\n  lumivale-monkey --replay " << kept
                << "\n";
            return 1;
        }
        done += written;
        ++files;
    }
    // Cleared so that a crash later in the process is not blamed on the last file.
    g_crashNote[0] = 0;
    fs::remove(current, ec);
    out << "monkey: " << done << " events in " << files << " games, seed " << options.seed
        << ": every invariant held\n";
    return 0;
}

int replay(const std::string& file, const std::vector<std::string>& artDirs, std::ostream& out) {
    std::ifstream f(file, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    sim::Runner runner(runnerOptions(artDirs), out);
    // The flag tells the runner whether the file could be opened; the text alone cannot, as an
    // empty file reads the same.
    return runner.run({{file, ss.str(), bool(f)}});
}

int monkeyMain(int argc, char** argv) {
    Options o;
    std::string replayFile;
    auto usage = [] {
        std::cerr
            << "usage: lumivale-monkey [--seed N] [--events N] [--per-file N] [--out DIR] [--art DIR]...\n"
               "       lumivale-monkey --replay FILE.scn [--art DIR]...\n";
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last without its value matches no branch and ends in the usage text.
        const bool hasValue = i + 1 < argc;
        try {
            if (a == "--seed" && hasValue)
                o.seed = uint32_t(std::stoul(argv[++i]));
            else if (a == "--events" && hasValue)
                o.events = std::stol(argv[++i]);
            else if (a == "--per-file" && hasValue)
                o.eventsPerFile = std::max(1, std::stoi(argv[++i]));
            else if (a == "--out" && hasValue)
                o.outDir = argv[++i];
            else if (a == "--art" && hasValue)
                o.artDirs.push_back(argv[++i]);
            else if (a == "--replay" && hasValue)
                replayFile = argv[++i];
            else {
                usage();
                return 2;
            }
        } catch (const std::exception&) {
            // `a` is a copy of the option's name, so the message still names the option after i
            // has moved on to its value.
            std::cerr << "lumivale-monkey: " << a << " wants a number\n";
            return 2;
        }
    }
    // A replay takes precedence: the seed, event counts and output directory are then ignored, and
    // only the art directories are used.
    if (!replayFile.empty()) return replay(replayFile, o.artDirs, std::cout);
    return run(o, std::cout);
}

} // namespace monkey
