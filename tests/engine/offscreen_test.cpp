// Pixels read back from the offscreen renderer: render targets, the eraser blend, alpha blending
// onto the screen and PNG output, on every renderer the machine can bring up.
#include "brio/brio.h"
#include "brio/stats_overlay.h"
#include "brio_headless/headless_platform.h"
#include "brio_sdl/render_device.h"
#include "brio_sdl/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace brio;

namespace {

constexpr Color4B kRed{255, 0, 0, 255};

// A round stamp: opaque inside radius 3, fading to transparent at radius 7, nothing beyond.
// Symmetric, so its alpha at a pixel does not depend on which way up it is drawn.
constexpr int kStamp = 16;
uint8_t stampAlpha(int x, int y) {
    const float d = std::hypot(x + 0.5f - kStamp / 2.0f, y + 0.5f - kStamp / 2.0f);
    if (d <= 3) return 255;
    if (d >= 7) return 0;
    return uint8_t(std::lround(255 * (7 - d) / 4));
}
Image stampImage() {
    Image img;
    img.width = img.height = kStamp;
    img.pixels.resize(kStamp * kStamp * 4);
    for (int y = 0; y < kStamp; ++y)
        for (int x = 0; x < kStamp; ++x)
            img.set(x, y, {255, 255, 255, stampAlpha(x, y)});
    return img;
}

// w x h, each pixel the colour at(x, y) gives it (y from the top).
template <typename ColourAt> Image imageOf(int w, int h, ColourAt at) {
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.set(x, y, at(x, y));
    return img;
}

// w x h, the top `split` rows one colour and the rest another.
Image twoBands(int w, int h, int split, Color4B top, Color4B bottom) {
    return imageOf(w, h, [&](int, int y) { return y < split ? top : bottom; });
}

::testing::AssertionResult near(Color4B got, Color4B want, int tol) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tol; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a))
        return ::testing::AssertionFailure()
               << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a)
               << ") want (" << int(want.r) << "," << int(want.g) << "," << int(want.b) << "," << int(want.a)
               << ")";
    return ::testing::AssertionSuccess();
}

class Offscreen : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        reopen(64, 48);
        if (!platform_->rendering() || platform_->rendererName() != GetParam())
            GTEST_SKIP() << "no " << GetParam() << " renderer here (got " << platform_->rendererName() << ")";
    }
    // The platform again with a frame of w x h, running an empty scene.
    void reopen(int w, int h, bool smoothScaling = false) {
        scene_ = nullptr;
        platform_.reset();
        HeadlessPlatform::Options o;
        o.width = w;
        o.height = h;
        o.render = true;
        o.renderDriver = GetParam();
        o.smoothScaling = smoothScaling;
        platform_ = std::make_unique<HeadlessPlatform>(o);
        scene_ = Scene::create();
        Director::instance().runWithScene(scene_);
    }
    void TearDown() override {
        scene_ = nullptr;
        platform_.reset();
    }

    Ptr<Texture> texture(const Image& img) { return platform_->device().createTexture(img); }

    // A sprite of `tex` in the scene at `at`, scaled, turned and faded.
    void addSprite(Texture* tex, Vec2 at, float scale = 1, float rotation = 0, uint8_t opacity = 255,
                   int z = 1) {
        Ptr<Sprite> s = Sprite::createWithTexture(tex);
        s->setPosition(at);
        s->setScale(scale);
        s->setRotation(rotation);
        s->setOpacity(opacity);
        scene_->addChild(s, z);
    }

    // A stamp sprite with the eraser blend, centred at (cx, cy) in target pixels.
    Ptr<Sprite> eraser(Texture* tex, float cx, float cy) {
        Ptr<Sprite> s = Sprite::createWithTexture(tex);
        s->setBlendFunc(BlendFunc::erase());
        s->setPosition(cx, cy);
        return s;
    }

    std::unique_ptr<HeadlessPlatform> platform_;
    Ptr<Scene> scene_;
};

