// Images, textures, the quad batcher and the null device.
#include "brio/render.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace brio {

// ---- Image ------------------------------------------------------------------------------------

Color4B Image::at(int x, int y) const {
    // Reads outside the image give a default Color4B instead of touching memory, so callers may
    // sample past an edge.
    if (!valid() || x < 0 || y < 0 || x >= width || y >= height) return {};
    // Rows are tightly packed, four bytes a pixel: in an image 10 wide, x = 2, y = 3 starts at
    // byte (3 * 10 + 2) * 4 = 128. Widening y first keeps the product out of int range trouble on
    // large images.
    const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::set(int x, int y, Color4B c) {
    if (!valid() || x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// ---- codec ------------------------------------------------------------------------------------

namespace {
// A borrowed pointer, null until setImageCodec() is called; nothing here deletes it, so the codec
// must outlive its use.
ImageCodec* gCodec = nullptr;
}

// Gets the size by decoding the whole image through load(). On failure w and h keep the caller's
// values.
bool ImageCodec::readSize(const std::string& path, int& w, int& h) {
    Image img;
    if (!load(path, img) || !img.valid()) return false;
    w = img.width;
    h = img.height;
    return true;
}

void setImageCodec(ImageCodec* codec) {
    gCodec = codec;
}
ImageCodec* imageCodec() {
    return gCodec;
}

// ---- Texture ----------------------------------------------------------------------------------

Texture::~Texture() {
    // A region owns no device resource of its own, so only a texture without a page is handed back
    // to the device.
    if (device_ && !page_) device_->destroyTexture(*this);
}

// The region takes the page's device, so the texture cache's device checks work on it as on a
// whole texture. The rectangle is in page pixels and is not checked against the page's size.
Ptr<Texture> Texture::makeRegion(Texture* page, int x, int y, int w, int h) {
    if (!page) return nullptr;
    Ptr<Texture> t = make<Texture>(page->device(), w, h, false);
    t->page_ = page;
    t->regionX_ = x;
    t->regionY_ = y;
    return t;
}

// ---- Renderer ---------------------------------------------------------------------------------

void Renderer::quad(Texture* tex, BlendFunc blend, const Vec2 corners[4], const float uv[4], Color4B color) {
    if (!dev_) return;
    if (!tex) tex = whiteTexture();
    if (onQuad) onQuad(tex, blend, corners, uv, color);
    if (!tex->cells.empty() && quadByCells(tex, blend, corners, uv, color)) return;
    submit(tex, blend, corners, uv, color);
}

bool Renderer::quadByCells(Texture* tex, BlendFunc blend, const Vec2 c[4], const float uv[4], Color4B color) {
    // Only where a transparent texel leaves the destination as it was.
    if (blend.dst != BlendFactor::OneMinusSrcAlpha && blend.dst != BlendFactor::One) return false;
    // A cell's size in texture coordinates; the last of a row or column may be cut short.
    const float cw = float(Texture::kCell) / float(tex->width()),
                ch = float(Texture::kCell) / float(tex->height());
    // Only a parallelogram (an upright, turned or skewed sprite) maps its texture linearly.
    if (std::fabs(c[0].x + c[2].x - c[1].x - c[3].x) > 0.01f ||
        std::fabs(c[0].y + c[2].y - c[1].y - c[3].y) > 0.01f)
        return false;
    Vec2 part[4];
    float partUv[4];
    for (int y = 0; y < tex->cellsY; ++y) {
        for (int x = 0; x < tex->cellsX;) {
            if (!tex->cells[size_t(y) * tex->cellsX + x]) {
                ++x;
                continue;
            }
            int end = x + 1; // a run of showing cells is one quad
            while (end < tex->cellsX && tex->cells[size_t(y) * tex->cellsX + end])
                ++end;
            if (subQuad(c, uv, float(x) * cw, std::min(1.f, float(end) * cw), float(y) * ch,
                        std::min(1.f, float(y + 1) * ch), part, partUv))
                submit(tex, blend, part, partUv, color);
            x = end;
        }
    }
    return true;
}

void Texture::findShowingCells(const Image& img) {
    cells.clear();
    cellsX = cellsY = 0;
    if (!img.valid() || std::max(img.width, img.height) < 8 * kCell) return;
    const int nx = (img.width + kCell - 1) / kCell, ny = (img.height + kCell - 1) / kCell;
    std::vector<bool> showing(size_t(nx) * ny, false);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (img.pixels[(size_t(y) * img.width + x) * 4 + 3] == 0) continue;
            // The pixel and its neighbours, which the filtering blends it into.
            for (int cy = std::max(0, y - 1) / kCell; cy <= std::min(img.height - 1, y + 1) / kCell; ++cy)
                for (int cx = std::max(0, x - 1) / kCell; cx <= std::min(img.width - 1, x + 1) / kCell; ++cx)
                    showing[size_t(cy) * nx + cx] = true;
        }
    const long shown = std::count(showing.begin(), showing.end(), true);
    if (shown * 2 > long(showing.size())) return; // mostly showing: one quad is cheaper
    cells = std::move(showing);
    cellsX = nx;
    cellsY = ny;
}

void Texture::findOpaqueCells(const Image& img) {
    opaqueCells.clear();
    opaqueSums.clear();
    opaqueX = opaqueY = 0;
    opaqueEverywhere = false;
    // Too small to hide a cell of the screen at the sizes images are drawn.
    if (!img.valid() || std::min(img.width, img.height) < 4 * kOpaqueCell) return;
    const int nx = (img.width + kOpaqueCell - 1) / kOpaqueCell,
              ny = (img.height + kOpaqueCell - 1) / kOpaqueCell;
    std::vector<uint8_t> opaque(size_t(nx) * ny, 1);
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* row = &img.pixels[size_t(y) * img.width * 4];
        uint8_t* cellRow = &opaque[size_t(y / kOpaqueCell) * nx];
        for (int x = 0; x < img.width; ++x)
            if (row[size_t(x) * 4 + 3] != 255) cellRow[x / kOpaqueCell] = 0;
    }
    if (std::find(opaque.begin(), opaque.end(), uint8_t(1)) == opaque.end()) return;
    opaqueCells = std::move(opaque);
    opaqueX = nx;
    opaqueY = ny;
    forgetOpaque(0, 0, 0, 0);
}

void Texture::forgetOpaque(int x, int y, int w, int h) {
    if (opaqueCells.empty()) return;
    const int nx = opaqueX, ny = opaqueY;
    if (w > 0 && h > 0) {
        const int cx0 = std::clamp(x / kOpaqueCell, 0, nx - 1),
                  cx1 = std::clamp((x + w - 1) / kOpaqueCell, 0, nx - 1);
        const int cy0 = std::clamp(y / kOpaqueCell, 0, ny - 1),
                  cy1 = std::clamp((y + h - 1) / kOpaqueCell, 0, ny - 1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                opaqueCells[size_t(cy) * nx + cx] = 0;
    }
    opaqueSums.assign(size_t(nx + 1) * (ny + 1), 0);
    opaqueEverywhere = std::find(opaqueCells.begin(), opaqueCells.end(), uint8_t(0)) == opaqueCells.end();
    for (int cy = 0; cy < ny; ++cy)
        for (int cx = 0; cx < nx; ++cx)
            opaqueSums[size_t(cy + 1) * (nx + 1) + cx + 1] =
                opaqueCells[size_t(cy) * nx + cx] + opaqueSums[size_t(cy) * (nx + 1) + cx + 1] +
                opaqueSums[size_t(cy + 1) * (nx + 1) + cx] - opaqueSums[size_t(cy) * (nx + 1) + cx];
}

void Texture::rewriteOpaque(int x, int y, const Image& img) {
    if (opaqueCells.empty() || !img.valid()) return;
    forgetOpaque(x, y, img.width, img.height);
    const int cx0 = (x + kOpaqueCell - 1) / kOpaqueCell, cy0 = (y + kOpaqueCell - 1) / kOpaqueCell;
    const int cx1 = std::min(opaqueX, (x + img.width) / kOpaqueCell),
              cy1 = std::min(opaqueY, (y + img.height) / kOpaqueCell);
    bool any = false;
    for (int cy = std::max(0, cy0); cy < cy1; ++cy)
        for (int cx = std::max(0, cx0); cx < cx1; ++cx) {
            bool opaque = true;
            for (int ty = cy * kOpaqueCell - y; opaque && ty < (cy + 1) * kOpaqueCell - y; ++ty)
                for (int tx = cx * kOpaqueCell - x; tx < (cx + 1) * kOpaqueCell - x; ++tx)
                    if (img.pixels[(size_t(ty) * img.width + tx) * 4 + 3] != 255) {
                        opaque = false;
                        break;
                    }
            opaqueCells[size_t(cy) * opaqueX + cx] = opaque;
            any = any || opaque;
        }
    if (any) forgetOpaque(0, 0, 0, 0);
}

bool Texture::opaqueBox(float x0, float y0, float x1, float y1) const {
    if (opaqueSums.empty() || !(x1 > x0) || !(y1 > y0)) return false;
    // The texels the box reaches into, the edge ones standing for what lies beyond.
    const int tx0 = std::clamp(int(std::floor(x0)), 0, width_ - 1),
              tx1 = std::clamp(int(std::ceil(x1)) - 1, 0, width_ - 1);
    const int ty0 = std::clamp(int(std::floor(y0)), 0, height_ - 1),
              ty1 = std::clamp(int(std::ceil(y1)) - 1, 0, height_ - 1);
    const int cx0 = tx0 / kOpaqueCell, cx1 = tx1 / kOpaqueCell + 1, cy0 = ty0 / kOpaqueCell,
              cy1 = ty1 / kOpaqueCell + 1;
    const size_t stride = size_t(opaqueX) + 1;
    const long sum =
        long(opaqueSums[size_t(cy1) * stride + cx1]) - long(opaqueSums[size_t(cy0) * stride + cx1]) -
        long(opaqueSums[size_t(cy1) * stride + cx0]) + long(opaqueSums[size_t(cy0) * stride + cx0]);
    return sum == long(cx1 - cx0) * (cy1 - cy0);
}

void Renderer::submit(Texture* tex, BlendFunc blend, const Vec2 corners[4], const float uv[4],
                      Color4B color) {
    float mapped[4];
    Vec2 cropped[4];
    // A transparent texel adds nothing times the source's factor to the destination as it was:
    // where a target holds nothing, drawing it changes no pixel.
    if (tex->drawnKnown && (blend.dst == BlendFactor::OneMinusSrcAlpha || blend.dst == BlendFactor::One)) {
        if (tex->blank()) return;
        if (dev_->drawsPiecesSeamlessly()) {
            if (!cropToDrawn(*tex, corners, uv, cropped, mapped)) return;
            corners = cropped;
            uv = mapped;
        }
    }
    if (Texture* page = tex->page()) {
        // An atlas region: its coordinates become the page's, and the page is what batches.
        const float pw = float(page->width()), ph = float(page->height());
        const float x0 = float(tex->regionX()), y0 = float(tex->regionY());
        const float w = float(tex->width()), h = float(tex->height());
        mapped[0] = (x0 + uv[0] * w) / pw;
        mapped[1] = (y0 + uv[1] * h) / ph;
        mapped[2] = (x0 + uv[2] * w) / pw;
        mapped[3] = (y0 + uv[3] * h) / ph;
        uv = mapped;
        tex = page;
    }
    const float tw = float(dev_->targetWidth()), th = float(dev_->targetHeight());
    if (Texture* into = dev_->target(); into && into->drawnKnown) {
        // What it covers, a pixel wider for the filtering at its edges, within the target.
        const float x0 = std::min({corners[0].x, corners[1].x, corners[2].x, corners[3].x}) - 1,
                    x1 = std::max({corners[0].x, corners[1].x, corners[2].x, corners[3].x}) + 1;
        const float y0 = std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y}) - 1,
                    y1 = std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y}) + 1;
        const bool empty = into->blank();
        into->drawnX0 = std::max(0.f, empty ? x0 : std::min(into->drawnX0, x0));
        into->drawnY0 = std::max(0.f, empty ? y0 : std::min(into->drawnY0, y0));
        into->drawnX1 = std::min(tw, empty ? x1 : std::max(into->drawnX1, x1));
        into->drawnY1 = std::min(th, empty ? y1 : std::max(into->drawnY1, y1));
    }
    Queued& q = queue_.emplace_back();
    q.tex = tex;
    q.blend = blend;
    std::copy_n(corners, 4, q.c);
    std::copy_n(uv, 4, q.uv);
    q.color = color;
    q.upright = corners[0].y == corners[1].y && corners[2].y == corners[3].y &&
                corners[0].x == corners[3].x && corners[1].x == corners[2].x;
    queuedOccluders_ += occludes(q);
}

