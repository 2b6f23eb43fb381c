// The headless platform: no window and a simulated clock of exactly 1/60 s a frame. The renderer
// is off (a null device of the frame size) or, on demand, SDL's offscreen video driver with a
// real SDL renderer, so that frames and render targets can be read back without a display.
// Audio is a RecordingAudio, images are decoded with SDL_image.
//
// One platform at a time; a second may be made after the first is gone (a second game in the
// same process). Its destructor resets the director and drops the cached textures.
#pragma once

#include "brio/audio.h"
#include "brio/director.h"
#include "brio/render.h"
#include "brio_sdl/image_codec.h"

#include <memory>
#include <string>

namespace brio {

class SdlRenderDevice;

class HeadlessPlatform {
  public:
    struct Options {
        int width = 1024, height = 768; // the frame, in pixels
        bool render = false;            // true: SDL's offscreen driver and a real renderer
        // The SDL render driver for render mode: "software" (the default: exact and the same on
        // every machine), "opengl" or "opengles2" (through EGL, when the machine has it).
        // BRIO_RENDER_DRIVER in the environment overrides it.
        std::string renderDriver = "software";
        // Textures drawn at another size are filtered (linear), as the desktop window draws them.
        bool smoothScaling = false;
    };
    explicit HeadlessPlatform(Options options);
    HeadlessPlatform() : HeadlessPlatform(Options{}) {}
    ~HeadlessPlatform();
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    // Whether frames are really drawn (render mode came up; otherwise the renderer is off and this
    // is logged once).
    bool rendering() const { return sdlDevice_ != nullptr; }
    const std::string& rendererName() const; // "null" when the renderer is off
    RenderDevice& device() { return *device_; }
    SdlRenderDevice* sdlDevice() const { return sdlDevice_; }
    ImageCodec& codec() { return codec_; }
    // The recorder installed as the audio backend (nullptr if someone replaced it since).
    RecordingAudio* audio() const;
    Size frameSize() const { return {float(options_.width), float(options_.height)}; }

    // n frames of Director::mainLoop(1/60.f, draw).
    void step(int frames = 1, bool draw = true);
    static constexpr float kFrameDt = 1.0f / 60;
    // The screen as last drawn (transparent when the renderer is off).
    Image readScreen();

  private:
    Options options_;
    std::unique_ptr<RenderDevice> device_;
    SdlRenderDevice* sdlDevice_ = nullptr;
    SdlImageCodec codec_;
    bool sdlVideo_ = false;
};

} // namespace brio
