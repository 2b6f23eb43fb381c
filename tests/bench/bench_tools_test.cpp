// The benchmark's measuring pieces: the raw-SDL side draws the same picture as the engine (else
// the comparison measures something else), and the hand-overs of a play are cut where the
// screens change.
#include "hand_overs.h"
#include "straight_draw.h"

#include "brio/brio.h"
#include "brio_headless/headless_platform.h"
#include "brio_sdl/render_device.h"

#include <gtest/gtest.h>

#include <functional>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace brio;

namespace {

// ---- the raw-SDL side's picture ----------------------------------------------------------------

constexpr int kW = 320, kH = 240;

// Four quadrants of their own colours, so that a turn or a flip drawn wrong shows.
Image quadrants(int size) {
    Image img;
    img.width = img.height = size;
    img.pixels.resize(size_t(size) * size * 4);
    const Color4B colours[4] = {
        {230, 30, 30, 255}, {30, 200, 30, 255}, {30, 30, 230, 255}, {230, 230, 30, 255}};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            img.set(x, y, colours[(y < size / 2 ? 0 : 2) + (x < size / 2 ? 0 : 1)]);
    return img;
}

struct Pose {
    const char* what;
    float rotation, scaleX, scaleY;
    bool flipX, flipY;
    Color3B tint;
    uint8_t opacity;
    Rect rect; // the part of the image shown; empty = all of it
};

// An offscreen frame on the software renderer (exact, the same on every machine).
class StraightFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        Director::resetInstance();
        HeadlessPlatform::Options o;
        o.width = kW;
        o.height = kH;
        o.render = true;
        o.renderDriver = "software";
        platform_ = std::make_unique<HeadlessPlatform>(o);
        if (!platform_->rendering() || !platform_->sdlDevice()) GTEST_SKIP() << "no offscreen renderer here";
    }
    void TearDown() override {
        platform_.reset();
        Director::resetInstance();
    }
    // The share of the frame's pixels where the two pictures differ by more than filtering does.
    static double differing(const Image& a, const Image& b) {
        if (a.width != b.width || a.height != b.height) return 1;
        long off = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const Color4B p = a.at(x, y), q = b.at(x, y);
                if (std::abs(p.r - q.r) > 60 || std::abs(p.g - q.g) > 60 || std::abs(p.b - q.b) > 60) ++off;
            }
        return double(off) / (double(a.width) * a.height);
    }
    std::unique_ptr<HeadlessPlatform> platform_;
};

class StraightPicture : public StraightFrame, public ::testing::WithParamInterface<Pose> {};

class StraightPictureOfArt : public StraightFrame {
  protected:
    void TearDown() override {
        TextureCache::instance().clear();
        FileUtils::instance().setSearchPaths({});
        StraightFrame::TearDown();
    }
    // `s` alone over a grey ground, in the middle of the frame, drawn by the engine and then
    // straight: `checkOwn` is shown the texture the straight side draws it from, `raw` is the
    // straight picture.
    void drawBothWays(Ptr<Sprite> s, float scale, float rotation,
                      const std::function<void(Texture*)>& checkOwn, Image& raw) {
        Ptr<Scene> scene = Scene::create();
        scene->addChild(LayerColor::create({40, 40, 40, 255}));
        s->setPosition(kW / 2.0f, kH / 2.0f);
        s->setRotation(rotation);
        s->setScale(scale);
        scene->addChild(s);
        Director::instance().runWithScene(scene);
        platform_->step(1, false);

        SdlRenderDevice& sdl = *platform_->sdlDevice();
        StraightDraw straight(sdl);
        straight.capture();
        Image engine;
        ASSERT_TRUE(sdl.readPixels(engine));
        ASSERT_EQ(straight.sprites(), 2u);
        checkOwn(straight.texture(1));
        straight.draw();
        ASSERT_TRUE(sdl.readPixels(raw));
        EXPECT_LT(differing(engine, raw), 0.03);
    }
};

TEST_P(StraightPicture, IsTheEnginesPicture) {
    const Pose& pose = GetParam();
    Ptr<Texture> tex = platform_->device().createTexture(quadrants(64));
    Ptr<Scene> scene = Scene::create();
    scene->addChild(LayerColor::create({40, 40, 40, 255}));
    Ptr<Sprite> s =
        pose.rect.size.width > 0 ? Sprite::createWithTexture(tex, pose.rect) : Sprite::createWithTexture(tex);
    s->setPosition(kW / 2.0f, kH / 2.0f);
    s->setRotation(pose.rotation);
    s->setScale(pose.scaleX, pose.scaleY);
    s->setFlippedX(pose.flipX);
    s->setFlippedY(pose.flipY);
    s->setColor(pose.tint);
    s->setOpacity(pose.opacity);
    scene->addChild(s);
    Director::instance().runWithScene(scene);
    platform_->step(1, false);

    SdlRenderDevice& sdl = *platform_->sdlDevice();
    StraightDraw straight(sdl);
    straight.capture(); // the engine draws the frame once
    Image engine, raw;
    ASSERT_TRUE(sdl.readPixels(engine));
    EXPECT_EQ(straight.sprites(), 2u) << "the background and the sprite";
    straight.draw();
    ASSERT_TRUE(sdl.readPixels(raw));
    // The sprite covers about a fifth of the frame, so that a wrong turn or flip puts a tenth of
    // the frame or more wrong; the two ways of turning an image differ along its edges only.
    EXPECT_LT(differing(engine, raw), 0.03) << pose.what;
}

