/*
 * Runs scenario files against the game inside this process. runnerMain reads options and files,
 * Runner::run parses and vets each file, and Impl::runFile hands its lines to exec one at a time.
 * A launch line builds a simulated device around brio's singletons (folder, store, view, audio,
 * host) and starts the game; later lines send input, step frames or check state. Time moves
 * forward only in step(), by 1/60 s a frame, and the scripted host reads the same clock. Since the
 * singletons and hooks belong to the process, teardown() must put them back before the next
 * launch, and one runner is active at a time.
 */
#include "sim/Runner.h"
#include "sim/Dump.h"

#include "Inspect.h"

#include "SimPlatform.h"
#include "Stats.h"
#include "sim/Script.h"
#include "sim/ScriptedHost.h"
#include <lumivale_build.h>

#include "app/StartHook.h"
#include "bridge/HostActivity.h"
#include "core/Globals.h"
#include "scenekit/Inspectable.h"
#include "screens/LoadingScreen.h"

#include <brio/audio.h>
#include <brio/base.h>
#include <brio/director.h>
#include <brio/resources.h>
#include <brio/store.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sim {

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr const char* kStoreFile = "lumivale.store";

// Whole frames for a time; a time beyond any run saturates rather than overflowing the
// conversion to an integer.
long framesFor(double seconds) {
    // Rounds up to whole frames: 0.51 s is 30.6 and becomes 31. The small subtraction keeps a
    // product that lands a hair above a whole number from costing one more frame.
    const double frames = std::ceil(seconds * 60 - 1e-6);
    // Written as a negation so that NaN, for which comparisons are false, also gives 0, like zero
    // and negative times.
    if (!(frames > 0)) return 0;
    if (frames >= double(std::numeric_limits<long>::max() / 2)) return std::numeric_limits<long>::max() / 2;
    return long(frames);
}

std::string boolText(bool b) {
    return b ? "true" : "false";
}

std::string valueText(double v, bool isBool) {
    return isBool ? boolText(v != 0) : formatNumber(v);
}

std::string namedText(const NamedValue& v) {
    return valueText(v.number(), v.isBool());
}

// Differs from namedText in using jsonNumber, so a member that holds NaN still leaves the dump
// valid JSON.
std::string namedJson(const NamedValue& v) {
    return v.isBool() ? boolText(v.number() != 0) : jsonNumber(v.number());
}

std::string storeText(const brio::Store::Value& v) {
    return valueText(v.number, v.type == 'b');
}

const char* musicText(brio::MusicState s) {
    switch (s) {
    case brio::MusicState::Playing:
        return "playing";
    case brio::MusicState::Paused:
        return "paused";
    case brio::MusicState::Stopped:
        break;
    }
    return "stopped";
}

// Null when the current backend is not a recording one; callers check for that.
brio::RecordingAudio* recorder() {
    return dynamic_cast<brio::RecordingAudio*>(brio::Audio::instance().backend());
}

bool makeTempDir(std::string& out) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string tmpl = (base / "lumivale-sim-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so it needs a writable,
    // zero-terminated copy of the template.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return false;
    out = buf.data();
    return true;
}

bool writeText(const std::string& path, const std::string& text) {
    std::error_code ec;
    fs::path p(path);
    // Its folder is inside the places the file may write (checked before the file ran).
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    // A folder that could not be created above shows up here, as a file that does not open.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f << text;
    // Flushes before answering, so a write that fails late, as on a full disk, is reported instead
    // of being lost when the stream closes.
    return bool(f.flush());
}

// A path as it would be reached: `..` taken and every symlink of the part that exists followed.
fs::path reached(const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
    // When the path cannot be followed on disk, the result falls back to taking out `..` by text
    // alone.
    return ec ? fs::absolute(p, ec).lexically_normal() : r;
}

// Compares text only, so both paths should come from reached(). With root /a/b, /a/b/c gives "c"
// and is inside, /a/x gives "../x" and is not, and the root itself gives "." and counts as inside.
// An empty result means the two cannot be related.
bool within(const fs::path& root, const fs::path& p) {
    const fs::path rel = p.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}

} // namespace

// Bilinear resampling of the screen to the design size.
brio::Image resample(const brio::Image& src, int w, int h) {
    // From here on src must have at least one pixel, since the clamps below need a last row and
    // column; the shot line makes sure of it through readScreen().
    if (src.width == w && src.height == h) return src;
    brio::Image out;
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Maps pixel centres rather than corners. Shrinking 2048 rows to 1024, row 0 gives 0.5 * 2
        // - 0.5 = 0.5, halfway between source rows 0 and 1.
        float fy = (y + 0.5f) * src.height / h - 0.5f;
        // The clamps matter at the edges. Enlarging 512 rows to 1024, row 0 maps to -0.25: y0
        // becomes 0 and the weight ty becomes 0, so the first row is repeated instead of read from
        // outside the image.
        int y0 = std::clamp(int(std::floor(fy)), 0, src.height - 1), y1 = std::min(y0 + 1, src.height - 1);
        float ty = std::clamp(fy - y0, 0.f, 1.f);
        for (int x = 0; x < w; ++x) {
            float fx = (x + 0.5f) * src.width / w - 0.5f;
            int x0 = std::clamp(int(std::floor(fx)), 0, src.width - 1), x1 = std::min(x0 + 1, src.width - 1);
            float tx = std::clamp(fx - x0, 0.f, 1.f);
            for (int c = 0; c < 4; ++c) {
                auto px = [&](int xx, int yy) {
                    return float(src.pixels[(size_t(yy) * src.width + xx) * 4 + c]);
                };
                float top = px(x0, y0) * (1 - tx) + px(x1, y0) * tx;
                float bottom = px(x0, y1) * (1 - tx) + px(x1, y1) * tx;
                // The four weights add up to 1, so the sum stays within a byte; lround rounds it
                // to the nearest value rather than cutting it off.
                out.pixels[(size_t(y) * w + x) * 4 + c] = uint8_t(std::lround(top * (1 - ty) + bottom * ty));
            }
        }
    }
    return out;
}

