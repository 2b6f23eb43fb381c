// Level 6, the hair salon: the character seen from the front with a head of 180 strands, and a
// panel of 28 items on 8 pages that wash, dry, cut, grow, comb, curl and dye them. The player
// taps an item to select it, then presses on the hair: while the finger is down the selected tool
// works on the strands every frame. Nothing is required; Next is usable from the start.
#pragma once

#include "hairsalon/FallingPieces.h"
#include "hairsalon/HairStyle.h"
#include "hairsalon/StrandGeometry.h"
#include "hairsalon/StrandPage.h"
#include "hairsalon/StrandPool.h"
#include "scenekit/PagedToolPanel.h"
#include "scenekit/SoundThrottle.h"
#include "scenekit/ToolLocks.h"

#include <brio/particle.h>

#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

class hairSalon : public LockableScene<hairSalon> {
  public:
    hairSalon();
    const char* className() const override { return "hairSalon"; }

    bool init() override;
    void update(float dt) override;
    bool onTouchesBegan(brio::Touch* touch, brio::Event* event) override;
    void onTouchesMoved(brio::Touch* touch, brio::Event* event) override;
    void onTouchesEnded(brio::Touch* touch, brio::Event* event) override;

    // What works on the hair while a finger is down; at most one at a time. Scenarios read it as
    // the member `activeTool`, by these numbers.
    enum class HairTool : int {
        None = 0,
        Shampoo = 1,
        Shower = 2,
        Towel = 3,
        Steamer = 4,
        Blower = 5,
        Scissor = 6,
        Trimmer = 7,
        Razor = 8,
        Grower = 9,
        Comb = 10,
        Curler = 11,
        Straightener = 12,
        SoftCurler = 13,
        Colour = 14,
    };

    // Set-up.
    void createCharacter();
    void setHair();      // the 180 strands, straight and dark
    void setHairStyle(); // the starting hairstyle from the tables
    void createPanel();
    // Shows the items of panelPage and clears the washing: every bubble and drop goes.
    void setPanel() { panel.showPage(); }
    // The selected item, wobbling beside the head.
    void setUseItemShow(int item);
    // A colour bottle (panel item or its copy) with its cap and its colour's label.
    void dressBottle(brio::Sprite* bottle, int item);

    // The hair model.
    brio::Color3B getHairColor() const { return hairColour(hairColorNo); }
    // A new style: the tag and its resting image; length, direction and colour stay.
    void setStrandStyle(brio::Sprite* strand, StrandStyle style);
    // Face reactions.
    void startEyeBlink();         // the kit's blink, unless it runs already
    void stopEyeBlink(bool open); // the blink stops with the eyes shut (or open); once
    enum class Lips { Still, Tremble };
    void lipAction(Lips lips); // Tremble: the lips tremble; Still stops them

    brio::Layer* characterLayer = nullptr;
    SpriteList characterParts; // [2] eyeballs, [5] closed eyelids, [6] lips
    brio::Vec2 eyeRestPosition;
    SpriteList frontHair; // 120, in front of the face (z 3), by strand number
    SpriteList backHair;  // 60, behind the head (z 1)
    int hairColorNo = kNoHairColour;
    // Which strands the shower has wet, by strand number: a wet strand hangs straight down and the
    // shower passes it by, until the towel, the shampoo, a page turn, the comb or the blower
    // undoes it. Scenarios read them as `frontHairWet[i]`, `backHairWet[i]`.
    static constexpr int kFrontStrands = 120, kBackStrands = 60;
    std::array<bool, kFrontStrands> frontHairWet{};
    std::array<bool, kBackStrands> backHairWet{};
    bool eyesBlinking = false; // the blink runs (it stops while a tool shuts her eyes)

