#include "GameTestEnv.h"

#include "bridge/NativeCallbacks.h"
#include "screens/LevelScreen.h"
#include "screens/LoadingScreen.h"
#include "screens/SceneRouter.h"

#include <brio/resources.h>
#include <brio_sdl/image_codec.h>

#include <thread>

class LoadingScreenTest : public GameTestEnv {
  protected:
    void SetUp() override {
        GameTestEnv::SetUp();
        squeezeForTallScreens = true;
        useFrame(1024, 768);
    }

    // Runs a loading screen for `target` and returns it; time 0 of the screen is `start_`.
    LoadingScreen* open(int target, bool showAd) {
        auto& director = brio::Director::instance();
        // Taken before the scene is built, so the screen's own waits and the times checked here
        // share one zero.
        start_ = now();
        director.runWithScene(LoadingScreen::createScene(target, showAd));
        director.mainLoop(kFrame);
        return layerOf<LoadingScreen>(director.runningScene());
    }
    // Frames until `seconds` after the screen was created; the host reports the advertisement
    // ready (from its own thread) before the first frame that starts at or after `adReadyAt`.
    void runUntil(double seconds, double adReadyAt = -1) {
        // The small tolerance absorbs rounding in the summed frame times; without it the loop
        // could run a frame too many.
        while (now() - start_ < seconds - 1e-6) {
            if (adReadyAt >= 0 && !reported_ && now() - start_ >= adReadyAt - 1e-6) {
                // Joining at once completes the report before the next frame, so it comes from
                // another thread yet falls at the same point on each run.
                std::thread hostThread(callCheckFullScreenAdStatus);
                hostThread.join();
                reported_ = true;
            }
            brio::Director::instance().mainLoop(kFrame);
        }
    }
    // A negative time gives -1 instead of its distance from start_, so it cannot match an expected
    // moment.
    double since(double t) const { return t < 0 ? -1 : t - start_; }

    double start_ = 0;
    // Keeps the report to one per screen over several runUntil calls; a test that opens another
    // screen has to clear it first.
    bool reported_ = false;
};

TEST_F(LoadingScreenTest, WithoutAdHandsOverThreeSecondsAfterCreation) {
    LoadingScreen* screen = open(987, false);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->member("sceneId")->number(), 987);
    EXPECT_EQ(screen->member("showAd")->number(), 0);
    runUntil(2.95);
    EXPECT_EQ(host.count("requestBannerAd"), 0);
    runUntil(3.1);
    // The margin is 0.025 s either way, since the hand-over can only happen on a frame.
    EXPECT_NEAR(since(host.firstTime("requestBannerAd")), 3.0, 1.5 / 60);
    EXPECT_NEAR(since(host.firstTime("showBannerAd")), 3.0, 1.5 / 60);
    EXPECT_EQ(host.count("requestNewInterstitial"), 0);
    EXPECT_EQ(host.count("ShowFullScreenAd"), 0);
    // The banner is asked for first; there is no screen for this id, so the level map comes
    // instead, with the host's word that the level is coming.
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[0].method, "requestBannerAd");
    EXPECT_EQ(host.calls[1].method, "showBannerAd");
    EXPECT_EQ(host.calls[2].method, "levelComingSoon");
    // Running on past the hand-over shows that it happens once: the counts below are still 1.
    runUntil(5.0);
    EXPECT_EQ(layerOf<LoadingScreen>(brio::Director::instance().runningScene()), nullptr);
    EXPECT_NE(layerOf<LevelScreen>(brio::Director::instance().runningScene()), nullptr);
    EXPECT_EQ(host.count("requestBannerAd"), 1);
    EXPECT_EQ(host.count("levelComingSoon"), 1);
}

