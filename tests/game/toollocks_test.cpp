#include "GameTestEnv.h"

#include "scenekit/ToolLocks.h"
#include "screens/LoadingVideo.h"
#include "sim/ScriptedHost.h"

#include <brio/action.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A scene with a row of six items, two of them lockable (items 2 and 5 are locks 1 and 2), that
// notes which items were used and how often its own schedule ran.
class LockProbe : public LockableScene<LockProbe> {
  public:
    static constexpr int kItems = 6;

    LockProbe()
        : LockableScene({.level = 0, .touchDelay = 0.1f, .touchScope = TouchScope::Listener},
                        {.keyFormat = "LockProbe_%d", .lockedItems = {2, 5}}) {}
    const char* className() const override { return "LockProbe"; }

    bool init() override {
        if (!initScene()) return false;
        for (int i = 0; i < kItems; ++i) {
            brio::Sprite* item =
                named(createSprite(this, "PhotoShootBkg3.png", {120.0f + 150 * i, 300}, 1, 1, 1),
                      memberName("panelItems", i));
            item->setContentSize({100, 100}); // hits do not depend on the art installed
            items.emplace_back(item);
            if (int n = getToolNo(0, i)) addToolLock(item, n);
        }
        schedule([this](float) { ++ticks; }, "tick", 0);
        scheduleTouchRegister();
        return true;
    }

    bool onTouchesBegan(brio::Touch*, brio::Event*) override {
        for (int i = 0; i < kItems; ++i) {
            if (!items[size_t(i)]->boundingBox().contains(touchPoint)) continue;
            playPickUpSound();
            if (offerVideoForLock(getToolNo(0, i))) return false; // locked: the rest of the touch is not ours
            used.push_back(i);
            return true;
        }
        return true;
    }
    void onTouchesEnded(brio::Touch*, brio::Event*) override { ++ended; }

    SpriteList items;
    std::vector<int> used;
    int ended = 0;
    int ticks = 0;
};

int makeupLockNumber(int category, int item) {
    return category == 1 && item == 3 ? 2 : 0;
}
int dressupLockNumber(int category, int item) {
    return category == 1 && item == 3 ? 102 : category == 2 && item == 2 ? 1 : 0;
}

} // namespace

TEST(ToolLockRules, KeysAndLockNumbers) {
    const ToolLockRules row{.keyFormat = "HandSpa_%d", .lockedItems = {2, 5, 7, 9}};
    const ToolLockRules dressup{.keyFormat = "DressupView_%d",
                                .sharedAbove = 100,
                                .sharedKeyFormat = "MakeupView_%d",
                                .lockNumber = dressupLockNumber};
    struct Case {
        const ToolLockRules* rules;
        int category, item;
        int lock;
        const char* key;
    };
    const Case cases[] = {
        {&row, 0, 2, 1, "HandSpa_1"},          {&row, 0, 9, 4, "HandSpa_4"},
        {&row, 7, 7, 3, "HandSpa_3"},          {&row, 0, 0, 0, "HandSpa_0"},
        {&row, 0, 3, 0, "HandSpa_0"},          {&dressup, 2, 2, 1, "DressupView_1"},
        {&dressup, 1, 3, 102, "MakeupView_2"}, {&dressup, 2, 3, 0, "DressupView_0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rules->keyFormat) + " " + std::to_string(c.category) + "," +
                     std::to_string(c.item));
        const int n = c.rules->numberOf(c.category, c.item);
        EXPECT_EQ(n, c.lock);
        EXPECT_EQ(c.rules->keyFor(n), c.key);
    }
    // Lock 100 is still the scene's own.
    EXPECT_EQ(dressup.keyFor(100), "DressupView_100");
}

class ToolLockTest : public GameTestEnv {
  protected:
    void SetUp() override {
        GameTestEnv::SetUp();
        squeezeForTallScreens = true;
        useFrame(1024, 768);
        setHostActivity(&scripted);
    }
    void TearDown() override {
        setHostActivity(nullptr);
        GameTestEnv::TearDown();
    }

    static void lockAll(bool locked) {
        auto& store = brio::Store::instance();
        store.setBool("LockProbe_1", locked);
        store.setBool("LockProbe_2", locked);
        store.flush();
    }

    LockProbe* start() {
        auto& director = brio::Director::instance();
        director.runWithScene(LockProbe::createScene());
        frame();
        probe_ = layerOf<LockProbe>(director.runningScene());
        runFor(0.2); // listeners on
        return probe_;
    }

