/*
 * Checks the frame loop and what hangs on it: scene changes, pausing, ending, posted work, drawn
 * frame rate and fixed steps, along with view coordinates, file search and the application
 * instance. Scene tests hand probe scenes to a fresh director, step it with mainLoop and compare
 * the journal the scenes wrote. Scene changes are requested first and take effect in the next
 * mainLoop call, so the checks before and after that call differ on purpose.
 */
#include "brio/director.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace brio;

namespace {

constexpr float kFrame = 1 / 60.f;

// A scene that writes its life into a shared journal: "A+" entered, "A-" exited, "A!" cleaned up,
// "A~" destroyed. It counts its own scheduled ticks.
class ProbeScene : public Scene {
  public:
    ProbeScene(std::string name, std::vector<std::string>& journal)
        : name_(std::move(name)), journal_(journal) {}
    // The last entry of a scene, written while it is being deleted, so the journal has to outlive
    // the scenes.
    ~ProbeScene() override { journal_.push_back(name_ + "~"); }
    void onEnter() override {
        // The base class goes first here and in the two methods below, so an entry means that the
        // step has been done.
        Scene::onEnter();
        journal_.push_back(name_ + "+");
    }
    void onExit() override {
        Scene::onExit();
        journal_.push_back(name_ + "-");
    }
    void cleanup() override {
        Scene::cleanup();
        journal_.push_back(name_ + "!");
    }
    int ticks = 0;

  private:
    std::string name_;
    // Refers to the fixture's vector, which all scenes of a test share; that is what shows their
    // order relative to each other.
    std::vector<std::string>& journal_;
};

class DirectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Starts from a new director, so no scene, time or pause is left over from an earlier
        // test.
        Director::resetInstance();
        auto view = std::make_unique<View>("test", Size{1024, 768});
        // Design and frame have the same size, so one design unit is one pixel in these tests.
        view->setDesignResolution({1024, 768}, ResolutionPolicy::ExactFit);
        Director::instance().setView(std::move(view));
    }
    // Runs before the fixture's members are destroyed, so scenes deleted here can still write to
    // the journal.
    void TearDown() override { Director::resetInstance(); }

    // A new scene that ticks every frame once it runs. Owned by the director once handed over.
    ProbeScene* scene(const std::string& name) {
        auto* s = new ProbeScene(name, journal);
        // The function holds a plain pointer to the scene it is scheduled on and is not meant to
        // run after that scene is gone.
        s->schedule([s](float) { ++s->ticks; }, "tick");
        return s;
    }
    // Hands over the entries and leaves the journal empty, so the next check sees only what
    // happened since.
    std::vector<std::string> takeJournal() { return std::exchange(journal, {}); }

    static Director& d() { return Director::instance(); }
    std::vector<std::string> journal;
};

} // namespace

TEST_F(DirectorTest, ReplaceTakesEffectAtTheNextFrame) {
    ProbeScene* a = scene("A");
    d().runWithScene(a);
    EXPECT_EQ(d().runningScene(), nullptr);
    EXPECT_EQ(d().nextScene(), a);
    d().mainLoop(kFrame);
    EXPECT_EQ(d().runningScene(), a);
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"A+"}));
    EXPECT_EQ(a->ticks, 1) << "a new scene's schedules run in its first frame";

    ProbeScene* b = scene("B");
    d().replaceScene(b);
    EXPECT_EQ(d().runningScene(), a) << "still running until the next frame";
    EXPECT_TRUE(takeJournal().empty());
    // The frame that brings in B also deletes A, so a must not be used from here on.
    d().mainLoop(kFrame);
    EXPECT_EQ(d().runningScene(), b);
    EXPECT_EQ(d().sceneDepth(), 1);
    // The old scene has left, been cleaned up and been deleted before the new one enters.
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"A-", "A!", "A~", "B+"}));
}

