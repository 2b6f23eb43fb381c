// The desktop platform: a window, its render device, the SDL image codec and input turned into
// engine events, and the wall-clock run loop.
#pragma once

#include "brio/director.h"
#include "brio_sdl/image_codec.h"
#include "brio_sdl/input.h"
#include "brio_sdl/render_device.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace brio {

class SdlText;

// Why create() gave no platform.
enum class SdlPlatformError {
    None,
    // SDL came up only with a driver that shows nothing (offscreen or dummy) that nobody asked
    // for: the machine has no display.
    NoDisplay,
    NoWindow, // SDL, the window or the renderer failed (logged)
};

class SdlPlatform {
  public:
    struct Options {
        std::string title = "Lumivale";
        int width = 1024, height = 768; // the frame, in pixels
        // Shrink the window, keeping its proportions, until it fits the screen it opens on.
        bool fitToDisplay = false;
        // The frame follows the window's size when the player resizes it.
        bool resizable = false;
        // Textures are sampled smoothly (a window shows the design stretched); tests that
        // compare pixels keep the exact nearest sampling.
        bool smoothScaling = false;
        // The font the host overlays and the stats are drawn with ("" = no text).
        std::string fontFile;
        bool vsync = true;
        std::string renderDriver; // "" = SDL's choice (SDL_RENDER_DRIVER still applies)
        // F3 switches the director's stats display (and the overlay that draws it) on and off.
        bool statsKey = true;
        // At most one input event (a press, a release, the latest of a run of moves, a key)
        // reaches the game before each frame, and the events are read frame by frame, as a
        // scenario gives them: a play recorded this way replays exactly.
        bool oneInputAFrame = false;
        // F11 switches between the window and the whole screen, where the frame keeps its shape
        // between black bars.
        bool fullscreenKey = true;
        bool fullscreen = false; // starts on the whole screen
        // Art families (of the texture cache's atlas index) that the first screen shows: their
        // files are decoded on the cache's decoder thread while SDL's video, the window and the
        // GL driver come up, which take longer, so the first frame does not wait for them.
        std::vector<std::string> firstArt;
    };
    // nullptr (logged) when SDL, the window or the renderer cannot be brought up. Installs the
    // image codec and points the director's view and render device at this platform.
    static std::unique_ptr<SdlPlatform> create(const Options& options, SdlPlatformError* error = nullptr);
    ~SdlPlatform();

    SdlRenderDevice& device() { return *device_; }
    SdlImageCodec& codec() { return codec_; }
    InputRouter& input() { return input_; }
    SDL_Window* window() const { return window_; }
    Size frameSize() const { return {float(options_.width), float(options_.height)}; }

    // Called before each frame: first beforeInput (before the frame's input is read), then
    // frameStarts (right before the director's frame).
    std::function<void()> beforeInput, frameStarts;
    // Called after each of the director's frames with its wall time (update, and when `drawn`
    // draw and present), in milliseconds.
    std::function<void(double ms, bool drawn)> frameEnds;
    // Called with the new frame after the player resized the window.
    std::function<void(Size frame)> onResize;
    // Called when the window is minimised and restored. By default they call the application's
    // applicationDidEnterBackground / applicationWillEnterForeground.
    std::function<void()> onBackground, onForeground;

    // The frame on the whole screen (its shape kept, black bars beside it) or back in its window.
    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    // The M key, released: the host's mute.
    std::function<void()> onMuteKey;
    // The display went away under the app (its connection to the X server was lost): the last
    // chance to finish files before the process ends, with status 0.
    static void setDisplayLostHandler(void (*handler)());

    // Handles every pending event. false once quitting was asked for (window closed, SDL_QUIT).
    bool pumpEvents();
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    // Steps Director::mainLoop with a fixed 1/60 s from the wall clock (catching up at most a few
    // frames after a stall, drawing only the last) until the director has ended or quit is asked.
    void run(Director& director);

  private:
    SdlPlatform() = default;
    bool init(const Options& options, SdlPlatformError& error);
    void handleResize(int w, int h);
    Options options_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderDevice> device_;
    SdlImageCodec codec_;
    InputRouter input_;
    std::unique_ptr<SdlText> text_;
    bool quit_ = false;
    bool minimised_ = false;
    bool backgroundDue_ = false; // minimised with a finger down: the cancel went first
    bool fullscreen_ = false;
};

} // namespace brio
