// The stats overlay: frames a second, frame time and draw calls in the lower-left corner, in the
// overlay font (brio/text.h) on a dark box that fits the widest line.
#pragma once

#include "brio/director.h"
#include "brio/render.h"

#include <string>

namespace brio {

// The lines the overlay shows for these stats, separated by '\n'.
std::string statsText(const FrameStats& s);

// Draws `text` (lines separated by '\n') with the lower-left corner of its box at (x, y) in
// target pixels, each line `lineHeight` pixels tall, over a dark translucent box that holds the
// widest line.
void drawStatsText(Renderer& r, const std::string& text, float x, float y, float lineHeight, Color4B color);

// Draws the director's stats in the lower-left corner of the current target.
void drawStatsOverlay(Renderer& r, const FrameStats& s);

// Sets the director's overlay hook to draw the stats while displayStats() is on, chained after
// whatever overlay was set before.
void installStatsOverlay(Director& d);

} // namespace brio
