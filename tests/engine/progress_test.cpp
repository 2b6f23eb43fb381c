// The bar-type progress bar: which part of its sprite shows, what it sends to the renderer, and
// the progress actions on the director's clock.
#include "brio/action.h"
#include "brio/director.h"
#include "brio/progress.h"
#include "brio/render.h"

#include <gtest/gtest.h>

#include <vector>

using namespace brio;

namespace {

// Keeps every vertex it is asked to draw.
class RecordingDevice : public RenderDevice {
  public:
    bool drawsPixels() const override { return false; }
    Ptr<Texture> createTexture(const Image& img) override {
        return make<Texture>(this, img.width, img.height, false);
    }
    Ptr<Texture> createTarget(int w, int h) override { return make<Texture>(this, w, h, true); }
    void destroyTexture(Texture&) override {}
    void setTarget(Texture*) override {}
    Texture* target() const override { return nullptr; }
    int targetWidth() const override { return 1024; }
    int targetHeight() const override { return 768; }
    void clear(Color4B) override {}
    void drawQuads(Texture* tex, BlendFunc, const Vertex* v, int quads) override {
        lastTexture = tex;
        verts.insert(verts.end(), v, v + quads * 4);
    }
    bool readPixels(Image&) override { return false; }
    void present() override {}

    std::vector<Vertex> verts;
    Texture* lastTexture = nullptr;
};

Image blank(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.assign(size_t(w) * size_t(h) * 4, 255);
    return img;
}

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.minX(), x, 1e-4);
    EXPECT_NEAR(r.minY(), y, 1e-4);
    EXPECT_NEAR(r.size.width, w, 1e-4);
    EXPECT_NEAR(r.size.height, h, 1e-4);
}

class ProgressBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Director::resetInstance();
        // A 100 x 50 texture; the sprite shows its 40 x 20 part at (20, 10) from the top left.
        tex = device.createTexture(blank(100, 50));
        sprite = Sprite::createWithTexture(tex.get(), Rect(20, 10, 40, 20));
        bar = ProgressBar::create(sprite.get());
    }
    void TearDown() override { Director::resetInstance(); }

    // Draws the bar with the node at the target's origin; returns the quad's four corners.
    std::vector<Vertex> drawn(float projX = 1, float projY = 1) {
        device.verts.clear();
        Renderer r(&device);
        r.setProjection(projX, projY);
        bar->draw(r, Affine{});
        r.flush();
        return device.verts;
    }

    RecordingDevice device;
    Ptr<Texture> tex;
    Ptr<Sprite> sprite;
    Ptr<ProgressBar> bar;
};

TEST_F(ProgressBarTest, TakesTheSpritesSizeAndClampsThePercentage) {
    EXPECT_EQ(bar->contentSize(), Size(40, 20));
    EXPECT_EQ(bar->anchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(bar->percentage(), 0);
    const float cases[][2] = {{50, 50}, {-5, 0}, {150, 100}, {100, 100}, {0.5f, 0.5f}};
    for (const auto& c : cases) {
        bar->setPercentage(c[0]);
        EXPECT_EQ(bar->percentage(), c[1]) << c[0];
    }
}

TEST_F(ProgressBarTest, VisibleRectGrowsFromTheMidpointAlongTheChangingAxes) {
    struct Row {
        Vec2 midpoint, rate;
        float percent;
        Rect expected; // of the 40 x 20 content
    };
    const Row rows[] = {
        {{0, 0.5f}, {1, 0}, 25, {0, 0, 10, 20}},     // left to right
        {{1, 0.5f}, {1, 0}, 25, {30, 0, 10, 20}},    // right to left
        {{0.5f, 0.5f}, {1, 0}, 50, {10, 0, 20, 20}}, // from the centre outwards
        {{1, 0}, {0, 1}, 30, {0, 0, 40, 6}},         // bottom up
        {{0, 1}, {0, 1}, 30, {0, 14, 40, 6}},        // top down
        {{0.5f, 0.5f}, {1, 1}, 50, {10, 5, 20, 10}}, // both axes
        {{0, 0.5f}, {1, 0}, 100, {0, 0, 40, 20}},
        {{0, 0}, {0, 0}, 10, {0, 0, 40, 20}}, // no axis changes: always whole
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "midpoint " << r.midpoint.x << "," << r.midpoint.y << " rate "
                                          << r.rate.x << "," << r.rate.y << " at " << r.percent);
        bar->setMidpoint(r.midpoint);
        bar->setBarChangeRate(r.rate);
        bar->setPercentage(r.percent);
        expectRect(bar->visibleRect(), r.expected.minX(), r.expected.minY(), r.expected.size.width,
                   r.expected.size.height);
    }
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(0);
    EXPECT_TRUE(bar->visibleRect().empty());
}

