/*
 * Checks what a level scene inherits: when touches begin to count, how the menu button, Next and
 * the back key lead to a loading screen, and how sounds, sprites, sparkles and the black band are
 * made. A probe scene is built from static settings, filled in before its creation, and notes the
 * touches its buttons leave over. The tests send touches and keys through the director's
 * dispatcher, step time with advance(), then look at the probe, the recorded audio and the next or
 * running scene. The static settings outlive a scene, so SetUp() puts them back before each test.
 */
#include "GameTestEnv.h"

#include "scenekit/LevelScene.h"
#include "screens/LoadingScreen.h"

#include <string>
#include <vector>

namespace {

// A level scene of the pattern, with handlers that note what reached them.
class ProbeScene : public GameScene<ProbeScene, LevelScene> {
  public:
    // The constructor reads this, since create() and createScene() are called without arguments.
    // It has to be set before the scene is made; a later change does not reach a scene that
    // already exists.
    static inline SceneTraits nextTraits{};
    static inline bool failInit = false;
    static inline bool adOnNext = true;

    ProbeScene() : GameScene(nextTraits) {}
    const char* className() const override { return "ProbeScene"; }
    bool init() override {
        // failInit is tested first, so a forced failure returns before initScene() has set
        // anything up.
        if (failInit || !initScene()) return false;
        addBackground("PhotoShootBkg3.png");
        addNavigationButtons();
        // Button sizes of their own, so hits do not depend on which art is installed.
        menuButton->setContentSize({90, 90});
        nextButton->setContentSize({90, 90});
        // Touches are not heard at once: touchListener stays null until the touchDelay of the
        // traits has passed, so a test must advance that long before it taps.
        scheduleTouchRegister();
        return true;
    }
    bool onTouchesBegan(brio::Touch*, brio::Event*) override {
        // A touch taken by the menu or Next button ends here and leaves no "began" in seen. That
        // absence is how the tests tell that the scene's own logic was not reached.
        if (handleMenuAndNext()) return true;
        seen.push_back("began");
        return true;
    }
    // Notes the end without asking the buttons, and keeps the point because touchPoint changes
    // with the next touch. A cancelled touch arrives here as well.
    void onTouchesEnded(brio::Touch*, brio::Event*) override {
        seen.push_back("ended");
        endedAt = touchPoint;
    }
    bool nextShowsAd() const override { return adOnNext; }
    // Makes the end of a level callable from a test, without playing one.
    void complete() { showLevelComplete(); }

    std::vector<std::string> seen;
    brio::Vec2 endedAt;
};

// Remembers the pitch, pan and gain of every effect started.
class EffectParamsAudio : public brio::RecordingAudio {
  public:
    struct Params {
        float pitch, pan, gain;
    };
    void playEffect(unsigned id, const std::string& name, const std::string& path, bool loop, float pitch,
                    float pan, float gain) override {
        // The base class is still called after the note is taken, so started(), playing() and the
        // effects list keep working with this backend in place.
        params.push_back({pitch, pan, gain});
        RecordingAudio::playEffect(id, name, path, loop, pitch, pan, gain);
    }
    std::vector<Params> params;
};

} // namespace

class SceneKitTest : public GameTestEnv {
  protected:
    void SetUp() override {
        GameTestEnv::SetUp();
        squeezeForTallScreens = true;
        useFrame(1024, 768);
        // Tests that start with these traits advance 2.0 s before their first touch, to get past
        // this delay.
        ProbeScene::nextTraits = {.level = 3, .touchDelay = 2.0f, .touchScope = TouchScope::Listener};
        ProbeScene::failInit = false;
        ProbeScene::adOnNext = true;
    }

