// Actions against the director's simulated clock: when they end, what they leave behind, how
// sequences and repeats hand time on, and what callbacks may do to their own node.
#include "brio/action.h"
#include "brio/director.h"
#include "brio/node.h"
#include "brio/render.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace brio;

namespace {

constexpr float kDt = 1 / 60.f;

class ActionsTest : public ::testing::Test {
  protected:
    // The entering step has a zero time step and does not raise `frame`, so the first frame run by
    // frames() is number 1 and carries the first 1/60 s.
    void SetUp() override {
        Director::resetInstance();
        scene = Scene::create();
        Director::instance().runWithScene(scene);
        Director::instance().mainLoop(0, false); // the scene enters
    }
    void TearDown() override {
        // The director is reset while the fixture still holds its own reference to the scene,
        // which is dropped last.
        Director::resetInstance();
        scene = nullptr;
    }
    // Runs n frames of 1/60 s; `frame` is the number of the frame being run (1, 2, ...).
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Raised before the loop runs, so a callback that reads `frame` gets the number of the
            // frame in progress: after frames(29), a callback in the next step records 30.
            ++frame;
            Director::instance().mainLoop(kDt, false);
        }
    }
    // Relative actions are measured from this fixed start of (10, 20): a move by (30, -5) has to
    // end at (40, 15).
    Ptr<Sprite> sprite() {
        auto s = make<Sprite>();
        s->setPosition(10, 20);
        scene->addChild(s);
        return s;
    }

    Ptr<Scene> scene;
    int frame = 0;
};

// One row of the table below. The action is kept as a function that builds it, so the object is
// made when its row is reached, after the sprite has been prepared.
struct EndCase {
    const char* name;
    std::function<Ptr<Action>()> action;
    // The summed duration times 60, or 1 for an instant, which still needs one step to run.
    int frames; // the frame on which it has finished
    // Runs before the action is built and started, to set a start value the end depends on:
    // scaleBy 3 from a scale of 0.5 has to end at 1.5.
    std::function<void(Node&)> prepare;
    std::function<void(const Node&)> check; // the state it leaves
};

// Compares with == and no tolerance, as an action has to land on its end value and not merely
// close to it. The message spells out the coordinates on a failure.
void expectPosition(const Node& n, float x, float y) {
    EXPECT_EQ(n.position(), Vec2(x, y)) << n.position().x << ", " << n.position().y;
}

