// The stats overlay: frames a second, frame time and draw calls in the lower-left corner, drawn
// with a tiny built-in 5x7 bitmap font as solid quads.
#pragma once

#include "brio/director.h"
#include "brio/render.h"

#include <array>
#include <cstdint>
#include <string>

namespace brio {

// The 7 rows of a glyph, top first; bit 4 is the leftmost of the 5 columns. Digits, capital
// letters (lower case is drawn as capitals), space and . : - / % ( ) have glyphs; anything else
// draws as a small box.
std::array<uint8_t, 7> statsGlyph(char c);

// The text the overlay shows for these stats, one line each.
std::string statsText(const FrameStats& s);

// Draws `text` with its lower-left corner at (x, y) in target pixels, each font pixel `scale`
// target pixels square, over a dark translucent box. Lines are separated by '\n'.
void drawStatsText(Renderer& r, const std::string& text, float x, float y, float scale, Color4B color);

// Draws the director's stats in the lower-left corner of the current target.
void drawStatsOverlay(Renderer& r, const FrameStats& s);

// Sets the director's overlay hook to draw the stats while displayStats() is on, chained after
// whatever overlay was set before.
void installStatsOverlay(Director& d);

} // namespace brio