TEST_P(Offscreen, EraserTakesTheStampsAlphaOutOfATarget) {
    Ptr<RenderTarget> rt = RenderTarget::create(40, 30);
    rt->clear(kRed);
    Ptr<Texture> stamp = texture(stampImage());
    // Centred at (20, 15) with y up: the stamp covers columns 12..27 and, counted from the top
    // row of the read-back image, rows 7..22.
    rt->drawNode(eraser(stamp, 20, 15));
    const Image img = rt->readImage();
    ASSERT_EQ(img.width, 40);
    ASSERT_EQ(img.height, 30);
    int erased = 0, partial = 0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const int sx = x - 12, sy = y - 7;
            const bool inStamp = sx >= 0 && sy >= 0 && sx < kStamp && sy < kStamp;
            const uint8_t a = inStamp ? stampAlpha(sx, sy) : 0;
            const Color4B got = img.at(x, y);
            const uint8_t left = uint8_t(255 - a);
            ASSERT_NEAR(got.a, left, 2) << "alpha at " << x << "," << y;
            if (left == 255) {
                ASSERT_EQ(got, kRed) << "untouched at " << x << "," << y;
            }
            // What is left of the target keeps its colour (read back with straight alpha).
            if (left >= 64) {
                ASSERT_TRUE(near(got, {255, 0, 0, left}, 6)) << "at " << x << "," << y;
            }
            erased += left == 0;
            partial += left > 0 && left < 255;
        }
    }
    EXPECT_GT(erased, 20);
    EXPECT_GT(partial, 20);
    // The software renderer has no such blend mode: this went through the CPU path there.
    EXPECT_EQ(platform_->sdlDevice()->cpuQuads() > 0, std::string(GetParam()) == "software");
}

// Every blend function composes a target's pixel by the same equation whether the renderer draws
// it or the device's CPU path does: colour = S * src + D * dst; alpha the same, except that a
// SrcAlpha source factor is One for alpha (coverage composes "over").
TEST_P(Offscreen, BlendFunctionsOnATargetFollowOneEquation) {
    using F = BlendFactor;
    struct Case {
        const char* name;
        BlendFunc blend;
    } cases[] = {
        {"alpha", BlendFunc::alpha()},
        {"additive", BlendFunc::additive()},
        {"premultiplied", BlendFunc::premultiplied()},
        {"erase", BlendFunc::erase()},
        {"multiply", {F::DstColor, F::Zero}},
        {"under", {F::OneMinusDstAlpha, F::One}},
        {"screen", {F::One, F::OneMinusSrcColor}},
    };
    const Color4B dst{200, 100, 40, 160}, src{60, 220, 120, 100};
    auto factor = [](F f, const float s[4], const float d[4], int ch) -> float {
        switch (f) {
        case F::Zero:
            return 0;
        case F::One:
            return 1;
        case F::SrcColor:
            return s[ch];
        case F::OneMinusSrcColor:
            return 1 - s[ch];
        case F::SrcAlpha:
            return s[3];
        case F::OneMinusSrcAlpha:
            return 1 - s[3];
        case F::DstColor:
            return d[ch];
        case F::OneMinusDstColor:
            return 1 - d[ch];
        case F::DstAlpha:
            return d[3];
        case F::OneMinusDstAlpha:
            return 1 - d[3];
        }
        return 0;
    };
    RenderDevice& dev = platform_->device();
    Ptr<Texture> white = texture(twoBands(1, 1, 0, {}, {255, 255, 255, 255}));
    Ptr<Texture> target = dev.createTarget(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev.setTarget(target);
        dev.clear(dst);
        // Turned a little, so that the CPU path rasterises triangles too.
        const Vertex v[4] = {{-1, 0.5f, 0, 1, src.r, src.g, src.b, src.a},
                             {4.5f, -1, 1, 1, src.r, src.g, src.b, src.a},
                             {5, 4.5f, 1, 0, src.r, src.g, src.b, src.a},
                             {-0.5f, 5, 0, 0, src.r, src.g, src.b, src.a}};
        dev.drawQuads(white, c.blend, v, 1);
        Image img;
        ASSERT_TRUE(dev.readPixels(img));
        dev.setTarget(nullptr);
        const float s[4] = {src.r / 255.0f, src.g / 255.0f, src.b / 255.0f, src.a / 255.0f};
        const float d[4] = {dst.r / 255.0f, dst.g / 255.0f, dst.b / 255.0f, dst.a / 255.0f};
        const F alphaSrc = c.blend.src == F::SrcAlpha ? F::One : c.blend.src;
        uint8_t want[4];
        for (int ch = 0; ch < 4; ++ch) {
            const F sf = ch == 3 ? alphaSrc : c.blend.src;
            const float out = s[ch] * factor(sf, s, d, ch) + d[ch] * factor(c.blend.dst, s, d, ch);
            want[ch] = uint8_t(std::lround(std::clamp(out, 0.0f, 1.0f) * 255));
        }
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_TRUE(near(img.at(x, y), {want[0], want[1], want[2], want[3]}, 2)) << x << "," << y;
    }
}