TEST_F(ActionsTest, EachActionEndsExactlyOnItsValueOnTheFrameItsDurationAddsUpTo) {
    const auto none = [](Node&) {};
    // The expected values are captured by copy, since the returned check is called long after this
    // helper has returned.
    const auto at = [](float x, float y) { return [x, y](const Node& n) { expectPosition(n, x, y); }; };
    const auto scaled = [](float sx, float sy) {
        return [sx, sy](const Node& n) {
            EXPECT_EQ(n.scaleX(), sx);
            EXPECT_EQ(n.scaleY(), sy);
        };
    };
    const auto opacity = [](int o) { return [o](const Node& n) { EXPECT_EQ(n.opacity(), o); }; };
    // Easing wrappers change the pace of an action but neither its length nor its end, so their
    // rows expect the same frame and state as the bare action would: elasticOut around a 0.8 s
    // move still ends on frame 48.
    const std::vector<EndCase> cases = {
        {"moveTo",
         [] {
             return act::moveTo(1, {300, -40});
         },
         60, none, at(300, -40)},
        {"moveBy",
         [] {
             return act::moveBy(0.5f, {30, -5});
         },
         30, none, at(40, 15)},
        {"jumpTo",
         [] {
             return act::jumpTo(0.8f, {402, 200}, 50, 1);
         },
         48, none, at(402, 200)},
        {"jumpBy",
         [] {
             // A jump by (100, 0) lands at (110, 20): the height of 80 and the three hops leave
             // nothing behind in y.
             return act::jumpBy(1, {100, 0}, 80, 3);
         },
         60, none, at(110, 20)},
        {"scaleTo", [] { return act::scaleTo(1, 1.2f); }, 60, none, scaled(1.2f, 1.2f)},
        {"scaleTo x,y", [] { return act::scaleTo(0.2f, 0.5f, 2); }, 12, none, scaled(0.5f, 2)},
        {"scaleBy", [] { return act::scaleBy(1, 3); }, 60, [](Node& n) { n.setScale(0.5f); },
         scaled(1.5f, 1.5f)},
        {"scaleBy x,y", [] { return act::scaleBy(1, 2, 4); }, 60, none, scaled(2, 4)},
        {"rotateTo", [] { return act::rotateTo(0.2f, -15); }, 12, none,
         [](const Node& n) { EXPECT_EQ(n.rotation(), -15); }},
        {"rotateBy", [] { return act::rotateBy(6, 360); }, 360, [](Node& n) { n.setRotation(30); },
         [](const Node& n) { EXPECT_EQ(n.rotation(), 390); }},
        {"fadeOut", [] { return act::fadeOut(0.5f); }, 30, none, opacity(0)},
        {"fadeIn", [] { return act::fadeIn(1); }, 60, [](Node& n) { n.setOpacity(0); }, opacity(255)},
        {"fadeTo", [] { return act::fadeTo(2, 100); }, 120, none, opacity(100)},
        {"tintTo",
         [] {
             return act::tintTo(1, {10, 128, 250});
         },
         60, none,
         [](const Node& n) {
             EXPECT_EQ(n.color(), (Color3B{10, 128, 250}));
         }},
        {"delay", [] { return act::delay(3.5f); }, 210, none, at(10, 20)},
        {"elasticOut 0.8",
         [] {
             return act::elasticOut(act::moveTo(0.8f, {512, 324}), 0.8f);
         },
         48, none, at(512, 324)},
        {"elasticIn 0.8",
         [] {
             return act::elasticIn(act::moveTo(0.8f, {-150, 324}), 0.8f);
         },
         48, none, at(-150, 324)},
        {"elasticInOut", [] { return act::elasticInOut(act::scaleTo(1, 0.7f)); }, 60, none,
         scaled(0.7f, 0.7f)},
        {"elastic jump",
         [] {
             return act::elasticOut(act::jumpTo(0.8f, {904, 421}, 50, 1), 0.8f);
         },
         48, none, at(904, 421)},
        {"easeIn",
         [] {
             // From (10, 20), the eased move by (7, 3) still has to total exactly (17, 23).
             return act::easeIn(act::moveBy(1, {7, 3}), 2.5f);
         },
         60, none, at(17, 23)},
        {"easeOut",
         [] {
             return act::easeOut(act::moveBy(1, {7, 3}), 2.5f);
         },
         60, none, at(17, 23)},
        {"easeInOut",
         [] {
             return act::easeInOut(act::moveBy(1, {7, 3}), 3);
         },
         60, none, at(17, 23)},
        {"sineInOut", [] { return act::sineInOut(act::rotateTo(1, 45)); }, 60, none,
         [](const Node& n) { EXPECT_EQ(n.rotation(), 45); }},
        {"backOut", [] { return act::backOut(act::scaleTo(0.5f, 2)); }, 30, none, scaled(2, 2)},
        {"bounceOut",
         [] {
             return act::bounceOut(act::moveTo(1, {0, 0}));
         },
         60, none, at(0, 0)},
        {"spline",
         [] {
             return act::cardinalSplineTo(3, {{0, 0}, {50, 80}, {120, 10}}, 0.5f);
         },
         180, none, at(120, 10)},
        {"sequence",
         [] {
             // Lengths add up, 0.5 + 0.5 s being 60 frames, and each move starts where the one
             // before ended: (10, 20), (20, 20), (20, 30).
             return act::sequence({act::moveBy(0.5f, {10, 0}), act::moveBy(0.5f, {0, 10})});
         },
         60, none, at(20, 30)},
        {"spawn",
         [] {
             // The longer part sets the length. The move is over on frame 30 and has to hold (1,
             // 2) while the scaling runs on to frame 60.
             return act::spawn({act::moveTo(0.5f, {1, 2}), act::scaleTo(1, 2)});
         },
         60, none,
         [](const Node& n) {
             expectPosition(n, 1, 2);
             EXPECT_EQ(n.scale(), 2);
         }},
        {"repeat",
         [] {
             // Each round moves on from where the last one stopped: 4 rounds of 0.25 s make 60
             // frames, and 10 + 4 * 5 = 30.
             return act::repeat(act::moveBy(0.25f, {5, 0}), 4);
         },
         60, none, at(30, 20)},
        {"instant place",
         [] {
             return act::place({7, 8});
         },
         1, none, at(7, 8)},
        {"instant hide", [] { return act::hide(); }, 1, none,
         [](const Node& n) { EXPECT_FALSE(n.isVisible()); }},
        {"instant show", [] { return act::show(); }, 1, [](Node& n) { n.setVisible(false); },
         [](const Node& n) { EXPECT_TRUE(n.isVisible()); }},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sprite for each row, so that no scale, opacity or place carries over from the row
        // before.
        Ptr<Sprite> s = sprite();
        c.prepare(*s);
        Ptr<Action> a = c.action();
        s->runAction(a);
        // Stops one frame short of the end. For an instant this is zero frames, and the action
        // must already count as running before its first step.
        frames(c.frames - 1);
        EXPECT_EQ(s->numberOfRunningActions(), 1) << "finished a frame early";
        frames(1);
        EXPECT_EQ(s->numberOfRunningActions(), 0) << "still running on its last frame";
        c.check(*s);
        frames(3); // nothing moves once it is over
        c.check(*s);
        // The sprite is taken out of the scene at the end of its row, which keeps the rows from
        // piling up in the shared scene.
        s->removeFromParent();
    }
}

TEST_F(ActionsTest, MovesPassThroughTheirMiddleAndRotateToIsLinearWithoutWrapping) {
    Ptr<Sprite> s = sprite();
    // From (10, 20) to (110, 120) in 60 frames, so frame 30 is at (60, 70). Values along the way
    // are compared with a tolerance, unlike end values.
    s->runAction(act::moveTo(1, {110, 120}));
    frames(30);
    EXPECT_NEAR(s->position().x, 60, 1e-3);
    EXPECT_NEAR(s->position().y, 70, 1e-3);

    // The playful button wobble: 0 -> -15 -> 15 -> 0, each 0.2 s, the long way round never taken.
    Ptr<Sprite> r = sprite();
    r->runAction(act::sequence({act::rotateTo(0.2f, -15), act::rotateTo(0.2f, 15), act::rotateTo(0.2f, 0)}));
    std::vector<float> seen;
    // Three turns of 12 frames each. seen[i] is the angle after frame i + 1, so seen[5] is the
    // middle of the first turn and seen[17] the middle of the second.
    for (int i = 0; i < 36; ++i) {
        frames(1);
        seen.push_back(r->rotation());
    }
    EXPECT_NEAR(seen[5], -7.5f, 1e-3); // halfway to -15
    EXPECT_NEAR(seen[11], -15, 1e-3);  // the next turn may already have begun by a hair
    EXPECT_NEAR(seen[17], 0, 1e-3);    // halfway from -15 to 15
    EXPECT_NEAR(seen[23], 15, 1e-3);
    // The last turn has ended here, so the value is exact.
    EXPECT_EQ(seen[35], 0);
    // A turn that went the other way round, or that wrapped at 360, would leave this range even if
    // it arrived at the right angle.
    for (float v : seen)
        EXPECT_TRUE(v >= -15 && v <= 15) << v;
}

