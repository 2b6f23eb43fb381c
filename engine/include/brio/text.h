// Lines of text for the overlays drawn over the game (a host's toasts and dialogs, the stats):
// a backend turns a line into pixels with a real font, and the engine keeps a texture of each
// line drawn lately. Without a rasteriser, text is measured as empty and draws nothing.
#pragma once

#include "brio/render.h"

#include <string>

namespace brio {

class TextRasterizer {
  public:
    virtual ~TextRasterizer() = default;
    // The line's size in pixels at a line height of `pixelHeight` (ascent to descent); false
    // when the font cannot say.
    virtual bool measure(const std::string& utf8, int pixelHeight, int& width, int& height) = 0;
    // The line as white glyphs whose alpha is their coverage, as measure() sizes it.
    virtual bool rasterize(const std::string& utf8, int pixelHeight, Image& out) = 0;
};
void setTextRasterizer(TextRasterizer* rasterizer); // owned by the caller; nullptr for none
TextRasterizer* textRasterizer();

// Width of one line in target pixels at a line height of `pixelHeight` (0 without a rasteriser).
float textWidth(const std::string& utf8, float pixelHeight);
// Draws one line with the lower-left corner of its line box at `bottomLeft` (target pixels, y
// up), tinted by `color`. Returns its width.
float drawText(Renderer& r, const std::string& utf8, Vec2 bottomLeft, float pixelHeight, Color4B color);
// Drops the kept textures (the device is going away).
void clearTextCache();

} // namespace brio