bool Renderer::occludes(const Queued& q) {
    // An opaque texel drawn at full opacity with these writes the pixel whatever was there.
    return q.upright && q.color.a == 255 && !q.tex->opaqueSums.empty() && !q.tex->isTarget() &&
           (q.blend == BlendFunc::alpha() || q.blend == BlendFunc::premultiplied());
}

void Renderer::hideCovered() {
    if (!occlusion_ || queuedOccluders_ == 0 || !dev_->drawsPiecesSeamlessly()) return;
    const int tw = dev_->targetWidth(), th = dev_->targetHeight();
    if (tw <= 0 || th <= 0) return;
    coverW_ = (tw + kCoverCell - 1) / kCoverCell;
    coverH_ = (th + kCoverCell - 1) / kCoverCell;
    covered_.assign(size_t(coverW_) * coverH_, 0);
    coveredCells_ = 0;
    pieces_.clear();
    // Front to back: what a quad drawn later covers is known before the quads under it.
    for (size_t i = queue_.size(); i-- > 0;) {
        Queued& q = queue_[i];
        const float x0 = std::min({q.c[0].x, q.c[1].x, q.c[2].x, q.c[3].x}),
                    x1 = std::max({q.c[0].x, q.c[1].x, q.c[2].x, q.c[3].x});
        const float y0 = std::min({q.c[0].y, q.c[1].y, q.c[2].y, q.c[3].y}),
                    y1 = std::max({q.c[0].y, q.c[1].y, q.c[2].y, q.c[3].y});
        // The cells the quad touches.
        const int cx0 = std::max(0, int(std::floor(x0 / kCoverCell))),
                  cx1 = std::min(coverW_ - 1, int(std::ceil(x1 / kCoverCell)) - 1);
        const int cy0 = std::max(0, int(std::floor(y0 / kCoverCell))),
                  cy1 = std::min(coverH_ - 1, int(std::ceil(y1 / kCoverCell)) - 1);
        if (cx0 > cx1 || cy0 > cy1) continue;
        if (coveredCells_ > 0) leaveOutCovered(q, cx0, cy0, cx1, cy1);
        if (i > 0 && occludes(q)) cover(q, cx0, cy0, cx1, cy1); // the first has nothing under it
    }
}

