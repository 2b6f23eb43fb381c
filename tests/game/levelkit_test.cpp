// The pieces the levels share, each in a small scene of its own: the tool panel, the page
// arrows, the steps and the checkpoints, with the null renderer (boxes and timing only).
#include "GameTestEnv.h"

#include "scenekit/Checkpoints.h"
#include "scenekit/Pager.h"
#include "scenekit/SceneBase.h"
#include "scenekit/SoakClock.h"
#include "scenekit/SoundThrottle.h"
#include "scenekit/Steps.h"
#include "scenekit/ToolPanel.h"
#include "scenekit/WashChain.h"
#include "scenekit/Washing.h"

#include <brio/particle.h>

namespace {

// Drives the shared level parts directly through their own calls, with almost no touch input, and
// checks what each has changed after a chosen stretch of game time. The fixture runs a fresh scene
// per test, which wires a panel, a step table and four checkpoints together. It waits until the
// scene's touch listener is on before the test body starts. Timing checks come in pairs, one just
// before a delay is due and one just after. The wash chain tests extend the same fixture, so they
// share its panel and checkpoints and must set up the base first.
constexpr brio::Size kItemSize{80, 80};

// The index in this table is the tool number used everywhere below. With boxes 80 wide and centres
// 200 apart, 120 units lie free between neighbours, so a point can hit one item at most.
const ToolEntry kKitTools[] = {
    {"KitPanelA.png", brio::Vec2{100, 60}, "KitUseA.png"},
    {"KitPanelB.png", brio::Vec2{300, 60}, "KitUseB.png"},
    {"KitPanelC.png", brio::Vec2{500, 60}, "KitUseC.png"},
};

// A level scene built from the kit's parts, as a level would hold them.
class KitScene : public GameScene<KitScene> {
  public:
    // The listener comes on 0.1 s after the scene asks for it, which is why the fixture lets time
    // pass before any test looks at touch.
    KitScene() : GameScene({.level = 3, .touchDelay = 0.1f, .touchScope = TouchScope::Listener}) {}
    const char* className() const override { return "KitScene"; }
    // The order matters: the arrows are children of the panel's bottom sprite, and the steps work
    // on the panel's items, so the panel has to be built first.
    bool init() override {
        if (!initScene()) return false;
        panel.build(*this, PanelLayout{}, kKitTools);
        // Sizes of their own, so that hits do not depend on which art is installed.
        panel.bottomPanel->setContentSize({768, 200});
        for (auto& item : panel.panelItems)
            item->setContentSize(kItemSize);
        for (auto& item : panel.useItems)
            item->setContentSize(kItemSize);

        // Loops over the addresses of the two members, so that one body creates each sprite and
        // stores it in its field.
        for (auto* arrow : {&previousArrow, &nextArrow}) {
            *arrow = createSprite(panel.bottomPanel, "Next.png", {}, 8, 1, 1);
            (*arrow)->setContentSize({60, 60});
        }
        // In the panel's space. The arrows are 60 high and the items 80, with centres at y 150 and
        // y 60: 90 apart, more than the 70 at which their boxes would meet, so an arrow tap never
        // lands on a tool.
        previousArrow->setPosition(50, 150);
        nextArrow->setPosition(700, 150);

        // All in one row, three 100 apart and the last far off at x 600, so a test can pick a box
        // that covers some of them and misses the others.
        const brio::Vec2 homes[] = {{100, 500}, {200, 500}, {300, 500}, {600, 500}};
        checkpoints.create(this, homes);
        for (auto& c : checkpoints.sprites)
            c->setContentSize({20, 20});

        // Step 0 offers tool 0 and shows tool 1 dimmed; step 1 offers tool 2 alone. There is no
        // third row, so finishing twice runs past the table. The first callback builds the next
        // step's panel, the second puts the tool in hand back.
        steps.attach(
            *this, panel,
            {{.items = {{0, kOpacityUsable}, {1, kOpacityDimmed}}}, {.items = {{2, kOpacityUsable}}}},
            [this] {
                // Counted so that a test can tell when the delay after a step ran out, and that it
                // ran out once.
                ++rebuilds;
                steps.offer();
            },
            [this] {
                ++putBacks;
                panel.putBack();
            });
        // Shows step 0 now; the callback above runs only when a step has ended. Tool 2 is not in
        // this step and so stands at scale 0.
        steps.offer();
        scheduleTouchRegister();
        return true;
    }

