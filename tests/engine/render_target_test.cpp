// Render targets, the quad batcher, the null device and the texture cache, mostly with devices
// that draw no pixels; the last test draws real pixels offscreen.
#include "brio/director.h"
#include "brio/render.h"
#include "brio/render_target.h"
#include "brio/resources.h"
#include "brio_headless/headless_platform.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace brio;

namespace {

// A device that remembers which target every draw went to and reads a target back as a solid
// colour that names it.
class SpyDevice : public RenderDevice {
  public:
    struct Call {
        Texture* tex;
        BlendFunc blend;
        Texture* target;
        std::vector<Vertex> verts;
    };
    std::vector<Call> calls;
    std::vector<std::pair<Texture*, Color4B>> clears;
    Texture* target_ = nullptr;
    int created = 0, destroyed = 0;
    size_t pixelBytesHanded = 0; // of every image it was given to make a texture of

    bool drawing = false; // whether it stands for a device that draws pixels
    bool drawsPixels() const override { return drawing; }
    Ptr<Texture> createTexture(const Image& img) override {
        ++created;
        pixelBytesHanded += img.pixels.size();
        return make<Texture>(this, img.width, img.height, false);
    }
    bool failTargets = false; // a device out of texture memory
    Ptr<Texture> createTarget(int w, int h) override {
        if (failTargets) return nullptr;
        ++created;
        return make<Texture>(this, w, h, true);
    }
    void destroyTexture(Texture& t) override {
        ++destroyed;
        if (target_ == &t) target_ = nullptr;
    }
    struct Update {
        Texture* tex;
        int x, y, w, h;
    };
    std::vector<Update> updates;
    bool failUpdates = false; // a device that cannot write into a texture
    bool updateTexture(Texture& t, int x, int y, const Image& img) override {
        if (failUpdates) return false;
        updates.push_back({&t, x, y, img.width, img.height});
        return true;
    }
    void setTarget(Texture* t) override { target_ = t; }
    Texture* target() const override { return target_; }
    int targetWidth() const override { return target_ ? target_->width() : 800; }
    int targetHeight() const override { return target_ ? target_->height() : 600; }
    void clear(Color4B c) override { clears.push_back({target_, c}); }
    void drawQuads(Texture* tex, BlendFunc blend, const Vertex* v, int quads) override {
        ++stats.drawCalls;
        stats.quads += quads;
        calls.push_back({tex, blend, target_, std::vector<Vertex>(v, v + 4 * quads)});
    }
    bool readPixels(Image& out) override {
        out.width = targetWidth();
        out.height = targetHeight();
        out.pixels.assign(size_t(out.width) * out.height * 4, 0);
        // A target holds colour multiplied by alpha: this is half-transparent orange.
        const Color4B mark = target_ ? Color4B{128, 64, 0, 128} : Color4B{0, 0, 255, 255};
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                out.set(x, y, mark);
        return true;
    }
    void present() override {}
    bool nearest = true; // false: a device that filters between texels
    bool linear = false; // with nearest false: the filtering is bilinear
    bool samplesNearest() const override { return nearest; }
    bool samplesLinear() const override { return !nearest && linear; }
};

// Images are text files "W H"; saving writes "W H" as well, so a test can see what was saved.
class TextCodec : public ImageCodec {
  public:
    // Decoding and reading the header are counted apart, so a test can show that a size was found
    // without decoding an image. The counters go up before the file is opened, so failed attempts
    // count too.
    int saves = 0, loads = 0, sizes = 0;
    bool load(const std::string& path, Image& out) override {
        ++loads;
        std::ifstream in(path);
        int w = 0, h = 0;
        // Text such as "not an image" fails the extraction and a size of zero or less is refused;
        // in both cases out is left as it was.
        if (!(in >> w >> h) || w <= 0 || h <= 0) return false;
        out.width = w;
        out.height = h;
        out.pixels.assign(size_t(w) * h * 4, 255);
        return true;
    }
    bool savePng(const std::string& path, const Image& img) override {
        ++saves;
        std::ofstream out(path);
        out << img.width << ' ' << img.height;
        // A path that cannot be opened, for example in a folder that does not exist, leaves the
        // stream failed and gives false.
        return bool(out);
    }
    // The header: the size without the pixels.
    bool readSize(const std::string& path, int& w, int& h) override {
        ++sizes;
        std::ifstream in(path);
        // The sizes are tested only after both numbers were read, by the same rule as in load, so
        // the two agree on which files are images.
        return bool(in >> w >> h) && w > 0 && h > 0;
    }
};

// SetUp sets it to zero, and tests that count from a later point reset it themselves.
int g_textureLogs = 0;
void countTextureLogs(LogLevel, std::string_view tag, std::string_view) {
    // Messages with other tags are dropped, so they cannot upset a test that expects exactly one
    // texture message.
    if (tag == "textures") ++g_textureLogs;
}

// Width and height from a PNG file's header, (0, 0) when it is not a PNG.
std::pair<uint32_t, uint32_t> pngSize(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The 24 bytes are the 8 byte signature, the 4 byte length of the first chunk, its type
    // "IHDR", and the width and height of 4 bytes each. That puts the type at 12, the width at 16
    // and the height at 20.
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), 24);
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A file shorter than 24 bytes makes the read fail, and the stream is tested first, so a
    // partly filled buffer is never taken for a size.
    if (!in || std::memcmp(h, sig, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return {0, 0};
    // PNG stores numbers with the high byte first: 1024 is the bytes 0, 0, 4, 0, and 4 << 8 gives
    // it back. Each shifted byte is widened to unsigned first, so a high bit cannot shift into a
    // sign.
    auto be = [&](int at) {
        return uint32_t(h[at]) << 24 | uint32_t(h[at + 1]) << 16 | uint32_t(h[at + 2]) << 8 | h[at + 3];
    };
    return {be(16), be(20)};
}

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Director::resetInstance();
        TextureCache::instance().clear();
        previousCodec_ = imageCodec();
        dir_ = fs::temp_directory_path() / ("brio-render-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        FileUtils::instance().setSearchPaths({dir_.string()});
        g_textureLogs = 0;
        resetLogOnce();
        setLogQuiet(true);
        setLogSink(countTextureLogs);
    }
    void TearDown() override {
        TextureCache::instance().clear();
        Director::instance().setRenderDevice(nullptr);
        Director::resetInstance();
        setImageCodec(previousCodec_);
        FileUtils::instance().setSearchPaths({});
        setLogSink(nullptr);
        setLogQuiet(false);
        fs::remove_all(dir_);
    }
    Renderer& renderer() { return *Director::instance().renderer(); }
    // A user folder before the pack with its own 8x8 `own`: that file wins over the page, and
    // `packed` still comes from the page.
    void expectAFolderBeforeThePackWins(const std::string& own, const std::string& packed) {
        const fs::path user = dir_ / "user";
        fs::create_directories(user);
        std::ofstream(user / own) << "8 8";
        FileUtils::instance().setSearchPaths({user.string(), dir_.string()});
        TextureCache& cache = TextureCache::instance();
        Texture* mine = cache.get(own);
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine->page(), nullptr);
        EXPECT_EQ(mine->width(), 8);
        Texture* fromPage = cache.get(packed);
        ASSERT_NE(fromPage, nullptr);
        EXPECT_NE(fromPage->page(), nullptr);
    }
    // The spy device, drawing pixels, as the director's, with `codec` decoding.
    SpyDevice& drawingWith(ImageCodec& codec) {
        setImageCodec(&codec);
        spy_.drawing = true;
        Director::instance().setRenderDevice(&spy_);
        return spy_;
    }
    SpyDevice spy_; // outlives the director's renderer, which is dropped in TearDown
    fs::path dir_;
    ImageCodec* previousCodec_ = nullptr;
};

// ---- images and the null device ---------------------------------------------------------------

TEST(Image, PixelsAreAddressedFromTheTopLeftAndOutOfRangeIsHarmless) {
    Image img;
    img.width = 3;
    img.height = 2;
    img.pixels.assign(3 * 2 * 4, 0);
    img.set(2, 1, {1, 2, 3, 4});
    EXPECT_EQ(img.at(2, 1), (Color4B{1, 2, 3, 4}));
    // Row 1, column 2 of an image 3 wide is pixel 5. Its bytes start at 20, and byte 23, the last
    // of the 24, is its alpha.
    EXPECT_EQ(img.pixels[(1 * 3 + 2) * 4 + 3], 4);
    // One step past each edge: left, right, bottom and top.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) {
        img.set(x, y, {9, 9, 9, 9});
        EXPECT_EQ(img.at(x, y), Color4B{});
    }
    // An unchecked write to (3, 0) would stay inside the buffer and land on pixel (0, 1), so the
    // whole buffer is searched for a stray 9.
    EXPECT_EQ(std::count(img.pixels.begin(), img.pixels.end(), 9), 0);
    Image empty;
    // An image without pixels answers like a coordinate that is out of range.
    EXPECT_EQ(empty.at(0, 0), Color4B{});
}

