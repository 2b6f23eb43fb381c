// Level 7, the face spa: a close-up of her face and a tool panel of seven pages, one treatment a
// page, done in any order: the soap wash, two face masks (each brushed on, showered off and dried
// with the towel), the steamer, the nose strip, cucumber slices on the eyes and two powders. The
// steamer and the pink powder are locked behind a rewarded video. When all eight are done the
// large sparkle plays and Next pulses.
#pragma once

#include "scenekit/Checkpoints.h"
#include "scenekit/Pager.h"
#include "scenekit/ScrubCanvas.h"
#include "scenekit/ToolLocks.h"
#include "scenekit/ToolPanel.h"

#include <brio/particle.h>

#include <array>

class SpaView : public LockableScene<SpaView> {
  public:
    enum Tool : int {
        kMaskBrushA,
        kShowerA,
        kTowelA,
        kMaskBrushB,
        kShowerB,
        kTowelB,
        kSteamer,
        kPimpleRemover, // never seen: waits at the parking position
        kSpareSteamer,  // never seen: waits at the parking position
        kSoap,
        kShowerSoap,
        kTowelSoap,
        kCucumberLeft,
        kCucumberRight,
        kShowerCucumber,
        kTowelCucumber,
        kPinkPowder,
        kYellowPowder,
        kNoseStrip,
        kToolCount
    };
    enum Page : int {
        kSoapPage,
        kMaskAPage,
        kSteamerPage,
        kNosePage,
        kCucumberPage,
        kPowderPage,
        kMaskBPage,
        kPageCount
    };
    enum Part : int { kOpenEyes = 6, kClosedEyes = 8, kPartCount = 11 };
    // The treatments' done flags; the level is complete when the flags the treatments set (17 of
    // them) are all up, and then kLevelDoneFlag goes up too, so the completion runs once.
    static constexpr int kFlagCount = 25, kLevelDoneFlag = 20, kTreatmentFlags = 17;

    SpaView();
    const char* className() const override { return "SpaView"; }

    bool init() override;
    bool onTouchesBegan(brio::Touch* touch, brio::Event* event) override;
    void onTouchesMoved(brio::Touch* touch, brio::Event* event) override;
    void onTouchesEnded(brio::Touch* touch, brio::Event* event) override;

    void createCharacter();
    void createPanel();
    // Shows the current page's tools and restarts its chain (the cover, the masks, the slices,
    // the checkpoints and the nose strip go back to where a page starts).
    void setPanel();
    void startEyeBlink();
    void stopEyeBlink(bool open);
    // Puts the tool in the hand back into the panel, after the completion test.
    void toolTouchEnd();
    // Where the tool image sits relative to the finger.
    brio::Vec2 adjustPosition() const;
    // The scrub canvas: the face as it is now into the cover; a stroke along the last move.
    void reSetDraw();
    void drawTexture(brio::Vec2 offset);

    brio::Sprite* soundTimer = nullptr;
    SpriteList characterParts;
    brio::Sprite* dust = nullptr;
    brio::Sprite* blackDots = nullptr;
    SpriteList eyePatches;
    SpriteList pimples;
    SpriteList eyebrowHairs;
    Checkpoints checkpoints;
    brio::Sprite* maskA = nullptr;
    brio::Sprite* maskB = nullptr;
    brio::Sprite* maskC = nullptr;
    ScrubCanvas canvas;
    ToolPanel panel;
    Pager pager;
    brio::ParticleSystem* waterParticle = nullptr;
    brio::ParticleSystem* steamParticle = nullptr;
    brio::ParticleSystem* yellowLight = nullptr;
    brio::ParticleSystem* pinkLight = nullptr;
    std::array<bool, kFlagCount> stepDone{};

    // A page's chain of tools (the table is in the source).
    struct Chain;

  protected:
    bool nextShowsAd() const override { return showAdOnNext; }

  private:
    void pickUp(int tool);
    void peelStrip();
    void brushMask(const Chain& chain);
    void soap(const Chain& chain);
    void shower(const Chain& chain);
    void towel(const Chain& chain);
    void holdOverFace(int tool, float wait, int flag);
    void layStrip();
    void laySlice();
    // The end of a tool that finishes by itself: the tool back, then input held off for 1 s.
    void finishTool();
    // `background` runs the page's next step after the pause between two tools.
    void afterStepDelay(std::function<void()> then);
    void setFlags(std::initializer_list<int> flags);
    brio::ParticleSystem* particleOf(int tool) const;
    brio::Sprite* maskOf(int which) const;
    const Chain* chainOf(int tool) const;
};