    // The traits go in before createScene(), whose constructor call copies them, and one frame is
    // run so that the new scene is the running one when its layer is asked for. That frame also
    // counts towards the touch delay.
    ProbeScene* start(SceneTraits traits) {
        ProbeScene::nextTraits = traits;
        brio::Director::instance().runWithScene(ProbeScene::createScene());
        brio::Director::instance().mainLoop(kFrame);
        return layerOf<ProbeScene>(brio::Director::instance().runningScene());
    }

    // A finger event at a screen point in design units.
    void touch(brio::EventDispatcher::Phase phase, brio::Vec2 screen) {
        auto& d = brio::Director::instance();
        // The dispatcher is fed view coordinates, so the design point is converted first; tests
        // can then use the same numbers whatever the size of the view.
        d.events().dispatchTouch(phase, d.view()->designToView(screen));
    }
    void tap(brio::Vec2 screen) {
        touch(brio::EventDispatcher::Phase::Began, screen);
        // A frame passes between press and release, so each tap also moves running actions and
        // waits on by kFrame.
        brio::Director::instance().mainLoop(kFrame);
        touch(brio::EventDispatcher::Phase::Ended, screen);
    }
    // The box is taken in world space, so the squeeze of the layer is already in the point and a
    // tap there lands where the button is seen.
    static brio::Vec2 onScreen(brio::Node* n) { return n->worldBoundingBox().center(); }
    // The loading screen that has replaced the scene, or is about to.
    LoadingScreen* pendingLoadingScreen() {
        auto& d = brio::Director::instance();
        // A scene that has just been replaced is still the running one until the next frame, so
        // the waiting scene is looked at first. While the probe runs and nothing waits, the result
        // is null.
        return layerOf<LoadingScreen>(d.nextScene() ? d.nextScene() : d.runningScene());
    }
    bool touchReaches(ProbeScene* s) {
        // A listener that is not registered yet counts as unreachable. Asking the dispatcher
        // covers both scopes, whether the listener alone or the whole dispatcher is off.
        return s->touchListener && brio::Director::instance().events().wouldReceiveTouch(s->touchListener);
    }
};

