/*
 * Opens the level map under a test director, drives it by frames and touches, and checks which
 * card it shows and what a tap on that card starts. The global whichLevel carries the state both
 * ways: a test sets it before open(), the map picks its card from it, and an accepted tap writes
 * the chosen level back. Time passes only through mainLoop() and advance(), so each expectation
 * holds for the frame reached so far.
 */
#include "GameTestEnv.h"

#include "screens/LevelScreen.h"
#include "screens/LoadingScreen.h"

#include <brio/particle.h>

class LevelMapTest : public GameTestEnv {
  protected:
    void SetUp() override {
        GameTestEnv::SetUp();
        // Set after the base set-up, so nothing done there can overwrite it.
        squeezeForTallScreens = true;
    }

    // The returned layer belongs to the running scene, so the pointer is good only until the scene
    // changes or open() is called again.
    LevelScreen* open(float w, float h) {
        brio::Director::resetInstance();
        useFrame(w, h);
        auto& director = brio::Director::instance();
        director.runWithScene(LevelScreen::createScene());
        director.mainLoop(kFrame);
        return layerOf<LevelScreen>(director.runningScene());
    }

    // Takes a point in design space. A frame runs between press and release but none after the
    // release, so the caller sees the state the release itself left.
    void tap(brio::Vec2 screen) {
        auto& d = brio::Director::instance();
        d.events().dispatchTouch(brio::EventDispatcher::Phase::Began, d.view()->designToView(screen));
        d.mainLoop(kFrame);
        d.events().dispatchTouch(brio::EventDispatcher::Phase::Ended, d.view()->designToView(screen));
    }

    // Counts direct children only; a particle system nested deeper is missed.
    static int particleSystems(brio::Node* layer) {
        int n = 0;
        for (brio::Node* c : layer->children())
            if (dynamic_cast<brio::ParticleSystem*>(c)) ++n;
        return n;
    }
};

TEST_F(LevelMapTest, OpensOnTheCardOfTheCurrentLevel) {
    struct Case {
        int whichLevel;
        int card;
        int previousOpacity, nextOpacity;
    };
    // Cards count from 0 and levels from 1, so level 9 opens card 8; level 0 shares card 0 with
    // level 1. An arrow is dimmed to 150 at its end of the row.
    for (const Case& c : {Case{0, 0, 150, 255}, Case{1, 0, 150, 255}, Case{2, 1, 255, 255},
                          Case{9, 8, 255, 255}, Case{10, 9, 255, 150}}) {
        SCOPED_TRACE(c.whichLevel);
        whichLevel = c.whichLevel;
        LevelScreen* map = open(768, 1024);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->currentCard, c.card);
        ASSERT_EQ(map->levelCards.size(), 10u);
        // All ten cards lie at the same place, so scale alone tells the shown one from the rest.
        for (int i = 0; i < 10; ++i) {
            brio::Sprite* card = map->levelCards[size_t(i)].get();
            EXPECT_EQ(card->scaleX(), i == c.card ? 1.0f : 0.0f) << "card " << i;
            EXPECT_EQ(card->position(), (brio::Vec2{384, 480}));
            EXPECT_EQ(card->name(), memberName("levelCards", i));
        }
        EXPECT_EQ(map->previousArrow->opacity(), c.previousOpacity);
        EXPECT_EQ(map->nextArrow->opacity(), c.nextOpacity);
        EXPECT_TRUE(map->previousArrow->flippedX());
        EXPECT_EQ(whichLevel, c.whichLevel) << "the map does not change the level by opening";
    }
}

// Only the card's picture, (132, 135, 440 x 633) in the card's own space, starts the level; the
// touch goes through the layer's squeeze of either orientation into card space.
TEST_F(LevelMapTest, OnlyTheCardPictureStartsTheLevel) {
    struct Frame {
        float w, h;
    };
    struct Touch {
        brio::Vec2 inCard;
        bool starts;
    };
    // The picture spans x 132 to 572 and y 135 to 768. The points lie one unit outside each edge,
    // then one unit inside two opposite corners.
    const Touch touches[] = {
        {{131, 400}, false}, {{573, 400}, false}, {{300, 134}, false}, {{300, 769}, false},
        {{20, 20}, false},   {{133, 136}, true},  {{571, 767}, true},  {{352, 451}, true},
    };
    for (Frame f : {Frame{1024, 768}, Frame{768, 1024}}) {
        for (const Touch& t : touches) {
            SCOPED_TRACE(testing::Message()
                         << f.w << "x" << f.h << " at " << t.inCard.x << "," << t.inCard.y);
            // Differs from the level tapped below, so the 7 expected later can only come from the
            // card.
            whichLevel = 4;
            LevelScreen* map = open(f.w, f.h);
            ASSERT_NE(map, nullptr);
            // Paged on to card 7, which has grown in after 1.0 s.
            map->currentCard = 6;
            map->showCurrentCard();
            brio::Sprite* card = map->levelCards[6].get();
            // A card bigger than the picture on every side, whatever art is installed.
            card->setContentSize({720, 900});
            advance(1.05);
            // Grown in to its full size: smaller held sideways, where it must fit above the band.
            ASSERT_EQ(card->scaleX(), f.w > f.h ? 0.75f : 1.0f);
            const int sparklesBefore = particleSystems(map);

            tap(card->toWorldSpace(t.inCard));
            EXPECT_EQ(map->homeButton->opacity(), t.starts ? 254 : 255);
            EXPECT_EQ(particleSystems(map), sparklesBefore + (t.starts ? 1 : 0));
            if (!t.starts) {
                // Longer than the one-second hand-over of an accepted tap, so a wrongly started
                // level would show by now.
                advance(1.5);
                EXPECT_EQ(brio::Director::instance().nextScene(), nullptr);
                EXPECT_EQ(layerOf<LevelScreen>(brio::Director::instance().runningScene()), map);
                continue;
            }
            EXPECT_EQ(whichLevel, 7);
            // This and the next step bracket the hand-over: the map still runs at 0.95 s and is
            // gone by 1.05 s.
            advance(0.95);
            EXPECT_EQ(layerOf<LevelScreen>(brio::Director::instance().runningScene()), map);
            advance(0.1);
            auto* loading = layerOf<LoadingScreen>(brio::Director::instance().runningScene());
            ASSERT_NE(loading, nullptr);
            EXPECT_EQ(loading->sceneId, 7);
            EXPECT_FALSE(loading->showAd);
        }
    }
}
