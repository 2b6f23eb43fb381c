#include "brio/director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace brio;
using Phase = EventDispatcher::Phase;

namespace {

constexpr float kFrame = 1 / 60.f;

// A running scene with nodes that carry recording listeners. Every call lands in `calls` as
// "<name>:<phase>", e.g. "top:began".
class Events : public ::testing::Test {
  protected:
    void SetUp() override {
        Director::resetInstance();
        // Half the design resolution: touch points are converted before they reach a listener.
        auto view = std::make_unique<View>("test", Size{512, 384});
        view->setDesignResolution({1024, 768}, ResolutionPolicy::ExactFit);
        d().setView(std::move(view));
        scene = Scene::create();
        d().runWithScene(scene);
        d().mainLoop(kFrame);
    }
    void TearDown() override { Director::resetInstance(); }

    static Director& d() { return Director::instance(); }
    static EventDispatcher& events() { return Director::instance().events(); }

    Node* node(Node* parent, int z = 0) {
        Ptr<Node> n = Node::create();
        parent->addChild(n, z);
        return n;
    }

    // A touch listener on `n` that claims (or not) and records; swallows when asked.
    TouchListener* listen(Node* n, const std::string& name, bool claims = true, bool swallow = false) {
        Ptr<TouchListener> l = TouchListener::create();
        l->swallow = swallow;
        l->onBegan = [this, name, claims](Touch* t, Event*) {
            calls.push_back(name + ":began");
            lastLocation = t->location();
            return claims;
        };
        l->onMoved = [this, name](Touch* t, Event*) {
            calls.push_back(name + ":moved");
            lastLocation = t->location();
        };
        l->onEnded = [this, name](Touch*, Event*) { calls.push_back(name + ":ended"); };
        l->onCancelled = [this, name](Touch*, Event*) { calls.push_back(name + ":cancelled"); };
        events().addListener(l, n);
        return l;
    }

    // One finger in design units: down, one move, up.
    void tap(Vec2 at = {100, 100}) {
        const View* v = d().view();
        events().dispatchTouch(Phase::Began, v->designToView(at));
        events().dispatchTouch(Phase::Moved, v->designToView(at + Vec2{4, 4}));
        events().dispatchTouch(Phase::Ended, v->designToView(at + Vec2{4, 4}));
    }
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    Ptr<Scene> scene;
    std::vector<std::string> calls;
    Vec2 lastLocation;
};

using Calls = std::vector<std::string>;

} // namespace

TEST_F(Events, TheNodeDrawnOnTopIsAskedFirst) {
    Node* low = node(scene, 0);
    Node* high = node(scene, 5);
    Node* mid = node(scene, 1);
    Node* underLow = node(low, -1); // drawn before its parent
    Node* overLow = node(low, 3);   // after its parent, still below `mid`
    Node* raised = node(low, 0);
    raised->setGlobalZOrder(1); // drawn after everything of global z 0
    listen(low, "low");
    listen(high, "high");
    listen(mid, "mid");
    listen(underLow, "underLow");
    listen(overLow, "overLow");
    listen(raised, "raised");
    listen(scene, "scene");

    events().dispatchTouch(Phase::Began, {50, 50});
    EXPECT_EQ(take(), (Calls{"raised:began", "high:began", "mid:began", "overLow:began", "low:began",
                             "underLow:began", "scene:began"}));

    // Equal z: the later arrival is drawn later, so it is asked first.
    events().dispatchTouch(Phase::Ended, {50, 50});
    take();
    Node* twinA = node(scene, 7);
    Node* twinB = node(scene, 7);
    listen(twinA, "twinA");
    listen(twinB, "twinB");
    events().dispatchTouch(Phase::Began, {50, 50});
    const Calls c = take();
    ASSERT_GE(c.size(), 3u);
    EXPECT_EQ(c[1], "twinB:began");
    EXPECT_EQ(c[2], "twinA:began");
}