void Renderer::leaveOutCovered(Queued& q, int cx0, int cy0, int cx1, int cy1) {
    int hidden = 0;
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx)
            hidden += covered_[size_t(cy) * coverW_ + cx];
    if (hidden == 0) return;
    q.firstPiece = int(pieces_.size());
    q.pieces = 0;
    if (hidden == (cx1 - cx0 + 1) * (cy1 - cy0 + 1)) return; // nothing of it shows
    if (!q.upright || !cutsExactly(q)) {
        q.firstPiece = -1; // drawn whole
        return;
    }
    // Rows of cells with the same runs of showing cells make one piece per run.
    const float xa = std::min(q.c[0].x, q.c[1].x), xb = std::max(q.c[0].x, q.c[1].x);
    const float ya = std::min(q.c[0].y, q.c[3].y), yb = std::max(q.c[0].y, q.c[3].y);
    const float w = q.c[1].x - q.c[0].x, h = q.c[3].y - q.c[0].y;
    auto emit = [&](int fromRow, int toRow) {
        const float py0 = std::max(ya, float(fromRow * kCoverCell)),
                    py1 = std::min(yb, float((toRow + 1) * kCoverCell));
        for (size_t k = 0; k + 1 < runs_.size(); k += 2) {
            const float px0 = std::max(xa, float(runs_[k] * kCoverCell)),
                        px1 = std::min(xb, float((runs_[k + 1] + 1) * kCoverCell));
            const float sa = (px0 - q.c[0].x) / w, sb = (px1 - q.c[0].x) / w;
            const float ta = (py0 - q.c[0].y) / h, tb = (py1 - q.c[0].y) / h;
            Piece& p = pieces_.emplace_back();
            pieceOf(q.c, q.uv, std::min(sa, sb), std::max(sa, sb), std::min(ta, tb), std::max(ta, tb), p.c,
                    p.uv);
            ++q.pieces;
        }
    };
    int openFrom = cy0;
    runs_.clear();
    for (int cy = cy0; cy <= cy1; ++cy) {
        rowRuns_.clear();
        for (int cx = cx0; cx <= cx1;) {
            if (covered_[size_t(cy) * coverW_ + cx]) {
                ++cx;
                continue;
            }
            int end = cx;
            while (end + 1 <= cx1 && !covered_[size_t(cy) * coverW_ + end + 1])
                ++end;
            rowRuns_.push_back(cx);
            rowRuns_.push_back(end);
            cx = end + 1;
        }
        if (cy > cy0 && rowRuns_ != runs_) {
            emit(openFrom, cy - 1);
            openFrom = cy;
        }
        runs_.swap(rowRuns_);
    }
    emit(openFrom, cy1);
}

