#include "bridge/BridgeClass.h"

#include "app/Globals.h"
#include "bridge/HostActivity.h"
#include "scenekit/Helpers.h"

#include <brio/director.h>
#include <brio/render_target.h>
#include <brio/store.h>

#include <string>

namespace {

void callHost(const char* method) {
    if (HostActivity* host = hostActivity()) host->callStaticVoid(AppActivityClassName, method);
}

void writeStatus(const char* key, bool value) {
    auto& store = brio::Store::instance();
    store.setBool(key, value);
    store.flush();
}

bool readStatus(const char* key) {
    return brio::Store::instance().getBool(key, false);
}

} // namespace

void BridgeClass::requestBannerAd() {
    callHost("requestBannerAd");
}

void BridgeClass::showBannerAd() {
    callHost("showBannerAd");
}

void BridgeClass::requestFullScreenAd() {
    writeStatus("FullScreenAdStatus", false);
    callHost("requestNewInterstitial");
}

bool BridgeClass::checkFullScreenAdStatus() {
    return readStatus("FullScreenAdStatus");
}

void BridgeClass::showFullScreenAd() {
    callHost("ShowFullScreenAd");
}

void BridgeClass::requestRewardedVideo() {
    writeStatus("RewardedVideoAdStatus", false);
    writeStatus("isVideoCompleted", false);
    callHost("requestNewRewardedVideo");
}

bool BridgeClass::checkRewardedVideoAdStatus() {
    return readStatus("RewardedVideoAdStatus");
}

void BridgeClass::showRewardedVideo() {
    writeStatus("isVideoClosed", false);
    writeStatus("isVideoCompleted", false);
    callHost("ShowRewardedVideo");
}

bool BridgeClass::checkRewardedVideoClosed() {
    return readStatus("isVideoClosed");
}

bool BridgeClass::checkRewardedVideoCompleted() {
    return readStatus("isVideoCompleted");
}

void BridgeClass::setRewardedVideoClosed() {
    writeStatus("isVideoClosed", true);
}

void BridgeClass::setRewardedVideoCompleted() {
    writeStatus("isVideoCompleted", true);
}

void BridgeClass::shareImage() {
    auto& director = brio::Director::instance();
    const brio::Size size = designSize();
    brio::Ptr<brio::RenderTarget> target = brio::RenderTarget::create(int(size.width), int(size.height));
    if (target) {
        target->setPosition(screenCenter());
        // The capture is taken without the layers' vertical squeeze of the running scene.
        brio::Scene* scene = director.runningScene();
        const float scaleY = scene ? scene->scaleY() : 1.0f;
        if (scene) scene->setScaleY(1.0f);
        if (brio::Renderer* renderer = director.renderer()) renderer->flush();
        target->begin();
        if (scene) target->drawNode(scene);
        target->end();
        if (brio::Renderer* renderer = director.renderer()) renderer->flush();
        if (scene) scene->setScaleY(scaleY);

        const std::string path = brio::FileUtils::instance().writablePath() + "imageNameToSave.png";
        target->savePng(path);
        brio::log(brio::LogLevel::Debug, "share", path);
    }
    callHost("openShare");
}

void BridgeClass::moreApps() {
    callHost("moreApps");
}

void BridgeClass::rateUs() {
    callHost("RateUs");
}

void BridgeClass::exitGameAdPopup() {
    callHost("exitGameAdPopup");
}

void BridgeClass::levelComingSoon() {
    callHost("levelComingSoon");
}