TEST_F(DirectorTest, PushedSceneCoversAndPopUncovers) {
    ProbeScene* a = scene("A");
    d().runWithScene(a);
    d().mainLoop(kFrame);
    Ptr<Node> actor = Node::create();
    a->addChild(actor);
    // 60 units in one second, about one unit a frame, so a single step is enough to show in the
    // position.
    actor->runAction(act::moveBy(1.0f, {60, 0}));
    auto listener = TouchListener::create();
    listener->onBegan = [](Touch*, Event*) { return true; };
    d().events().addListener(listener, actor);
    ASSERT_TRUE(d().events().wouldReceiveTouch(listener));
    d().mainLoop(kFrame);
    // Throws away the "A+" of the setup.
    takeJournal();
    const int ticksBefore = a->ticks;
    const float xBefore = actor->position().x;

    ProbeScene* b = scene("B");
    d().pushScene(b);
    d().mainLoop(kFrame);
    EXPECT_EQ(d().sceneDepth(), 2);
    EXPECT_EQ(d().runningScene(), b);
    // A leaves but is neither cleaned up nor deleted, since it waits on the stack under B.
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"A-", "B+"}));
    for (int i = 0; i < 30; ++i)
        d().mainLoop(kFrame);
    EXPECT_EQ(a->ticks, ticksBefore) << "the covered scene's schedules stand still";
    EXPECT_EQ(actor->position().x, xBefore) << "and so do its actions";
    EXPECT_FALSE(d().events().wouldReceiveTouch(listener)) << "and its listeners are deaf";

    d().popScene();
    d().mainLoop(kFrame);
    EXPECT_EQ(d().runningScene(), a);
    EXPECT_EQ(d().sceneDepth(), 1);
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"B-", "B!", "B~", "A+"}));
    // The frame that uncovers A already runs its schedules, once.
    EXPECT_EQ(a->ticks, ticksBefore + 1);
    EXPECT_GT(actor->position().x, xBefore);
    EXPECT_TRUE(d().events().wouldReceiveTouch(listener));
}

TEST_F(DirectorTest, SceneChangesInOneFrameSettleOnTheLast) {
    ProbeScene* a = scene("A");
    d().runWithScene(a);
    d().mainLoop(kFrame);
    takeJournal();

    // Pushed and replaced before any frame: A stays covered on the stack, B never ran.
    d().pushScene(scene("B"));
    ProbeScene* c = scene("C");
    d().replaceScene(c);
    // B is deleted at once by the replacement. It never entered, so it has no exit or cleanup
    // entry either.
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"B~"}));
    d().mainLoop(kFrame);
    // Only one change is seen: A gives way to C. There is no "A!" because A is still on the stack,
    // which makes the depth 2.
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"A-", "C+"}));
    EXPECT_EQ(d().sceneDepth(), 2);

    // Pushed and popped again before any frame: nothing changes for C.
    d().pushScene(scene("D"));
    d().popScene();
    d().mainLoop(kFrame);
    // C has neither left nor entered again; the only trace is D being deleted by the pop.
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"D~"}));
    EXPECT_EQ(d().runningScene(), c);
}

TEST_F(DirectorTest, PauseStopsTimeButNotEvents) {
    ProbeScene* a = scene("A");
    d().runWithScene(a);
    d().mainLoop(kFrame);
    Ptr<Node> actor = Node::create();
    a->addChild(actor);
    actor->runAction(act::moveBy(0.5f, {30, 0}));
    int touches = 0;
    auto listener = TouchListener::create();
    listener->onBegan = [&](Touch*, Event*) {
        ++touches;
        return true;
    };
    d().events().addListener(listener, a);

    // Paused before the action has had a frame, so the position must still be exactly 0 below.
    d().pause();
    const double t = d().time();
    const int ticks = a->ticks;
    for (int i = 0; i < 10; ++i)
        d().mainLoop(kFrame);
    EXPECT_EQ(d().time(), t);
    EXPECT_EQ(a->ticks, ticks);
    EXPECT_EQ(actor->position().x, 0);
    d().events().dispatchTouch(EventDispatcher::Phase::Began, {10, 10});
    // Ends the touch, so none is left open when the loop goes on.
    d().events().dispatchTouch(EventDispatcher::Phase::Ended, {10, 10});
    EXPECT_EQ(touches, 1);

    d().resume();
    // Thirty frames of 1/60 s are the action's half second, which brings the actor to 30.
    for (int i = 0; i < 30; ++i)
        d().mainLoop(kFrame);
    EXPECT_EQ(a->ticks, ticks + 30);
    EXPECT_NEAR(actor->position().x, 30, 1e-3);
    // Uses the float step widened to double. It differs from the double 1/60 by about 9e-10, and
    // thirty of those add up to about 2.6e-8, more than the tolerance.
    EXPECT_NEAR(d().time(), t + 30 * double(kFrame), 1e-9);
}