TEST_F(ProgressBarTest, DrawsOnlyTheVisiblePartWithMatchingTextureCoordinates) {
    struct Row {
        Vec2 midpoint, rate;
        float percent;
        float x0, y0, x1, y1; // corners in node space
        float u0, v0, u1, v1; // left, top, right, bottom in the texture
    };
    const Row rows[] = {
        // Left half of the sprite's part: u from 20/100 to 40/100, v from 10/50 to 30/50.
        {{0, 0.5f}, {1, 0}, 50, 0, 0, 20, 20, 0.2f, 0.2f, 0.4f, 0.6f},
        // Bottom quarter: the lowest rows of the part (v near 30/50).
        {{1, 0}, {0, 1}, 25, 0, 0, 40, 5, 0.2f, 0.5f, 0.6f, 0.6f},
        // Right 30 %: texture columns 48..60.
        {{1, 0.5f}, {1, 0}, 30, 28, 0, 40, 20, 0.48f, 0.2f, 0.6f, 0.6f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "midpoint " << r.midpoint.x << "," << r.midpoint.y << " at " << r.percent);
        bar->setMidpoint(r.midpoint);
        bar->setBarChangeRate(r.rate);
        bar->setPercentage(r.percent);
        std::vector<Vertex> v = drawn();
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(device.lastTexture, tex.get());
        // Corners bl, br, tr, tl; the bottom ones take the bottom row of the texture.
        const float xs[4] = {r.x0, r.x1, r.x1, r.x0}, ys[4] = {r.y0, r.y0, r.y1, r.y1};
        const float us[4] = {r.u0, r.u1, r.u1, r.u0}, vs[4] = {r.v1, r.v1, r.v0, r.v0};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(v[i].x, xs[i], 1e-4) << i;
            EXPECT_NEAR(v[i].y, ys[i], 1e-4) << i;
            EXPECT_NEAR(v[i].u, us[i], 1e-5) << i;
            EXPECT_NEAR(v[i].v, vs[i], 1e-5) << i;
        }
    }

    // Target pixels follow the renderer's projection.
    std::vector<Vertex> scaled = drawn(2, 3);
    ASSERT_EQ(scaled.size(), 4u);
    EXPECT_NEAR(scaled[2].x, 80, 1e-4);
    EXPECT_NEAR(scaled[2].y, 60, 1e-4);

    bar->setPercentage(0);
    EXPECT_TRUE(drawn().empty());
    auto bare = ProgressBar::create(nullptr); // no sprite: nothing to draw, nothing breaks
    bare->setPercentage(50);
    bare->setOpacity(10);
    Renderer r(&device);
    device.verts.clear();
    bare->draw(r, Affine{});
    r.flush();
    EXPECT_TRUE(device.verts.empty());
}

TEST_F(ProgressBarTest, OpacityAndColourGoToTheSpriteAndIntoTheQuad) {
    bar->setPercentage(100);
    bar->setOpacity(128);
    bar->setColor({10, 20, 30});
    EXPECT_EQ(sprite->opacity(), 128);
    EXPECT_EQ(sprite->color(), (Color3B{10, 20, 30}));
    std::vector<Vertex> v = drawn();
    ASSERT_EQ(v.size(), 4u);
    for (const Vertex& x : v) {
        EXPECT_EQ(x.a, 128);
        EXPECT_EQ((Color3B{x.r, x.g, x.b}), (Color3B{10, 20, 30}));
    }
}

TEST_F(ProgressBarTest, ProgressActionsFillOnTheClock) {
    auto scene = Scene::create();
    Director::instance().runWithScene(scene);
    Director::instance().mainLoop(0, false);
    scene->addChild(bar);
    auto step = [](int n) {
        for (int i = 0; i < n; ++i)
            Director::instance().mainLoop(1 / 60.f, false);
    };

    bar->setPercentage(20);
    bar->runAction(act::progressTo(1, 100));
    step(30);
    EXPECT_NEAR(bar->percentage(), 60, 1e-3);
    step(29);
    EXPECT_LT(bar->percentage(), 100);
    step(1);
    EXPECT_EQ(bar->percentage(), 100);
    EXPECT_EQ(bar->numberOfRunningActions(), 0);

    // From a given value, whatever the bar shows now: the glass empties over 3 s.
    bar->runAction(act::progressFromTo(3, 80, 0));
    step(1);
    EXPECT_NEAR(bar->percentage(), 80 - 80 / 180.f, 1e-3);
    step(179);
    EXPECT_EQ(bar->percentage(), 0);
    EXPECT_EQ(bar->numberOfRunningActions(), 0);

    // On a node that is no bar the action runs its time and changes nothing.
    auto plain = make<Sprite>();
    scene->addChild(plain);
    plain->runAction(act::progressTo(0.5f, 50));
    step(30);
    EXPECT_EQ(plain->numberOfRunningActions(), 0);
}

} // namespace
