/*
 * Plays the game with random input made from a seed and stops at the first file whose game breaks
 * an invariant. run asks the router for its screens, then for each file prepares a store,
 * generates the scenario text, writes it to disk and hands it to a sim::Runner, which calls the
 * invariant functions back as it plays. The items seen unlocked and the crash note are globals:
 * the set must be cleared and the note rewritten before a game starts. replay puts a kept file
 * through the same checks without generating anything or preparing a store.
 */
#include "monkey/Monkey.h"

#include "core/PersistentKeys.h"
#include "scenekit/Inspectable.h"
#include "screens/SceneRouter.h"
#include "sim/Runner.h"

#include <brio/base.h>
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
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers with macros, Clang through __has_feature. The calls to
// __has_feature sit in a nested #if because a preprocessor that lacks it cannot parse them, even
// behind a defined() test on the same line.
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
    // Only direct children are looked at and the first InspectableLayer wins. A scene without one
    // gives "", which discoverScreens skips and frameInvariant prints as "?".
    for (brio::Node* c : s->children())
        if (auto* l = dynamic_cast<InspectableLayer*>(c)) return l->className();
    return {};
}

// The pointer is borrowed from the stack, so it is good only until the stack changes. Null for an
// empty stack is fine for layerClass, which answers "".
brio::Scene* topScene() {
    const auto& stack = brio::Director::instance().sceneStack();
    return stack.empty() ? nullptr : stack.back().get();
}

// The class of the rewarded-video screen, the one screen that is pushed over another.
constexpr const char* kVideoScreen = "LoadingVideo";
// Far beyond any screen: nodes that are not in use wait at (100000, 100000), and a few parts that
// are never seen stand further off still (366000), but nothing is ever placed near a million.
constexpr float kFarAway = 1e6f;
// Compared with the absolute value, so a mirrored node at scale -1 passes and one at -101 does
// not.
constexpr float kLargestScale = 100;

// Walks the tree depth first and returns the first problem found, a node's own before its
// children's. The callers start at depth 0; the limit also ends the recursion if a node ever
// became its own descendant.
std::string nodeProblem(const brio::Node* n, int depth) {
    if (depth > 64) return "the scene graph is more than 64 levels deep";
    const brio::Vec2 p = n->position();
    // The isfinite test is needed beside the limit: every comparison with NaN is false, so
    // fabs(NaN) > limit alone would let it through.
    auto bad = [](float v, float limit) { return !std::isfinite(v) || std::fabs(v) > limit; };
    const std::string who = std::string(n->className()) + " '" + n->name() + "'";
    char buf[160];
    if (bad(p.x, kFarAway) || bad(p.y, kFarAway)) {
        std::snprintf(buf, sizeof buf, " at (%g, %g)", double(p.x), double(p.y));
        return who + buf;
    }
    if (bad(n->scaleX(), kLargestScale) || bad(n->scaleY(), kLargestScale)) {
        std::snprintf(buf, sizeof buf, " at scale (%g, %g)", double(n->scaleX()), double(n->scaleY()));
        return who + buf;
    }
    // Rotation has no upper limit, since a node that keeps turning may add up any number of
    // degrees; only NaN and infinity are refused.
    if (!std::isfinite(n->rotation())) return who + " at a rotation that is no number";
    for (const brio::Node* c : n->children())
        if (std::string why = nodeProblem(c, depth + 1); !why.empty()) return why;
    return {};
}

// ---- files --------------------------------------------------------------------------------------