TEST_F(Events, ClaimingSwallowingAndPassingOn) {
    struct Case {
        const char* what;
        bool topClaims, topSwallows;
        Calls expected;
    };
    const Case cases[] = {
        {"not swallowing: both follow the whole touch",
         true,
         false,
         {"top:began", "bottom:began", "top:moved", "bottom:moved", "top:ended", "bottom:ended"}},
        {"swallowing: the one below never hears of it", true, true, {"top:began", "top:moved", "top:ended"}},
        {"declining: no moves or end for it, and nothing swallowed",
         false,
         true,
         {"top:began", "bottom:began", "bottom:moved", "bottom:ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        listen(node(scene, 0), "bottom");
        listen(node(scene, 1), "top", c.topClaims, c.topSwallows);
        tap();
        EXPECT_EQ(take(), c.expected);
    }
}

TEST_F(Events, TouchArrivesInDesignUnits) {
    listen(scene, "scene");
    events().dispatchTouch(Phase::Began, {128, 96}); // a quarter in from the left, the top
    EXPECT_EQ(lastLocation, Vec2(256, 576));
    events().dispatchTouch(Phase::Moved, {256, 384});
    EXPECT_EQ(lastLocation, Vec2(512, 0));
    events().dispatchTouch(Phase::Ended, {256, 384});
}

TEST_F(Events, DispatcherAndListenersSwitchOffAndOn) {
    TouchListener* a = listen(node(scene, 0), "a");
    listen(node(scene, 1), "b");
    Ptr<KeyListener> keys = KeyListener::create();
    std::vector<KeyCode> released;
    keys->onReleased = [&](KeyCode k, Event*) { released.push_back(k); };
    events().addListener(keys, scene);

    events().setEnabled(false);
    tap();
    events().dispatchKey(KeyCode::Back, false);
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(released.empty()) << "off means keys too";
    EXPECT_FALSE(events().wouldReceiveTouch(a));

    events().setEnabled(true);
    tap();
    EXPECT_EQ(take().size(), 6u);
    events().dispatchKey(KeyCode::Back, false);
    EXPECT_EQ(released, (std::vector<KeyCode>{KeyCode::Back}));

    // Switched off in the middle of a touch: its end is lost, and the next touch starts clean.
    const View* v = d().view();
    events().dispatchTouch(Phase::Began, v->designToView({10, 10}));
    events().setEnabled(false);
    events().dispatchTouch(Phase::Ended, v->designToView({10, 10}));
    events().setEnabled(true);
    take();
    tap();
    EXPECT_EQ(take(), (Calls{"b:began", "a:began", "b:moved", "a:moved", "b:ended", "a:ended"}));

    // Only one listener off: the other and the keys go on.
    a->setEnabled(false);
    EXPECT_FALSE(events().wouldReceiveTouch(a));
    tap();
    events().dispatchKey(KeyCode::Back, false);
    EXPECT_EQ(take(), (Calls{"b:began", "b:moved", "b:ended"}));
    EXPECT_EQ(released.size(), 2u);
    a->setEnabled(true);
    EXPECT_TRUE(events().wouldReceiveTouch(a));
}

TEST_F(Events, ListenersLeaveWithTheirNode) {
    Ptr<Node> leaving = Node::create();
    scene->addChild(leaving, 1);
    Node* staying = node(scene, 0);
    listen(leaving, "leaving");
    listen(staying, "staying");
    ASSERT_EQ(events().listenersFor(leaving).size(), 1u);

    leaving->removeFromParent(); // with cleanup
    EXPECT_TRUE(events().listenersFor(leaving).empty());
    scene->addChild(leaving, 1); // back in the scene: its listener is gone for good
    tap();
    EXPECT_EQ(take(), (Calls{"staying:began", "staying:moved", "staying:ended"}));

    // A node not running (not in the scene) receives nothing while its listener is kept.
    Ptr<Node> outside = Node::create();
    TouchListener* l = listen(outside, "outside");
    EXPECT_FALSE(events().wouldReceiveTouch(l));
    tap();
    EXPECT_EQ(take().size(), 3u);
    EXPECT_EQ(events().listenersFor(outside).size(), 1u);
}

TEST_F(Events, HandlersMayRemoveListenersAndNodesMidDispatch) {
    // The top listener takes its own node (and so itself) out of the scene when touched, and the
    // one below takes the bottom node's listener away: nothing dangles, the rest is delivered.
    Node* top = node(scene, 2);
    Node* middle = node(scene, 1);
    Node* bottom = node(scene, 0);
    TouchListener* bottomListener = listen(bottom, "bottom");
    Ptr<TouchListener> self = TouchListener::create();
    self->onBegan = [&, top](Touch*, Event*) {
        calls.push_back("top:began");
        top->removeFromParent();
        return true;
    };
    self->onEnded = [&](Touch*, Event*) { calls.push_back("top:ended"); };
    events().addListener(self, top);
    Ptr<TouchListener> remover = TouchListener::create();
    remover->onBegan = [&](Touch*, Event*) {
        calls.push_back("middle:began");
        events().removeListener(bottomListener);
        return true;
    };
    events().addListener(remover, middle);
    self = nullptr; // the dispatcher holds the only reference

    tap();
    EXPECT_EQ(take(), (Calls{"top:began", "middle:began"}));
    EXPECT_EQ(scene->children().size(), 2u);
}

TEST_F(Events, KeysGoTopFirstAndStopWhenAsked) {
    std::vector<std::string> order;
    auto keyListener = [&](Node* n, const std::string& name, bool stops) {
        Ptr<KeyListener> k = KeyListener::create();
        k->onPressed = [&order, name](KeyCode, Event*) { order.push_back(name + ":down"); };
        k->onReleased = [&order, name, stops](KeyCode, Event* e) {
            order.push_back(name + ":up");
            if (stops) e->stopPropagation();
        };
        events().addListener(k, n);
    };
    keyListener(node(scene, 0), "below", false);
    keyListener(node(scene, 1), "above", false);
    events().dispatchKey(KeyCode::Back, true);
    events().dispatchKey(KeyCode::Back, false);
    EXPECT_EQ(order, (std::vector<std::string>{"above:down", "below:down", "above:up", "below:up"}));

    order.clear();
    keyListener(node(scene, 2), "stopper", true);
    events().dispatchKey(KeyCode::Back, false);
    EXPECT_EQ(order, (std::vector<std::string>{"stopper:up"}));
}
