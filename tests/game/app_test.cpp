/*
 * Drives the application object through launch, background, foreground and replacement, and checks
 * what each step leaves in the store file, the director, the audio and the log. A typical test
 * prepares a view, stored values or an audio backend, calls launch(), and then reads the result
 * back. Stored values are read from the file on disk and not from the store's memory, so a value
 * that was set but never flushed counts as missing. Director, store, audio and globals are shared
 * by the whole process, which is why the fixture sets them up anew around its tests. The last test
 * needs no game world and checks the table of globals alone.
 */
#include "GameTestEnv.h"

#include "app/GameApplication.h"
#include "screens/LoadingScreen.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>

namespace {

// Counts application objects and how often the audio was ended.
class CountingAudio : public brio::RecordingAudio {
  public:
    // The count lives with the test and not in this object, because the audio owns its backend and
    // may drop it while the test still needs the number. The int must still exist at the last
    // shutdown().
    explicit CountingAudio(int* shutdowns) : shutdowns_(shutdowns) {}
    void shutdown() override { ++*shutdowns_; }

  private:
    int* shutdowns_;
};

// Remembers whether the background music was asked to loop.
class LoopAudio : public brio::RecordingAudio {
  public:
    void playMusic(const std::string& name, const std::string& path, bool loop) override {
        // Noted here and then forwarded, so that the base class still records the name and state
        // that the tests read through audio_.
        musicLoops = loop;
        RecordingAudio::playMusic(name, path, loop);
    }
    bool musicLoops = false;
};

// The log sink is installed as a plain function and can capture nothing, so the lines go to a
// global. Each message is copied into a string, since a string_view does not own its text.
std::vector<std::string> g_mainLines;
void collectMainLines(brio::LogLevel level, std::string_view tag, std::string_view message) {
    if (tag == "main" && level == brio::LogLevel::Debug) g_mainLines.emplace_back(message);
}

} // namespace

class LaunchTest : public GameTestEnv {
  protected:
    // Plays the platform's part in its order: create the application, set the GL attributes, then
    // finish launching. The pointer returned is borrowed; the application is destroyed by the next
    // lumivale_app_init() or by TearDown(). Without a view set beforehand, the launch makes its
    // own.
    GameApplication* launch() {
        lumivale_app_init(nullptr);
        GameApplication* app = currentGameApplication();
        app->initGLContextAttrs();
        app->applicationDidFinishLaunching();
        return app;
    }
};

TEST_F(LaunchTest, FirstLaunchLocksExactlyTheFiftyFiveItems) {
    useFrame(768, 1024);
    launch();

    const std::set<std::string> locks = freshInstallLocks();
    // The families add up to 4 + 4 + 6 + 2 + 28 + 11 = 55. A set drops duplicates, so a key listed
    // twice would show here as a smaller size.
    ASSERT_EQ(locks.size(), 55u);
    std::set<std::string> stored;
    for (const auto& [key, value] : storeFile()) {
        stored.insert(key);
        if (locks.count(key)) {
            EXPECT_EQ(value.type, 'b') << key;
            EXPECT_EQ(value.number, 1) << key;
        }
    }
    std::set<std::string> expected = locks;
    expected.insert({"isFirstLoad", "AdScaleRatio"});
    // Equality of the whole sets fails on a missing key as well as on an extra one; the loop below
    // then names the numbers just outside each family's range.
    EXPECT_EQ(stored, expected);
    for (const char* outside :
         {"HandSpa_5", "LegSpa_0", "SpaView_3", "hairSalon_7", "DressupView_12", "MakeupView_29"})
        EXPECT_EQ(storedValue(outside), nullptr) << outside;
    // storedValue() reads the file anew on each call and returns a pointer into that reading, so a
    // pointer must be used before the next call.
    ASSERT_NE(storedValue("isFirstLoad"), nullptr);
    EXPECT_EQ(storedValue("isFirstLoad")->number, 1);
}

TEST_F(LaunchTest, LaterLaunchLeavesLocksAloneAndResetsTheRatio) {
    auto& store = brio::Store::instance();
    store.setBool("isFirstLoad", true);
    store.setBool("HandSpa_1", false); // opened by the player
    store.setBool("MakeupView_7", true);
    store.setFloat("AdScaleRatio", 0.5f);
    // Puts the starting state in the file, ratio 0.5 included, so the 1.0 found there later shows
    // that the launch both reset the ratio and flushed it.
    store.flush();

    useFrame(1024, 768);
    launch();

    ASSERT_NE(storedValue("HandSpa_1"), nullptr);
    EXPECT_EQ(storedValue("HandSpa_1")->number, 0);
    EXPECT_EQ(storedValue("MakeupView_7")->number, 1);
    EXPECT_EQ(storedValue("HandSpa_2"), nullptr);
    // The four keys set above and nothing else: had the launch seeded, the other locks would be in
    // the file too.
    EXPECT_EQ(storeFile().size(), 4u);
    ASSERT_NE(storedValue("AdScaleRatio"), nullptr);
    EXPECT_EQ(storedValue("AdScaleRatio")->type, 'f');
    EXPECT_FLOAT_EQ(float(storedValue("AdScaleRatio")->number), 1.0f);
}

