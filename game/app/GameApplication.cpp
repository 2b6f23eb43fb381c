#include "app/GameApplication.h"

#include "core/Globals.h"
#include "core/PersistentKeys.h"
#include "screens/LoadingScreen.h"
#include "screens/SceneRouter.h"

#include <brio/audio.h>
#include <brio/store.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Used only when no platform has set a view with the device frame before launch.
constexpr brio::Size kFallbackFrame{768, 1024};

} // namespace

// A fresh install starts with these items locked; each is freed by watching a rewarded video.
std::vector<brio::Store::Entry> firstLaunchEntries() {
    std::vector<brio::Store::Entry> entries;
    for (int n = 1; n <= maxLockCount(); ++n)
        for (const ScreenRow& row : screenRows()) {
            if (!row.locks) continue;
            const LockedSceneKeys& keys = lockedSceneKeys(*row.locks);
            if (n > keys.count) continue;
            char key[32];
            std::snprintf(key, sizeof key, keys.keyFormat, n);
            entries.push_back({key, 'b', 1, true});
        }
    entries.push_back({kFirstLoadKey, 'b', 1, false});
    return entries;
}

void seedFirstLaunch(brio::Store& store) {
    store.setAll(firstLaunchEntries());
    store.flush();
}

GameApplication::GameApplication() = default;

GameApplication::~GameApplication() {
    brio::Audio::instance().end();
}

void GameApplication::initGLContextAttrs() {
    brio::GLContextAttrs attrs;
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    attrs.samples = 0;
    brio::Application::setGLContextAttrs(attrs);
}

bool GameApplication::applicationDidFinishLaunching() {
    auto& director = brio::Director::instance();
    if (!director.view()) director.setView(std::make_unique<brio::View>("lumivale", kFallbackFrame));

    squeezeForTallScreens = true;

    // The engine draws in 2D only, so there is no projection to choose.
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0f / 60);

    brio::View* view = director.view();
    const brio::Size frame = view->frameSize();
    const brio::Size design = frame.width > frame.height ? brio::Size(1024, 768) : brio::Size(768, 1024);
    view->setDesignResolution(design, brio::ResolutionPolicy::ExactFit);

    auto& store = brio::Store::instance();
    if (!store.getBool(kFirstLoadKey)) seedFirstLaunch(store);
    store.setFloat(kAdScaleRatioKey, 1.0f);
    store.flush();

    brio::Audio::instance().playBackgroundMusic("music.mp3", true);

    director.runWithScene(LoadingScreen::createScene(SceneId::MainMenu, false));
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    brio::Director::instance().pause();
    // A paused app may be ended without another word: what was flushed is on disk first.
    brio::Store::instance().waitForWriter();
    auto& audio = brio::Audio::instance();
    audio.pauseBackgroundMusic();
    audio.pauseAllEffects();
    audio.setBackgroundMusicVolume(kNearSilentVolume);
    audio.setEffectsVolume(kNearSilentVolume);
}

void GameApplication::applicationWillEnterForeground() {
    brio::Director::instance().resume();
    auto& audio = brio::Audio::instance();
    audio.resumeBackgroundMusic();
    audio.resumeAllEffects();
    // With Music at another value both volumes stay at kNearSilentVolume, although playback has
    // resumed.
    if (Music == 1) {
        audio.setBackgroundMusicVolume(1.0f);
        audio.setEffectsVolume(1.0f);
    }
}
