#include "brio/director.h"
#include "brio/resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

using namespace brio;

namespace {

// Remembers every quad the renderer sends, so tests can read the drawing order and the vertices.
class RecordingDevice : public RenderDevice {
  public:
    struct Quad {
        Texture* tex;
        BlendFunc blend;
        Vertex v[4];
    };
    RecordingDevice(int w, int h) : w_(w), h_(h) {}
    bool drawsPixels() const override { return true; }
    Ptr<Texture> createTexture(const Image& img) override {
        return make<Texture>(this, img.width, img.height, false);
    }
    Ptr<Texture> createTarget(int w, int h) override { return make<Texture>(this, w, h, true); }
    void destroyTexture(Texture&) override {}
    void setTarget(Texture* t) override { target_ = t; }
    Texture* target() const override { return target_; }
    int targetWidth() const override { return target_ ? target_->width() : w_; }
    int targetHeight() const override { return target_ ? target_->height() : h_; }
    void clear(Color4B) override {}
    void drawQuads(Texture* tex, BlendFunc blend, const Vertex* v, int n) override {
        ++stats.drawCalls;
        stats.quads += n;
        for (int i = 0; i < n; ++i) {
            Quad q{tex, blend, {}};
            for (int k = 0; k < 4; ++k)
                q.v[k] = v[i * 4 + k];
            quads.push_back(q);
        }
    }
    bool readPixels(Image&) override { return false; }
    void present() override { ++presents; }

    // The red channel of each quad's colour, in drawing order: tests tint sprites with an id.
    std::vector<int> redIds() const {
        std::vector<int> ids;
        for (const Quad& q : quads)
            ids.push_back(q.v[0].r);
        return ids;
    }

    std::vector<Quad> quads;
    int presents = 0;

  private:
    int w_, h_;
    Texture* target_ = nullptr;
};

Ptr<Texture> texture(RenderDevice& dev, int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.assign(size_t(w) * h * 4, 255);
    return dev.createTexture(img);
}

class SceneGraph : public ::testing::Test {
  protected:
    void SetUp() override {
        setLogQuiet(true);
        Director::resetInstance();
        auto view = std::make_unique<View>("test", Size{1024, 768});
        view->setDesignResolution({1024, 768}, ResolutionPolicy::ExactFit);
        Director::instance().setView(std::move(view));
    }
    void TearDown() override {
        Director::instance().setRenderDevice(nullptr);
        Director::resetInstance(); // textures still alive go back to the device, so it goes last
        device_.reset();
        setLogQuiet(false);
    }
    // A recording device as the director's renderer, alive until the director is gone.
    RecordingDevice& device(int w, int h) {
        device_ = std::make_unique<RecordingDevice>(w, h);
        Director::instance().setRenderDevice(device_.get());
        return *device_;
    }

  private:
    std::unique_ptr<RecordingDevice> device_;
};

void expectRect(const Rect& actual, const Rect& expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.minX(), expected.minX(), tol);
    EXPECT_NEAR(actual.minY(), expected.minY(), tol);
    EXPECT_NEAR(actual.size.width, expected.size.width, tol);
    EXPECT_NEAR(actual.size.height, expected.size.height, tol);
}

void expectPoint(Vec2 actual, Vec2 expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

} // namespace

TEST_F(SceneGraph, BoundingBoxCoversTheTransformedContent) {
    struct Case {
        const char* what;
        Size size;
        Vec2 anchor, position, scale;
        float rotation;
        Rect expected;
        bool flipX = false, flipY = false; // flipping mirrors the picture, not the node's box
    };
    const float h = 50.0f * std::sqrt(2.0f); // half the diagonal of a 100 x 100 square
    const Case cases[] = {
        {"plain, centred anchor", {100, 50}, {0.5f, 0.5f}, {200, 100}, {1, 1}, 0, {150, 75, 100, 50}},
        {"quarter turn swaps the sides", {100, 50}, {0.5f, 0.5f}, {200, 100}, {1, 1}, 90, {175, 50, 50, 100}},
        {"scale per axis from a corner anchor", {100, 50}, {0, 0}, {10, 20}, {2, 0.5f}, 0, {10, 20, 200, 25}},
        {"mirrored by a negative scale", {100, 50}, {0, 0}, {0, 0}, {-1, 1}, 0, {-100, 0, 100, 50}},
        {"eighth turn of a square", {100, 100}, {0.5f, 0.5f}, {0, 0}, {1, 1}, 45, {-h, -h, 2 * h, 2 * h}},
        {"top-centre anchor, doubled",
         {1024, 768},
         {0.5f, 1},
         {512, 122},
         {2, 2},
         0,
         {-512, -1414, 2048, 1536}},
        {"flipped both ways from a corner anchor",
         {100, 50},
         {0, 0},
         {10, 20},
         {2, 1},
         0,
         {10, 20, 200, 50},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ptr<Node> n = Node::create();
        n->setContentSize(c.size);
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.position);
        n->setScale(c.scale.x, c.scale.y);
        n->setRotation(c.rotation);
        n->setFlippedX(c.flipX);
        n->setFlippedY(c.flipY);
        expectRect(n->boundingBox(), c.expected);
    }
}