// The first-launch flag sorts last among the seeded keys, so a file cut short loses it first; a
// flipped byte loses its line alone. Either way the next launch seeds again, and what the player
// unlocked must stay unlocked.
TEST_F(LaunchTest, SeedingAgainNeverRelocksWhatThePlayerOpened) {
    struct Damage {
        const char* what;
        std::function<std::string(const std::string&)> apply;
    };
    const Damage damages[] = {
        {"cut before the flag's line",
         [](const std::string& text) { return text.substr(0, text.find("b isFirstLoad")); }},
        {"a flipped byte in the flag's line",
         [](const std::string& text) {
             std::string t = text;
             // Offset 3 from the start of "b isFirstLoad" is the s of the key, and flipping bit
             // 0x20 makes it S. The length of the text and its line breaks stay as they were, so
             // the other lines are untouched.
             t[t.find("b isFirstLoad") + 3] ^= 0x20;
             return t;
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        brio::Store& store = brio::Store::instance();
        seedFirstLaunch(store);
        store.setBool("HandSpa_2", false); // paid for with a video
        store.setBool("MakeupView_5", false);
        ASSERT_TRUE(store.flush());
        std::string text;
        {
            std::ifstream in(storePath(), std::ios::binary);
            std::ostringstream ss;
            ss << in.rdbuf();
            text = d.apply(ss.str());
        }
        // Closed before the file is rewritten and opened again after, so that what the store holds
        // comes from the damaged text and not from the values set above.
        store.close();
        {
            std::ofstream out(storePath(), std::ios::binary | std::ios::trunc);
            out << text;
        }
        store.open(storePath());
        // Guards the test itself: with the flag still present the launch would count as a later
        // one, seed nothing, and the checks below would pass without testing anything.
        ASSERT_FALSE(store.getBool("isFirstLoad")) << "the damage took the flag";

        useFrame(768, 1024);
        launch();
        ASSERT_NE(storedValue("isFirstLoad"), nullptr);
        EXPECT_EQ(storedValue("isFirstLoad")->number, 1);
        for (const std::string& key : freshInstallLocks()) {
            const brio::Store::Value* v = storedValue(key);
            ASSERT_NE(v, nullptr) << key;
            // Seeding may fill in what is missing but must not write over a lock that is there:
            // these two keep the player's 0, and the other 53 stay at 1.
            const bool opened = key == "HandSpa_2" || key == "MakeupView_5";
            EXPECT_EQ(v->number, opened ? 0 : 1) << key;
        }
        // Gives the next kind of damage a fresh directory and an empty store, as the counter in
        // SetUp() makes a new name each time. Ending on SetUp() also leaves a whole world for the
        // TearDown() that the test framework calls itself.
        TearDown();
        SetUp();
    }
}

TEST_F(LaunchTest, DesignResolutionFollowsTheFrame) {
    struct Case {
        float w, h;
        brio::Size design;
    };
    // Only a frame wider than it is high gets the landscape design: 1025x1024 does by one pixel,
    // while the square 900x900 counts as portrait.
    const Case cases[] = {{1280, 800, {1024, 768}},
                          {800, 1280, {768, 1024}},
                          {900, 900, {768, 1024}},
                          {1025, 1024, {1024, 768}}};
    for (const Case& c : cases) {
        brio::Director::resetInstance();
        // Made by hand and not with useFrame(), which would set the design resolution itself and
        // hide whether the launch does.
        auto view = std::make_unique<brio::View>("device", brio::Size(c.w, c.h));
        brio::Director::instance().setView(std::move(view));
        launch();
        brio::View* v = brio::Director::instance().view();
        EXPECT_EQ(v->name(), "device") << "a view the platform set is kept";
        EXPECT_EQ(v->designSize(), c.design) << c.w << "x" << c.h;
        EXPECT_EQ(v->policy(), brio::ResolutionPolicy::ExactFit);
        EXPECT_EQ(brio::Director::instance().winSize(), c.design);
    }
}

TEST_F(LaunchTest, LaunchSetsUpEngineMusicAndTheFirstScene) {
    auto loopAudio = std::make_unique<LoopAudio>();
    LoopAudio* music = loopAudio.get();
    brio::Audio::instance().setBackend(std::move(loopAudio));
    // Replacing the backend destroys the one SetUp() made, so audio_ must be pointed at the new
    // one before anything reads through it.
    audio_ = music;
    // Switched on first, so that finding it off after the launch shows that the launch turned it
    // off.
    brio::Director::instance().setDisplayStats(true);
    ASSERT_EQ(brio::Director::instance().view(), nullptr);
    launch();

    auto& director = brio::Director::instance();
    ASSERT_NE(director.view(), nullptr);
    EXPECT_EQ(director.view()->name(), "lumivale");
    EXPECT_TRUE(squeezeForTallScreens);
    EXPECT_FALSE(director.displayStats());
    EXPECT_NEAR(director.animationInterval(), 1.0 / 60, 1e-6);

    EXPECT_EQ(audio_->musicName, "music.mp3");
    EXPECT_EQ(audio_->musicState, brio::MusicState::Playing);
    EXPECT_TRUE(music->musicLoops);
    ASSERT_FALSE(audio_->events.empty());

    const brio::GLContextAttrs attrs = brio::Application::glContextAttrs();
    // Compared as one list, so that a failure prints all seven values together.
    EXPECT_EQ(std::vector<int>({attrs.red, attrs.green, attrs.blue, attrs.alpha, attrs.depth, attrs.stencil,
                                attrs.samples}),
              std::vector<int>({8, 8, 8, 8, 24, 8, 0}));

    // One frame is run before asking for the running scene, so that the scene the launch handed to
    // the director has taken its place.
    director.mainLoop(kFrame);
    auto* loading = layerOf<LoadingScreen>(director.runningScene());
    ASSERT_NE(loading, nullptr);
    EXPECT_STREQ(loading->className(), "LoadingScreen");
    EXPECT_EQ(loading->sceneId, 0);
    EXPECT_FALSE(loading->showAd);
}

TEST_F(LaunchTest, BackgroundSilencesAndForegroundRestoresBySoundSwitch) {
    useFrame(768, 1024);
    GameApplication* app = launch();
    auto& director = brio::Director::instance();

    // With 1 first, the second pass starts from full volume, so its near-silent reading must come
    // from going to the background.
    for (int music : {1, 0}) {
        Music = music;
        app->applicationDidEnterBackground();
        EXPECT_TRUE(director.isPaused());
        EXPECT_EQ(audio_->musicState, brio::MusicState::Paused);
        EXPECT_TRUE(audio_->effectsPaused);
        EXPECT_EQ(audio_->musicVolume, kNearSilentVolume);
        EXPECT_EQ(audio_->effectsVolume, kNearSilentVolume);

        app->applicationWillEnterForeground();
        EXPECT_FALSE(director.isPaused());
        EXPECT_EQ(audio_->musicState, brio::MusicState::Playing);
        EXPECT_FALSE(audio_->effectsPaused);
        // With Music at 0 the music plays again but stays near silent: the switch acts on the
        // volume and not on the playing state. The effects' volume follows Music too.
        const float expected = music == 1 ? 1.0f : kNearSilentVolume;
        EXPECT_EQ(audio_->musicVolume, expected) << "Music " << music;
        EXPECT_EQ(audio_->effectsVolume, expected) << "Music " << music;
    }
}

// The system may end a paused app without another word: going to the background waits for the
// store's writer, so that everything flushed before is in the file.
TEST_F(LaunchTest, GoingToTheBackgroundLeavesEveryFlushedValueOnDisk) {
    brio::Store& store = brio::Store::instance();
    // The fixture's Immediate mode has each flush on disk when it returns, which would hide
    // whether the application waits for the writer.
    store.setWriteMode(brio::Store::WriteMode::Background);
    useFrame(768, 1024);
    GameApplication* app = launch();
    // The launch has just seeded this lock as 1, so a 0 in the file can only come from the flush
    // below.
    store.setBool("HandSpa_3", false);
    store.flush();
    app->applicationDidEnterBackground();
    // The file as it is now, read without waiting for anything.
    std::ifstream in(storePath(), std::ios::binary);
    // The extra parentheses around the first argument are needed: without them the line would
    // declare a function called text.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::pair<std::string, brio::Store::Value>> values;
    std::string problem;
    brio::Store::parseText(text, values, problem);
    // A file caught half written could still hold the key, so the whole text must also parse
    // without a complaint.
    EXPECT_EQ(problem, "");
    const auto it =
        std::find_if(values.begin(), values.end(), [](const auto& v) { return v.first == "HandSpa_3"; });
    ASSERT_NE(it, values.end());
    EXPECT_EQ(it->second.number, 0);
}

TEST_F(LaunchTest, StartHookReplacesTheApplicationAndLogsOnce) {
    int shutdowns = 0;
    brio::Audio::instance().setBackend(std::make_unique<CountingAudio>(&shutdowns));
    g_mainLines.clear();
    brio::setLogSink(&collectMainLines);

    lumivale_app_init(nullptr);
    GameApplication* first = currentGameApplication();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(g_mainLines.size(), 1u);
    EXPECT_EQ(shutdowns, 0);

    lumivale_app_init(nullptr);
    GameApplication* second = currentGameApplication();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(g_mainLines.size(), 2u);
    EXPECT_EQ(shutdowns, 1) << "the first application was destroyed, ending the audio";
    // The first application's end must not take away the registration of the one that replaced it.
    EXPECT_EQ(brio::Application::instance(), second);

    // A counting backend is put in again on the same int, so the second application's end takes
    // the count from 1 to 2.
    brio::Audio::instance().setBackend(std::make_unique<CountingAudio>(&shutdowns));
    destroyGameApplication();
    EXPECT_EQ(currentGameApplication(), nullptr);
    EXPECT_EQ(shutdowns, 2);
    // The sink is process-wide; left in place it would go on collecting lines from later tests.
    brio::setLogSink(nullptr);
}

// The first application object ends the audio when it goes; the one that replaced it still has
// its music when it launches.
TEST_F(LaunchTest, TheSecondApplicationObjectStillHasSound) {
    useFrame(768, 1024);
    // launch() calls lumivale_app_init() again, so this first application is replaced before it
    // ever launches.
    lumivale_app_init(nullptr);
    launch();
    // Asked of the audio and not read through audio_, since the first application's end may have
    // dropped the backend that audio_ points at.
    auto* rec = dynamic_cast<brio::RecordingAudio*>(brio::Audio::instance().backend());
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(brio::Audio::instance().musicState(), brio::MusicState::Playing);
    EXPECT_EQ(rec->musicName, "music.mp3");
    EXPECT_FLOAT_EQ(brio::Audio::instance().backgroundMusicVolume(), 1.0f);
}

TEST(GlobalsTest, TableNamesEveryGlobalAndResetRestoresInitialValues) {
    // Values unlike the initial ones, so that the reset has something to undo; Music and
    // whichLevel start at 1, so clearing everything to zero would fail.
    squeezeForTallScreens = true;
    isAmazonApp = true;
    Music = 0;
    SFX = 17;
    whichLevel = 7;
    WhichBraceletTouch = 3;
    WhichHairTouch = 5;
    resetProgramGlobals();

    const std::pair<const char*, double> initial[] = {{"isIphone5", 0},
                                                      {"isAmazonApp", 0},
                                                      {"Music", 1},
                                                      {"SFX", 0},
                                                      {"whichLevel", 1},
                                                      {"WhichHairTouch", 0},
                                                      {"WhichBlushTouch", 0},
                                                      {"WhichEyeShadowTouch", 0},
                                                      {"WhichEyeLashTouch", 0},
                                                      {"WhichLipstickTouch", 0},
                                                      {"WhichEyeBallTouch", 0},
                                                      {"WhichBagTouch", 0},
                                                      {"WhichShoesTouch", 0},
                                                      {"WhichDressTouch", 0},
                                                      {"WhichCrownTouch", 0},
                                                      {"WhichEaringTouch", 0},
                                                      {"WhichNecklaceTouch", 0},
                                                      {"WhichSunGlassTouch", 0},
                                                      {"WhichBraceletTouch", 0}};
    const auto& table = programGlobals();
    // Equal sizes, together with each of these distinct names being found below, mean that the
    // table holds exactly these entries.
    EXPECT_EQ(table.size(), std::size(initial));
    for (const auto& [key, value] : initial) {
        const char* name = key; // clang 14 cannot capture a structured binding in a lambda
        auto it = std::find_if(table.begin(), table.end(),
                               [&](const NamedValue& v) { return v.name == std::string(name); });
        ASSERT_NE(it, table.end()) << name;
        EXPECT_EQ(it->number(), value) << name;
    }

    // The table reads the globals themselves.
    whichLevel = 9;
    auto level = std::find_if(table.begin(), table.end(),
                              [](const NamedValue& v) { return v.name == std::string("whichLevel"); });
    // The table was fetched before the assignment and is not fetched again, so a 9 here shows that
    // number() reads the global when called and not a stored copy.
    EXPECT_EQ(level->number(), 9);
    // This test has no fixture to clean up after it, so it puts whichLevel back itself.
    resetProgramGlobals();
}