TEST_F(ActionsTest, OpacityStepsTowardsItsEndAndOnlyReachesItWhenTheFadeEnds) {
    struct Row {
        uint8_t from, to;
        int frame; // of a 1 s fade
        int expected;
    };
    // The change is cut to a whole number before it is added to the start, so a fade lags behind
    // its exact value in both directions. Upwards, 51.67 gives 51. Downwards from 255, the change
    // of 131.75 counts as 131, which leaves 124 and not 123.
    const Row rows[] = {
        {0, 100, 31, 51},    // 51.67 on the way up
        {255, 0, 31, 124},   // 123.25 on the way down
        {0, 255, 21, 89},    // 89.25
        {254, 255, 59, 254}, // a pressed button is usable again only after the whole fade
        {254, 255, 60, 255}, {10, 0, 59, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << int(r.from) << " -> " << int(r.to) << " frame " << r.frame);
        Ptr<Sprite> s = sprite();
        s->setOpacity(r.from);
        s->runAction(act::fadeTo(1, r.to));
        frames(r.frame);
        EXPECT_EQ(s->opacity(), r.expected);
        s->removeFromParent();
    }
}

TEST_F(ActionsTest, InstantStepsTakeEffectInTheFrameTheyAreReached) {
    Ptr<Sprite> s = sprite();
    std::vector<int> calls;
    // The delay ends on frame 30, and the five instants after it, the zero-length fade among them,
    // have to run in that same frame. The second delay then ends on frame 60, where the last
    // callback and show() share a frame.
    s->runAction(act::sequence({act::delay(0.5f), act::call([&] { calls.push_back(frame); }), act::fadeOut(0),
                                act::hide(), act::place({1, 1}), act::call([&] { calls.push_back(frame); }),
                                act::delay(0.5f), act::call([&] { calls.push_back(frame); }), act::show()}));
    frames(29);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(s->opacity(), 255);
    EXPECT_TRUE(s->isVisible());
    frames(1);
    // The second 30 comes from the callback behind the fade, hide and place, which shows that none
    // of them cost a frame.
    EXPECT_EQ(calls, (std::vector<int>{30, 30}));
    EXPECT_EQ(s->opacity(), 0);
    EXPECT_FALSE(s->isVisible());
    expectPosition(*s, 1, 1);
    frames(30);
    EXPECT_EQ(calls, (std::vector<int>{30, 30, 60}));
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->numberOfRunningActions(), 0);

    // A sequence that begins with instants runs them all on its first frame.
    std::vector<int> first;
    s->runAction(act::sequence(
        {act::call([&] { first.push_back(frame); }), act::call([&] { first.push_back(frame); })}));
    // The 60 frames above have already been counted, so this one is number 61.
    frames(1);
    EXPECT_EQ(first, (std::vector<int>{61, 61}));
}

TEST_F(ActionsTest, TimeLeftOverByOneStepGoesIntoTheNext) {
    // Steps of odd lengths chain on the clock, not on frame boundaries: 0.25 + 0.3 + 0.45 = 1 s.
    Ptr<Sprite> s = sprite();
    std::vector<int> ends;
    // Each call builds a new action, so every mark in the sequence is an object of its own.
    auto mark = [&] { return act::call([&] { ends.push_back(frame); }); };
    s->runAction(
        act::sequence({act::delay(0.25f), mark(), act::delay(0.3f), mark(), act::delay(0.45f), mark()}));
    // Ten frames more than the sequence needs, so a mark that fired twice or late would show up.
    // The ends lie at 0.25, 0.55 and 1 s, which are frames 15, 33 and 60.
    frames(70);
    EXPECT_EQ(ends, (std::vector<int>{15, 33, 60}));

    // Part of a frame left over by a move continues the next move in that frame.
    Ptr<Sprite> m = sprite();
    // The first move lasts one and a half frames and so ends in the middle of frame 2.
    m->runAction(act::sequence({act::moveBy(0.025f, {10, 0}), act::moveBy(1, {60, 0})}));
    frames(2); // 1/30 s: 0.025 s of the first and 0.00833 s of the second
    // The start, the whole first move, and the second move's share: 10 + 10 + 60 * 0.00833 is
    // about 20.5. Without the handed-on time it would be 20.
    EXPECT_NEAR(m->position().x, 10 + 10 + 60 * (2 * kDt - 0.025f), 1e-3);

    // A spawn hands on what its longest part left, even when its parts end in the same frame.
    Ptr<Sprite> p = sprite();
    // Both delays end within frame 2, at 0.03333 s. Measured from the longer one, 0.00333 s is
    // left and the move reaches 10.2; measured from the shorter one it would be 0.01333 s and
    // 10.8.
    p->runAction(
        act::sequence({act::spawn({act::delay(0.03f), act::delay(0.02f)}), act::moveBy(1, {60, 0})}));
    frames(2);
    EXPECT_NEAR(p->position().x, 10 + 60 * (2 * kDt - 0.03f), 1e-3);
}

