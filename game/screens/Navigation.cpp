/*
 * Reaches other screens through a waiting screen, which replaces the running scene or, for a
 * video, is pushed over it.
 */
#include "scenekit/Navigation.h"

#include "screens/LoadingScreen.h"
#include "screens/LoadingVideo.h"

#include <brio/director.h>

void goToScene(SceneId id, bool showAd) {
    brio::Director::instance().replaceScene(LoadingScreen::createScene(id, showAd));
}

void pushRewardedVideoScreen() {
    brio::Director::instance().pushScene(LoadingVideo::createScene(LoadingVideo::kPopBack, true));
}
