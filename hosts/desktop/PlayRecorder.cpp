/*
 * Writes a play as scenario lines while the game runs. Two counters keep the file in step: frames_
 * counts the frames the game has started, written_ the frames the lines so far make a replay run,
 * and catchUp writes the difference before an event's line. After launched, each round goes
 * beforeInput, then the input, then frameStarts, and finish closes the file. Host callbacks and
 * host calls can come from other threads, so their lists each have a mutex. The first failure is
 * kept in error_ and silences all later lines.
 */
#include "PlayRecorder.h"

#include "core/Globals.h"

#include <sim/Dump.h>

#include "app/GameApplication.h"
#include "core/PersistentKeys.h"

#include <brio/store.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60; // the runner's frame

std::string point(brio::Vec2 p) {
    return PlayRecorder::number(p.x) + "," + PlayRecorder::number(p.y);
}

// A file written whole: false with errno set when any of it did not reach the disk.
bool writeFile(const std::string& path, const std::string& text, bool overwrite) {
    // Without overwrite, "wx" fails with EEXIST on a file that exists, so a mark cannot replace
    // one.
    FILE* f = std::fopen(path.c_str(), overwrite ? "w" : "wx");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    // The reason for a failed write or flush is put back below, since fclose may change errno.
    const int err = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok && err) errno = err;
    return ok;
}

// Any type but 'b' and 'i' is written as a float. The narrowing matters: a float 0.1 held in a
// double would print as 0.10000000149011612, but as a float it prints as 0.1.
std::string storeValue(const brio::Store::Value& v) {
    if (v.type == 'b') return v.number != 0 ? "true" : "false";
    if (v.type == 'i') return std::to_string(long(v.number));
    return PlayRecorder::number(float(v.number));
}

// What a fresh install's store holds after its first launch.
std::map<std::string, brio::Store::Value> freshInstall() {
    std::map<std::string, brio::Store::Value> fresh;
    for (const brio::Store::Entry& e : firstLaunchEntries())
        fresh[e.key] = {e.type, e.number};
    // Set after the loop, so it replaces an entry of the same key.
    fresh[kAdScaleRatioKey] = {'f', 1.0};
    return fresh;
}

} // namespace

