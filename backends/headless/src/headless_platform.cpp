// The headless platform.
#include "brio_headless/headless_platform.h"

#include "brio/resources.h"
#include "brio_sdl/render_device.h"

#include <SDL.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define BRIO_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRIO_LSAN 1
#endif
#endif
#ifdef BRIO_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace brio {

namespace {

constexpr const char* kTag = "headless";

// Mesa's GL drivers keep allocations for the life of the process (made on first use, in
// drawing as well as in start-up) that the leak checker of a sanitizer build would report. They
// are not ours: while a GL renderer is up, this thread's allocations are not tracked.
void untrackGlDriver(bool on) {
#ifdef BRIO_LSAN
    if (on)
        __lsan_disable();
    else
        __lsan_enable();
#else
    (void)on;
#endif
}
bool g_untracked = false;

SDL_Window* g_window = nullptr; // one headless platform at a time

} // namespace

HeadlessPlatform::HeadlessPlatform(Options options) : options_(std::move(options)) {
    returnLargeBlocksToTheSystem();
    // Nothing here reads SDL's events, so SDL's own Ctrl-C and SIGTERM handlers would only turn
    // those signals into quit events that nobody sees: the process keeps its default handling.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Director& d = Director::instance();
    const Size frame = frameSize();
    if (d.view())
        d.view()->setFrameSize(frame);
    else
        d.setView(std::make_unique<View>("headless", frame));
    TextureCache::instance().clear(); // textures of an earlier device
    setImageCodec(&codec_);
    Audio::instance().setBackend(std::make_unique<RecordingAudio>());

    if (options_.render) {
        if (const char* env = std::getenv("BRIO_RENDER_DRIVER"); env && *env) options_.renderDriver = env;
        // Forced over the environment: a test run from a desktop session must stay off the display.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        // The software renderer draws into the window's own surface, not through a GL texture.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_RENDER_BATCHING, "1", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            logOnce("headless video", LogLevel::Warn, kTag,
                    std::string("no offscreen video, the renderer stays off: ") + SDL_GetError());
        } else {
            sdlVideo_ = true;
            const bool software = options_.renderDriver.empty() || options_.renderDriver == "software";
            SDL_Renderer* r = nullptr;
            if (!software) {
                untrackGlDriver(true);
                g_untracked = true;
            }
            {
                g_window = SDL_CreateWindow("headless", 0, 0, options_.width, options_.height,
                                            SDL_WINDOW_HIDDEN | (software ? 0 : SDL_WINDOW_OPENGL));
                if (g_window) {
                    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER,
                                            software ? "software" : options_.renderDriver.c_str(),
                                            SDL_HINT_OVERRIDE);
                    r = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_TARGETTEXTURE);
                    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
                }
            }
            if (!r) {
                logOnce("headless renderer " + options_.renderDriver, LogLevel::Warn, kTag,
                        "no '" + options_.renderDriver +
                            "' renderer, the renderer stays off: " + SDL_GetError());
                if (g_window) SDL_DestroyWindow(g_window);
                g_window = nullptr;
            } else {
                SdlRenderDevice::Options o;
                o.width = options_.width;
                o.height = options_.height;
                o.screenTexture = true; // readable at any time, never the window's swapped buffer
                o.smoothScaling = options_.smoothScaling;
                auto dev = std::make_unique<SdlRenderDevice>(r, o);
                sdlDevice_ = dev.get();
                device_ = std::move(dev);
            }
        }
    } else {
        SDL_Init(0); // images decode without any subsystem
    }
    if (!device_) device_ = makeNullDevice(options_.width, options_.height);
    d.setRenderDevice(device_.get());
}

HeadlessPlatform::~HeadlessPlatform() {
    // The game goes first, while its textures' device is still there.
    Director::resetInstance();
    TextureCache::instance().clear();
    Audio::instance().setBackend(nullptr);
    if (imageCodec() == &codec_) setImageCodec(nullptr);
    device_.reset();
    sdlDevice_ = nullptr;
    if (g_window) SDL_DestroyWindow(g_window);
    g_window = nullptr;
    if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (options_.render) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        SDL_ResetHint(SDL_HINT_RENDER_BATCHING);
    }
    if (g_untracked) untrackGlDriver(false);
    g_untracked = false;
}

const std::string& HeadlessPlatform::rendererName() const {
    static const std::string kNull = "null";
    return sdlDevice_ ? sdlDevice_->rendererName() : kNull;
}

RecordingAudio* HeadlessPlatform::audio() const {
    return dynamic_cast<RecordingAudio*>(Audio::instance().backend());
}

void HeadlessPlatform::step(int frames, bool draw) {
    for (int i = 0; i < frames; ++i)
        Director::instance().mainLoop(kFrameDt, draw);
}

Image HeadlessPlatform::readScreen() {
    Image img;
    Texture* previous = device_->target();
    device_->setTarget(nullptr);
    device_->readPixels(img);
    device_->setTarget(previous);
    return img;
}

} // namespace brio
