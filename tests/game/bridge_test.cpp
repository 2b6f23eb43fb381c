/*
 * Exercises both directions of the bridge between the game and its host app. Calls going out
 * through BridgeClass are recorded in the fixture's host.calls, while status values go through
 * brio::Store and are read back with flushed(). Calls coming in are made on separate threads,
 * which are joined before anything is checked, so the assertions never race with them. The later
 * tests cover the quit, which is requested on the host's thread but carried out by the director's
 * next frame, and the picture that is captured for sharing.
 */
#include "GameTestEnv.h"

#include "app/GameApplication.h"
#include "bridge/BridgeClass.h"
#include "bridge/NativeCallbacks.h"
#include "scenekit/SceneCapture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

namespace {

// The code starts at -1 so that an exit that never came can't pass for an exit with status 0. The
// thread id is a plain field: it is written before the atomic counter goes up, so whoever sees
// calls above 0 also sees the right thread.
struct ExitRecord {
    std::atomic<int> calls{0};
    std::atomic<int> code{-1};
    std::thread::id thread;
};
// recordExit is handed over as a plain function and can't capture a test's local record, so it
// finds it here. It doesn't check for null: point this at a live ExitRecord before installing the
// hook.
ExitRecord* g_exit = nullptr;
void recordExit(int code) {
    g_exit->thread = std::this_thread::get_id();
    g_exit->code = code;
    ++g_exit->calls;
}

// Width and height from a PNG file's header (-1 when it is not one).
std::pair<int, int> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach just far enough: an 8-byte signature, the first chunk's 4-byte length and
    // 4-byte type, then width at offset 16 and height at offset 20.
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || head[1] != 'P' || head[2] != 'N' ||
        head[3] != 'G')
        return {-1, -1};
    // PNG stores integers with the high byte first. A width of 1024 is the bytes 0, 0, 4, 0, which
    // gives 4 << 8 = 1024.
    auto be32 = [&](int at) {
        return int(head[at]) << 24 | int(head[at + 1]) << 16 | int(head[at + 2]) << 8 | head[at + 3];
    };
    return {be32(16), be32(20)};
}

std::vector<std::string> g_shareLines;
// Other tags are dropped so that unrelated logging can't upset the exact comparison at the end of
// the capture test. The text is copied, because a string_view doesn't own its characters.
void collectShareLines(brio::LogLevel, std::string_view tag, std::string_view message) {
    if (tag == "share") g_shareLines.emplace_back(message);
}

} // namespace

class BridgeTest : public GameTestEnv {
  protected:
    void SetUp() override {
        GameTestEnv::SetUp();
        useFrame(1024, 768);
    }
    // Takes recordExit out again, since the ExitRecord it writes to is a local of one test and is
    // gone by now.
    void TearDown() override {
        setProcessExit(nullptr);
        GameTestEnv::TearDown();
    }
    // A stored bool as the next launch reads it: -1 absent, else 0 or 1.
    int flushed(const char* key) {
        const brio::Store::Value* v = storedValue(key);
        return v ? int(v->number) : -1;
    }
    void storeAll(std::initializer_list<const char*> keys, bool value) {
        for (const char* k : keys)
            brio::Store::instance().setBool(k, value);
        // Without this flush the starting values would not be in what flushed() reads, and a later
        // 0 or 1 could not be told from a key that was never written.
        brio::Store::instance().flush();
    }
};