    ToolPanel panel;
    Pager pager;
    Steps steps;
    Checkpoints checkpoints;
    brio::Sprite* previousArrow = nullptr;
    brio::Sprite* nextArrow = nullptr;
    int rebuilds = 0;
    int putBacks = 0;
};

class LevelKit : public GameTestEnv {
  protected:
    void SetUp() override {
        GameTestEnv::SetUp();
        useFrame(768, 1024);
        brio::Director::instance().runWithScene(KitScene::createScene());
        // Twice the scene's touch delay of 0.1 s; with less, the checks that input is on could
        // fail for the wrong reason.
        advance(0.2); // listeners on
        scene = layerOf<KitScene>(brio::Director::instance().runningScene());
        // A fatal failure during set-up keeps the test body from running, so the LevelKit tests
        // may use the pointer unchecked.
        ASSERT_NE(scene, nullptr);
    }
    // Asks the dispatcher whether the scene's listener would get a touch, without sending one, so
    // looking at the input state cannot take a tool or turn a page.
    bool touchOn() const {
        return brio::Director::instance().events().wouldReceiveTouch(scene->touchListener.get());
    }
    // The layer point over the middle of panel item i.
    brio::Vec2 overItem(int i) const { return scene->panel.homeInLayer(i); }

    KitScene* scene = nullptr;
};

TEST_F(LevelKit, HitTestIsInThePanelsSpaceAndOnlyForUsableShownItems) {
    ToolPanel& panel = scene->panel;
    // The panel is centred on x 384 with its anchor at the bottom middle: its x 100 is layer x 100.
    EXPECT_FLOAT_EQ(overItem(0).x, 100);
    EXPECT_EQ(panel.itemAt(overItem(0)), 0);
    // The box reaches 40 to each side of its centre, so a point 60 to the right is 20 outside it.
    EXPECT_EQ(panel.itemAt(overItem(0) + brio::Vec2{60, 0}), kNoTool); // beside it

    // The three states come from step 0 as the scene offered it: tool 0 usable, tool 1 dimmed,
    // tool 2 absent.
    struct Case {
        const char* what;
        int item;
        int expected;
    } cases[] = {
        {"usable", 0, 0},
        {"dimmed (not yet offered)", 1, kNoTool},
        {"not in this step (scale 0)", 2, kNoTool},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panel.itemAt(overItem(c.item)), c.expected) << c.what;

    // Opacity is the only thing changed here, and it alone decides whether a shown item can be
    // hit.
    panel.setOpacity(1, kOpacityUsable);
    EXPECT_EQ(panel.itemAt(overItem(1)), 1);
    panel.setOpacity(1, kOpacityPressed);
    EXPECT_EQ(panel.itemAt(overItem(1)), kNoTool) << "a pressed item is not usable";
}

TEST_F(LevelKit, TakenToolFollowsAndGoesHomeWithItsDelays) {
    ToolPanel& panel = scene->panel;
    const brio::Vec2 home = overItem(0);
    panel.take(0, {400, 600});
    EXPECT_EQ(panel.currentTool, 0);
    // The item in the panel hides while its use image is carried, so the tool is never seen twice.
    EXPECT_EQ(panel.item(0)->opacity(), kOpacityHidden);
    EXPECT_EQ(panel.use(0)->position(), (brio::Vec2{400, 600}));
    panel.follow({420, 640});
    EXPECT_EQ(panel.use(0)->position(), (brio::Vec2{420, 640}));
    EXPECT_EQ(panel.use(0)->localZOrder(), 10);

    // At 60 frames a second, 0.49 s falls between frame 29 (0.4833 s) and frame 30 (0.5 s), so the
    // panel item comes back on frame 30, just as the flight ends.
    ASSERT_TRUE(panel.putBack({.fly = 0.5f, .reappear = 0.49f, .hold = 0.5f}));
    // The hand is empty at once, although the image is still on its way; code that asks for the
    // current tool must not take this to mean that the flight is over.
    EXPECT_EQ(panel.currentTool, kNoTool);
    EXPECT_FALSE(touchOn()) << "input is held off while the tool flies home";
    advance(0.25);
    const brio::Vec2 halfway = panel.use(0)->position();
    // The flight runs at an even speed: from x 420 to the home at x 100, half of the 0.5 s brings
    // it to 260.
    EXPECT_NEAR(halfway.x, (420 + home.x) / 2, 1.0f);
    EXPECT_EQ(panel.item(0)->opacity(), kOpacityHidden);
    advance(0.2167); // 0.4667 s: 28 frames, still short of 0.49
    EXPECT_EQ(panel.item(0)->opacity(), kOpacityHidden);
    advance(0.0333); // 0.5 s
    EXPECT_EQ(panel.item(0)->opacity(), kOpacityUsable);
    EXPECT_TRUE(touchOn());
    advance(0.05);
    EXPECT_EQ(panel.use(0)->position(), kParkingPosition);
    EXPECT_FALSE(panel.putBack()) << "an empty hand puts nothing back";
}

TEST_F(LevelKit, HandOverDimsOneToolAndLightsTheNextAfterItsDelay) {
    scene->panel.handOver(scene, 0.6f, 0, 1);
    advance(0.55);
    // Tool 1 was already dimmed by step 0, so this shows only that it is not lit before the 0.6 s
    // are up.
    EXPECT_EQ(scene->panel.item(1)->opacity(), kOpacityDimmed);
    advance(0.1);
    EXPECT_EQ(scene->panel.item(0)->opacity(), kOpacityDimmed);
    EXPECT_EQ(scene->panel.item(1)->opacity(), kOpacityUsable);
}

TEST_F(LevelKit, PagesWrapAroundOrStopWithTheArrowDimmed) {
    Pager& pager = scene->pager;
    brio::Sprite* prev = scene->previousArrow;
    brio::Sprite* next = scene->nextArrow;

    // Wrapping over seven pages numbered 0 to 6: one back from 0 gives 6, one on from 6 gives 0,
    // and neither arrow has an end at which to dim.
    pager.attach(prev, next, {.pages = 7, .ends = PageEnds::Wrap});
    EXPECT_EQ(pager.arrowAt(prev->position()), PageTurn::Previous);
    EXPECT_TRUE(pager.turn(PageTurn::Previous));
    EXPECT_EQ(pager.page, 6) << "from the first page back to the last";
    EXPECT_TRUE(pager.turn(PageTurn::Next));
    EXPECT_EQ(pager.page, 0) << "from the last page on to the first";
    EXPECT_EQ(prev->opacity(), kOpacityUsable);

    // Attaching again replaces the rules. On page 0 with fixed ends there is nothing before, so
    // the previous arrow goes off at once, without a turn.
    pager.attach(prev, next, {.pages = 4, .ends = PageEnds::Stop});
    EXPECT_EQ(prev->opacity(), kOpacityArrowOff);
    EXPECT_EQ(pager.arrowAt(prev->position()), PageTurn::None) << "a dimmed arrow does nothing";
    for (int p = 1; p <= 3; ++p) {
        // Checked before each turn, so the arrow must still be live on pages 0, 1 and 2; only the
        // turn to page 3, the last of four, switches it off.
        ASSERT_EQ(pager.arrowAt(next->position()), PageTurn::Next);
        pager.turn(PageTurn::Next);
        EXPECT_EQ(pager.page, p);
        EXPECT_EQ(prev->opacity(), kOpacityUsable);
    }
    EXPECT_EQ(next->opacity(), kOpacityArrowOff);
    EXPECT_EQ(pager.arrowAt(next->position()), PageTurn::None);

    // A panel whose page count follows its category keeps the page inside the new range.
    pager.setPageCount(2);
    // Page 3 does not exist among two pages, so it is pulled back to 1, the new last page, and the
    // next arrow stays off.
    EXPECT_EQ(pager.page, 1);
    EXPECT_EQ(next->opacity(), kOpacityArrowOff);
}

TEST_F(LevelKit, ArrowWaitingForItsBounceIgnoresASecondTap) {
    Pager& pager = scene->pager;
    pager.attach(scene->previousArrow, scene->nextArrow,
                 {.pages = 4, .ends = PageEnds::Stop, .ignoreWhileBouncing = true});
    const brio::Vec2 at = scene->nextArrow->position();
    pager.turn(pager.arrowAt(at));
    advance(0.2);
    // The refusal shows in the arrow lookup: halfway through the 0.4 s bounce it answers None, so
    // a level that turns by its answer stays where it is.
    EXPECT_EQ(pager.arrowAt(at), PageTurn::None);
    advance(0.25); // the bounce (0.2 s each way) is over
    EXPECT_EQ(pager.arrowAt(at), PageTurn::Next);
    EXPECT_EQ(pager.page, 1);
}

TEST_F(LevelKit, EndOfAStepSparklesPutsTheToolBackAndOffersTheNextAfterItsDelay) {
    Steps& steps = scene->steps;
    ToolPanel& panel = scene->panel;
    panel.take(0, {400, 600});
    // Counted after the tool is taken, so that nothing the taking does can pass for the sparkle.
    const size_t childrenBefore = scene->children().size();
    steps.finish({.hold = 1.0f, .delay = 1.0f});

    EXPECT_EQ(steps.step, 1) << "the step number moves on at once";
    EXPECT_EQ(panel.currentTool, kNoTool);
    EXPECT_EQ(scene->putBacks, 1) << "by the level's own put-back";
    int sparkles = 0;
    for (brio::Node* n : scene->children())
        if (dynamic_cast<brio::ParticleSystem*>(n)) ++sparkles;
    EXPECT_EQ(sparkles, 1);
    EXPECT_GT(scene->children().size(), childrenBefore);
    EXPECT_FALSE(touchOn());
    // The delay is 1 s: this stops 0.05 s short of it, and the next advance ends 0.05 s beyond.
    advance(0.95);
    EXPECT_EQ(scene->rebuilds, 0);
    EXPECT_EQ(panel.item(2)->scaleX(), 0) << "the next step's tool waits for the rebuild";
    advance(0.1);
    EXPECT_EQ(scene->rebuilds, 1);
    EXPECT_TRUE(touchOn());
    // The rebuild offers step 1, which lists tool 2 only, so the tool of the finished step shrinks
    // to nothing while tool 2 appears.
    EXPECT_EQ(panel.item(0)->scaleX(), 0);
    EXPECT_EQ(panel.item(2)->scaleX(), 1);
    EXPECT_EQ(panel.itemAt(overItem(2)), 2);

    // A step that ends with its panel at once, and no sparkle.
    steps.finish({.sparkle = false, .delay = 0});
    // A delay of 0 runs the rebuild inside the call itself; no time is advanced between the two
    // lines.
    EXPECT_EQ(scene->rebuilds, 2);
    EXPECT_EQ(panel.item(2)->scaleX(), 0) << "past the table the panel is empty";
}

TEST_F(LevelKit, CheckpointsAreMarkedOnceReachedAndResetToTheirHomes) {
    Checkpoints& cps = scene->checkpoints;
    EXPECT_FALSE(cps.allTagged(kCheckpointReached));
    // A box over the first two only.
    EXPECT_EQ(cps.mark(brio::Rect{90, 490, 120, 20}, kCheckpointReached), 2);
    // The box spans x 90 to 210 and y 490 to 510, which takes in the checkpoints at 100 and 200;
    // the third begins at 290.
    EXPECT_EQ(cps.at(0)->tag(), kCheckpointReached);
    EXPECT_EQ(cps.at(2)->tag(), kCheckpointFresh);
    EXPECT_FALSE(cps.allTagged(kCheckpointReached));
    // Only the ones the rule accepts are marked: a drop is not wetted twice.
    EXPECT_EQ(cps.mark(brio::Rect{0, 0, 768, 1024}, kCheckpointReached,
                       [](brio::Sprite& s) { return s.tag() != kCheckpointReached; }),
              2);
    EXPECT_TRUE(cps.allTagged(kCheckpointReached));

    // Turning one into a drop changes its tag, shows it and starts its trickle: 5 units down in
    // the first second, back home by the end of the next.
    cps.turnIntoDrop(1);
    EXPECT_EQ(cps.at(1)->tag(), kCheckpointWet);
    EXPECT_EQ(cps.at(1)->opacity(), kOpacityUsable);
    advance(1.0);
    EXPECT_NEAR(cps.at(1)->position().y, 495, 0.01f) << "the drop trickles down";
    advance(1.0);
    EXPECT_NEAR(cps.at(1)->position().y, 500, 0.01f) << "... and renews itself in place";

    // Moved away by hand, so that the reset has a wrong position to mend as well as the running
    // drop at index 1.
    cps.at(2)->setPosition(5, 5);
    cps.reset();
    for (int i = 0; i < cps.size(); ++i) {
        EXPECT_EQ(cps.at(i)->tag(), kCheckpointFresh) << i;
        EXPECT_EQ(cps.at(i)->opacity(), kOpacityHidden) << i;
        EXPECT_EQ(cps.at(i)->position(), cps.homes[size_t(i)]) << i;
        // Exactly one action: the drop's trickle must be gone, or it would go on moving the
        // checkpoint beside the new pulse.
        EXPECT_EQ(cps.at(i)->numberOfRunningActions(), 1) << i << ": the pulse";
    }
    EXPECT_TRUE(cps.noneWithOpacity(kOpacityUsable));
    // Even ones breathe faster than odd ones: after 0.3 s an even one is at its smallest, an odd
    // one half way there.
    advance(0.3);
    // An even one shrinks to 0.95 in 0.3 s. An odd one takes 0.6 s for the same way, so it has
    // lost 0.025 of its 0.05 by now.
    EXPECT_NEAR(cps.at(0)->scaleX(), 0.95f, 0.001f);
    EXPECT_NEAR(cps.at(3)->scaleX(), 0.975f, 0.001f);
}

TEST_F(LevelKit, TheShowerWetsWhatItsSprayFallsOnOnceAndTheTowelDriesOnlyShownDrops) {
    Checkpoints& cps = scene->checkpoints;
    brio::Ptr<brio::Sprite> cream = brio::Sprite::create("cream.png");
    cream->setOpacity(100);
    // The spray falls 100 left of and 25 below the shower's centre: over the first checkpoint only,
    // and the drop rinses a little of the cream off.
    const brio::Vec2 shower{200, 525};
    // The shower at (200, 525) sprays at (100, 500), the first checkpoint's home. The result is
    // the number of new drops, not of checkpoints under the spray.
    EXPECT_EQ(rinseUnder(cps, shower, cream.get()), 1);
    EXPECT_EQ(cps.at(0)->tag(), kCheckpointWet);
    EXPECT_EQ(cps.at(1)->tag(), kCheckpointFresh);
    EXPECT_LT(cream->opacity(), 100);
    // Kept to show that a spray which makes no new drop leaves the cream as it is.
    const uint8_t rinsed = cream->opacity();
    cps.at(0)->setContentSize({20, 20}); // this test has no art: the drop image gave no size
    EXPECT_EQ(rinseUnder(cps, shower, cream.get()), 0) << "a drop is not made twice";
    EXPECT_EQ(cream->opacity(), rinsed);
    EXPECT_EQ(rinseUnder(cps, shower, nullptr), 0) << "nothing to rinse is fine";

    // The towel rubs round its own middle: the drop goes; the second checkpoint is not shown, and
    // there is nothing to dry.
    EXPECT_EQ(dryUnder(cps, {100, 495}), 1);
    EXPECT_EQ(cps.at(0)->opacity(), kOpacityHidden);
    EXPECT_EQ(dryUnder(cps, {100, 495}), 0);
    EXPECT_EQ(dryUnder(cps, {200, 495}), 0);
    EXPECT_EQ(cps.at(1)->opacity(), kOpacityHidden);
}

} // namespace