TEST_F(SceneKitTest, TouchesBeforeRegistrationAreIgnored) {
    ProbeScene* scene = start({.level = 1, .touchDelay = 0.2f, .touchScope = TouchScope::Listener});
    ASSERT_NE(scene, nullptr);
    tap({300, 300});
    EXPECT_TRUE(scene->seen.empty());
    EXPECT_EQ(scene->touchListener, nullptr);

    advance(0.2);
    ASSERT_TRUE(touchReaches(scene));
    tap({300, 300});
    EXPECT_EQ(scene->seen, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(SceneKitTest, TouchPointIsInTheSqueezedLayersSpaceAndCancelEnds) {
    ProbeScene* scene = start(ProbeScene::nextTraits);
    advance(2.0);
    // The layer is squeezed to 0.8 horizontally about x = 512.
    touch(brio::EventDispatcher::Phase::Began, {612, 300});
    // The touch is 100 to the right of the axis on the screen, which is 100 / 0.8 = 125 in the
    // layer: x = 637. The move to 412 gives 387 in the same way, while y is not squeezed in
    // landscape.
    EXPECT_NEAR(scene->touchPoint.x, 512 + 100 / 0.8f, 0.01f);
    EXPECT_NEAR(scene->touchPoint.y, 300, 0.01f);
    touch(brio::EventDispatcher::Phase::Moved, {412, 200});
    EXPECT_NEAR(scene->touchPoint.x, 512 - 100 / 0.8f, 0.01f);
    // There is no separate note for a cancel: it must come through as "ended", or a drag would
    // stay open when the system takes the touch away. x = 512 lies on the axis, so the squeeze
    // leaves it alone.
    touch(brio::EventDispatcher::Phase::Cancelled, {512, 100});
    EXPECT_EQ(scene->seen, (std::vector<std::string>{"began", "ended"}));
    EXPECT_NEAR(scene->endedAt.x, 512, 0.01f);
    EXPECT_NEAR(scene->endedAt.y, 100, 0.01f);
}

TEST_F(SceneKitTest, HoldTouchOffRestartsItsWait) {
    for (TouchScope scope : {TouchScope::Listener, TouchScope::Dispatcher}) {
        SCOPED_TRACE(scope == TouchScope::Listener ? "listener" : "dispatcher");
        brio::Director::resetInstance();
        useFrame(1024, 768);
        ProbeScene* scene = start({.level = 2, .touchDelay = 0.1f, .touchScope = scope});
        advance(0.2);
        ASSERT_TRUE(touchReaches(scene));

        scene->holdTouchOff(1.0f);
        EXPECT_FALSE(touchReaches(scene));
        advance(0.5);
        // The second call, at 0.5 s, moves the end of the wait from 1.0 s to 1.5 s. The checks at
        // 1.0 and 1.45 s must therefore still find touch off, and the one at 1.55 s finds it on.
        scene->holdTouchOff(1.0f);
        advance(0.5); // 1.0 s after the first call
        EXPECT_FALSE(touchReaches(scene));
        advance(0.45);
        EXPECT_FALSE(touchReaches(scene));
        advance(0.1); // 1.55 s after the first call
        EXPECT_TRUE(touchReaches(scene));
        // With the dispatcher scope the wait switches off all events, so its end has to switch
        // them on again or keys would stay dead too.
        EXPECT_EQ(brio::Director::instance().events().isEnabled(), true);
    }
}

TEST_F(SceneKitTest, DisableTouchScopeDecidesWhetherTheBackKeyStillWorks) {
    struct Case {
        TouchScope scope;
        bool backKeyLeaves;
    };
    // Switching off the listener leaves keys alone, so Back still leaves; switching off the
    // dispatcher stops keys along with touches.
    for (const Case& c : {Case{TouchScope::Listener, true}, Case{TouchScope::Dispatcher, false}}) {
        brio::Director::resetInstance();
        useFrame(1024, 768);
        ProbeScene* scene = start({.level = 4, .touchDelay = 0.1f, .touchScope = c.scope});
        advance(0.2);
        scene->disableTouch();
        brio::Director::instance().events().dispatchKey(brio::KeyCode::Back, false);
        EXPECT_EQ(pendingLoadingScreen() != nullptr, c.backKeyLeaves);
        brio::Director::instance().events().setEnabled(true);
    }
}

TEST_F(SceneKitTest, MenuLeavesOnceForTheLevelMap) {
    ProbeScene* scene = start(ProbeScene::nextTraits);
    advance(2.0);
    tap(onScreen(scene->menuButton));
    // An opacity of 254 instead of 255 marks a scene that is being left. It looks the same on the
    // screen, and the menu tap, the Next tap and the back key all set it.
    EXPECT_EQ(scene->menuButton->opacity(), 254);
    EXPECT_EQ(audio_->started("buttonup.mp3"), 1);
    EXPECT_EQ(pendingLoadingScreen(), nullptr) << "the button shrinks and grows first";

    // While the scene is being left, neither the back key nor another tap does anything.
    brio::Director::instance().events().dispatchKey(brio::KeyCode::Back, false);
    tap(onScreen(scene->menuButton));
    EXPECT_EQ(pendingLoadingScreen(), nullptr);
    EXPECT_EQ(audio_->started("buttonup.mp3"), 1);
    EXPECT_EQ(std::count(scene->seen.begin(), scene->seen.end(), "began"), 0)
        << "the scene's own logic never ran";

    advance(0.2);
    // The button is near its smallest after 0.2 s and the loading screen comes within the next 0.2
    // s. The tolerance leaves room for the frames that tap() runs.
    EXPECT_NEAR(scene->menuButton->scale(), 0.9f, 0.02f);
    advance(0.2);
    LoadingScreen* loading = pendingLoadingScreen();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->sceneId, int(SceneId::LevelMap));
    EXPECT_TRUE(loading->showAd);
}

TEST_F(SceneKitTest, NextWorksOnlyOnceTheLevelIsComplete) {
    struct Case {
        int level;
        bool adOnNext;
        int next;
    };
    // The last case shows the wrap: after level 10 comes level 1, not 11.
    for (const Case& c : {Case{3, true, 4}, Case{7, false, 8}, Case{10, true, 1}}) {
        SCOPED_TRACE(c.level);
        brio::Director::resetInstance();
        useFrame(1024, 768);
        whichLevel = c.level;
        ProbeScene::adOnNext = c.adOnNext;
        ProbeScene* scene = start({.level = c.level, .touchDelay = 2.0f, .touchScope = TouchScope::Listener});
        advance(2.0);

        // Worked out once from the button's position, so the same point serves for the tap on the
        // hidden button and for the one after it has grown.
        const brio::Vec2 nextSpot = scene->toWorldSpace(scene->nextButton->position());
        tap(nextSpot);
        EXPECT_EQ(scene->menuButton->opacity(), 255) << "Next at scale 0 cannot be hit";
        EXPECT_EQ(scene->seen, (std::vector<std::string>{"began", "ended"}));

        scene->complete();
        EXPECT_NE(scene->childByName("phaseCompleteParticle"), nullptr);
        advance(0.2);
        EXPECT_NEAR(scene->nextButton->scale(), 0.9f, 0.02f);
        // At scale 0.9 the 90-unit button is 81 units wide in the layer, enough for a tap at its
        // middle to hit.
        tap(nextSpot);
        EXPECT_EQ(scene->menuButton->opacity(), 254);
        // The tap alone does not change the level; whichLevel has moved on by the time the loading
        // screen is there.
        EXPECT_EQ(whichLevel, c.level);
        advance(0.45);
        LoadingScreen* loading = pendingLoadingScreen();
        ASSERT_NE(loading, nullptr);
        EXPECT_EQ(whichLevel, c.next);
        EXPECT_EQ(loading->sceneId, c.next);
        EXPECT_EQ(loading->showAd, c.adOnNext);
    }
}

TEST_F(SceneKitTest, BackKeyInALevelLeavesForTheLevelMapOnce) {
    ProbeScene* scene = start(ProbeScene::nextTraits);
    advance(2.0);
    auto& events = brio::Director::instance().events();
    for (brio::KeyCode other : {brio::KeyCode::Menu, brio::KeyCode::Enter, brio::KeyCode::Space})
        events.dispatchKey(other, false);
    EXPECT_EQ(brio::Director::instance().nextScene(), nullptr);
    EXPECT_EQ(scene->menuButton->opacity(), 255);

    events.dispatchKey(brio::KeyCode::Back, false);
    EXPECT_EQ(scene->menuButton->opacity(), 254);
    // Unlike the menu button, the key leaves without waiting for an animation, so the new scene is
    // there with no frame run. It is kept to show that a second Back does not build another one.
    brio::Scene* leaving = brio::Director::instance().nextScene();
    LoadingScreen* loading = pendingLoadingScreen();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->sceneId, int(SceneId::LevelMap));
    EXPECT_TRUE(loading->showAd);
    events.dispatchKey(brio::KeyCode::Back, false);
    EXPECT_EQ(brio::Director::instance().nextScene(), leaving);
}

