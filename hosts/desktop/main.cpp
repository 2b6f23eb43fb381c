// The desktop app: the game in a window, the mouse as the finger, Escape or Backspace as the back
// key, and a stand-in for the phone's host activity around it.
#include "DesktopHost.h"
#include "DesktopSettings.h"
#include "DesktopStats.h"
#include "HostAudio.h"
#include "HostTimers.h"
#include "JournaledAudio.h"
#include "PlayRecorder.h"
#include "demo.h"

#include "app/GameApplication.h"
#include "app/StartHook.h"
#include "bridge/HostActivity.h"
#include "core/Globals.h"

#include "brio/audio.h"
#include "brio/director.h"
#include "brio/resources.h"
#include "brio/store.h"
#include "brio_sdl/audio.h"
#include "brio_sdl/platform.h"

#include <sim/Dump.h>

#include <lumivale_build.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifndef LUMIVALE_DEFAULT_ART_DIR
#define LUMIVALE_DEFAULT_ART_DIR ""
#endif
#ifndef LUMIVALE_FONT_FILE
#define LUMIVALE_FONT_FILE ""
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* kStoreFile = "lumivale.store";
constexpr const char* kSettingsFile = "desktop.settings";

// The layers are squeezed by 0.8 across their long side, so that the design looks right once the
// view stretches it over a tall phone. At 3:5 (5:3 lying) the stretch undoes the squeeze exactly
// and circles come out round; a 9:16 phone is within 7 % of that.
constexpr int kPhoneShort = 600, kPhoneLong = 1000;

struct Options {
    std::string artDir;
    std::string dataDir;
    int width = kPhoneShort, height = kPhoneLong;
    bool windowGiven = false; // --window: exactly that size, else fitted to the screen
    bool landscape = false;
    bool fullscreen = false;
    bool mute = false;
    brio::LogLevel logLevel = brio::LogLevel::Warn;
    DesktopHostSettings host;
    bool demo = false;
    std::string record; // --record FILE.scn: the play is written down as a scenario
    bool force = false; // --force: a recording and its pictures may be written over
    long frames = -1;   // run this many frames, then quit (-1: until the window closes)
    bool help = false;
    bool version = false;
    std::optional<uint32_t> seed; // --seed: the game's random source, as a scenario's `seed` line
    bool frameTicks = false;      // --frame-ticks: "frame N" on standard output after each frame
    bool stats = false;           // --stats: each drawn frame timed, by scene (DesktopStats)
};

void usage(FILE* out) {
    const DesktopHostSettings d;
    std::fprintf(out,
                 "usage: lumivale [options]   (--opt VALUE or --opt=VALUE)\n"
                 "\n"
                 "  --art DIR            your own art folder, searched before the default pack\n"
                 "  --window WxH         the device's frame in pixels, exactly (wider than tall is\n"
                 "                       landscape); by default a phone-shaped 600x1000 window,\n"
                 "                       smaller when the screen is, that can be resized\n"
                 "  --landscape          the phone lying on its side (1000x600)\n"
                 "  --fullscreen         the whole screen, the phone's shape kept between black bars\n"
                 "                       (F11 switches)\n"
                 "  --mute               no sound (M switches; kept for the next launch)\n"
                 "  --data DIR           where the saved settings and shared pictures go\n"
                 "                       (default $XDG_DATA_HOME/lumivale or ~/.local/share/lumivale)\n"
                 "  --log-level LEVEL    error, warn, info or debug: what the console shows (warn)\n"
                 "  --no-banner          no banner advertisement\n"
                 "  --no-ad-fill         full-screen advertisements never load\n"
                 "  --ad-delay S         seconds until a full-screen advertisement has loaded (%g)\n"
                 "  --ad-length S        seconds until it closes itself (%g)\n"
                 "  --no-video           rewarded videos never load\n"
                 "  --video-delay S      seconds until a rewarded video has loaded (%g)\n"
                 "  --video-length S     seconds of video until the reward (%g)\n"
                 "  --video-close-early  every video is given up half-way: closed, no reward\n"
                 "  --record FILE.scn    write the play down as a scenario that scripts/sim replays\n"
                 "                       to the same state; F9 marks a moment (a state dump and a\n"
                 "                       screenshot next to it, and checks in the recording)\n"
                 "  --force              --record may write over an existing recording\n"
                 "  --demo               the engine's demo scene instead of the game\n"
                 "  --frames N           run N frames, then quit\n"
                 "  --seed N             seed the game's random source (as a scenario's seed line)\n"
                 "  --frame-ticks        print \"frame N\" after each frame (for tools that play a\n"
                 "                       scenario's timing in the window, as scripts/window-gallery)\n"
                 "  --stats              time every drawn frame (update, draw, present): a line at\n"
                 "                       each change of screen, and at the end one a screen\n"
                 "                       (frames, worst, p99 and median milliseconds, draw calls)\n"
                 "  --version            the version and the commit it was built from\n"
                 "  --help               this text\n"
                 "\n"
                 "In the window: the mouse is the finger, Escape or Backspace the back key,\n"
                 "F11 the whole screen, M mutes, F3 shows frames per second, frame time and draw calls.\n"
                 "\n"
                 "It needs a display; on a machine without one, run it as xvfb-run scripts/play.\n",
                 d.adDelay, d.adLength, d.videoDelay, d.videoLength);
}