TEST_F(SceneGraph, ScaleZeroLeavesNothingToHit) {
    Ptr<Sprite> s = Sprite::create("definitely-not-there.png");
    EXPECT_EQ(s->contentSize(), Size(0, 0)) << "a missing image gives an empty sprite";
    s->setContentSize({80, 40});
    s->setPosition(300, 300);
    EXPECT_TRUE(s->boundingBox().contains({300, 300}));
    s->setScale(0);
    EXPECT_TRUE(s->boundingBox().empty());
    EXPECT_FALSE(s->boundingBox().contains({300, 300}));
    EXPECT_FALSE(Rect(0, 0, 80, 40).contains(s->toNodeSpace({300, 300})))
        << "a collapsed node maps no point into its content";
}

TEST_F(SceneGraph, RotationIsClockwiseWithYUp) {
    Ptr<Node> n = Node::create();
    n->setRotation(90);
    expectPoint(n->nodeToParent().apply({10, 0}), {0, -10});
    expectPoint(n->nodeToParent().apply({0, 10}), {10, 0});
}

TEST_F(SceneGraph, SpaceConversionThroughScaledAndRotatedParents) {
    // A layer squeezed about the screen centre, as a tall screen's layout does.
    Ptr<Scene> scene = Scene::create();
    Ptr<Layer> layer = Layer::create();
    layer->setScaleX(0.8f);
    scene->addChild(layer);
    expectRect(layer->boundingBox(), {102.4f, 0, 819.2f, 768});
    expectPoint(layer->toWorldSpace({512, 384}), {512, 384});
    expectPoint(layer->toWorldSpace({0, 0}), {102.4f, 0});
    expectPoint(layer->toNodeSpace({102.4f, 768}), {0, 768});

    Ptr<Node> arm = Node::create();
    arm->setPosition(100, 100);
    arm->setRotation(90);
    arm->setScale(2);
    layer->addChild(arm);
    Ptr<Sprite> hand = Sprite::create("not-there-either.png");
    hand->setContentSize({10, 20});
    hand->setPosition(30, 0);
    arm->addChild(hand);

    // hand centre: (30, 0) in arm -> rotated clockwise a quarter and doubled: (0, -60) -> (100, 40)
    // in the layer -> squeezed about x = 512: (512 + (100 - 512) * 0.8, 40).
    const Vec2 world = hand->toWorldSpace({5, 10});
    expectPoint(world, {182.4f, 40});
    expectPoint(hand->toNodeSpace(world), {5, 10});
    const Rect wb = hand->worldBoundingBox();
    expectPoint(wb.center(), {182.4f, 40});
    // The 10 x 20 sprite, turned a quarter and doubled, is 40 x 20; then 0.8 horizontally.
    EXPECT_NEAR(wb.size.width, 32, 1e-3);
    EXPECT_NEAR(wb.size.height, 20, 1e-3);

    const Vec2 probes[] = {{0, 0}, {1000, 700}, {-50, 333}};
    for (Vec2 p : probes)
        expectPoint(hand->toWorldSpace(hand->toNodeSpace(p)), p, 1e-2f);
}