TEST_P(Offscreen, ErasedTargetShowsItsHolesOnScreenAndTakesLaterDrawing) {
    // The cover of the scrub canvas: a red target over a green screen, erased stroke by stroke,
    // shown through its sprite with its own blend function or with plain alpha blending.
    scene_->addChild(LayerColor::create({0, 255, 0, 255}));
    Ptr<Texture> stamp = texture(stampImage());
    Ptr<Texture> blue = texture(twoBands(4, 4, 0, {}, {0, 0, 255, 255}));
    for (BlendFunc shownWith : {BlendFunc::premultiplied(), BlendFunc::alpha()}) {
        SCOPED_TRACE(shownWith == BlendFunc::alpha() ? "alpha" : "premultiplied");
        Ptr<RenderTarget> rt = RenderTarget::create(64, 48);
        rt->clear(kRed);
        rt->sprite()->setBlendFunc(shownWith);
        scene_->addChild(rt->sprite(), 1);
        // Half a stroke, a normal drawing into the target, the other half.
        rt->begin();
        for (float x = 10; x <= 20; x += 1)
            rt->drawNode(eraser(stamp, x, 24));
        Ptr<Sprite> patch = Sprite::createWithTexture(blue);
        patch->setPosition(45, 24);
        rt->drawNode(patch);
        for (float x = 21; x <= 30; x += 1)
            rt->drawNode(eraser(stamp, x, 24));
        rt->end();
        platform_->step(1);
        const Image screen = platform_->readScreen();
        ASSERT_EQ(screen.width, 64);
        ASSERT_EQ(screen.height, 48);
        struct Case {
            int x, y;
            Color4B want;
            const char* what;
        } cases[] = {
            {15, 24, {0, 255, 0, 255}, "erased by the first half: the screen below shows"},
            {28, 24, {0, 255, 0, 255}, "erased by the second half"},
            {45, 23, {0, 0, 255, 255}, "drawn between the halves"},
            {38, 24, kRed, "right of the stroke"},
            {20, 5, kRed, "above the stroke"},
            {2, 24, kRed, "left of the stroke"},
        };
        for (const Case& c : cases)
            EXPECT_TRUE(near(screen.at(c.x, c.y), c.want, 3)) << c.what;
        // The stroke's soft rim mixes the cover with the screen below. The target holds its colour
        // multiplied by its alpha; alpha blending multiplies it once more.
        const Color4B cover = rt->readImage().at(20, 17);
        const float a = cover.a / 255.0f;
        ASSERT_GT(cover.a, 40);
        ASSERT_LT(cover.a, 215);
        const float stored = cover.r * a;
        const float red = shownWith == BlendFunc::alpha() ? stored * a : stored;
        EXPECT_TRUE(near(screen.at(20, 17),
                         {uint8_t(std::lround(red)), uint8_t(std::lround(255 * (1 - a))), 0, 255}, 3));
        rt->sprite()->removeFromParent();
    }
}

