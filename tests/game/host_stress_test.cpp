// Every native callback the host can make, from several host threads at once, while the game runs
// every screen it has: under the thread sanitizer any data race between the host's threads and the
// game's thread fails this test; in every build the store must come out whole.
#include "GameTestEnv.h"

#include "app/GameApplication.h"
#include "bridge/NativeCallbacks.h"
#include "screens/LoadingScreen.h"
#include "screens/SceneRouter.h"

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace {

std::atomic<int> g_exits{0};
std::atomic<int> g_badExits{0};
std::thread::id g_gameThread;
void recordExit(int code) {
    ++g_exits;
    if (code != 0 || std::this_thread::get_id() != g_gameThread) ++g_badExits;
}

// The callbacks but the quit, each called with an argument that changes from call to call.
using Callback = void (*)(int round);
const Callback kCallbacks[] = {
    [](int round) { callSetAppType(round % 3); },
    [](int round) { callScaleMyView(0.5f + float(round % 4) * 0.25f); },
    [](int) { callCheckFullScreenAdStatus(); },
    [](int) { callCheckRewardedVideoAdStatus(); },
    [](int round) { callSetRewardedVideoCompleted(round % 2 == 0); },
    [](int round) { callSetRewardedVideoClosed(round % 2 == 1); },
};

} // namespace

// The store as the app has it: the host's flushes and the game's go to the writer thread.
class HostStressTest : public GameTestEnv {
  protected:
    void SetUp() override {
        GameTestEnv::SetUp();
        brio::Store::instance().setWriteMode(brio::Store::WriteMode::Background);
    }
};

TEST_F(HostStressTest, EveryCallbackFromSeveralThreadsWhileTheGamePlays) {
    g_gameThread = std::this_thread::get_id();
    g_exits = 0;
    g_badExits = 0;
    setProcessExit(&recordExit);
    useFrame(768, 1024);
    lumivale_app_init(nullptr);
    currentGameApplication()->initGLContextAttrs();
    currentGameApplication()->applicationDidFinishLaunching();

    // Every screen the router knows, one after the other.
    std::vector<int> screens;
    for (int id = 0; id <= 30; ++id)
        if (createSceneFor(SceneId(id))) screens.push_back(id);
    ASSERT_FALSE(screens.empty());

    constexpr int kThreads = 4, kRounds = 40;
    std::atomic<int> finished{0};
    std::vector<std::thread> hosts;
    for (int t = 0; t < kThreads; ++t)
        hosts.emplace_back([t, &finished] {
            for (int round = 0; round < kRounds; ++round)
                for (Callback c : kCallbacks)
                    c(round + t);
            ++finished;
        });

    auto& director = brio::Director::instance();
    std::mt19937 random(12);
    std::uniform_real_distribution<float> x(0, 768), y(0, 1024);
    long frame = 0;
    size_t next = 0;
    while (finished < kThreads) {
        if (frame % 90 == 0)
            director.replaceScene(LoadingScreen::createScene(screens[next++ % screens.size()], false));
        if (frame % 7 == 0) {
            const brio::Vec2 at{x(random), y(random)};
            director.events().dispatchTouch(brio::EventDispatcher::Phase::Began, at);
            director.mainLoop(kFrame);
            director.events().dispatchTouch(brio::EventDispatcher::Phase::Ended, at);
        }
        if (frame % 200 == 100) currentGameApplication()->applicationDidEnterBackground();
        if (frame % 200 == 130) currentGameApplication()->applicationWillEnterForeground();
        director.mainLoop(kFrame);
        // The game's thread reads every global as a state dump does, while the host writes.
        double sum = 0;
        for (const NamedValue& v : programGlobals())
            sum += v.number();
        EXPECT_TRUE(std::isfinite(sum));
        ++frame;
    }
    for (auto& h : hosts)
        h.join();
    currentGameApplication()->applicationWillEnterForeground();

    // The quit, from every host thread at once: the game ends on its own thread.
    std::vector<std::thread> quits;
    for (int t = 0; t < kThreads; ++t)
        quits.emplace_back(callBackOnKeyBack);
    for (auto& q : quits)
        q.join();
    director.mainLoop(kFrame);
    EXPECT_TRUE(director.hasEnded());
    EXPECT_GE(g_exits.load(), 1);
    EXPECT_EQ(g_badExits.load(), 0);

    // What the host last said is in the file, whole.
    std::vector<std::pair<std::string, brio::Store::Value>> entries;
    std::string problem;
    ASSERT_TRUE(brio::Store::readFile(storePath(), entries, &problem));
    EXPECT_EQ(problem, "");
    for (const char* key : {"FullScreenAdStatus", "RewardedVideoAdStatus", "isFirstLoad"}) {
        ASSERT_NE(storedValue(key), nullptr) << key;
        EXPECT_EQ(storedValue(key)->number, 1) << key;
    }
    ASSERT_NE(storedValue("AdScaleRatio"), nullptr);
    const double ratio = storedValue("AdScaleRatio")->number;
    EXPECT_TRUE(ratio == 0.5 || ratio == 0.75 || ratio == 1 || ratio == 1.25) << ratio;
    EXPECT_TRUE(isAmazonApp.load());
}