TEST_F(ActionsTest, RepeatRunsItsRoundsBackToBackAndStops) {
    Ptr<Sprite> s = sprite();
    std::vector<int> rounds;
    s->runAction(act::repeat(
        act::sequence({act::moveBy(0.25f, {10, 0}), act::call([&] { rounds.push_back(frame); })}), 4));
    // Runs 30 frames past the fourth round, enough for two more rounds if the repeat failed to
    // stop.
    frames(90);
    EXPECT_EQ(rounds, (std::vector<int>{15, 30, 45, 60}));
    expectPosition(*s, 50, 20);
    EXPECT_EQ(s->numberOfRunningActions(), 0);

    // Rounds that take no time all run in one frame.
    int n = 0;
    s->runAction(act::repeat(act::call([&] { ++n; }), 3));
    frames(1);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(s->numberOfRunningActions(), 0);

    // Repeated zero times, nothing happens and it is over at once.
    s->runAction(act::repeat(act::call([&] { ++n; }), 0));
    // The counter keeps its 3 from the repeat before, so any call made by the zero-round repeat
    // would raise it.
    frames(1);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(s->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, ForeverCycleKeepsItsBeatForAnHour) {
    // A dot off at 0, on for 1 s out of every 4: on at 1 s, off at 4 s, on at 5 s, off at 8 s ...
    Ptr<Sprite> s = sprite();
    // The zero-length fades take no time, so a cycle is 1 + 3 s, or 240 frames: shown on frame 60
    // of the cycle, hidden again as the next cycle starts in frame 240.
    s->runAction(
        act::forever(act::sequence({act::fadeOut(0), act::delay(1), act::fadeIn(0), act::delay(3)})));
    std::vector<int> changes;
    uint8_t last = s->opacity();
    // One hour is 216000 frames, or 900 cycles. Even a tiny loss of time in each cycle would add
    // up to a shifted frame over that length.
    const int hour = 60 * 60 * 60;
    for (int i = 0; i < hour; ++i) {
        frames(1);
        if (s->opacity() != last) changes.push_back(frame);
        last = s->opacity();
    }
    // The list runs 1, 60, 240, 300, 480 and so on up to 216000, which is 1801 changes in total.
    std::vector<int> expected = {1}; // off on its first step
    for (int cycle = 0; 240 * cycle + 60 <= hour; ++cycle) {
        expected.push_back(240 * cycle + 60);
        if (240 * (cycle + 1) <= hour) expected.push_back(240 * (cycle + 1));
    }
    // The shorter length bounds the index, so a missing or extra change is reported by the size
    // check below instead of being read out of range. The assertion stops at the first wrong
    // frame, as those after it would mostly be wrong too.
    for (size_t i = 0; i < std::min(changes.size(), expected.size()); ++i)
        ASSERT_EQ(changes[i], expected[i]) << "change " << i;
    EXPECT_EQ(changes.size(), expected.size());
    EXPECT_EQ(s->numberOfRunningActions(), 1);
}

TEST_F(ActionsTest, ForeverOfAnInstantRunsOncePerFrame) {
    Ptr<Sprite> s = sprite();
    int n = 0;
    // An instant uses up no time, so repeating it for as long as time is left would never end. One
    // round a frame is the rule here, while a counted repeat of an instant runs its rounds in a
    // single frame.
    s->runAction(act::forever(act::call([&] { ++n; })));
    frames(5);
    EXPECT_EQ(n, 5);
}

TEST_F(ActionsTest, SpawnRunsItsPartsTogetherAndLastsAsLongAsTheLongest) {
    Ptr<Sprite> s = sprite();
    // Frames are numbered from 1, so 0 stands for "not called yet".
    int doneAt = 0;
    s->runAction(act::sequence({act::spawn({act::moveTo(0.5f, {0, 0}), act::scaleTo(1, 2), act::fadeOut(0)}),
                                act::call([&] { doneAt = frame; })}));
    frames(1);
    EXPECT_EQ(s->opacity(), 0); // the instant part at once
    frames(29);
    expectPosition(*s, 0, 0);
    // Halfway from 1 to 2, while the shorter move has already ended in this frame.
    EXPECT_NEAR(s->scale(), 1.5f, 1e-3);
    EXPECT_EQ(doneAt, 0);
    frames(30);
    EXPECT_EQ(doneAt, 60);
    EXPECT_EQ(s->scale(), 2);
}

TEST_F(ActionsTest, JumpPeaksAtItsHeightHalfwayThroughEachHop) {
    struct Row {
        int jumps;
        int frame; // of a 1 s jump by (120, 0) from (10, 20) with height 50
        float x, y;
    };
    // x grows evenly, as 10 + 120 * frame / 60. Within a hop the height follows a parabola, 50 * 4
    // * f * (1 - f), where f is the part of that hop done: one hop at frame 15 has f = 0.25, which
    // gives 37.5 and y = 57.5. With two hops the same frame has f = 0.5, the top.
    const Row rows[] = {
        {1, 30, 70, 70},                     // the top of the only hop
        {1, 15, 40, 57.5f}, {2, 15, 40, 70}, // the top of the first of two
        {2, 30, 70, 20},                     // on the ground between them
        {2, 45, 100, 70},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.jumps << " jumps, frame " << r.frame);
        Ptr<Sprite> s = sprite();
        s->runAction(act::jumpBy(1, {120, 0}, 50, r.jumps));
        frames(r.frame);
        EXPECT_NEAR(s->position().x, r.x, 1e-3);
        EXPECT_NEAR(s->position().y, r.y, 1e-2);
        s->removeFromParent();
    }
}