TEST_P(Offscreen, AlphaBlendedSpriteOnScreen) {
    scene_->addChild(LayerColor::create({0, 200, 0, 255}));
    // Red over blue: the sprite must come out upright (the top rows of the image on top).
    Ptr<Texture> tex = texture(twoBands(10, 10, 5, {255, 0, 0, 255}, {0, 0, 255, 255}));
    Ptr<Sprite> s = Sprite::createWithTexture(tex);
    s->setPosition(32, 24); // covers x 27..36; rows from the top 19..28
    s->setOpacity(128);
    scene_->addChild(s, 1);
    platform_->step(1);
    const Image screen = platform_->readScreen();
    const float a = 128 / 255.0f;
    const uint8_t keep = uint8_t(std::lround(200 * (1 - a)));
    const uint8_t mix = uint8_t(std::lround(255 * a));
    struct Case {
        int x, y;
        Color4B want;
    } cases[] = {
        {30, 21, {mix, keep, 0, 255}}, // upper half: red over green
        {33, 26, {0, keep, mix, 255}}, // lower half: blue over green
        {20, 24, {0, 200, 0, 255}},    // beside the sprite
        {32, 10, {0, 200, 0, 255}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(screen.at(c.x, c.y), c.want, 3)) << c.x << "," << c.y;
}

// Opaque images drawn unfaded go without blending; what must still blend does: an image with
// a clear band, and an opaque one a clear band was later written into.
TEST_P(Offscreen, OpaqueImagesCoverAndClearPartsStillShowWhatIsUnder) {
    scene_->addChild(LayerColor::create({0, 200, 0, 255}));
    const Image solid = twoBands(10, 10, 5, {255, 0, 0, 255}, {0, 0, 255, 255});
    const Image banded = twoBands(10, 10, 5, {255, 0, 0, 255}, {0, 0, 0, 0});
    Ptr<Texture> opaque = texture(solid), clear = texture(banded), madeClear = texture(solid);
    ASSERT_TRUE(platform_->device().updateTexture(*madeClear, 0, 5, twoBands(10, 5, 0, {}, {0, 0, 0, 0})));
    struct Case {
        Texture* tex;
        float x;
        Color4B top, bottom;
    } cases[] = {
        {opaque.get(), 12, {255, 0, 0, 255}, {0, 0, 255, 255}},
        {clear.get(), 32, {255, 0, 0, 255}, {0, 200, 0, 255}},
        {madeClear.get(), 52, {255, 0, 0, 255}, {0, 200, 0, 255}},
    };
    for (const Case& c : cases) {
        Ptr<Sprite> s = Sprite::createWithTexture(c.tex);
        s->setPosition(c.x, 24); // rows from the top 19..28
        scene_->addChild(s, 1);
    }
    platform_->step(1);
    const Image screen = platform_->readScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_TRUE(near(screen.at(int(c.x), 21), c.top, 2));
        EXPECT_TRUE(near(screen.at(int(c.x), 26), c.bottom, 2));
    }
}