class Writer {
  public:
    // Every choice in a file's text comes from this one generator, so adding, dropping or
    // reordering a draw changes everything written after it, and an old seed no longer gives its
    // old file.
    Writer(uint32_t seed, int index) : rng_(seeded(seed, index)) {}

    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    // Both ends are included, unlike uniform, whose upper end is left out: an index into n things
    // is integer(0, n - 1).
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
        // Four points in ten fall in the bottom quarter (y under 256 on a 768 by 1024 screen), 55
        // in a hundred anywhere on it, and the last five up to 40 units outside, with x drawn
        // again. As the middle group reaches the bottom quarter too, more than half of all points
        // land there.
        double x = uniform(0, w_), y;
        const double r = uniform(0, 1);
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
    // Two decimals, so a short delay can be written as 0.00.
    static std::string seconds(double s) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", s);
        return buf;
    }

  private:
    static std::mt19937 seeded(uint32_t seed, int index) {
        // seed_seq mixes the two numbers, so neighbouring files and neighbouring seeds get
        // unrelated streams, and seed 1 file 2 is not seed 2 file 1.
        std::seed_seq s{seed, uint32_t(index)};
        return std::mt19937(s);
    }
    std::mt19937 rng_;
    // The portrait size holds until setScreen is called; generateFile calls it before the first
    // point is drawn.
    float w_ = 768, h_ = 1024;
};

// The order matters: event picks an index from 0 to 5 and chooses the argument by it. 0 gets an
// integer from 0 to 2, 1 a decimal number, 4 and 5 a true or false, and 2 and 3 nothing. A new
// entry needs the range and those tests changed with it.
const char* const kCallbacks[] = {"callSetAppType",
                                  "callScaleMyView",
                                  "callCheckFullScreenAdStatus",
                                  "callCheckRewardedVideoAdStatus",
                                  "callSetRewardedVideoCompleted",
                                  "callSetRewardedVideoClosed"};

// Writes three lines each time: interstitial, rewarded and video. A delay is drawn only for the
// choice that uses it, so the number of draws varies with the outcome.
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
    // r is a percentage and each branch takes the span up to its bound: taps 34 in a hundred,
    // drags 18, and so on. The branches below 80 are input events and those above return false, so
    // about five calls make four counted events. A new kind of line must go on the right side of
    // 80.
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
        // Raw touches are not paired: an up may come with no down before it, or two downs in a
        // row, which tap and drag would not produce.
        const char* what[] = {"down", "move", "up", "cancel"};
        out += std::string(what[w.integer(0, 3)]) + " " + w.point() + "\n";
    } else if (r < 68) {
        out += "key back\n";
    } else if (r < 71) {
        out += w.chance(0.5) ? "background\n" : "foreground\n";
    } else if (r < 80) {
        const int c = w.integer(0, 5);
        out += std::string("callback ") + kCallbacks[c];
        if (c == 0) out += " " + std::to_string(w.integer(0, 2));
        if (c == 1) out += " " + Writer::seconds(w.uniform(0.25, 2));
        if (c >= 4) out += w.chance(0.5) ? " true" : " false";
        out += "\n";
    } else if (r < 91) {
        out += "wait " + Writer::seconds(w.uniform(0.02, 1.2)) + "\n";
        return false;
    } else if (r < 93) {
        // screens must not be empty, or the range would be 0 to -1; run gives up before this when
        // no screen was found. The wait lets the new screen run before the next event.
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

// Called from a signal handler, so it uses write, which is allowed there, and not stdio, which
// could deadlock on a lock held by the interrupted code. An empty note means no file is being
// played and prints nothing.
void printCrashNote() {
    if (g_crashNote[0]) {
        ssize_t ignored = ::write(STDERR_FILENO, g_crashNote, std::strlen(g_crashNote));
        (void)ignored;
    }
}

// The default action is put back and the signal raised again, so that the process still dies of
// the signal and its parent sees that, not a normal exit. Without the reset the handler would be
// entered again.
void onFatalSignal(int sig) {
    printCrashNote();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void installCrashNote() {
#ifdef LUMIVALE_MONKEY_SANITIZER
    // A sanitizer can end the process without raising any of the signals below, so the note is
    // hooked to its death callback too.
    __sanitizer_set_death_callback(printCrashNote);
#endif
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, onFatalSignal);
}

// Binary mode keeps the bytes as given, which damaged stores and images need. The flush brings a
// late write error into the result; a file that could not be opened gives false as well.
bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    return bool(f.flush());
}

