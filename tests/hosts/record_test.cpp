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
    const std::string replayDump = readAll(dir_ / "play-1-replay.json");
    ASSERT_FALSE(replayDump.empty()) << out.str();
    EXPECT_EQ(desktopDump, replayDump);
}

} // namespace
