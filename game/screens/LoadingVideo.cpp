#include "screens/LoadingVideo.h"

#include "bridge/BridgeClass.h"
#include "screens/LoadingScreen.h"

#include <brio/director.h>

namespace {

const char* const kCheckKey = "removeLoadingVideo";

} // namespace

LoadingVideo::LoadingVideo()
    : GameScene({.level = 0, .touchDelay = 0, .touchScope = TouchScope::Listener}),
      // The request clears a ready status and a reward left over from an earlier video before
      // either is read.
      wait_({BridgeClass::requestRewardedVideo, BridgeClass::checkRewardedVideoAdStatus,
             BridgeClass::showRewardedVideo},
            showVideo, videoRequested) {
    expose("returnMode", returnMode);
    expose("showVideo", showVideo);
    expose("videoRequested", videoRequested);
}

brio::Ptr<brio::Scene> LoadingVideo::createScene(int returnMode, bool showVideo) {
    return createSceneWith([&](LoadingVideo& layer) {
        layer.returnMode = returnMode;
        layer.showVideo = showVideo;
    });
}

bool LoadingVideo::init() {
    if (!initScene()) return false;
    art = addLoadingArt(*this);

    videoRequested = false;
    returnMode = kNoMode;
    showVideo = false;

    // No video, or a host that never answers: after 10 s the scene underneath gets its turn back.
    wait_.start(
        this, kCheckKey, [this] { return returnMode != kNoMode; }, [this] { returnToScene(); });
    return true;
}

void LoadingVideo::removeLoadingVideo() {
    wait_.check();
}

void LoadingVideo::returnToScene() {
    BridgeClass::requestBannerAd();
    BridgeClass::showBannerAd();
    if (returnMode == kPopBack) brio::Director::instance().popScene();
}