TEST_F(ActionsTest, CardinalSplinePassesThroughEveryPoint) {
    const std::vector<Vec2> pts = {{0, 0}, {100, 200}, {300, 150}, {350, -50}};
    // Tension changes the path between the points, but each point must be met at the same time
    // whatever its value.
    for (float tension : {0.f, 0.5f, 1.f}) {
        SCOPED_TRACE(tension);
        Ptr<Sprite> s = sprite();
        s->runAction(act::cardinalSplineTo(3, pts, tension)); // one second a segment
        // Starts at 1 because the curve begins at point 0. Four points make three segments, so
        // each lasts 60 of the 180 frames.
        for (size_t i = 1; i < pts.size(); ++i) {
            frames(60);
            EXPECT_NEAR(s->position().x, pts[i].x, 1e-2) << "point " << i;
            EXPECT_NEAR(s->position().y, pts[i].y, 1e-2) << "point " << i;
        }
        s->removeFromParent();
    }

    // Tension 1 runs straight along each chord; lower tension bends away from it.
    auto midOfSecondSegment = [&](float tension) {
        Ptr<Sprite> s = sprite();
        s->runAction(act::cardinalSplineTo(3, pts, tension));
        // 1.5 s in, the middle of the segment from (100, 200) to (300, 150), whose chord has its
        // middle at (200, 175).
        frames(90);
        Vec2 p = s->position();
        s->removeFromParent();
        return p;
    };
    Vec2 straight = midOfSecondSegment(1);
    EXPECT_NEAR(straight.x, 200, 1e-2);
    EXPECT_NEAR(straight.y, 175, 1e-2);
    EXPECT_GT(midOfSecondSegment(0).distance({200, 175}), 5);

    // The relative form draws the same curve from wherever the node stands.
    Ptr<Sprite> s = sprite();
    // The first point is (0, 0), so each point is simply shifted by the sprite's start: after one
    // segment it stands at (110, 220).
    s->runAction(act::cardinalSplineBy(3, pts, 0.5f));
    frames(60);
    EXPECT_NEAR(s->position().x, 10 + pts[1].x, 1e-2);
    EXPECT_NEAR(s->position().y, 20 + pts[1].y, 1e-2);
}

TEST(EasingCurves, StartAndEndExactlyAndElasticOvershoots) {
    using Curve = std::function<float(float)>;
    struct Row {
        const char* name;
        Curve f;
        // Whether the curve rises above 1 or falls below 0 between its ends. A false is checked as
        // strictly as a true, so a curve that overshoots where it should not also fails.
        bool overshootsTop, undershootsBottom;
    };
    const Row rows[] = {
        {"elasticOut 0.8", [](float t) { return ease::elasticOut(t, 0.8f); }, true, false},
        {"elasticOut 0.3", [](float t) { return ease::elasticOut(t, 0.3f); }, true, false},
        {"elasticOut 1.0", [](float t) { return ease::elasticOut(t, 1.0f); }, true, false},
        {"elasticIn 0.8", [](float t) { return ease::elasticIn(t, 0.8f); }, false, true},
        {"elasticInOut 0.3", [](float t) { return ease::elasticInOut(t, 0.3f); }, true, true},
        {"backOut", [](float t) { return ease::backOut(t); }, true, false},
        {"bounceOut", [](float t) { return ease::bounceOut(t); }, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.f(0), 0);
        EXPECT_EQ(r.f(1), 1);
        // Each extreme starts at the opposite end of the range, so the samples themselves have to
        // move it. The loop leaves out 0 and 1, which are checked exactly above.
        float hi = 0, lo = 1;
        for (int i = 1; i < 1000; ++i) {
            float v = r.f(float(i) / 1000);
            hi = std::max(hi, v);
            lo = std::min(lo, v);
        }
        // The margin of 0.001 keeps float rounding near the ends from counting as an overshoot.
        EXPECT_EQ(hi > 1.001f, r.overshootsTop) << hi;
        EXPECT_EQ(lo < -0.001f, r.undershootsBottom) << lo;
    }
    // Bounces touch the ground between hops.
    EXPECT_NEAR(ease::bounceOut(1 / 2.75f), 1, 1e-4);
    EXPECT_NEAR(ease::bounceOut(2 / 2.75f), 1, 1e-4);
}

TEST_F(ActionsTest, ElasticMoveRingsAroundItsTargetBeforeSettling) {
    Ptr<Sprite> s = sprite();
    s->setPosition(60, 1866);
    s->runAction(act::elasticOut(act::moveTo(0.8f, {402, 200}), 0.8f));
    float lowest = 1866;
    // One frame short of the 48 the move takes, so only places on the way are looked at. The move
    // goes down from 1866 to 200, hence overshooting means a y below 200.
    for (int i = 0; i < 47; ++i) {
        frames(1);
        lowest = std::min(lowest, s->position().y);
    }
    EXPECT_LT(lowest, 200 - 1); // it went past the target on the way
    frames(1);
    expectPosition(*s, 402, 200);
}

// ---- the manager: counts, stopping, pausing, callbacks that change the action lists -----------

TEST_F(ActionsTest, CountsRunningActionsAndStopsThemByHandleTagOrAll) {
    Ptr<Sprite> s = sprite();
    s->runAction(act::delay(0.5f));
    // runAction returns the action it started, which serves here to set a tag and further down as
    // a handle for stopping.
    Action* tagged = s->runAction(act::delay(5));
    tagged->setTag(7);
    Action* handle = s->runAction(act::forever(act::rotateBy(1, 90)));
    s->runAction(act::moveBy(5, {100, 0}));
    EXPECT_EQ(s->numberOfRunningActions(), 4);
    frames(30);
    EXPECT_EQ(s->numberOfRunningActions(), 3); // the short delay is over
    s->stopAction(handle);
    EXPECT_EQ(s->numberOfRunningActions(), 2);
    // Read after the rotation was stopped, so the ten frames below must leave the angle as it is.
    float angle = s->rotation();
    s->stopActionByTag(7);
    EXPECT_EQ(s->numberOfRunningActions(), 1);
    s->stopActionByTag(7); // nothing left with that tag
    EXPECT_EQ(s->numberOfRunningActions(), 1);
    frames(10);
    EXPECT_EQ(s->rotation(), angle);
    // The move is the one action left and must have gone on through the stopping of the others: 40
    // of its 300 frames give an x of about 23.3.
    float x = s->position().x;
    EXPECT_GT(x, 10);
    s->stopAllActions();
    EXPECT_EQ(s->numberOfRunningActions(), 0);
    frames(10);
    EXPECT_EQ(s->position().x, x);
}