// ---- what a device may hold -----------------------------------------------------------------

// Items seen unlocked in the store since the file's game launched: none of them may be locked
// again, whatever the store file went through.
std::set<std::string> g_unlocked;

// Items are numbered from 1 to the scene's count. prepareStore writes these keys and relockedItem
// reads them, so both cover the same items.
std::vector<std::string> lockKeys() {
    std::vector<std::string> keys;
    for (const LockedSceneKeys& scene : kLockedScenes)
        for (int n = 1; n <= scene.count; ++n) {
            char key[32];
            std::snprintf(key, sizeof key, scene.keyFormat, n);
            keys.push_back(key);
        }
    return keys;
}

// An item is open when its key exists with the value 0; a value of 1 or a missing key counts as
// locked. A key seen at 0 joins g_unlocked, and if it later reads 1 or is gone it is reported. An
// item that was locked all along is never reported.
std::string relockedItem() {
    static const std::vector<std::string> keys = lockKeys();
    const brio::Store& store = brio::Store::instance();
    for (const std::string& key : keys) {
        const brio::Store::Value v = store.peek(key);
        const bool open = v.type != 0 && v.number == 0;
        if (open)
            g_unlocked.insert(key);
        else if (g_unlocked.count(key))
            return key + " was unlocked and is locked again";
    }
    return {};
}

// The ways a store file comes to a launch: whole, or damaged as a crash, a bad disk, a person or
// a program might leave it. Each file of a run starts from one of them, with a few items unlocked.
enum class StoreDamage {
    None,
    CutBeforeTheFlag,
    FlippedFlag,
    RepeatedKey,
    TooLarge,
    TmpDirectory,
    TmpSymlink
};
// Must equal the number of StoreDamage values: the draw is taken modulo this, 7 giving 0 to 6, so
// a value added without raising it would never be picked.
constexpr int kStoreDamages = 7;
const char* const kVictim = "victim.txt"; // what a symlink at the temporary name points to
const char* const kVictimText = "not the store's to write";

// Writes a whole store through the game's own Store class, then damages the bytes on disk. It has
// its own generator, so its draws don't shift those of the scenario text, and the same seed and
// index give the same damage and the same unlocked items. The folder is emptied first, so nothing
// is left from the file before.
void prepareStore(const fs::path& dir, uint32_t seed, int index) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    std::mt19937 rng(seed * 7919u + uint32_t(index));
    const auto damage = StoreDamage(int(rng() % kStoreDamages));
    const fs::path path = dir / "lumivale.store";
    brio::Store& store = brio::Store::instance();
    store.setWriteMode(brio::Store::WriteMode::Immediate);
    store.open(path.string());
    std::vector<brio::Store::Entry> entries = {{"isFirstLoad", 'b', 1, false}};
    // One item in four, on average, starts unlocked (0) and the rest locked (1). The damage was
    // drawn before these, so a longer key list does not change which damage a file gets.
    for (const std::string& key : lockKeys())
        entries.push_back({key, 'b', rng() % 4 == 0 ? 0.0 : 1.0, false});
    store.setAll(entries);
    store.flush();
    // Closed before the bytes are read back, so the text below is a complete store and the Store
    // object no longer holds the file that is about to be changed.
    store.close();
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    switch (damage) {
    case StoreDamage::None:
        break;
    case StoreDamage::CutBeforeTheFlag:
        // Keeps only what stands before the flag's line, so the flag and whatever follows it are
        // lost.
        text = text.substr(0, text.find("b isFirstLoad"));
        break;
    case StoreDamage::FlippedFlag:
        // Offset 3 is the first s of isFirstLoad; flipping bit 0x20 makes it a capital, so the key
        // reads iSFirstLoad and the flag's own name is gone while the line keeps its shape.
        text[text.find("b isFirstLoad") + 3] ^= 0x20;
        break;
    case StoreDamage::RepeatedKey: {
        // The 1 steps over the newline that anchors the search to a line's start. The copy
        // includes its own newline, so the same line then stands twice in a row.
        const size_t line = text.find("\nb HandSpa_1 ") + 1;
        text.insert(line, text.substr(line, text.find('\n', line) + 1 - line));
        break;
    }
    case StoreDamage::TooLarge:
        // The padding alone is as long as the limit, so with the real content in front the file is
        // over it.
        text += std::string(brio::Store::kMaxFileBytes, '\n');
        break;
    case StoreDamage::TmpDirectory:
        // The folder inside makes the directory non-empty, so neither a plain remove nor a rename
        // over it can clear the temporary name.
        fs::create_directories(dir / "lumivale.store.tmp" / "inside", ec);
        break;
    case StoreDamage::TmpSymlink:
        writeFile((dir / kVictim).string(), kVictimText);
        // The link's target is relative, so it resolves to the victim in this same folder, which
        // victimProblem reads after the game.
        fs::create_symlink(kVictim, dir / "lumivale.store.tmp", ec);
        break;
    }
    // For None and the two temporary-name cases the text is unchanged and the same bytes go back.
    writeFile(path.string(), text);
}