TEST(NullDevice, KeepsSizesReadsTransparentAndCountsDraws) {
    auto dev = makeNullDevice(640, 480);
    EXPECT_FALSE(dev->drawsPixels());
    EXPECT_EQ(dev->targetWidth(), 640);
    EXPECT_EQ(dev->targetHeight(), 480);
    Image src;
    src.width = 7;
    src.height = 5;
    src.pixels.assign(7 * 5 * 4, 200);
    auto tex = dev->createTexture(src);
    EXPECT_EQ(tex->width(), 7);
    EXPECT_FALSE(tex->isTarget());
    {
        // The target lives only in this block and is still the current one when the block ends,
        // which is what the check after it depends on.
        auto target = dev->createTarget(30, 20);
        EXPECT_TRUE(target->isTarget());
        dev->setTarget(target.get());
        EXPECT_EQ(dev->target(), target.get());
        EXPECT_EQ(dev->targetWidth(), 30);
        Image back;
        ASSERT_TRUE(dev->readPixels(back));
        EXPECT_EQ(back.width, 30);
        EXPECT_EQ(back.height, 20);
        EXPECT_TRUE(back.valid());
        // Every byte has to be zero, colour as well as alpha: 30 * 20 * 4 = 2400 of them.
        EXPECT_EQ(std::count(back.pixels.begin(), back.pixels.end(), 0), long(back.pixels.size()));
    }
    EXPECT_EQ(dev->target(), nullptr) << "a destroyed target is no longer current";
    EXPECT_EQ(dev->targetWidth(), 640);
    Vertex v[8] = {};
    dev->drawQuads(tex.get(), BlendFunc::alpha(), v, 2);
    dev->drawQuads(tex.get(), BlendFunc::alpha(), v, 1);
    // The device counts both calls although texture and blend are the same; joining quads is the
    // renderer's work. The quads add up to 2 + 1 = 3.
    EXPECT_EQ(dev->stats.drawCalls, 2);
    EXPECT_EQ(dev->stats.quads, 3);
}

// A texture cache can outlive the device its textures were made on (a test's device torn down,
// a device replaced): the textures, an atlas region holding its page included, are told the
// device is gone, and releasing them later touches nothing of it.
TEST(NullDevice, TexturesThatOutliveItAreLetGo) {
    Image src;
    src.width = src.height = 4;
    src.pixels.assign(4 * 4 * 4, 255);
    auto dev = makeNullDevice(64, 64);
    Ptr<Texture> page = dev->createTexture(src), target = dev->createTarget(8, 8);
    Ptr<Texture> region = Texture::makeRegion(page.get(), 1, 1, 2, 2);
    Ptr<Texture> released = dev->createTexture(src);
    released = nullptr; // one already given back is not told again
    dev.reset();
    for (Texture* t : {page.get(), target.get(), region.get()})
        EXPECT_EQ(t->device(), nullptr);
    page = nullptr; // the region still holds it
    region = nullptr;
    target = nullptr;
}

// ---- the batcher --------------------------------------------------------------------------------

// Consecutive quads of one texture and blend function are one call; a quad also goes with an
// earlier batch of its own past quads it shares no pixel with, but not past one it overlaps, nor
// with regrouping off. The quads are 10 pixels square, at x 0 unless placed.
TEST(Renderer, QuadsOfOneTextureAndBlendBecomeOneCallWhereTheOrderAllows) {
    SpyDevice dev;
    Renderer r(&dev);
    Image img;
    img.width = img.height = 2;
    img.pixels.assign(16, 128);
    auto a = dev.createTexture(img), b = dev.createTexture(img);
    const BlendFunc alpha = BlendFunc::alpha(), add = BlendFunc::additive();
    struct Quad {
        Texture* tex;
        BlendFunc blend;
        float x = 0, y = 0;
    };
    struct Case {
        const char* what;
        std::vector<Quad> quads;
        std::vector<std::vector<float>> callsAt; // each call's quads, by their left edge
        bool regrouping = true;
    };
    const std::vector<Case> cases = {
        {"one texture", {{a, alpha}, {a, alpha}, {a, alpha}}, {{0, 0, 0}}},
        {"texture changes", {{a, alpha}, {b, alpha}, {a, alpha}}, {{0}, {0}, {0}}},
        {"blend changes", {{a, alpha}, {a, add}, {a, add}}, {{0}, {0, 0}}},
        {"runs", {{a, alpha}, {a, alpha}, {b, alpha}, {b, alpha}}, {{0, 0}, {0, 0}}},
        {"nothing", {}, {}},
        {"apart", {{a, alpha}, {b, alpha, 20}, {a, alpha, 40}}, {{0, 40}, {20}}},
        {"over the one between", {{a, alpha}, {b, alpha, 20}, {a, alpha, 25, 5}}, {{0}, {20}, {25}}},
        {"a pixel from the one between",
         {{a, alpha}, {b, alpha, 20}, {a, alpha, 30.5f}},
         {{0}, {20}, {30.5f}}},
        {"another blend", {{a, alpha}, {b, alpha, 20}, {a, add, 40}}, {{0}, {20}, {40}}},
        {"past two to the first",
         {{a, alpha}, {b, alpha, 20}, {a, alpha, 25, 5}, {b, alpha, 60}},
         {{0}, {20, 60}, {25}}},
        {"regrouping off", {{a, alpha}, {b, alpha, 20}, {a, alpha, 40}}, {{0}, {20}, {40}}, false},
    };
    const float uv[4] = {0, 0, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.setRegrouping(c.regrouping);
        dev.calls.clear();
        for (const Quad& q : c.quads) {
            const Vec2 corners[4] = {{q.x, q.y}, {q.x + 10, q.y}, {q.x + 10, q.y + 10}, {q.x, q.y + 10}};
            r.quad(q.tex, q.blend, corners, uv, {255, 255, 255, 255});
        }
        r.flush();
        r.flush(); // a second flush has nothing to send
        ASSERT_EQ(dev.calls.size(), c.callsAt.size());
        for (size_t i = 0; i < c.callsAt.size(); ++i) {
            ASSERT_EQ(dev.calls[i].verts.size(), c.callsAt[i].size() * 4) << "call " << i;
            for (size_t q = 0; q < c.callsAt[i].size(); ++q)
                EXPECT_EQ(dev.calls[i].verts[q * 4].x, c.callsAt[i][q]) << "call " << i;
        }
    }
    r.setRegrouping(true);
}