// Builds the JSON by hand in a fixed key order. The clock, store and host calls come in through
// `in`; scene, globals, audio and touch state are read from the running game. Sections end with
// their own comma and the tree comes last without one, so a new section must go before it.
std::string stateDump(const DumpInput& in) {
    std::string s = "{";
    auto key = [&](const char* k) {
        s += '"';
        s += k;
        s += "\":";
    };
    key("time");
    s += jsonNumber(in.time) + ",";
    key("frame");
    s += std::to_string(in.frame) + ",";
    key("orientation");
    s += in.landscape ? "\"landscape\"," : "\"portrait\",";
    key("scene");
    jsonString(s, runningClass());
    s += ',';
    key("depth");
    s += std::to_string(brio::Director::instance().sceneDepth()) + ",";
    auto values = [&](const std::vector<NamedValue>& list) {
        s += '{';
        for (size_t i = 0; i < list.size(); ++i) {
            if (i) s += ',';
            jsonString(s, list[i].name);
            s += ':' + namedJson(list[i]);
        }
        s += "},";
    };
    key("globals");
    values(programGlobals());
    key("members");
    if (InspectableLayer* l = runningLayer())
        values(l->members());
    else
        s += "{},";
    key("store");
    {
        // Works on a copy sorted by key, so the order in which the store file lists its entries
        // does not show in the dump.
        std::vector<std::pair<std::string, brio::Store::Value>> entries = in.store;
        std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.first < b.first; });
        s += '{';
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i) s += ',';
            jsonString(s, entries[i].first);
            s += ':' + (entries[i].second.type == 'b' ? boolText(entries[i].second.number != 0)
                                                      : jsonNumber(entries[i].second.number));
        }
        s += "},";
    }
    key("host");
    s += '[';
    for (size_t i = 0; i < in.host.size(); ++i) {
        if (i) s += ',';
        s += "{\"method\":";
        jsonString(s, in.host[i].method);
        s += ",\"time\":" + jsonNumber(in.host[i].time) + "}";
    }
    s += "],";
    key("audio");
    {
        auto& a = brio::Audio::instance();
        s += "{\"music\":\"";
        s += musicText(a.musicState());
        s += "\",\"volumes\":{\"music\":" + jsonNumber(a.backgroundMusicVolume()) +
             ",\"effects\":" + jsonNumber(a.effectsVolume()) + "}";
        // These keys are written only when the backend records; the state and volumes above come
        // from any backend.
        if (brio::RecordingAudio* r = recorder()) {
            s += ",\"musicName\":";
            jsonString(s, r->musicName);
            s += ",\"effects\":[";
            for (size_t i = 0; i < r->effects.size(); ++i) {
                const auto& e = r->effects[i];
                if (i) s += ',';
                s += "{\"id\":" + std::to_string(e.id) + ",\"name\":";
                jsonString(s, e.name);
                s += ",\"loop\":" + boolText(e.loop) + ",\"time\":" + jsonNumber(e.time) +
                     ",\"stopped\":" + boolText(e.stopped) + "}";
            }
            s += "],\"events\":[";
            for (size_t i = 0; i < r->events.size(); ++i) {
                if (i) s += ',';
                s += "{\"time\":" + jsonNumber(r->events[i].time) + ",\"what\":";
                jsonString(s, r->events[i].what);
                s += '}';
            }
            s += ']';
        }
        s += "},";
    }
    key("touch");
    s += boolText(touchReachesScene()) + ",";
    key("tree");
    if (brio::Scene* sc = topScene())
        jsonTree(s, sc);
    else
        s += "null";
    s += "}\n";
    return s;
}

// Holds state of three lifetimes: totals for the whole run, settings that runFile resets for each
// file, and the running game that launch() and teardown() manage.
struct Runner::Impl {
    RunnerOptions options;
    // The caller's stream, held by reference, so it must outlive the runner.
    std::ostream& out;
    SimPlatform platform;
    double now = 0; // seconds since launch: the start of the next frame
    long frame = 0; // frames since launch
    // The host keeps a reference to now, which is why now is declared before it and outlives it.
    ScriptedHost host{now};
    int passed = 0, failed = 0;

    // The file being run.
    const Script* script = nullptr;
    // A window line changes these at once, but the running game keeps its size in runW and runH
    // until the next launch copies them.
    int width = 768, height = 1024; // of the next launch
    uint32_t seed = 1;
    bool render = false;
    std::string persistDir;
    struct StoreValue {
        std::string key;
        char type;
        double value;
    };
    // Values from store lines, waiting for the next launch to write them.
    std::vector<StoreValue> pendingStore;
    // The game that runs now.
    bool running = false, exited = false;
    std::string violation; // what a checkAfterFrame or checkAfterLine check found
    int runW = 768, runH = 1024;
    std::string writable, storePath;
    bool tempDir = false;
    uint64_t generation = 0; // launches so far, for the screen cache
    brio::Image screen;
    // Launch and frame of the picture in `screen`. The frame alone would not do, since a relaunch
    // starts again at 0, and -1 matches no frame.
    uint64_t screenGeneration = 0;
    long screenFrame = -1;
    std::string scratch;  // reused for messages
    std::string filePath; // reused by `file` checks
    // Identifies one state of the store file. A rename over it changes the inode, and the two
    // times catch a write in place that keeps the size. A missing file has the default stamp.
    struct FileStamp {
        bool exists = false;
        uint64_t inode = 0;
        int64_t size = 0, modified = 0, changed = 0;
        bool operator==(const FileStamp&) const = default;
    };
    FileStamp storeStamp;
    std::string storeRead; // the path storeEntries came from
    std::vector<std::pair<std::string, brio::Store::Value>> storeEntries;

    ProcessExitFn previousExit = nullptr; // put back when the runner goes
    // The process-exit hook is a plain function without an object, so it finds the runner through
    // this pointer.
    static Impl* active;
    // Just raises a flag and returns, so the game code after the exit call still runs to the end
    // of its frame; step() then reports the end.
    static void onProcessExit(int code) {
        (void)code;
        if (active) active->exited = true;
    }

    Impl(RunnerOptions o, std::ostream& s) : options(std::move(o)), out(s) {}

    // ---- the process ---------------------------------------------------------------------------