std::string buildName() {
    return std::string("lumivale ") + LUMIVALE_VERSION + " (commit " + LUMIVALE_COMMIT + ")";
}

std::optional<double> seconds(std::string_view s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !(v >= 0) || v > 3600) return std::nullopt;
    return v;
}

std::optional<long> count(std::string_view s) {
    long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

bool windowSize(std::string_view s, int& w, int& h) {
    const size_t x = s.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    const auto a = std::from_chars(s.data(), s.data() + x, w);
    const auto b = std::from_chars(s.data() + x + 1, s.data() + s.size(), h);
    return a.ec == std::errc() && a.ptr == s.data() + x && b.ec == std::errc() &&
           b.ptr == s.data() + s.size() && w >= 64 && h >= 64 && w <= 8192 && h <= 8192;
}

std::optional<brio::LogLevel> logLevel(std::string_view s) {
    if (s == "error") return brio::LogLevel::Error;
    if (s == "warn") return brio::LogLevel::Warn;
    if (s == "info") return brio::LogLevel::Info;
    if (s == "debug") return brio::LogLevel::Debug;
    return std::nullopt;
}

// One option: its name, whether it takes a value, and what it does with it (false when the value
// does not read; the option prints why).
struct OptionRule {
    std::string_view name;
    bool takesValue;
    std::function<bool(std::string_view value)> apply;
};

// false (with a message) on anything it does not understand.
bool parse(int argc, char** argv, Options& o) {
    auto wrong = [](std::string_view name, const char* wants, std::string_view v) {
        std::fprintf(stderr, "lumivale: %.*s wants %s, not \"%.*s\"\n", int(name.size()), name.data(), wants,
                     int(v.size()), v.data());
        return false;
    };
    auto flag = [](bool& b) { return [&b](std::string_view) { return b = true; }; };
    auto text = [](std::string& out) {
        return [&out](std::string_view v) {
            out = v;
            return true;
        };
    };
    // A value read by `read` (an optional, empty when it does not read) into `out`.
    auto into = [&wrong](std::string_view name, const char* wants, auto read, auto& out) {
        return [&wrong, name, wants, read, &out](std::string_view v) {
            const auto r = read(v);
            if (!r) return wrong(name, wants, v);
            out = *r;
            return true;
        };
    };
    auto seedValue = [](std::string_view v) -> std::optional<uint32_t> {
        const auto n = count(v);
        if (!n || *n > long(UINT32_MAX)) return std::nullopt;
        return uint32_t(*n);
    };
    const std::vector<OptionRule> rules = {
        {"--help", false, flag(o.help)},
        {"-h", false, flag(o.help)},
        {"--version", false, flag(o.version)},
        {"--art", true, text(o.artDir)},
        {"--data", true, text(o.dataDir)},
        {"--window", true,
         [&](std::string_view v) {
             if (!windowSize(v, o.width, o.height)) return wrong("--window", "WIDTHxHEIGHT (64..8192)", v);
             return o.windowGiven = true;
         }},
        {"--landscape", false, flag(o.landscape)},
        {"--fullscreen", false, flag(o.fullscreen)},
        {"--mute", false, flag(o.mute)},
        {"--log-level", true, into("--log-level", "error, warn, info or debug", logLevel, o.logLevel)},
        {"--no-banner", false, [&](std::string_view) { return !(o.host.bannerFill = false); }},
        {"--no-ad-fill", false, [&](std::string_view) { return !(o.host.adFill = false); }},
        {"--ad-delay", true, into("--ad-delay", "seconds", seconds, o.host.adDelay)},
        {"--ad-length", true, into("--ad-length", "seconds", seconds, o.host.adLength)},
        {"--no-video", false, [&](std::string_view) { return !(o.host.videoFill = false); }},
        {"--video-delay", true, into("--video-delay", "seconds", seconds, o.host.videoDelay)},
        {"--video-length", true, into("--video-length", "seconds", seconds, o.host.videoLength)},
        {"--video-close-early", false, flag(o.host.videoCloseEarly)},
        {"--record", true, text(o.record)},
        {"--force", false, flag(o.force)},
        {"--demo", false, flag(o.demo)},
        {"--frame-ticks", false, flag(o.frameTicks)},
        {"--stats", false, flag(o.stats)},
        {"--seed", true, into("--seed", "a number from 0 to 4294967295", seedValue, o.seed)},
        {"--frames", true, into("--frames", "a count", count, o.frames)},
    };
    std::vector<std::string_view> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view a = args[i];
        // --opt=VALUE as well as --opt VALUE.
        std::optional<std::string_view> inlineValue;
        if (const size_t eq = a.find('='); a.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = a.substr(eq + 1);
            a = a.substr(0, eq);
        }
        const auto rule =
            std::find_if(rules.begin(), rules.end(), [a](const OptionRule& r) { return r.name == a; });
        if (rule == rules.end()) {
            std::fprintf(stderr, "lumivale: unknown option \"%.*s\"\n", int(args[i].size()), args[i].data());
            return false;
        }
        if (!rule->takesValue) {
            if (inlineValue) {
                std::fprintf(stderr, "lumivale: %.*s takes no value\n", int(a.size()), a.data());
                return false;
            }
            rule->apply({});
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "lumivale: %.*s needs a value\n", int(a.size()), a.data());
                return false;
            }
            inlineValue = args[++i];
        }
        if (!rule->apply(*inlineValue)) return false;
    }
    return true;
}

