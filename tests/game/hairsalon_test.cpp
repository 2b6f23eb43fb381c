// The salon's strand model on its own: the pools that hold bubbles and drops on strands, the
// slot a bubble or drop takes on a strand, the hit test's rule for short strands, and the fall of
// cut-off pieces.
#include "GameTestEnv.h"

#include "hairsalon/FallingPieces.h"
#include "hairsalon/HairSalon.h"
#include "hairsalon/HairStyle.h"
#include "hairsalon/StrandGeometry.h"
#include "hairsalon/StrandPool.h"

#include <brio/resources.h>
#include <brio_sdl/image_codec.h>

namespace {

class StrandModel : public GameTestEnv {
  protected:
    void SetUp() override {
        GameTestEnv::SetUp();
        useFrame(768, 1024);
        layer = brio::Layer::create();
    }
    // A strand of the pack's size (44 x 380) at `root`, pointing `rotation`.
    brio::Sprite* strandAt(brio::Vec2 root, float rotation, float length = 1) {
        brio::Ptr<brio::Sprite> strand = brio::Sprite::createWithTexture(nullptr);
        brio::Sprite* s = strand.get();
        layer->addChild(s, 3);
        s->setContentSize({44, 380});
        s->setPosition(root);
        s->setScale(1, length);
        s->setAnchorPoint(kStrandAnchor);
        s->setRotation(rotation);
        return s;
    }
    brio::Ptr<brio::Layer> layer;
};

brio::Ptr<brio::Action> still() {
    return brio::act::delay(10);
}

TEST_F(StrandModel, RemovingAnEntryShiftsTheLaterOnesDownAndParksTheLast) {
    StrandPool pool;
    pool.create(layer.get(), "bubble.png", 3, {0.5f, 0.5f}, "bubbleFront", false);
    ASSERT_EQ(pool.sprites.size(), size_t(StrandPool::kCapacity));
    EXPECT_FALSE(pool.entry(0)->isVisible());
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(pool.add({float(10 * i), 5}, 20 + i, still()));
    EXPECT_EQ(pool.count, 4);
    EXPECT_EQ(pool.entry(2)->tag(), 1022);
    EXPECT_EQ(pool.strandOf(2), 22);
    EXPECT_TRUE(pool.entry(3)->isVisible());

    pool.remove(1); // the data of entry 1 goes; 2 and 3 move down
    EXPECT_EQ(pool.count, 3);
    EXPECT_EQ(pool.entry(1)->position(), brio::Vec2(20, 5));
    EXPECT_EQ(pool.strandOf(1), 22);
    EXPECT_EQ(pool.entry(2)->position(), brio::Vec2(30, 5));
    EXPECT_EQ(pool.strandOf(2), 23);
    EXPECT_EQ(pool.entry(3)->position(), kParkingPosition);
    EXPECT_EQ(pool.entry(3)->tag(), StrandPool::kParkedTag);
    EXPECT_FALSE(pool.entry(3)->isVisible());
    // A bubble keeps its animation when parked; the sprites that took new data keep theirs.
    EXPECT_EQ(pool.entry(3)->numberOfRunningActions(), 1);

    pool.remove(2); // the last active one: only parked
    EXPECT_EQ(pool.count, 2);
    EXPECT_EQ(pool.entry(1)->position(), brio::Vec2(20, 5));
    EXPECT_EQ(pool.entry(2)->position(), kParkingPosition);

    pool.remove(0);
    pool.remove(0);
    pool.remove(0); // empty: nothing happens
    EXPECT_EQ(pool.count, 0);
}

TEST_F(StrandModel, ParkedDropsStopAndAFullPoolIgnoresMore) {
    StrandPool drops;
    drops.create(layer.get(), "Drop.png", 3, {0.5f, 1.0f}, "dropFront", true);
    for (int i = 0; i < StrandPool::kCapacity; ++i)
        ASSERT_TRUE(drops.add({1, 2}, i % 120, still()));
    EXPECT_FALSE(drops.add({3, 4}, 7, still()));
    EXPECT_EQ(drops.count, StrandPool::kCapacity);
    EXPECT_EQ(drops.entry(StrandPool::kCapacity - 1)->position(), brio::Vec2(1, 2));
    drops.remove(0);
    EXPECT_EQ(drops.entry(StrandPool::kCapacity - 1)->numberOfRunningActions(), 0);
    EXPECT_TRUE(drops.add({3, 4}, 7, still()));
    EXPECT_TRUE(drops.anyWithin({3, 14}, 10.5f));
    EXPECT_FALSE(drops.anyWithin({3, 14}, 10));
}

// The updater moves a piece along the path a jump and a turn run as actions give it, frame for
// frame, and removes it on the frame such a sequence's removal would; it hides the piece only
// once the whole of it is below the screen, whatever the holder's transform (the landscape stage
// is scaled and moved).
TEST_F(StrandModel, FallingPiecesTakeTheActionsPathAndHideOnlyBelowTheScreen) {
    using namespace brio::act;
    struct Case {
        float holderScale;
        brio::Vec2 holderAt;
        brio::Vec2 cutAt;
        float length, rotation, height, turn;
    };
    const Case cases[] = {
        {1, {0, 0}, {300, 500}, 0.5f, 30, 35, -40},
        {0.78f, {80, 90}, {420, 850}, 0.05f, 170, 20, 50},
        {1, {0, 0}, {100, 200}, 1, -90, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutAt.y);
        brio::Ptr<brio::Node> holder = brio::Node::create();
        layer->addChild(holder, 3);
        holder->setScale(c.holderScale);
        holder->setPosition(c.holderAt);
        brio::Sprite* byActions = strandAt(c.cutAt, c.rotation, c.length);
        brio::Sprite* byUpdater = strandAt(c.cutAt, c.rotation, c.length);
        for (brio::Sprite* s : {byActions, byUpdater}) {
            brio::Ptr<brio::Sprite> keep(s);
            s->removeFromParent(false);
            holder->addChild(s, 0);
        }
        const float fall = -2524;
        brio::ActionManager actions;
        brio::Ptr<brio::Action> old =
            sequence({spawn({jumpBy(3.0f, {0, fall}, c.height, 1), rotateBy(1.0f, c.turn)}), removeSelf()});
        actions.add(old.get(), byActions, false);
        FallingPieces pieces;
        const brio::Ptr<brio::Sprite> watched[] = {brio::Ptr<brio::Sprite>(byActions),
                                                   brio::Ptr<brio::Sprite>(byUpdater)};
        pieces.add(byUpdater, fall, c.height, c.turn);
        int frames = 0;
        bool hidden = false;
        while (byActions->parent() && frames < 400) {
            actions.update(kFrame);
            pieces.step(kFrame);
            ++frames;
            ASSERT_EQ(byUpdater->parent() != nullptr, byActions->parent() != nullptr) << frames;
            if (!byActions->parent()) break;
            ASSERT_EQ(byUpdater->position(), byActions->position()) << frames;
            ASSERT_EQ(byUpdater->rotation(), byActions->rotation()) << frames;
            if (!byUpdater->isVisible()) {
                if (!hidden) {
                    EXPECT_LT(byUpdater->worldBoundingBox().maxY(), 0) << frames;
                }
                hidden = true;
            }
            EXPECT_EQ(byUpdater->isVisible(), !hidden) << "a hidden piece stays hidden";
        }
        EXPECT_EQ(frames, 180); // 3 s
        EXPECT_TRUE(hidden);
        EXPECT_EQ(pieces.count(), 0);
        layer->removeChild(holder.get(), true);
    }
}

// A piece holder draws what its pieces would draw as nodes visited one by one: the same quads to
// the last bit of every corner, frame after frame while they fall and turn, in the same order; a
// hidden piece and one off the screen leave none.
TEST_F(StrandModel, APieceHolderDrawsWhatItsPiecesWouldDrawAsNodes) {
    brio::FileUtils::instance().setSearchPaths({LUMIVALE_DEFAULT_ART_DIR});
    brio::SdlImageCodec codec;
    brio::setImageCodec(&codec);
    struct Quad {
        brio::Texture* tex;
        brio::Vec2 c[4];
        float uv[4];
        brio::Color4B color;
        bool operator==(const Quad& o) const {
            return tex == o.tex && std::equal(c, c + 4, o.c) && std::equal(uv, uv + 4, o.uv) &&
                   color.r == o.color.r && color.g == o.color.g && color.b == o.color.b &&
                   color.a == o.color.a;
        }
    };
    struct Placed {
        brio::Vec2 at;
        float rotation, scaleX, scaleY;
        brio::Vec2 anchor;
    };
    const Placed placed[] = {
        {{200, 600}, 0, 1, 1, {0.5f, 0.5f}},   {{100, 200}, 33.3f, 0.7f, 2.1f, {0.5f, 0}},
        {{300, -500}, 0, 1, 1, {0.5f, 0.5f}},  // below the screen
        {{420, 850}, 171, 1.3f, 0.4f, {0, 1}}, // the one hidden in the second run
        {{-30, 400}, -80, 1, 1, {0.5f, 0.5f}}, // partly off the left edge
    };
    // Each frame's quads, with the pieces falling under `pieces` in `holder` (scaled and moved, as
    // the landscape stage is).
    auto quadsWith = [&placed](brio::Ptr<brio::Node> holder, FallingPieces& pieces, bool hideOne) {
        brio::Ptr<brio::Scene> scene = brio::Scene::create();
        scene->addChild(holder, 0);
        holder->setScale(0.9f);
        holder->setPosition(20, 30);
        std::vector<std::vector<Quad>> frames(1);
        brio::Director::instance().renderer()->onQuad = [&frames](brio::Texture* tex, brio::BlendFunc,
                                                                  const brio::Vec2 c[4], const float uv[4],
                                                                  brio::Color4B color) {
            Quad q{tex, {}, {}, color};
            std::copy_n(c, 4, q.c);
            std::copy_n(uv, 4, q.uv);
            frames.back().push_back(q);
        };
        for (const Placed& p : placed) {
            brio::Ptr<brio::Sprite> s = brio::Sprite::create("bubble.png");
            holder->addChild(s, 0);
            s->setPosition(p.at);
            s->setRotation(p.rotation);
            s->setScale(p.scaleX, p.scaleY);
            s->setAnchorPoint(p.anchor);
            s->setVisible(!hideOne || &p != &placed[3]);
            pieces.add(s.get(), -2524, 30, 45);
        }
        brio::Director::instance().runWithScene(scene);
        for (int f = 0; f < 8; ++f) {
            frames.emplace_back();
            brio::Director::instance().mainLoop(kFrame);
            pieces.step(kFrame * 3); // far enough a frame to move and turn every piece
        }
        brio::Director::instance().renderer()->onQuad = nullptr;
        return frames;
    };
    FallingPieces asNodes, held, heldOneHidden;
    const auto plain = quadsWith(brio::Node::create(), asNodes, false);
    size_t drawn = 0;
    for (const auto& frame : plain)
        drawn += frame.size();
    EXPECT_GT(drawn, 8u * 3); // at least three pieces a frame show
    EXPECT_EQ(quadsWith(PieceHolder::create(held), held, false), plain);
    const auto oneHidden = quadsWith(PieceHolder::create(heldOneHidden), heldOneHidden, true);
    ASSERT_EQ(oneHidden.size(), plain.size());
    for (size_t f = 0; f < plain.size(); ++f)
        if (!plain[f].empty()) {
            EXPECT_EQ(oneHidden[f].size(), plain[f].size() - 1) << f;
        }
    brio::Director::instance().end();
    brio::Director::instance().mainLoop(kFrame);
    brio::TextureCache::instance().clear();
    brio::setImageCodec(nullptr);
}

// The cheap pass over strands far from a touch never passes one whose box meets the touch's square,
// whatever its turn, length, width and anchor, and does pass those far away.
TEST_F(StrandModel, TheCheapSquareTestNeverMissesAStrandWhoseBoxMeetsIt) {
    struct Case {
        float rotation, scaleX, length;
        brio::Vec2 anchor;
    };
    const Case cases[] = {
        {0, 1, 1, {0.5f, 0}},    {37, 0.6f, 0.3f, {0.5f, 0}},   {180, 1.4f, 2, {0.5f, 0}},
        {271, 1, 0.05f, {0, 1}}, {123, 0.8f, 1, {1.5f, -0.5f}}, // an anchor outside the image
    };
    const float half = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        brio::Sprite* s = strandAt({300, 500}, c.rotation, c.length);
        s->setScaleX(c.scaleX);
        s->setAnchorPoint(c.anchor);
        int passed = 0;
        for (float x = -700; x <= 1300; x += 7)
            for (float y = -500; y <= 1500; y += 7) {
                const brio::Rect square{x - half, y - half, 2 * half, 2 * half};
                if (mayMeetSquare(s, {x, y}, half)) continue;
                ++passed;
                ASSERT_FALSE(s->boundingBox().intersects(square)) << x << ", " << y;
            }
        EXPECT_GT(passed, 0);
    }
}