TEST(Renderer, CornersCarryTheirTextureCoordinatesAndColour) {
    SpyDevice dev;
    Renderer r(&dev);
    const Vec2 corners[4] = {{1, 2}, {11, 2}, {11, 22}, {1, 22}};
    const float uv[4] = {0.25f, 0.1f, 0.75f, 0.9f}; // u0, v0 (top), u1, v1 (bottom)
    // The four channels all differ, so a mixed-up channel would show in the green and alpha checks
    // below.
    r.quad(nullptr, BlendFunc::premultiplied(), corners, uv, {10, 20, 30, 40});
    r.flush();
    ASSERT_EQ(dev.calls.size(), 1u);
    const auto& call = dev.calls[0];
    EXPECT_EQ(call.tex, r.whiteTexture()) << "no texture means solid colour";
    EXPECT_EQ(call.blend, BlendFunc::premultiplied());
    // The corners run bottom left, bottom right, top right, top left with y upwards, while v
    // counts from the top of the texture. The first two therefore take v1 = 0.9 and the last two
    // v0 = 0.1.
    const float expectUv[4][2] = {{0.25f, 0.9f}, {0.75f, 0.9f}, {0.75f, 0.1f}, {0.25f, 0.1f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(call.verts[i].x, corners[i].x);
        EXPECT_EQ(call.verts[i].y, corners[i].y);
        EXPECT_EQ(call.verts[i].u, expectUv[i][0]);
        EXPECT_EQ(call.verts[i].v, expectUv[i][1]);
        EXPECT_EQ(call.verts[i].a, 40);
        EXPECT_EQ(call.verts[i].g, 20);
    }
    EXPECT_EQ(r.whiteTexture()->width(), 1);
    EXPECT_EQ(r.whiteTexture(), call.tex) << "one white texture, made once";
}

TEST(Renderer, FillCountsThePixelsOfEachQuadInsideItsTarget) {
    auto dev = makeNullDevice(100, 50);
    Renderer r(dev.get());
    const float uv[4] = {0, 0, 1, 1};
    struct Case {
        const char* what;
        Vec2 corners[4];
        double pixels;
    };
    const Case cases[] = {
        {"the whole screen", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 5000},
        {"half of it off the left edge", {{-20, 0}, {20, 0}, {20, 10}, {-20, 10}}, 200},
        {"wholly off the screen", {{200, 0}, {220, 0}, {220, 10}, {200, 10}}, 0},
        {"a diamond inside", {{50, 10}, {60, 20}, {50, 30}, {40, 20}}, 200},
        {"scaled to nothing", {{10, 10}, {10, 10}, {10, 10}, {10, 10}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev->stats = {};
        r.quad(nullptr, BlendFunc::alpha(), c.corners, uv, {255, 255, 255, 255});
        r.flush();
        EXPECT_NEAR(dev->stats.pixels, c.pixels, 1e-3);
    }
    // A render target's quads are its own pixels: a 10x10 target filled twice is 200.
    auto target = dev->createTarget(10, 10);
    dev->setTarget(target.get());
    dev->stats = {};
    const Vec2 big[4] = {{-5, -5}, {50, -5}, {50, 50}, {-5, 50}};
    r.quad(nullptr, BlendFunc::alpha(), big, uv, {255, 255, 255, 255});
    r.quad(nullptr, BlendFunc::alpha(), big, uv, {255, 255, 255, 255});
    r.flush();
    EXPECT_NEAR(dev->stats.pixels, 200, 1e-3);
}

// What an opaque image drawn later wholly covers is not sent under it; what it covers in part is
// cut away only where the pieces give the same pixels. The screen is 800x600, cells of 32 pixels.
TEST(Renderer, WhatAnOpaqueImageCoversIsLeftOutUnderIt) {
    SpyDevice dev;
    dev.drawing = true;
    Renderer r(&dev);
    auto image = [&](int w, int h, uint8_t alpha) {
        Image img;
        img.width = w;
        img.height = h;
        img.pixels.assign(size_t(w) * h * 4, alpha);
        return img;
    };
    auto opaqueTexture = [&](Image img) {
        Ptr<Texture> t = dev.createTexture(img);
        t->findOpaqueCells(img);
        return t;
    };
    // 192x192 drawn one texel a pixel over 63.5..256.5 either way: past cells 2..7 on all sides.
    Ptr<Texture> cover = opaqueTexture(image(192, 192, 255));
    Image holed = image(192, 192, 255);
    holed.set(95, 95, {0, 0, 0, 0}); // in x 159, y 160 (y up): the texel's filtering reaches cells 4 and 5
    Ptr<Texture> coverWithHole = opaqueTexture(holed);
    Ptr<Texture> under = dev.createTexture(image(320, 320, 255)); // drawn 1:1 over 0..320
    Ptr<Texture> fine = dev.createTexture(image(640, 640, 255));  // two texels a pixel
    Ptr<Texture> other = opaqueTexture(image(192, 192, 255));
    auto box = [](float x0, float y0, float x1, float y1) {
        return std::array<Vec2, 4>{Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}};
    };
    const auto coverBox = box(63.5f, 63.5f, 256.5f, 256.5f), inside = box(70, 70, 250, 250),
               around = box(0, 0, 320, 320), byHole = box(130, 130, 158, 158);
    // Turned by a few degrees about its centre: covers the cells inside it, yet is no upright box.
    std::array<Vec2, 4> turned = coverBox;
    for (Vec2& p : turned) {
        const float dx = p.x - 160, dy = p.y - 160, a = 0.05f;
        p = {160 + dx * std::cos(a) - dy * std::sin(a), 160 + dx * std::sin(a) + dy * std::cos(a)};
    }
    static constexpr Color4B kFull{255, 255, 255, 255}, kFaded{255, 255, 255, 254};
    struct Case {
        const char* what;
        Texture* underTex; // nullptr: a solid colour
        std::array<Vec2, 4> underAt;
        Texture* coverTex;
        std::array<Vec2, 4> coverAt;
        Color4B coverColour;
        BlendFunc coverBlend;
        bool nearest, occlusion;
        int underQuads; // sent for the image under
        double underPixels;
        bool bilinear = false; // with nearest false
        Color4B underColour = kFull;
    };
    const BlendFunc alpha = BlendFunc::alpha(), pre = BlendFunc::premultiplied();
    const double ring = 320.0 * 320 - 192.0 * 192;
    const Case cases[] = {
        {"wholly covered", under.get(), inside, cover.get(), coverBox, kFull, alpha, true, true, 0, 0},
        {"wholly covered, premultiplied", under.get(), inside, cover.get(), coverBox, kFull, pre, true, true,
         0, 0},
        {"wholly covered, filtering", under.get(), inside, cover.get(), coverBox, kFull, alpha, false, true,
         0, 0},
        {"occlusion off", under.get(), inside, cover.get(), coverBox, kFull, alpha, true, false, 1,
         180.0 * 180},
        {"cover faded", under.get(), inside, cover.get(), coverBox, kFaded, alpha, true, true, 1,
         180.0 * 180},
        {"cover turned", under.get(), inside, cover.get(), turned, kFull, alpha, true, true, 1, 180.0 * 180},
        {"cover added", under.get(), inside, cover.get(), coverBox, kFull, BlendFunc::additive(), true, true,
         1, 180.0 * 180},
        {"cover has a hole by it", under.get(), byHole, coverWithHole.get(), coverBox, kFull, alpha, true,
         true, 1, 28.0 * 28},
        {"away from the hole", under.get(), box(200, 200, 250, 250), coverWithHole.get(), coverBox, kFull,
         alpha, true, true, 0, 0},
        // The ring around the cover: two rows of cells below, two pieces beside, two rows above.
        {"partly covered", under.get(), around, cover.get(), coverBox, kFull, alpha, true, true, 4, ring},
        {"partly covered, centres on texel edges", fine.get(), around, cover.get(), coverBox, kFull, alpha,
         true, true, 1, 320.0 * 320},
        {"partly covered, filtering", under.get(), around, cover.get(), coverBox, kFull, alpha, false, true,
         1, 320.0 * 320},
        {"partly covered solid colour, filtering", nullptr, around, cover.get(), coverBox, kFull, alpha,
         false, true, 4, ring},
        // Bilinear: a piece samples where the whole did, centres on texel edges or not.
        {"partly covered, bilinear", under.get(), around, cover.get(), coverBox, kFull, alpha, false, true, 4,
         ring, true},
        {"partly covered, bilinear, two texels a pixel", fine.get(), around, cover.get(), coverBox, kFull,
         alpha, false, true, 4, ring, true},
        {"partly covered and faded, bilinear", under.get(), around, cover.get(), coverBox, kFull, alpha,
         false, true, 1, 320.0 * 320, true, kFaded},
        {"wholly covered and faded, bilinear", under.get(), inside, cover.get(), coverBox, kFull, alpha,
         false, true, 0, 0, true, kFaded},
    };
    const float uv[4] = {0, 0, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev.nearest = c.nearest;
        dev.linear = c.bilinear;
        r.setOcclusion(c.occlusion);
        dev.calls.clear();
        dev.stats = {};
        r.quad(c.underTex, alpha, c.underAt.data(), uv, c.underColour);
        r.quad(c.coverTex, c.coverBlend, c.coverAt.data(), uv, c.coverColour);
        r.flush();
        Texture* underSent = c.underTex ? c.underTex : r.whiteTexture();
        int quads = 0;
        double pixels = 0;
        for (const SpyDevice::Call& call : dev.calls) {
            if (call.tex != underSent) continue;
            quads += int(call.verts.size() / 4);
            for (size_t q = 0; q < call.verts.size(); q += 4) {
                const Vec2 corners[4] = {{call.verts[q].x, call.verts[q].y},
                                         {call.verts[q + 1].x, call.verts[q + 1].y},
                                         {call.verts[q + 2].x, call.verts[q + 2].y},
                                         {call.verts[q + 3].x, call.verts[q + 3].y}};
                pixels += Renderer::fillOf(corners, 800, 600);
            }
        }
        EXPECT_EQ(quads, c.underQuads);
        EXPECT_NEAR(pixels, c.underPixels, 0.5);
        // The fill counts what was sent: the cover's own pixels and what is left of the one under.
        const double coverPixels = Renderer::fillOf(c.coverAt.data(), 800, 600);
        EXPECT_NEAR(dev.stats.pixels, coverPixels + c.underPixels, 1);
    }
    r.setOcclusion(true);
    dev.nearest = true;
    dev.linear = false;

    // A hidden quad between two of one page no longer splits their batch.
    dev.calls.clear();
    r.quad(other.get(), alpha, box(400, 400, 500, 500).data(), uv, kFull);
    r.quad(under.get(), alpha, inside.data(), uv, kFull);
    r.quad(other.get(), alpha, coverBox.data(), uv, kFull);
    r.flush();
    ASSERT_EQ(dev.calls.size(), 1u);
    EXPECT_EQ(dev.calls[0].tex, other.get());
    EXPECT_EQ(dev.calls[0].verts.size(), 8u);
}

// The parts of a page written afresh are no longer known to be opaque, or known again from what was
// written: a worn item's place is opaque where the item is, but for cells it shares with texels
// around it.
TEST(Renderer, ARewrittenPartOfAPageIsOpaqueOnlyWhereWhatWasWrittenIs) {
    Image img;
    img.width = img.height = 64;
    img.pixels.assign(64 * 64 * 4, 255);
    Ptr<Texture> made = make<Texture>(nullptr, 64, 64, false);
    Texture& page = *made;
    page.findOpaqueCells(img);
    EXPECT_TRUE(page.opaqueBox(-3, -3, 70, 70)) << "beyond the edge the edge texels are read";
    page.forgetOpaque(40, 8, 10, 10);
    EXPECT_FALSE(page.opaqueBox(30, 0, 42, 12));
    EXPECT_TRUE(page.opaqueBox(0, 24, 64, 64));
    EXPECT_TRUE(page.opaqueBox(0, 0, 39, 64));
    img.set(3, 60, {0, 0, 0, 254});
    page.findOpaqueCells(img);
    EXPECT_FALSE(page.opaqueBox(0, 56, 8, 64)) << "one texel short of opaque";
    EXPECT_TRUE(page.opaqueBox(8, 0, 64, 64));

    Image item;
    item.width = 20;
    item.height = 24;
    item.pixels.assign(20 * 24 * 4, 255);
    item.set(17, 20, {9, 9, 9, 0});  // page texel (21, 36)
    page.forgetOpaque(0, 0, 64, 64); // what was in the place before does not count
    page.rewriteOpaque(4, 16, item); // texels 4..23 x 16..39
    EXPECT_TRUE(page.opaqueBox(8, 16, 24, 32));
    EXPECT_FALSE(page.opaqueBox(0, 16, 8, 32)) << "a cell half in the place";
    EXPECT_FALSE(page.opaqueBox(16, 32, 24, 40)) << "the cell of the clear texel";
    EXPECT_TRUE(page.opaqueBox(8, 32, 16, 40)) << "the cell beside it";
    EXPECT_FALSE(page.opaqueBox(24, 16, 32, 32)) << "outside the place";
}

// ---- the texture cache -------------------------------------------------------------------------

// The runner's and the tests' device draws nothing, so the cache makes its textures from the
// images' sizes alone: they are still the device's, and let go when it ends before the cache.
TEST_F(RenderTest, ACacheEmptiedAfterItsNullDeviceEndedTouchesNothingOfIt) {
    TextCodec codec;
    setImageCodec(&codec);
    std::ofstream(dir_ / "BS_bg.png") << "64 32";
    auto dev = makeNullDevice(64, 64);
    Director::instance().setRenderDevice(dev.get());
    Texture* t = TextureCache::instance().get("BS_bg.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 64);
    EXPECT_EQ(t->device(), dev.get());
    Director::instance().setRenderDevice(nullptr);
    dev.reset();
    EXPECT_EQ(t->device(), nullptr);
    TextureCache::instance().clear();
}

TEST_F(RenderTest, TheCacheLoadsOnceAndLogsMissingImagesOnce) {
    TextCodec codec;
    setImageCodec(&codec);
    std::ofstream(dir_ / "BS_bg.png") << "64 32";
    std::ofstream(dir_ / "broken.png") << "not an image";
    SpyDevice& dev = spy_;
    // The cache decodes images and has the device make textures only when the device draws pixels,
    // so this is set before the device is handed over.
    dev.drawing = true;
    Director::instance().setRenderDevice(&dev);

    // Taken after the device was set, so anything made while setting it is left out of the count.
    const int createdBefore = dev.created;
    Texture* t = TextureCache::instance().get("BS_bg.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 64);
    EXPECT_EQ(t->height(), 32);
    EXPECT_EQ(t->device(), &dev);
    EXPECT_EQ(t->name, "BS_bg.png");
    // The same pointer comes back, and the creation count below shows that the device was asked
    // once.
    EXPECT_EQ(TextureCache::instance().get("BS_bg.png"), t);
    EXPECT_EQ(dev.created, createdBefore + 1);
    int w = 0, h = 0;
    EXPECT_TRUE(TextureCache::instance().imageSize("BS_bg.png", w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);

    // The first file does not exist and the second exists but cannot be decoded. Both must give
    // null each time, and three requests for a name must log one message.
    for (const char* bad : {"missing.png", "broken.png"}) {
        SCOPED_TRACE(bad);
        g_textureLogs = 0;
        EXPECT_EQ(TextureCache::instance().get(bad), nullptr);
        EXPECT_EQ(TextureCache::instance().get(bad), nullptr);
        EXPECT_FALSE(TextureCache::instance().imageSize(bad, w, h));
        EXPECT_EQ(g_textureLogs, 1);
    }

    // Only BS_bg.png got a device texture through the cache, so clearing it destroys exactly one.
    const int destroyedBefore = dev.destroyed;
    TextureCache::instance().clear();
    EXPECT_EQ(dev.destroyed, destroyedBefore + 1) << "clearing gives the texture back to the device";
    Director::instance().setRenderDevice(nullptr);
    Texture* headless = TextureCache::instance().get("BS_bg.png");
    ASSERT_NE(headless, nullptr) << "without a device the size is still known";
    EXPECT_EQ(headless->device(), nullptr);
    EXPECT_EQ(headless->width(), 64);
    Director::instance().setRenderDevice(&dev);
    // The texture made without a device is not served again here, so the pointer in headless is
    // not used past this point.
    Texture* again = TextureCache::instance().get("BS_bg.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->device(), &dev) << "made again once a device is there";
}

// A device that draws nothing (the renderer off) gets textures that only carry the size, read
// from the file's header: no image is decoded and the device is handed no pixels.
TEST_F(RenderTest, WithTheRendererOffOnlyTheHeaderIsRead) {
    TextCodec codec;
    setImageCodec(&codec);
    std::ofstream(dir_ / "Level1.png") << "704 800";
    SpyDevice& dev = spy_;
    Director::instance().setRenderDevice(&dev);
    const int createdBefore = dev.created;
    Texture* t = TextureCache::instance().get("Level1.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 704);
    EXPECT_EQ(t->height(), 800);
    EXPECT_EQ(t->device(), &dev);
    EXPECT_EQ(codec.loads, 0);
    EXPECT_EQ(codec.sizes, 1);
    EXPECT_EQ(dev.created, createdBefore + 1);
    EXPECT_EQ(dev.pixelBytesHanded, 0u);
    EXPECT_EQ(TextureCache::instance().get("Level1.png"), t) << "read once";
    EXPECT_EQ(codec.sizes, 1);
}

// Images on an atlas page: regions of one texture that keep their own names and sizes, drawn as
// one batch with the page's coordinates. A folder earlier in the search paths still wins for an
// image it has, file by file; what no screen holds any more goes when releaseUnused is called.
TEST_F(RenderTest, AtlasRegionsShareTheirPageAndAFolderBeforeThePackWins) {
    TextCodec codec;
    setImageCodec(&codec);
    SpyDevice& dev = spy_;
    dev.drawing = true;
    Director::instance().setRenderDevice(&dev);
    std::ofstream(dir_ / "atlas_fam_0.png") << "100 50";
    std::ofstream(dir_ / "a.png") << "20 10";
    std::ofstream(dir_ / "b.png") << "30 40";
    std::ofstream(dir_ / "big.png") << "2000 10";
    std::ofstream(dir_ / "atlases.txt") << "# index\nfamily fam\nalone big.png\npage atlas_fam_0.png 100 50\n"
                                           "a.png 0 0 20 10\nb.png 22 0 30 40\n";

    TextureCache& cache = TextureCache::instance();
    const std::vector<std::string> steps = cache.preloadSteps("fam");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], "big.png");
    EXPECT_TRUE(cache.preloadSteps("other").empty());
    const int created = dev.created;
    for (const std::string& st : steps)
        cache.preload(st);
    EXPECT_EQ(dev.created, created + 2) << "the alone image and the page, loaded ahead";

    Texture* a = cache.get("a.png");
    Texture* b = cache.get("b.png");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(dev.created, created + 2) << "regions of the page loaded ahead: nothing more is made";
    EXPECT_EQ(a->width(), 20);
    EXPECT_EQ(b->height(), 40);
    EXPECT_EQ(a->name, "a.png");
    ASSERT_NE(a->page(), nullptr);
    EXPECT_EQ(a->page(), b->page());
    EXPECT_EQ(b->regionX(), 22);

    {
        Ptr<Scene> scene = Scene::create();
        Ptr<Sprite> sa = Sprite::create("a.png"), sb = Sprite::create("b.png");
        EXPECT_EQ(sa->imageName(), "a.png");
        EXPECT_EQ(sb->contentSize().width, 30);
        sa->setPosition(100, 100);
        sb->setPosition(200, 100);
        scene->addChild(sa);
        scene->addChild(sb);
        Director::instance().runWithScene(scene);
        Director::instance().mainLoop(1 / 60.f);
        ASSERT_EQ(dev.calls.size(), 1u) << "two images of one page: one batch";
        EXPECT_EQ(dev.calls[0].tex, a->page());
        const std::vector<Vertex>& v = dev.calls[0].verts;
        ASSERT_EQ(v.size(), 8u);
        // b's corners: bottom-left takes (u0, v1), top-right (u1, v0), in the page's coordinates.
        EXPECT_FLOAT_EQ(v[4].u, 22 / 100.f);
        EXPECT_FLOAT_EQ(v[4].v, 40 / 50.f);
        EXPECT_FLOAT_EQ(v[6].u, 52 / 100.f);
        EXPECT_FLOAT_EQ(v[6].v, 0);
        sa = sb = nullptr; // the director's scene holds them now
        scene = nullptr;
        // The next screen shows b only: a goes, b and its page stay, the unused alone image goes.
        Ptr<Scene> next = Scene::create();
        next->addChild(Sprite::create("b.png"));
        Director::instance().replaceScene(next);
        next = nullptr;
        Director::instance().mainLoop(1 / 60.f);
        EXPECT_EQ(cache.textureCount(), 2u);
        EXPECT_EQ(dev.destroyed, 1);
        Director::instance().replaceScene(Scene::create());
        Director::instance().mainLoop(1 / 60.f);
    }
    EXPECT_EQ(cache.textureCount(), 0u) << "the screen that used them is gone, and so are they";
    EXPECT_EQ(dev.destroyed, 2) << "the page and the alone image given back to the device";

    // The user's own a.png wins over the page; b still comes from it.
    expectAFolderBeforeThePackWins("a.png", "b.png");
}

// TextCodec whose decodes off the test's thread wait at a gate until the test opens it, so that a
// test knows that the decoder thread is still at work; each file's decodes are counted.
class GatedCodec : public TextCodec {
  public:
    bool load(const std::string& path, Image& out) override {
        std::unique_lock lock(mutex_);
        ++decodes_[fs::path(path).filename().string()];
        if (std::this_thread::get_id() != owner_) {
            ++waiting_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_; });
        }
        return TextCodec::load(path, out); // its counters are not shared between threads unguarded
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void waitUntilTheThreadDecodes() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ > 0; });
    }
    int decodes(const std::string& file) {
        std::lock_guard lock(mutex_);
        return decodes_[file];
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int waiting_ = 0;
    std::map<std::string, int> decodes_;
    std::thread::id owner_ = std::this_thread::get_id();
};

// Decoding ahead: a family's files are decoded on the cache's thread; the texture is made on the
// game thread once the pixels are there, from those pixels (never a second decode), and a frame
// that asks for a step still being decoded is told to come back rather than made to wait.
TEST_F(RenderTest, StepsDecodedAheadBecomeTexturesWithoutASecondDecode) {
    GatedCodec codec;
    SpyDevice& dev = drawingWith(codec);
    std::ofstream(dir_ / "atlas_fam_0.png") << "100 50";
    std::ofstream(dir_ / "big.png") << "2000 10";
    std::ofstream(dir_ / "atlases.txt") << "family fam\nalone big.png\npage atlas_fam_0.png 100 50\n"
                                           "a.png 0 0 20 10\n";
    TextureCache& cache = TextureCache::instance();
    const std::vector<std::string> steps = cache.preloadSteps("fam");
    ASSERT_EQ(steps.size(), 2u);
    for (const std::string& st : steps)
        cache.decodeAhead(st);
    codec.waitUntilTheThreadDecodes();
    const int created = dev.created;
    EXPECT_FALSE(cache.preloadIfDecoded(steps[0])) << "still being decoded";
    EXPECT_FALSE(cache.preloadIfDecoded(steps[1])) << "still queued";
    EXPECT_EQ(dev.created, created);

    codec.open();
    for (const std::string& st : steps)
        while (!cache.preloadIfDecoded(st))
            std::this_thread::yield();
    EXPECT_EQ(dev.created, created + 2);
    EXPECT_TRUE(cache.holds(steps[0]));
    EXPECT_TRUE(cache.holds(steps[1]));
    Texture* big = cache.get("big.png");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->width(), 2000);
    Texture* a = cache.get("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->page(), nullptr);
    EXPECT_EQ(codec.decodes("big.png"), 1);
    EXPECT_EQ(codec.decodes("atlas_fam_0.png"), 1);
    EXPECT_TRUE(cache.preloadIfDecoded(steps[0])) << "held already";
    EXPECT_EQ(dev.created, created + 2);
}

// An image a screen needs before the decoder thread came to it is decoded where it is needed,
// taken off the queue (not decoded a second time later); one being decoded is waited for.
TEST_F(RenderTest, AnImageNeededBeforeItsTurnIsDecodedWhereItIsNeeded) {
    GatedCodec codec;
    drawingWith(codec);
    std::ofstream(dir_ / "first.png") << "30 20";
    std::ofstream(dir_ / "second.png") << "40 10";
    TextureCache& cache = TextureCache::instance();
    cache.decodeAhead("first.png");
    cache.decodeAhead("second.png");
    codec.waitUntilTheThreadDecodes(); // at the gate with first.png
    Texture* second = cache.get("second.png");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->width(), 40);
    EXPECT_EQ(codec.decodes("second.png"), 1);

    std::thread opener([&] { codec.open(); });
    Texture* first = cache.get("first.png"); // waits for the thread's decode, or takes its result
    opener.join();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->height(), 20);
    EXPECT_EQ(codec.decodes("first.png"), 1);
    EXPECT_EQ(codec.decodes("second.png"), 1);
}