bool Renderer::cutsExactly(const Queued& q) const {
    // Every sample of a solid colour is the same.
    if (q.tex == white_.get()) return true;
    // Filtered, a piece's pixels are the whole quad's within one level of rounding. A faded image
    // rounds once more in the blend, so it stays whole (turned ones never get here).
    if (dev_->samplesLinear()) return q.color.a == 255;
    if (!dev_->samplesNearest()) return false;
    // The pieces interpolate the texture coordinates afresh, which moves a sample by a rounding
    // error: a pixel centre that lands that close to a texel's edge might take the next texel.
    // Coordinates of pixel centres, column by column and row by row, in texels.
    constexpr float kMargin = 1.0f / 64;
    auto clearOfEdges = [&](float from, float to, float size, float uFrom, float uTo, float limit) {
        const float lo = std::max(0.f, std::min(from, to)), hi = std::min(limit, std::max(from, to));
        const float perPixel = (uTo - uFrom) * size / (to - from), start = uFrom * size;
        for (float p = std::ceil(lo - 0.5f) + 0.5f; p < hi; p += 1) {
            const float texel = start + (p - from) * perPixel;
            if (std::fabs(texel - std::floor(texel + 0.5f)) < kMargin) return false;
        }
        return true;
    };
    return clearOfEdges(q.c[0].x, q.c[1].x, float(q.tex->width()), q.uv[0], q.uv[2],
                        float(dev_->targetWidth())) &&
           clearOfEdges(q.c[0].y, q.c[3].y, float(q.tex->height()), q.uv[3], q.uv[1],
                        float(dev_->targetHeight()));
}