// What a symlink at the temporary name pointed to must be as it was.
std::string victimProblem(const fs::path& dir) {
    std::error_code ec;
    // Only the symlink damage makes a victim; in the other cases there is nothing to compare.
    if (!fs::exists(dir / kVictim, ec)) return {};
    std::ifstream in(dir / kVictim, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text == kVictimText ? std::string() : "the store wrote through a symlink at its temporary name";
}

// PNG bytes with a sound header and chunks but pixels that never decode: enough for every check
// made before decoding.
std::string pngHeader(uint32_t w, uint32_t h, uint8_t depth) {
    std::string b = "\x89PNG\r\n\x1a\n";
    auto be = [&](uint32_t v) {
        for (int i = 3; i >= 0; --i)
            b.push_back(char(v >> (8 * i)));
    };
    auto chunk = [&](const char* type, const std::string& data) {
        be(uint32_t(data.size()));
        // A PNG chunk's checksum covers its type and data but not the length before them, so the
        // start is taken after the length is written.
        const size_t start = b.size();
        b += std::string(type, 4) + data;
        be(brio::crc32(b.data() + start, b.size() - start));
    };
    std::string ihdr;
    for (uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i)
            ihdr.push_back(char(v >> (8 * i)));
    // After the size come the bit depth, colour type 6 (RGBA), and zeros for compression, filter
    // and no interlacing.
    ihdr += std::string{char(depth), 6, 0, 0, 0};
    chunk("IHDR", ihdr);
    // A zlib header and one empty final block: it holds no pixels and lacks the closing checksum.
    // The length is given because the data ends in a zero byte, which would otherwise cut the
    // string short.
    chunk("IDAT", std::string("\x78\x9c\x03\x00", 4));
    chunk("IEND", "");
    return b;
}

// An art folder of one hostile file of each kind, under names the game uses: an atlas index with
// regions outside their page, a pixel bomb, sixteen bits a channel, a sparse 1 GB image, a
// directory, a pipe, a symlink loop and a symlink out of the folder, and a sound of 1 Hz.
std::string makeHostileArt(const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    // The first region is far larger than its 16 by 16 page. The second is chosen for overflow:
    // 2147483600 + 100 is past 2147483647, so a bounds check that adds in 32-bit signed integers
    // would go wrong.
    writeFile((dir / "atlases.txt").string(), "family menu\npage evil_page.png 16 16\n"
                                              "shared MS_Girls.png 0 0 100000 100000\n"
                                              "MS_play.png 2147483600 2147483600 100 100\n");
    writeFile((dir / "evil_page.png").string(), pngHeader(16, 16, 8));
    // 8000 by 8100 is 64.8 million pixels, about 259 MB at four bytes each, from a file of under a
    // hundred bytes.
    writeFile((dir / "LoadingScreen.png").string(), pngHeader(8000, 8100, 8));
    writeFile((dir / "LoadingText.png").string(), pngHeader(64, 64, 16));
    {
        std::ofstream sparse(dir / "LoadingTextDot.png", std::ios::binary);
        sparse << pngHeader(16, 16, 8);
        // The seek alone does not lengthen the file; the single byte put after it does.
        sparse.seekp(std::streamoff(1) << 30); // a gigabyte, of which nothing is on disk
        sparse.put(0);
    }
    // A directory has the name of an image here, and the pipe after it the name of a sound: a
    // plain open of a pipe for reading waits until someone opens it for writing, and nobody does.
    fs::create_directories(dir / "VideoLock.png", ec);
    ::mkfifo((dir / "buttonup.wav").c_str(), 0644);
    // The link names itself, so following it ends in an error, not in a file.
    fs::create_symlink("Sparkle1.wav", dir / "Sparkle1.wav", ec);
    writeFile((dir.parent_path() / "outside.png").string(), pngHeader(16, 16, 8));
    fs::create_symlink(dir.parent_path() / "outside.png", dir / "MS_Gilter_2.png", ec);
    std::string wav = "RIFF";
    auto le = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            wav.push_back(char(v >> (8 * i)));
    };
    // The RIFF size counts all that follows it: 4 for WAVE, 24 for the format chunk, 8 for the
    // data header and 2000 of samples, 2036 in all.
    le(2036, 4);
    wav += "WAVEfmt ";
    // In order: format chunk size 16, PCM, one channel, 1 sample a second, 2 bytes a second, 2
    // bytes a sample, 16 bits. The 2000 bytes are thus 1000 samples, which last 1000 seconds.
    le(16, 4), le(1, 2), le(1, 2), le(1, 4), le(2, 4), le(2, 2), le(16, 2);
    wav += "data";
    le(2000, 4);
    wav += std::string(2000, '\0');
    writeFile((dir / "Tap Button.wav").string(), wav);
    return dir.string();
}

