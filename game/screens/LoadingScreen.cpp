#include "screens/LoadingScreen.h"

#include "bridge/BridgeClass.h"
#include "screens/SceneRouter.h"

#include <brio/action.h>
#include <brio/director.h>
#include <brio/resources.h>

namespace {

const char* const kCheckKey = "removeLoadingScreen";
const char* const kPreloadKey = "preloadTarget";
// How long the decoder thread has for a target's art before the loading screen loads the rest.
constexpr float kDecodeAheadSeconds = 1.0f;

// Each dot: hidden at the start of a 4 s cycle, shown after `shownAfter` seconds.
brio::Ptr<brio::Action> dotCycle(float shownAfter) {
    using namespace brio::act;
    return forever(sequence({fadeOut(0), delay(shownAfter), fadeIn(0), delay(4.0f - shownAfter)}));
}

} // namespace

LoadingArt addLoadingArt(SceneBase& layer) {
    // Shown between any two screens: its art stays, rather than being decoded again on the game
    // thread in the frame that leaves each screen.
    brio::TextureCache::instance().keep("loading");
    LoadingArt art;
    layer.background =
        named(createSprite(&layer, "LoadingScreen.png", screenCenter(), 0, 1, 1), "background");
    art.loadingText = named(
        createSprite(&layer, "LoadingText.png", LP(brio::Vec2{487, 256}, brio::Vec2{359, 341}), 0, 1, 1),
        "loadingText");
    const brio::Vec2 firstDot = LP(brio::Vec2{597, 247}, brio::Vec2{469, 332});
    for (int i = 0; i < 3; ++i) {
        brio::Sprite* dot =
            createSprite(&layer, "LoadingTextDot.png", firstDot + brio::Vec2{15.0f * i, 0}, 0, 1, 1);
        art.loadingDots[i] = named(dot, memberName("loadingDots", i));
        dot->runAction(dotCycle(float(i + 1)));
    }
    return art;
}

LoadingScreen::LoadingScreen()
    : GameScene({.level = 0, .touchDelay = 0, .touchScope = TouchScope::Listener}),
      // The request clears a status left over from an earlier screen before it is first read.
      wait_({BridgeClass::requestFullScreenAd, BridgeClass::checkFullScreenAdStatus,
             BridgeClass::showFullScreenAd},
            showAd, adRequested) {
    expose("sceneId", sceneId);
    expose("showAd", showAd);
    expose("adRequested", adRequested);
}

brio::Ptr<brio::Scene> LoadingScreen::createScene(SceneId sceneId, bool showAd) {
    return createScene(int(sceneId), showAd);
}

brio::Ptr<brio::Scene> LoadingScreen::createScene(int sceneId, bool showAd) {
    return createSceneWith([&](LoadingScreen& layer) {
        layer.sceneId = sceneId;
        layer.showAd = showAd;
    });
}

bool LoadingScreen::init() {
    if (!initScene()) return false;
    art = addLoadingArt(*this);

    adRequested = false;
    sceneId = kNoTarget;
    showAd = false;

    // No host, or a host that never answers: after 10 s the game goes on without an advertisement.
    // Never to a screen whose art has not arrived: the screen waits for it as long as it takes.
    wait_.start(
        this, kCheckKey, [this] { return sceneId != kNoTarget && BridgeClass::artReady(); },
        [this] { routeToTarget(); });
    schedule([this](float dt) { preloadStep(dt); }, kPreloadKey);
    return true;
}

void LoadingScreen::removeLoadingScreen() {
    wait_.check();
}

void LoadingScreen::preloadStep(float dt) {
    if (sceneId == kNoTarget || !BridgeClass::artReady()) return;
    auto& cache = brio::TextureCache::instance();
    if (!preloadListed_) {
        preloadListed_ = true;
        for (const std::string& family : artFamiliesFor(SceneId(sceneId)))
            for (std::string& step : cache.preloadSteps(family))
                preloadSteps_.push_back(std::move(step));
        // Decoded off the game thread; each frame then makes at most one texture of them.
        for (const std::string& step : preloadSteps_)
            cache.decodeAhead(step);
    }
    if (preloaded_ < preloadSteps_.size()) {
        // The screen stays for seconds, and the decoder thread is done long before the hand-over.
        // Where it is not (a slow machine, or the runner, whose frames take no time), the rest is
        // loaded a step a frame from here on, so that the hand-over is not left with all of it.
        preloadingFor_ += dt;
        if (preloadingFor_ >= kDecodeAheadSeconds)
            cache.preload(preloadSteps_[preloaded_++]);
        else if (cache.preloadIfDecoded(preloadSteps_[preloaded_]))
            ++preloaded_;
        return;
    }
    unschedule(kPreloadKey);
}

void LoadingScreen::routeToTarget() {
    // What the decoder thread has not finished yet is finished now, before the target is made: a
    // target's images take their places on its pages only when the pages are held, so the screen
    // is the same however fast the decoding went.
    auto& cache = brio::TextureCache::instance();
    for (; preloaded_ < preloadSteps_.size(); ++preloaded_)
        cache.preload(preloadSteps_[preloaded_]);
    BridgeClass::requestBannerAd();
    BridgeClass::showBannerAd();
    brio::Ptr<brio::Scene> target = createSceneFor(SceneId(sceneId));
    if (!target) {
        // A level that is not built yet: rather than a loading screen for ever (it takes no keys),
        // the player is back on the level map and the host says the level is coming.
        BridgeClass::levelComingSoon();
        target = createSceneFor(SceneId::LevelMap);
    }
    if (target) brio::Director::instance().replaceScene(target);
}
