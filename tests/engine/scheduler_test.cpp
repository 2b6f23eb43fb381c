/*
 * Drives a scheduler with simulated frames of 1/60 s and checks on which frame, how often and with
 * what time step its callbacks run. Key and target address together name an entry; interval 0
 * means each frame, the repeat count is the number of runs after the first, with -1 for no end,
 * and a delay above zero takes the place of the first interval. Callbacks run inside update, so
 * the tests schedule first, then run frames, then compare what the callbacks recorded.
 */
#include "brio/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace brio;

namespace {

// 1/60 has no exact binary form, so 120 frames add up to nearly 2 s. The expected frame numbers
// leave no room for a rounding error that moves a run by a frame.
constexpr float kFrame = 1 / 60.f;

// Runs `frames` updates of one frame each and records the (1-based) frames on which `fired` grew.
struct Clock {
    Scheduler s;
    int frame = 0;
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Counted before the update, so a callback that reads `frame` gets the number of the
            // frame it runs in.
            ++frame;
            s.update(kFrame);
        }
    }
};

const int kTarget = 0; // any address will do as a target
const void* const T = &kTarget;

} // namespace

TEST(Scheduler, FiresOnTheFramesItsTimesFallOn) {
    struct Case {
        const char* what;
        float interval;
        int repeat;
        float delay;
        int frames;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"every 0.1 s after a first delay of 2 s", 0.1f, -1, 2.0f, 140, {120, 126, 132, 138}},
        {"every 0.1 s, first one interval in", 0.1f, -1, 0, 20, {6, 12, 18}},
        {"once after half a second", 0, 0, 0.5f, 90, {30}},
        {"three runs of a quarter second", 0.25f, 2, 0, 120, {15, 30, 45}},
        {"every frame, from the next one", 0, -1, 0, 3, {1, 2, 3}},
        {"every frame after a delay, three times", 0, 2, 1.0f, 70, {60, 61, 62}},
        {"every 10 s for a minute and a half",
         10.0f,
         -1,
         0,
         5400,
         {600, 1200, 1800, 2400, 3000, 3600, 4200, 4800, 5400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clock clock;
        std::vector<int> fired;
        // At 60 frames a second, a delay of 2 s ends on frame 120 and 0.1 s is a step of 6, giving
        // 126, 132 and 138; 144 lies past the 140 frames run.
        clock.s.schedule([&](float) { fired.push_back(clock.frame); }, T, "k", c.interval, c.repeat, c.delay,
                         false);
        clock.run(c.frames);
        EXPECT_EQ(fired, c.expected);
        // An entry with a finite repeat has used up its runs by now and must be gone by itself.
        EXPECT_EQ(clock.s.isScheduled("k", T), c.repeat < 0);
    }
}

TEST(Scheduler, CallbackGetsTheTimeSinceItsLastRun) {
    Clock clock;
    std::vector<float> intervalDts, frameDts;
    clock.s.schedule([&](float dt) { intervalDts.push_back(dt); }, T, "poll", 0.1f, 1, 2.0f, false);
    clock.s.schedule([&](float dt) { frameDts.push_back(dt); }, T, "update", 0, 1, 0, false);
    clock.run(130);
    ASSERT_EQ(intervalDts.size(), 2u);
    EXPECT_NEAR(intervalDts[0], 2.0f, 1e-5);
    EXPECT_NEAR(intervalDts[1], 0.1f, 1e-5);
    EXPECT_EQ(frameDts, (std::vector<float>{kFrame, kFrame}));
}

TEST(Scheduler, LongFrameCatchesUpOnMissedRuns) {
    Scheduler s;
    int runs = 0;
    s.schedule([&](float) { ++runs; }, T, "k", 0.1f, -1, 0, false);
    // 0.35 s holds three intervals of 0.1 s. The 0.05 s left over must be carried on, since the
    // next 0.05 s completes the fourth.
    s.update(0.35f);
    EXPECT_EQ(runs, 3);
    s.update(0.05f);
    EXPECT_EQ(runs, 4);
}

TEST(Scheduler, UnscheduleAndRescheduleFromInsideCallbacks) {
    Clock clock;
    std::vector<std::string> calls;
    // Unschedules itself on its second run.
    int selfRuns = 0;
    clock.s.schedule(
        [&](float) {
            calls.push_back("self");
            if (++selfRuns == 2) clock.s.unschedule("self", T);
        },
        T, "self", 0, -1, 0, false);
    // Unschedules the entry after it in the same update: that one must not run any more.
    clock.s.schedule(
        [&](float) {
            // Entries run in the order they were scheduled, so on frame 3 the victim's turn is
            // still to come when it is removed.
            calls.push_back("killer");
            clock.s.unschedule("victim", T);
            clock.s.unschedule("killer", T);
        },
        T, "killer", 0, 0, 0.05f, false); // on frame 3
    clock.s.schedule([&](float) { calls.push_back("victim"); }, T, "victim", 0, -1, 0, false);
    // Schedules a new entry from inside; it starts with the next update.
    clock.s.schedule(
        [&](float) {
            calls.push_back("spawner");
            clock.s.schedule([&](float) { calls.push_back("spawned"); }, T, "spawned", 0, 0, 0, false);
        },
        T, "spawner", 0, 0, 0, false);
    clock.run(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "victim", "spawner", // frame 1
                                               "self", "victim", "spawned", // frame 2
                                               "killer"}));                 // frames 3 and 4
    for (const char* key : {"self", "killer", "victim", "spawner", "spawned"})
        EXPECT_FALSE(clock.s.isScheduled(key, T)) << key;

    // Interval and once entries that unschedule themselves on their first run.
    int pollRuns = 0, onceRuns = 0;
    clock.s.schedule([&](float) { ++pollRuns, clock.s.unschedule("poll", T); }, T, "poll", 0.05f, -1, 0,
                     false);
    clock.s.schedule([&](float) { ++onceRuns, clock.s.unschedule("once", T); }, T, "once", 0, 0, 0.05f,
                     false);
    clock.s.schedule([](float) {}, T, "other", 0, -1, 0, false);
    clock.run(20);
    EXPECT_EQ(pollRuns, 1);
    EXPECT_EQ(onceRuns, 1);
    EXPECT_TRUE(clock.s.isScheduled("other", T));
    clock.s.unschedule("other", T);
    EXPECT_FALSE(clock.s.isScheduled("other", T));
}