// Shared by run and replay, so a replayed file meets the same checks as the run that failed.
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
    // The check hook is used as a way into a launched game: after the first line that leaves a
    // scene running it tries the ids once, and it returns "" each time so the runner sees no
    // failure. It captures locals by reference, so the runner must not outlive this function.
    o.checkAfterLine = [&] {
        if (probed || !brio::Director::instance().runningScene()) return std::string();
        probed = true;
        std::map<std::string, int> seen;
        for (int id = 0; id < 100; ++id) {
            brio::Ptr<brio::Scene> s = createSceneFor(SceneId(id));
            const std::string cls = layerClass(s.get());
            // Ids go upwards, so a class made by several ids keeps the lowest. The scene is
            // released at the end of each pass and never goes on the stack.
            if (!s || cls.empty() || seen.count(cls)) continue;
            seen[cls] = id;
            screens.push_back({id, cls});
        }
        return std::string();
    };
    std::ostringstream quiet;
    sim::Runner runner(o, quiet);
    // The result is not used: if no scene ever runs, the list stays empty, and run reports that
    // and returns 2.
    runner.run({{"discover.scn", "launch\nframes 1\nframes 1\n", true}});
    return screens;
}

std::string generateFile(uint32_t seed, int index, int events, const std::vector<Screen>& screens,
                         long* eventsWritten) {
    Writer w(seed, index);
    // Files take the starting screens in turn: with 12 screens, file 13 starts on screens[1]. A
    // run needs at least as many files as screens to start on each.
    const Screen& screen = screens[size_t(index) % screens.size()];
    const bool landscape = w.chance(0.25);
    w.setScreen(landscape ? 1024 : 768, landscape ? 768 : 1024);
    std::string s = "# monkey seed " + std::to_string(seed) + ", file " + std::to_string(index) + ": " +
                    screen.className + " (scene " + std::to_string(screen.id) + ")\n";
    s += landscape ? "window 1024 768\n" : "window 768 1024\n";
    s += "seed " + std::to_string(w.next()) + "\n";
    s += hostSettings(w);
    s += "launch\nframes 2\ngoto " + std::to_string(screen.id) + "\nwait 2\n";
    long written = 0;
    // Waits, screen changes and host lines are written but not counted, so the text has more lines
    // than events and the count ends at exactly the number asked for.
    while (written < events)
        if (event(w, screens, s)) ++written;
    // The ways out end a game, so that nothing after them would run: a file ends with one of them
    // now and then, the exit dialog confirmed or the host's quit.
    const int ending = w.integer(0, 7);
    // Each ending comes in one file of eight and the other six have none. These lines are not
    // counted as events.
    if (ending == 0) s += "host exit confirm\nkey back\nwait 1\nkey back\nwait 1\nkey back\nwait 1\n";
    if (ending == 1) s += "callback callBackOnKeyBack\n";
    if (eventsWritten) *eventsWritten = written;
    return s;
}