// All four status keys start as true before each request, so the test sees both what a request
// clears and what it must leave alone. For requestRewardedVideo, RewardedVideoAdStatus and
// isVideoCompleted must read 0, while FullScreenAdStatus and isVideoClosed stay 1.
TEST_F(BridgeTest, RequestsResetTheirStatusBeforeAskingTheHost) {
    struct Case {
        const char* name;
        std::function<void()> call;
        // The name the host receives, which often differs from the C++ one, if only in its
        // capitals, and is compared exactly.
        const char* method;
        std::vector<const char*> clearedKeys;
    };
    const std::vector<Case> cases = {
        {"requestBannerAd", BridgeClass::requestBannerAd, "requestBannerAd", {}},
        {"showBannerAd", BridgeClass::showBannerAd, "showBannerAd", {}},
        {"requestFullScreenAd",
         BridgeClass::requestFullScreenAd,
         "requestNewInterstitial",
         {"FullScreenAdStatus"}},
        {"showFullScreenAd", BridgeClass::showFullScreenAd, "ShowFullScreenAd", {}},
        {"requestRewardedVideo",
         BridgeClass::requestRewardedVideo,
         "requestNewRewardedVideo",
         {"RewardedVideoAdStatus", "isVideoCompleted"}},
        {"showRewardedVideo",
         BridgeClass::showRewardedVideo,
         "ShowRewardedVideo",
         {"isVideoClosed", "isVideoCompleted"}},
        {"moreApps", BridgeClass::moreApps, "moreApps", {}},
        {"rateUs", BridgeClass::rateUs, "RateUs", {}},
        {"exitGameAdPopup", BridgeClass::exitGameAdPopup, "exitGameAdPopup", {}},
        {"levelComingSoon", BridgeClass::levelComingSoon, "levelComingSoon", {}},
    };
    const std::initializer_list<const char*> status = {"FullScreenAdStatus", "RewardedVideoAdStatus",
                                                       "isVideoCompleted", "isVideoClosed"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeAll(status, true);
        host.calls.clear();
        c.call();
        // An assertion rather than an expectation, because the next lines index calls[0].
        ASSERT_EQ(host.calls.size(), 1u);
        EXPECT_EQ(host.calls[0].method, c.method);
        EXPECT_EQ(host.calls[0].classPath, AppActivityClassName);
        for (const char* key : status) {
            const bool cleared = std::find_if(c.clearedKeys.begin(), c.clearedKeys.end(), [&](const char* k) {
                                     // Compared as strings, since == on two const char* would
                                     // compare addresses.
                                     return std::string(k) == key;
                                 }) != c.clearedKeys.end();
            EXPECT_EQ(flushed(key), cleared ? 0 : 1) << key;
        }
    }
}