INSTANTIATE_TEST_SUITE_P(
    Poses, StraightPicture,
    ::testing::Values(
        Pose{"upright", 0, 2, 2, false, false, {255, 255, 255}, 255, {}},
        Pose{"turned", 30, 2, 2, false, false, {255, 255, 255}, 255, {}},
        Pose{"turned the other way, stretched", -75, 2.5f, 1.5f, false, false, {255, 255, 255}, 255, {}},
        Pose{"flipped across", 20, 2, 2, true, false, {255, 255, 255}, 255, {}},
        Pose{"flipped upside down", 0, 2, 2, false, true, {255, 255, 255}, 255, {}},
        Pose{"mirrored by its scale", 40, -2, 2, false, false, {255, 255, 255}, 255, {}},
        Pose{"tinted, half seen", 10, 2, 2, false, false, {255, 120, 60}, 128, {}},
        Pose{"a part of its image", 15, 3, 3, false, false, {255, 255, 255}, 255, Rect(32, 0, 32, 48)}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// An image the art pack keeps on an atlas page is drawn from a texture of its own, loaded from its
// file, and still shows the same.
TEST_F(StraightPictureOfArt, AnAtlasImageIsDrawnFromItsOwnFile) {
    FileUtils::instance().setSearchPaths({LUMIVALE_DEFAULT_ART_DIR});
    Ptr<Sprite> s = Sprite::create("Setting_BGChange.png");
    ASSERT_TRUE(s->texture() && s->texture()->page()) << "the pack has this image on a page";
    Image raw;
    drawBothWays(
        s, 1.5f, 25,
        [&](Texture* own) {
            EXPECT_EQ(own->page(), nullptr);
            EXPECT_NE(own, s->texture()->page());
            EXPECT_EQ(own->width(), 96);
            EXPECT_EQ(own->height(), 96);
        },
        raw);
}

// An image that is only on its page (no file of its own in the folder) is drawn from the page.
TEST_F(StraightPictureOfArt, AnImageWithoutAFileIsDrawnFromItsPage) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lumivale-straight-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Image page = quadrants(128); // the image is the page's lower-right quarter, yellow
    ASSERT_TRUE(imageCodec() && imageCodec()->savePng((dir / "atlas_test_0.png").string(), page));
    std::ofstream(dir / "atlases.txt")
        << "family test\npage atlas_test_0.png 128 128\nOnlyOnPage.png 64 64 64 64\n";
    FileUtils::instance().setSearchPaths({dir.string()});
    Ptr<Sprite> s = Sprite::create("OnlyOnPage.png");
    ASSERT_TRUE(s->texture() && s->texture()->page());
    Image raw;
    drawBothWays(
        s, 2, 0, [&](Texture* own) { EXPECT_EQ(own, s->texture()->page()); }, raw);
    const Color4B middle = raw.at(kW / 2, kH / 2);
    EXPECT_GT(middle.r, 200);
    EXPECT_GT(middle.g, 200);
    EXPECT_LT(middle.b, 60) << "the region's yellow, not the whole page";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// ---- hand-overs ---------------------------------------------------------------------------------

struct Play {
    const char* what;
    std::vector<std::pair<double, std::string>> frames;
    std::map<std::string, HandOvers::Span> spans;
};

TEST(HandOvers, RunFromTheLastFrameOfAScreenToTheFirstOfTheNext) {
    const Play plays[] = {
        {"through the loading screen: its every frame counts, the worst of any",
         {{0.1, "A"},
          {0.2, "A"},
          {0.3, "LoadingScreen"},
          {5.0, "LoadingScreen"},
          {0.4, "LoadingScreen"},
          {0.6, "B"},
          {9.0, "B"}},
         {{"launch>A", {0.1, 1}}, {"A>LoadingScreen>B", {5.0, 5}}}},
        {"straight from one screen to the next: the frame before and the first",
         {{0.1, "A"}, {0.7, "A"}, {0.2, "B"}, {0.1, "B"}},
         {{"launch>A", {0.1, 1}}, {"A>B", {0.7, 2}}}},
        {"the launch: no frame before the first screen",
         {{0.0, ""}, {1.5, "LoadingScreen"}, {0.2, "MainScreen"}},
         {{"launch>LoadingScreen>MainScreen", {1.5, 2}}}},
        {"a video over a level and back to it, then the loading screen and the video in turn",
         {{0.1, "L"},
          {0.3, "LoadingVideo"},
          {0.2, "L"},
          {0.1, "L"},
          {0.4, "LoadingScreen"},
          {0.5, "LoadingVideo"},
          {0.1, "M"}},
         {{"launch>L", {0.1, 1}},
          {"L>LoadingVideo>L", {0.3, 3}},
          {"L>LoadingScreen>LoadingVideo>M", {0.5, 4}}}},
        {"the same hand-over twice: the worst of both, the longer",
         {{0.1, "A"},
          {0.9, "LoadingScreen"},
          {0.1, "B"},
          {0.1, "A"},
          {0.2, "LoadingScreen"},
          {0.2, "LoadingScreen"},
          {0.1, "B"}},
         {{"launch>A", {0.1, 1}}, {"A>LoadingScreen>B", {0.9, 4}}, {"B>A", {0.1, 2}}}},
        {"a play that ends inside the loading screen: no hand-over finished",
         {{0.1, "A"}, {0.3, "LoadingScreen"}},
         {{"launch>A", {0.1, 1}}}},
    };
    for (const Play& play : plays) {
        SCOPED_TRACE(play.what);
        HandOvers h;
        for (const auto& [ms, scene] : play.frames)
            h.frame(ms, scene);
        ASSERT_EQ(h.spans().size(), play.spans.size());
        for (const auto& [path, want] : play.spans) {
            ASSERT_TRUE(h.spans().count(path)) << path;
            EXPECT_DOUBLE_EQ(h.spans().at(path).worst, want.worst) << path;
            EXPECT_EQ(h.spans().at(path).frames, want.frames) << path;
        }
    }
}

} // namespace