    bool landscape() const { return runW > runH; }
    // Only a window wider than it is high is landscape, so a square one uses the 768 by 1024
    // design.
    brio::Size design() const { return landscape() ? brio::Size{1024, 768} : brio::Size{768, 1024}; }

    void launch() {
        // Ends the old game but keeps its folder, so a relaunch opens the same store.
        if (running) teardown(false);
        // A persist folder takes precedence. Otherwise the folder of an earlier launch in this
        // file is reused, and a new one is made when there is none.
        if (!persistDir.empty()) {
            std::error_code ec;
            fs::create_directories(persistDir, ec); // the store's flush says when this failed
            writable = fs::absolute(persistDir, ec).string();
            tempDir = false;
        } else if (writable.empty()) {
            if (!makeTempDir(writable)) writable = fs::temp_directory_path().string();
            tempDir = true;
        }
        auto& files = brio::FileUtils::instance();
        files.setWritablePath(writable);
        // The order is the search order: folders given with --art come before the default pack and
        // can replace its pictures.
        std::vector<std::string> paths = options.artDirs;
        if (!options.defaultArtDir.empty()) paths.push_back(options.defaultArtDir);
        files.setSearchPaths(paths);

        // No separator is added here, so writablePath() has to end in one.
        storePath = files.writablePath() + kStoreFile;
        auto& store = brio::Store::instance();
        // Written at each flush, on the game's thread: a run repeats exactly, store file included.
        // A simulated device loses no power, so the writes need not wait for the disk.
        store.setWriteMode(brio::Store::WriteMode::Immediate);
        store.setSyncToDisk(false);
        store.open(storePath);
        // Written after the open and before the game starts, so the game finds these values as if
        // an earlier run had saved them.
        if (!pendingStore.empty()) {
            for (const auto& v : pendingStore) {
                if (v.type == 'b')
                    store.setBool(v.key, v.value != 0);
                else if (v.type == 'i')
                    store.setInt(v.key, int(v.value));
                else
                    store.setFloat(v.key, float(v.value));
            }
            store.flush();
            // Written once: a later relaunch must see what the game saved, not these starting
            // values again.
            pendingStore.clear();
        }
        // Reseeded at each launch, so a relaunch repeats the same random sequence unless a seed
        // line came between.
        brio::seedRandom(seed);

        runW = width;
        runH = height;
        brio::RenderDevice* device = platform.prepare(runW, runH, render);
        auto& director = brio::Director::instance();
        director.setView(std::make_unique<brio::View>("lumivale", brio::Size{float(runW), float(runH)}));
        director.setRenderDevice(device);
        // BRIO_OCCLUSION=0 draws everything that is covered too: the same picture, to compare.
        if (const char* occlusion = std::getenv("BRIO_OCCLUSION"); occlusion && director.renderer())
            director.renderer()->setOcclusion(std::string_view(occlusion) != "0");
        // A new recording for each launch, so sound checks do not count what the previous game
        // played.
        brio::Audio::instance().setBackend(std::make_unique<brio::RecordingAudio>());

        host.reset();
        now = 0;
        frame = 0;
        exited = false;
        // Makes the cached screen stale although frame has gone back to 0.
        ++generation;
        active = this;
        setHostActivity(&host);
        // On a second launch the hook is already this one; storing it would lose the original
        // handler that the destructor puts back.
        if (processExit() != &Impl::onProcessExit) previousExit = processExit();
        setProcessExit(&Impl::onProcessExit);

        // Game code runs from here on, so the store, view, audio, host and exit hook must be in
        // place by now.
        lumivale_app_init(nullptr);
        if (brio::Application* app = brio::Application::instance()) {
            app->initGLContextAttrs();
            app->applicationDidFinishLaunching();
        }
        // The game counts as running even if it asked to quit while starting; exited is then
        // already set, and runFile stops after the launch line.
        running = true;
    }

    // The end of the process: the store file stays where it is.
    void teardown(bool endOfFile) {
        if (running) {
            // The application goes first, while the director, store and host it may still use are
            // there. The resets after it give the next launch a fresh start.
            destroyGameApplication();
            brio::Director::resetInstance();
            brio::Audio::instance().setBackend(std::make_unique<brio::RecordingAudio>());
            // These globals live as long as the process, so without this the next launch would
            // begin with the last game's values.
            resetProgramGlobals();
            brio::resetLogOnce();
            brio::Store::instance().close();
            brio::Store::instance().setSyncToDisk(true); // as the process had it, for what runs after
            setHostActivity(nullptr);
            host.reset();
            running = false;
        }
        // A relaunch passes false and keeps the folder with its store; at the end of the file the
        // path is forgotten, so the next file does not start in it.
        if (endOfFile) {
            if (tempDir && !writable.empty()) {
                std::error_code ec;
                fs::remove_all(writable, ec);
            }
            writable.clear();
            tempDir = false;
        }
    }

    // One frame of 1/60 s; false once the game has ended.
    bool step() {
        // Callbacks due by the start of this frame are made before it, and runDue waits for them,
        // so the frame already sees their effect.
        host.runDue(now);
        ++frame;
        // Multiplied from the frame count rather than summed, so rounding does not build up: frame
        // 90 is 1.5 s. It is set before the game runs, so a host call in the first frame is
        // stamped 1/60 s, not 0.
        now = double(frame) * kFrame;
        // The screen is drawn only when a line looks at it (readScreen): a frame's update never
        // depends on the screen's pixels, and drawing every frame made picture files slow.
        if (options.afterFrame) {
            // Times the game's main loop alone, without the host callbacks made before it.
            const auto t0 = std::chrono::steady_clock::now();
            brio::Director::instance().mainLoop(float(kFrame), false);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            // Looked up after the frame, so a frame that changes scene is counted for the new one.
            InspectableLayer* l = runningLayer();
            options.afterFrame(ms, l ? l->className() : "");
        } else {
            brio::Director::instance().mainLoop(float(kFrame), false);
        }
        // The first violation is kept until the file stops, and a game that has quit is no longer
        // checked.
        if (options.checkAfterFrame && !exited && violation.empty()) violation = options.checkAfterFrame();
        brio::firstFrameShown(); // headless, a frame is shown once it is stepped
        return !exited && violation.empty();
    }