TEST_F(SceneKitTest, FailedInitGivesNoLayerAndAnEmptyScene) {
    ProbeScene::failInit = true;
    EXPECT_EQ(ProbeScene::create(), nullptr);
    // Even with no layer, createScene() returns a scene, so a caller cannot take a non-null scene
    // as proof that init() succeeded.
    brio::Ptr<brio::Scene> scene = ProbeScene::createScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->children().empty());
}

TEST_F(SceneKitTest, PlaySfxCutsThePreviousEffectOnly) {
    auto recorder = std::make_unique<EffectParamsAudio>();
    // Ownership moves to the audio object on the next line. Both raw pointers then look at that
    // one backend: audio_ for what was started, params for the values it was started with.
    EffectParamsAudio* params = recorder.get();
    brio::Audio::instance().setBackend(std::move(recorder));
    audio_ = params;
    const unsigned overlapping = playSound("Water.mp3");
    playSFX("Shower.mp3");
    const unsigned first = SFX;
    playSFX("Blower.mp3");
    EXPECT_NE(SFX, first);
    EXPECT_FALSE(audio_->playing("Shower.mp3"));
    EXPECT_TRUE(audio_->playing("Blower.mp3"));
    EXPECT_TRUE(audio_->playing("Water.mp3")) << "playSound is not tracked";

    const unsigned last = SFX;
    // An empty name acts as a plain stop: the last effect is cut, nothing is started, and SFX
    // keeps the old id.
    playSFX("");
    EXPECT_FALSE(audio_->playing("Blower.mp3"));
    EXPECT_EQ(audio_->started(""), 0);
    EXPECT_EQ(SFX, last);
    EXPECT_NE(overlapping, 0u);

    for (const auto& e : audio_->effects)
        EXPECT_FALSE(e.loop) << e.name;
    // Water, Shower and Blower make three; the empty name must not reach the backend.
    ASSERT_EQ(params->params.size(), 3u);
    for (const auto& p : params->params) {
        EXPECT_EQ(p.pitch, 1.0f);
        EXPECT_EQ(p.pan, 0.0f);
        EXPECT_EQ(p.gain, 1.0f);
    }
}

