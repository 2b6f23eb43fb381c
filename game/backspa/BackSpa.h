// Level 5, the back spa: she lies on her front under a blanket and the player treats her back in
// five steps, each with its own tools in the panel: pop the pimples; wax the hairy spots and rip
// the strips off; rub the hair-removal cream in, rinse it off with the shower and dry the back
// with the towel; rub powder in by hand until the bar is full; lay four hot stones, wait for the
// clock and take them off. What is done lives in the members below; the sprites only show it.
#pragma once

#include "scenekit/Checkpoints.h"
#include "scenekit/LevelScene.h"
#include "scenekit/ScrubCanvas.h"
#include "scenekit/SoakClock.h"
#include "scenekit/SoundThrottle.h"
#include "scenekit/Steps.h"
#include "scenekit/ToolPanel.h"
#include "scenekit/WashChain.h"

#include <brio/progress.h>

#include <bitset>

class BackSpa : public GameScene<BackSpa, LevelScene> {
  public:
    enum Tool : int { kPimpleRemover, kWax, kCream, kShower, kTowel, kStone, kToolCount };
    enum Step : int { kPimples, kWaxing, kCreamShowerTowel, kPowder, kHotStones };
    // The hot stones: being laid, warming under the clock, hot (each can be taken off).
    enum StonePhase : int { kStonesToLay, kStonesWarming, kStonesHot };
    static constexpr int kPimpleCount = 8, kHairSpotCount = 6, kStoneCount = 4;
    static constexpr int kPowderFull = 100;

    BackSpa();
    const char* className() const override { return "BackSpa"; }

    bool init() override;
    bool onTouchesBegan(brio::Touch* touch, brio::Event* event) override;
    void onTouchesMoved(brio::Touch* touch, brio::Event* event) override;
    void onTouchesEnded(brio::Touch* touch, brio::Event* event) override;

    brio::Sprite* body = nullptr;
    brio::Sprite* blanket = nullptr;
    SpriteList hairPieces, waxStrips, indications;
    brio::Sprite* cream = nullptr;
    brio::Sprite* powderCover = nullptr; // the powder on her back, as much as has been rubbed in
    Checkpoints checkpoints;
    SpriteList pimples;
    WaterSpray spray; // waterParticle
    brio::Sprite* handHint = nullptr;
    brio::Sprite* progressBack = nullptr;
    brio::ProgressBar* progressBar = nullptr;
    SpriteList backStones;
    SoakClock warmth; // clock, clockHand
    ToolPanel panel;
    ScrubCanvas canvas;
    Steps steps;
    WashChain wash;
    SoundThrottle rubSounds;

    // Progress, as the scenario runner reads it (`expect member`).
    int pimplesPopped = 0;
    bool waxReady = false; // every strip is on: each can be ripped off
    int waxRipped = 0;
    int powderRubbed = 0; // 0..kPowderFull
    int stonesLaid = 0;
    int stonePhase = kStonesToLay;
    int stonesOff = 0;

  private:
    // A sprite of the picture at its portrait place, moved and scaled as the orientation needs.
    brio::Sprite* place(const std::string& image, brio::Vec2 portrait, int z, float scale = 1);
    void createAll();
    void createPanel();
    // Shows the tools of the current step (and resets the checkpoints and the cream).
    void setPanel();
    void pulseMarkers();
    // Puts the tool in the hand back into the panel.
    void toolTouchEnd();
    // The scrub canvas: the current look baked into the cover; a stroke along the last move.
    void bakeCover();
    void eraseStroke(brio::Vec2 offset);

    void pickUp();
    void tapOnBack();
    void popPimples();
    void applyWax();
    void washMoved();
    void endWashing();
    void powder();
    void layStones();
    void showStonePlaces(bool shown);
    void stonesHot();

    std::bitset<kPimpleCount> popped_;
    std::bitset<kHairSpotCount> waxOn_, waxOff_;
    std::bitset<kStoneCount> laid_, takenOff_;
};