void Renderer::cover(const Queued& q, int cx0, int cy0, int cx1, int cy1) {
    const Texture& t = *q.tex;
    const float tw = float(t.width()), th = float(t.height());
    const float xa = std::min(q.c[0].x, q.c[1].x), xb = std::max(q.c[0].x, q.c[1].x);
    const float ya = std::min(q.c[0].y, q.c[3].y), yb = std::max(q.c[0].y, q.c[3].y);
    const float w = q.c[1].x - q.c[0].x, h = q.c[3].y - q.c[0].y;
    // Target pixels to texels: u runs from the left corner, v from the bottom one.
    auto texelX = [&](float x) { return (q.uv[0] + (x - q.c[0].x) / w * (q.uv[2] - q.uv[0])) * tw; };
    auto texelY = [&](float y) { return (q.uv[3] + (y - q.c[0].y) / h * (q.uv[1] - q.uv[3])) * th; };
    const int targetW = dev_->targetWidth(), targetH = dev_->targetHeight();
    // Whether the quad reaches over all of [from, to]: past it inside the target, so that a pixel
    // centre on the cell's edge (the window's scale can put one there) is the quad's too.
    auto spans = [](int from, int to, int limit, float a, float b) {
        return (from > 0 ? a < float(from) : a <= float(from)) &&
               (to < limit ? b > float(to) : b >= float(to));
    };
    for (int cy = cy0; cy <= cy1; ++cy) {
        const int y0 = cy * kCoverCell, y1 = std::min(y0 + kCoverCell, targetH);
        if (!spans(y0, y1, targetH, ya, yb)) continue;
        const float ty0 = texelY(float(y0)), ty1 = texelY(float(y1));
        for (int cx = cx0; cx <= cx1; ++cx) {
            uint8_t& cell = covered_[size_t(cy) * coverW_ + cx];
            if (cell) continue;
            const int x0 = cx * kCoverCell, x1 = std::min(x0 + kCoverCell, targetW);
            if (!spans(x0, x1, targetW, xa, xb)) continue;
            const float tx0 = texelX(float(x0)), tx1 = texelX(float(x1));
            // A texel more on every side: the filtering reads the neighbours of what is sampled.
            if (!t.opaqueEverywhere && !t.opaqueBox(std::min(tx0, tx1) - 1, std::min(ty0, ty1) - 1,
                                                    std::max(tx0, tx1) + 1, std::max(ty0, ty1) + 1))
                continue;
            cell = 1;
            ++coveredCells_;
        }
    }
}