// Where nothing is drawn only sizes are read, from the header: nothing is decoded ahead.
TEST_F(RenderTest, NothingIsDecodedAheadForADeviceThatDrawsNothing) {
    GatedCodec codec;
    codec.open();
    setImageCodec(&codec);
    Director::instance().setRenderDevice(&spy_);
    std::ofstream(dir_ / "one.png") << "30 20";
    TextureCache& cache = TextureCache::instance();
    cache.decodeAhead("one.png");
    EXPECT_TRUE(cache.preloadIfDecoded("one.png"));
    EXPECT_TRUE(cache.holds("one.png"));
    EXPECT_EQ(codec.decodes("one.png"), 0);
}

// A pack that leaves out the own files of the images on its pages (as the web page ships it):
// those names are still found on their page, a user folder's own file still wins, and a name on
// no page and in no folder, or one whose page cannot be read, is missing.
TEST_F(RenderTest, AnImageOnAPageNeedsNoFileOfItsOwn) {
    TextCodec codec;
    setImageCodec(&codec);
    SpyDevice& dev = spy_;
    dev.drawing = true;
    Director::instance().setRenderDevice(&dev);
    std::ofstream(dir_ / "atlas_fam_0.png") << "100 50";
    std::ofstream(dir_ / "atlases.txt") << "family fam\npage atlas_fam_0.png 100 50\na.png 0 0 20 10\n"
                                           "b.png 22 0 30 40\npage atlas_fam_1.png 10 10\nc.png 0 0 4 4\n";
    TextureCache& cache = TextureCache::instance();
    Texture* a = cache.get("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->page(), nullptr);
    EXPECT_EQ(a->width(), 20);
    EXPECT_EQ(cache.get("nowhere.png"), nullptr);
    EXPECT_EQ(cache.get("c.png"), nullptr) << "its page is not there";

    expectAFolderBeforeThePackWins("b.png", "a.png");
}

// A family "look" of one page: body.png packed, v1.png (20 x 10) and v2.png (16 x 10) sharing
// one place.
void writeLookPack(const fs::path& dir) {
    std::ofstream(dir / "atlas_look_0.png") << "100 50";
    std::ofstream(dir / "body.png") << "30 40";
    std::ofstream(dir / "v1.png") << "20 10";
    std::ofstream(dir / "v2.png") << "16 10";
    // Both shared images lie at (0, 0). Their common place is as large as the larger one, 20 x 10,
    // and v2 fills only 16 of its 20 columns.
    std::ofstream(dir / "atlases.txt") << "family look\npage atlas_look_0.png 100 50\n"
                                          "shared v1.png 0 0 20 10\nshared v2.png 0 0 16 10\n"
                                          "body.png 22 0 30 40\n";
}

// Shared images take turns in one place of their page: the one shown is written there when a
// sprite changes over to it. Another sprite that asks for one while the place is in use, a page no
// screen loaded and a device that cannot write into a texture all give the image's own file.
TEST_F(RenderTest, SharedImagesTakeTurnsInOnePlaceOfTheirPage) {
    TextCodec codec;
    setImageCodec(&codec);
    SpyDevice& dev = spy_;
    dev.drawing = true;
    Director::instance().setRenderDevice(&dev);
    writeLookPack(dir_);
    TextureCache& cache = TextureCache::instance();

    Texture* early = cache.get("v1.png");
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->page(), nullptr) << "no screen loaded the page: the image's own file";
    // The plain pointer in early does not keep the texture in use, so this drops it, and early
    // must not be read afterwards. Were it still cached, the sprite below would get v1's own file
    // and not the page.
    cache.releaseUnused();
    EXPECT_FALSE(cache.holds("v1.png"));

    for (const std::string& step : cache.preloadSteps("look"))
        cache.preload(step);
    Ptr<Sprite> worn = Sprite::create("v1.png");
    Texture* page = worn->texture()->page();
    ASSERT_NE(page, nullptr);
    // Creating the sprite caused one write, which put v1 into the shared place.
    ASSERT_EQ(dev.updates.size(), 1u);
    EXPECT_EQ(dev.updates[0].tex, page);
    EXPECT_EQ(dev.updates[0].w, 20) << "the whole place is written";
    // This sprite also keeps the page in use for the rest of the test, when the sprites showing
    // shared images are dropped.
    Ptr<Sprite> body = Sprite::create("body.png");
    EXPECT_EQ(body->texture()->page(), page);

    // The place is in use by v1 until worn itself gives it up, so the change works only if the
    // sprite's hold on the old image does not block the new one.
    ASSERT_TRUE(worn->setImage("v2.png"));
    EXPECT_EQ(worn->texture()->page(), page) << "the sprite changing over lets its place go";
    EXPECT_EQ(worn->contentSize(), Size(16, 10));
    EXPECT_EQ(worn->texture()->regionX(), 0);
    ASSERT_EQ(dev.updates.size(), 2u);
    // v2 is 16 wide, yet 20 columns are written. A write of 16 would leave the last four columns
    // of v1 on the page.
    EXPECT_EQ(dev.updates[1].w, 20) << "nothing of the wider image before is left at the edge";
    EXPECT_FALSE(cache.holds("v1.png"));

    Ptr<Sprite> other = Sprite::create("v1.png");
    EXPECT_EQ(other->texture()->page(), nullptr) << "v2 is still shown: v1 takes its own file";
    EXPECT_EQ(other->contentSize(), Size(20, 10));
    EXPECT_EQ(worn->texture()->page(), page);
    EXPECT_EQ(dev.updates.size(), 2u);
    // Setting the image that is already shown must succeed without touching the texture.
    ASSERT_TRUE(worn->setImage("v2.png"));
    EXPECT_EQ(dev.updates.size(), 2u) << "the image already there is not written again";

    // Back from v2 to v1 while another sprite holds v1's own file: the place takes it again.
    ASSERT_TRUE(worn->setImage("v1.png"));
    // The sprite other keeps the texture of v1's own file in the cache, so worn gets that one and
    // leaves the page, although the place could now be written.
    EXPECT_EQ(worn->texture(), other->texture()) << "the cache serves the one it holds";
    other = nullptr;
    worn = nullptr;
    // Both sprites are gone, so v1's file and v2's region are released and the shared place is
    // free. The page itself stays because body still shows a part of it.
    cache.releaseUnused();
    Ptr<Sprite> again = Sprite::create("v2.png");
    ASSERT_NE(again->texture(), nullptr);
    EXPECT_EQ(again->texture()->page(), page) << "a place nobody holds is free";

    dev.failUpdates = true;
    // The change of image must succeed all the same: the refused write only alters where the
    // pixels come from, not what the sprite shows or its size.
    ASSERT_TRUE(again->setImage("v1.png"));
    EXPECT_EQ(again->texture()->page(), nullptr) << "a device that cannot write: the own file";
    EXPECT_EQ(again->contentSize(), Size(20, 10));
}