TEST_F(DirectorTest, ActionStartedByAScheduledFunctionEndsOnTime) {
    ProbeScene* a = scene("A");
    d().runWithScene(a);
    Ptr<Node> actor = Node::create();
    a->addChild(actor);
    // Declared outside the loop because both functions below read it by reference to note the
    // frame they run in.
    int frame = 0;
    std::vector<int> started, done;
    a->scheduleOnce(
        [&](float) {
            started.push_back(frame);
            actor->runAction(
                act::sequence({act::moveBy(1.0f, {60, 0}), act::call([&] { done.push_back(frame); })}));
        },
        "start", 0.5f);
    for (frame = 1; frame <= 100; ++frame)
        d().mainLoop(kFrame);
    // Started at t = 0.5 s and over at t = 1.5 s, a full step in each frame between.
    EXPECT_EQ(started, (std::vector<int>{30}));
    // The action takes no step in frame 30, where it is started. Its 60 steps are frames 31 to 90,
    // and the call follows in the same frame as the last step.
    EXPECT_EQ(done, (std::vector<int>{90}));
    EXPECT_NEAR(actor->position().x, 60, 1e-3);
}

TEST_F(DirectorTest, EndReleasesScenesAndStopsTheLoop) {
    ProbeScene* a = scene("A");
    d().runWithScene(a);
    d().mainLoop(kFrame);
    d().pushScene(scene("B"));
    d().mainLoop(kFrame);
    takeJournal();

    // Ended from inside a frame (a scheduled function of the running scene): the scenes go once
    // the frame is over, not under the function's feet.
    ProbeScene* b = static_cast<ProbeScene*>(d().runningScene());
    // With a delay of 0 the function runs in the next frame, so end() is called while that frame
    // is under way.
    b->scheduleOnce([&](float) { d().end(); }, "quit", 0);
    d().mainLoop(kFrame);
    EXPECT_TRUE(d().hasEnded());
    EXPECT_EQ(d().runningScene(), nullptr);
    EXPECT_EQ(d().sceneDepth(), 0);
    const std::vector<std::string> j = takeJournal();
    // The stack is emptied from the top. A has no "A-" here: it left when B covered it, and that
    // entry was thrown away above.
    EXPECT_EQ(j, (std::vector<std::string>{"B-", "B!", "B~", "A!", "A~"}));

    const double t = d().time();
    // After the end a frame no longer moves the time.
    d().mainLoop(kFrame);
    EXPECT_EQ(d().time(), t);
}

TEST_F(DirectorTest, EndBetweenFramesWaitsForTheFrameBoundary) {
    d().runWithScene(scene("A"));
    d().mainLoop(kFrame);
    takeJournal();
    d().end(); // e.g. from a key handler that is still running in the scene
    // The flag is set at once, while the scene stays whole until the next mainLoop call lets it
    // go.
    EXPECT_TRUE(d().hasEnded());
    EXPECT_TRUE(takeJournal().empty());
    d().mainLoop(kFrame);
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"A-", "A!", "A~"}));
}

TEST_F(DirectorTest, WorkPostedFromOtherThreadsRunsOnTheGameThreadInOrder) {
    const auto gameThread = std::this_thread::get_id();
    // Written without a lock, which holds only because the tasks run in mainLoop on this thread
    // and not on the threads that post them.
    std::vector<std::pair<int, int>> ran; // (thread, sequence)
    bool allOnGameThread = true;
    std::vector<std::thread> hosts;
    for (int t = 0; t < 4; ++t) {
        // t is copied, as the loop changes it while the threads run.
        hosts.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                d().runOnGameThread([&, t, i] {
                    allOnGameThread = allOnGameThread && std::this_thread::get_id() == gameThread;
                    ran.emplace_back(t, i);
                });
        });
    }
    // Joined before the first frame, so all 200 tasks are queued by then and one frame has to run
    // them.
    for (auto& h : hosts)
        h.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the next frame";

    // A task that posts another: that one waits for the frame after.
    int second = 0;
    d().runOnGameThread([&] { d().runOnGameThread([&] { ++second; }); });
    d().mainLoop(kFrame);
    EXPECT_TRUE(allOnGameThread);
    ASSERT_EQ(ran.size(), 200u);
    // The sequence number due next from each thread. Tasks of different threads may mix freely,
    // but those of one thread must keep their order.
    std::vector<int> next(4, 0);
    for (auto [t, i] : ran)
        EXPECT_EQ(i, next[size_t(t)]++) << "thread " << t;
    EXPECT_EQ(second, 0);
    d().mainLoop(kFrame);
    EXPECT_EQ(second, 1);
}

