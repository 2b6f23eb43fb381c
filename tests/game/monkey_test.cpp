// The monkey's own parts: its invariants must see each kind of fault they are there for, and its
// files must be valid scenarios that a seed makes again exactly.
#include "GameTestEnv.h"

#include "monkey/Monkey.h"
#include "screens/LoadingScreen.h"
#include "sim/Script.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

class MonkeyTest : public GameTestEnv {};

TEST_F(MonkeyTest, InvariantsSeeEachKindOfFault) {
    struct Case {
        const char* what;
        // Gets the running scene after its first frame and puts one fault into it, or none.
        std::function<void(brio::Scene*)> plant;
        const char* words; // part of what the invariant says ("" when it must hold)
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"a sound game", [](brio::Scene*) {}, ""},
        {"a part parked far away",
         [](brio::Scene* s) {
             // A far position is allowed as long as it is a number, since parts may be parked off
             // screen; this case guards against a false alarm.
             s->children().front()->setPosition({366000, 596});
         },
         ""},
        {"a node at no number",
         [nan](brio::Scene* s) {
             // One bad coordinate is enough, and the node's name must appear in the message so
             // that the fault can be found.
             auto n = brio::Node::create();
             n->setPosition({nan, 3});
             s->children().front()->addChild(n, 0, "lost");
         },
         "'lost' at (nan"},
        {"a node scaled beyond reason", [](brio::Scene* s) { s->children().front()->setScale(1e4f); },
         "at scale (10000"},
        {"two scenes, no video screen on top",
         [](brio::Scene*) { brio::Director::instance().pushScene(LoadingScreen::createScene(0, false)); },
         "2 scenes on the stack, LoadingScreen on top"},
        {"a damaged store file",
         [this](brio::Scene*) {
             // Overwrites the file behind the store's back, so only a check that reads the file
             // itself can notice.
             std::ofstream(storePath(), std::ios::trunc) << "brio-store 1\nb isFirstLoad 1 0\n";
         },
         "the store file is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new director and a newly flushed store, so a fault planted in one case
        // is not found in the next.
        brio::Director::resetInstance();
        useFrame(768, 1024);
        brio::Store::instance().setBool("isFirstLoad", true);
        ASSERT_TRUE(brio::Store::instance().flush());
        brio::Ptr<brio::Scene> scene = LoadingScreen::createScene(0, false);
        brio::Director::instance().runWithScene(scene);
        brio::Director::instance().mainLoop(kFrame);
        c.plant(scene.get());
        const std::string found = monkey::lineInvariant();
        if (*c.words)
            EXPECT_NE(found.find(c.words), std::string::npos) << found;
        else
            EXPECT_EQ(found, "");
    }
}

TEST_F(MonkeyTest, FilesAreScenariosThatTheSeedMakesAgain) {
    // The number is the id used by the goto line in the file, hence the search for 20 below.
    const std::vector<monkey::Screen> screens = {{0, "MainScreen"}, {20, "LevelScreen"}};
    long events = 0;
    const std::string a = monkey::generateFile(7, 3, 400, screens, &events);
    EXPECT_EQ(events, 400);
    // The same seed, file number and length give the same text, with or without the event count;
    // changing the seed or the file number alone gives another text.
    EXPECT_EQ(monkey::generateFile(7, 3, 400, screens), a);
    EXPECT_NE(monkey::generateFile(7, 4, 400, screens), a);
    EXPECT_NE(monkey::generateFile(8, 3, 400, screens), a);
    EXPECT_NE(a.find("goto 20\n"), std::string::npos) << "file 3 plays the second screen";
    sim::Script script;
    std::string error;
    // The text must also parse, so that a generated file can be replayed as an ordinary scenario.
    EXPECT_TRUE(sim::parseScript("monkey.scn", a, script, error)) << error;
}

// An item seen unlocked since the game launched and locked again is a fault, however it came
// about (a store file that lost the line, a seeding that wrote over it); one still locked is not.
TEST_F(MonkeyTest, AnUnlockedItemLockedAgainIsSeen) {
    useFrame(768, 1024);
    brio::Store& store = brio::Store::instance();
    store.setBool("isFirstLoad", true);
    store.setBool("HandSpa_2", false);
    store.setBool("MakeupView_5", true);
    ASSERT_TRUE(store.flush());
    brio::Director::instance().runWithScene(LoadingScreen::createScene(0, false));
    brio::Director::instance().mainLoop(kFrame);
    monkey::resetUnlockWatch();
    EXPECT_EQ(monkey::lineInvariant(), "");
    store.setBool("MakeupView_5", false); // unlocked by a video
    EXPECT_EQ(monkey::lineInvariant(), "");
    store.setBool("HandSpa_2", true);
    EXPECT_EQ(monkey::lineInvariant(), "HandSpa_2 was unlocked and is locked again");
    store.setBool("HandSpa_2", false);
    store.remove("MakeupView_5");
    EXPECT_EQ(monkey::lineInvariant(), "MakeupView_5 was unlocked and is locked again")
        << "absent reads as locked";
    monkey::resetUnlockWatch();
    store.setBool("MakeupView_5", true);
    EXPECT_EQ(monkey::lineInvariant(), "") << "a new game has seen nothing unlocked yet";
}
