// Text through SDL_ttf: one font file, opened at each line height it is asked for.
#pragma once

#include "brio/text.h"

#include <map>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace brio {

class SdlText : public TextRasterizer {
  public:
    // Opens the font at once; ok() is false (logged) when the file cannot be used.
    explicit SdlText(std::string fontFile);
    ~SdlText() override;
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;
    bool ok() const { return ok_; }

    bool measure(const std::string& utf8, int pixelHeight, int& width, int& height) override;
    bool rasterize(const std::string& utf8, int pixelHeight, Image& out) override;

  private:
    TTF_Font* font(int pixelHeight);
    std::string file_;
    bool ok_ = false;
    bool ttf_ = false;         // TTF_Init succeeded (and is undone by the destructor)
    float pointsPerPixel_ = 1; // point size that gives a line height of one pixel
    std::map<int, TTF_Font*> fonts_;
};

} // namespace brio