namespace {

// A panel whose tools are selected by a tap and never carried (the salon's): no use items.
TEST_F(LevelKit, ToolsWithoutUseImagesHaveNoUseItemsAndCanStillBeTakenAndPutBack) {
    const ToolEntry tapped[] = {{"KitPanelA.png", brio::Vec2{100, 60}, ""},
                                {"KitPanelB.png", brio::Vec2{300, 60}, "KitUseB.png"}};
    // A second panel, separate from the scene's own, so its two tools do not disturb the step
    // table.
    ToolPanel panel;
    panel.build(*scene, PanelLayout{}, tapped);
    ASSERT_EQ(panel.size(), 2);
    // The list has a slot for each tool, null where there is no image. Code that walks it has to
    // check for null.
    ASSERT_EQ(panel.useItems.size(), 2u);
    EXPECT_EQ(panel.use(0), nullptr);
    EXPECT_NE(panel.use(1), nullptr) << "the list keeps its indexes";
    panel.take(0, {400, 600});
    // Taking and following must both work with no image to move; the current tool alone records
    // what is in hand.
    panel.follow({410, 600});
    EXPECT_EQ(panel.held(), nullptr);
    // True although nothing flies home: the answer says that a tool was in hand, not that an image
    // was moved.
    EXPECT_TRUE(panel.putBack(PutBack{.hold = 0}));
    EXPECT_EQ(panel.currentTool, kNoTool);
}

} // namespace