void Renderer::send(Texture* tex, BlendFunc blend, const Vec2 corners[4], const float uv[4], Color4B color) {
    dev_->stats.pixels += fillOf(corners, float(dev_->targetWidth()), float(dev_->targetHeight()));
    if (!verts_.empty() && (tex != batchTex_ || !(blend == batchBlend_))) sendBatch();
    batchTex_ = tex;
    batchBlend_ = blend;
    // Corners are bl, br, tr, tl with y up; v = 0 is the top row of the image, so the bottom
    // corners take v1 and the top corners v0.
    const float u0 = uv[0], v0 = uv[1], u1 = uv[2], v1 = uv[3];
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v1, v1, v0, v0};
    for (int i = 0; i < 4; ++i)
        verts_.push_back({corners[i].x, corners[i].y, us[i], vs[i], color.r, color.g, color.b, color.a});
}

bool Renderer::culled(const Vec2 c[4]) const {
    if (!dev_) return true;
    // Twice the area of the quad (two triangles); zero when scaled to nothing on either axis.
    const float area = (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[2].x - c[0].x) * (c[1].y - c[0].y) +
                       (c[2].x - c[0].x) * (c[3].y - c[0].y) - (c[3].x - c[0].x) * (c[2].y - c[0].y);
    // The area is signed and turns negative for a mirrored quad, which still has to be drawn; only
    // exactly zero is dropped.
    if (area == 0) return true;
    const float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}),
                x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    const float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
                y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    // The test uses the bounding box in target pixels, so a rotated quad may be kept although it
    // misses the target. A box that merely touches an edge counts as outside.
    return x1 <= 0 || y1 <= 0 || x0 >= float(dev_->targetWidth()) || y0 >= float(dev_->targetHeight());
}

bool Renderer::subQuad(const Vec2 c[4], const float uv[4], float ua, float ub, float va, float vb,
                       Vec2 out[4], float outUv[4]) {
    // Only a parallelogram (an upright, turned or skewed sprite) maps its texture linearly.
    const Vec2 skew{c[0].x + c[2].x - c[1].x - c[3].x, c[0].y + c[2].y - c[1].y - c[3].y};
    const float u0 = uv[0], v0 = uv[1], u1 = uv[2], v1 = uv[3];
    auto keep = [&] {
        std::copy_n(c, 4, out);
        std::copy_n(uv, 4, outUv);
        return true;
    };
    if (std::fabs(skew.x) > 0.01f || std::fabs(skew.y) > 0.01f || u1 == u0 || v1 == v0) return keep();
    // The box in the quad's own coordinates: s from its left side to its right, t from its
    // bottom (v1) to its top (v0).
    const float sa = (ua - u0) / (u1 - u0), sb = (ub - u0) / (u1 - u0);
    const float ta = (va - v1) / (v0 - v1), tb = (vb - v1) / (v0 - v1);
    const float s0 = std::clamp(std::min(sa, sb), 0.f, 1.f), s1 = std::clamp(std::max(sa, sb), 0.f, 1.f);
    const float t0 = std::clamp(std::min(ta, tb), 0.f, 1.f), t1 = std::clamp(std::max(ta, tb), 0.f, 1.f);
    if (!(s1 > s0 && t1 > t0)) return false; // the quad shows none of the box
    if (s0 == 0 && s1 == 1 && t0 == 0 && t1 == 1) return keep();
    pieceOf(c, uv, s0, s1, t0, t1, out, outUv);
    return true;
}