TEST_F(LoadingScreenTest, AdReadyIsShownAtTheNextCheckAndTheTargetFollowsASecondLater) {
    struct Case {
        // After the request at 2.0 s the answer is looked for at every tenth of a second, so a
        // report at 2.55 s is acted on at 2.6 s, and one at 6.0 s at 6.1 s.
        double readyAt, shownAt;
    };
    for (const Case& c :
         {Case{0.5, 2.0}, Case{2.55, 2.6}, Case{6.0, 6.1}, Case{9.95, 10.0}, Case{9.97, 10.0}}) {
        SCOPED_TRACE(c.readyAt);
        brio::Director::resetInstance();
        useFrame(1024, 768);
        host.calls.clear();
        reported_ = false;
        // Gives each case the same stored status, whatever the case before left there.
        brio::Store::instance().setBool("FullScreenAdStatus", false);
        LoadingScreen* screen = open(987, true);
        ASSERT_NE(screen, nullptr);

        // Stops just before the request at 2.0 s for the early report and just after it for the
        // others. Nothing is reported in this stretch.
        runUntil(c.readyAt < 2.0 ? 1.95 : 2.05);
        EXPECT_EQ(host.count("requestNewInterstitial"), c.readyAt < 2.0 ? 0 : 1);
        EXPECT_EQ(screen->adRequested, c.readyAt >= 2.0);
        // In the 0.5 case the report goes out in the first frame of this call, at about 1.95 s,
        // which is still ahead of the request.
        runUntil(12.5, c.readyAt);
        // The host's report before the request is wiped by it; that ad is never shown.
        if (c.readyAt < 2.0) {
            EXPECT_EQ(host.count("ShowFullScreenAd"), 0);
            continue;
        }
        EXPECT_NEAR(since(host.firstTime("requestNewInterstitial")), 2.0, 1.5 / 60);
        EXPECT_EQ(host.count("ShowFullScreenAd"), 1);
        EXPECT_NEAR(since(host.firstTime("ShowFullScreenAd")), c.shownAt, 1.5 / 60);
        // The banner request marks the hand-over, a second after the advertisement: shown at 2.6
        // s, it gives 3.6 s.
        EXPECT_NEAR(since(host.firstTime("requestBannerAd")), c.shownAt + 1.0, 1.5 / 60);
        EXPECT_EQ(host.count("showBannerAd"), 1);
    }
}

TEST_F(LoadingScreenTest, NoAnswerTimesOutAtTenSeconds) {
    LoadingScreen* screen = open(987, true);
    runUntil(9.9);
    EXPECT_TRUE(screen->showAd);
    EXPECT_TRUE(screen->adRequested);
    EXPECT_EQ(host.count("requestBannerAd"), 0);
    runUntil(10.05);
    EXPECT_FALSE(screen->showAd);
    EXPECT_FALSE(screen->adRequested);
    runUntil(12.0);
    EXPECT_EQ(host.count("requestNewInterstitial"), 1);
    EXPECT_EQ(host.count("ShowFullScreenAd"), 0);
    const double routed = since(host.firstTime("requestBannerAd"));
    // The hand-over may come at 11.0 s or one check later, at 11.1 s; the range takes in both,
    // with the frame margin at each end.
    EXPECT_GE(routed, 11.0 - 1.5 / 60);
    EXPECT_LE(routed, 11.1 + 1.5 / 60);
}

