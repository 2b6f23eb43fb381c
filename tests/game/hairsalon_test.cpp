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

// A piece holder draws what its pieces would draw as nodes visited one by one: the same quads, a
// hidden piece and one off the screen leaving none.
TEST_F(StrandModel, APieceHolderDrawsWhatItsPiecesWouldDrawAsNodes) {
    brio::FileUtils::instance().setSearchPaths({LUMIVALE_DEFAULT_ART_DIR});
    brio::SdlImageCodec codec;
    brio::setImageCodec(&codec);
    auto quadsWith = [](brio::Ptr<brio::Node> holder, bool hideOne) {
        brio::Ptr<brio::Scene> scene = brio::Scene::create();
        scene->addChild(holder, 0);
        for (int i = 0; i < 5; ++i)
            holder->addChild(brio::Sprite::create("bubble.png"), 0);
        holder->children()[1]->setPosition(100, 200);
        holder->children()[2]->setPosition(300, -500); // below the screen
        holder->children()[3]->setVisible(!hideOne);
        brio::Director::instance().runWithScene(scene);
        brio::Director::instance().mainLoop(kFrame);
        brio::Director::instance().mainLoop(kFrame);
        return brio::Director::instance().stats().quads;
    };
    const int plain = quadsWith(brio::Node::create(), false);
    EXPECT_GT(plain, 0);
    EXPECT_EQ(quadsWith(PieceHolder::create(), false), plain);
    EXPECT_EQ(quadsWith(PieceHolder::create(), true), plain - 1);
    brio::Director::instance().end();
    brio::Director::instance().mainLoop(kFrame);
    brio::TextureCache::instance().clear();
    brio::setImageCodec(nullptr);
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
