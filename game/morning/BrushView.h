// Level 2, brushing teeth: the toothbrush and the toothpaste go onto their holders, a tap on the
// tube puts paste on the brush, the brush is rubbed over the teeth until the foam is complete, and
// a glass of water is brought to the mouth: she drinks, gargles and spits.
//
// The level's progress is in plain members (`stage`, `toothbrushPlaced`, `toothpastePlaced`,
// `foam`); the sprites only show it.
#pragma once

#include "scenekit/LevelScene.h"
#include "scenekit/SoundThrottle.h"
#include "scenekit/ToolPanel.h"

#include <brio/progress.h>

#include <array>

class BrushView : public GameScene<BrushView, LevelScene> {
  public:
    BrushView();
    const char* className() const override { return "BrushView"; }

    bool init() override;
    bool onTouchesBegan(brio::Touch* touch, brio::Event* event) override;
    void onTouchesMoved(brio::Touch* touch, brio::Event* event) override;
    void onTouchesEnded(brio::Touch* touch, brio::Event* event) override;

    // The face, the panel, the tools, their holders and the effect sprites.
    void createCharacter();

    // What currentTool says: the tool the current touch works with (kNoTool: none). The first two
    // are the panel's tools; the brush on its holder and the glass are picked up where they stand.
    enum Tool : int { kToothbrush = 0, kToothpaste = 1, kBrushing = 3, kGlass = 4 };
    // How far the level is.
    enum class Stage : int {
        kPlacing = 0,    // a tool is still to be set on its holder
        kPasteReady = 1, // both are on their holders: the tube invites a tap
        kBrushing = 2,   // paste is on the brush: the teeth are brushed
        kClean = 3,      // the foam is complete: the glass springs in
        kRinsing = 4,    // she drinks, gargles and spits
    };
    // Brushing adds kFoamStep to `foam` per move over the teeth; at kFoamDone the teeth are clean.
    static constexpr int kFoamStep = 2, kFoamDone = 231;

    Stage stage = Stage::kPlacing;
    bool toothbrushPlaced = false, toothpastePlaced = false;
    int foam = 0;
    SoundThrottle brushSound; // the brushing sound, once every kBrushSoundInterval at most

    SpriteList characterParts; // [4] the face the gargle swaps, [9] the mouth
    ToolPanel panel;           // 0 toothbrush, 1 toothpaste; its use items follow the finger while dragged
    std::array<brio::Sprite*, 2> toolTargets{}; // the holders; once a tool is placed, the tool itself
    brio::ProgressBar* pasteBar = nullptr;      // child of toolTargets[0]
    brio::Sprite* brushInHand = nullptr;
    brio::Sprite* teethFoam = nullptr;  // shows `foam`: fuller and larger as it grows
    brio::Sprite* brushProbe = nullptr; // the brush head's box, never seen
    brio::Sprite* glass = nullptr;
    brio::ProgressBar* glassWater = nullptr; // child of the glass
    brio::Sprite* waterSpit = nullptr;

  private:
    void pickUp(); // the steps of a touch that begins on the scene's own content
    void dragTool(int tool);
    void dragGlass();
    void brush();
    void showFoam();
    brio::Rect teethArea() const; // where the brush head must be for a move to count
    void applyPaste();
    void gargle();
    bool& placed(int tool) { return tool == kToothbrush ? toothbrushPlaced : toothpastePlaced; }
};