    // Stops early when step() says so. The wait lines ignore the result because runFile looks at
    // exited and violation itself.
    bool advance(long frames) {
        for (long i = 0; i < frames; ++i)
            if (!step()) return false;
        return true;
    }

    // ---- input ---------------------------------------------------------------------------------

    bool designPoint(const Point& p, brio::Vec2& at, std::string* why) {
        // Writes `at` only on success. The offset applies to node references alone; plain
        // positions are taken as written.
        if (!p.isRef) {
            at = p.at;
            return true;
        }
        brio::Node* n = resolve(p.ref, why);
        if (!n) return false;
        // Resolved when the line runs, so a node that moves is hit where it is at that moment.
        at = screenCentre(n) + p.offset;
        return true;
    }

    // Scales to the window and flips y, since design units start at the bottom and view units at
    // the top. In a 1536 by 2048 window the design point (100, 1000) becomes (200, 48).
    brio::Vec2 toView(brio::Vec2 d) const {
        brio::Size ds = design();
        return {d.x * float(runW) / ds.width, (ds.height - d.y) * float(runH) / ds.height};
    }

    void touch(brio::EventDispatcher::Phase phase, brio::Vec2 designAt) {
        const brio::Vec2 at = toView(designAt);
        // The number written is the count of frames already stepped, so the touch belongs before
        // the next frame.
        if (options.inputTrace) {
            using P = brio::EventDispatcher::Phase;
            const char* word = phase == P::Began   ? "down"
                               : phase == P::Moved ? "move"
                               : phase == P::Ended ? "up"
                                                   : "cancel";
            *options.inputTrace << frame << ' ' << word << ' ' << at.x << ' ' << at.y << '\n';
        }
        brio::Director::instance().events().dispatchTouch(phase, at);
    }

    // ---- checks --------------------------------------------------------------------------------

    // Whether the check holds; `actual` (when given) says what was found.
    bool eval(const Check& c, std::string* actual) {
        // Checks read state and do not step the game. `until` passes a null actual while it waits,
        // which saves building a message each frame. In failed lookups, actual carries the reason
        // in place of a value.
        switch (c.kind) {
        case CheckKind::Scene: {
            InspectableLayer* l = runningLayer();
            const char* cls = l ? l->className() : nullptr;
            // Plain equality: the operator is not looked at, and without an inspectable layer the
            // check fails.
            bool ok = cls && c.name == cls;
            if (actual) *actual = cls ? cls : "no screen is running";
            return ok;
        }
        case CheckKind::Depth: {
            double d = brio::Director::instance().sceneDepth();
            if (actual) *actual = formatNumber(d);
            return compare(d, c.op, c.value.number);
        }
        case CheckKind::Global: {
            // The index must be a slot of programGlobals(); nothing here tests its range.
            const NamedValue& v = programGlobals()[size_t(c.index)];
            if (actual) *actual = namedText(v);
            return compare(v.number(), c.op, c.value.number);
        }
        case CheckKind::Member: {
            InspectableLayer* l = runningLayer();
            const NamedValue* v = l ? l->member(c.name) : nullptr;
            if (!v) {
                if (actual)
                    *actual = l ? std::string("no member ") + c.name + " in " + l->className()
                                : "no screen is running";
                return false;
            }
            if (actual) *actual = namedText(*v);
            return compare(v->number(), c.op, c.value.number);
        }
        case CheckKind::Store:
        case CheckKind::StoreAbsent: {
            // Points into the list that storeFile() keeps, so it is valid until the next read of
            // the file.
            const brio::Store::Value* found = nullptr;
            for (const auto& [k, v] : storeFile())
                if (k == c.name) found = &v;
            if (actual) *actual = found ? storeText(*found) : "absent";
            if (c.kind == CheckKind::StoreAbsent) return !found;
            // An absent key fails the comparison whatever the operator, so "not equal to 3" does
            // not hold for a key that was never stored.
            return found && compare(found->number, c.op, c.value.number);
        }
        case CheckKind::Node: {
            brio::Node* n = resolve(c.ref, actual);
            if (!n) return false;
            if (c.value.kind == Expected::Kind::Text) {
                const std::string& t = textProp(n, c.prop);
                if (actual) {
                    actual->clear();
                    jsonString(*actual, t);
                }
                // Handles two operators: Eq wants the texts equal, and any other one wants them to
                // differ.
                return (t == c.value.text) == (c.op == Op::Eq);
            }
            double v = 0;
            if (!numberProp(n, c.prop, v)) {
                if (actual) *actual = std::string(n->className()) + " is not a progress bar";
                return false;
            }
            // Visibility, or a value compared with a boolean, is shown as true or false instead of
            // 1 or 0.
            if (actual)
                *actual = valueText(v, c.prop == Prop::Visible || c.value.kind == Expected::Kind::Bool);
            return compare(v, c.op, c.value.number);
        }
        case CheckKind::Exists:
        case CheckKind::Missing: {
            brio::Node* n = resolve(c.ref, actual);
            if (actual && n) *actual = std::string("exists (") + n->className() + ")";
            // For Missing, a failed lookup is the success. A lookup that fails at an earlier step
            // of the chain counts as missing too.
            return c.kind == CheckKind::Exists ? n != nullptr : n == nullptr;
        }
        case CheckKind::Count: {
            double n = countImage(c.name);
            if (actual) *actual = formatNumber(n);
            return compare(n, c.op, c.value.number);
        }
        case CheckKind::Host: {
            double n = host.count(c.index);
            if (actual) *actual = formatNumber(n);
            return compare(n, c.op, c.value.number);
        }
        case CheckKind::Sound: {
            brio::RecordingAudio* r = recorder();
            // Counts starts of the sound since launch, not whether it is still heard; Playing
            // below asks that.
            double n = r ? r->started(c.name) : 0;
            if (actual) *actual = formatNumber(n);
            return compare(n, c.op, c.value.number);
        }
        case CheckKind::Playing: {
            brio::RecordingAudio* r = recorder();
            bool p = r && r->playing(c.name);
            if (actual) *actual = boolText(p);
            // The expected boolean is carried as a number. Touch and File below use the same form,
            // and none of the three looks at the operator.
            return p == (c.value.number != 0);
        }
        case CheckKind::Music: {
            brio::MusicState s = brio::Audio::instance().musicState();
            if (actual) *actual = musicText(s);
            // The order fixes the meaning of the check's index: 0 stopped, 1 playing, 2 paused. It
            // must stay in step with the parser.
            static const brio::MusicState states[] = {brio::MusicState::Stopped, brio::MusicState::Playing,
                                                      brio::MusicState::Paused};
            return s == states[c.index];
        }
        case CheckKind::Volume: {
            auto& a = brio::Audio::instance();
            double v = c.index == 0 ? a.backgroundMusicVolume() : a.effectsVolume();
            if (actual) {
                // The background volume is a tiny positive number, not zero: show it as it is.
                char buf[32];
                // A value such as 0.0001 would come out of formatNumber's three decimals as 0, so
                // anything nonzero below 0.001 is shown with %g.
                std::snprintf(buf, sizeof buf, "%g", v);
                *actual = v != 0 && std::fabs(v) < 0.001 ? buf : formatNumber(v);
            }
            return compare(v, c.op, c.value.number);
        }
        case CheckKind::Touch: {
            bool t = touchReachesScene();
            if (actual) *actual = boolText(t);
            return t == (c.value.number != 0);
        }
        case CheckKind::File: {
            // Reuses the string's storage, so an `until` that waits for a file need not allocate
            // on each frame. As in launch(), no separator is added.
            filePath.assign(brio::FileUtils::instance().writablePath()).append(c.name);
            bool e = brio::FileUtils::exists(filePath);
            if (actual) *actual = boolText(e);
            return e == (c.value.number != 0);
        }
        case CheckKind::Time: {
            if (actual) *actual = formatNumber(now);
            return compare(now, c.op, c.value.number);
        }
        case CheckKind::Pixel: {
            brio::Vec2 at;
            if (!designPoint(c.point, at, actual)) return false;
            if (!readScreen()) {
                if (actual) *actual = "the screen cannot be read";
                return false;
            }
            brio::Size ds = design();
            // The screen may be larger than the design, so the point is scaled and y is flipped to
            // count rows from the top. The clamp keeps the far edge inside: x 768 on a 1536-pixel
            // screen gives 1536 and becomes column 1535.
            int px = std::clamp(int(std::floor(at.x * screen.width / ds.width)), 0, screen.width - 1);
            int py = std::clamp(int(std::floor((ds.height - at.y) * screen.height / ds.height)), 0,
                                screen.height - 1);
            brio::Color4B col = screen.at(px, py);
            // The index picks the channel, 0 to 3 for red, green, blue and alpha.
            const uint8_t channels[] = {col.r, col.g, col.b, col.a};
            double v = channels[c.index];
            if (actual) *actual = formatNumber(v);
            return compare(v, c.op, c.value.number);
        }
        }
        return false;
    }