// A large image that is mostly transparent is drawn by its showing cells only: the picture is
// the one the whole quad gives, upright, turned and faded, with discs across the cells' edges.
TEST_P(Offscreen, ASparseImageDrawnByItsCellsIsTheSamePicture) {
    Image img;
    img.width = img.height = 512;
    img.pixels.assign(size_t(512) * 512 * 4, 0);
    const int discs[][2] = {{64, 64}, {200, 96}, {300, 300}, {448, 480}, {31, 400}};
    for (const auto& d : discs)
        for (int y = d[1] - 24; y <= d[1] + 24; ++y)
            for (int x = d[0] - 24; x <= d[0] + 24; ++x)
                if (std::hypot(x - d[0], y - d[1]) <= 24)
                    img.set(x, y, {255, uint8_t(x / 2), uint8_t(y / 2), 255});
    // A screen as large as the game's sprites are drawn at, about their own size.
    reopen(640, 640);
    if (!platform_->device().drawsPiecesSeamlessly()) GTEST_SKIP() << "this renderer is sent quads whole";
    Ptr<Texture> tex = texture(img);
    tex->findShowingCells(img);
    ASSERT_FALSE(tex->cells.empty()) << "five discs leave most of the cells empty";
    scene_->addChild(LayerColor::create({0, 90, 0, 255}));
    struct Place {
        float x, y, scale, rotation;
        uint8_t opacity;
    } places[] = {{200, 200, 0.78f, 0, 255}, {420, 380, 0.8f, 30, 255}, {400, 160, 0.6f, -70, 128}};
    for (const Place& p : places)
        addSprite(tex.get(), {p.x, p.y}, p.scale, p.rotation, p.opacity);
    platform_->step(1);
    const Image byCells = platform_->readScreen();
    tex->cells.clear(); // the whole quad
    platform_->step(1);
    const Image whole = platform_->readScreen();
    ASSERT_TRUE(byCells.valid());
    ASSERT_EQ(byCells.pixels.size(), whole.pixels.size());
    // The pieces' edges are interpolated afresh, which may move a sample by a sliver of a texel:
    // on a disc's hard rim that flips a pixel now and then, never more.
    int differ = 0, shown = 0;
    for (int y = 0; y < whole.height; ++y)
        for (int x = 0; x < whole.width; ++x) {
            shown += whole.at(x, y).r == 255;
            differ += !near(byCells.at(x, y), whole.at(x, y), 2);
        }
    EXPECT_GT(shown, 5000);
    EXPECT_LE(differ, shown / 1000);
}

// What opaque images cover is left out of the images under them, and quads go with an earlier
// batch of their texture past what they do not touch; the picture stays the same: to the last bit
// where textures are sampled, within a level where they are filtered as the window filters them
// (the pattern's neighbouring texels differ by several levels, so a piece that samples a sliver off
// shows). Under a cover with a hole and soft edges, one scaled up, and images drawn with pixel
// centres on texel edges; a turned and a faded opaque image hide nothing.
TEST_P(Offscreen, LeavingOutWhatOpaqueImagesCoverKeepsEveryPixel) {
    auto pattern = [](int w, int h, int seed) {
        return imageOf(w, h, [seed](int x, int y) {
            return Color4B{uint8_t(x * 7 + seed), uint8_t(y * 13 + seed), uint8_t((x ^ y) * 5), 255};
        });
    };
    Image holed = pattern(128, 128, 40);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const int edge = std::min({x, y, 127 - x, 127 - y});
            Color4B c = holed.at(x, y);
            if (edge < 3) c.a = uint8_t(60 * (edge + 1));        // soft edges
            if (x >= 60 && x < 64 && y >= 70 && y < 74) c.a = 0; // a hole
            holed.set(x, y, c);
        }
    struct Place {
        Image img;
        float x, y, scale, rotation;
        uint8_t opacity;
    };
    const Place places[] = {
        {pattern(320, 320, 0), 160, 160, 1, 0, 255},  // under everything, texel centres on pixel centres
        {pattern(101, 101, 90), 100, 100, 1, 0, 255}, // odd size at a whole position: centres on texel edges
        {pattern(64, 64, 20), 90, 230, 1.3f, 0, 255}, // scaled under the covers
        {holed, 140, 140, 1, 0, 255},
        {pattern(96, 96, 60), 240, 240, 1.5f, 0, 255}, // a cover scaled up
        {pattern(96, 96, 120), 80, 250, 1, 20, 255},   // turned
        {pattern(96, 96, 160), 250, 80, 1, 0, 128},    // faded
    };
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "filtered" : "sampled");
        reopen(320, 320, smooth);
        if (!platform_->device().drawsPiecesSeamlessly()) GTEST_SKIP() << "this renderer is sent quads whole";
        scene_->addChild(LayerColor::create({0, 90, 0, 255}));
        std::vector<Ptr<Texture>> textures;
        for (const Place& p : places) {
            Ptr<Texture> tex = texture(p.img);
            tex->findOpaqueCells(p.img);
            textures.push_back(tex);
            addSprite(tex.get(), {p.x, p.y}, p.scale, p.rotation, p.opacity);
        }
        // The scaled image twice more, over everything: apart from what came between (it may join
        // the first one's batch), and over the cover with a hole (it may not).
        for (Vec2 at : {Vec2{30, 30}, Vec2{140, 140}})
            addSprite(textures[2].get(), at, 1, 0, 255, 2);
        struct Frame {
            Image screen;
            double fill;
            int calls;
        };
        auto frame = [&](bool cuts) {
            Renderer& r = *Director::instance().renderer();
            r.setOcclusion(cuts);
            r.setRegrouping(cuts);
            platform_->step(1);
            r.setOcclusion(true);
            r.setRegrouping(true);
            return Frame{platform_->readScreen(), platform_->device().stats.pixels,
                         platform_->device().stats.drawCalls};
        };
        const Frame cut = frame(true), whole = frame(false);
        const Image &with = cut.screen, &without = whole.screen;
        ASSERT_TRUE(with.valid());
        ASSERT_EQ(with.pixels.size(), without.pixels.size());
        int differ = 0;
        for (int y = 0; y < with.height; ++y)
            for (int x = 0; x < with.width; ++x)
                differ += !near(with.at(x, y), without.at(x, y), smooth ? 1 : 0);
        EXPECT_EQ(differ, 0);
        // The two covers hide at least some 5 of their 32-pixel cells under each of the layer and
        // the image under everything, which is cut around them.
        EXPECT_LT(cut.fill, whole.fill - 5 * 32 * 32 * 4) << cut.fill << " of " << whole.fill;
        EXPECT_LT(cut.calls, whole.calls);
    }
}