// Infinities and NaN become "0". Fixed notation can be long: the largest double has 309 digits
// before the point and the smallest needs over 320 characters, which is why the buffer holds 400.
std::string PlayRecorder::number(double v) {
    if (!std::isfinite(v)) return "0";
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

std::string PlayRecorder::number(float v) {
    if (!std::isfinite(v)) return "0";
    char buf[80];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// A blank, tab or # forces quotes, as it would otherwise end the word or begin a comment: `best
// score` becomes `"best score"`. Callers must check for "", which means the key cannot be written.
std::string PlayRecorder::word(const std::string& key) {
    if (key.empty() || key.find_first_of("\"\n\r") != std::string::npos) return "";
    const bool plain = key.find_first_of(" \t#") == std::string::npos;
    return plain ? key : "\"" + key + "\"";
}

// A failed open does not throw: out_ stays null, line() then writes nothing, and finish() returns
// false.
PlayRecorder::PlayRecorder(Setup setup) : setup_(std::move(setup)) {
    // "x": never over a recording that is there, unless asked to.
    out_ = std::fopen(setup_.file.c_str(), setup_.overwrite ? "w" : "wx");
    if (!out_) {
        if (errno == EEXIST)
            error_ = setup_.file + " is there already: choose another name, or --force writes over it";
        else
            error_ = "cannot write " + setup_.file + ": " + std::strerror(errno);
    }
}

// Only the first error is kept, so error() names the cause and not what followed from it. An err
// of 0 is reported as EIO, so the message still gives a reason.
void PlayRecorder::failed(const std::string& what, int err) {
    if (!error_.empty()) return;
    error_ = "cannot write " + what + ": " + std::strerror(err ? err : EIO);
    brio::log(brio::LogLevel::Error, "record", error_);
}

void PlayRecorder::launched(HostActivity* host, int width, int height) {
    host_ = host;
    width_ = width;
    height_ = height;
    line("# Recorded by " + setup_.build + " in a " + std::to_string(width) + "x" + std::to_string(height) +
         " window, " + (width > height ? "landscape" : "portrait"));
    line("# A play of the desktop app (scripts/play --record). Replay it from this folder:");
    line("#   scripts/sim " + fs::path(setup_.file).filename().string());
    if (!setup_.note.empty()) line("# " + setup_.note);
    line("window " + std::to_string(width) + " " + std::to_string(height));
    line("seed " + std::to_string(setup_.seed));
    // The store the play began with: the locks opened and the flags left by earlier plays.
    std::vector<std::pair<std::string, brio::Store::Value>> stored;
    // This reads the file as it is now, so launched has to be called before the game changes its
    // store.
    brio::Store::readFile(setup_.storePath, stored);
    for (const auto& [key, v] : stored) {
        const std::string k = word(key);
        if (k.empty()) {
            line("# (a stored key no scenario word can hold is left out)");
            continue;
        }
        const char* type = v.type == 'b' ? " bool " : v.type == 'i' ? " int " : " float ";
        line("store " + k + type + storeValue(v));
    }
    // The desktop host's answers are the callback lines: the scripted host gives none of its own.
    line("host interstitial never");
    line("host rewarded never");
    line("host video none");
    line("host exit cancel");
    line("launch");
}

// Closes a recording that finish() has not closed; finish() sets out_ to null, so the file is
// never closed twice.
PlayRecorder::~PlayRecorder() {
    if (out_) finish();
}

// After the first error nothing more is added, so the file may end early but has no gap in its
// middle.
void PlayRecorder::line(const std::string& text) {
    if (!out_ || !error_.empty()) return;
    // Flushed line by line, so that a play that ends abruptly leaves every line before it.
    if (std::fputs(text.c_str(), out_) < 0 || std::fputc('\n', out_) == EOF || std::fflush(out_) != 0)
        failed(setup_.file, errno);
}

void PlayRecorder::frameStarts() {
    // Counted before the frame runs, so a host call made during the frame gets this frame's time.
    ++frames_;
    // A new scene: what later marks tell as changed is counted from its first frame.
    std::string scene = sim::runningClass();
    if (scene != scene_) {
        scene_ = std::move(scene);
        lastLooks_ = sim::namedNodes();
    }
}

// With frames_ at 130 and written_ at 100 this writes `frames 30`. A touch then sets written_ to
// 131, and once the next frame has started the counters agree and nothing is written. A second
// touch before that frame finds 130 < 131: it is logged, and written_ goes back to 130.
void PlayRecorder::catchUp() {
    if (frames_ > written_) line("frames " + std::to_string(frames_ - written_));
    if (frames_ < written_)
        brio::logOnce("record two in a frame", brio::LogLevel::Warn, "record",
                      "two touches reached the game before one frame: the replay runs a frame more");
    written_ = frames_;
}

void PlayRecorder::callStaticVoid(const char* classPath, const char* method) {
    // As the scripted host, only calls to the activity class count (another class finds nothing).
    if (classPath && AppActivityClassName && std::strcmp(classPath, AppActivityClassName) == 0) {
        std::lock_guard lock(callsMutex_);
        calls_.push_back({method ? method : "", double(frames_) * kFrame});
    }
    // Forwarded whatever the class, counted or not; before launched there is no host and the call
    // goes no further.
    if (host_) host_->callStaticVoid(classPath, method);
}

// Each wrapper only queues its line and the native call, then returns; beforeInput makes the call
// later. The wrappers hold this recorder's address, so it must outlive every use of them.
DesktopHostCallbacks PlayRecorder::hold(DesktopHostCallbacks native) {
    auto keep = [this](std::string text, std::function<void()> call) {
        std::lock_guard lock(heldMutex_);
        held_.push_back({std::move(text), std::move(call)});
    };
    auto flag = [](bool v) { return std::string(v ? " true" : " false"); };
    DesktopHostCallbacks c;
    c.fullScreenAdLoaded = [keep, n = native.fullScreenAdLoaded] {
        keep("callback callCheckFullScreenAdStatus", n);
    };
    c.rewardedVideoLoaded = [keep, n = native.rewardedVideoLoaded] {
        keep("callback callCheckRewardedVideoAdStatus", n);
    };
    c.rewardedVideoCompleted = [keep, flag, n = native.rewardedVideoCompleted](bool v) {
        keep("callback callSetRewardedVideoCompleted" + flag(v), [n, v] { n(v); });
    };
    c.rewardedVideoClosed = [keep, flag, n = native.rewardedVideoClosed](bool v) {
        keep("callback callSetRewardedVideoClosed" + flag(v), [n, v] { n(v); });
    };
    c.backOnKeyBack = [keep, n = native.backOnKeyBack] { keep("callback callBackOnKeyBack", n); };
    return c;
}

// The queue is swapped out so that the lock is free while the callbacks run. A callback that sets
// off another can then queue it without a deadlock, and the new one waits for the next
// beforeInput.
void PlayRecorder::beforeInput() {
    std::vector<Held> due;
    {
        std::lock_guard lock(heldMutex_);
        due.swap(held_);
    }
    for (Held& h : due) {
        // Only the first callback of a batch can write a `frames` line, as no frame starts between
        // them.
        catchUp();
        line(h.text);
        // From a thread other than the game's, as on the device; the game waits for it, as the
        // runner does, so that the frame after it sees what it wrote.
        if (h.call) std::thread(h.call).join();
    }
}

void PlayRecorder::touch(brio::EventDispatcher::Phase phase, brio::Vec2 designPoint) {
    using Phase = brio::EventDispatcher::Phase;
    const char* word = phase == Phase::Began   ? "down "
                       : phase == Phase::Moved ? "move "
                       : phase == Phase::Ended ? "up "
                                               : "cancel ";
    // The frames already run must be in the file first, or the replay would touch too early.
    catchUp();
    std::string text = word + point(designPoint);
    // What was under the finger when it came down, for the person reading the report.
    if (phase == Phase::Began)
        if (const std::string under = sim::nodeUnder(designPoint); !under.empty()) text += "   # " + under;
    line(text);
    written_ = frames_ + 1; // each touch line runs one frame in the replay
}

// Unlike a touch, this line is counted as taking no frame in the replay, so written_ stays as
// catchUp left it. The same holds for background and foreground.
void PlayRecorder::backKey() {
    catchUp();
    line("key back");
}

void PlayRecorder::background() {
    catchUp();
    line("background");
}

void PlayRecorder::foreground() {
    catchUp();
    line("foreground");
}

// Only the last extension is dropped: for `plays/run.txt`, the suffix `-2.json` gives
// `plays/run-2.json`.
std::string PlayRecorder::sibling(const std::string& suffix) const {
    fs::path p(setup_.file);
    return (p.parent_path() / (p.stem().string() + suffix)).string();
}

// Writes the dump first, then the pictures, then the `expect` lines that let a replay check the
// same moment. A failed dump ends the mark with no such lines. A failed picture still returns the
// dump's path, but error_ is then set and the recording gets no further lines.
std::string PlayRecorder::mark(const Screenshot& screenshot) {
    auto taken = [this](const std::string& n) {
        for (const char* suffix : {".json", ".png", "-game.png"})
            if (fs::exists(sibling("-" + n + suffix))) return true;
        return false;
    };
    // One existing file of the three is enough to skip a number: with marks 1 and 2 on disk, the
    // first mark is 3. The bound of 100000 ends the search.
    std::string n;
    do
        n = std::to_string(++marks_);
    while (!setup_.overwrite && taken(n) && marks_ < 100000);
    const std::string json = sibling("-" + n + ".json"), png = sibling("-" + n + ".png"),
                      gamePng = sibling("-" + n + "-game.png");
    // Brings the replay to the present frame, so the expectations below are tested at the moment
    // they describe.
    catchUp();
    if (!writeFile(json, dump(), setup_.overwrite)) {
        failed(json, errno);
        return "";
    }
    // Having no screenshot function is no error; the comment line then names the dump alone.
    const bool pictured = screenshot && screenshot(png, gamePng);
    if (screenshot && !pictured) failed(png, errno);
    auto name = [](const std::string& path) { return fs::path(path).filename().string(); };
    line("# Marked by the tester (F9): the desktop wrote " + name(json) +
         (pictured
              ? ", " + name(png) + " (the window) and " + name(gamePng) + " (the game, as the replay's shot)"
              : std::string()) +
         "; the replay writes its own next to them.");
    const std::string scene = sim::runningClass();
    if (!scene.empty()) line("expect scene " + scene);
    // The store where it differs from a fresh install: what a bug leaves behind is often there.
    std::vector<std::pair<std::string, brio::Store::Value>> stored;
    brio::Store::readFile(setup_.storePath, stored);
    std::map<std::string, brio::Store::Value> fresh = freshInstall();
    for (const auto& [key, v] : stored) {
        const auto f = fresh.find(key);
        // Values are compared as they would be written, so two doubles that print as the same
        // float count as equal.
        const bool same =
            f != fresh.end() && f->second.type == v.type && storeValue(f->second) == storeValue(v);
        // Keys found in the store are taken out, whether changed or not, so what is left in fresh
        // is missing from the store and gets an `absent` line.
        if (f != fresh.end()) fresh.erase(f);
        if (same || word(key).empty()) continue;
        line("expect store " + word(key) + " == " + storeValue(v));
    }
    for (const auto& [key, v] : fresh)
        if (!word(key).empty()) line("expect store " + word(key) + " absent");
    // The scene's step members, and the nodes that changed since the last mark.
    for (const sim::MemberValue& m : sim::runningMembers())
        line("expect member " + m.name +
             " == " + (m.isBool ? std::string(m.number != 0 ? "true" : "false") : number(m.number)));
    std::vector<sim::NodeLook> looks = sim::namedNodes();
    // The map points into lastLooks_, which must therefore stay untouched until the loop below is
    // done.
    std::map<std::string, const sim::NodeLook*> before;
    for (const sim::NodeLook& l : lastLooks_)
        before[l.name] = &l;
    for (const sim::NodeLook& l : looks) {
        const auto b = before.find(l.name);
        // A node not seen before gets its visibility and opacity in full; a known one gets only
        // what changed. A node that has gone gets no line.
        const sim::NodeLook* was = b == before.end() ? nullptr : b->second;
        if (was && *was == l) continue;
        if (!was || was->visible != l.visible)
            line("expect node " + l.name + " visible == " + (l.visible ? "true" : "false"));
        if (!was || was->opacity != l.opacity)
            line("expect node " + l.name + " opacity == " + std::to_string(l.opacity));
        // An image name is written only if word() leaves it as it is, so names with blanks, tabs,
        // #, quotes or line breaks are left out.
        if ((!was || was->image != l.image) && !l.image.empty() && word(l.image) == l.image)
            line("expect node " + l.name + " image == \"" + l.image + "\"");
    }
    // The next mark compares with this one, unless a new scene resets the looks first.
    lastLooks_ = std::move(looks);
    line("shot " + name(sibling("-" + n + "-replay.png")));
    line("dump " + name(sibling("-" + n + "-replay.json")));
    return json;
}

std::string PlayRecorder::dump() const {
    sim::DumpInput in;
    // Frame 90 gives 1.5 seconds, on the same scale as the times kept in calls_.
    in.time = double(frames_) * kFrame;
    in.frame = frames_;
    in.landscape = width_ > height_;
    brio::Store::readFile(setup_.storePath, in.store);
    {
        // callStaticVoid may be adding to the list from another thread while it is copied.
        std::lock_guard lock(callsMutex_);
        in.host = calls_;
    }
    return sim::stateDump(in);
}

// Safe to call again: with the file closed it only reports whether an error was kept.
bool PlayRecorder::finish() {
    if (!out_) return error_.empty();
    catchUp();
    line("# The end of the play.");
    // Closing can fail too, and counts as a failed recording.
    if (std::fclose(out_) != 0) failed(setup_.file, errno);
    out_ = nullptr;
    return error_.empty();
}