namespace {

// A tool of a finished step taken again before the next step's panel and doing its part once
// more must not end the next step too.
TEST_F(LevelKit, AStepEndsOnceUntilTheNextPanelIsOffered) {
    Steps& steps = scene->steps;
    steps.finish({.delay = 1.0f});
    advance(0.5);
    // Comes halfway through the first delay and must change nothing: neither the step number nor
    // the time of the rebuild.
    steps.finish({.delay = 1.0f});
    EXPECT_EQ(steps.step, 1);
    // Now at 1.05 s. Had the second finish started the delay afresh, the rebuild would not come
    // before 1.5 s and the count would still be 0.
    advance(0.55);
    EXPECT_EQ(scene->rebuilds, 1) << "one rebuild, at the first finish's delay";
    steps.finish({.delay = 0});
    EXPECT_EQ(steps.step, 2) << "once the panel is there, the step can end";
    EXPECT_EQ(scene->rebuilds, 2);
}

TEST_F(LevelKit, SoundThrottleStartsAtMostOncePerIntervalAndAtOnceAfterAReset) {
    SoundThrottle throttle;
    EXPECT_TRUE(throttle.play("towel RUB.mp3", rubInterval::kTowel));
    // 45 frames, just inside the interval; the two frames that follow carry it over the end.
    advance(0.75);
    EXPECT_FALSE(throttle.play("towel RUB.mp3", rubInterval::kTowel));
    advance(1.0 / 30); // 0.7833 s: the interval's last frame
    EXPECT_TRUE(throttle.play("towel RUB.mp3", rubInterval::kTowel));
    // A start that succeeds begins a new interval, so a call in the same frame is refused.
    EXPECT_FALSE(throttle.play("towel RUB.mp3", rubInterval::kTowel));
    throttle.reset();
    EXPECT_TRUE(throttle.play("towel RUB.mp3", rubInterval::kTowel));
    // Of the five calls three were granted: the first, the one after the interval and the one
    // after the reset.
    EXPECT_EQ(audio_->started("towel RUB.mp3"), 3);
}

TEST_F(LevelKit, SoakClockComesInTurnsGoesOutAndThenCallsBack) {
    SoakClock soak;
    // The parts add up to 4 s: waiting until 1.0, coming in until 1.5, turning until 3.5 and going
    // out until 4.0.
    const SoakClockLayout layout{.away = brio::Vec2{-137, 512},
                                 .shown = brio::Vec2{384, 512},
                                 .exitBy = brio::Vec2{-600, 0},
                                 .wait = 1.0f,
                                 .comeIn = 0.5f,
                                 .turn = 2.0f,
                                 .goOut = 0.5f};
    soak.create(scene, layout);
    EXPECT_EQ(soak.clock->name(), "clock");
    EXPECT_EQ(soak.clockHand->name(), "clockHand");
    int done = 0;
    soak.start([&] { ++done; });
    advance(0.9);
    EXPECT_EQ(soak.clock->position(), (brio::Vec2{-137, 512}));
    advance(0.7); // 1.6 s: in, the hand turning
    EXPECT_NEAR(soak.clock->position().x, 384, 0.5f);
    EXPECT_GT(soak.clockHand->rotation(), 0);
    EXPECT_EQ(done, 0);
    advance(2.45); // 4.05 s: out again
    EXPECT_EQ(done, 1);
    // The way out is counted from where the clock was shown, not from where it came from: it ends
    // at x -216, not at -137.
    EXPECT_NEAR(soak.clock->position().x, 384 - 600, 0.5f);
    // One full turn, and the hand is left at 360 rather than set back to 0.
    EXPECT_NEAR(soak.clockHand->rotation(), 360, 0.01f);
}

// The chain over the kit scene's panel (tools 0, 1, 2) and its four checkpoints.
class WashChainTest : public LevelKit {
  protected:
    // The values match the part numbers in the chain rows: 0 is rinsed by the shower, 1 is wiped
    // by the towel.
    enum Part : int { kRinsed, kWiped };
    void SetUp() override {
        LevelKit::SetUp();
        rinsed = createSprite(scene, "KitCream.png", {300, 500}, 0, 1, 1);
        wiped = createSprite(scene, "KitDust.png", {300, 500}, 0, 1, 1);
        spray.create(scene, 11, SprayLook::Fine);
        chain.attach(
            *scene, scene->panel, scene->checkpoints, sounds, spray,
            [this] {
                // Counts the chain's own put-backs. The spray is stopped here because the chain
                // leaves that to its level.
                ++putBacks;
                spray.stop();
                // With no hold of its own, so that the rest of the input seen after a link is the
                // chain's doing and not the panel's.
                scene->panel.putBack({.hold = 0});
            },
            [this](int part) { return std::vector<brio::Sprite*>{part == kRinsed ? rinsed : wiped}; });
        // Step 0 leaves tool 2 out at scale 0. The chain needs it as its towel, so it is put into
        // the panel by hand, dimmed until its turn.
        scene->panel.setOpacity(2, kOpacityDimmed);
        scene->panel.item(2)->setScale(1);
    }
    // Every checkpoint lies in one row at y 500, x 100..600.
    WashLink lather(const WashChainRow& row) {
        // The box covers y 450 to 550 over the full width, so a single move reaches all four
        // checkpoints and ends the first link.
        scene->panel.take(row.first, {350, 500});
        return chain.moved(row, row.first, {350, 500}, brio::Rect{0, 450, 768, 100});
    }
    WashLink rinseAll(const WashChainRow& row) {
        scene->panel.take(row.shower, {200, 525});
        WashLink last = WashLink::None;
        for (auto& spot : scene->checkpoints.sprites) {
            // The offset undoes the spray's own: 100 right and 25 up of a checkpoint puts the
            // water exactly on it. Only the last answer is returned, the one that can end the
            // link.
            last = chain.moved(row, row.shower, spot->position() + brio::Vec2{100, 25}, {});
            spot->setContentSize({20, 20}); // no art: the drop image gave no size
        }
        return last;
    }
    std::vector<WashLink> dryAll(const WashChainRow& row) {
        scene->panel.take(row.towel, {100, 500});
        std::vector<WashLink> links;
        // Collects an answer for each drop, so a test can see that the towel's link ends at the
        // last one and no sooner.
        for (const brio::Vec2& home : scene->checkpoints.homes)
            links.push_back(chain.moved(row, row.towel, home, {}));
        return links;
    }