    StrandPool bubbleFront, bubbleBack, dropFront, dropBack;
    StrandPage strandPage; // every strand's images, on one texture
    // The picture of her with her hair, drawn over the background and under the tools' effects
    // and the panel: the character's layer, the strands, their bubbles and drops and the cut-off
    // pieces. In portrait it leaves the picture as the layer lays it out; in landscape it draws it
    // smaller and in the middle, so that her whole head shows above the panel. The tools work on the hair at
    // hairPoint, the touch in the picture's space.
    brio::Node* stage = nullptr;
    brio::Vec2 hairPoint;
    // Holders: cut-off pieces of the back and front strands (in the picture), floating bubbles.
    brio::Node* backPieces = nullptr;
    brio::Node* frontPieces = nullptr;
    FallingPieces fallingPieces; // the pieces in both holders, as they fall
    brio::Node* floatingBubbles = nullptr;
    // The strands' z-orders in the picture, with the character's layer between them.
    static constexpr int kBackZ = 1, kCharacterZ = 2, kFrontZ = 3;

    // bottomPanel, panelItems[28], panelLeftArrow, panelRightArrow; the page is panelPage and
    // tools.currentTool the selected item.
    PagedToolPanel panel;
    brio::Sprite* useItemSprite = nullptr;
    SoundThrottle rubSounds; // the tools' rub sounds, one at a time
    brio::Sprite* towel = nullptr;
    brio::ParticleSystem* showerParticle = nullptr;
    brio::ParticleSystem* steamParticle = nullptr;
    brio::ParticleSystem* blowerParticle = nullptr;
    brio::ParticleSystem* sparkleParticle = nullptr;

    HairTool activeTool = HairTool::None;
    int activeToolNumber = 0; // activeTool as a number, for `expect member activeTool`; set with it
    // Strands caught by the comb at touch-down, with their rotation then.
    std::vector<std::pair<int, float>> combFront, combBack;
    // Where the blower last turned the strands from, once it has since it started.
    bool blowerAimed = false;
    brio::Vec2 blowerAim;

  protected:
    bool nextShowsAd() const override { return showAdOnNext; }

  private:
    // One side of the head: its strands and the bubbles and drops on them.
    struct Side {
        SpriteList& hair;
        std::span<bool> wet;
        StrandPool& bubbles;
        StrandPool& drops;
    };
    std::array<Side, 2> sides();

    // What a page shown resets: the washing, the colour, the selection.
    void clearForPage();
    // The items' actions stopped (a page's grow finished) and every item back on the panel's floor.
    void settleItems();
    void startTool(int item);
    void setActiveTool(HairTool tool);
    void followTool();
    void catchCombedStrands();
    brio::ParticleSystem* addParticle(const char* file, const char* name);
    // A strand, or a cut-off piece of one, drawn from the strand page.
    brio::Sprite* addStrandSprite(brio::Node* parent, brio::Vec2 at, int z, StrandStyle style);
    brio::Node* addHolder(brio::Node* parent, int z, const char* name);
    void createStage();
    // hairPoint follows touchPoint; every touch handler calls it first.
    void trackTouch();
    void exposeWetStrands();
    std::vector<std::string> wetNames_; // the names the wet marks are exposed under

    // Per-frame effects, washing and drying.
    void shampooFrame();
    void showerFrame();
    void towelFrame();
    void steamerFrame();
    void blowerFrame();
    void removeAllDrops();
    // The shampoo's and the steamer's walk: every strand the tool reaches loses its showered mark,
    // and where the strand's nearest slot lies close to the finger, `atSlot(side, strand, point)`.
    template <class AtSlot> void attachAtSlots(const StrandReach& reach, AtSlot atSlot);
    // Removes the entries of a pool that meet a circle, from the last to the first, each one's
    // strand no longer wet.
    void wipePool(StrandPool& pool, std::span<bool> wet, float radius);
    void addDrop(StrandPool& drops, brio::Vec2 at, int strand, float size);

    // Cutting, growing and styling.
    void cutFrame(HairTool tool);
    void dropPiece(brio::Sprite* strand, float scaleX, float length);
    void growerFrame();
    void combFrame();
    void styleFrame(StrandStyle style);
    void colourFrame();
};