TEST_F(StrandModel, NearestSlotByDirectionParityAndHeight) {
    struct Case {
        float rotation;
        int strand;
        float y;
        float slot;
    };
    const Case cases[] = {
        {90, 0, 400, 10},  // at or beyond the tip (h = 380): the base; exactly 90 points sideways
        {270, 1, 380, 30}, // exactly 270 too, odd strand
        {180, 1, 500, 0},  // pointing down: base 0
        {90, 0, 30, 10},   // between 10 and 60: nearer to 10
        {90, 0, 35, 60},   // halfway: the upper slot
        {90, 1, 130, 30},  // exactly on a slot: no pair holds it strictly, so the base
        {90, 1, 150, 130}, {200, 0, 370, 380}, // the last pair ends at the tip: 350 .. 380
        {0, 0, 5, 10},                         // below the first slot: no pair holds it
    };
    for (const Case& c : cases) {
        brio::Sprite* s = strandAt({100, 100}, c.rotation);
        EXPECT_EQ(nearestSlot(s, c.strand, c.y), c.slot)
            << "rotation " << c.rotation << ", strand " << c.strand << ", y " << c.y;
    }
}

TEST_F(StrandModel, ShortStrandsAreCaughtFromFurtherAcrossButNotAtTheThreshold) {
    constexpr StrandReach wash{.size = 10, .rootSide = 150, .near = 20, .far = 150};
    // A strand hanging straight down from (300, 600); a touch 60 to its side, inside its root square.
    const brio::Vec2 touch{360, 590};
    for (float length : {0.19f, kShortStrand}) {
        brio::Sprite* s = strandAt({300, 600}, 180, length);
        EXPECT_EQ(reachesStrand(s, wash, touch), length < kShortStrand) << "length " << length;
    }
    // Right on it, any length is reached; out of its box and its root square, none.
    brio::Sprite* s = strandAt({300, 600}, 180, 1);
    EXPECT_TRUE(reachesStrand(s, wash, {300, 500}));
    EXPECT_FALSE(reachesStrand(s, wash, {500, 500}));
}

// The salon keeps one wet mark per strand of each table.
TEST(HairLookups, TheTablesHoldAsManyStrandsAsTheWetMarks) {
    EXPECT_EQ(frontHairTable().size(), size_t(hairSalon::kFrontStrands));
    EXPECT_EQ(backHairTable().size(), size_t(hairSalon::kBackStrands));
}

TEST(HairLookups, ColoursAndStyleImages) {
    EXPECT_EQ(hairColour(kNoHairColour), (brio::Color3B{255, 255, 255}));
    EXPECT_EQ(hairColour(kNaturalHairColourNo), kNaturalHairColour);
    EXPECT_EQ(hairColour(kWhiteHairColour), (brio::Color3B{255, 255, 255}));
    EXPECT_EQ(hairColour(15), (brio::Color3B{255, 255, 255}));
    EXPECT_EQ(hairColour(8), (brio::Color3B{0, 127, 255}));
    EXPECT_STREQ(getHairName(3), "HV_Soft_Curl_Hair_%d.png");
    EXPECT_STREQ(getHairName(0), "");
    EXPECT_STREQ(getHairName(4), "");
}

} // namespace
