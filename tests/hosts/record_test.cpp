// A desktop play recorded and replayed: the play is driven through the window's own input path
// (the mouse and keys into the input router, the stand-in host taking its share first), the
// recording is replayed by the scenario runner, and the state dump the desktop wrote when the
// moment was marked equals the one the replay writes at the same line.
#include "../game/GameTestEnv.h"

#include "DesktopHost.h"
#include "HostTimers.h"
#include "PlayRecorder.h"

#include "brio_sdl/image_codec.h"
#include "brio_sdl/input.h"
#include "morning/SleepingView.h"
#include "screens/LevelScreen.h"
#include "screens/LoadingScreen.h"
#include "screens/MainScreen.h"

#include <sim/Runner.h>
#include <sim/Script.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

std::string readAll(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class RecordTest : public GameTestEnv {
  protected:
    static constexpr float kW = 600, kH = 1000;

    void SetUp() override {
        GameTestEnv::SetUp();
        // The art gives the buttons their boxes; the replay uses the same pack.
        brio::FileUtils::instance().setSearchPaths({LUMIVALE_DEFAULT_ART_DIR});
        brio::setImageCodec(&codec);
        brio::TextureCache::instance().clear();
        useFrame(kW, kH);
        input.setWindowSize({kW, kH}, {kW, kH});
        input.touchFilter = [this](brio::EventDispatcher::Phase phase, brio::Vec2 p) {
            return desktop->touch(phase, p);
        };
        input.keyFilter = [this](brio::KeyCode k, bool pressed) { return desktop->key(k, pressed); };
    }
    void TearDown() override {
        setHostActivity(nullptr);
        desktop.reset();
        GameTestEnv::TearDown();
        brio::TextureCache::instance().clear();
        brio::setImageCodec(nullptr);
    }

    // The app's loop for one frame while it records: the host's thread has run what was due, the
    // callbacks that came are made, the frame's one input event goes in, the frame runs.
    void frame(const std::function<void()>& input = {}) {
        hostClock = double(recorder->frames()) / 60;
        timers.runDue();
        recorder->beforeInput();
        if (input) input();
        recorder->frameStarts();
        brio::Director::instance().mainLoop(kFrame, false);
    }
    void wait(double seconds) {
        for (int i = 0; i < int(std::lround(seconds * 60)); ++i)
            frame();
    }
    template <class Layer> bool waitFor(double timeout) {
        for (int i = 0; i < int(timeout * 60); ++i) {
            if (layerOf<Layer>(brio::Director::instance().runningScene())) return true;
            frame();
        }
        return false;
    }
    // Where a node of the running layer shows, in window pixels.
    brio::Vec2 windowPoint(const char* name) {
        auto& d = brio::Director::instance();
        brio::Node* layer = d.runningScene()->children().front();
        brio::Node* n = layer->childByName(name);
        EXPECT_NE(n, nullptr) << name;
        return n ? d.view()->designToView(n->worldBoundingBox().center()) : brio::Vec2{};
    }
    // A click: the press before one frame, the release before the next, as the window gives them.
    void click(brio::Vec2 at) {
        frame([&] { input.mouseDown(at); });
        frame([&] { input.mouseUp(at); });
    }

    brio::SdlImageCodec codec;
    double hostClock = 0;
    HostTimers timers{[this] { return hostClock; }};
    brio::InputRouter input;
    std::unique_ptr<PlayRecorder> recorder;
    std::unique_ptr<DesktopHost> desktop;
};

TEST_F(RecordTest, ARecordedPlayReplaysToTheSameDump) {
    // A store left by an earlier play: not the first launch, one lock opened.
    auto& store = brio::Store::instance();
    store.setBool("isFirstLoad", true);
    store.setBool("HandSpa_1", false);
    store.setFloat("AdScaleRatio", 0.75f);
    store.flush();

    const std::filesystem::path file = dir_ / "play.scn";
    PlayRecorder::Setup setup;
    setup.file = file.string();
    setup.seed = 4242;
    setup.storePath = storePath();
    setup.build = "lumivale 0.0.1 (commit elsewhere)";
    recorder = std::make_unique<PlayRecorder>(setup);
    ASSERT_TRUE(recorder->ok());
    brio::seedRandom(setup.seed);
    DesktopHostSettings hs;
    hs.adDelay = 1.2;
    desktop = std::make_unique<DesktopHost>(hs, recorder->hold(DesktopHostCallbacks::native()), timers);
    desktop->setViewSize({kW, kH});
    input.onGameTouch = [this](brio::EventDispatcher::Phase phase, brio::Vec2 p) {
        recorder->touch(phase, brio::Director::instance().view()->viewToDesign(p));
    };
    input.onGameKey = [this](brio::KeyCode k, bool pressed) {
        if (k == brio::KeyCode::Back && !pressed) recorder->backKey();
    };
    recorder->launched(desktop.get(), int(kW), int(kH));
    setHostActivity(recorder.get());
    lumivale_app_init(nullptr);
    brio::Application::instance()->applicationDidFinishLaunching();

    // The menu, Play, the advertisement on the way (the host's overlay takes a click meanwhile),
    // the level map, card 1, the ringing clock tapped with a little drag, then the back key.
    ASSERT_TRUE(waitFor<MainScreen>(4));
    wait(2.1);
    click(windowPoint("playButton"));

    ASSERT_TRUE(waitFor<LoadingScreen>(2));
    for (int i = 0; i < 400 && !desktop->state().fullScreenAd; ++i)
        frame();
    ASSERT_TRUE(desktop->state().fullScreenAd);
    click({kW / 2, kH / 2}); // on the advertisement: the host's, never the game's
    ASSERT_TRUE(waitFor<LevelScreen>(6));
    for (int i = 0; i < 400 && desktop->state().fullScreenAd; ++i)
        frame();
    wait(0.3);
    click(windowPoint("levelCards[0]"));
    ASSERT_TRUE(waitFor<SleepingView>(5));
    wait(6.2);
    const brio::Vec2 clock = windowPoint("alarmClock");
    frame([&] { input.mouseDown(clock); });
    frame([&] { input.mouseMove(clock + brio::Vec2{6, -4}); });
    frame([&] { input.mouseMove(clock + brio::Vec2{9, -6}); });
    frame([&] { input.mouseUp(clock + brio::Vec2{9, -6}); });
    wait(4.5);
    frame([&] { input.key(brio::KeyCode::Back, true); });
    frame([&] { input.key(brio::KeyCode::Back, false); });
    wait(2.5);
    const std::string desktopDump = readAll(recorder->mark({}));
    wait(0.5);
    recorder->finish();
    ASSERT_NE(desktopDump.find("\"scene\":\"LoadingScreen\""), std::string::npos)
        << desktopDump.substr(0, 200);
    EXPECT_NE(desktopDump.find("\"isFirstLoad\":true"), std::string::npos);

    // The replay, headless, in a fresh game of its own.
    setHostActivity(nullptr);
    destroyGameApplication();
    brio::Director::resetInstance();
    resetProgramGlobals();
    brio::Store::instance().close();
    const std::string text = readAll(file);
    EXPECT_NE(text.find("store HandSpa_1 bool false"), std::string::npos) << text;
    EXPECT_NE(text.find("callback callCheckFullScreenAdStatus"), std::string::npos) << text;
    EXPECT_NE(text.find("key back"), std::string::npos) << text;
    // A report a person can read: the build and the window first, what each touch began on, and
    // of the store only what differs from a fresh install.
    EXPECT_EQ(
        text.rfind("# Recorded by lumivale 0.0.1 (commit elsewhere) in a 600x1000 window, portrait\n", 0), 0u)
        << text.substr(0, 200);
    EXPECT_NE(text.find("   # playButton \"MS_play.png\""), std::string::npos) << text;
    EXPECT_NE(text.find("   # levelCards[0]"), std::string::npos) << text;
    EXPECT_NE(text.find("expect store HandSpa_1 == false"), std::string::npos) << text;
    EXPECT_EQ(text.find("expect store AdScaleRatio"), std::string::npos)
        << "1 at every launch, as on a fresh install";
    EXPECT_NE(text.find("expect store HandSpa_2 absent"), std::string::npos)
        << "a fresh install has it locked";
    EXPECT_EQ(text.find("expect store isFirstLoad"), std::string::npos) << "as on a fresh install";
    EXPECT_NE(text.find("# The end of the play."), std::string::npos);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::ostringstream out;
    sim::RunnerOptions ro;
    ro.shotsDir = dir_.string();
    int status = 0;
    {
        sim::Runner runner(ro, out);
        status = runner.run({{file.string(), text}});
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(status, 0) << out.str();
    EXPECT_NE(out.str().find("recorded by lumivale 0.0.1 (commit elsewhere), replayed by lumivale "),
              std::string::npos)
        << out.str();
    const std::string replayDump = readAll(dir_ / "play-1-replay.json");
    ASSERT_FALSE(replayDump.empty()) << out.str();
    EXPECT_EQ(desktopDump, replayDump);
}

// The recorder's numbers read back to the last bit, as the scenario reader parses them: floats
// that print long in any exponent-free form, tiny and huge ones, and integers past 1e9.
TEST(RecordNumbersTest, ReadBackExactly) {
    const float floats[] = {9.99999975e-06f, 647.679993f,     336.895996f, 0.1f,
                            1.f / 3,         1e-30f,          3.4e38f,     -0.f,
                            16777217.f,      1.17549435e-38f, -123456.789f};
    for (float v : floats) {
        sim::Script script;
        std::string error;
        // Touch points are design units, at most a million: the larger floats go to the store only.
        const bool asPoint = std::fabs(v) <= 1e6f;
        const std::string text =
            "store k float " + PlayRecorder::number(v) + "\nlaunch\n" +
            (asPoint ? "down " + PlayRecorder::number(v) + "," + PlayRecorder::number(-v) + "\n"
                     : std::string());
        ASSERT_TRUE(sim::parseScript("n.scn", text, script, error)) << error << " for " << text;
        EXPECT_EQ(float(script.lines[0].number2), v) << text;
        if (!asPoint) continue;
        ASSERT_EQ(script.lines[2].points.size(), 1u);
        EXPECT_EQ(script.lines[2].points[0].at.x, v) << text;
        EXPECT_EQ(script.lines[2].points[0].at.y, -v) << text;
    }
    const double doubles[] = {0.1, 1e-300, 1e15 + 0.5, 123456789012.25, 2147483647.0, -4294967296.0};
    for (double v : doubles) {
        sim::Script script;
        std::string error;
        ASSERT_TRUE(sim::parseScript("n.scn", "launch\nexpect member m == " + PlayRecorder::number(v) + "\n",
                                     script, error))
            << error;
        EXPECT_EQ(script.lines[1].check.value.number, v);
    }
}

TEST(RecordNumbersTest, KeysThatNeedItAreQuoted) {
    struct Case {
        std::string key, word;
    } cases[] = {{"HandSpa_1", "HandSpa_1"},   {"a key with spaces", "\"a key with spaces\""},
                 {"hash#tag", "\"hash#tag\""}, {"say \"hi\"", ""},
                 {"two\nlines", ""},           {"", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(PlayRecorder::word(c.key), c.word) << c.key;
        if (c.word.empty()) continue;
        sim::Script script;
        std::string error;
        ASSERT_TRUE(sim::parseScript("k.scn", "store " + c.word + " int 1000000000\n", script, error))
            << error;
        EXPECT_EQ(script.lines[0].word, c.key);
        EXPECT_EQ(script.lines[0].number2, 1e9);
    }
}

class RecordFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("lumivale_record_files_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    PlayRecorder::Setup setup(const std::filesystem::path& file, bool overwrite = false) {
        PlayRecorder::Setup s;
        s.file = file.string();
        s.storePath = (dir / "none.store").string();
        s.overwrite = overwrite;
        return s;
    }
    std::filesystem::path dir;
};

TEST_F(RecordFilesTest, NeverWritesOverARecordingUnlessForced) {
    const auto file = dir / "bug.scn";
    std::ofstream(file) << "an earlier recording\n";
    PlayRecorder refused(setup(file));
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("--force"), std::string::npos) << refused.error();
    EXPECT_EQ(readAll(file), "an earlier recording\n");

    PlayRecorder forced(setup(file, true));
    EXPECT_TRUE(forced.ok()) << forced.error();
}

TEST_F(RecordFilesTest, AMarkNeverWritesOverTheFilesOfAnEarlierOne) {
    const auto file = dir / "bug.scn";
    std::ofstream(dir / "bug-1.json") << "kept";
    std::ofstream(dir / "bug-2.png") << "kept";
    PlayRecorder recorder(setup(file));
    recorder.launched(nullptr, 600, 1000);
    const std::string first = recorder.mark({});
    EXPECT_EQ(std::filesystem::path(first).filename(), "bug-3.json");
    EXPECT_EQ(readAll(dir / "bug-1.json"), "kept");
    EXPECT_TRUE(recorder.finish()) << recorder.error();
}

// A disk that is full: /dev/full takes the file open and refuses every write with ENOSPC.
TEST_F(RecordFilesTest, AFullDiskIsReportedNotHidden) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this machine: the full disk is not tried";
    PlayRecorder recorder(setup("/dev/full", true));
    ASSERT_TRUE(recorder.error().empty()) << recorder.error();
    recorder.launched(nullptr, 600, 1000);
    recorder.touch(brio::EventDispatcher::Phase::Began, {10, 10});
    EXPECT_FALSE(recorder.finish());
    EXPECT_EQ(recorder.error(), "cannot write /dev/full: No space left on device");
}

} // namespace