TEST(Scheduler, ReschedulingAKeyRestartsItsWait) {
    Clock clock;
    std::vector<int> fired;
    auto enable = [&](float) { fired.push_back(clock.frame); };
    clock.s.schedule(enable, T, "enable", 0, 0, 1.0f, false);
    clock.run(30);
    // The same key and target restart the wait instead of adding an entry: frame 60 passes without
    // a run, and 30 + 60 gives the single run on 90.
    clock.s.schedule(enable, T, "enable", 0, 0, 1.0f, false); // again half-way: the wait starts over
    clock.run(120);
    EXPECT_EQ(fired, (std::vector<int>{90}));

    // From inside its own callback: a once-entry that asks for one more run a second later.
    fired.clear();
    clock.frame = 0;
    bool again = true;
    clock.s.schedule(
        [&](float) {
            fired.push_back(clock.frame);
            // `again` turns false on the first run, so the second asks for nothing and the entry
            // ends. The request comes during the last run of a repeat-0 entry, so finishing that
            // run must not drop it.
            if (std::exchange(again, false)) clock.s.schedule([](float) {}, T, "twice", 0, 0, 1.0f, false);
        },
        T, "twice", 0, 0, 0.5f, false);
    clock.run(200);
    EXPECT_EQ(fired, (std::vector<int>{30, 90})) << "the first function stays; only the timing changes";
}

TEST(Scheduler, PausedTargetsStandStill) {
    Clock clock;
    const int other = 0;
    std::vector<int> fired, otherFired;
    clock.s.schedule([&](float) { fired.push_back(clock.frame); }, T, "once", 0, 0, 0.5f, false);
    clock.s.schedule([&](float) { otherFired.push_back(clock.frame); }, &other, "tick", 0.25f, -1, 0, false);
    clock.run(15);
    clock.s.pauseTarget(T);
    EXPECT_TRUE(clock.s.isTargetPaused(T));
    // Frames 16 to 75 do not count for T: 15 of its 30 frames of waiting are behind it, and the
    // other 15 end on frame 90.
    clock.run(60); // its clock stands still; the other target's goes on
    EXPECT_TRUE(fired.empty());
    clock.s.resumeTarget(T);
    clock.run(30);
    EXPECT_EQ(fired, (std::vector<int>{90}));
    EXPECT_EQ(otherFired, (std::vector<int>{15, 30, 45, 60, 75, 90, 105}));

    // A new target scheduled paused waits for its resume; unscheduleAll forgets the pause.
    const int late = 0;
    int lateRuns = 0;
    clock.s.schedule([&](float) { ++lateRuns; }, &late, "a", 0, -1, 0, true);
    clock.run(5);
    EXPECT_EQ(lateRuns, 0);
    clock.s.unscheduleAll(&late);
    EXPECT_FALSE(clock.s.isTargetPaused(&late));
    clock.s.schedule([&](float) { ++lateRuns; }, &late, "a", 0, -1, 0, false);
    clock.run(5);
    EXPECT_EQ(lateRuns, 5);
}