// Additive particles over the screen: the colour adds up, the screen stays opaque, and on the
// software renderer the frame is not read back to the CPU for it: the screen is opaque, so the
// renderer's own additive mode gives the exact picture. (Onto a target the exact equation, alpha
// included, is BlendFunctionsOnATargetFollowOneEquation.)
TEST_P(Offscreen, AdditiveOntoTheScreenAddsColourWithoutReadingTheFrameBack) {
    scene_->addChild(LayerColor::create({0, 100, 0, 255}));
    Ptr<Texture> tex = texture(twoBands(10, 10, 10, {200, 50, 0, 255}, {200, 50, 0, 255}));
    Ptr<Sprite> s = Sprite::createWithTexture(tex);
    s->setBlendFunc(BlendFunc::additive());
    s->setPosition(32, 24);
    s->setOpacity(128);
    scene_->addChild(s, 1);
    const long long cpuBefore = platform_->sdlDevice()->cpuQuads();
    platform_->step(1);
    const Image screen = platform_->readScreen();
    const float a = 128 / 255.0f;
    EXPECT_TRUE(near(screen.at(32, 24),
                     {uint8_t(std::lround(200 * a)), uint8_t(std::lround(100 + 50 * a)), 0, 255}, 3));
    EXPECT_TRUE(near(screen.at(10, 10), {0, 100, 0, 255}, 0));
    EXPECT_EQ(platform_->sdlDevice()->cpuQuads(), cpuBefore) << "nothing composited on the CPU";
}

TEST_P(Offscreen, FlippedAndRotatedSpritesLandTheRightWayRound) {
    constexpr Color4B R{255, 0, 0, 255}, G{0, 255, 0, 255}, B{0, 0, 255, 255}, W{255, 255, 255, 255};
    Image img = twoBands(10, 10, 5, R, B); // quadrants: red, green over blue, white
    for (int y = 0; y < 10; ++y)
        for (int x = 5; x < 10; ++x)
            img.set(x, y, y < 5 ? G : W);
    Ptr<Texture> tex = texture(img);
    struct Case {
        bool flipX, flipY;
        float rotation;
        Color4B topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {false, false, 0, R, G, B, W}, {true, false, 0, G, R, W, B},   {false, true, 0, B, W, R, G},
        {true, true, 0, W, B, G, R},   {false, false, 90, B, R, W, G}, // clockwise: the top-left corner goes
                                                                       // top-right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flip " << c.flipX << c.flipY << " rotation " << c.rotation);
        Ptr<Sprite> s = Sprite::createWithTexture(tex);
        s->setPosition(32, 24);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        s->setRotation(c.rotation);
        scene_->addChild(s);
        platform_->step(1);
        const Image screen = platform_->readScreen();
        // The sprite covers columns 27..36 and rows 19..28 from the top.
        EXPECT_TRUE(near(screen.at(29, 21), c.topLeft, 3));
        EXPECT_TRUE(near(screen.at(34, 21), c.topRight, 3));
        EXPECT_TRUE(near(screen.at(29, 26), c.bottomLeft, 3));
        EXPECT_TRUE(near(screen.at(34, 26), c.bottomRight, 3));
        EXPECT_TRUE(near(screen.at(25, 24), {0, 0, 0, 255}, 3)) << "left of the sprite";
        s->removeFromParent();
    }
}

