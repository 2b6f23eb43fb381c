// The screen between any two screens: it animates, waits for a full-screen advertisement when one
// is wanted (at most until a time-out), then hands over to the target scene by its id.
#pragma once

#include "scenekit/SceneBase.h"
#include "scenekit/SceneId.h"
#include "screens/HostWait.h"

#include <array>
#include <string>
#include <vector>

// The picture of a waiting screen: the backdrop as `background`, the "Loading" text and three dots
// that appear one after the other, second by second, and vanish together every 4 s. The
// rewarded-video screen shows the same.
struct LoadingArt {
    brio::Sprite* loadingText = nullptr;
    std::array<brio::Sprite*, 3> loadingDots{};
};
LoadingArt addLoadingArt(SceneBase& layer);

class LoadingScreen : public GameScene<LoadingScreen> {
  public:
    LoadingScreen();
    const char* className() const override { return "LoadingScreen"; }

    // The scene to hand to replaceScene: the layer is built first, the target and the ad flag are
    // stored after.
    static brio::Ptr<brio::Scene> createScene(SceneId sceneId, bool showAd);
    // The same by the id's number (the scenario runner and the tests route by number).
    static brio::Ptr<brio::Scene> createScene(int sceneId, bool showAd);
    bool init() override;
    // Every 0.1 s from 2.0 s on, until it hands over.
    void removeLoadingScreen();

    // sceneId while no target is set.
    static constexpr int kNoTarget = 100;

    int sceneId = kNoTarget;  // the target, a SceneId's number
    bool showAd = false;      // a full-screen advertisement is wanted on the way
    bool adRequested = false; // it has been requested from the host
    LoadingArt art;

  private:
    void routeToTarget();
    // One step a frame of loading the target's art, so that the target is built from textures
    // already there and no frame carries much of it: decoded off the game thread, then made into
    // a texture here; what the decoder thread has not finished after a while is loaded here.
    void preloadStep(float dt);
    std::vector<std::string> preloadSteps_;
    size_t preloaded_ = 0;
    bool preloadListed_ = false;
    float preloadingFor_ = 0; // seconds since the steps were handed to the decoder thread

    HostWait wait_; // for the advertisement
};