TEST_F(SceneGraph, LayersAndScenesIgnoreTheirAnchorForPosition) {
    Ptr<Layer> layer = Layer::create();
    EXPECT_EQ(layer->contentSize(), Size(1024, 768));
    EXPECT_EQ(layer->anchorPoint(), Vec2(0.5f, 0.5f));
    expectRect(layer->boundingBox(), {0, 0, 1024, 768});
    layer->setScale(0.5f); // about its centre
    expectRect(layer->boundingBox(), {256, 192, 512, 384});
    layer->setPosition(10, 20); // moves the lower-left corner of the unscaled layer
    expectRect(layer->boundingBox(), {266, 212, 512, 384});

    Ptr<Scene> scene = Scene::create();
    EXPECT_EQ(scene->contentSize(), Size(1024, 768));
    expectRect(scene->boundingBox(), {0, 0, 1024, 768});

    Ptr<Sprite> s = make<Sprite>();
    Ptr<Node> n = Node::create();
    EXPECT_EQ(s->anchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(n->anchorPoint(), Vec2(0, 0));
}

TEST_F(SceneGraph, ChildrenKeepZOrderAndArrivalOrder) {
    Ptr<Node> parent = Node::create();
    const int zs[] = {0, -1, 0, 2, -1, 0};
    std::vector<Node*> kids;
    for (int i = 0; i < 6; ++i) {
        Ptr<Node> c = Node::create();
        c->setTag(i);
        parent->addChild(c, zs[i]);
        kids.push_back(c);
    }
    auto tags = [&] {
        std::vector<int> t;
        for (Node* c : parent->children())
            t.push_back(c->tag());
        return t;
    };
    EXPECT_EQ(tags(), (std::vector<int>{1, 4, 0, 2, 5, 3}));
    kids[0]->setLocalZOrder(2); // arrives last among z 2
    EXPECT_EQ(tags(), (std::vector<int>{1, 4, 2, 5, 3, 0}));
    parent->reorderChild(kids[4], -1); // unchanged z: stays where it is
    EXPECT_EQ(tags(), (std::vector<int>{1, 4, 2, 5, 3, 0}));
    parent->removeChild(kids[2]);
    EXPECT_EQ(tags(), (std::vector<int>{1, 4, 5, 3, 0}));
    EXPECT_EQ(parent->childByTag(3)->localZOrder(), 2);
}

TEST_F(SceneGraph, DrawOrderFollowsZThenGlobalZ) {
    RecordingDevice& dev = device(1024, 768);
    Director& d = Director::instance();
    Ptr<Texture> tex = texture(dev, 8, 8);

    Ptr<Scene> scene = Scene::create();
    auto sprite = [&](Node* parent, int id, int z) {
        Ptr<Sprite> s = Sprite::createWithTexture(tex);
        s->setColor({uint8_t(id), 0, 0});
        if (parent == scene) s->setPosition(100, 100); // children and all on the screen
        parent->addChild(s, z);
        return s.get();
    };
    Sprite* back = sprite(scene, 1, 0);
    sprite(back, 2, -1); // below its parent
    sprite(back, 3, 0);  // above its parent
    Sprite* banner = sprite(back, 4, 5);
    banner->setGlobalZOrder(10); // over everything, though deep in the tree
    sprite(scene, 5, 1);
    Sprite* alsoTop = sprite(scene, 6, 0);
    alsoTop->setGlobalZOrder(10); // same global z as the banner, drawn later in the walk
    sprite(scene, 7, 2)->setGlobalZOrder(-1);

    d.runWithScene(scene);
    d.mainLoop(1 / 60.f);
    EXPECT_EQ(dev.redIds(), (std::vector<int>{7, 2, 1, 3, 5, 4, 6}));
    EXPECT_EQ(dev.presents, 1);
    EXPECT_EQ(d.stats().quads, 7);
    EXPECT_EQ(d.stats().drawCalls, 1) << "one texture and blend: one batch";

    dev.quads.clear();
    back->setVisible(false); // hides its subtree, the globally raised banner included
    d.mainLoop(1 / 60.f);
    EXPECT_EQ(dev.redIds(), (std::vector<int>{7, 5, 6}));
}

// The order by global z is kept from frame to frame; every change of a global z, and every node
// that comes or goes, gives the order that a fresh sort gives.
TEST_F(SceneGraph, GlobalZOrderFollowsEveryChange) {
    RecordingDevice& dev = device(1024, 768);
    Director& d = Director::instance();
    Ptr<Texture> tex = texture(dev, 8, 8);
    Ptr<Scene> scene = Scene::create();
    std::vector<Sprite*> s;
    auto add = [&](int id) {
        Ptr<Sprite> sp = Sprite::createWithTexture(tex);
        sp->setColor({uint8_t(id), 0, 0});
        sp->setPosition(100, 100);
        scene->addChild(sp);
        s.push_back(sp.get());
    };
    for (int id = 1; id <= 4; ++id)
        add(id);
    s[0]->setGlobalZOrder(10); // a band over everything, added first
    d.runWithScene(scene);
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<int> order;
    };
    const Step steps[] = {
        {"first frame", [] {}, {2, 3, 4, 1}},
        {"the same again", [] {}, {2, 3, 4, 1}},
        {"a global z lowered", [&] { s[2]->setGlobalZOrder(-1); }, {3, 2, 4, 1}},
        {"a global z raised over the band", [&] { s[1]->setGlobalZOrder(20); }, {3, 4, 1, 2}},
        {"a node gone", [&] { s[3]->removeFromParent(); }, {3, 1, 2}},
        {"all back to one global z",
         [&] {
             for (int i = 0; i < 3; ++i)
                 s[i]->setGlobalZOrder(0);
         },
         {1, 2, 3}},
        {"two nodes come",
         [&] {
             add(5);
             add(6);
         },
         {1, 2, 3, 5, 6}},
        {"a band again, first in the walk", [&] { s[0]->setGlobalZOrder(10); }, {2, 3, 5, 6, 1}},
        {"every node a global z of its own (more than a few values)",
         [&] {
             // s[3] is gone; 5 and 6 came after it.
             const std::pair<size_t, float> z[] = {{0, 4}, {1, -3}, {2, 2}, {4, 1}, {5, 3}};
             for (const auto& [i, value] : z)
                 s[i]->setGlobalZOrder(value);
         },
         {2, 5, 3, 6, 1}},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.change();
        dev.quads.clear();
        d.mainLoop(1 / 60.f);
        EXPECT_EQ(dev.redIds(), st.order);
    }
}

