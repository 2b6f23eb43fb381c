// The desktop platform: window, renderer, events and the run loop.
#include "brio_sdl/platform.h"

#include "brio/resources.h"
#include "brio/stats_overlay.h"
#include "brio/text.h"
#include "brio_sdl/text.h"
#include "x11_watch.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brio {

namespace {

constexpr const char* kTag = "sdl-platform";

// The drivers SDL falls back to when there is no display: they open "windows" nobody sees.
bool showsNothing(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// The window as large as it was asked for, or smaller with the same proportions so that it fits
// the usable part of the screen (the title bar included).
void fitToDisplay(int& w, int& h) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    const double roomW = usable.w * 0.95, roomH = usable.h * 0.92;
    const double k = std::min({1.0, roomW / w, roomH / h});
    if (k >= 1.0) return;
    w = std::max(64, int(std::floor(w * k)));
    h = std::max(64, int(std::floor(h * k)));
}

// Environment variables set for a while and then put back as they were, for anything the
// process starts later.
class ScopedEnv {
  public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    void set(const char* name, const char* value) {
        const char* was = std::getenv(name);
        saved_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
        setenv(name, value, 1);
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// X11's own input method, which SDL opens with its video, reads the locale's whole table of
// compose sequences (thousands of lines, a character at a time): a tenth of the start. The game
// takes no typed text, so while SDL's video and the window come up the table is an empty file.
// Without a session bus to reach, the D-Bus library SDL uses would start one of its own, which
// would keep that setting for whatever it starts; it is told there is none for that while.
void quickVideoStart(ScopedEnv& env) {
    env.set("XCOMPOSEFILE", "/dev/null");
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) env.set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

} // namespace

void SdlPlatform::setDisplayLostHandler(void (*handler)()) {
    x11::setDisplayLostHandler(handler);
}

KeyCode keyForSdlKeycode(int32_t sdlKeycode) {
    switch (SDL_Keycode(sdlKeycode)) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
        return KeyCode::Back;
    case SDLK_F3:
        return KeyCode::F3;
    case SDLK_F9:
        return KeyCode::F9;
    case SDLK_MENU:
    case SDLK_APPLICATION:
        return KeyCode::Menu;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Enter;
    default:
        return KeyCode::Other;
    }
}

std::unique_ptr<SdlPlatform> SdlPlatform::create(const Options& options, SdlPlatformError* error) {
    std::unique_ptr<SdlPlatform> p(new SdlPlatform);
    SdlPlatformError e = SdlPlatformError::None;
    if (!p->init(options, e)) p.reset();
    if (error) *error = e;
    return p;
}

bool SdlPlatform::init(const Options& options, SdlPlatformError& error) {
    returnLargeBlocksToTheSystem();
    options_ = options;
    options_.width = std::max(1, options_.width);
    options_.height = std::max(1, options_.height);
    error = SdlPlatformError::NoWindow;
    setImageCodec(&codec_);
    TextureCache& cache = TextureCache::instance();
    for (const std::string& family : options_.firstArt)
        for (const std::string& step : cache.preloadSteps(family))
            cache.decodeAhead(step);
    std::optional<ScopedEnv> videoEnv(std::in_place);
    quickVideoStart(*videoEnv);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log(LogLevel::Error, kTag, std::string("cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    // Asked for by name (SDL_VIDEODRIVER=offscreen), a driver that shows nothing is what the
    // caller wants; fallen back to, it means that there is no display to show a window on.
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (showsNothing(SDL_GetCurrentVideoDriver()) && !(wanted && showsNothing(wanted))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        error = SdlPlatformError::NoDisplay;
        return false;
    }
    if (options_.fitToDisplay) fitToDisplay(options_.width, options_.height);
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    const Uint32 flags = SDL_WINDOW_SHOWN | (options_.resizable ? SDL_WINDOW_RESIZABLE : 0);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options_.width, options_.height, flags);
    videoEnv.reset();
    if (!window_) {
        log(LogLevel::Error, kTag, std::string("cannot open a window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    if (!options_.renderDriver.empty()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, options_.renderDriver.c_str());
    const Uint32 rflags = SDL_RENDERER_TARGETTEXTURE | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* r = SDL_CreateRenderer(window_, -1, rflags | SDL_RENDERER_ACCELERATED);
    if (!r) {
        log(LogLevel::Warn, kTag,
            std::string("no accelerated renderer, drawing in software: ") + SDL_GetError());
        r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!r) {
        log(LogLevel::Error, kTag, std::string("cannot create a renderer: ") + SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // After the window and its GL context: SDL sets handlers of its own while it makes them.
    x11::watchWindow(window_);
    if (options_.smoothScaling) SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SdlRenderDevice::Options o;
    o.width = options_.width;
    o.height = options_.height;
    o.smoothScaling = options_.smoothScaling;
    device_ = std::make_unique<SdlRenderDevice>(r, o);
    log(LogLevel::Info, kTag, "renderer: " + device_->rendererName());

    if (!options_.fontFile.empty()) {
        text_ = std::make_unique<SdlText>(options_.fontFile);
        if (text_->ok()) setTextRasterizer(text_.get());
    }
    Director& d = Director::instance();
    if (d.view())
        d.view()->setFrameSize(frameSize());
    else
        d.setView(std::make_unique<View>(options_.title, frameSize()));
    d.setRenderDevice(device_.get());
    if (options_.statsKey) installStatsOverlay(d);

    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    handleResize(ww, wh);
    if (options_.fullscreen) setFullscreen(true);

    onBackground = [] {
        if (Application* app = Application::instance()) app->applicationDidEnterBackground();
    };
    onForeground = [] {
        if (Application* app = Application::instance()) app->applicationWillEnterForeground();
    };
    error = SdlPlatformError::None;
    return true;
}

SdlPlatform::~SdlPlatform() {
    TextureCache::instance().stopDecoding(); // the decoder uses this platform's codec
    Director& d = Director::instance();
    if (d.renderer() && d.renderer()->device() == device_.get()) d.setRenderDevice(nullptr);
    clearTextCache();
    device_.reset(); // textures still held elsewhere are detached and draw nothing
    if (imageCodec() == &codec_) setImageCodec(nullptr);
    if (text_ && textRasterizer() == text_.get()) setTextRasterizer(nullptr);
    text_.reset();
    if (window_) SDL_DestroyWindow(window_);
    x11::settle();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlPlatform::setFullscreen(bool on) {
    if (on == fullscreen_ || !window_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log(LogLevel::Warn, kTag, std::string("cannot switch the whole screen: ") + SDL_GetError());
        return;
    }
    fullscreen_ = on;
    log(LogLevel::Info, kTag, on ? "the whole screen" : "back in the window");
    SDL_Renderer* r = device_->sdlRenderer();
    if (!on) {
        // Back to a window: the frame fills it again, as before.
        SDL_RenderSetLogicalSize(r, 0, 0);
        SDL_RenderSetScale(r, 1, 1);
        SDL_RenderSetViewport(r, nullptr);
    }
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    handleResize(ww, wh);
}

void SdlPlatform::handleResize(int w, int h) {
    if (w <= 0 || h <= 0) return;
    if (fullscreen_) {
        // The frame keeps its size and shape; SDL scales it into the middle of the screen, with
        // black bars, and gives mouse positions in the frame's pixels.
        SDL_Renderer* r = device_->sdlRenderer();
        SDL_RenderSetLogicalSize(r, options_.width, options_.height);
        float sx = 1, sy = 1;
        SDL_RenderGetScale(r, &sx, &sy);
        device_->setScreenScale(sx, sy);
        input_.setWindowSize(frameSize(), frameSize());
        return;
    }
    const bool changed = options_.resizable && (w != options_.width || h != options_.height);
    if (changed) {
        // The frame follows the window, as a phone's frame is its screen: the view stretches the
        // design over the new size and the screen is drawn at it.
        options_.width = w;
        options_.height = h;
        device_->setFrameSize(w, h);
        if (View* v = Director::instance().view()) v->setFrameSize(frameSize());
    }
    input_.setWindowSize({float(w), float(h)}, frameSize());
    int ow = w, oh = h;
    SDL_GetRendererOutputSize(device_->sdlRenderer(), &ow, &oh);
    device_->setScreenScale(float(ow) / float(options_.width), float(oh) / float(options_.height));
    if (changed && onResize) onResize(frameSize());
}

bool SdlPlatform::pumpEvents() {
    const bool one = options_.oneInputAFrame;
    if (backgroundDue_) {
        backgroundDue_ = false;
        if (onBackground) onBackground();
    }
    SDL_Event e;
    bool inputTaken = false; // with oneInputAFrame: this frame's one input event has gone in
    while (!(one && inputTaken) && SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                handleResize(e.window.data1, e.window.data2);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                if (!minimised_) {
                    minimised_ = true;
                    // A held finger is cancelled first. Read one event a frame, the cancel is
                    // this frame's event and the background comes before the next frame.
                    const bool held = input_.fingerDown();
                    input_.cancelTouch();
                    if (one && held) {
                        inputTaken = true;
                        backgroundDue_ = true;
                    } else if (onBackground) {
                        onBackground();
                    }
                }
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                if (minimised_) {
                    minimised_ = false;
                    if (onForeground) onForeground();
                }
                break;
            default:
                break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                input_.mouseDown({float(e.button.x), float(e.button.y)});
                inputTaken = true;
            }
            break;
        case SDL_MOUSEMOTION: {
            if (!input_.fingerDown()) break;
            // A run of moves in the queue is one move to the latest place.
            SDL_Event next;
            while (one && SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                   next.type == SDL_MOUSEMOTION)
                SDL_PollEvent(&e);
            input_.mouseMove({float(e.motion.x), float(e.motion.y)});
            inputTaken = true;
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && input_.fingerDown()) {
                input_.mouseUp({float(e.button.x), float(e.button.y)});
                inputTaken = true;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            const bool pressed = e.type == SDL_KEYDOWN;
            if (e.key.keysym.sym == SDLK_F11 && options_.fullscreenKey) {
                if (pressed) setFullscreen(!fullscreen_);
                break;
            }
            if (e.key.keysym.sym == SDLK_m && onMuteKey) {
                if (!pressed) onMuteKey();
                break;
            }
            const KeyCode k = keyForSdlKeycode(e.key.keysym.sym);
            if (k == KeyCode::F3 && pressed && options_.statsKey) {
                Director& d = Director::instance();
                d.setDisplayStats(!d.displayStats());
            }
            input_.key(k, pressed);
            inputTaken = k != KeyCode::Other && k != KeyCode::Unknown;
            break;
        }
        default:
            break;
        }
    }
    if (x11::windowLost()) {
        if (!quit_) log(LogLevel::Info, kTag, "the window was destroyed: quitting");
        quit_ = true;
    }
    return !quit_;
}

void SdlPlatform::run(Director& director) {
    FixedStep step(1.0 / 60, 5);
    const double freq = double(SDL_GetPerformanceFrequency());
    const bool one = options_.oneInputAFrame;
    while (!quit_ && !director.hasEnded()) {
        // One event a frame: the events are read right before each frame, and none in between.
        if (!one && !pumpEvents()) break;
        const int frames = step.due(double(SDL_GetPerformanceCounter()) / freq);
        for (int i = 0; i < frames && !director.hasEnded() && !quit_; ++i) {
            if (beforeInput) beforeInput();
            if (one && !pumpEvents()) break;
            if (frameStarts) frameStarts();
            const Uint64 t0 = SDL_GetPerformanceCounter();
            const bool drawn = i == frames - 1;
            director.mainLoop(float(step.step()), drawn);
            if (frameEnds) frameEnds(double(SDL_GetPerformanceCounter() - t0) * 1000.0 / freq, drawn);
            if (drawn) firstFrameShown();
        }
        // Without vsync (or while minimised) present does not wait: sleep the rest of the frame.
        if (frames == 0) SDL_Delay(Uint32(step.untilNext() * 1000.0));
    }
}

} // namespace brio