// With the renderer off a shared image is a region of its place's size, decoded never.
TEST_F(RenderTest, WithTheRendererOffSharedImagesAreRegionsOnly) {
    TextCodec codec;
    setImageCodec(&codec);
    SpyDevice& dev = spy_;
    Director::instance().setRenderDevice(&dev);
    writeLookPack(dir_);
    TextureCache& cache = TextureCache::instance();
    for (const std::string& step : cache.preloadSteps("look"))
        cache.preload(step);
    Ptr<Sprite> worn = Sprite::create("v1.png");
    ASSERT_TRUE(worn->setImage("v2.png"));
    // The sprite still shows a region of the page with the right size, so layout is the same
    // whether pixels are drawn or not.
    EXPECT_NE(worn->texture()->page(), nullptr);
    EXPECT_EQ(worn->contentSize(), Size(16, 10));
    EXPECT_EQ(codec.loads, 0);
    EXPECT_TRUE(dev.updates.empty());
}

TEST_F(RenderTest, WithoutACodecImagesAreMissingNotFatal) {
    setImageCodec(nullptr);
    // The file is there and readable, so the null result comes from the missing codec and not from
    // a missing file.
    std::ofstream(dir_ / "a.png") << "4 4";
    EXPECT_EQ(TextureCache::instance().get("a.png"), nullptr);
    EXPECT_EQ(g_textureLogs, 1);
}