TEST_F(BridgeTest, ChecksReadTheStatusKeys) {
    struct Case {
        const char* key;
        bool (*check)();
    };
    const Case cases[] = {{"FullScreenAdStatus", BridgeClass::checkFullScreenAdStatus},
                          {"RewardedVideoAdStatus", BridgeClass::checkRewardedVideoAdStatus},
                          {"isVideoCompleted", BridgeClass::checkRewardedVideoCompleted},
                          {"isVideoClosed", BridgeClass::checkRewardedVideoClosed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(c.check()) << "absent";
        // Not flushed on purpose: a check must see the value as soon as it is set.
        brio::Store::instance().setBool(c.key, true);
        EXPECT_TRUE(c.check());
        brio::Store::instance().setBool(c.key, false);
        EXPECT_FALSE(c.check());
    }
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(BridgeTest, WithoutAHostCallsDoNothingButStillResetTheStatus) {
    setHostActivity(nullptr);
    // Starts from a stored true, so the 0 below can only come from the request; an untouched key
    // would read 1.
    storeAll({"FullScreenAdStatus"}, true);
    BridgeClass::requestFullScreenAd();
    BridgeClass::showBannerAd();
    EXPECT_EQ(flushed("FullScreenAdStatus"), 0);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(BridgeTest, AppTypeOneMarksTheAmazonBuildForGood) {
    struct Case {
        int type;
        bool amazonAfter;
    };
    // The order matters, as all cases share one flag: 0, 2 and -1 leave it false, 1 sets it, and
    // the 2 and 0 after that must not clear it.
    for (const Case& c :
         {Case{0, false}, Case{2, false}, Case{-1, false}, Case{1, true}, Case{2, true}, Case{0, true}}) {
        callSetAppType(c.type);
        EXPECT_EQ(isAmazonApp, c.amazonAfter) << "after type " << c.type;
    }
}

TEST_F(BridgeTest, CallbacksFromTheHostsThreadWriteAndFlushTheirKeys) {
    std::thread hostThread([] {
        callSetRewardedVideoCompleted(false);
        callSetRewardedVideoClosed(false);
    });
    hostThread.join();
    EXPECT_EQ(flushed("isVideoCompleted"), -1) << "false changes nothing";
    EXPECT_EQ(flushed("isVideoClosed"), -1);
    EXPECT_TRUE(storeFile().empty());

    // Despite their names, the two "check" callbacks report a result: each one stores true under
    // its key.
    std::thread reports([] {
        callCheckFullScreenAdStatus();
        callCheckRewardedVideoAdStatus();
        callSetRewardedVideoCompleted(true);
        callSetRewardedVideoClosed(true);
        callScaleMyView(0.75f);
    });
    reports.join();
    for (const char* key :
         {"FullScreenAdStatus", "RewardedVideoAdStatus", "isVideoCompleted", "isVideoClosed"})
        EXPECT_EQ(flushed(key), 1) << key;
    ASSERT_NE(storedValue("AdScaleRatio"), nullptr);
    EXPECT_FLOAT_EQ(float(storedValue("AdScaleRatio")->number), 0.75f);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(BridgeTest, BackFromTheExitDialogEndsTheGameOnItsOwnThreadBetweenFrames) {
    ExitRecord exits;
    g_exit = &exits;
    setProcessExit(&recordExit);
    auto& director = brio::Director::instance();
    director.runWithScene(brio::Scene::create());
    // One ordinary frame first, so that the director is already running a scene when the quit
    // arrives.
    director.mainLoop(kFrame);

    std::thread hostThread(callBackOnKeyBack);
    hostThread.join();
    EXPECT_FALSE(director.hasEnded()) << "nothing happens on the host's thread";
    EXPECT_EQ(exits.calls, 0);

    // This frame picks up the waiting request, so the exit hook runs on the test's own thread,
    // once and with code 0.
    director.mainLoop(kFrame);
    EXPECT_TRUE(director.hasEnded());
    EXPECT_EQ(exits.calls, 1);
    EXPECT_EQ(exits.code, 0);
    EXPECT_EQ(exits.thread, std::this_thread::get_id());
    g_exit = nullptr;
}

// The phone's way out: the real process exit, with the game's screens alive, ends with status 0.
TEST_F(BridgeTest, BackFromTheExitDialogExitsTheProcessWithZero) {
    // In this style the child runs the test binary afresh instead of going on from a bare fork,
    // which matters because the statement starts a thread of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so the real exit doesn't end the test run. If the
    // frame returns instead of exiting, the child leaves with 3 and the expected status 0 isn't
    // met.
    EXPECT_EXIT(
        {
            setProcessExit(nullptr);
            lumivale_app_init(nullptr);
            currentGameApplication()->applicationDidFinishLaunching();
            advance(4.0); // the main menu is up
            std::thread hostThread(callBackOnKeyBack);
            hostThread.join();
            brio::Director::instance().mainLoop(kFrame);
            std::fprintf(stderr, "still running after the quit\n");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(BridgeTest, CaptureWritesTheDesignSizedPictureAndShareOnlyOpensTheSheet) {
    struct Case {
        float w, h;
    };
    const std::string path = brio::FileUtils::instance().writablePath() + "imageNameToSave.png";
    // A picture left by an earlier run would make the exists check pass without a capture.
    std::filesystem::remove(path);
    g_shareLines.clear();
    brio::setLogSink(&collectShareLines);
    // The second capture writes the other orientation's size.
    for (const Case& c : {Case{1024, 768}, Case{768, 1024}}) {
        brio::Director::resetInstance();
        useFrame(c.w, c.h);
        auto& director = brio::Director::instance();
        director.runWithScene(brio::Scene::create());
        director.mainLoop(kFrame);
        // A scale other than 1, so that a capture which resets it and forgets to restore it is
        // noticed.
        director.runningScene()->setScaleY(0.8f);
        host.calls.clear();

        EXPECT_EQ(captureRunningScene(), path);
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(director.runningScene()->scaleY(), 0.8f) << "the scale is put back";
        EXPECT_TRUE(host.calls.empty()) << "the capture calls no host";

        const auto [w, h] = pngSize(path);
        EXPECT_EQ(w, int(c.w));
        EXPECT_EQ(h, int(c.h));

        // The picture is removed before sharing, so if it is there afterwards, shareImage must
        // have made a capture of its own.
        std::filesystem::remove(path);
        BridgeClass::shareImage();
        ASSERT_EQ(host.calls.size(), 1u);
        EXPECT_EQ(host.calls[0].method, "openShare");
        EXPECT_FALSE(std::filesystem::exists(path)) << "the bridge only calls the host";
    }
    // The sink is global and would otherwise go on collecting during later tests.
    brio::setLogSink(nullptr);
    EXPECT_EQ(g_shareLines, (std::vector<std::string>{path, path})) << "each capture logs the path alone";
}