TEST_P(Offscreen, SavedPngHasTheTargetsSizeAndPixels) {
    Ptr<RenderTarget> rt = RenderTarget::create(37, 23);
    rt->clear({10, 20, 30, 255});
    Ptr<Texture> tex = texture(twoBands(6, 6, 3, {250, 250, 0, 255}, {0, 250, 250, 255}));
    Ptr<Sprite> s = Sprite::createWithTexture(tex);
    s->setPosition(10, 10);
    rt->drawNode(s);
    const auto dir =
        std::filesystem::temp_directory_path() / ("brio-offscreen-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (std::string(GetParam()) + ".png")).string();
    ASSERT_TRUE(rt->savePng(path));
    Image loaded;
    ASSERT_TRUE(platform_->codec().load(path, loaded));
    EXPECT_EQ(loaded.width, 37);
    EXPECT_EQ(loaded.height, 23);
    const Image direct = rt->readImage();
    EXPECT_EQ(loaded.pixels, direct.pixels);
    EXPECT_EQ(loaded.at(0, 0), (Color4B{10, 20, 30, 255}));
    EXPECT_EQ(loaded.at(8, 11), (Color4B{250, 250, 0, 255}));
    EXPECT_EQ(loaded.at(8, 14), (Color4B{0, 250, 250, 255}));
    std::filesystem::remove_all(dir);
}

TEST_P(Offscreen, TextureKeptPastItsPlatformIsHarmless) {
    Ptr<Texture> kept = texture(stampImage());
    platform_.reset();
    EXPECT_EQ(kept->device(), nullptr);
    EXPECT_EQ(kept->width(), kStamp);
    kept = nullptr;
    // A second game in the same process draws as the first did.
    HeadlessPlatform::Options o;
    o.width = 16;
    o.height = 16;
    o.render = true;
    o.renderDriver = GetParam();
    platform_ = std::make_unique<HeadlessPlatform>(o);
    ASSERT_TRUE(platform_->rendering());
    Ptr<Scene> scene = Scene::create();
    scene->addChild(LayerColor::create({40, 80, 120, 255}));
    Director::instance().runWithScene(scene);
    platform_->step(1);
    EXPECT_EQ(platform_->readScreen().at(8, 8), (Color4B{40, 80, 120, 255}));
}

// The runner never swaps a window: a frame that is presented is done with, and a driver that
// queues its work must not keep every frame's commands until something reads the screen back
// (they piled up to a gigabyte over a day, and the frame that forced them out took a second).
TEST_P(Offscreen, PresentedFramesDoNotPileUpInTheDriver) {
    if (std::string(GetParam()) == "software") GTEST_SKIP() << "it draws each call as it comes";
    reopen(768, 1024);
    auto rssAnonKb = [] {
        FILE* f = std::fopen("/proc/self/status", "r");
        long kb = -1;
        char line[256];
        while (f && std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "RssAnon: %ld", &kb) == 1) break;
        if (f) std::fclose(f);
        return kb;
    };
    Ptr<Texture> stamp = texture(stampImage());
    for (int i = 0; i < 40; ++i)
        addSprite(stamp.get(), {float(i * 17 % 768), float(i * 29 % 1024)}, 8, 0, 200);
    platform_->step(1);
    (void)platform_->readScreen();
    const long before = rssAnonKb();
    ASSERT_GT(before, 0);
    for (int frame = 0; frame < 2000; ++frame)
        platform_->step(1);
    const long grown = rssAnonKb() - before;
    EXPECT_LT(grown, 30 * 1024) << grown << " KB more after 2000 frames";
}