TEST_F(SceneKitTest, CreateSpriteAddsPlacesAndScalesEachAxis) {
    brio::Ptr<brio::Layer> layer = brio::Layer::create();
    brio::Sprite* s = createSprite(layer, "PhotoShootBkg3.png", {120, 340}, 7, 0.5f, 2.0f);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->parent(), layer.get());
    EXPECT_EQ(s->localZOrder(), 7);
    EXPECT_EQ(s->position(), brio::Vec2(120, 340));
    EXPECT_EQ(s->scaleX(), 0.5f);
    EXPECT_EQ(s->scaleY(), 2.0f);
    EXPECT_EQ(s->anchorPoint(), brio::Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->opacity(), 255);
    EXPECT_EQ(s->rotation(), 0.0f);

    // A missing picture still gives a placed sprite, so no scene ever holds a null member.
    brio::Sprite* missing = createSprite(layer, "NoSuchPicture.png", {5, 6}, 2, 1, 1);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->parent(), layer.get());
    EXPECT_EQ(missing->position(), brio::Vec2(5, 6));
}

TEST_F(SceneKitTest, SparklesAndTheirSounds) {
    struct Case {
        float w, h;
        brio::Vec2 showerAt;
    };
    // The shower sits at half the width and 120 above the top edge: 768 + 120 = 888 in landscape,
    // 1024 + 120 = 1144 in portrait.
    for (const Case& c : {Case{1024, 768, {512, 888}}, Case{768, 1024, {384, 1144}}}) {
        useFrame(c.w, c.h);
        brio::Ptr<brio::Layer> layer = brio::Layer::create();
        brio::ParticleSystem* shower = setParticle(layer, {10, 10}, true);
        ASSERT_NE(shower, nullptr);
        EXPECT_EQ(shower->parent(), layer.get());
        EXPECT_EQ(shower->localZOrder(), 1000);
        EXPECT_EQ(shower->position(), c.showerAt) << "the position argument is not used";
        EXPECT_EQ(shower->scaleY(), -1.0f);

        brio::ParticleSystem* burst = setParticle(layer, {10, 20}, false);
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->localZOrder(), 1000);
        EXPECT_EQ(burst->position(), brio::Vec2(10, 20));
        EXPECT_EQ(burst->scaleY(), 1.0f);
    }
    // One shower for each of the two frame sizes; the bursts play other sounds.
    EXPECT_EQ(audio_->started("Sparkle9.mp3"), 2);
    // Many small bursts draw each of the three sounds.
    brio::Ptr<brio::Layer> layer = brio::Layer::create();
    // The sounds are drawn at random, so the check that each one occurs rests on the number of
    // draws. If all three were equally likely, 60 draws would miss one less than once in a billion
    // runs.
    for (int i = 0; i < 60; ++i)
        setParticle(layer, {0, 0}, false);
    for (const char* s : {"Sparkle1.mp3", "Sparkle2.mp3", "Sparkle3.mp3"})
        EXPECT_GT(audio_->started(s), 0) << s;
    // The 60 bursts here and the two from the loop above make 62, so each burst plays exactly one
    // of the three sounds.
    EXPECT_EQ(audio_->started("Sparkle1.mp3") + audio_->started("Sparkle2.mp3") +
                  audio_->started("Sparkle3.mp3"),
              62);
}