    // The store file as a later launch would read it. Read again only when the file changed: every
    // flush writes a new file and renames it over the old one.
    const std::vector<std::pair<std::string, brio::Store::Value>>& storeFile() {
        struct stat st {};
        bool exists = ::stat(storePath.c_str(), &st) == 0;
        // Joins seconds and nanoseconds into one count, so two writes within the same second can
        // still be told apart.
        auto stamp = [&](const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
        const FileStamp current = exists ? FileStamp{true, uint64_t(st.st_ino), int64_t(st.st_size),
                                                     stamp(st.st_mtim), stamp(st.st_ctim)}
                                         : FileStamp{};
        // The path is compared as well, because a stamp does not say which file it came from. The
        // list is cleared before reading, so a missing file gives no entries.
        if (!(current == storeStamp) || storeRead != storePath) {
            storeEntries.clear();
            if (exists) brio::Store::readFile(storePath, storeEntries);
            storeStamp = current;
            storeRead = storePath;
        }
        return storeEntries;
    }

    bool readScreen() {
        // Several reads in one frame share one picture.
        if (screenGeneration == generation && screenFrame == frame && screen.valid()) return true;
        // step() leaves out drawing, so the frame is drawn here, on demand. When reading it back
        // fails, the cache marks stay as they were and the next call tries again.
        brio::Director::instance().drawFrame();
        if (!platform.readScreen(screen) || !screen.valid()) return false;
        screenGeneration = generation;
        screenFrame = frame;
        return true;
    }

    // ---- output --------------------------------------------------------------------------------

    void failure(const Line& l, const std::string& actual) {
        // Flushed at once, so the message is out even if the game later takes the process down.
        out << script->file << ':' << l.number << ": " << l.text << " -- actual: " << actual << '\n'
            << std::flush;
    }

    // Counts one result. `actual` is printed only when the check failed.
    void check(const Line& l, bool ok, const std::string& actual) {
        if (ok) {
            ++passed;
        } else {
            ++failed;
            failure(l, actual);
        }
    }

    std::string dumpJson() {
        // The fields are filled by position, so their order must match DumpInput.
        return stateDump({now, uint64_t(frame), landscape(), storeFile(), host.calls()});
    }

    std::string shotPath(const std::string& file) const {
        fs::path p(file);
        // Absolute names are kept; relative ones go under the shots folder. writesInPlace() tests
        // the path this returns, so both must keep using it.
        if (p.is_absolute()) return file;
        return (fs::path(options.shotsDir) / p).string();
    }

    // ---- lines ---------------------------------------------------------------------------------

    // Runs one line; false when the file stops here (the game ended).
    void exec(const Line& l) {
        using Phase = brio::EventDispatcher::Phase;
        // Returns nothing: a line that ends early just returns, and runFile then reads exited and
        // violation to decide whether to go on.
        switch (l.cmd) {
        // Window, seed, store and persist lines only note their values. The next launch reads
        // them, so a game that is already running does not change.
        case Cmd::Window:
            width = l.width;
            height = l.height;
            break;
        case Cmd::Seed:
            seed = l.seed;
            break;
        case Cmd::StoreValue:
            pendingStore.push_back({l.word, l.storeType, l.number2});
            break;
        case Cmd::Persist:
            persistDir = shotPath(l.word);
            break;
        case Cmd::Render:
            break; // decided before the file started
        case Cmd::HostInterstitial:
            host.settings.interstitialAfter = l.seconds;
            break;
        case Cmd::HostRewarded:
            host.settings.rewardedAfter = l.seconds;
            break;
        case Cmd::HostVideo:
            host.settings.video = l.video;
            host.settings.videoAfter = l.seconds;
            break;
        case Cmd::HostExit:
            host.settings.exitConfirm = l.flag;
            break;
        case Cmd::Launch:
        case Cmd::Relaunch:
            launch();
            // The launch flushes the store: a folder it cannot write in fails the line, rather than
            // a run that seems to keep a device's life and keeps nothing.
            if (running && brio::Store::instance().saveState() != brio::Store::SaveState::Saved)
                check(l, false, "the store cannot be written in " + writable);
            break;
        case Cmd::Wait:
            advance(framesFor(l.seconds));
            break;
        case Cmd::Frames:
            advance(l.frames);
            break;
        case Cmd::Until: {
            long limit = framesFor(l.seconds);
            // Tested before the first frame, so a condition that already holds costs no time. A
            // limit of 2 s allows 120 frames and one test after each.
            bool ok = eval(l.check, nullptr);
            for (long i = 0; !ok && i < limit; ++i) {
                // When the game ends or breaks a rule while waiting, this line counts as neither
                // passed nor failed here; runFile reports the reason.
                if (!step()) return;
                ok = eval(l.check, nullptr);
            }
            if (ok) {
                ++passed;
            } else {
                // Evaluated once more for the message alone; no frame has passed since the last
                // test, so it describes the same state.
                eval(l.check, &scratch);
                check(l, false, scratch + " (after " + formatNumber(l.seconds) + " s)");
            }
            break;
        }
        case Cmd::Expect: {
            bool ok = eval(l.check, &scratch);
            check(l, ok, scratch);
            break;
        }
        case Cmd::Tap:
        case Cmd::Down:
        case Cmd::Move:
        case Cmd::Up:
        case Cmd::Cancel: {
            brio::Vec2 at;
            // Reports the unresolved point as a failed line and sends no touch.
            if (!designPoint(l.points[0], at, &scratch)) return check(l, false, scratch);
            if (l.cmd == Cmd::Tap) {
                // One frame passes between press and release. No frame follows the release, so
                // what it starts is carried on by the next line that steps.
                touch(Phase::Began, at);
                if (!step()) return;
                touch(Phase::Ended, at);
                break;
            }
            touch(l.cmd == Cmd::Down   ? Phase::Began
                  : l.cmd == Cmd::Move ? Phase::Moved
                  : l.cmd == Cmd::Up   ? Phase::Ended
                                       : Phase::Cancelled,
                  at);
            // Unlike the release of a tap, these single phases are followed by a frame, so the
            // next line sees the game's reaction.
            step();
            break;
        }
        case Cmd::Drag:
        case Cmd::Path: {
            // All points are resolved before the first touch. A node that the gesture moves
            // therefore does not shift the later points, and a bad reference fails the line
            // without leaving a touch held down.
            std::vector<brio::Vec2> pts;
            for (const Point& p : l.points) {
                brio::Vec2 at;
                if (!designPoint(p, at, &scratch)) return check(l, false, scratch);
                pts.push_back(at);
            }
            touch(Phase::Began, pts[0]);
            if (!step()) return;
            if (l.cmd == Cmd::Drag) {
                brio::Vec2 a = pts[0], b = pts[1];
                // Spreads the way evenly over the frames: with 4 steps the moves go to 1/4, 1/2,
                // 3/4 and the whole distance. With 0 there is no move, and the touch is simply
                // released at the end point.
                for (long i = 1; i <= l.frames; ++i) {
                    touch(Phase::Moved, a + (b - a) * (float(i) / float(l.frames)));
                    if (!step()) return;
                }
            } else {
                for (size_t i = 1; i < pts.size(); ++i) {
                    // A path goes straight from point to point, one frame for each after the
                    // first.
                    touch(Phase::Moved, pts[i]);
                    if (!step()) return;
                }
            }
            touch(Phase::Ended, pts.back());
            break;
        }
        case Cmd::KeyBack: {
            if (options.inputTrace) *options.inputTrace << frame << " key back\n";
            auto& events = brio::Director::instance().events();
            // Press and release go out together, without a frame between or after them.
            events.dispatchKey(brio::KeyCode::Back, true);
            events.dispatchKey(brio::KeyCode::Back, false);
            break;
        }
        case Cmd::Goto: {
            // As the game's own navigation: a loading screen for the id, whether the game has a
            // screen for it or not, and never from under the video screen, which is left first.
            auto& director = brio::Director::instance();
            // Leaves one scene at a time with a frame after each: from depth 3 that is two pops
            // and two frames. It stops if the game ends on the way.
            while (director.sceneDepth() > 1) {
                director.popScene();
                if (!step()) return;
            }
            director.replaceScene(LoadingScreen::createScene(l.sceneId, l.flag));
            step();
            break;
        }
        case Cmd::Background:
            // Does nothing before the first launch, when there is no application. No frame is
            // stepped, so the time spent in the background is up to the lines that follow.
            if (brio::Application* app = brio::Application::instance()) app->applicationDidEnterBackground();
            break;
        case Cmd::Foreground:
            if (brio::Application* app = brio::Application::instance()) app->applicationWillEnterForeground();
            break;
        case Cmd::Callback:
            host.callback(l.callback, l.number2);
            // The quit reaches the game's thread at the start of the next frame.
            if (l.callback == Callback::BackOnKeyBack) step();
            break;
        case Cmd::Dump:
            if (!writeText(shotPath(l.word), dumpJson())) check(l, false, "cannot write " + shotPath(l.word));
            break;
        case Cmd::Shot: {
            if (options.inputTrace) *options.inputTrace << frame << " shot " << l.word << '\n';
            std::string path = shotPath(l.word);
            // Tested before resampling, which needs a picture with pixels.
            if (!readScreen()) return check(l, false, "the screen cannot be read");
            brio::Size ds = design();
            // Saved at the design size whatever the window was, so shots from different window
            // sizes can be compared pixel by pixel.
            brio::Image img = resample(screen, int(ds.width), int(ds.height));
            std::error_code ec;
            fs::path p(path);
            if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
            brio::ImageCodec* codec = brio::imageCodec();
            // Covers both a platform without a PNG codec and a failed save, including one caused
            // by a folder that could not be created.
            if (!codec || !codec->savePng(path, img)) check(l, false, "cannot write " + path);
            break;
        }
        case Cmd::Print: {
            brio::Node* n = resolve(l.ref, &scratch);
            // A node that is not found fails the line; a successful print counts as neither passed
            // nor failed.
            if (!n) return check(l, false, scratch);
            out << script->file << ':' << l.number << ": " << l.ref.text << ' ' << describe(n) << '\n'
                << std::flush;
            break;
        }
        }
    }

    // A scenario is often someone else's (a bug report to replay): what it writes stays in its
    // own folder or the shots folder, unless the runner was told otherwise. Each line that would
    // write elsewhere is named; the file then does not run.
    bool writesInPlace(const std::string& name, const Script& s) {
        if (options.allowPaths) return true;
        std::error_code ec;
        // A scenario from standard input has no file, so the current folder takes the place of its
        // own.
        const fs::path scenarioDir =
            reached(name == "-" ? fs::current_path(ec) : fs::absolute(name, ec).parent_path());
        const fs::path shots = reached(options.shotsDir);
        bool ok = true;
        for (const Line& l : s.lines) {
            if (l.cmd != Cmd::Dump && l.cmd != Cmd::Shot && l.cmd != Cmd::Persist) continue;
            // Judged where the path really ends up, after `..` and symlinks, so a link inside the
            // folder that points elsewhere is refused.
            const fs::path target = reached(shotPath(l.word));
            if (within(scenarioDir, target) || within(shots, target)) continue;
            out << s.file << ':' << l.number << ": " << l.text << " -- refused: " << target.string()
                << " is outside the scenario's folder " << scenarioDir.string() << " and the shots folder "
                << shots.string() << " (--allow-paths lets a scenario write anywhere)\n"
                << std::flush;
            ok = false;
        }
        return ok;
    }

    // Starts each file from the default settings, so the order of files does not matter to them;
    // only the totals carry over.
    void runFile(const Script& s) {
        script = &s;
        width = 768;
        height = 1024;
        seed = 1;
        // Fixed before the first line, so a render or shot line far down the file also affects the
        // launches above it.
        render = s.render || options.render;
        persistDir.clear();
        pendingStore.clear();
        host.settings = HostSettings{};
        exited = false; // a game that quit in the previous file does not stop this one
        violation.clear();
        // After each line the violation is looked at before the exit, so a broken rule is reported
        // even when the game also quit.
        for (const Line& l : s.lines) {
            exec(l);
            if (options.checkAfterLine && running && !exited && violation.empty())
                violation = options.checkAfterLine();
            if (!violation.empty()) {
                // Reported as a failure of the line during which it was found, and the rest of the
                // file is skipped.
                check(l, false, violation);
                break;
            }
            // Quitting is no failure by itself: it is noted with its time, and the lines after it
            // do not run.
            if (exited) {
                out << "exited " << formatNumber(now) << '\n' << std::flush;
                break;
            }
        }
        // Given only a game that is still running. The two functions step a frame and move a touch
        // in design units; they hold this runner and are meant for use during the call, since the
        // teardown comes next.
        if (options.atEnd && running && !exited)
            options.atEnd([this] { return step(); },
                          [this](float x, float y) {
                              touch(brio::EventDispatcher::Phase::Moved, {x, y});
                          });
        teardown(true);
        // The script belongs to the caller and may be gone after this.
        script = nullptr;
    }
};

Runner::Impl* Runner::Impl::active = nullptr;

Runner::Runner(RunnerOptions options, std::ostream& out)
    : impl_(std::make_unique<Impl>(std::move(options), out)) {
    // Sets the log switch of the whole process, not of this runner alone.
    brio::setLogQuiet(!impl_->options.log);
}

Runner::~Runner() {
    // Cleared only if it is this runner, so that a newer one keeps its place. With no active
    // runner, onProcessExit does nothing.
    if (Impl::active == impl_.get()) Impl::active = nullptr;
    if (impl_->previousExit) setProcessExit(impl_->previousExit);
}

int Runner::passed() const {
    return impl_->passed;
}
int Runner::failed() const {
    return impl_->failed;
}

// A recording names the build it was made with on its first line; replayed by another, it may
// play differently, and the runner says so once.
static void noteOtherBuild(const std::string& name, std::string_view text, std::ostream& out) {
    constexpr std::string_view kHead = "# Recorded by ";
    if (!text.starts_with(kHead)) return;
    // Without a line break find gives npos; the difference is still huge, and substr stops at the
    // end of the text.
    std::string_view made = text.substr(kHead.size(), text.find('\n') - kHead.size());
    // Keeps the build's name alone: "lumivale V (commit C) in a window" becomes "lumivale V
    // (commit C)", the same form as self. Without " in a " the whole rest of the line is compared.
    made = made.substr(0, made.find(" in a "));
    const std::string self =
        std::string("lumivale ") + LUMIVALE_VERSION + " (commit " + LUMIVALE_COMMIT + ")";
    if (made != self)
        out << name << ": recorded by " << made << ", replayed by " << self << '\n' << std::flush;
}

// A file that cannot be read, parsed or accepted, or that has no lines, is reported and skipped
// while the others still run.
int Runner::run(const std::vector<ScenarioSource>& files) {
    Impl& m = *impl_;
    bool bad = false;
    for (const ScenarioSource& f : files) {
        if (!f.readable) {
            m.out << f.name << ": cannot read the file" << (f.why.empty() ? "" : ": " + f.why) << '\n'
                  << std::flush;
            bad = true;
            continue;
        }
        Script script;
        std::string error;
        if (!parseScript(f.name, f.text, script, error)) {
            m.out << error << '\n' << std::flush;
            bad = true;
            continue;
        }
        if (script.lines.empty()) {
            m.out << f.name << ": no lines to run (an empty scenario checks nothing)\n" << std::flush;
            bad = true;
            continue;
        }
        if (!m.writesInPlace(f.name, script)) {
            bad = true;
            continue;
        }
        noteOtherBuild(f.name, f.text, m.out);
        m.runFile(script);
    }
    m.out << m.passed << " passed, " << m.failed << " failed\n" << std::flush;
    // A bad file outranks failed checks: 2 when a file did not run, else 1 for failed checks and 0
    // when there were none.
    if (bad) return 2;
    return m.failed > 0 ? 1 : 0;
}

std::string builtInArtDir() {
#ifdef LUMIVALE_DEFAULT_ART_DIR
    return LUMIVALE_DEFAULT_ART_DIR;
#else
    return {};
#endif
}

// The caller must pass an empty `why`, because the last line takes any text in it as failure. When
// false is returned, text may hold part of the file.
bool readScenario(const std::string& name, std::string& text, std::string& why) {
    text.clear();
    char buf[65536];
    if (name == "-") {
        // The last block is usually short, which makes read() report failure while gcount() still
        // has bytes. For 70000 bytes the loop takes 65536, then 4464, and ends on the next try
        // with 0.
        while (std::cin.read(buf, sizeof buf) || std::cin.gcount() > 0) {
            text.append(buf, size_t(std::cin.gcount()));
            // Checked after each block, so endless input is cut off at most one block past the
            // limit.
            if (long(text.size()) > kMaxScenarioBytes) {
                why = "more than " + std::to_string(kMaxScenarioBytes >> 20) + " MB on standard input";
                return false;
            }
        }
        return true;
    }
    // Opened without blocking and looked at before a byte is read: a pipe with no writer would
    // hang the run, and a device such as /dev/zero never ends.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Asks about the open descriptor rather than the name, so the file that was looked at is the
    // one that is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "a directory" : "not a regular file";
        ::close(fd);
        return false;
    }
    // Refuses by size before reading; the loop below checks again because the file may grow
    // meanwhile.
    if (st.st_size > kMaxScenarioBytes) {
        why = "it is " + std::to_string(st.st_size >> 20) + " MB, more than a scenario may be (" +
              std::to_string(kMaxScenarioBytes >> 20) + " MB)";
        ::close(fd);
        return false;
    }
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the read before it got data, so it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = std::strerror(errno);
        // 0 is the end of the file and leaves why empty; an error has set it just above, so the
        // same exit leads to a false result.
        if (n <= 0) break;
        text.append(buf, size_t(n));
        if (long(text.size()) > kMaxScenarioBytes) {
            why = "it grew past " + std::to_string(kMaxScenarioBytes >> 20) + " MB while it was read";
            break;
        }
    }
    ::close(fd);
    return why.empty();
}