    WashChain chain;
    SoundThrottle sounds;
    WaterSpray spray;
    brio::Sprite* rinsed = nullptr;
    brio::Sprite* wiped = nullptr;
    int putBacks = 0;
};

const WashChainRow kSoapChain{
    .first = 0, .shower = 1, .towel = 2, .how = FirstTool::Lather, .rinses = 0, .wipes = 1, .wipeStep = 20};

TEST_F(WashChainTest, EachLinkHandsOverToTheNextAfterItsDelayAndTheTowelEndsTheChain) {
    ToolPanel& panel = scene->panel;
    EXPECT_EQ(lather(kSoapChain), WashLink::First);
    EXPECT_TRUE(scene->checkpoints.allTagged(kCheckpointReached));
    EXPECT_EQ(audio_->started("cream put.mp3"), 1) << "one rub sound for the whole lather";
    EXPECT_EQ(putBacks, 1);
    EXPECT_FALSE(touchOn()) << "input rests after a link";
    // Waits on either side of the hand-over, which dims the tool just used and lights the next one
    // between 0.55 and 0.65 s.
    advance(0.55);
    EXPECT_EQ(panel.item(1)->opacity(), kOpacityDimmed);
    advance(0.1);
    EXPECT_EQ(panel.item(0)->opacity(), kOpacityDimmed);
    EXPECT_EQ(panel.item(1)->opacity(), kOpacityUsable);
    advance(0.4);
    // 1.05 s after the link: input comes back later than the next tool lights up.
    EXPECT_TRUE(touchOn());

    // Called by hand because the helpers take the tool straight from the panel, and it is this
    // call that starts the shower's sound.
    chain.taken(kSoapChain, 1, {200, 525});
    EXPECT_TRUE(audio_->playing("Shower.mp3"));
    // Made visible first, or finding it hidden at the end would prove nothing.
    rinsed->setOpacity(kOpacityUsable);
    EXPECT_EQ(rinseAll(kSoapChain), WashLink::Shower);
    EXPECT_EQ(rinsed->opacity(), kOpacityHidden) << "what the shower rinses is gone at its end";
    EXPECT_FALSE(audio_->playing("Shower.mp3"));
    EXPECT_EQ(putBacks, 2);
    advance(0.65);
    EXPECT_EQ(panel.item(2)->opacity(), kOpacityUsable);

    wiped->setOpacity(kOpacityUsable);
    const std::vector<WashLink> links = dryAll(kSoapChain);
    EXPECT_EQ(links,
              (std::vector<WashLink>{WashLink::None, WashLink::None, WashLink::None, WashLink::Towel}));
    EXPECT_EQ(wiped->opacity(), kOpacityHidden);
    EXPECT_EQ(putBacks, 2) << "the towel's end is the level's";
}

TEST_F(WashChainTest, TheTowelFadesWhatItWipesDropByDropAndAToolOutOfTheChainDoesNothing) {
    lather(kSoapChain);
    // No time passes between the links, so the towel is still dimmed; the chain goes by the tool
    // number and the checkpoints' state, not by the panel's look.
    rinseAll(kSoapChain);
    wiped->setOpacity(kOpacityUsable);
    scene->panel.take(2, {100, 500});
    EXPECT_EQ(chain.moved(kSoapChain, 2, scene->checkpoints.homes[0], {}), WashLink::None);
    // One drop dried takes one wipe step of 20 off; the second pass finds the drop hidden and
    // takes nothing.
    EXPECT_EQ(wiped->opacity(), kOpacityUsable - 20);
    EXPECT_EQ(chain.moved(kSoapChain, 2, scene->checkpoints.homes[0], {}), WashLink::None);
    EXPECT_EQ(wiped->opacity(), kOpacityUsable - 20) << "a dried drop is not wiped twice";
    // Tool 7 is none of the row's three, so even a box over the whole layer ends no link.
    EXPECT_EQ(chain.moved(kSoapChain, 7, {100, 500}, brio::Rect{0, 0, 768, 1024}), WashLink::None);
}

TEST_F(WashChainTest, ABrushMarksOnlyWhatItsStrokeReachesAndTheTableFindsEachToolsChain) {
    const WashChainRow brush{.first = 0, .shower = 1, .towel = 2, .how = FirstTool::Rub};
    scene->panel.take(0, {100, 500});
    // The stroke's box spans x 90 to 110 and reaches the first checkpoint only; with three still
    // fresh the link is not over.
    EXPECT_EQ(chain.moved(brush, 0, {100, 500}, brio::Rect{90, 490, 20, 20}), WashLink::None);
    EXPECT_EQ(scene->checkpoints.at(0)->tag(), kCheckpointReached);
    EXPECT_EQ(scene->checkpoints.at(0)->opacity(), kOpacityHidden) << "a stroke raises no bubble";
    EXPECT_EQ(scene->checkpoints.at(1)->tag(), kCheckpointFresh);

    const WashChainRow rows[] = {kSoapChain, {.first = 3, .shower = 4, .towel = 5}};
    // The rows are compared by address: the lookup returns a pointer into the table it was given,
    // or null for a tool in no row and for an empty hand. The table must therefore outlive the
    // result.
    struct Case {
        int tool;
        const WashChainRow* row;
    } cases[] = {{0, &rows[0]}, {2, &rows[0]}, {3, &rows[1]},
                 {5, &rows[1]}, {6, nullptr},  {kNoTool, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(chainOf(rows, c.tool), c.row) << "tool " << c.tool;
}

} // namespace
