// Drawing: images in memory, textures, the device a backend supplies, and the engine's
// quad batcher that sits between the scene graph and the device.
#pragma once

#include "brio/base.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brio {

// RGBA, 8 bits a channel, straight (not premultiplied) alpha, first row at the top.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // width * height * 4
    bool valid() const { return width > 0 && height > 0 && pixels.size() == size_t(width) * height * 4; }
    Color4B at(int x, int y) const; // x from the left, y from the top
    void set(int x, int y, Color4B c);
};

// Decoding and encoding PNG files; supplied by a backend (SDL_image). Never throws.
class ImageCodec {
  public:
    virtual ~ImageCodec() = default;
    virtual bool load(const std::string& path, Image& out) = 0;
    virtual bool savePng(const std::string& path, const Image& img) = 0;
    // The pixel size of an image file, for runs that draw nothing. A codec that can read it from
    // the file's header overrides this; the default decodes the whole image.
    virtual bool readSize(const std::string& path, int& w, int& h);
};
void setImageCodec(ImageCodec* codec); // owned by the caller; must outlive the engine
ImageCodec* imageCodec();

// A texture lives on the device. Render-target textures can be drawn into and read back.
class RenderDevice;
class Texture : public Ref {
  public:
    Texture(RenderDevice* dev, int w, int h, bool target)
        : device_(dev), width_(w), height_(h), target_(target) {}
    ~Texture() override; // gives the device object back through RenderDevice::destroyTexture
    int width() const { return width_; }
    int height() const { return height_; }
    bool isTarget() const { return target_; }
    // A region is on its page's device, whatever became of it since.
    RenderDevice* device() const { return page_ ? page_->device() : device_; }
    // The device is going away before the texture: it keeps its size and draws nothing.
    void detachFromDevice() {
        device_ = nullptr;
        handle = nullptr;
    }
    void* handle = nullptr; // the device's own object
    std::string name;       // the image it came from, for dumps and logs
    // Render targets: the box (target pixels, y up) that holds everything drawn since the target
    // was last cleared to transparent; outside it every pixel is transparent, so the renderer
    // shows only the box, and leaves out a target with nothing in it (no fill, no batch broken).
    // `drawnKnown` false: the contents are unknown (a new target, one cleared to a colour).
    bool drawnKnown = false;
    float drawnX0 = 0, drawnY0 = 0, drawnX1 = 0, drawnY1 = 0;
    bool blank() const { return drawnKnown && !(drawnX1 > drawnX0 && drawnY1 > drawnY0); }
    // A large image that is mostly transparent (a scatter of sparkles over the whole screen):
    // which cells of a kCell-pixel grid hold a pixel that shows (or is beside one, for the
    // filtering), row by row from the top; the renderer draws only those. Empty for any other.
    static constexpr int kCell = 32;
    std::vector<bool> cells;
    int cellsX = 0, cellsY = 0;
    // Marks the cells from the image's pixels, if enough of them are empty to be worth it.
    void findShowingCells(const Image& img);
    // Which kOpaqueCell-texel cells hold only fully opaque texels, as a table of sums (entry
    // (x, y) counts the opaque cells above and left of cell (x, y)), so that any box of texels is
    // checked at once. Empty for a texture with no such cell. What an unfaded upright sprite shows
    // of these hides what was drawn under it.
    static constexpr int kOpaqueCell = 8;
    std::vector<uint8_t> opaqueCells;
    std::vector<uint32_t> opaqueSums;
    int opaqueX = 0, opaqueY = 0;
    bool opaqueEverywhere = false; // every cell opaque
    void findOpaqueCells(const Image& img);
    // The texels [x, x + w) x [y, y + h) were written afresh: no longer known to be opaque.
    void forgetOpaque(int x, int y, int w, int h);
    // `img` was written with its top-left texel at (x, y): its cells are known again from its
    // pixels, but for those it shares with texels around it, which are taken as not opaque.
    void rewriteOpaque(int x, int y, const Image& img);
    // Whether every texel that sampling the box [x0, x1] x [y0, y1] (texels from the top left)
    // reads is opaque; sampling beyond the texture's edge reads its edge.
    bool opaqueBox(float x0, float y0, float x1, float y1) const;
    void clearedTransparent() {
        drawnKnown = true;
        drawnX0 = drawnY0 = drawnX1 = drawnY1 = 0;
    }

