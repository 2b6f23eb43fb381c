#include "bridge/NativeCallbacks.h"

#include "bridge/BridgeClass.h"
#include "bridge/HostActivity.h"
#include "core/Globals.h"
#include "core/PersistentKeys.h"

#include <brio/director.h>
#include <brio/store.h>

// These run on the host's thread. The store takes writes from any thread, so each one only writes
// its key and flushes; the game sees the value at its next poll.

void callSetAppType(int type) {
    if (type == 1) isAmazonApp = true;
}

void callScaleMyView(float ratio) {
    auto& store = brio::Store::instance();
    store.setFloat(kAdScaleRatioKey, ratio);
    store.flush();
}

void callCheckFullScreenAdStatus() {
    auto& store = brio::Store::instance();
    store.setBool(kFullScreenAdStatusKey, true);
    store.flush();
}

void callCheckRewardedVideoAdStatus() {
    auto& store = brio::Store::instance();
    store.setBool(kRewardedVideoAdStatusKey, true);
    store.flush();
}

void callSetRewardedVideoCompleted(bool completed) {
    if (completed) BridgeClass::setRewardedVideoCompleted();
}

void callSetRewardedVideoClosed(bool closed) {
    if (closed) BridgeClass::setRewardedVideoClosed();
}

// Ending the engine from the host's thread would race with a frame being drawn, so the quit is
// handed to the game's thread and happens between two frames.
void callBackOnKeyBack() {
    brio::Director::instance().runOnGameThread([] {
        brio::Director::instance().end();
        processExit()(0);
    });
}
