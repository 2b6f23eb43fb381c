#include "brio/text.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace brio {

namespace {

TextRasterizer* g_rasterizer = nullptr;

struct Line {
    Ptr<Texture> texture; // null when the device could not make one
    int width = 0, height = 0;
    uint64_t used = 0;
};

// The lines drawn lately, on the device that drew them. A figure that changes every frame makes
// a new line each time, so the oldest ones go once there are many.
struct LineCache {
    RenderDevice* device = nullptr;
    TextRasterizer* rasterizer = nullptr;
    std::unordered_map<std::string, Line> lines;
    uint64_t clock = 0;
    static constexpr size_t kMaxLines = 96;

    void reset(RenderDevice* dev) {
        lines.clear();
        device = dev;
        rasterizer = g_rasterizer;
    }

    void trim() {
        if (lines.size() <= kMaxLines) return;
        // The least recently used half goes.
        std::vector<uint64_t> ages;
        ages.reserve(lines.size());
        for (const auto& [key, line] : lines)
            ages.push_back(line.used);
        std::nth_element(ages.begin(), ages.begin() + long(ages.size() / 2), ages.end());
        const uint64_t cut = ages[ages.size() / 2];
        for (auto it = lines.begin(); it != lines.end();)
            it = it->second.used < cut ? lines.erase(it) : std::next(it);
    }
};

LineCache& cache() {
    static LineCache c;
    return c;
}

int heightPixels(float h) {
    return std::clamp(int(std::lround(h)), 1, 1024);
}

} // namespace

void setTextRasterizer(TextRasterizer* rasterizer) {
    g_rasterizer = rasterizer;
    cache().reset(nullptr);
}

TextRasterizer* textRasterizer() {
    return g_rasterizer;
}

void clearTextCache() {
    cache().reset(nullptr);
}

float textWidth(const std::string& utf8, float pixelHeight) {
    int w = 0, h = 0;
    if (utf8.empty() || !g_rasterizer || !g_rasterizer->measure(utf8, heightPixels(pixelHeight), w, h))
        return 0;
    return float(w);
}

float drawText(Renderer& r, const std::string& utf8, Vec2 bottomLeft, float pixelHeight, Color4B color) {
    RenderDevice* dev = r.device();
    if (utf8.empty() || !g_rasterizer || !dev || !dev->drawsPixels()) return 0;
    LineCache& c = cache();
    if (c.device != dev || c.rasterizer != g_rasterizer) c.reset(dev);
    const int px = heightPixels(pixelHeight);
    const std::string key = std::to_string(px) + '\n' + utf8;
    auto it = c.lines.find(key);
    if (it == c.lines.end()) {
        Line line;
        line.used = ++c.clock; // the newest: trimming keeps it
        Image img;
        if (g_rasterizer->rasterize(utf8, px, img) && img.valid()) {
            line.texture = dev->createTexture(img);
            line.width = img.width;
            line.height = img.height;
        }
        it = c.lines.emplace(key, std::move(line)).first;
        c.trim();
        it = c.lines.find(key);
    }
    Line& line = it->second;
    line.used = ++c.clock;
    if (line.width == 0) return 0;
    if (!line.texture) return float(line.width);
    // The glyphs sit on whole pixels, so that they stay as sharp as the font drew them.
    const float x0 = std::round(bottomLeft.x), y0 = std::round(bottomLeft.y);
    const float x1 = x0 + float(line.width), y1 = y0 + float(line.height);
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const float uv[4] = {0, 0, 1, 1};
    r.quad(line.texture.get(), BlendFunc::alpha(), corners, uv, color);
    return float(line.width);
}

} // namespace brio
