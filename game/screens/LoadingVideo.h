// The waiting screen pushed over a scene whose locked item the player tapped: it looks like the
// loading screen, asks the host for a rewarded video, starts it once it is ready (or gives up after
// a time-out) and pops itself, so that the scene underneath goes on where it was.
#pragma once

#include "scenekit/SceneBase.h"
#include "screens/HostWait.h"
#include "screens/LoadingScreen.h"

#include <array>

class LoadingVideo : public GameScene<LoadingVideo> {
  public:
    LoadingVideo();
    const char* className() const override { return "LoadingVideo"; }

    // The scene to hand to pushScene: the layer is built first, the mode and the video flag are
    // stored after. Every caller passes (kPopBack, true).
    static brio::Ptr<brio::Scene> createScene(int returnMode, bool showVideo);
    bool init() override;
    // Every 0.1 s from 2.0 s on, until it starts the video or gives up.
    void removeLoadingVideo();

    // What returnMode says: pop back to the scene underneath, or not set yet.
    static constexpr int kPopBack = 1, kNoMode = 100;

    int returnMode = kNoMode;
    bool showVideo = false;      // a rewarded video is wanted
    bool videoRequested = false; // it has been requested from the host
    LoadingArt art;

  private:
    void returnToScene();

    HostWait wait_; // for the video
};