TEST_F(ActionsTest, ActionsOfNodesOutsideTheSceneOrPausedWait) {
    // Made without the sprite() helper, which would add it to the scene and place it. This one
    // starts at x = 0.
    auto s = make<Sprite>(); // not in the scene yet
    s->runAction(act::moveBy(1, {60, 0}));
    // The waiting time is not made up for later: 30 frames outside the scene and 30 paused add
    // nothing, and the move ends after 60 frames in which it really ran.
    frames(30);
    EXPECT_EQ(s->position().x, 0);
    scene->addChild(s);
    frames(30);
    EXPECT_NEAR(s->position().x, 30, 1e-3);
    s->pause();
    frames(30);
    EXPECT_NEAR(s->position().x, 30, 1e-3);
    s->resume();
    frames(29);
    EXPECT_EQ(s->numberOfRunningActions(), 1);
    frames(1);
    EXPECT_EQ(s->position().x, 60);
    EXPECT_EQ(s->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, ActionsRunFromCallbacksOrSchedulesStartOnTheNextFrame) {
    Ptr<Sprite> a = sprite();
    Ptr<Sprite> b = sprite();
    Ptr<Sprite> c = sprite();
    int bDone = 0, cDone = 0;
    // a runs an action on b (later in the manager's list) and on itself from its callback.
    a->runAction(
        act::sequence({act::delay(0.5f), act::call([&] {
                           // Called in frame 30. The new action takes its first step in frame 31
                           // and ends on frame 60; had it also been stepped in frame 30, it would
                           // have ended on 59.
                           b->runAction(act::sequence({act::delay(0.5f), act::call([&] { bDone = frame; })}));
                           a->runAction(act::moveBy(0.5f, {5, 0}));
                       })}));
    // The timer fires on frame 15, and the 1 s action started from it first steps on frame 16,
    // which puts its end on frame 75.
    c->scheduleOnce(
        [&](float) {
            c->runAction(act::sequence({act::delay(1), act::call([&] { cDone = frame; })}));
        },
        "later", 0.25f);
    frames(30);
    // The sequence that made the call is over, so the one action counted is the move it started.
    EXPECT_EQ(a->numberOfRunningActions(), 1);
    EXPECT_EQ(a->position().x, 10); // not stepped in the frame it was run
    frames(29);
    EXPECT_EQ(bDone, 0);
    frames(1);
    EXPECT_EQ(bDone, 60);
    EXPECT_EQ(a->position().x, 15);
    frames(30);
    EXPECT_EQ(cDone, 75); // scheduled at 0.25 s, ends 1 s after
}

TEST_F(ActionsTest, CallbackThatStopsItsOwnNodeEndsTheRestOfTheSequence) {
    Ptr<Sprite> s = sprite();
    s->runAction(act::moveBy(1, {60, 0}));
    // The callback stops the very sequence that is being stepped. hide() would be due in the same
    // frame, so the sequence has to notice the stop before going on to its next step.
    s->runAction(act::sequence({act::delay(0.25f), act::call([&] { s->stopAllActions(); }), act::hide()}));
    frames(15);
    EXPECT_EQ(s->numberOfRunningActions(), 0);
    EXPECT_TRUE(s->isVisible()); // the step after the callback never ran
    float x = s->position().x;
    frames(30);
    EXPECT_EQ(s->position().x, x);

    // Stopping everything and starting afresh from inside a callback: only the new action runs.
    int again = 0;
    // The callback ends the forever action it runs in and starts another on the same node. The old
    // one must not begin a new round, and the stop must not take the new move with it.
    s->runAction(act::forever(act::sequence({act::delay(0.25f), act::call([&] {
                                                 ++again;
                                                 s->stopAllActions();
                                                 s->runAction(act::moveBy(0.5f, {30, 0}));
                                             })})));
    frames(15);
    EXPECT_EQ(again, 1);
    EXPECT_EQ(s->numberOfRunningActions(), 1);
    // Long enough for the new move to end, and for two more rounds of the old cycle if it were
    // still alive.
    frames(30);
    EXPECT_EQ(again, 1);
    EXPECT_EQ(s->position().x, x + 30);
    EXPECT_EQ(s->numberOfRunningActions(), 0);
}

// A sprite that reports its own destruction through a flag, which lets a test see in which frame
// the last reference went. The flag is not owned and has to outlive the sprite.
class Probe : public Sprite {
  public:
    explicit Probe(bool* gone) : gone_(gone) {}
    ~Probe() override { *gone_ = true; }

  private:
    bool* gone_;
};

TEST_F(ActionsTest, NodeThatRemovesItselfIsReleasedAfterItsStep) {
    bool gone = false;
    bool after = false;
    Probe* p = new Probe(&gone);
    scene->addChild(p); // the scene holds the only reference
    // Removal comes on frame 30. The sprite is destroyed by the end of that frame, so `p` must not
    // be used after it.
    p->runAction(act::sequence({act::delay(0.5f), act::removeSelf(), act::call([&] { after = true; })}));
    // A second action that is still running when the node goes, so its removal has to clear more
    // than the sequence that asked for it.
    p->runAction(act::forever(act::rotateBy(1, 10)));
    frames(29);
    EXPECT_FALSE(gone);
    frames(1);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(scene->children().empty());
    EXPECT_FALSE(after); // removal cleans the node up, which stops the rest
    // A few frames more, in which an action left behind would step a node that no longer exists.
    frames(5);

    // A callback that removes its own node, and then a sibling's, mid-update.
    bool goneA = false, goneB = false;
    Probe* a = new Probe(&goneA);
    Probe* b = new Probe(&goneB);
    scene->addChild(a);
    scene->addChild(b);
    // Gives b an action of its own, so that a's callback removes a node which also has an entry
    // among the running actions.
    b->runAction(act::forever(act::moveBy(1, {1, 1})));
    // Both removals happen in frame 6 while a's sequence is still being stepped, so a has to stay
    // alive until that step returns even though the scene has let go of it.
    a->runAction(act::sequence({act::delay(0.1f), act::call([&] {
                                    a->removeFromParent();
                                    b->removeFromParent();
                                }),
                                act::hide()}));
    frames(6);
    EXPECT_TRUE(goneA);
    EXPECT_TRUE(goneB);
    EXPECT_TRUE(scene->children().empty());
}

// Actions stopped by a callback while the manager walks its lists: one of the same node later in
// its list, one of a node further on, one already stepped in this frame, and the callback's own;
// each stops at once (the rest of the walk passes them by), and what comes after them still runs
// in its order. An action run in their place waits for the next frame.
TEST_F(ActionsTest, ActionsStoppedWhileTheManagerWalksItsListsStopAtOnce) {
    std::vector<std::string> ran;
    auto note = [&](const char* what) { return act::call([&ran, what] { ran.push_back(what); }); };
    auto every = [&](const char* what) { return act::forever(act::sequence({act::delay(0), note(what)})); };
    Ptr<Sprite> before = sprite(), a = sprite(), later = sprite();
    Action *sameNode = nullptr, *otherNode = nullptr, *stopper = nullptr;
    before->runAction(every("before"));
    stopper = a->runAction(act::sequence({act::delay(3 * kDt), act::call([&] {
                                              ran.push_back("stopper");
                                              a->stopAction(sameNode);
                                              later->stopAction(otherNode);
                                              before->stopAllActions();
                                              a->stopAction(stopper); // its own
                                              later->runAction(every("newcomer"));
                                          }),
                                          note("after its own stop")}));
    sameNode = a->runAction(every("same node"));
    a->runAction(every("same node, after"));
    otherNode = later->runAction(every("other node"));
    later->runAction(every("other node, after"));
    frames(2);
    ran.clear();
    frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"before", "stopper", "same node, after", "other node, after"}));
    EXPECT_EQ(a->numberOfRunningActions(), 1);
    EXPECT_EQ(later->numberOfRunningActions(), 2);
    EXPECT_EQ(before->numberOfRunningActions(), 0);
    ran.clear();
    frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"same node, after", "other node, after", "newcomer"}));
}

