// The one application object: the platform calls it at launch, on background and foreground.
#pragma once

#include <brio/director.h>

class GameApplication : public brio::Application {
  public:
    GameApplication();
    ~GameApplication() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;
};

// The volume the audio is turned down to while the app is in the background or the sound is off:
// the smallest positive normal float, silent to the ear but never a hard zero.
inline constexpr float kNearSilentVolume = 1.17549435e-38f;