INSTANTIATE_TEST_SUITE_P(Renderers, Offscreen, ::testing::Values("software", "opengl", "opengles2"),
                         [](const auto& info) { return std::string(info.param); });

// The overlay's text in the real font on a blue screen: every letter lands inside the dark box,
// also for the widest figures (the frame rate of a stall, a long frame time), and the box stops
// where the text does.
TEST(StatsOverlay, TheTextStaysInsideItsBox) {
    SdlText font(LUMIVALE_FONT_FILE);
    ASSERT_TRUE(font.ok());
    setTextRasterizer(&font);
    HeadlessPlatform::Options o;
    o.width = 480;
    o.height = 160;
    o.render = true;
    HeadlessPlatform p(o);
    ASSERT_TRUE(p.rendering());
    Ptr<Scene> scene = Scene::create();
    scene->addChild(LayerColor::create({0, 0, 255, 255}));
    Director::instance().runWithScene(scene);
    FrameStats wide;
    wide.fps = 86142.8;
    wide.frameMs = 1234.56;
    wide.drawCalls = 12345;
    Director::instance().overlay = [&](Renderer& r) { drawStatsOverlay(r, wide); };
    p.step(1);
    const Image screen = p.readScreen();
    int boxRight = -1, boxTop = screen.height, lit = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            const Color4B c = screen.at(x, y);
            const bool blue = c == Color4B{0, 0, 255, 255};
            if (!blue) {
                boxRight = std::max(boxRight, x);
                boxTop = std::min(boxTop, y);
            }
            lit += c.r > 200 && c.g > 200;
        }
    ASSERT_GT(lit, 200) << "the three lines are drawn";
    ASSERT_GT(boxRight, 0);
    ASSERT_LT(boxRight, screen.width - 1) << "the widest line fits on the screen";
    // Outside the box: only blue. Inside it, at its right edge and top: only the box's shade.
    for (int y = boxTop; y < screen.height; ++y) {
        EXPECT_LT(screen.at(boxRight, y).r, 100) << "no letter touches the box's right edge, row " << y;
    }
    for (int x = 0; x <= boxRight; ++x) {
        EXPECT_LT(screen.at(x, boxTop).r, 100) << "no letter touches the box's top, column " << x;
    }
    Director::instance().overlay = nullptr;
    setTextRasterizer(nullptr);
}

TEST(StatsOverlay, ShowsOnlyWhileTheDirectorDisplaysStats) {
    SdlText font(LUMIVALE_FONT_FILE);
    ASSERT_TRUE(font.ok());
    setTextRasterizer(&font);
    HeadlessPlatform::Options o;
    o.width = 200;
    o.height = 100;
    o.render = true;
    HeadlessPlatform p(o);
    ASSERT_TRUE(p.rendering());
    Ptr<Scene> scene = Scene::create();
    scene->addChild(LayerColor::create({0, 0, 255, 255}));
    Director& d = Director::instance();
    d.runWithScene(scene);
    installStatsOverlay(d);
    auto litInCorner = [&] {
        p.step(1);
        const Image screen = p.readScreen();
        int lit = 0;
        for (int y = 60; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                lit += screen.at(x, y).r > 200;
        return lit;
    };
    EXPECT_EQ(litInCorner(), 0);
    d.setDisplayStats(true);
    EXPECT_GT(litInCorner(), 50);
    EXPECT_GT(d.stats().drawCalls, 0);
    d.setDisplayStats(false);
    EXPECT_EQ(litInCorner(), 0);
    d.overlay = nullptr;
    setTextRasterizer(nullptr);
}

} // namespace
