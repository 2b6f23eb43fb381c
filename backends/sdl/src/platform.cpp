// The desktop platform: window, renderer, events and the run loop.
#include "brio_sdl/platform.h"

#include "brio/stats_overlay.h"

#include <SDL.h>

#include <algorithm>

namespace brio {

namespace {

constexpr const char* kTag = "sdl-platform";

} // namespace

KeyCode keyForSdlKeycode(int32_t sdlKeycode) {
    switch (SDL_Keycode(sdlKeycode)) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
        return KeyCode::Back;
    case SDLK_F3:
        return KeyCode::F3;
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

std::unique_ptr<SdlPlatform> SdlPlatform::create(const Options& options) {
    std::unique_ptr<SdlPlatform> p(new SdlPlatform);
    if (!p->init(options)) return nullptr;
    return p;
}

bool SdlPlatform::init(const Options& options) {
    returnLargeBlocksToTheSystem();
    options_ = options;
    options_.width = std::max(1, options_.width);
    options_.height = std::max(1, options_.height);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log(LogLevel::Error, kTag, std::string("cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    const Uint32 flags = SDL_WINDOW_SHOWN | (options_.resizable ? SDL_WINDOW_RESIZABLE : 0);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options_.width, options_.height, flags);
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
    SdlRenderDevice::Options o;
    o.width = options_.width;
    o.height = options_.height;
    device_ = std::make_unique<SdlRenderDevice>(r, o);
    log(LogLevel::Info, kTag, "renderer: " + device_->rendererName());

    setImageCodec(&codec_);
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

    onBackground = [] {
        if (Application* app = Application::instance()) app->applicationDidEnterBackground();
    };
    onForeground = [] {
        if (Application* app = Application::instance()) app->applicationWillEnterForeground();
    };
    return true;
}

SdlPlatform::~SdlPlatform() {
    Director& d = Director::instance();
    if (d.renderer() && d.renderer()->device() == device_.get()) d.setRenderDevice(nullptr);
    device_.reset(); // textures still held elsewhere are detached and draw nothing
    if (imageCodec() == &codec_) setImageCodec(nullptr);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlPlatform::handleResize(int w, int h) {
    if (w <= 0 || h <= 0) return;
    input_.setWindowSize({float(w), float(h)}, frameSize());
    int ow = w, oh = h;
    SDL_GetRendererOutputSize(device_->sdlRenderer(), &ow, &oh);
    device_->setScreenScale(float(ow) / float(options_.width), float(oh) / float(options_.height));
}

bool SdlPlatform::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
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
                input_.cancelTouch();
                if (!minimised_) {
                    minimised_ = true;
                    if (onBackground) onBackground();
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
            if (e.button.button == SDL_BUTTON_LEFT) input_.mouseDown({float(e.button.x), float(e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            input_.mouseMove({float(e.motion.x), float(e.motion.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) input_.mouseUp({float(e.button.x), float(e.button.y)});
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            const bool pressed = e.type == SDL_KEYDOWN;
            const KeyCode k = keyForSdlKeycode(e.key.keysym.sym);
            if (k == KeyCode::F3 && pressed && options_.statsKey) {
                Director& d = Director::instance();
                d.setDisplayStats(!d.displayStats());
            }
            input_.key(k, pressed);
            break;
        }
        default:
            break;
        }
    }
    return !quit_;
}

void SdlPlatform::run(Director& director) {
    constexpr double kStep = 1.0 / 60;
    constexpr int kMaxCatchUp = 5;
    const double freq = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double pending = kStep; // the first frame at once
    while (!quit_ && !director.hasEnded()) {
        if (!pumpEvents()) break;
        const Uint64 now = SDL_GetPerformanceCounter();
        pending = std::min(pending + double(now - last) / freq, kMaxCatchUp * kStep);
        last = now;
        const int frames = int(pending / kStep);
        for (int i = 0; i < frames && !director.hasEnded(); ++i) {
            director.mainLoop(float(kStep), i == frames - 1);
            pending -= kStep;
        }
        // Without vsync (or while minimised) present does not wait: sleep the rest of the frame.
        if (frames == 0) SDL_Delay(Uint32(std::max(0.0, (kStep - pending) * 1000.0)));
    }
}

} // namespace brio