std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "lumivale").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "lumivale").string();
    return (fs::temp_directory_path() / "lumivale").string();
}

// The game asks the process to end (the exit dialog's Yes) between two frames; the loop then
// stops because the director has ended, and main tears down in order instead of exiting on the
// spot.
int gExitCode = 0;
void cleanExit(int code) {
    gExitCode = code;
}

// F9 while recording: the state dump and the window's picture of now, next to the recording, and
// the game's picture alone (no host overlays, brought to the design size as the replay's `shot`
// is), which compares with the replay's pixel by pixel.
void markMoment(PlayRecorder& recorder, brio::SdlPlatform& platform) {
    const std::string dumped = recorder.mark([&platform](const std::string& png, const std::string& gamePng) {
        brio::Director& d = brio::Director::instance();
        // The frame drawn again and read back before it is presented (after that the back
        // buffer's contents are undefined): once with the overlays, once without.
        auto drawAndRead = [&](bool overlays, brio::Image& shown) {
            bool read = false;
            auto kept = d.overlay;
            d.overlay = [&](brio::Renderer& r) {
                if (overlays && kept) kept(r);
                r.flush();
                read = platform.device().readPixels(shown);
            };
            d.drawFrame();
            d.overlay = kept;
            return read;
        };
        brio::Image window, game;
        if (!drawAndRead(true, window) || !platform.codec().savePng(png, window)) return false;
        if (!drawAndRead(false, game)) return false;
        const brio::Size design = d.view()->designSize();
        return platform.codec().savePng(gamePng, sim::resample(game, int(design.width), int(design.height)));
    });
    if (dumped.empty()) {
        std::fprintf(stderr, "lumivale: %s\n", recorder.error().c_str());
        return;
    }
    std::printf("Marked: %s\n", dumped.c_str());
    std::fflush(stdout);
}