    // One frame, with the host's callbacks that are due made first from its own thread.
    void frame() {
        clock_ = now();
        scripted.runDue(clock_);
        brio::Director::instance().mainLoop(kFrame);
    }
    void runFor(double seconds) {
        const double end = now() + seconds - 1e-6;
        while (now() < end)
            frame();
    }
    // Frames until `done` holds; the time at which it did (or -1 after `timeout` seconds).
    double runUntil(const std::function<bool()>& done, double timeout = 30) {
        const double end = now() + timeout;
        while (now() < end) {
            frame();
            if (done()) return now();
        }
        return -1;
    }

    void touch(brio::EventDispatcher::Phase phase, brio::Vec2 screen) {
        auto& d = brio::Director::instance();
        d.events().dispatchTouch(phase, d.view()->designToView(screen));
    }
    // A finger on item i: down, a move, up, a frame between each.
    void tapItem(int i) {
        const brio::Vec2 at = probe_->items[size_t(i)]->worldBoundingBox().center();
        touch(brio::EventDispatcher::Phase::Began, at);
        frame();
        touch(brio::EventDispatcher::Phase::Moved, at + brio::Vec2{5, 0});
        touch(brio::EventDispatcher::Phase::Ended, at + brio::Vec2{5, 0});
        frame();
    }

    int depth() const { return brio::Director::instance().sceneDepth(); }
    bool videoScreenOnTop() const {
        return layerOf<LoadingVideo>(brio::Director::instance().runningScene()) != nullptr;
    }
    // A stored bool as the next launch reads it: -1 absent, else 0 or 1.
    int flushed(const char* key) {
        const brio::Store::Value* v = storedValue(key);
        return v ? int(v->number) : -1;
    }
    int calls(const char* method) const { return scripted.count(sim::hostMethodIndex(method)); }
    double firstCall(const char* method) const {
        for (const auto& c : scripted.calls())
            if (c.method == method) return c.time;
        return -1;
    }

    double clock_ = 0;
    sim::ScriptedHost scripted{clock_};
    LockProbe* probe_ = nullptr;
};

TEST_F(ToolLockTest, BadgesFollowTheStoredFlags) {
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "fresh install" : "all unlocked");
        brio::Director::resetInstance();
        useFrame(1024, 768);
        lockAll(locked);
        LockProbe* probe = start();
        ASSERT_NE(probe, nullptr);
        ASSERT_EQ(probe->toolLocks.size(), 2u);
        for (int n : {1, 2}) {
            brio::Sprite* badge = probe->lockBadge(n);
            ASSERT_NE(badge, nullptr);
            EXPECT_EQ(badge->name(), memberName("toolLocks", n));
            EXPECT_EQ(badge->parent(), probe->items[n == 1 ? 2 : 5].get());
            EXPECT_EQ(badge->position(), (brio::Vec2{50, 20}));
            EXPECT_EQ(badge->isVisible(), locked);
            EXPECT_EQ(probe->checkIsToolLock(n), locked);
        }
        EXPECT_EQ(probe->showAdOnNext, !locked);
        EXPECT_EQ(probe->member("showAdOnNext")->number(), locked ? 0 : 1);
    }
}

TEST_F(ToolLockTest, FreeItemsAreUsedAndKeepTheirTouch) {
    lockAll(true);
    start();
    tapItem(0);
    tapItem(3);
    EXPECT_EQ(probe_->used, (std::vector<int>{0, 3}));
    EXPECT_EQ(probe_->ended, 2);
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(audio_->started("Tap Button.mp3"), 2);
}

