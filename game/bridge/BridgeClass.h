// What the game asks of the host activity. Every call returns at once; answers come back through
// the native callbacks, which write the persistent status keys that the check functions read.
#pragma once

class BridgeClass {
  public:
    static void requestBannerAd();
    static void showBannerAd();

    static void requestFullScreenAd(); // "FullScreenAdStatus" false first
    static bool checkFullScreenAdStatus();
    static void showFullScreenAd();

    static void requestRewardedVideo(); // "RewardedVideoAdStatus", then "isVideoCompleted" false first
    static bool checkRewardedVideoAdStatus();
    static void showRewardedVideo(); // "isVideoClosed", then "isVideoCompleted" false first
    static bool checkRewardedVideoClosed();
    static bool checkRewardedVideoCompleted();
    static void setRewardedVideoClosed();
    static void setRewardedVideoCompleted();

    // Opens the host's share sheet for "imageNameToSave.png" (captureRunningScene saves it first).
    static void shareImage();
    static void moreApps();
    static void rateUs();
    static void exitGameAdPopup();
    // A screen led to a level that is not built yet: the host tells the player it is coming.
    static void levelComingSoon();
    // An unlock the store could not save (a full disk): the host tells the player.
    static void unlockNotSaved();
    // The host has all the art in (true without a host): until then the game stays on the
    // loading screen, whose own art comes first.
    static bool artReady();
};