// Sprites on the cache's textures: an image that changes, a texture taken from another sprite,
// and a batch node whose children share its texture.
TEST_F(RenderTest, SpritesChangeImagesShareTexturesAndBatch) {
    TextCodec codec;
    setImageCodec(&codec);
    std::ofstream(dir_ / "Clock.png") << "64 32";
    std::ofstream(dir_ / "Clock_Ring.png") << "80 40";
    std::ofstream(dir_ / "Stars.png") << "16 16";
    SpyDevice& dev = spy_;
    Director::instance().setRenderDevice(&dev);

    Ptr<Sprite> clock = Sprite::create("Clock.png");
    EXPECT_TRUE(clock->setImage("Clock_Ring.png"));
    EXPECT_EQ(clock->imageName(), "Clock_Ring.png");
    EXPECT_EQ(clock->contentSize(), Size(80, 40));
    EXPECT_EQ(clock->texture(), TextureCache::instance().get("Clock_Ring.png"));
    // A failed change returns false and must leave name, size and texture together as they were,
    // so a sprite never ends up with half of a new image.
    EXPECT_FALSE(clock->setImage("Clock_Gone.png"));
    EXPECT_EQ(clock->imageName(), "Clock_Ring.png") << "a missing image keeps the one shown";
    EXPECT_EQ(clock->contentSize(), Size(80, 40));
    EXPECT_EQ(g_textureLogs, 1);

    Ptr<Sprite> twin = Sprite::createWithTexture(clock->texture());
    EXPECT_EQ(twin->texture(), clock->texture());
    EXPECT_EQ(twin->imageName(), "Clock_Ring.png") << "it shows, and is found by, the same image";
    EXPECT_EQ(twin->contentSize(), Size(80, 40));
    // With a rectangle the sprite takes the size of that part, 20 x 10, and not the 80 x 40 of the
    // texture.
    Ptr<Sprite> corner = Sprite::createWithTexture(clock->texture(), Rect(0, 0, 20, 10));
    EXPECT_EQ(corner->contentSize(), Size(20, 10));

    Ptr<SpriteBatchNode> batch = SpriteBatchNode::create("Stars.png");
    ASSERT_NE(batch->texture(), nullptr);
    EXPECT_EQ(batch->texture(), TextureCache::instance().get("Stars.png"));
    for (int i = 0; i < 5; ++i) {
        Ptr<Sprite> star = Sprite::createWithTexture(batch->texture());
        star->setPosition(float(20 * i), 0);
        batch->addChild(star);
    }
    dev.calls.clear();
    // Draws the node straight through the renderer, with no scene running. The quads wait in the
    // batcher until the flush on the next line.
    Director::instance().visitInto(batch, renderer());
    renderer().flush();
    ASSERT_EQ(dev.calls.size(), 1u) << "five stars of one texture are one draw";
    EXPECT_EQ(dev.calls[0].tex, batch->texture());
    // Five sprites with four corners each.
    EXPECT_EQ(dev.calls[0].verts.size(), 20u);

    // The counter already holds the message for Clock_Gone.png, so it starts again here.
    g_textureLogs = 0;
    Ptr<SpriteBatchNode> none = SpriteBatchNode::create("Nebula.png");
    // The node itself is still made, so code that adds children to it need not check for a missing
    // image.
    EXPECT_EQ(none->texture(), nullptr);
    EXPECT_EQ(g_textureLogs, 1);
}

// ---- render targets ----------------------------------------------------------------------------

TEST_F(RenderTest, BeginSwitchesTargetAndProjectionAndEndRestoresThem) {
    SpyDevice& dev = spy_;
    Director::instance().setRenderDevice(&dev);
    // The two factors differ from each other and from 1, so both a swapped axis and a factor that
    // was not restored would show.
    renderer().setProjection(2, 1.5f);
    auto outer = RenderTarget::create(300, 200);
    auto inner = RenderTarget::create(40, 30);
    EXPECT_EQ(outer->pixelWidth(), 300);
    EXPECT_EQ(outer->pixelHeight(), 200);
    ASSERT_NE(outer->texture(), nullptr);
    EXPECT_EQ(outer->texture()->width(), 300);
    EXPECT_TRUE(outer->texture()->isTarget());
    EXPECT_EQ(outer->contentSize(), Size(300, 200));

    outer->begin();
    EXPECT_EQ(dev.target(), outer->texture());
    // Inside a target one design unit is one pixel, whatever the screen's projection is.
    EXPECT_EQ(renderer().projX(), 1);
    EXPECT_EQ(renderer().projY(), 1);
    inner->begin();
    EXPECT_EQ(dev.target(), inner->texture());
    inner->end();
    EXPECT_EQ(dev.target(), outer->texture()) << "nested targets unwind in order";
    // The inner end goes back to the outer target's projection of 1, not to the screen's 2.
    EXPECT_EQ(renderer().projX(), 1);
    outer->end();
    EXPECT_EQ(dev.target(), nullptr);
    EXPECT_EQ(renderer().projX(), 2);
    EXPECT_EQ(renderer().projY(), 1.5f);
    outer->end(); // an extra end changes nothing
    EXPECT_EQ(renderer().projX(), 2);
}

TEST_F(RenderTest, DrawNodeAndClearGoToTheTargetsTexture) {
    SpyDevice& dev = spy_;
    Director::instance().setRenderDevice(&dev);
    renderer().setProjection(2, 2);
    auto rt = RenderTarget::create(100, 80);
    // The white texture is 1 x 1, so a scale of 10 makes a stamp of 10 x 10.
    auto stamp = Sprite::createWithTexture(renderer().whiteTexture());
    stamp->setScale(10);
    stamp->setPosition(20, 30);

    // Called outside begin and end, clear has to switch to the target and back by itself, as the
    // check for a null target shows.
    rt->clear({1, 2, 3, 4});
    ASSERT_EQ(dev.clears.size(), 1u);
    EXPECT_EQ(dev.clears[0].first, rt->texture());
    EXPECT_EQ(dev.clears[0].second, (Color4B{1, 2, 3, 4}));
    EXPECT_EQ(dev.target(), nullptr);

    rt->begin();
    rt->drawNode(stamp);
    rt->drawNode(stamp);
    rt->end();
    rt->drawNode(stamp); // outside begin and end: begins and ends by itself
    // One call for the two stamps between begin and end, and one for the stamp drawn on its own.
    ASSERT_EQ(dev.calls.size(), 2u);
    for (const auto& c : dev.calls)
        EXPECT_EQ(c.target, rt->texture());
    EXPECT_EQ(dev.calls[0].verts.size(), 8u) << "two stamps between one begin and end are one batch";
    // One pixel a design unit inside the target: a 10 x 10 stamp centred on (20, 30).
    EXPECT_FLOAT_EQ(dev.calls[0].verts[0].x, 15);
    // The stamp is placed by its centre: 30 - 5 = 25. With the screen's projection of 2 still in
    // force this would be 50.
    EXPECT_FLOAT_EQ(dev.calls[0].verts[0].y, 25);
    EXPECT_FLOAT_EQ(dev.calls[0].verts[2].x, 25);
    EXPECT_FLOAT_EQ(dev.calls[0].verts[2].y, 35);
    EXPECT_EQ(dev.target(), nullptr);
    EXPECT_EQ(renderer().projX(), 2);
}

