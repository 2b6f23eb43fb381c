// Text through SDL_ttf.
#include "brio_sdl/text.h"

#include "brio_sdl/image_codec.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>

namespace brio {

namespace {
// Measures and draws single lines of UTF-8 text at a requested pixel height. The constructor opens
// the font once to learn how points relate to pixels. Afterwards measure() and rasterize() both go
// through font(), which converts the height to points and keeps opened sizes in a cache. If setup
// fails, ok_ stays false and both calls return false.
constexpr const char* kTag = "text";
constexpr int kProbePoints = 100;
constexpr size_t kMaxSizes = 24;
} // namespace

SdlText::SdlText(std::string fontFile) : file_(std::move(fontFile)) {
    if (TTF_Init() != 0) {
        log(LogLevel::Warn, kTag, std::string("no text: cannot start SDL_ttf: ") + TTF_GetError());
        return;
    }
    ttf_ = true;
    TTF_Font* probe = file_.empty() ? nullptr : TTF_OpenFont(file_.c_str(), kProbePoints);
    if (!probe) {
        log(LogLevel::Warn, kTag, "no text: cannot open the font '" + file_ + "': " + TTF_GetError());
        return;
    }
    const int h = TTF_FontHeight(probe);
    TTF_CloseFont(probe);
    if (h <= 0) {
        log(LogLevel::Warn, kTag, "no text: the font '" + file_ + "' has no line height");
        return;
    }
    // A probe 125 pixels high at 100 points gives 0.8, so a 20 pixel request opens the font at 16
    // points.
    pointsPerPixel_ = float(kProbePoints) / float(h);
    ok_ = true;
}

SdlText::~SdlText() {
    for (auto& [size, f] : fonts_)
        TTF_CloseFont(f);
    // Fonts must be closed before the library shuts down, and TTF_Quit only balances a TTF_Init
    // that succeeded.
    if (ttf_) TTF_Quit();
}

TTF_Font* SdlText::font(int pixelHeight) {
    if (!ok_ || pixelHeight <= 0) return nullptr;
    const int points = std::max(1, int(std::lround(float(pixelHeight) * pointsPerPixel_)));
    auto it = fonts_.find(points);
    if (it != fonts_.end()) return it->second;
    // A 25th distinct size empties the whole cache, so a pointer returned earlier may dangle after
    // the next call; use it at once and don't store it.
    if (fonts_.size() >= kMaxSizes) {
        for (auto& [size, f] : fonts_)
            TTF_CloseFont(f);
        fonts_.clear();
    }
    TTF_Font* f = TTF_OpenFont(file_.c_str(), points);
    if (!f) {
        logOnce("text size " + std::to_string(points), LogLevel::Warn, kTag,
                "cannot open the font at " + std::to_string(points) + " points: " + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_.emplace(points, f);
    return f;
}

bool SdlText::measure(const std::string& utf8, int pixelHeight, int& width, int& height) {
    TTF_Font* f = font(pixelHeight);
    if (!f) return false;
    return TTF_SizeUTF8(f, utf8.c_str(), &width, &height) == 0;
}

bool SdlText::rasterize(const std::string& utf8, int pixelHeight, Image& out) {
    TTF_Font* f = font(pixelHeight);
    if (!f || utf8.empty()) return false;
    // Blended rendering puts the antialiased coverage in the alpha channel, over plain white.
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) {
        logOnce("text render", LogLevel::Warn, kTag, std::string("cannot draw a line: ") + TTF_GetError());
        return false;
    }
    const bool converted = imageFromSurface(glyphs, out);
    SDL_FreeSurface(glyphs);
    return converted && out.valid();
}

} // namespace brio
