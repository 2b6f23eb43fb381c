#include "PlayRecorder.h"

#include "core/Globals.h"

#include <sim/Dump.h>

#include <brio/store.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60; // the runner's frame

std::string number(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

std::string point(brio::Vec2 p) {
    return number(p.x) + "," + number(p.y);
}

} // namespace

PlayRecorder::PlayRecorder(Setup setup) : setup_(std::move(setup)) {
    out_ = std::fopen(setup_.file.c_str(), "w");
    if (!out_) brio::log(brio::LogLevel::Error, "record", "cannot write the recording " + setup_.file);
}

void PlayRecorder::launched(HostActivity* host, int width, int height) {
    host_ = host;
    width_ = width;
    height_ = height;
    line("# A play of the desktop app (scripts/play --record). Replay it from this folder:");
    line("#   scripts/sim " + fs::path(setup_.file).filename().string());
    if (!setup_.note.empty()) line("# " + setup_.note);
    line("window " + std::to_string(width) + " " + std::to_string(height));
    line("seed " + std::to_string(setup_.seed));
    // The store the play began with: the locks opened and the flags left by earlier plays.
    std::vector<std::pair<std::string, brio::Store::Value>> stored;
    brio::Store::readFile(setup_.storePath, stored);
    for (const auto& [key, v] : stored) {
        if (v.type == 'b')
            line("store " + key + " bool " + (v.number != 0 ? "true" : "false"));
        else if (v.type == 'i')
            line("store " + key + " int " + std::to_string(long(v.number)));
        else
            line("store " + key + " float " + number(v.number));
    }
    // The desktop host's answers are the callback lines: the scripted host gives none of its own.
    line("host interstitial never");
    line("host rewarded never");
    line("host video none");
    line("host exit cancel");
    line("launch");
}

PlayRecorder::~PlayRecorder() {
    if (out_) finish();
}

void PlayRecorder::line(const std::string& text) {
    if (!out_) return;
    std::fputs(text.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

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
    if (host_) host_->callStaticVoid(classPath, method);
}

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

void PlayRecorder::beforeInput() {
    std::vector<Held> due;
    {
        std::lock_guard lock(heldMutex_);
        due.swap(held_);
    }
    for (Held& h : due) {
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
    catchUp();
    line(word + point(designPoint));
    written_ = frames_ + 1; // each touch line runs one frame in the replay
}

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

std::string PlayRecorder::sibling(const std::string& suffix) const {
    fs::path p(setup_.file);
    return (p.parent_path() / (p.stem().string() + suffix)).string();
}

std::string PlayRecorder::mark(const std::function<bool(const std::string& pngPath)>& screenshot) {
    const std::string n = std::to_string(++marks_);
    const std::string json = sibling("-" + n + ".json"), png = sibling("-" + n + ".png");
    catchUp();
    {
        std::ofstream f(json);
        f << dump();
    }
    const bool pictured = screenshot && screenshot(png);
    line("# Marked by the tester (F9): the desktop wrote " + fs::path(json).filename().string() +
         (pictured ? " and " + fs::path(png).filename().string() : std::string()) +
         "; the replay writes its own next to them.");
    const std::string scene = sim::runningClass();
    if (!scene.empty()) line("expect scene " + scene);
    // The store as it is now: what a bug leaves behind is often there.
    std::vector<std::pair<std::string, brio::Store::Value>> stored;
    brio::Store::readFile(setup_.storePath, stored);
    for (const auto& [key, v] : stored)
        line("expect store " + key +
             " == " + (v.type == 'b' ? (v.number != 0 ? "true" : "false") : number(v.number)));
    line("shot " + fs::path(sibling("-" + n + "-replay.png")).filename().string());
    line("dump " + fs::path(sibling("-" + n + "-replay.json")).filename().string());
    return json;
}

std::string PlayRecorder::dump() const {
    sim::DumpInput in;
    in.time = double(frames_) * kFrame;
    in.frame = frames_;
    in.landscape = width_ > height_;
    brio::Store::readFile(setup_.storePath, in.store);
    {
        std::lock_guard lock(callsMutex_);
        in.host = calls_;
    }
    return sim::stateDump(in);
}

void PlayRecorder::finish() {
    if (!out_) return;
    catchUp();
    line("# The end of the play.");
    std::fclose(out_);
    out_ = nullptr;
}
