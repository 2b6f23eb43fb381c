// The web page: the game in a canvas, its frames driven by the browser's animation frame, the
// mouse and the fingers as the touch, Escape and the browser's back button as the back key, the
// store kept in IndexedDB, and the page's host activity around it.
#include "WebHost.h"

#include "app/StartHook.h"
#include "bridge/HostActivity.h"

#include "brio/audio.h"
#include "brio/director.h"
#include "brio/resources.h"
#include "brio/store.h"
#include "brio_sdl/audio.h"
#include "brio_sdl/platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Where the page keeps things: the art packages' files, and the folder that the page mounts on
// IndexedDB and fills from it before main runs.
constexpr const char* kArtDir = "/art";
constexpr const char* kDataDir = "/data";
constexpr const char* kStoreFile = "lumivale.store";
// The music the game starts at launch, before its file has come with the second art package.
constexpr const char* kLaunchMusic = "music.mp3";

struct Page {
    WebHost host;
    std::unique_ptr<brio::SdlPlatform> platform;
    double last = 0;    // ms, the previous animation frame
    double pending = 0; // seconds not yet stepped
    bool stopped = false;
};
Page* gPage = nullptr; // lives as long as the page

// Every flush is copied on to IndexedDB; the page runs one copy at a time and another after it
// when more flushes came meanwhile.
EM_JS(void, lumivale_page_sync_store, (), { Module.lumivaleSyncStore(); });
void storeFlushed(const std::string&) {
    lumivale_page_sync_store();
}

EM_JS(void, lumivale_page_frame, (double startMs, double endMs, int stepped),
      { Module.lumivaleFrame(startMs, endMs, stepped); });
EM_JS(void, lumivale_page_closed, (), { Module.lumivaleClosed(); });
EM_JS(int, lumivale_page_landscape, (), { return Module.lumivaleLandscape ? 1 : 0; });
// A mark on the page's timeline, where the browser test reads how the start is spent.
EM_JS(void, lumivale_page_mark, (const char* what), { performance.mark("lumivale-" + UTF8ToString(what)); });

// The sound device, opened once all the art is in rather than before the first frame: opening it
// is a good part of the start, and nothing can sound before, the files coming with the second
// package. The music the game asked for at launch plays now (paused if the game is), at the
// volumes it set meanwhile.
void openSound() {
    auto& audio = brio::Audio::instance();
    const brio::MusicState wanted = audio.musicState();
    const float musicVolume = audio.backgroundMusicVolume(), effectsVolume = audio.effectsVolume();
    audio.setBackend(std::make_unique<brio::SdlAudio>());
    audio.setEffectsVolume(effectsVolume);
    if (wanted == brio::MusicState::Stopped) return;
    audio.setBackgroundMusicVolume(musicVolume);
    audio.playBackgroundMusic(kLaunchMusic, true);
    if (wanted == brio::MusicState::Paused) audio.pauseBackgroundMusic();
}

// The game asked the process to end (the exit dialog's Yes): the loop stops and the page says
// so; a page cannot close its own tab.
void pageExit(int code) {
    (void)code;
    if (gPage) gPage->stopped = true;
    emscripten_cancel_main_loop();
    lumivale_page_closed();
}

// One animation frame: the events, then as many fixed 1/60 s steps as the time since the last
// frame holds (a few at most after the tab was hidden), drawing only the last.
void frame() {
    constexpr double kStep = 1.0 / 60;
    constexpr int kMaxCatchUp = 5;
    Page& p = *gPage;
    brio::Director& director = brio::Director::instance();
    const double start = emscripten_get_now();
    p.platform->pumpEvents();
    p.pending = std::min(p.pending + (start - p.last) / 1000.0, kMaxCatchUp * kStep);
    p.last = start;
    // A browser paints at its own rate, usually 60 Hz; a frame that comes early steps nothing
    // and the next makes up for it.
    const int steps = int((p.pending + 1e-4) / kStep);
    for (int i = 0; i < steps && !director.hasEnded(); ++i) {
        director.mainLoop(float(kStep), i == steps - 1);
        p.pending = std::max(0.0, p.pending - kStep);
    }
    if (director.hasEnded() && !p.stopped) pageExit(0);
    lumivale_page_frame(start, emscripten_get_now(), steps);
}

} // namespace

// The page's back button (history), and the tab hidden and shown again.
extern "C" {
EMSCRIPTEN_KEEPALIVE void lumivale_web_back() {
    if (!gPage || gPage->stopped) return;
    gPage->platform->input().key(brio::KeyCode::Back, true);
    gPage->platform->input().key(brio::KeyCode::Back, false);
}
// The second art package is in the file system: the loading screen may go on, and sound starts.
EMSCRIPTEN_KEEPALIVE void lumivale_web_art_arrived() {
    if (!gPage || gPage->stopped || gPage->host.artReady()) return;
    gPage->host.setArtReady();
    openSound();
}
EMSCRIPTEN_KEEPALIVE void lumivale_web_visible(int visible) {
    if (!gPage || gPage->stopped) return;
    brio::Application* app = brio::Application::instance();
    if (!app) return;
    if (visible) {
        gPage->last = emscripten_get_now(); // the hidden time is not played
        app->applicationWillEnterForeground();
    } else {
        gPage->platform->input().cancelTouch();
        app->applicationDidEnterBackground();
    }
}
}

int main() {
    lumivale_page_mark("main");
    gPage = new Page;
    auto& files = brio::FileUtils::instance();
    files.setWritablePath(kDataDir);
    files.setSearchPaths({kArtDir});
    brio::Store::instance().open(files.writablePath() + kStoreFile);
    brio::Store::instance().setOnFlushed(storeFlushed);

    lumivale_app_init(nullptr);
    brio::Application* app = brio::Application::instance();
    app->initGLContextAttrs();

    // The phone's shape: the canvas is the device's frame; the page scales it to the window.
    const bool landscape = lumivale_page_landscape() != 0;
    const int w = landscape ? 1024 : 768, h = landscape ? 768 : 1024;
    auto& director = brio::Director::instance();
    director.setView(std::make_unique<brio::View>("lumivale", brio::Size{float(w), float(h)}));

    brio::SdlPlatform::Options po;
    po.title = "Lumivale";
    po.width = w;
    po.height = h;
    po.renderDriver = "opengles2";
    // No text rasterizer: the game draws no text of its own (the engine's statistics overlay,
    // which would, is off), and the page writes its overlays in the typeface itself.
    gPage->platform = brio::SdlPlatform::create(po);
    if (!gPage->platform) {
        std::fprintf(stderr, "lumivale: no WebGL canvas\n");
        lumivale_page_closed();
        return 1;
    }
    // The sound device opens with the second art package (see openSound); until then the game's
    // sound requests are only recorded.
    setHostActivity(&gPage->host);
    setProcessExit(pageExit);

    app->applicationDidFinishLaunching();
    lumivale_page_mark("launched");
    gPage->last = emscripten_get_now();
    gPage->pending = 1.0 / 60; // the first frame steps at once
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