void Renderer::pieceOf(const Vec2 c[4], const float uv[4], float s0, float s1, float t0, float t1,
                       Vec2 out[4], float outUv[4]) {
    const float u0 = uv[0], v0 = uv[1], u1 = uv[2], v1 = uv[3];
    const Vec2 along{c[1].x - c[0].x, c[1].y - c[0].y}, up{c[3].x - c[0].x, c[3].y - c[0].y};
    auto at = [&](float s, float t) {
        return Vec2{c[0].x + s * along.x + t * up.x, c[0].y + s * along.y + t * up.y};
    };
    out[0] = at(s0, t0);
    out[1] = at(s1, t0);
    out[2] = at(s1, t1);
    out[3] = at(s0, t1);
    outUv[0] = u0 + s0 * (u1 - u0);
    outUv[2] = u0 + s1 * (u1 - u0);
    outUv[3] = v1 + t0 * (v0 - v1);
    outUv[1] = v1 + t1 * (v0 - v1);
}

bool Renderer::cropToDrawn(const Texture& t, const Vec2 c[4], const float uv[4], Vec2 out[4],
                           float outUv[4]) {
    // The box is in target pixels with y up; v = 0 is the top row, the highest y.
    const float w = float(t.width()), h = float(t.height());
    return subQuad(c, uv, t.drawnX0 / w, t.drawnX1 / w, (h - t.drawnY1) / h, (h - t.drawnY0) / h, out, outUv);
}

double Renderer::fillOf(const Vec2 c[4], float tw, float th) {
    // The quad's area, scaled by the share of its bounding box inside the target: exact for the
    // upright quads nearly everything is, close for turned ones.
    const float area =
        0.5f * std::fabs((c[0].x - c[2].x) * (c[1].y - c[3].y) - (c[1].x - c[3].x) * (c[0].y - c[2].y));
    const float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}),
                x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    const float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
                y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    const float box = (x1 - x0) * (y1 - y0);
    if (!(box > 0)) return 0;
    const float inside = std::max(0.f, std::min(x1, tw) - std::max(x0, 0.f)) *
                         std::max(0.f, std::min(y1, th) - std::max(y0, 0.f));
    return double(area) * double(inside / box);
}

void Renderer::flush() {
    if (queue_.empty()) return;
    hideCovered();
    gather();
    for (const Gathered& b : batches_) {
        for (int i = b.first; i >= 0; i = queue_[size_t(i)].next) {
            const Queued& q = queue_[size_t(i)];
            if (q.firstPiece < 0) {
                send(q.tex, q.blend, q.c, q.uv, q.color);
                continue;
            }
            for (int k = 0; k < q.pieces; ++k) {
                const Piece& p = pieces_[size_t(q.firstPiece + k)];
                send(q.tex, q.blend, p.c, p.uv, q.color);
            }
        }
    }
    sendBatch();
    queue_.clear(); // keeps its capacity: no allocation in the frames that follow
    queuedOccluders_ = 0;
}

