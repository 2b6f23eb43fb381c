// The stats overlay.
#include "brio/stats_overlay.h"

#include "brio/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace brio {

namespace {

void solid(Renderer& r, float x0, float y0, float x1, float y1, Color4B c) {
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const float uv[4] = {0, 0, 1, 1};
    r.quad(r.whiteTexture(), BlendFunc::alpha(), corners, uv, c);
}

// Yields at least one line: empty text gives one empty string, and a trailing newline adds an
// empty last line, which still takes up height in the box.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

} // namespace

std::string statsText(const FrameStats& s) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.1f frames a second\n%.2f ms a frame\n%d draw calls", s.fps, s.frameMs,
                  s.drawCalls);
    return buf;
}

// (x, y) is the box's lower left corner, with y growing upwards. At lineHeight 20, three lines
// give pad 6 and a box 72 high, with the lines placed at y + 46, y + 26 and y + 6.
void drawStatsText(Renderer& r, const std::string& text, float x, float y, float lineHeight, Color4B color) {
    const std::vector<std::string> lines = linesOf(text);
    float widest = 0;
    for (const std::string& l : lines)
        widest = std::max(widest, textWidth(l, lineHeight));
    // Without any visible width, not even the background is drawn.
    if (widest <= 0) return;
    const float pad = std::round(lineHeight * 0.3f);
    const float h = lineHeight * float(lines.size());
    solid(r, x, y, x + widest + 2 * pad, y + h + 2 * pad, {0, 0, 0, 160});
    // The first line at the top.
    for (size_t i = 0; i < lines.size(); ++i)
        drawText(r, lines[i], {x + pad, y + pad + h - lineHeight * float(i + 1)}, lineHeight, color);
}

void drawStatsOverlay(Renderer& r, const FrameStats& s) {
    const int h = r.device() ? r.device()->targetHeight() : 0;
    // A target 1080 high gives 27; without a device the height is 0 and the minimum of 12 applies.
    const float line = std::max(12.0f, std::round(float(h) / 40.0f));
    const float margin = std::round(line * 0.4f);
    drawStatsText(r, statsText(s), margin, margin, line, {255, 255, 255, 255});
}

void installStatsOverlay(Director& d) {
    // The new closure owns the earlier overlay and runs it first, so the stats land on top;
    // installing twice draws them twice.
    auto previous = std::move(d.overlay);
    d.overlay = [previous](Renderer& r) {
        if (previous) previous(r);
        Director& dir = Director::instance();
        // Checked on each call, so the display can be toggled without reinstalling.
        if (dir.displayStats()) drawStatsOverlay(r, dir.stats());
    };
}

} // namespace brio
