// A fresh game world for one test: a new director on the null render device, a view of a chosen
// frame, an empty store in a temporary writable directory, recorded audio and a recording host.
#pragma once

#include "app/StartHook.h"
#include "bridge/HostActivity.h"
#include "core/Globals.h"

#include <brio/brio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

// Remembers every host method called, with the director's time.
class RecordingHost : public HostActivity {
  public:
    struct Call {
        std::string classPath;
        std::string method;
        double time;
    };
    void callStaticVoid(const char* classPath, const char* method) override {
        std::lock_guard<std::mutex> lock(mutex_);
        calls.push_back({classPath, method, brio::Director::instance().time()});
    }
    int count(const std::string& method) const {
        return int(
            std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.method == method; }));
    }
    // Time of the first call of `method`, or -1.
    double firstTime(const std::string& method) const {
        for (const auto& c : calls)
            if (c.method == method) return c.time;
        return -1;
    }
    std::vector<Call> calls;

  private:
    std::mutex mutex_;
};

class GameTestEnv : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        resetProgramGlobals();
        brio::Director::resetInstance();
        brio::seedRandom(1);
        dir_ = std::filesystem::temp_directory_path() /
               ("lumivale-game-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        brio::FileUtils::instance().setWritablePath(dir_.string());
        // Each flush on disk when it returns, as the scenario runner has it, so that tests read the
        // file the game left; the writer thread is played by the tests that set it back.
        brio::Store::instance().setWriteMode(brio::Store::WriteMode::Immediate);
        brio::Store::instance().open(storePath());
        auto audio = std::make_unique<brio::RecordingAudio>();
        audio_ = audio.get();
        brio::Audio::instance().setBackend(std::move(audio));
        setHostActivity(&host);
        device_ = brio::makeNullDevice(1024, 768);
        brio::Director::instance().setRenderDevice(device_.get());
    }

    void TearDown() override {
        destroyGameApplication();
        setHostActivity(nullptr);
        brio::Director::resetInstance();
        brio::Store::instance().close();
        brio::Store::instance().setWriteMode(brio::Store::WriteMode::Background);
        device_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // A view as the platform sets it before launch, with the design resolution of the frame's
    // orientation (what a launch would choose).
    void useFrame(float w, float h, const char* name = "device") {
        auto view = std::make_unique<brio::View>(name, brio::Size(w, h));
        view->setDesignResolution(w > h ? brio::Size(1024, 768) : brio::Size(768, 1024),
                                  brio::ResolutionPolicy::ExactFit);
        brio::Director::instance().setView(std::move(view));
    }

    // Runs whole frames of 1/60 s until `seconds` more have passed.
    void advance(double seconds) {
        const int n = int(std::lround(seconds * 60));
        for (int i = 0; i < n; ++i)
            brio::Director::instance().mainLoop(kFrame);
    }
    double now() const { return brio::Director::instance().time(); }

    // The store as the next launch would read it (only what was flushed).
    std::vector<std::pair<std::string, brio::Store::Value>> storeFile() const {
        std::vector<std::pair<std::string, brio::Store::Value>> out;
        brio::Store::readFile(storePath(), out);
        return out;
    }
    const brio::Store::Value* storedValue(const std::string& key) {
        file_ = storeFile();
        for (const auto& [k, v] : file_)
            if (k == key) return &v;
        return nullptr;
    }

    std::string storePath() const { return (dir_ / "store.txt").string(); }
    std::filesystem::path dir_;
    brio::RecordingAudio* audio_ = nullptr;
    RecordingHost host;

  private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::unique_ptr<brio::RenderDevice> device_;
    std::vector<std::pair<std::string, brio::Store::Value>> file_;
};

// The lock keys a fresh install starts with, written out from the lock table (not from the code).
inline std::set<std::string> freshInstallLocks() {
    const std::pair<const char*, int> families[] = {{"HandSpa_%d", 4},     {"LegSpa_%d", 4},
                                                    {"hairSalon_%d", 6},   {"SpaView_%d", 2},
                                                    {"MakeupView_%d", 28}, {"DressupView_%d", 11}};
    std::set<std::string> keys;
    for (const auto& [format, count] : families)
        for (int n = 1; n <= count; ++n) {
            char key[32];
            std::snprintf(key, sizeof key, format, n);
            keys.insert(key);
        }
    return keys;
}

// The layer of a scene (its first child), as the scenario runner finds it.
template <class T> T* layerOf(brio::Scene* scene) {
    if (!scene || scene->children().empty()) return nullptr;
    return dynamic_cast<T*>(scene->children().front());
}