    // A region of an atlas page: the texture has the region's size and no device object of its
    // own; the renderer draws it from the page. `regionX/Y` is its top-left pixel on the page.
    static Ptr<Texture> makeRegion(Texture* page, int x, int y, int w, int h);
    Texture* page() const { return page_.get(); }
    int regionX() const { return regionX_; }
    int regionY() const { return regionY_; }

  private:
    RenderDevice* device_;
    int width_, height_;
    bool target_;
    Ptr<Texture> page_;
    int regionX_ = 0, regionY_ = 0;
};

// One corner of a quad: position in target pixels (y up, origin bottom-left of the target),
// texture coordinates 0..1 (v = 0 at the top row of the image), colour 0..255 (tint and opacity).
struct Vertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;
};

struct DeviceStats {
    int drawCalls = 0;
    int quads = 0;
    // The fill: pixels covered by the quads sent, in pixels of the targets they were drawn on
    // (the screen and render targets alike), the part outside a target left out. Counted by the
    // renderer, so the null device's figure is the real device's.
    double pixels = 0;
};

// What a backend provides. Coordinates given to drawQuads are pixels of the current target.
class RenderDevice {
  public:
    virtual ~RenderDevice() = default;
    virtual bool drawsPixels() const = 0; // false for the null device (renderer off)
    virtual Ptr<Texture> createTexture(const Image& img) = 0;
    virtual Ptr<Texture> createTarget(int w, int h) = 0;
    virtual void destroyTexture(Texture& t) = 0;
    // Writes `img` over part of a texture made by createTexture, its top-left pixel at (x, y) of
    // the texture. false when the device cannot (the caller then makes a texture of its own).
    virtual bool updateTexture(Texture&, int /*x*/, int /*y*/, const Image&) { return false; }
    // nullptr selects the screen (the window's back buffer, or the offscreen frame).
    virtual void setTarget(Texture* target) = 0;
    virtual Texture* target() const = 0;
    virtual int targetWidth() const = 0;
    virtual int targetHeight() const = 0;
    virtual void clear(Color4B c) = 0;
    // quads = count of 4-vertex groups (corners: bottom-left, bottom-right, top-right, top-left).
    virtual void drawQuads(Texture* tex, BlendFunc blend, const Vertex* v, int quads) = 0;
    // Reads the current target (or the screen) back, first row at the top.
    virtual bool readPixels(Image& out) = 0;
    virtual void present() = 0;
    // Whether a quad cut into pieces (along an image's cells, or to the part of a render target
    // that holds anything) gives the whole quad's picture. A rasteriser that rounds each piece to
    // whole pixels does not, and is sent quads whole.
    virtual bool drawsPiecesSeamlessly() const { return true; }
    // Whether a pixel shows the one texel nearest its centre (no filtering between texels). A
    // piece of a quad then gives the whole quad's pixels wherever no pixel centre falls on a
    // texel's edge; with filtering, every sample's weights would have to come out the same.
    virtual bool samplesNearest() const { return true; }
    // Whether a pixel blends the four texels around its sample (bilinear filtering). The blend's
    // weights change smoothly with the sample's place, so a piece, which puts each sample where
    // the whole quad did up to a rounding error, gives the whole quad's pixels within one level.
    virtual bool samplesLinear() const { return false; }
    // Whether quads that share no pixel may go in another order than they came: not on a device
    // whose way of drawing a quad depends on what it drew before.
    virtual bool drawsInAnyOrder() const { return true; }
    DeviceStats stats;
};

// A device that draws nothing: targets keep their sizes, read back as transparent images.
std::unique_ptr<RenderDevice> makeNullDevice(int screenW, int screenH);

