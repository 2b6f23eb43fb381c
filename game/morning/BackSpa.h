// Level 5, the back spa: she lies on her front under a blanket and the player treats her back in
// five steps, each with its own tools in the panel: pop the pimples; wax the hairy spots and rip
// the strips off; rub the hair-removal cream in, rinse it off with the shower and dry the back
// with the towel; rub powder in by hand until the bar is full; lay four hot stones, wait for the
// clock and take them off.
#pragma once

#include "scenekit/Checkpoints.h"
#include "scenekit/LevelScene.h"
#include "scenekit/ScrubCanvas.h"
#include "scenekit/Steps.h"
#include "scenekit/ToolPanel.h"

#include <brio/particle.h>
#include <brio/progress.h>

class BackSpa : public GameScene<BackSpa, LevelScene> {
  public:
    enum Tool : int { kPimpleRemover, kWax, kCream, kShower, kTowel, kStone, kToolCount };
    enum Step : int { kPimples, kWaxing, kCreamShowerTowel, kPowder, kHotStones };

    BackSpa();
    const char* className() const override { return "BackSpa"; }

    bool init() override;
    bool onTouchesBegan(brio::Touch* touch, brio::Event* event) override;
    void onTouchesMoved(brio::Touch* touch, brio::Event* event) override;
    void onTouchesEnded(brio::Touch* touch, brio::Event* event) override;

    void CreateAll();
    void createPanel();
    // Shows the tools of the current step (and resets the checkpoints and the cream).
    void setPanel();
    void IndicationScaleEffect();
    // Puts the tool in the hand back into the panel.
    void toolTouchEnd();
    // Where the tool image sits relative to the finger.
    brio::Vec2 adjustPosition() const;
    // The scrub canvas: the current look into the cover; a stroke along the last move.
    void reSetDraw();
    void drawTexture(brio::Vec2 offset);

    brio::Sprite* soundTimer = nullptr;
    brio::Sprite* body = nullptr;
    brio::Sprite* blanket = nullptr;
    SpriteList hairPieces, waxStrips, indications;
    brio::Sprite* cream = nullptr;
    Checkpoints checkpoints;
    SpriteList pimples;
    brio::ParticleSystem* waterParticle = nullptr;
    brio::Sprite* handHint = nullptr;
    brio::Sprite* progressBack = nullptr;
    brio::ProgressBar* progressBar = nullptr;
    SpriteList backStones;
    brio::Sprite* clock = nullptr;
    brio::Sprite* clockHand = nullptr;
    ToolPanel panel;
    ScrubCanvas canvas;
    Steps steps;
    bool waxReady = false;
    int waxRipped = 0;

  private:
    void pickUp();
    void tapOnBack();
    void popPimples();
    void applyWax();
    void rubCream();
    void shower();
    void towel();
    void powder();
    void layStones();
    void startClock();
};