// A slot let go is used again, but the action that had it no longer answers to it: stopping the
// old handle leaves the newcomer in its slot running, and the old action can run again.
TEST_F(ActionsTest, AReusedSlotDoesNotAnswerToTheActionThatLeftIt) {
    Ptr<Sprite> s = sprite(), t = sprite();
    Ptr<Action> old = act::moveBy(1, {60, 0});
    s->runAction(old);
    s->stopAction(old.get());
    Action* newcomer = t->runAction(act::moveBy(1, {60, 0}));
    s->stopAction(old.get());
    t->stopAction(old.get());
    frames(30);
    EXPECT_EQ(t->numberOfRunningActions(), 1);
    EXPECT_NEAR(t->position().x, 40, 1e-3);
    s->runAction(old); // runs again from where s is now
    s->runAction(old); // but not twice at once
    EXPECT_EQ(s->numberOfRunningActions(), 1);
    s->runAction(newcomer); // nor on a second node while it runs on the first
    EXPECT_EQ(s->numberOfRunningActions(), 1);
    frames(30);
    EXPECT_NEAR(s->position().x, 40, 1e-3);
    EXPECT_EQ(t->position().x, 70);
    EXPECT_EQ(t->numberOfRunningActions(), 0);
}

// Nodes destroyed from inside the walk: by their own callback (the node after them still steps in
// the same frame), and by the tidy-up after it, where letting go of a finished callback drops the
// last hold on a node (and its child) that the callback took out of the scene; their destructors
// come back into the manager as it tidies.
TEST_F(ActionsTest, NodesDestroyedDuringTheWalkOrTheTidyUpLeaveTheRestRunning) {
    bool goneSelf = false, goneHeld = false, goneChild = false;
    Probe* self = new Probe(&goneSelf);
    scene->addChild(self);
    self->runAction(act::forever(act::rotateBy(1, 10)));
    self->runAction(act::sequence({act::delay(0.1f), act::call([self] { self->removeFromParent(); })}));
    Ptr<Sprite> after = sprite();
    after->runAction(act::moveBy(1, {60, 0}));
    {
        Ptr<Node> held = make<Probe>(&goneHeld);
        scene->addChild(held);
        held->runAction(act::forever(act::rotateBy(1, 10)));
        Probe* child = new Probe(&goneChild);
        held->addChild(child);
        child->runAction(act::forever(act::rotateBy(1, 10)));
        after->runAction(act::sequence({act::delay(0.1f), act::call([held] { held->removeFromParent(); })}));
    }
    frames(5);
    EXPECT_FALSE(goneSelf || goneHeld || goneChild);
    frames(1);
    EXPECT_TRUE(goneSelf);
    EXPECT_TRUE(goneHeld);
    EXPECT_TRUE(goneChild);
    EXPECT_NEAR(after->position().x, 16, 1e-3); // stepped in that frame too
    EXPECT_EQ(after->numberOfRunningActions(), 1);
    Ptr<Sprite> next = sprite();
    next->runAction(act::moveBy(0.5f, {30, 0}));
    frames(30);
    EXPECT_EQ(next->position().x, 40);
    EXPECT_NEAR(after->position().x, 46, 1e-3);
}