// Returns 0 for help, 2 for a wrong command line, and otherwise the status of Runner::run.
int runnerMain(int argc, char** argv) {
    RunnerOptions options;
    bool stats = false;
    // Options hold a pointer to this stream, so it must live until the run is over.
    std::ofstream trace;
    std::vector<std::string> names;
    auto usage = [] {
        std::cerr
            << "usage: lumivale-sim [--shots DIR] [--art DIR]... [--allow-paths] [--log] [--render] "
               "[--stats] "
               "[--trace-input FILE] FILE.scn...\n"
               "('-' reads standard input)\n"
               "  --shots DIR     where shot, dump and persist put relative names (default: here)\n"
               "  --art DIR       an art folder searched before the default pack (more than one: in order)\n"
               "  --allow-paths   let dump, shot and persist write anywhere; without it they write only\n"
               "                  inside the scenario file's folder or the --shots folder\n"
               "  --log           the engine's log lines on standard error\n"
               "  --render        every file runs with the renderer, as with a render line\n"
               "  --stats         after the run, one line per scene shown: frames, worst and p99 frame,\n"
               "                  most draw calls and overdraw (with the renderer), frames a second\n"
               "  --trace-input FILE  each touch and back key as the window would get it, and each shot,\n"
               "                  with its frame (for scripts/window-gallery)\n";
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // emplace_back adds an empty entry and returns it, and the next argument is stored there.
        // An option given last without its value does not match here and ends up as unknown.
        if ((a == "--shots" || a == "--art") && i + 1 < argc) {
            (a == "--shots" ? options.shotsDir : options.artDirs.emplace_back()) = argv[++i];
            std::error_code ec;
            // An art folder must exist to be of use. The shots folder is not tested, since the
            // lines that write create the folders they need.
            if (a == "--art" && !fs::is_directory(options.artDirs.back(), ec)) {
                std::cerr << "lumivale-sim: --art " << options.artDirs.back() << ": no such folder\n";
                return 2;
            }
        } else if (a == "--allow-paths") {
            options.allowPaths = true;
        } else if (a == "--trace-input" && i + 1 < argc) {
            // Opened while the options are read, so a file that cannot be written stops the
            // program before a scenario runs.
            trace.open(argv[++i]);
            if (!trace) {
                std::cerr << "lumivale-sim: cannot write " << argv[i] << '\n';
                return 2;
            }
            options.inputTrace = &trace;
        } else if (a == "--log") {
            options.log = true;
        } else if (a == "--render" || a == "--stats") {
            (a == "--render" ? options.render : stats) = true;
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            std::cerr << "lumivale-sim: unknown option " << a << '\n';
            usage();
            return 2;
        } else {
            // A lone '-' also gets here and stands for standard input. Names and options may be
            // mixed.
            names.push_back(a);
        }
    }
    if (names.empty()) {
        usage();
        return 2;
    }
    // Reads all scenarios before running the first, so files written by one run cannot change the
    // text of a later one.
    std::vector<ScenarioSource> sources;
    for (const std::string& n : names) {
        ScenarioSource s;
        s.name = n;
        s.readable = readScenario(n, s.text, s.why);
        sources.push_back(std::move(s));
    }
    PlayStats playStats;
    // Must come before the Runner, which takes its own copy of the options; hooks set afterwards
    // would not reach it. playStats is declared first so that it outlives the runner.
    if (stats) playStats.attach(options);
    Runner runner(options, std::cout);
    const int status = runner.run(sources);
    if (stats) playStats.print(std::cout);
    return status;
}

} // namespace sim
