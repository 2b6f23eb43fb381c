// The nail spa routine that the hand spa (level 3) and the leg spa (level 4) share: soap lather
// on the skin, the shower turning the bubbles into drops, the towel wiping drops and dust away,
// a timed soak in a bowl of water, the nail cleaner picking the dirt out of one nail at a time,
// and the nail art strip where the first design chosen completes the level. The two scenes differ
// only by their NailSpaLayout: the limbs, the bubbles, the cleaner's reach, the lock keys.
#pragma once

#include "nailspa/NailArtLayer.h"
#include "scenekit/Checkpoints.h"
#include "scenekit/PictureFit.h"
#include "scenekit/SoakClock.h"
#include "scenekit/SoundThrottle.h"
#include "scenekit/Steps.h"
#include "scenekit/ToolLocks.h"
#include "scenekit/ToolPanel.h"
#include "scenekit/WashChain.h"

#include <array>
#include <bitset>
#include <limits>
#include <vector>

inline constexpr int kNailsPerLimb = 5;

// One hand or the leg, in its own full-screen layer.
struct LimbLayout {
    const char* image;
    brio::Vec2 position;
    const char* dustImage;
    brio::Vec2 dustPosition;
    brio::Vec2 overlayPosition; // the nail overlay that shows the chosen design
    std::array<brio::Vec2, kNailsPerLimb> dirtyNails;
    bool mirrored = false; // the second hand is the first one flipped
};

struct NailSpaLayout {
    // Node names: with one limb its sprites carry the plain name ("legLayer", "dust",
    // "dirtyNails[4]"), with two the limb's index ("handLayers[1]", "dust[1]", "dirtyNails[1][4]").
    const char* limbLayerName;
    const char* limbName;
    std::vector<LimbLayout> limbs;
    const char* dirtyNailFormat; // "%d" = 1..5
    const char* overlayFormat;   // "%d" = the design, 0 = none
    std::vector<brio::Vec2> bubblePoints;
    // The limbs, the nails and the bubbles in landscape: moved right to the middle of the wider
    // screen and a little down, or also scaled where a limb is too long for the lower screen.
    PictureFit landscape{.scale = 1, .from = {0, 0}, .to = {128, -20}};
    // The cleaner is drawn mirrored and reaches right of the finger when the finger is right of
    // this x (before the landscape shift); never for the leg, whose toes all lie to the left.
    float cleanerMirrorAbove = std::numeric_limits<float>::infinity();
    float reappear = 0.5f; // a released tool shows in the panel again after this
    // The leg spa restarts the shower's sound this often while the shower moves (0: it loops).
    float showerSoundEvery = 0;
    ToolLockRules locks;
};

// Tool numbers: index of panelItems and useItems, and what currentTool says.
enum NailSpaTool : int { kSoap = 0, kShower = 1, kTowel = 2, kBowl = 3, kNailCleaner = 4, kNailArt = 5 };
// What panelStep says: which tools the panel offers.
enum NailSpaStep : int { kWashing = 0, kSoaking = 1, kCleaning = 2, kChoosingDesign = 3 };

template <class Derived> class NailSpaScene : public LockableScene<Derived> {
    using Base = LockableScene<Derived>;

  public:
    NailSpaScene(SceneTraits traits, const NailSpaLayout& layout);

    bool init() override;
    bool onTouchesBegan(brio::Touch* touch, brio::Event* event) override;
    void onTouchesMoved(brio::Touch* touch, brio::Event* event) override;
    void onTouchesEnded(brio::Touch* touch, brio::Event* event) override;

    // The bowl, the panel, the limbs, the bubbles, the shower's spray, the bowl's water, the clock.
    void createAll();
    void createPanel();
    // The tools of the current panelStep.
    void setPanel();
    void createNailLayer();
    // The tool in the hand goes back into the panel.
    void toolTouchEnd();

    // cleanedNails once every nail is clean.
    static constexpr int kCleaningDone = 12;

    const NailSpaLayout& layout;
    std::vector<brio::Layer*> limbLayers;
    std::vector<brio::Sprite*> limbs, dust, usedNails;
    std::vector<std::array<brio::Sprite*, kNailsPerLimb>> dirtyNails;
    Checkpoints bubbles; // the lather, later the drops
    WaterSpray spray;    // waterParticle
    brio::Sprite* bowlInUse = nullptr;
    brio::Sprite* bowlSpot = nullptr; // where the bowl goes, shown faintly while it is held
    brio::Sprite* bowlWater = nullptr;
    SoakClock soak;                    // clock, clockHand
    brio::Sprite* nailProbe = nullptr; // the cleaner's tip, never seen
    ToolPanel panel;
    Steps steps; // step is panelStep
    WashChain wash;
    SoundThrottle rubSounds;
    NailArtLayer nailArt;
    int cleanedNails = 0;
    bool bowlSetDown = false;
    bool designChosen = false;
    std::vector<std::bitset<kNailsPerLimb>> cleaned; // per limb: the nails picked clean

  private:
    // The soap, the shower and the towel, as this layout rinses.
    WashChainRow washRow() const;
    void takeTool(int tool);
    void washMoved();
    void bowl();
    void setBowlDown();
    void showBowlSpot(bool shown);
    void cleaner();
    void endPick();
    void endSoak();
    void applyDesign(int design);
    int nailCount() const { return int(dirtyNails.size()) * kNailsPerLimb; }
};