TEST_F(ActionsTest, ReplacingTheSceneStopsItsActionsAndReleasesItsNodes) {
    bool gone = false;
    int calls = 0;
    Probe* p = new Probe(&gone);
    scene->addChild(p);
    p->runAction(act::forever(act::sequence({act::delay(0.1f), act::call([&] { ++calls; })})));
    frames(6);
    EXPECT_EQ(calls, 1);
    Director::instance().replaceScene(Scene::create());
    // The fixture's reference has to go as well; otherwise the old scene would live on, its child
    // with it, and `gone` would stay false.
    scene = nullptr;
    // Time for two more calls at one every six frames, had the old actions kept running.
    frames(12);
    EXPECT_TRUE(gone);
    EXPECT_EQ(calls, 1);
}

// ---- frame animation ---------------------------------------------------------------------------

// Any file decodes to a 2x3 image, so sprites get textures without real art.
class BlankCodec : public ImageCodec {
  public:
    // The path is ignored and the load succeeds whatever the file holds, so the files written by
    // the test need to exist but not to be images.
    bool load(const std::string&, Image& out) override {
        out.width = 2;
        out.height = 3;
        out.pixels.assign(2 * 3 * 4, 255);
        return true;
    }
    bool savePng(const std::string&, const Image&) override { return false; }
};

TEST_F(ActionsTest, AnimateShowsEachImageForItsTimeAndRestoresTheFirst) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "brio-animate";
    fs::create_directories(dir);
    const std::vector<std::string> names = {"anim_a.png", "anim_b.png", "anim_c.png"};
    for (const auto& n : names)
        std::ofstream(dir / n) << "x";
    std::ofstream(dir / "anim_rest.png") << "x";
    BlankCodec codec;
    // The codec is a local object installed for the whole program, so it has to be taken out again
    // before the test returns, as do the search paths.
    setImageCodec(&codec);
    FileUtils::instance().setSearchPaths({dir.string()});

    for (bool restore : {false, true}) {
        SCOPED_TRACE(restore);
        Ptr<Sprite> s = Sprite::create("anim_rest.png");
        scene->addChild(s);
        s->runAction(act::animate(names, 0.1f, restore));
        std::vector<std::string> shown;
        // Three images of 0.1 s last 18 frames. shown[i] is the image after frame i + 1, so the
        // changes fall at index 5 and 11 and the end at 17; two more frames check that the end
        // state holds.
        for (int i = 0; i < 20; ++i) {
            frames(1);
            shown.push_back(s->imageName());
        }
        EXPECT_EQ(shown[0], "anim_a.png");
        EXPECT_EQ(shown[4], "anim_a.png");
        EXPECT_EQ(shown[5], "anim_b.png"); // 0.1 s is exactly six frames
        EXPECT_EQ(shown[11], "anim_c.png");
        EXPECT_EQ(shown[16], "anim_c.png");
        // On its last frame the animation either brings back the image the sprite had before it
        // ran or leaves the last one showing.
        EXPECT_EQ(shown[17], restore ? "anim_rest.png" : "anim_c.png");
        EXPECT_EQ(s->numberOfRunningActions(), 0);
        s->removeFromParent();
    }
    // A missing frame keeps the image it had, and the animation still ends on time.
    Ptr<Sprite> s = Sprite::create("anim_rest.png");
    scene->addChild(s);
    // The restore argument is left out here. Ending on anim_a.png therefore shows two things: the
    // missing image changed nothing, and by default the earlier anim_rest.png is not brought back.
    s->runAction(act::animate({"anim_a.png", "no_such_frame.png"}, 0.1f));
    frames(12);
    EXPECT_EQ(s->imageName(), "anim_a.png");
    EXPECT_EQ(s->numberOfRunningActions(), 0);

    FileUtils::instance().setSearchPaths({});
    setImageCodec(nullptr);
}

} // namespace

// Many targets finishing at different moments while others arrive: the manager's list loses the
// finished ones without upsetting the order in which the rest run, and a target that arrives after
// a paused one was let go runs (the manager reuses the memory of let-go targets).
TEST_F(ActionsTest, TargetsComeAndGoWithoutUpsettingTheOrderOfTheRest) {
    std::vector<int> order;
    std::vector<Ptr<Sprite>> sprites;
    for (int i = 0; i < 40; ++i) {
        sprites.push_back(sprite());
        const float wait = (i % 2 ? 20 : 10) * kDt;
        sprites.back()->runAction(
            act::sequence({act::delay(wait), act::call([&order, i] { order.push_back(i); })}));
    }
    Ptr<Sprite> paused = sprite();
    paused->runAction(act::moveBy(5, {100, 0}));
    paused->pause();
    frames(10);
    ASSERT_EQ(order.size(), 20u);
    for (size_t k = 0; k < order.size(); ++k)
        EXPECT_EQ(order[k], int(2 * k));
    paused->stopAllActions();
    order.clear();
    frames(5);
    for (int i = 40; i < 50; ++i) {
        sprites.push_back(sprite());
        sprites.back()->runAction(
            act::sequence({act::delay(5 * kDt), act::call([&order, i] { order.push_back(i); })}));
    }
    frames(5); // frame 20: the odd ones, then the newcomers, in the order they came
    std::vector<int> expected;
    for (int i = 1; i < 40; i += 2)
        expected.push_back(i);
    for (int i = 40; i < 50; ++i)
        expected.push_back(i);
    EXPECT_EQ(order, expected);
    for (const auto& s : sprites)
        EXPECT_EQ(s->numberOfRunningActions(), 0);
}