TEST_F(SceneKitTest, BlackBandCoversWhatTheSqueezeUncovers) {
    struct Case {
        float w, h;
        bool tall;
        brio::Vec2 anchor, position;
    };
    // The anchor decides which way the band reaches from its position: at the top edge it hangs
    // down from y = 122, at the bottom edge it rises from 1149 or 902.
    const Case cases[] = {{1024, 768, true, {0.5f, 1.0f}, {512, 122}},
                          {768, 1024, true, {0.5f, 0.0f}, {384, 1149}},
                          {768, 1024, false, {0.5f, 0.0f}, {384, 902}}};
    for (const Case& c : cases) {
        useFrame(c.w, c.h);
        // The last case leaves this global false; SetUp() sets it to true again for the next test.
        squeezeForTallScreens = c.tall;
        brio::Ptr<brio::Layer> layer = brio::Layer::create();
        layer->init();
        brio::LayerColor* band = addBlackBand(layer);
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->parent(), layer.get());
        EXPECT_EQ(band->globalZOrder(), 10000);
        EXPECT_FALSE(band->ignoresAnchorForPosition());
        EXPECT_EQ(band->scaleX(), 2.0f);
        EXPECT_EQ(band->scaleY(), 2.0f);
        EXPECT_EQ(band->anchorPoint(), c.anchor);
        EXPECT_EQ(band->position(), c.position);
        EXPECT_EQ(band->color(), brio::Color3B({0, 0, 0}));
        EXPECT_EQ(band->opacity(), 255);
    }
}

TEST_F(SceneKitTest, OnScreenTheBandIsAStripAlongOneEdge) {
    // Landscape: everything below y = 122; portrait: everything above 919.6.
    ProbeScene* landscape = start(ProbeScene::nextTraits);
    // The landscape squeeze is horizontal, so the band's top edge keeps its layer height of 122 on
    // the screen.
    const brio::Rect l = landscape->childByName("blackPart")->worldBoundingBox();
    EXPECT_NEAR(l.maxY(), 122, 0.01f);
    EXPECT_LE(l.minX(), 0);
    EXPECT_GE(l.maxX(), 1024);

    brio::Director::resetInstance();
    useFrame(768, 1024);
    ProbeScene* portrait = start(ProbeScene::nextTraits);
    EXPECT_NEAR(portrait->scaleY(), 0.8f, 1e-6f);
    const brio::Rect p = portrait->childByName("blackPart")->worldBoundingBox();
    // In portrait the height is squeezed: the band's lower edge at 1149 becomes 0.8 * 1149 =
    // 919.2, and the layer's own offset adds the other 0.4.
    EXPECT_NEAR(p.minY(), 919.6f, 0.01f);
    EXPECT_LE(p.minX(), 0);
    EXPECT_GE(p.maxX(), 768);
}