// The console shows what is at least as grave as --log-level asks for.
std::atomic<int> gLogLevel{int(brio::LogLevel::Warn)};
void consoleLog(brio::LogLevel level, std::string_view tag, std::string_view message) {
    if (int(level) < gLogLevel.load()) return;
    static const char kLetters[] = {'D', 'I', 'W', 'E'};
    std::fprintf(stderr, "[%c] %.*s: %.*s\n", kLetters[int(level)], int(tag.size()), tag.data(),
                 int(message.size()), message.data());
}

// The display is gone (the X connection lost): the process ends within the X library, so what
// must be whole is finished here.
PlayRecorder* gRecorder = nullptr;
void displayLost() {
    if (gRecorder) gRecorder->finish();
    brio::Store::instance().flush();
}

// Counts frames for --frames; a scheduler entry of its own, not tied to any scene.
struct FrameLimit {
    long left;
    brio::SdlPlatform* platform;
};

} // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) {
        usage(stderr);
        return 2;
    }
    if (opt.help) {
        usage(stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("%s\n", buildName().c_str());
        return 0;
    }
    gLogLevel = int(opt.logLevel);
    brio::setLogQuiet(true);
    brio::setLogSink(consoleLog);
    if (opt.landscape && !opt.windowGiven) std::swap(opt.width, opt.height);

    // Files: the user's art first, then the default pack; settings and shared pictures in the
    // data folder.
    if (opt.dataDir.empty()) opt.dataDir = defaultDataDir();
    std::error_code ec;
    fs::create_directories(opt.dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "lumivale: cannot create the data folder %s: %s\n", opt.dataDir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    auto& files = brio::FileUtils::instance();
    files.setWritablePath(fs::absolute(opt.dataDir, ec).string());
    std::vector<std::string> search;
    if (!opt.artDir.empty()) {
        if (!fs::is_directory(opt.artDir, ec))
            std::fprintf(stderr, "lumivale: no art folder %s; using the default pack\n", opt.artDir.c_str());
        else
            search.push_back(fs::absolute(opt.artDir, ec).string());
    }
    if (*LUMIVALE_DEFAULT_ART_DIR) search.emplace_back(LUMIVALE_DEFAULT_ART_DIR);
    files.setSearchPaths(search);

    const std::string settingsPath = files.writablePath() + kSettingsFile;
    DesktopSettings settings = DesktopSettings::load(settingsPath);
    if (opt.mute) settings.muted = true;

    const std::string storePath = files.writablePath() + kStoreFile;
    brio::Store::instance().open(storePath);

    // A recorded play: the game's random source gets a seed the recording names, and the host's
    // callbacks wait for the next frame, where the recording writes them down.
    std::unique_ptr<PlayRecorder> recorder;
    if (!opt.record.empty() && !opt.demo) {
        PlayRecorder::Setup rs;
        rs.file = opt.record;
        rs.seed =
            opt.seed ? *opt.seed : uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
        rs.storePath = storePath;
        rs.build = buildName();
        rs.overwrite = opt.force;
        char note[200];
        std::snprintf(note, sizeof note,
                      "desktop host: advertisements %s (after %g s, for %g s), videos %s (after %g s, %g s "
                      "long%s)",
                      opt.host.adFill ? "load" : "never load", opt.host.adDelay, opt.host.adLength,
                      opt.host.videoFill ? "load" : "never load", opt.host.videoDelay, opt.host.videoLength,
                      opt.host.videoCloseEarly ? ", given up half-way" : "");
        rs.note = note;
        recorder = std::make_unique<PlayRecorder>(rs);
        if (!recorder->ok()) {
            std::fprintf(stderr, "lumivale: %s\n", recorder->error().c_str());
            return 1;
        }
        gRecorder = recorder.get();
        brio::seedRandom(rs.seed);
    } else if (opt.seed) {
        brio::seedRandom(*opt.seed);
    }

    // The application exists before the window, so that its context attributes are known first.
    if (!opt.demo) lumivale_app_init(nullptr);
    brio::Application* app = opt.demo ? nullptr : brio::Application::instance();
    if (app) app->initGLContextAttrs();

    // The device's frame, as the phone's activity gives it to the game before launch.
    auto& director = brio::Director::instance();
    const brio::Size frame{float(opt.width), float(opt.height)};
    director.setView(std::make_unique<brio::View>("lumivale", frame)); // the platform sets its size

    // The host: its own thread, its overlays over the game (the platform chains the F3 stats
    // after them) and the first pick of the input.
    HostTimers timers(steadySeconds());
    DesktopHost host(
        opt.host, recorder ? recorder->hold(DesktopHostCallbacks::native()) : DesktopHostCallbacks::native(),
        timers);
    director.overlay = [&host](brio::Renderer& r) { host.draw(r); };

    brio::SdlPlatform::Options po;
    po.title = "Lumivale";
    po.width = opt.width;
    po.height = opt.height;
    po.fitToDisplay = !opt.windowGiven;
    po.resizable = true;
    po.smoothScaling = true;
    po.fontFile = LUMIVALE_FONT_FILE;
    po.oneInputAFrame = recorder != nullptr;
    po.fullscreen = opt.fullscreen;
    po.firstArt = {"loading"}; // the loading screen's, which the game shows first
    brio::SdlPlatformError why = brio::SdlPlatformError::None;
    std::unique_ptr<brio::SdlPlatform> platform = brio::SdlPlatform::create(po, &why);
    if (!platform) {
        if (why == brio::SdlPlatformError::NoDisplay)
            std::fprintf(stderr,
                         "lumivale: no display to open a window on.\n"
                         "On a machine without one, play in a virtual display: xvfb-run scripts/play\n");
        else
            std::fprintf(stderr, "lumivale: cannot open the window (see the log above)\n");
        director.overlay = nullptr;
        destroyGameApplication();
        return 2;
    }
    // The window may have been made smaller to fit the screen; the frame is what it shows.
    host.setViewSize(platform->frameSize());
    platform->onResize = [&host](brio::Size f) { host.setViewSize(f); };
    brio::SdlPlatform::setDisplayLostHandler(displayLost);
    // The host's mute stands in front of the device; while recording, the sounds are also
    // written down, as the runner does, for the dumps (the mute is the host's, not the game's, so
    // the journal does not see it).
    auto hostAudio = std::make_unique<HostAudio>(std::make_unique<brio::LateAudio>(), settings.muted);
    HostAudio* mute = hostAudio.get();
    if (recorder)
        brio::Audio::instance().setBackend(std::make_unique<JournaledAudio>(std::move(hostAudio)));
    else
        brio::Audio::instance().setBackend(std::move(hostAudio));
    platform->onMuteKey = [mute, &host] {
        mute->setMuted(!mute->muted());
        host.showToast(mute->muted() ? "Sound off (M turns it on)" : "Sound on");
    };

    timers.start();
    setHostActivity(&host);
    setProcessExit(cleanExit);
    platform->input().touchFilter = [&host](brio::EventDispatcher::Phase phase, brio::Vec2 p) {
        return host.touch(phase, p);
    };
    platform->input().keyFilter = [&host, &recorder, &platform](brio::KeyCode k, bool pressed) {
        if (k == brio::KeyCode::F9) {
            if (recorder && !pressed) markMoment(*recorder, *platform);
            return true;
        }
        return host.key(k, pressed);
    };
    // Minimise and restore reach the application through the platform's own handlers.
    if (recorder) {
        PlayRecorder* rec = recorder.get();
        brio::View* view = director.view();
        platform->input().onGameTouch = [rec, view](brio::EventDispatcher::Phase phase, brio::Vec2 p) {
            rec->touch(phase, view->viewToDesign(p));
        };
        platform->input().onGameKey = [rec](brio::KeyCode k, bool pressed) {
            if (k == brio::KeyCode::Back && !pressed) rec->backKey();
        };
        platform->onBackground = [rec, inner = platform->onBackground] {
            rec->background();
            if (inner) inner();
        };
        platform->onForeground = [rec, inner = platform->onForeground] {
            rec->foreground();
            if (inner) inner();
        };
        platform->beforeInput = [rec] { rec->beforeInput(); };
        platform->frameStarts = [rec] { rec->frameStarts(); };
        const brio::Size f = platform->frameSize();
        rec->launched(&host, int(f.width), int(f.height));
        setHostActivity(rec);
        std::printf("Recording the play into %s (F9 marks a moment)\n", opt.record.c_str());
        std::fflush(stdout);
    }

    if (app) {
        app->applicationDidFinishLaunching();
        // The menu's sound switch as the player left it; the game itself starts with sound at
        // every launch. A recording starts as its replay does, with the game's own default.
        if (!settings.menuSound && !recorder) {
            Music = 0;
            brio::Audio::instance().setBackgroundMusicVolume(kNearSilentVolume);
            brio::Audio::instance().setEffectsVolume(kNearSilentVolume);
        }
    } else {
        const brio::Size shown = platform->frameSize();
        director.view()->setDesignResolution(shown.width > shown.height ? brio::Size{1024, 768}
                                                                        : brio::Size{768, 1024},
                                             brio::ResolutionPolicy::ExactFit);
        director.setAnimationInterval(1.0 / 60);
        director.runWithScene(createDemoScene().get());
    }

    long ticks = 0;
    if (opt.frameTicks)
        director.scheduler().schedule(
            [&ticks](float) {
                std::printf("frame %ld\n", ++ticks);
                std::fflush(stdout);
            },
            &ticks, "frameTicks", 0, -1, 0, false);
    FrameLimit limit{opt.frames, platform.get()};
    if (opt.frames >= 0) {
        director.scheduler().schedule(
            [&limit](float) {
                if (--limit.left <= 0) limit.platform->requestQuit();
            },
            &limit, "frameLimit", 0, -1, 0, false);
        if (opt.frames == 0) platform->requestQuit();
    }

    std::unique_ptr<DesktopStats> stats;
    if (opt.stats) {
        stats = std::make_unique<DesktopStats>(stdout);
        platform->frameEnds = [s = stats.get()](double ms, bool drawn) {
            s->frame(DesktopStats::current(ms, drawn));
        };
    }

    // The moment the game's clock starts, for tools that play a scenario's timing in the window.
    brio::log(brio::LogLevel::Info, "main", "the first frame");
    platform->run(director);

    // Down in order: the host's thread first (it calls into the game), then the game, then the
    // window.
    director.scheduler().unscheduleAll(&limit);
    director.scheduler().unscheduleAll(&ticks);
    platform->frameEnds = nullptr;
    if (stats) stats->print();
    timers.stop();
    int status = gExitCode;
    if (recorder) {
        if (recorder->finish()) {
            std::printf("Recorded %llu frames into %s\n", static_cast<unsigned long long>(recorder->frames()),
                        opt.record.c_str());
        } else {
            std::fprintf(stderr, "lumivale: %s\n", recorder->error().c_str());
            status = 1;
        }
        gRecorder = nullptr;
    }
    settings.muted = mute->muted();
    if (app && !recorder) settings.menuSound = Music == 1;
    settings.save(settingsPath);
    setHostActivity(nullptr);
    platform->input().touchFilter = nullptr;
    platform->input().keyFilter = nullptr;
    platform->onResize = nullptr;
    platform->input().onGameTouch = nullptr;
    platform->input().onGameKey = nullptr;
    platform->beforeInput = nullptr;
    platform->frameStarts = nullptr;
    director.overlay = nullptr;
    if (!director.hasEnded()) director.end();
    brio::Store::instance().flush();
    destroyGameApplication();
    brio::TextureCache::instance().clear();
    brio::Audio::instance().setBackend(nullptr);
    platform.reset();
    brio::setLogSink(nullptr);
    return status;
}