TEST_F(LoadingScreenTest, AStaleReadyStatusCannotSkipTheWait) {
    brio::Store::instance().setBool("FullScreenAdStatus", true);
    brio::Store::instance().flush();
    open(987, true);
    // Stops short of the ten-second limit, after which a banner request would be due anyway.
    runUntil(9.0);
    EXPECT_EQ(host.count("ShowFullScreenAd"), 0);
    EXPECT_EQ(host.count("requestBannerAd"), 0);
    const brio::Store::Value* status = storedValue("FullScreenAdStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->number, 0);
}

TEST_F(LoadingScreenTest, WithoutATargetItWaitsForever) {
    auto& director = brio::Director::instance();
    brio::Ptr<brio::Scene> scene = brio::Scene::create();
    brio::Ptr<LoadingScreen> screen = LoadingScreen::create();
    ASSERT_NE(screen, nullptr);
    // A screen made by create() alone keeps id 100 and, as the empty call list shows, neither
    // hands over nor asks for an advertisement.
    EXPECT_EQ(screen->sceneId, 100);
    scene->addChild(screen);
    director.runWithScene(scene);
    advance(15.0);
    EXPECT_TRUE(host.calls.empty());
}

// A web page fetches the art beyond the loading screen's own after its first frame: until the
// host has it in, the screen neither loads its target's art nor leaves, however long that takes
// (past the advertisement's time-out too), and it goes on at the first check after it landed.
TEST_F(LoadingScreenTest, WaitsForTheArtToArriveBeforeItLoadsOrLeaves) {
    struct LateArtHost : RecordingHost {
        bool art = false;
        bool artReady() override { return art; }
    } late;
    setHostActivity(&late);
    brio::FileUtils::instance().setSearchPaths({LUMIVALE_DEFAULT_ART_DIR});
    brio::SdlImageCodec codec;
    brio::setImageCodec(&codec);
    auto& cache = brio::TextureCache::instance();
    cache.clear();
    const std::vector<std::string> steps = cache.preloadSteps(artFamiliesFor(SceneId::LevelMap).front());
    ASSERT_FALSE(steps.empty());

    for (bool showAd : {false, true}) {
        SCOPED_TRACE(showAd ? "with an advertisement" : "without");
        late.art = false;
        late.calls.clear();
        open(int(SceneId::LevelMap), showAd);
        runUntil(12.0, showAd ? 2.5 : -1);
        auto* screen = layerOf<LoadingScreen>(brio::Director::instance().runningScene());
        ASSERT_NE(screen, nullptr) << "still loading after 12 s without the art";
        // (The map of the first round keeps its art.)
        if (!showAd) {
            EXPECT_FALSE(cache.holds(steps.front()));
        }
        EXPECT_EQ(late.count("requestBannerAd"), 0);
        EXPECT_EQ(late.count("ShowFullScreenAd"), 0);

        late.art = true;
        runUntil(12.2);
        EXPECT_TRUE(cache.holds(steps.front())) << "the target's art loads once it is in";
        runUntil(13.3);
        EXPECT_NE(layerOf<LevelScreen>(brio::Director::instance().runningScene()), nullptr);
        EXPECT_EQ(late.count("requestBannerAd"), 1);
        reported_ = false;
    }
    brio::FileUtils::instance().setSearchPaths({});
    cache.clear();
    brio::setImageCodec(nullptr);
}

TEST_F(LoadingScreenTest, DotsAppearOneBySecondAndVanishTogether) {
    // Waiting for an advertisement that does not come keeps the screen up for ten seconds.
    LoadingScreen* screen = open(987, true);
    ASSERT_NE(screen->childByName("background"), nullptr);
    ASSERT_NE(screen->childByName("loadingText"), nullptr);
    brio::Node* dots[3];
    for (int i = 0; i < 3; ++i) {
        dots[i] = screen->childByName(memberName("loadingDots", i));
        ASSERT_NE(dots[i], nullptr) << i;
        EXPECT_EQ(dots[i], screen->art.loadingDots[i]);
    }
    EXPECT_EQ(dots[0]->position(), brio::Vec2(597, 247));
    EXPECT_EQ(dots[2]->position(), brio::Vec2(627, 247));
    struct Moment {
        double t;
        int shown[3];
    };
    const Moment moments[] = {{0.5, {0, 0, 0}},       {1.5, {255, 0, 0}}, {2.5, {255, 255, 0}},
                              {3.5, {255, 255, 255}}, {4.5, {0, 0, 0}},   {5.5, {255, 0, 0}}};
    for (const Moment& m : moments) {
        runUntil(m.t);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dots[i]->opacity(), m.shown[i]) << "dot " << i << " at " << m.t;
    }
}

TEST_F(LoadingScreenTest, PortraitLayout) {
    brio::Director::resetInstance();
    useFrame(768, 1024);
    LoadingScreen* screen = open(987, false);
    EXPECT_EQ(screen->background->position(), brio::Vec2(384, 512));
    EXPECT_EQ(screen->art.loadingText->position(), brio::Vec2(359, 341));
    EXPECT_EQ(screen->art.loadingDots[0]->position(), brio::Vec2(469, 332));
    EXPECT_EQ(screen->art.loadingDots[1]->position(), brio::Vec2(484, 332));
    EXPECT_EQ(screen->art.loadingDots[2]->position(), brio::Vec2(499, 332));
}

