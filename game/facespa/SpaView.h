// Level 7, the face spa: a close-up of her face and a tool panel of seven pages, one treatment a
// page, done in any order: the soap wash, two face masks (each brushed on, showered off and dried
// with the towel), the steamer, the nose strip, cucumber slices on the eyes and two powders. The
// steamer and the pink powder are locked behind a rewarded video. When all eight are done the
// large sparkle plays and Next pulses.
//
// The strip between the page arrows shows which pages are done and which are still to do; the
// tools that work by being held over her face show a gauge that fills while the hold counts.
#pragma once

#include "facespa/HoldGauge.h"
#include "facespa/PageMarks.h"
#include "facespa/Treatments.h"
#include "scenekit/Checkpoints.h"
#include "scenekit/PagedToolPanel.h"
#include "scenekit/ScrubCanvas.h"
#include "scenekit/SoundThrottle.h"
#include "scenekit/ToolLocks.h"
#include "scenekit/WashChain.h"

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
        kPimpleRemover, // never shown: waits at the parking position
        kSpareSteamer,  // never shown: waits at the parking position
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
    // The progress as scenarios of an earlier numbering read it: `stepDone[0]` to `stepDone[24]`,
    // several slots to a treatment, slot 20 the level's end and some slots never set.
    static constexpr int kLegacySlots = 25;

    SpaView();
    const char* className() const override { return "SpaView"; }

    bool init() override;
    bool onTouchesBegan(brio::Touch* touch, brio::Event* event) override;
    void onTouchesMoved(brio::Touch* touch, brio::Event* event) override;
    void onTouchesEnded(brio::Touch* touch, brio::Event* event) override;

    void createCharacter();
    void createPanel();
    // Shows the current page's tools; the page's chain starts again (resetForPage).
    void setPanel();
    void startEyeBlink();
    void stopEyeBlink(bool open);
    // Puts the tool in the hand back into the panel, after the completion test.
    void toolTouchEnd();
    // Where the tool image sits relative to the finger.
    brio::Vec2 adjustPosition() const;
    // The scrub canvas: the face as it is now into the cover; a stroke along the last move.
    void bakeCover();
    void eraseStroke(brio::Vec2 offset);
    // Whether every treatment of page p is done.
    bool pageDone(int page) const;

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
    PagedToolPanel pagedPanel;
    ToolPanel& panel = pagedPanel.tools;   // bottomPanel, panelItems, useItems, currentTool
    Pager& pager = pagedPanel.pages.pager; // panelLeftArrow, panelRightArrow; panelPage
    PageMarks pageMarks;
    HoldGauge holdGauge;
    WaterSpray spray; // waterParticle
    WashChain wash;
    SoundThrottle rubSounds;
    brio::ParticleSystem* steamParticle = nullptr;
    brio::ParticleSystem* yellowLight = nullptr;
    brio::ParticleSystem* pinkLight = nullptr;
    TreatmentSet done;
    bool levelDone = false; // the completion ran (once, after the last treatment)

    // A page's chain of washing tools (the table is in the source).
    struct Chain;
    enum WashPart : int { kPartMaskA, kPartMaskB, kPartMaskC, kPartDust, kPartBlackDots };

  protected:
    bool nextShowsAd() const override { return showAdOnNext; }

  private:
    // The cover, the masks, the slices, the checkpoints and the nose strip go back to where a
    // page starts; the page strip shows the page.
    void resetForPage();
    void pickUp(int tool);
    void peelStrip();
    // A tool of a washing chain moved: its link's work, and the face spa's own end of the link.
    void washWith(const Chain& chain, int tool, brio::Sprite& use);
    void endChain(const Chain& chain);
    void holdOverFace(int tool, brio::Sprite& use);
    void layStrip(brio::Sprite& strip);
    void laySlice(brio::Sprite& slice);
    // The end of a tool that finishes by itself: the tool back, then input held off for 1 s.
    void finishTool();
    // `background` runs the page's next step after the pause between two tools.
    void afterStepDelay(std::function<void()> then);
    void markDone(Treatment t);
    brio::ParticleSystem* particleOf(int tool) const;
    brio::Sprite* partOf(int part) const;
    const Chain* chainOf(int tool) const;

    std::array<BitRef, kLegacySlots> legacySlots_{};
    std::array<BitRef, size_t(Treatment::Count)> treatmentFlags_{};
};
