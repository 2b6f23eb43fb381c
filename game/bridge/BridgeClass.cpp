/*
 * Turns each game request into a named static call on the host and reads the answers from the
 * persistent store. A request returns nothing: the host's callbacks set a key to true later, on
 * their own thread, and the game polls that key through the check functions. Requests that wait
 * for an answer clear their keys before they call the host.
 */
#include "bridge/BridgeClass.h"

#include "bridge/HostActivity.h"
#include "core/Globals.h"
#include "core/PersistentKeys.h"

#include <brio/store.h>

namespace {

// The pointer is read once, so the host tested is the host called; with none set the request is
// dropped.
void callHost(const char* method) {
    if (HostActivity* host = hostActivity()) host->callStaticVoid(AppActivityClassName, method);
}

void writeStatus(const char* key, bool value) {
    auto& store = brio::Store::instance();
    store.setBool(key, value);
    store.flush();
}

// A key that was never written reads false, so a poll before the first request means "not ready".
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
    // Cleared before the call: afterwards, it could overwrite the true of a host that answers at
    // once.
    writeStatus(kFullScreenAdStatusKey, false);
    callHost("requestNewInterstitial");
}

bool BridgeClass::checkFullScreenAdStatus() {
    return readStatus(kFullScreenAdStatusKey);
}

void BridgeClass::showFullScreenAd() {
    callHost("ShowFullScreenAd");
}

void BridgeClass::requestRewardedVideo() {
    writeStatus(kRewardedVideoAdStatusKey, false);
    writeStatus(kVideoCompletedKey, false);
    callHost("requestNewRewardedVideo");
}

bool BridgeClass::checkRewardedVideoAdStatus() {
    return readStatus(kRewardedVideoAdStatusKey);
}

void BridgeClass::showRewardedVideo() {
    // Only showing a video clears this key; requesting one leaves it alone.
    writeStatus(kVideoClosedKey, false);
    writeStatus(kVideoCompletedKey, false);
    callHost("ShowRewardedVideo");
}

bool BridgeClass::checkRewardedVideoClosed() {
    return readStatus(kVideoClosedKey);
}

bool BridgeClass::checkRewardedVideoCompleted() {
    return readStatus(kVideoCompletedKey);
}

void BridgeClass::setRewardedVideoClosed() {
    writeStatus(kVideoClosedKey, true);
}

void BridgeClass::setRewardedVideoCompleted() {
    writeStatus(kVideoCompletedKey, true);
}

void BridgeClass::shareImage() {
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

void BridgeClass::unlockNotSaved() {
    callHost("unlockNotSaved");
}

bool BridgeClass::artReady() {
    HostActivity* host = hostActivity();
    // Without a host nothing would ever report the art as loaded, so the answer is true.
    return !host || host->artReady();
}
