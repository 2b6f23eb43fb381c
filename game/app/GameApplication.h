// The one application object: the platform calls it at launch, on background and foreground.
#pragma once

#include <brio/director.h>
#include <brio/store.h>

#include <vector>

namespace brio {
class Store;
}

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

// The first launch's seeding: every lock key locked and "isFirstLoad" true, written in one go and
// flushed once, so that a kill or a full disk leaves either all of it or none. A lock key that is
// already there is left as it is: a store that lost only "isFirstLoad" keeps what the player
// unlocked.
void seedFirstLaunch(brio::Store& store);
// What that seeding writes (tools compare a store with a fresh install's).
std::vector<brio::Store::Entry> firstLaunchEntries();