TEST_F(RenderTest, ATargetClearedToNothingIsNotDrawnUntilSomethingIsDrawnIntoIt) {
    SpyDevice& dev = spy_;
    Director::instance().setRenderDevice(&dev);
    auto rt = RenderTarget::create(100, 50);
    auto stamp = Sprite::createWithTexture(renderer().whiteTexture());
    stamp->setScale(10);
    // Its texture shown by a sprite of the scene's own, too.
    auto shown = Sprite::createWithTexture(rt->texture());
    auto drawsOf = [&] {
        dev.calls.clear();
        rt->visit(renderer(), Affine{}, true);
        shown->visit(renderer(), Affine{}, true);
        renderer().flush();
        return std::count_if(dev.calls.begin(), dev.calls.end(),
                             [&](const SpyDevice::Call& c) { return c.tex == rt->texture(); });
    };
    EXPECT_EQ(drawsOf(), 2) << "a new target's pixels are unknown: it is drawn";
    struct Step {
        const char* what;
        std::function<void()> act;
        long draws;
    };
    const Step steps[] = {
        {"cleared to transparent",
         [&] {
             rt->clear({0, 0, 0, 0});
         },
         0},
        {"begun and ended with nothing drawn",
         [&] {
             rt->begin();
             rt->end();
         },
         0},
        {"a stamp drawn into it", [&] { rt->drawNode(stamp); }, 1},
        {"cleared again",
         [&] {
             rt->beginWithClear({0, 0, 0, 0});
             rt->end();
         },
         0},
        {"cleared, then drawn into before the end",
         [&] {
             rt->beginWithClear({0, 0, 0, 0});
             rt->drawNode(stamp);
             rt->end();
         },
         1},
        {"cleared to a colour",
         [&] {
             rt->clear({1, 2, 3, 4});
         },
         1},
        {"cleared to a colour without alpha, which still adds",
         [&] {
             rt->clear({9, 0, 0, 0});
         },
         1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(drawsOf(), s.draws * 2) << "the target's own sprite and the scene's";
    }
    // What the device sees of the blank target is nothing at all, its fill included.
    rt->clear({0, 0, 0, 0});
    dev.stats = {};
    rt->visit(renderer(), Affine{}, true);
    renderer().flush();
    EXPECT_EQ(dev.stats.pixels, 0);
}

TEST_F(RenderTest, ATargetShowsOnlyTheBoxOfWhatWasDrawnIntoIt) {
    SpyDevice& dev = spy_;
    Director::instance().setRenderDevice(&dev);
    auto rt = RenderTarget::create(100, 50);
    rt->setPosition(50, 25); // its quad is the target's pixels, one for one
    auto stamp = Sprite::createWithTexture(renderer().whiteTexture());
    stamp->setScale(10);
    auto shown = [&] {
        dev.calls.clear();
        rt->visit(renderer(), Affine{}, true);
        renderer().flush();
        EXPECT_EQ(dev.calls.size(), 1u);
        return dev.calls.empty() ? std::vector<Vertex>{} : dev.calls[0].verts;
    };
    rt->clear({0, 0, 0, 0});
    stamp->setPosition(20, 30); // covers 15..25 x 25..35; the box is a pixel wider
    rt->drawNode(stamp);
    std::vector<Vertex> v = shown();
    ASSERT_EQ(v.size(), 4u);
    const float want[4][4] = {
        // x, y, u, v (v = 0 at the top row, the highest y)
        {14, 24, 0.14f, 0.52f},
        {26, 24, 0.26f, 0.52f},
        {26, 36, 0.26f, 0.28f},
        {14, 36, 0.14f, 0.28f},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(v[i].x, want[i][0], 1e-3);
        EXPECT_NEAR(v[i].y, want[i][1], 1e-3);
        EXPECT_NEAR(v[i].u, want[i][2], 1e-5);
        EXPECT_NEAR(v[i].v, want[i][3], 1e-5);
    }
    // A second stamp grows the box; one over the edge stops it at the target's edge.
    stamp->setPosition(95, 5);
    rt->drawNode(stamp);
    v = shown();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0].x, 14, 1e-3);
    EXPECT_NEAR(v[0].y, 0, 1e-3);
    EXPECT_NEAR(v[2].x, 100, 1e-3);
    EXPECT_NEAR(v[2].y, 36, 1e-3);
    // Cleared to a colour, the whole target shows again.
    rt->clear({10, 20, 30, 255});
    v = shown();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0].x, 0, 1e-3);
    EXPECT_NEAR(v[2].x, 100, 1e-3);
    EXPECT_NEAR(v[2].y, 50, 1e-3);
}

TEST_F(RenderTest, ATargetTheDeviceCouldNotMakeKeepsItsSizeAndDrawsNowhere) {
    SpyDevice& dev = spy_;
    // Set before the target is created, since that is when the device is asked for the texture.
    dev.failTargets = true;
    Director::instance().setRenderDevice(&dev);
    auto rt = RenderTarget::create(50, 40);
    // The device returned null, but the target still has a texture object that carries the size,
    // so callers can go on using texture() without a check.
    ASSERT_NE(rt->texture(), nullptr);
    EXPECT_EQ(rt->texture()->width(), 50);
    auto stamp = Sprite::createWithTexture(renderer().whiteTexture());
    rt->begin();
    rt->drawNode(stamp);
    rt->end();
    rt->clear({255, 255, 255, 255});
    // Sends anything still waiting in the batcher, so a quad that slipped through would appear in
    // calls.
    renderer().flush();
    EXPECT_TRUE(dev.calls.empty()) << "nothing lands on the screen instead";
    EXPECT_TRUE(dev.clears.empty());
    EXPECT_EQ(rt->readImage().width, 50);
    EXPECT_TRUE(rt->savePng((dir_ / "still-written.png").string()));
}

TEST_F(RenderTest, ItsSpriteShowsTheTextureUprightWhereTheNodeIs) {
    SpyDevice& dev = spy_;
    Director::instance().setRenderDevice(&dev);
    auto rt = RenderTarget::create(100, 50);
    // The 100 x 50 target is centred on this point, so its quad runs from 512 - 50 = 462 to 562
    // across and from 384 - 25 = 359 to 409 upwards.
    rt->setPosition(512, 384);
    ASSERT_NE(rt->sprite(), nullptr);
    EXPECT_EQ(rt->sprite()->texture(), rt->texture());

    rt->visit(renderer(), Affine{}, true);
    renderer().flush();
    ASSERT_EQ(dev.calls.size(), 1u);
    const auto& c = dev.calls[0];
    ASSERT_EQ(c.verts.size(), 4u) << "one quad";
    EXPECT_EQ(c.tex, rt->texture());
    EXPECT_EQ(c.target, nullptr);
    EXPECT_EQ(c.blend, BlendFunc::premultiplied()) << "target contents are already multiplied by alpha";
    EXPECT_FLOAT_EQ(c.verts[0].x, 462); // bottom left
    EXPECT_FLOAT_EQ(c.verts[0].y, 359);
    EXPECT_FLOAT_EQ(c.verts[2].x, 562); // top right
    EXPECT_FLOAT_EQ(c.verts[2].y, 409);
    EXPECT_FLOAT_EQ(c.verts[0].v, 1) << "the bottom corner shows the bottom row";
    EXPECT_FLOAT_EQ(c.verts[2].v, 0);

    dev.calls.clear();
    rt->begin();
    // Drawing it would mean reading from a texture while writing to it, so the request is dropped
    // without a quad.
    rt->drawNode(rt); // a target never draws itself into itself
    rt->end();
    EXPECT_TRUE(dev.calls.empty());

    // The sprite put in the scene on its own: drawn there, and no longer by the target.
    auto holder = Node::create();
    // The sprite now has a parent. From here on it is drawn through that parent, and a visit to
    // the target must add no second copy.
    holder->addChild(rt->sprite());
    rt->visit(renderer(), Affine{}, true);
    renderer().flush();
    EXPECT_TRUE(dev.calls.empty());
    holder->visit(renderer(), Affine{}, true);
    renderer().flush();
    ASSERT_EQ(dev.calls.size(), 1u);
    EXPECT_EQ(dev.calls[0].verts.size(), 4u);
    EXPECT_EQ(dev.calls[0].tex, rt->texture());
}