// The engine's batcher: consecutive quads of one texture and blend function become one device call.
// Quads wait until a flush; then, on a device that draws pieces seamlessly, what an opaque image
// drawn later wholly covers is left out of the images under it (32-pixel cells of the target, only
// where the picture stays the same), and the rest goes to the device in batches: a quad joins an
// earlier batch of its texture and blend function when nothing drawn between them reaches over it.
class Renderer {
  public:
    explicit Renderer(RenderDevice* dev) : dev_(dev) {}
    RenderDevice* device() const { return dev_; }
    // Appends a textured quad. `corners` are the four corners in target pixels (bl, br, tr, tl);
    // uv is the sub-rectangle (u0, v0, u1, v1) of the texture.
    void quad(Texture* tex, BlendFunc blend, const Vec2 corners[4], const float uv[4], Color4B color);
    void flush(); // sends the pending batch to the device
    // Whether a quad (corners in target pixels) cannot show: no area, or wholly outside the
    // current target. Such a quad is not submitted, so it cannot break a batch.
    bool culled(const Vec2 corners[4]) const;
    // The design-to-target mapping used while drawing: target pixels per design unit.
    void setProjection(float sx, float sy) {
        projX_ = sx;
        projY_ = sy;
    }
    float projX() const { return projX_; }
    // The pixels a quad (corners in target pixels) covers inside a target of tw x th: what it
    // adds to the device's fill.
    static double fillOf(const Vec2 corners[4], float tw, float th);
    float projY() const { return projY_; }
    Texture* whiteTexture(); // a 1x1 white texture for solid colour quads
    // Leaving out what opaque images cover (on by default); off gives the same picture.
    void setOcclusion(bool on) { occlusion_ = on; }
    // Sending a quad with an earlier batch of its texture past quads it shares no pixel with (on
    // by default); off gives the same picture in more calls.
    void setRegrouping(bool on) { regrouping_ = on; }
    static constexpr int kCoverCell = 32; // target pixels
    // Sees every batch as it goes to the device (the runner's stats and the benchmark list a
    // frame's batches with it).
    std::function<void(Texture* tex, BlendFunc blend, const Vertex* v, int quads)> onBatch;
    // Sees every quad as it is asked for, before any batching, cutting or atlas mapping: the
    // sprites (and particles) of a frame one by one, for benchmarks that draw them past the engine.
    std::function<void(Texture* tex, BlendFunc blend, const Vec2 corners[4], const float uv[4],
                       Color4B color)>
        onQuad;

  private:
    void submit(Texture* tex, BlendFunc blend, const Vec2 corners[4], const float uv[4], Color4B color);
    bool quadByCells(Texture* tex, BlendFunc blend, const Vec2 corners[4], const float uv[4], Color4B color);
    // The part of a quad of a render target that shows what was drawn into it (corners and uv as
    // quad() takes them); false when it shows none of it.
    static bool cropToDrawn(const Texture& t, const Vec2 corners[4], const float uv[4], Vec2 out[4],
                            float outUv[4]);
    // The part of a quad that shows the texture's box [ua, ub] x [va, vb] (texture coordinates);
    // false when none of it.
    static bool subQuad(const Vec2 corners[4], const float uv[4], float ua, float ub, float va, float vb,
                        Vec2 out[4], float outUv[4]);
    // A quad as queued: its texture (an atlas page, not a region), target-pixel corners, uv on
    // that texture; the pieces it is drawn as once the flush has left out what is covered.
    struct Queued {
        Texture* tex;
        BlendFunc blend;
        Vec2 c[4];
        float uv[4];
        Color4B color;
        bool upright;
        int firstPiece = -1, pieces = 0; // firstPiece -1: drawn whole
        int next = -1;                   // the next quad of its batch
    };
    // A batch being gathered: its quads (a list through Queued::next) and the box around them.
    struct Gathered {
        Texture* tex;
        BlendFunc blend;
        float x0, y0, x1, y1;
        int first, last;
    };
    void gather(); // the queue's quads into batches, in an order that keeps the picture
    std::vector<Gathered> batches_;
    struct Piece {
        Vec2 c[4];
        float uv[4];
    };
    // The piece of a quad between s0..s1 (left to right side) and t0..t1 (bottom to top).
    static void pieceOf(const Vec2 c[4], const float uv[4], float s0, float s1, float t0, float t1,
                        Vec2 out[4], float outUv[4]);
    void hideCovered(); // front to back over the queue
    void leaveOutCovered(Queued& q, int cx0, int cy0, int cx1, int cy1);
    void cover(const Queued& q, int cx0, int cy0, int cx1, int cy1);
    static bool occludes(const Queued& q);
    bool cutsExactly(const Queued& q) const;
    void send(Texture* tex, BlendFunc blend, const Vec2 corners[4], const float uv[4], Color4B color);
    void sendBatch();
    std::vector<Queued> queue_;
    std::vector<Piece> pieces_;
    std::vector<uint8_t> covered_; // a cell of the target, row by row from the bottom
    int coverW_ = 0, coverH_ = 0;
    int queuedOccluders_ = 0, coveredCells_ = 0;
    std::vector<int> runs_, rowRuns_; // runs of showing cells: first and last cell, pairs
    bool occlusion_ = true, regrouping_ = true;
    RenderDevice* dev_;
    Texture* batchTex_ = nullptr;
    BlendFunc batchBlend_{};
    std::vector<Vertex> verts_;
    float projX_ = 1, projY_ = 1;
    Ptr<Texture> white_;
};

} // namespace brio