TEST_F(LoadingScreenTest, RouterGivesEachIdItsScreenAndLevelsMapToTheirIds) {
    struct Case {
        SceneId id;
        const char* screen; // null: no screen
        int level;
    };
    const Case cases[] = {
        {SceneId::MainMenu, "MainScreen", 0},
        {SceneId::WakeUp, "SleepingView", 1},
        {SceneId::ToothBrushing, "BrushView", 2},
        {SceneId::HandSpa, "HandSpa", 3},
        {SceneId::LegSpa, "LegSpa", 4},
        {SceneId::BackSpa, "BackSpa", 5},
        {SceneId::HairSalon, "hairSalon", 6},
        {SceneId::FaceSpa, "SpaView", 7},
        {SceneId::Makeup, "MakeupView", 8},
        {SceneId::DressUp, "DressupView", 9},
        {SceneId::PhotoShoot, "PhotoShoot", 10},
        {SceneId::LevelMap, "LevelScreen", 0},
        {SceneId(11), nullptr, 0}, // an id of no screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.id));
        EXPECT_EQ(levelOfScene(c.id), c.level);
        if (c.level) {
            EXPECT_EQ(sceneOfLevel(c.level), c.id);
        }
        brio::Ptr<brio::Scene> scene = createSceneFor(c.id);
        if (!c.screen) {
            EXPECT_EQ(scene, nullptr);
            continue;
        }
        ASSERT_NE(scene, nullptr);
        InspectableLayer* layer = layerOf<InspectableLayer>(scene.get());
        ASSERT_NE(layer, nullptr);
        EXPECT_STREQ(layer->className(), c.screen);
        // The name `level N` waits for is the one the layer reports.
        EXPECT_STREQ(sceneNameFor(c.id), c.screen);
    }
    EXPECT_EQ(levelOfScene(SceneId(11)), 0);
    EXPECT_EQ(sceneNameFor(SceneId(11)), nullptr);
}

// Every table of lock keys belongs to exactly one screen, the one whose name its keys carry
// ("HandSpa_%d" for HandSpa), so the first launch seeds each scene's locks once.
TEST(ScreenRows, EachLockTableBelongsToItsScreen) {
    for (size_t i = 0; i < kLockedScenes.size(); ++i) {
        SCOPED_TRACE(kLockedScenes[i].keyFormat);
        int owners = 0;
        for (const ScreenRow& row : screenRows())
            if (row.locks && size_t(*row.locks) == i) {
                ++owners;
                EXPECT_EQ(std::string(kLockedScenes[i].keyFormat), std::string(row.sceneName) + "_%d");
            }
        EXPECT_EQ(owners, 1);
    }
}

// While it waits, the loading screen loads the art of its target, a step a frame, so that the
// target is built from textures already there; what the target does not show goes once it runs.
TEST_F(LoadingScreenTest, LoadsTheTargetsArtWhileItWaits) {
    brio::FileUtils::instance().setSearchPaths({LUMIVALE_DEFAULT_ART_DIR});
    brio::SdlImageCodec codec;
    brio::setImageCodec(&codec);
    auto& cache = brio::TextureCache::instance();
    cache.clear();
    std::vector<std::string> steps;
    for (const std::string& family : artFamiliesFor(SceneId::LevelMap))
        for (const std::string& s : cache.preloadSteps(family))
            steps.push_back(s);
    ASSERT_GE(steps.size(), 3u) << "the level map's families are in the pack's atlas index";

    for (const std::string& s : steps)
        EXPECT_FALSE(cache.holds(s)) << s;
    open(int(SceneId::LevelMap), false);
    runUntil(0.5);
    for (const std::string& s : steps)
        EXPECT_TRUE(cache.holds(s)) << s << " loaded well before the hand-over at 3 s";
    runUntil(3.1);
    ASSERT_NE(layerOf<LevelScreen>(brio::Director::instance().runningScene()), nullptr);
    // The map was built from what was loaded ahead, and keeps it; of the loading screen's art,
    // which every change of screen shows, the page and the background stay (not decoded again at
    // the next change), and its images on the page went with the loading screen.
    for (const std::string& s : steps)
        EXPECT_TRUE(cache.holds(s)) << s << " is the map's";
    EXPECT_FALSE(cache.holds("LoadingText.png"));
    for (const std::string& s : cache.preloadSteps("loading"))
        EXPECT_TRUE(cache.holds(s)) << s << " is kept for the next loading screen";
    brio::FileUtils::instance().setSearchPaths({});
    cache.clear();
    brio::setImageCodec(nullptr);
}
