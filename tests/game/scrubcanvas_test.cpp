// The scrub canvas with the renderer on: what the cover hides and where the finger's strokes
// open it, read back from the screen and from the cover pixel by pixel.
#include "scenekit/ScrubCanvas.h"

#include <brio/brio.h>
#include <brio_headless/headless_platform.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr brio::Color4B kCharacter{200, 40, 40, 255}; // the look before the change
constexpr brio::Color4B kReveal{40, 40, 200, 255};    // the change the cover hides

class ScrubCanvasOnScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        brio::Director::resetInstance();
        brio::HeadlessPlatform::Options o;
        o.width = 768;
        o.height = 1024;
        o.render = true;
        platform = std::make_unique<brio::HeadlessPlatform>(o);
        if (!platform->rendering()) GTEST_SKIP() << "no offscreen renderer on this machine";
        brio::Director::instance().view()->setDesignResolution({768, 1024}, brio::ResolutionPolicy::ExactFit);
        brio::FileUtils::instance().setSearchPaths({LUMIVALE_DEFAULT_ART_DIR});

        brio::Ptr<brio::Scene> scene = brio::Scene::create();
        brio::Ptr<brio::Layer> root = brio::Layer::create();
        root->init();
        layer = root.get();
        scene->addChild(root);
        brio::Ptr<brio::LayerColor> before = brio::LayerColor::create(kCharacter);
        character = before.get();
        layer->addChild(before, 0);
        brio::Ptr<brio::LayerColor> after = brio::LayerColor::create(kReveal);
        layer->addChild(after, 1);
        canvas.create(layer, 4);
        ASSERT_NE(canvas.eraserStamp, nullptr);
        ASSERT_GT(canvas.eraserStamp->contentSize().width, 0) << "brush.png from the default pack";
        brio::Director::instance().runWithScene(scene);
        platform->step(1);
    }
    void TearDown() override {
        platform.reset();
        brio::Director::resetInstance();
    }

    // A channel of the screen at a design point (origin bottom left).
    brio::Color4B screenAt(float x, float y) {
        platform->step(1);
        const brio::Image screen = platform->readScreen();
        return screen.at(int(x), int(1024 - y));
    }
    static bool near(brio::Color4B a, brio::Color4B b) {
        auto close = [](int u, int v) { return std::abs(u - v) <= 2; };
        return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
    }
    void bake() {
        brio::Node* look[] = {character};
        canvas.bakeCover(look);
    }

    std::unique_ptr<brio::HeadlessPlatform> platform;
    brio::Layer* layer = nullptr;
    brio::Node* character = nullptr;
    ScrubCanvas canvas;
};

TEST_F(ScrubCanvasOnScreen, BakedCoverHidesTheChangeUntilAStrokeOpensItAlongItsPath) {
    EXPECT_TRUE(near(screenAt(384, 500), kReveal)) << "an empty cover shows what lies beneath";
    bake();
    for (brio::Vec2 p : {brio::Vec2{384, 500}, {20, 20}, {740, 1000}})
        EXPECT_TRUE(near(screenAt(p.x, p.y), kCharacter))
            << p.x << "," << p.y << ": the cover hides the change";

    const int callsBefore = platform->device().stats.drawCalls;
    ASSERT_TRUE(canvas.eraseStroke({100, 500}, {300, 500}, {0, 0}));
    EXPECT_EQ(canvas.lastStamps(), 200) << "one stamp per unit of the move";
    EXPECT_LE(platform->device().stats.drawCalls - callsBefore, 3) << "a long stroke stays a batch";
    // The eraser ends on the stamp nearest the move's start, for the checkpoint test.
    EXPECT_NEAR(canvas.eraserStamp->position().x, 101, 0.01f);

    for (float x : {110.f, 200.f, 290.f})
        EXPECT_TRUE(near(screenAt(x, 500), kReveal)) << x << ": on the path";
    struct Away {
        float x, y;
        const char* where;
    } away[] = {{200, 600}, {200, 400}, {40, 500}, {360, 500}, {600, 500}};
    for (const Away& a : away)
        EXPECT_TRUE(near(screenAt(a.x, a.y), kCharacter)) << a.x << "," << a.y << ": off the path";
}

TEST_F(ScrubCanvasOnScreen, OneLongMoveGivesTheSamePictureAsManyShortOnes) {
    // A slanted path of 400 units, once in one move and once as forty moves of 10 units.
    const brio::Vec2 start{100, 300}, step{6, 8}, offset{10, -5};
    bake();
    ASSERT_TRUE(canvas.eraseStroke(start, start + step * 40, offset));
    const brio::Image once = canvas.coverTexture->readImage();

    bake();
    for (int i = 0; i < 40; ++i)
        canvas.eraseStroke(start + step * float(i), start + step * float(i + 1), offset);
    const brio::Image inSteps = canvas.coverTexture->readImage();

    // The same stamps at the same places; only their order differs, and the device rounds to 8
    // bits after every stamp, which can move a pixel's alpha by a few steps, never more.
    ASSERT_EQ(once.pixels.size(), inSteps.pixels.size());
    size_t opened = 0, openedInSteps = 0;
    int worst = 0;
    for (size_t i = 3; i < once.pixels.size(); i += 4) {
        opened += once.pixels[i] < 128;
        openedInSteps += inSteps.pixels[i] < 128;
        worst = std::max(worst, std::abs(int(once.pixels[i]) - int(inSteps.pixels[i])));
    }
    EXPECT_GT(opened, 20000u) << "the stroke made a hole";
    EXPECT_LE(worst, 3);
    EXPECT_NEAR(double(openedInSteps), double(opened), double(opened) * 0.002);
}

TEST_F(ScrubCanvasOnScreen, TinyMoveErasesNothingAndClearOpensEverything) {
    bake();
    EXPECT_FALSE(canvas.eraseStroke({200, 200}, {200.6f, 200.6f}, {0, 0}));
    EXPECT_EQ(canvas.lastStamps(), 0);
    EXPECT_TRUE(near(screenAt(200, 200), kCharacter));

    canvas.clear();
    const brio::Image cover = canvas.coverTexture->readImage();
    size_t opaque = 0;
    for (size_t i = 3; i < cover.pixels.size(); i += 4)
        if (cover.pixels[i] != 0) ++opaque;
    EXPECT_EQ(opaque, 0u) << "the whole cover is transparent, also where nobody rubbed";
    EXPECT_TRUE(near(screenAt(200, 200), kReveal));
    EXPECT_TRUE(near(screenAt(700, 900), kReveal));
}

} // namespace