// The player taps a locked item and the host plays its part as set; `outcome` is what the scene
// must show once the video screen has gone.
TEST_F(ToolLockTest, RewardedVideoRoundTrip) {
    struct Case {
        const char* name;
        double rewardedAfter; // -1: no video
        sim::VideoMode video;
        bool stale;      // "RewardedVideoAdStatus" and "isVideoClosed" still true from an earlier video
        double poppedAt; // seconds after the tap
        bool unlocked;
        bool stillPolling;
    };
    const Case cases[] = {
        {"completed", 0, sim::VideoMode::Complete, false, 3.1, true, false},
        {"closed early", 0, sim::VideoMode::Close, false, 3.1, false, false},
        {"no video", -1, sim::VideoMode::None, false, 11.1, false, true},
        {"no video, closed earlier", -1, sim::VideoMode::None, true, 11.1, false, false},
        {"ready later, completed", 3.95, sim::VideoMode::Complete, true, 7.0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        brio::Director::resetInstance();
        useFrame(1024, 768);
        scripted.reset();
        scripted.settings = {};
        scripted.settings.rewardedAfter = c.rewardedAfter;
        scripted.settings.video = c.video;
        scripted.settings.videoAfter = 0.5;
        lockAll(true);
        brio::Store::instance().setBool("RewardedVideoAdStatus", c.stale);
        brio::Store::instance().setBool("isVideoClosed", c.stale);
        brio::Store::instance().setBool("isVideoCompleted", false);
        start();
        // Something on the scene that is still on its way when the video screen comes.
        brio::Sprite* sliding = probe_->items[0].get();
        sliding->runAction(brio::act::moveBy(60, {600, 0}));

        const double tapAt = now();
        tapItem(5); // lock 2
        EXPECT_TRUE(probe_->used.empty());
        EXPECT_EQ(probe_->ended, 0) << "the end of a touch on a locked item is not the scene's";
        EXPECT_EQ(probe_->pendingLock, 2);
        EXPECT_EQ(depth(), 2);
        ASSERT_TRUE(videoScreenOnTop());
        EXPECT_EQ(layerOf<LoadingVideo>(brio::Director::instance().runningScene())->returnMode, 1);

        // The scene underneath stands still while the video screen is on top: neither its
        // schedule nor its actions run.
        const int ticks = probe_->ticks;
        const brio::Vec2 slidAt = sliding->position();
        const double popped = runUntil([&] { return depth() == 1; });
        ASSERT_GT(popped, 0);
        EXPECT_EQ(probe_->ticks, ticks);
        EXPECT_EQ(sliding->position(), slidAt);
        EXPECT_NEAR(popped - tapAt, c.poppedAt, 0.05);
        EXPECT_NEAR(firstCall("requestNewRewardedVideo") - tapAt, 2.0, 0.05);
        EXPECT_EQ(calls("ShowRewardedVideo"), c.rewardedAfter >= 0 ? 1 : 0);
        if (c.rewardedAfter >= 0) {
            EXPECT_NEAR(firstCall("ShowRewardedVideo") - tapAt, c.poppedAt - 1.0, 0.05);
        }
        EXPECT_EQ(calls("requestBannerAd"), 1);
        EXPECT_EQ(calls("showBannerAd"), 1);

        // The video ended while the screen was still up; the scene sees it on its first frame back.
        frame();
        EXPECT_GT(probe_->ticks, ticks);
        EXPECT_GT(sliding->position().x, slidAt.x);
        EXPECT_EQ(probe_->lockBadge(2)->opacity(), c.unlocked ? 0 : 255);
        EXPECT_TRUE(probe_->lockBadge(2)->isVisible());
        EXPECT_EQ(flushed("LockProbe_2"), c.unlocked ? 0 : 1);
        EXPECT_EQ(flushed("LockProbe_1"), 1) << "only the item tapped is freed";
        EXPECT_EQ(probe_->isPollingForVideo(), c.stillPolling);
        runFor(0.5);
        EXPECT_EQ(probe_->isPollingForVideo(), c.stillPolling);

        // Tapped again: a freed item is used; a locked one offers the video again.
        tapItem(5);
        EXPECT_EQ(probe_->used, c.unlocked ? std::vector<int>{5} : std::vector<int>{});
        EXPECT_EQ(depth(), c.unlocked ? 1 : 2);
    }
}

TEST_F(ToolLockTest, UnlockSurvivesARelaunch) {
    scripted.settings.rewardedAfter = 0;
    scripted.settings.video = sim::VideoMode::Complete;
    scripted.settings.videoAfter = 2.0; // still playing when the screen pops
    lockAll(true);
    start();
    tapItem(2); // lock 1
    ASSERT_GT(runUntil([&] { return depth() == 1; }), 0);
    // Back on the scene, polling, until the host reports the reward.
    EXPECT_TRUE(probe_->isPollingForVideo());
    EXPECT_EQ(probe_->lockBadge(1)->opacity(), 255);
    const double unlockedAt = runUntil([&] { return probe_->lockBadge(1)->opacity() == 0; }, 3);
    EXPECT_NEAR(unlockedAt - firstCall("ShowRewardedVideo"), 2.0, 1.5 / 60);
    EXPECT_FALSE(probe_->isPollingForVideo());

    // A new process reads only what was flushed.
    brio::Director::resetInstance();
    brio::Store::instance().close();
    brio::Store::instance().open(storePath());
    useFrame(1024, 768);
    LockProbe* again = start();
    EXPECT_FALSE(again->checkIsToolLock(1));
    EXPECT_FALSE(again->lockBadge(1)->isVisible());
    EXPECT_TRUE(again->lockBadge(2)->isVisible());
    EXPECT_FALSE(again->showAdOnNext);
}

TEST_F(ToolLockTest, TheItemTappedLastIsTheOneFreed) {
    // No video at first: the poll of lock 1 keeps running after the screen pops.
    scripted.settings.rewardedAfter = -1;
    lockAll(true);
    brio::Store::instance().setBool("isVideoClosed", false);
    start();
    tapItem(2);
    ASSERT_GT(runUntil([&] { return depth() == 1; }), 0);
    frame(); // the scene runs again
    ASSERT_TRUE(probe_->isPollingForVideo());

    scripted.settings.rewardedAfter = 0;
    scripted.settings.video = sim::VideoMode::Complete;
    scripted.settings.videoAfter = 0.2;
    tapItem(5);
    EXPECT_EQ(probe_->pendingLock, 2);
    ASSERT_GT(runUntil([&] { return depth() == 1; }), 0);
    frame();
    EXPECT_EQ(probe_->lockBadge(2)->opacity(), 0);
    EXPECT_EQ(probe_->lockBadge(1)->opacity(), 255);
    EXPECT_EQ(flushed("LockProbe_2"), 0);
    EXPECT_EQ(flushed("LockProbe_1"), 1);
}

TEST_F(ToolLockTest, SharedLocksAreFreedInBothScenes) {
    const ToolLockRules makeup{.keyFormat = "MakeupView_%d", .lockNumber = makeupLockNumber};
    const ToolLockRules dressup{.keyFormat = "DressupView_%d",
                                .sharedAbove = 100,
                                .sharedKeyFormat = "MakeupView_%d",
                                .lockNumber = dressupLockNumber};
    auto& store = brio::Store::instance();
    store.setBool("MakeupView_2", true);
    store.setBool("DressupView_2", true);
    store.flush();
    const int inDressup = dressup.numberOf(1, 3), inMakeup = makeup.numberOf(1, 3);
    EXPECT_TRUE(isToolLocked(dressup, inDressup));
    unlockTool(dressup, inDressup);
    EXPECT_FALSE(isToolLocked(makeup, inMakeup));
    EXPECT_EQ(flushed("MakeupView_2"), 0);
    EXPECT_EQ(flushed("DressupView_2"), 1) << "the dress-up scene's own lock 2 is another item";
}

// An unlock the store cannot write (here a directory sits where the file goes; on a phone, a full
// disk): the item is open for the rest of the game, the player is told once, and the next flush
// that can write saves it.
TEST_F(ToolLockTest, AnUnlockThatCannotBeSavedIsToldAndSavedOnceItCanBe) {
    scripted.settings.rewardedAfter = 0;
    scripted.settings.video = sim::VideoMode::Complete;
    scripted.settings.videoAfter = 0.5;
    lockAll(true);
    start();
    std::filesystem::remove(storePath());
    std::filesystem::create_directories(storePath() + "/in-the-way");
    tapItem(2); // lock 1
    ASSERT_GT(runUntil([&] { return probe_->lockBadge(1)->opacity() == 0; }), 0);
    frame();
    EXPECT_EQ(calls("unlockNotSaved"), 1);
    EXPECT_EQ(brio::Store::instance().saveState(), brio::Store::SaveState::Failed);
    tapItem(2);
    EXPECT_EQ(probe_->used, std::vector<int>{2}) << "open while the game runs";
    runFor(0.5);
    EXPECT_EQ(calls("unlockNotSaved"), 1) << "told once";

    std::filesystem::remove_all(storePath());
    brio::Store::instance().setBool("FullScreenAdStatus", true); // the next flush of anything
    brio::Store::instance().flush();
    EXPECT_EQ(flushed("LockProbe_1"), 0);
    EXPECT_EQ(brio::Store::instance().saveState(), brio::Store::SaveState::Saved);
}