TEST_F(RenderTest, ReadImageReadsTheTargetAndLeavesTheCurrentTargetAlone) {
    SpyDevice& dev = spy_;
    Director::instance().setRenderDevice(&dev);
    auto rt = RenderTarget::create(6, 4);
    Image img = rt->readImage();
    ASSERT_TRUE(img.valid());
    EXPECT_EQ(img.width, 6);
    EXPECT_EQ(img.height, 4);
    // The spy fills a target with (128, 64, 0, 128), colour already multiplied by alpha. Dividing
    // by the alpha gives 128 * 255 / 128 = 255 for red and 64 * 255 / 128 = 127.5 for green, hence
    // the tolerance of 1.
    const Color4B px = img.at(5, 3);
    EXPECT_EQ(px.a, 128) << "read from the target, not the screen";
    EXPECT_NEAR(px.r, 255, 1) << "an image holds straight alpha";
    EXPECT_NEAR(px.g, 128, 1);
    EXPECT_EQ(px.b, 0);
    EXPECT_EQ(dev.target(), nullptr);
}

TEST_F(RenderTest, SavePngWritesAFileOfTheTargetsSizeWhateverTheRenderer) {
    auto nullDev = makeNullDevice(1024, 768);
    TextCodec codec;
    struct Case {
        const char* what;
        RenderDevice* device;
        ImageCodec* codec;
    };
    // Device and codec are present or absent independently, so the four cases cover each
    // combination. In all of them the size must be right and a file must be written.
    const Case cases[] = {
        {"null device, codec", nullDev.get(), &codec},
        {"renderer off, codec", nullptr, &codec},
        {"null device, no codec", nullDev.get(), nullptr},
        {"renderer off, no codec", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Director::instance().setRenderDevice(c.device);
        setImageCodec(c.codec);
        auto rt = RenderTarget::create(1024, 768);
        Image img = rt->readImage();
        EXPECT_EQ(img.width, 1024);
        EXPECT_EQ(img.height, 768);
        EXPECT_EQ(img.at(100, 100).a, 0) << "transparent when nothing draws pixels";
        const fs::path out = dir_ / "imageNameToSave.png";
        // Removes the file of the case before, so that finding one afterwards proves that this
        // case wrote it.
        fs::remove(out);
        const int savesBefore = codec.saves;
        ASSERT_TRUE(rt->savePng(out.string()));
        ASSERT_TRUE(fs::exists(out));
        if (c.codec) {
            EXPECT_EQ(codec.saves, savesBefore + 1);
            std::ifstream in(out);
            // The test codec writes the size as text, so the file is read back as two numbers.
            // Without a codec it is a real PNG and its header is parsed instead.
            int w = 0, h = 0;
            in >> w >> h;
            EXPECT_EQ(w, 1024);
            EXPECT_EQ(h, 768);
        } else {
            EXPECT_EQ(pngSize(out), std::make_pair(1024u, 768u)) << "a PNG of its own when no codec is set";
        }
        // The target goes before its device is taken away, so its texture is given up while that
        // device is still set.
        rt = nullptr;
        Director::instance().setRenderDevice(nullptr);
    }
    // The parent folder does not exist, and saving has to report that with false. The last case
    // left no codec set, so this tests the engine's own PNG writer.
    EXPECT_FALSE(RenderTarget::create(8, 8)->savePng((dir_ / "no-such-dir" / "x.png").string()));
}

// A headless platform that draws, on a 200 x 100 screen.
HeadlessPlatform::Options drawingOn200x100() {
    HeadlessPlatform::Options o;
    o.width = 200;
    o.height = 100;
    o.render = true;
    return o;
}

TEST_F(RenderTest, PixelsDrawnIntoATargetReadBackAndShowUpright) {
    HeadlessPlatform platform(drawingOn200x100());
    // Pixel checks mean nothing without a working renderer, so the test is skipped and not failed.
    if (!platform.rendering()) GTEST_SKIP() << "no offscreen renderer on this machine";
    const Color4B red{255, 0, 0, 255};

    auto rt = RenderTarget::create(40, 20);
    auto upper = LayerColor::create(red, 40, 10);
    upper->setPosition(0, 10); // y grows upwards: the upper half
    // Clearing to full transparency first gives the lower half a known content, which the alpha
    // check on row 17 relies on.
    rt->beginWithClear({0, 0, 0, 0});
    rt->drawNode(upper);
    rt->end();
    Image img = rt->readImage();
    ASSERT_EQ(img.width, 40);
    ASSERT_EQ(img.height, 20);
    // Row 0 of the image is the top, while y in the target grows upwards. Row 2 lies at a height
    // of about 17 of 20, inside the red half, and row 17 at about 2, below it.
    EXPECT_EQ(img.at(20, 2), red) << "the first row read back is the top";
    EXPECT_EQ(img.at(20, 17).a, 0);

    // The eraser: colour and alpha of the target scale by one minus the stamp's alpha.
    auto stamp = LayerColor::create({0, 0, 0, 255}, 10, 10);
    // The stamp is opaque, so one minus its alpha is 0 and the target is wiped completely under
    // it. It covers columns 0 to 9 and rows 0 to 9 of the image.
    stamp->blend = BlendFunc::erase();
    stamp->setPosition(0, 10);
    rt->begin();
    rt->drawNode(stamp);
    rt->end();
    img = rt->readImage();
    EXPECT_EQ(img.at(5, 2).a, 0) << "a hole where the stamp was";
    EXPECT_EQ(img.at(30, 2), red);

    auto scene = Scene::create();
    scene->addChild(LayerColor::create({0, 0, 255, 255}));
    // The target covers x from 80 to 120 and y from 40 to 60. Screen rows count from the top, so
    // row 45 is in its upper half and row 55 in its lower half.
    rt->setPosition(100, 50); // centred on the screen
    scene->addChild(rt);
    Director::instance().runWithScene(scene);
    platform.step(2);
    Image screen = platform.readScreen();
    ASSERT_EQ(screen.width, 200);
    EXPECT_EQ(screen.at(110, 45), red) << "the target's upper half shows above its centre";
    EXPECT_EQ(screen.at(110, 55), (Color4B{0, 0, 255, 255})) << "its transparent half shows what is below";
    // Column 85 is column 5 of the target, inside the hole from 80 to 90, while column 110 above
    // lies outside it.
    EXPECT_EQ(screen.at(85, 45), (Color4B{0, 0, 255, 255})) << "the erased corner shows what is below";

    const std::string path = (dir_ / "shot.png").string();
    ASSERT_TRUE(rt->savePng(path));
    Image back;
    // The platform's own codec reads the file back, so saving and loading are checked together,
    // including that the rows are not flipped and alpha is kept.
    ASSERT_TRUE(platform.codec().load(path, back));
    EXPECT_EQ(back.width, 40);
    EXPECT_EQ(back.height, 20);
    EXPECT_EQ(back.at(30, 2), red);
    EXPECT_EQ(back.at(30, 17).a, 0);
}

// Part of a texture written over shows on screen; a write that does not fit is refused.
TEST_F(RenderTest, PixelsWrittenIntoPartOfATextureShow) {
    HeadlessPlatform platform(drawingOn200x100());
    if (!platform.rendering()) GTEST_SKIP() << "no offscreen renderer on this machine";
    RenderDevice* dev = Director::instance().renderer()->device();
    const Color4B red{255, 0, 0, 255}, green{0, 255, 0, 255};
    auto solid = [](int w, int h, Color4B c) {
        // Builds an image of one colour by adding four bytes for each of its w * h pixels.
        Image img{w, h, {}};
        for (int i = 0; i < w * h; ++i)
            img.pixels.insert(img.pixels.end(), {c.r, c.g, c.b, c.a});
        return img;
    };
    Ptr<Texture> tex = dev->createTexture(solid(4, 2, red));
    ASSERT_NE(tex, nullptr);
    // The texture is 4 x 2, so a 2 x 2 block at x = 2 fills exactly the columns 2 and 3.
    EXPECT_TRUE(dev->updateTexture(*tex, 2, 0, solid(2, 2, green)));
    // Columns 3 and 4 would be needed, but the last one is 3. The write is refused as a whole and
    // not cut to fit.
    EXPECT_FALSE(dev->updateTexture(*tex, 3, 0, solid(2, 2, green))) << "past the right edge";
    EXPECT_FALSE(dev->updateTexture(*tex, -1, 0, solid(2, 2, green)));

    auto scene = Scene::create();
    Ptr<Sprite> s = Sprite::createWithTexture(tex.get());
    // Each texture column becomes 20 pixels wide and the sprite runs from x = 60 to 140, with the
    // colour changing at 100. So x = 70 is in column 0 and x = 130 in column 3.
    s->setScale(20); // 80 x 40, centred on the screen
    s->setPosition(100, 50);
    scene->addChild(s);
    Director::instance().runWithScene(scene);
    platform.step(2);
    Image screen = platform.readScreen();
    // Column 0 is also where the refused write at x = -1 would have shown, so red here means that
    // it left nothing behind.
    EXPECT_EQ(screen.at(70, 50), red) << "the left half as it was made";
    EXPECT_EQ(screen.at(130, 50), green) << "the right half written over";
}

} // namespace
