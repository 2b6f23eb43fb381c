#include "screens/LoadingVideo.h"

#include "bridge/BridgeClass.h"
#include "screens/LoadingScreen.h"

#include <brio/action.h>
#include <brio/director.h>

namespace {

const char* const kCheckKey = "removeLoadingVideo";
const char* const kTimeOutKey = "timeOut";

} // namespace

LoadingVideo::LoadingVideo() : GameScene({.level = 0, .touchDelay = 0, .touchScope = TouchScope::Listener}) {
    expose("returnMode", returnMode);
    expose("showVideo", showVideo);
    expose("videoRequested", videoRequested);
}

brio::Ptr<brio::Scene> LoadingVideo::createScene(int returnMode, bool showVideo) {
    brio::Ptr<brio::Scene> scene = brio::Scene::create();
    if (brio::Ptr<LoadingVideo> layer = create()) {
        scene->addChild(layer);
        layer->returnMode = returnMode;
        layer->showVideo = showVideo;
    }
    return scene;
}

bool LoadingVideo::init() {
    if (!initScene()) return false;
    const LoadingArt art = addLoadingArt(*this);
    loadingText = art.loadingText;
    loadingDots = art.loadingDots;

    videoRequested = false;
    returnMode = 100;
    showVideo = false;

    schedule([this](float) { removeLoadingVideo(); }, kCheckKey, 0.1f, -1, 2.0f);
    // No video, or a host that never answers: after 10 s the scene underneath gets its turn back.
    // Scheduled like the check (not as an action) so that a check in the same frame runs first and
    // still sees a video reported just before the time-out, as the loading screen does.
    scheduleOnce(
        [this](float) {
            showVideo = false;
            videoRequested = false;
        },
        kTimeOutKey, 10.0f);
    return true;
}

void LoadingVideo::removeLoadingVideo() {
    if (returnMode == 100) return;
    if (!videoRequested && showVideo) {
        videoRequested = true;
        // Clears a ready status and a reward left over from an earlier video before either is read.
        BridgeClass::requestRewardedVideo();
    }
    if (!BridgeClass::checkRewardedVideoAdStatus() && videoRequested) return;

    unschedule(kCheckKey);
    if (showVideo) BridgeClass::showRewardedVideo();
    runAction(brio::act::sequence({brio::act::delay(1.0f), brio::act::call([this] { returnToScene(); })}));
}

void LoadingVideo::returnToScene() {
    BridgeClass::requestBannerAd();
    BridgeClass::showBannerAd();
    if (returnMode == 1) brio::Director::instance().popScene();
}