// A pool that keeps its waiting members after its active ones visits only the active ones; the
// limit follows the pool as it grows and shrinks, and the node itself is still drawn.
TEST_F(SceneGraph, VisitedChildrenLimitTheWalk) {
    RecordingDevice& dev = device(1024, 768);
    Director& d = Director::instance();
    Ptr<Texture> tex = texture(dev, 8, 8);
    Ptr<Scene> scene = Scene::create();
    Ptr<Sprite> pool = Sprite::createWithTexture(tex);
    pool->setColor({9, 0, 0});
    pool->setPosition(100, 100);
    scene->addChild(pool);
    for (int id = 1; id <= 3; ++id) {
        Ptr<Sprite> sp = Sprite::createWithTexture(tex);
        sp->setColor({uint8_t(id), 0, 0});
        pool->addChild(sp, id == 1 ? -1 : 0); // one below the pool itself
    }
    d.runWithScene(scene);
    const struct {
        size_t visited;
        std::vector<int> order;
    } cases[] = {{SIZE_MAX, {1, 9, 2, 3}}, {2, {1, 9, 2}}, {1, {1, 9}}, {0, {9}}, {3, {1, 9, 2, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visited);
        pool->setVisitedChildren(c.visited);
        dev.quads.clear();
        d.mainLoop(1 / 60.f);
        EXPECT_EQ(dev.redIds(), c.order);
    }
}

// What cannot be seen is not submitted: scaled to nothing on either axis, transparent, or wholly
// outside the frame (the parking place). So it cannot break the batch of the sprites around it,
// which overlap it (one apart from them would not break it either: the third goes with the first).
TEST_F(SceneGraph, UnseenSpritesAreCulledAndDoNotBreakBatches) {
    RecordingDevice& dev = device(1024, 768);
    Director& d = Director::instance();
    Ptr<Texture> shared = texture(dev, 8, 8), other = texture(dev, 8, 8);
    struct Case {
        const char* what;
        std::function<void(Sprite&)> set;
        bool seen;
        int calls;
    };
    const Case cases[] = {
        {"on the screen", [](Sprite&) {}, true, 3},
        {"half over the left edge", [](Sprite& x) { x.setPosition(0, 300); }, true, 2},
        {"scale 0", [](Sprite& x) { x.setScale(0); }, false, 1},
        {"scale x 0", [](Sprite& x) { x.setScaleX(0); }, false, 1},
        {"scale y 0", [](Sprite& x) { x.setScaleY(0); }, false, 1},
        {"opacity 0", [](Sprite& x) { x.setOpacity(0); }, false, 1},
        {"parked", [](Sprite& x) { x.setPosition(100000, 100000); }, false, 1},
        {"just past the right edge", [](Sprite& x) { x.setPosition(1024 + 4.5f, 300); }, false, 1},
        {"below the bottom", [](Sprite& x) { x.setPosition(500, -5); }, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ptr<Scene> scene = Scene::create();
        for (int i = 0; i < 3; ++i) {
            Ptr<Sprite> sp = Sprite::createWithTexture(i == 1 ? other.get() : shared.get());
            sp->setPosition(200 + 4.0f * i, 300);
            if (i == 1) c.set(*sp);
            scene->addChild(sp);
        }
        d.runWithScene(scene);
        dev.quads.clear();
        d.mainLoop(1 / 60.f);
        EXPECT_EQ(d.stats().quads, c.seen ? 3 : 2);
        EXPECT_EQ(d.stats().drawCalls, c.calls);
    }
}

TEST_F(SceneGraph, NodeDrawingAnotherTreeKeepsItsPlaceInTheOrder) {
    // Like a render target showing its own sprite: the drawn tree is not a child, yet appears where
    // the drawing node is in the order, even when the whole scene is drawn as part of another tree.
    struct Frame : Node {
        Ptr<Sprite> picture;
        void draw(Renderer& r, const Affine& nodeToTarget) override { picture->visit(r, nodeToTarget, true); }
    };
    RecordingDevice& dev = device(1024, 768);
    Director& d = Director::instance();
    Ptr<Texture> tex = texture(dev, 8, 8);
    auto sprite = [&](int id) {
        Ptr<Sprite> s = Sprite::createWithTexture(tex);
        s->setColor({uint8_t(id), 0, 0});
        return s;
    };
    Ptr<Node> root = Node::create();
    root->addChild(sprite(1), 0);
    Ptr<Frame> frame = make<Frame>();
    frame->picture = sprite(2);
    frame->picture->setPosition(5, 5);
    frame->setPosition(100, 0);
    root->addChild(frame, 1);
    root->addChild(sprite(3), 2);
    Ptr<Sprite> raised = sprite(4);
    raised->setGlobalZOrder(1);
    root->addChild(raised, -5);

    d.visitInto(root, *d.renderer());
    d.renderer()->flush();
    EXPECT_EQ(dev.redIds(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(dev.quads[1].v[0].x, 101) << "the picture is placed by the frame's transform";

    // The same scene drawn while an outer tree is being collected: nothing goes missing.
    struct Outer : Node {
        Node* inner = nullptr;
        void visit(Renderer& r, const Affine& m, bool dirty) override {
            Director::instance().visitInto(inner, r);
            Node::visit(r, m, dirty);
        }
    };
    dev.quads.clear();
    Ptr<Outer> outer = make<Outer>();
    outer->inner = root;
    outer->addChild(sprite(9));
    d.visitInto(outer, *d.renderer());
    d.renderer()->flush();
    EXPECT_EQ(dev.redIds(), (std::vector<int>{1, 2, 3, 4, 9}));
}

TEST_F(SceneGraph, SpriteQuadCarriesProjectionFlipTintAndOpacity) {
    // The window has twice the design resolution: two pixels per design unit.
    auto view = std::make_unique<View>("test", Size{2048, 1536});
    view->setDesignResolution({1024, 768}, ResolutionPolicy::ExactFit);
    Director& d = Director::instance();
    d.setView(std::move(view));
    RecordingDevice& dev = device(2048, 1536);
    Ptr<Texture> tex = texture(dev, 64, 32);

    Ptr<Scene> scene = Scene::create();
    Ptr<Sprite> s = Sprite::createWithTexture(tex, Rect(16, 0, 32, 16));
    s->setPosition(100, 50);
    s->setFlippedX(true);
    s->setColor({200, 100, 50});
    s->setOpacity(128);
    scene->addChild(s);
    Ptr<Sprite> child = Sprite::createWithTexture(tex);
    s->addChild(child); // tint and opacity stay with the parent
    d.runWithScene(scene);
    d.mainLoop(1 / 60.f);

    ASSERT_EQ(dev.quads.size(), 2u);
    const RecordingDevice::Quad& q = dev.quads[0];
    // 32 x 16 units centred on (100, 50): from (84, 42) to (116, 58), doubled into pixels.
    EXPECT_FLOAT_EQ(q.v[0].x, 168);
    EXPECT_FLOAT_EQ(q.v[0].y, 84);
    EXPECT_FLOAT_EQ(q.v[2].x, 232);
    EXPECT_FLOAT_EQ(q.v[2].y, 116);
    // The sub-rectangle is u 0.25..0.75, v 0..0.5 (top half); flipped in x, so bl takes u1.
    EXPECT_FLOAT_EQ(q.v[0].u, 0.75f);
    EXPECT_FLOAT_EQ(q.v[1].u, 0.25f);
    EXPECT_FLOAT_EQ(q.v[0].v, 0.5f);
    EXPECT_FLOAT_EQ(q.v[3].v, 0.0f);
    EXPECT_EQ(q.v[0].r, 200);
    EXPECT_EQ(q.v[0].g, 100);
    EXPECT_EQ(q.v[0].b, 50);
    EXPECT_EQ(q.v[0].a, 128);
    const RecordingDevice::Quad& c = dev.quads[1];
    EXPECT_EQ(c.v[0].r, 255);
    EXPECT_EQ(c.v[0].a, 255);
    EXPECT_FLOAT_EQ(c.v[1].u, 1.0f) << "the child is not flipped";
}

TEST_F(SceneGraph, ColourLayerAndVisitIntoATarget) {
    RecordingDevice& dev = device(1024, 768);
    Director& d = Director::instance();
    Ptr<LayerColor> band = LayerColor::create({0, 0, 0, 255}, 100, 10);
    band->setPosition(40, 30);
    band->setOpacity(0);
    Ptr<Node> holder = Node::create();
    holder->setPosition(500, 500); // ignored: the node's own position is a place on the target
    holder->addChild(band);

    d.visitInto(band, *d.renderer());
    d.renderer()->flush();
    EXPECT_TRUE(dev.quads.empty()) << "a fully transparent layer draws nothing";

    band->setOpacity(200);
    band->setColor({10, 20, 30});
    d.visitInto(band, *d.renderer());
    d.renderer()->flush();
    ASSERT_EQ(dev.quads.size(), 1u);
    const RecordingDevice::Quad& q = dev.quads[0];
    EXPECT_EQ(q.tex, d.renderer()->whiteTexture());
    EXPECT_FLOAT_EQ(q.v[0].x, 40);
    EXPECT_FLOAT_EQ(q.v[0].y, 30);
    EXPECT_FLOAT_EQ(q.v[2].x, 140);
    EXPECT_FLOAT_EQ(q.v[2].y, 40);
    EXPECT_EQ(q.v[0].r, 10);
    EXPECT_EQ(q.v[0].a, 200);
}

TEST_F(SceneGraph, RemovingFromARunningParentExitsAndCleansUp) {
    Director& d = Director::instance();
    Ptr<Scene> scene = Scene::create();
    d.runWithScene(scene);
    d.mainLoop(1 / 60.f);

    Ptr<Node> kept = Node::create();
    Ptr<Node> grandchild = Node::create();
    kept->addChild(grandchild);
    int ticks = 0;
    grandchild->schedule([&](float) { ++ticks; }, "tick");
    EXPECT_FALSE(grandchild->isRunning());
    d.mainLoop(1 / 60.f);
    EXPECT_EQ(ticks, 0) << "schedules of a node outside the running scene wait";

    scene->addChild(kept);
    EXPECT_TRUE(grandchild->isRunning());
    d.mainLoop(1 / 60.f);
    EXPECT_EQ(ticks, 1);

    kept->removeFromParent(false); // detached but not cleaned: paused, kept
    EXPECT_FALSE(grandchild->isRunning());
    grandchild->pause();
    grandchild->resume(); // resuming a node outside the running scene does not start it
    d.mainLoop(1 / 60.f);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(grandchild->isScheduled("tick"));

    scene->addChild(kept);
    d.mainLoop(1 / 60.f);
    EXPECT_EQ(ticks, 2);

    kept->removeFromParent(true);
    EXPECT_FALSE(grandchild->isScheduled("tick"));
    scene->addChild(kept);
    d.mainLoop(1 / 60.f);
    EXPECT_EQ(ticks, 2) << "cleanup stops schedules for good";
}