TEST(View, ExactFitStretchesTheDesignOverTheFrame) {
    View v("phone", {1536, 2048});
    v.setDesignResolution({768, 1024}, ResolutionPolicy::ExactFit);
    struct Case {
        Vec2 view, design;
    };
    // View coordinates run down from the top left, design coordinates up from the bottom left. The
    // scale is one half, so (300, 2000) becomes x = 150 and y = (2048 - 2000) / 2 = 24. Halves and
    // doubles are exact in float, so the comparison can be too.
    const Case cases[] = {
        {{0, 0}, {0, 1024}},       // top-left pixel: top of the design area
        {{1536, 2048}, {768, 0}},  // bottom-right
        {{768, 1024}, {384, 512}}, // centre
        {{300, 2000}, {150, 24}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(v.viewToDesign(c.view), c.design);
        EXPECT_EQ(v.designToView(c.design), c.view);
    }
    // Stretched unevenly: a wide window over a portrait design.
    v.setFrameSize({1000, 500});
    // Each axis has its own scale: 100 * 768 / 1000 = 76.8 across, and (500 - 250) * 1024 / 500 =
    // 512 up.
    const Vec2 top = v.viewToDesign({500, 0}), mid = v.viewToDesign({100, 250});
    EXPECT_NEAR(top.x, 384, 1e-3);
    EXPECT_NEAR(top.y, 1024, 1e-3);
    EXPECT_NEAR(mid.x, 76.8, 1e-3);
    EXPECT_NEAR(mid.y, 512, 1e-3);
}

TEST_F(DirectorTest, TouchLocationIsInDesignUnits) {
    auto view = std::make_unique<View>("phone", Size{1536, 2048});
    view->setDesignResolution({768, 1024}, ResolutionPolicy::ExactFit);
    // Replaces the fixture's view, because a touch stores view coordinates and converts them
    // through the director's current view when asked.
    d().setView(std::move(view));
    EXPECT_EQ(d().winSize(), Size(768, 1024));
    Touch t;
    t.locationInView = {300, 2000};
    t.startInView = {0, 0};
    EXPECT_EQ(t.location(), Vec2(150, 24));
    EXPECT_EQ(t.startLocation(), Vec2(0, 1024));
}

TEST(FileUtils, WritablePathAndSearchOrder) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("brio-files-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left.
    fs::remove_all(root);
    const fs::path user = root / "user", pack = root / "pack";
    fs::create_directories(user);
    fs::create_directories(pack);
    auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
    touch(pack / "bg.png");
    touch(user / "bg.png");
    touch(pack / "only-pack.png");
    touch(pack / "music.ogg");
    touch(user / "tap.wav");
    touch(pack / "tap.mp3");

    FileUtils& f = FileUtils::instance();
    // The instance is shared and no fixture looks after it here, so the test puts both settings
    // back at the end.
    const auto savedSearch = f.searchPaths();
    const std::string savedWritable = f.writablePath();
    f.setWritablePath(root.string());
    EXPECT_EQ(f.writablePath(), root.string() + "/");
    f.setWritablePath(root.string() + "/");
    // A closing slash is added when it is missing and not doubled when it is there.
    EXPECT_EQ(f.writablePath(), root.string() + "/");

    // One folder without a closing slash and one with it; both forms must work.
    f.setSearchPaths({user.string(), pack.string() + "/"});
    struct Case {
        const char* name;
        fs::path expected; // empty: not found
    };
    // For tap.mp3 the order of folders outranks the exact name: user has only tap.wav, pack has
    // tap.mp3 itself, and user wins because it comes first.
    const Case cases[] = {
        {"bg.png", user / "bg.png"}, // the first folder wins
        {"only-pack.png", pack / "only-pack.png"},
        {"music.mp3", pack / "music.ogg"}, // an .mp3 name served by another form
        {"tap.mp3", user / "tap.wav"},     // ... by the first folder that has any form
        {"missing.png", {}},
        {"music.png", {}}, // only .mp3 names have stand-ins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Normalised on both sides, so a different spelling of the same path does not fail the
        // check.
        EXPECT_EQ(fs::path(f.fullPath(c.name)).lexically_normal(), c.expected.lexically_normal());
    }
    EXPECT_TRUE(FileUtils::exists((pack / "bg.png").string()));
    EXPECT_FALSE(FileUtils::exists(pack.string())) << "a folder is not a file";

    f.setSearchPaths(savedSearch);
    f.setWritablePath(savedWritable);
    fs::remove_all(root);
}

TEST(Application, InstanceLivesWithTheObject) {
    struct App : Application {
        bool applicationDidFinishLaunching() override { return true; }
    };
    EXPECT_EQ(Application::instance(), nullptr);
    {
        // The inner block sets the lifetime: the constructor registers the object, and leaving the
        // block takes it out again.
        App app;
        EXPECT_EQ(Application::instance(), &app);
    }
    EXPECT_EQ(Application::instance(), nullptr);
    GLContextAttrs attrs;
    attrs.stencil = 0;
    attrs.samples = 4;
    // Set and read back through static functions while no application object exists.
    Application::setGLContextAttrs(attrs);
    EXPECT_EQ(Application::glContextAttrs().stencil, 0);
    EXPECT_EQ(Application::glContextAttrs().samples, 4);
}

// F3's frame rate on a display that shows a frame every 1/60 s: 60 within 1 % from the first
// second on, across a scene change after which the loop steps frames that it does not draw
// (as it does to catch up): those show nothing new and must not count.
TEST_F(DirectorTest, FrameRateCountsDrawnFramesOnlyAcrossASceneChange) {
    Director& d = Director::instance();
    std::unique_ptr<RenderDevice> dev = makeNullDevice(1024, 768);
    // The director gets a plain pointer and dev stays the owner, so it is detached again before
    // dev goes out of scope.
    d.setRenderDevice(dev.get());
    double now = 5000.0;
    // Reads the local variable, so the test decides how much time passes; it too is removed before
    // the function returns.
    d.setWallClock([&now] { return now; });
    FixedStep step;
    d.runWithScene(scene("A"));
    double lowest = 1e9, highest = 0;
    for (int tick = 0; tick < 300; ++tick) {
        now += 1.0 / 60;
        // Takes effect in this tick's frame; the undrawn frames then come in the two ticks after
        // it.
        if (tick == 120) d.replaceScene(scene("B"));
        const int due = step.due(now);
        ASSERT_EQ(due, 1) << "a steady clock makes one frame a tick";
        if (tick == 121 || tick == 122)
            for (int i = 0; i < 4; ++i)
                d.mainLoop(kFrame, false);
        d.mainLoop(kFrame, true);
        // Left out until sixty ticks, one second, have gone by, so the rate has something to
        // measure.
        if (tick >= 60) {
            lowest = std::min(lowest, d.stats().fps);
            highest = std::max(highest, d.stats().fps);
        }
    }
    EXPECT_GE(lowest, 60 * 0.99);
    EXPECT_LE(highest, 60 * 1.01);
    d.setWallClock(nullptr);
    d.setRenderDevice(nullptr);
}

// How many fixed steps fall due for a given wall clock: one a step, a burst after a stall but no
// more than the cap, nothing before the next step is due.
TEST(FixedStep, FramesDueFollowTheClockUpToTheCap) {
    struct Case {
        const char* what;
        std::vector<double> ticks; // clock readings, seconds
        std::vector<int> due;
    };
    const double s = 1.0 / 60;
    // Time short of a whole step is carried on: at 120 Hz two halves make one. 40 ms are 2.4
    // steps, so 2 fall due. A second is 60 steps, of which 5 are given and the rest dropped, as
    // the next reading gives 1 again. After the clock goes back, counting goes on from the lower
    // reading.
    const Case cases[] = {
        {"first reading gives a frame at once", {10.0}, {1}},
        {"steady 60 Hz", {10.0, 10.0 + s, 10.0 + 2 * s, 10.0 + 3 * s}, {1, 1, 1, 1}},
        {"120 Hz: every other reading", {0.0, s / 2, s, 1.5 * s, 2 * s}, {1, 0, 1, 0, 1}},
        {"a 40 ms frame catches up two", {0.0, s, s + 0.04}, {1, 1, 2}},
        {"a one-second stall is cut to five", {0.0, 1.0, 1.0 + s}, {1, 5, 1}},
        {"a clock that goes back gives nothing", {1.0, 0.5, 0.5 + s}, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        // A new counter for each case, because it remembers the last reading; 5 is the cap on one
        // burst.
        FixedStep step(s, 5);
        for (size_t i = 0; i < c.ticks.size(); ++i)
            EXPECT_EQ(step.due(c.ticks[i]), c.due[i]) << c.what << ", reading " << i;
    }
}