std::string frameInvariant() {
    auto& d = brio::Director::instance();
    // An ended game has no stack worth checking, so it passes; this comes before the test for an
    // empty stack.
    if (d.hasEnded()) return {};
    const int depth = d.sceneDepth();
    if (depth == 0) return "no scene on the stack";
    if (depth > 1) {
        // Two scenes are accepted only with the video screen on top; three are a failure whatever
        // is on top.
        const std::string top = layerClass(topScene());
        if (depth > 2 || top != kVideoScreen)
            return std::to_string(depth) + " scenes on the stack, " + (top.empty() ? "?" : top) + " on top";
    }
    return {};
}

void resetUnlockWatch() {
    g_unlocked.clear();
}

// Goes from the cheap checks to the costly ones and returns the first problem. Reading the store
// file and walking every node happen once a line, not once a frame.
std::string lineInvariant() {
    if (std::string f = frameInvariant(); !f.empty()) return f;
    auto& d = brio::Director::instance();
    if (d.hasEnded()) return {};
    if (std::string relocked = relockedItem(); !relocked.empty()) return relocked;
    const std::string& path = brio::Store::instance().path();
    std::error_code ec;
    // The file on disk is read, not the store in memory, so this sees what a later launch would
    // find. A store with no path, or whose file does not exist yet, passes.
    if (!path.empty() && fs::exists(path, ec)) {
        std::vector<std::pair<std::string, brio::Store::Value>> entries;
        std::string problem;
        if (!brio::Store::readFile(path, entries, &problem)) return "the store file cannot be read";
        if (!problem.empty()) return "the store file is damaged: " + problem;
    }
    // Every scene on the stack is walked, so one covered by the video screen is checked too.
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
    std::vector<std::string> artDirs = options.artDirs;
    // Put first so that its files are found before the same names in the user's folders. The
    // screens were discovered without it.
    if (options.hostileArt)
        artDirs.insert(artDirs.begin(), makeHostileArt(fs::path(options.outDir) / "monkey-hostile-art"));
    std::string artArgs;
    for (const std::string& a : artDirs)
        artArgs += " --art '" + a + "'";
    // Absolute, because the path is written into the scenario's persist line and must mean the
    // same from any working directory. The seed in the name keeps runs with different seeds apart
    // in one folder.
    const fs::path storeDir =
        fs::absolute(options.outDir, ec) / ("monkey-" + std::to_string(options.seed) + "-store");
    const std::string current =
        (fs::path(options.outDir) / ("monkey-" + std::to_string(options.seed) + "-running.scn")).string();

    long done = 0;
    int files = 0;
    while (done < options.events) {
        // The last file gets what is left: 600 events at 250 a file make 250, 250 and 100.
        // eventsPerFile must be at least 1, or done would never grow; monkeyMain raises smaller
        // values to 1.
        const int n = int(std::min<long>(options.eventsPerFile, options.events - done));
        long written = 0;
        // Each game starts from a device's store, damaged one way or another, in a folder beside
        // the file (where a scenario may keep one).
        prepareStore(storeDir, options.seed, files);
        const std::string kept = (fs::path(options.outDir) / ("monkey-" + std::to_string(options.seed) + "-" +
                                                              std::to_string(files) + ".scn"))
                                     .string();
        // Copied before the game runs, since playing changes the store and a replay must start
        // from the one this game was given.
        fs::copy_file(storeDir / "lumivale.store", kept + ".store", fs::copy_options::overwrite_existing, ec);
        const std::string text = "persist \"" + storeDir.string() + "\"\n" +
                                 generateFile(options.seed, files, n, screens, &written);
        writeFile(current, text);
        resetUnlockWatch();
        // Filled in before the game starts, because a handler in a crashing process cannot safely
        // build text. It names the running file, which a crash leaves on disk.
        std::snprintf(g_crashNote, sizeof g_crashNote,
                      "\nmonkey: crashed in file %d of seed %u; it replays with\n  lumivale-sim %s\n", files,
                      options.seed, current.c_str());
        std::ostringstream report;
        sim::Runner runner(runnerOptions(artDirs), report);
        int code = runner.run({{current, text, true}});
        // Looked at after the game, and only when the runner found nothing, so the runner's own
        // failure is the one reported.
        if (const std::string victim = victimProblem(storeDir); code == 0 && !victim.empty()) {
            report << current << ": " << victim << "\n";
            code = 1;
        }
        if (code != 0) {
            // The text is kept under a name with the file's number and the running copy removed.
            // The event count in the message is that of the files finished before this one.
            writeFile(kept, text);
            fs::remove(current, ec);
            out << report.str() << "monkey: FAILED in file " << files << " of seed " << options.seed
                << " after " << done << " events; with the store it started from copied back from " << kept
                << ".store into " << storeDir.string() << ", it replays with\n  lumivale-monkey --replay "
                << kept << artArgs << "\n";
            return 1;
        }
        fs::remove(kept + ".store", ec);
        done += written;
        ++files;
    }
    // Cleared so that a crash after the last game is not blamed on its file.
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
    resetUnlockWatch();
    // A file that cannot be opened leaves f failed and is passed on as unreadable, for which the
    // runner returns 2. An empty file sets the failure on ss, not on f, so it still counts as
    // read.
    return runner.run({{file, ss.str(), bool(f)}});
}

int monkeyMain(int argc, char** argv) {
    Options o;
    std::string replayFile;
    auto usage = [] {
        std::cerr
            << "usage: lumivale-monkey [--seed N] [--events N] [--per-file N] [--out DIR] [--art DIR]... "
               "[--no-hostile-art]\n"
               "       lumivale-monkey --replay FILE.scn [--art DIR]...\n";
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option at the end of the line without its value matches none of the branches that
        // need one, so it falls to the usage text and status 2.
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
            else if (a == "--no-hostile-art")
                o.hostileArt = false;
            else if (a == "--replay" && hasValue)
                replayFile = argv[++i];
            else {
                usage();
                return 2;
            }
        } catch (const std::exception&) {
            // stoul, stol and stoi throw on text that is no number and on one out of range; a
            // still holds the option's name, not the value.
            std::cerr << "lumivale-monkey: " << a << " wants a number\n";
            return 2;
        }
    }
    // With --replay the seed, event and output options have no effect. No hostile folder is added
    // either, so it must be named with --art, as the command printed by a failed run does.
    if (!replayFile.empty()) return replay(replayFile, o.artDirs, std::cout);
    return run(o, std::cout);
}

} // namespace monkey