void Renderer::gather() {
    batches_.clear();
    const bool anyOrder = regrouping_ && dev_->drawsInAnyOrder();
    // How far back a quad looks for its batch: enough for a screen's few dozen batches.
    constexpr size_t kLookBack = 48;
    for (size_t i = 0; i < queue_.size(); ++i) {
        Queued& q = queue_[i];
        q.next = -1;
        if (q.firstPiece >= 0 && q.pieces == 0) continue; // wholly covered
        // What it may touch, a pixel wider all round.
        const float x0 = std::min({q.c[0].x, q.c[1].x, q.c[2].x, q.c[3].x}) - 1,
                    x1 = std::max({q.c[0].x, q.c[1].x, q.c[2].x, q.c[3].x}) + 1;
        const float y0 = std::min({q.c[0].y, q.c[1].y, q.c[2].y, q.c[3].y}) - 1,
                    y1 = std::max({q.c[0].y, q.c[1].y, q.c[2].y, q.c[3].y}) + 1;
        Gathered* into = nullptr;
        // Back past batches it shares no pixel with, to one of its own texture and blend: drawn
        // there, before them, it changes no pixel they change.
        for (size_t k = batches_.size(), seen = 0; k-- > 0 && seen < kLookBack; ++seen) {
            Gathered& b = batches_[k];
            if (b.tex == q.tex && b.blend == q.blend) {
                into = &b;
                break;
            }
            if (!anyOrder || (x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1)) break;
        }
        if (!into) {
            batches_.push_back({q.tex, q.blend, x0, y0, x1, y1, int(i), int(i)});
            continue;
        }
        queue_[size_t(into->last)].next = int(i);
        into->last = int(i);
        into->x0 = std::min(into->x0, x0);
        into->y0 = std::min(into->y0, y0);
        into->x1 = std::max(into->x1, x1);
        into->y1 = std::max(into->y1, y1);
    }
}

void Renderer::sendBatch() {
    if (verts_.empty()) return;
    if (onBatch) onBatch(batchTex_, batchBlend_, verts_.data(), int(verts_.size() / 4));
    if (dev_) dev_->drawQuads(batchTex_, batchBlend_, verts_.data(), int(verts_.size() / 4));
    verts_.clear();
    batchTex_ = nullptr;
}

Texture* Renderer::whiteTexture() {
    if (!white_) {
        Image img;
        img.width = img.height = 1;
        img.pixels = {255, 255, 255, 255};
        if (dev_) white_ = dev_->createTexture(img);
        if (!white_) white_ = make<Texture>(nullptr, 1, 1, false);
        white_->name = "<white>";
        if (dev_ && dev_->drawsPixels()) {
            // A solid colour at full opacity covers what is under it, like an opaque image.
            white_->opaqueCells = {1};
            white_->opaqueX = white_->opaqueY = 1;
            white_->forgetOpaque(0, 0, 0, 0);
        }
    }
    return white_.get();
}

// ---- the null device --------------------------------------------------------------------------

namespace {

class NullDevice : public RenderDevice {
  public:
    NullDevice(int w, int h) : screenW_(w), screenH_(h) {}
    // Textures may outlive the device (a cache emptied after it): they are told it is gone, so
    // that their release does not call back into freed memory.
    ~NullDevice() override {
        for (Texture* t : live_)
            t->detachFromDevice();
    }
    bool drawsPixels() const override { return false; }
    Ptr<Texture> createTexture(const Image& img) override {
        return track(make<Texture>(this, img.width, img.height, false));
    }
    Ptr<Texture> createTarget(int w, int h) override { return track(make<Texture>(this, w, h, true)); }
    void destroyTexture(Texture& t) override {
        if (target_ == &t) target_ = nullptr;
        live_.erase(&t);
    }
    void setTarget(Texture* target) override { target_ = target; }
    Texture* target() const override { return target_; }
    int targetWidth() const override { return target_ ? target_->width() : screenW_; }
    int targetHeight() const override { return target_ ? target_->height() : screenH_; }
    void clear(Color4B) override {}
    void drawQuads(Texture*, BlendFunc, const Vertex*, int quads) override {
        ++stats.drawCalls;
        stats.quads += quads;
    }
    bool readPixels(Image& out) override {
        out.width = targetWidth();
        out.height = targetHeight();
        out.pixels.assign(size_t(out.width > 0 ? out.width : 0) * size_t(out.height > 0 ? out.height : 0) * 4,
                          0);
        return out.valid();
    }
    void present() override {}

  private:
    Ptr<Texture> track(Ptr<Texture> t) {
        live_.insert(t.get());
        return t;
    }
    int screenW_, screenH_;
    Texture* target_ = nullptr;
    std::unordered_set<Texture*> live_;
};

} // namespace

std::unique_ptr<RenderDevice> makeNullDevice(int screenW, int screenH) {
    return std::make_unique<NullDevice>(screenW, screenH);
}

} // namespace brio
