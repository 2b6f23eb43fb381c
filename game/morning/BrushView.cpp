/*
 * Runs the tooth-brushing level as a chain of steps remembered in sprite tags, sprite opacities
 * and panel.currentTool. init() builds the scene through createCharacter(); a touch then chooses a
 * tool in pickUp(), its moves go to dragTool(), brush() or dragGlass() by currentTool, and the
 * release puts things back. A use item's tag goes from -1 to 1 when it is placed, and the
 * toothpaste's goes on to 2 when the tube may be tapped and 3 once it was. Foam opacity measures
 * the brushing, and gargle() leads to the end of the level.
 */
#include "morning/BrushView.h"

#include "scenekit/EyeBlink.h"

#include <brio/action.h>

using brio::Vec2;
using namespace brio::act;

namespace {

struct Part {
    const char* image;
    Vec2 position;
};

// The face, in drawing order; 3, 5 and 6 stand far off the screen and are never seen.
const Part kFace[] = {
    {"SV_Character1.png", {373, 121}},   {"Brush_EyeWhite.png", {375, 597}},
    {"Brush_EB.png", {375, 597}},        {"SV_Character3.png", {36500, 570}},
    {"Brush_Face1.png", {373, 585}},     {"Brush_EyeLiner.png", {366000, 596}},
    {"SV_Character6.png", {36500, 604}}, {"Brush_Eyebrow.png", {371, 640}},
    {"SV_Character9.png", {369, 609}},   {"Brush_Lips1.png", {377, 428}},
    {"SV_Character13.png", {368, 747}},
};
// Indices into characterParts, which is filled in the order of kFace, so inserting or moving an
// entry there shifts them.
constexpr int kOpenEyes = 6, kClosedEyes = 8, kFaceSkin = 4, kMouth = 9;

// The panel lies along the bottom; its two tools stand on the layer beside it.
const ToolEntry kTools[] = {
    {"Brush_PanelItem1.png", Vec2{216, 111}, "Brush_UseItem1.png"},
    {"Brush_PanelItem2.png", Vec2{601, 104}, "Brush_UseItem2.png"},
};
const PanelLayout kPanel{.z = 8, .itemZ = 9, .useZ = 19, .itemsOnPanel = false};
// Dropped short of its holder, a tool flies home at once and shows in the panel again.
constexpr PutBack kPutBack{.fly = 0.2f, .reappear = 0.2f, .hold = 0};
// Indexed by tool number, like toolTargets: 0 for the toothbrush, 1 for the toothpaste.
const Vec2 kTargetPositions[2] = {{245, 275}, {488, 369}};

// Where the glass waits once the teeth are clean, where it snaps back to when let go, and where
// it stays while she drinks.
constexpr Vec2 kGlassReady{381, 170}, kGlassRest{370, 180}, kGlassAtMouth{381, 300};

// The brush head is this far left of (and the brush this far above) the reported finger.
constexpr Vec2 kBrushHeadOffset{-160, 50};

} // namespace

BrushView::BrushView() : GameScene({.level = 2, .touchDelay = 2.0f, .touchScope = TouchScope::Listener}) {
    expose("currentTool", panel.currentTool);
}

bool BrushView::init() {
    if (!initScene()) return false;
    panel.currentTool = kNoTool;
    addBackground("SV_bg.png");
    createCharacter();
    scheduleTouchRegister();
    addNavigationButtons();
    return true;
}

void BrushView::createCharacter() {
    for (const Part& part : kFace) {
        // Read before the append, so it is also the part's index in kFace; parts 0 to 5 get z 0
        // and the later ones z 7.
        const int index = int(characterParts.size());
        brio::Sprite* sprite = createSprite(this, part.image, part.position, index <= 5 ? 0 : 7, 1, 1);
        characterParts.emplace_back(named(sprite, memberName("characterParts", index)));
    }
    startEyeBlink();

    panel.build(*this, kPanel, kTools);

    // Starts beyond the left edge, out of reach of pickUp() until brush() moves it to kGlassReady.
    glass = named(createSprite(this, "Brush_PanelItem3.png", {-381, 170}, 9, 0.8f, 0.8f), "glass");
    if (glass) {
        brio::Ptr<brio::Sprite> water = brio::Sprite::create("Brush_water.png");
        brio::Ptr<brio::ProgressBar> bar = brio::ProgressBar::create(water.get());
        if (bar) {
            glassWater = named(bar.get(), "glassWater");
            // Drawn behind the glass, which shows it through its sides; it drains from the top.
            glass->addChild(glassWater, -1);
            const brio::Size size = glass->contentSize();
            glassWater->setPosition(size.width / 2, size.height / 2);
            glassWater->setMidpoint({1, 0});
            glassWater->setBarChangeRate({0, 1});
            glassWater->setPercentage(100);
        }
    }

    // Each holder has the same image as its tool in the hand, so turning it opaque is what makes
    // the tool look placed.
    for (int i = 0; i < 2; ++i) {
        brio::Sprite* target =
            createSprite(this, imageName("Brush_UseItem%d.png", i + 1), kTargetPositions[i], 9, 1, 1);
        toolTargets[size_t(i)] = named(target, memberName("toolTargets", i));
        if (target) target->setOpacity(0);
    }

    if (toolTargets[0]) {
        brio::Ptr<brio::Sprite> paste = brio::Sprite::create("Brush_TPasteOnBrush.png");
        brio::Ptr<brio::ProgressBar> bar = brio::ProgressBar::create(paste.get());
        if (bar) {
            pasteBar = named(bar.get(), "pasteBar");
            toolTargets[0]->addChild(pasteBar, 1);
            pasteBar->setPosition(339, 45.5f);
            // Unlike the water, the paste grows sideways: change rate {1, 0} varies only the
            // width, and midpoint x 0 pins the left edge.
            pasteBar->setMidpoint({0, 1});
            pasteBar->setBarChangeRate({1, 0});
            pasteBar->setPercentage(0);
        }
    }

    brushInHand =
        named(createSprite(this, "Brush_MoveUpperBrush.png", kParkingPosition, 15, 1, 1), "brushInHand");
    teethFoam = named(createSprite(this, "Brush_TeethBubble.png", {372, 416}, 10, 1, 1), "teethFoam");
    // Transparent but present: brush() rubs against its box, and dragGlass() takes its position
    // for the mouth.
    if (teethFoam) teethFoam->setOpacity(0);
    // Only its box is used; behind the background, so it is never seen.
    brushProbe = named(createSprite(this, "Brush_TeethBubble.png", {369, 428}, 0, 0.5f, 0.5f), "brushProbe");
    if (brushProbe) {
        reorderChild(brushProbe, -15);
        brushProbe->setColor({0, 0, 0});
    }
    // Scale 0 hides it until gargle() grows it to 1.
    waterSpit = named(createSprite(this, "Brush_WaterSplit.png", {375, 424}, 18, 0, 0), "waterSpit");
}

// The :: is needed because the bare name would find this method, which takes no arguments.
// characterParts must already reach index 8.
void BrushView::startEyeBlink() {
    ::startEyeBlink(characterParts[kOpenEyes].get(), characterParts[kClosedEyes].get());
}

bool BrushView::onTouchesBegan(brio::Touch*, brio::Event*) {
    if (handleMenuAndNext()) return true;
    pickUp();
    return true;
}

// Makes its tests in turn, and a later hit overrides currentTool: the panel, then the tube or the
// brush on its holder, then the glass. Without a hit currentTool keeps its old value.
void BrushView::pickUp() {
    if (const int i = panel.itemAt(touchPoint); i != kNoTool) {
        TapItem();
        panel.currentTool = i;
        if (panel.item(i)->tag() == -1 && toolTargets[size_t(i)]) {
            // The holder blinks to show where the tool goes.
            toolTargets[size_t(i)]->stopAllActions();
            // Blinks on until dragTool() lands the tool or onTouchesEnded() hides the holder
            // again; the stop above keeps two blinks from running together.
            toolTargets[size_t(i)]->runAction(forever(sequence({fadeIn(1.0f), fadeOut(1.0f)})));
        }
    }

    brio::Sprite* tube = toolTargets[1];
    brio::Sprite* brush = toolTargets[0];
    brio::Sprite* paste = panel.use(kToothpaste);
    // At tag 2 both tools are placed and, of the two holders, only the tube answers. applyPaste()
    // then sets the toothpaste to 3 and holder 0 to 1, which opens the other branch: the brush can
    // be taken from its holder until brush() sets that tag to 2.
    if (paste && paste->tag() == 2) {
        if (tube && tube->tag() == -1 && tube->boundingBox().contains(touchPoint)) applyPaste();
    } else if (brush && brush->tag() == 1 && brush->boundingBox().contains(touchPoint)) {
        TapItem();
        panel.currentTool = kBrushing;
    }

    // Opacity doubles as a flag here: dragGlass() sets 254, which looks the same as 255 but fails
    // this test.
    if (glass && glass->opacity() == 255 && glass->boundingBox().contains(touchPoint)) {
        TapItem();
        panel.currentTool = kGlass;
    }
}

// Uses the tube and the toothpaste item unchecked, because pickUp() has tested both before the
// call.
void BrushView::applyPaste() {
    brio::Sprite* tube = toolTargets[1];
    TapItem();
    panel.use(kToothpaste)->setTag(3);
    playSound("toothpest put on brush.mp3");
    if (pasteBar) pasteBar->runAction(progressTo(1.0f, 100));
    tube->setTag(1);
    if (toolTargets[0]) toolTargets[0]->setTag(1);
    // Ends the pulse from dragTool() before the tube leaves. The mouth changes 1 + 0.5 = 1.5 s
    // later, but the brush can be picked up at once.
    tube->stopAllActions();
    tube->runAction(sequence({moveBy(1.0f, {50, 0}), fadeOut(0.5f), call([this] {
                                  if (characterParts[kMouth])
                                      characterParts[kMouth]->setImage("Brush_Lips2.png");
                              })}));
}

// A handler may change currentTool, so the rest of one drag can go elsewhere: after brush() or
// dragGlass() finishes its step, further moves reach dragTool().
void BrushView::onTouchesMoved(brio::Touch*, brio::Event*) {
    switch (panel.currentTool) {
    case kToothbrush:
    case kToothpaste:
        dragTool(panel.currentTool);
        break;
    case kGlass:
        dragGlass();
        break;
    case kBrushing:
        brush();
        break;
    default:
        break;
    }
}

// Carries a panel tool with the finger and places it once its box covers the holder's position.
// The tool number must be 0 or 1, since it indexes toolTargets too.
void BrushView::dragTool(int tool) {
    brio::Sprite* item = panel.use(tool);
    if (!item) return;
    brio::Sprite* target = toolTargets[size_t(tool)];
    if (!target) return;
    // The tool is held 100 above the finger: a touch at {245, 175} puts it at {245, 275}, right on
    // holder 0.
    panel.take(tool, touchPoint + Vec2{0, 100});

    if (item->tag() == -1 && item->boundingBox().contains(target->position())) {
        item->setTag(1);
        item->setOpacity(0);
        target->stopAllActions();
        target->setOpacity(255);
        setParticle(this, target->position(), false);
        // A drag that goes on moves the toothbrush, so it can still be brought to its holder.
        panel.currentTool = kToothbrush;
    }
    // Reached in the same move that lands the second tool, whichever came first. Raising the
    // toothpaste to 2 keeps later moves from starting the pulse again.
    brio::Sprite* brush = panel.use(kToothbrush);
    brio::Sprite* paste = panel.use(kToothpaste);
    if (brush && paste && brush->tag() == 1 && paste->tag() == 1) {
        paste->setTag(2); // the tube invites a tap
        if (toolTargets[1]) toolTargets[1]->runAction(pulse(1.1f));
    }
}

// The glass is used unchecked because only pickUp() sets kGlass, after testing it.
void BrushView::dragGlass() {
    glass->setPosition(touchPoint + Vec2{0, 100});
    if (!teethFoam || !glass->boundingBox().contains(teethFoam->position())) return;
    glass->setOpacity(254); // drunk from; it cannot be picked up again
    glass->setPosition(kGlassAtMouth);
    playSound("water drinking.mp3");
    // With the bar, gargle() waits for the 3 s drain; without it the level simply goes on at once.
    if (glassWater)
        glassWater->runAction(sequence({progressTo(3.0f, 0), call([this] { gargle(); })}));
    else
        gargle();
    // Leaving kGlass keeps the release from sliding the glass to kGlassRest while she drinks; the
    // toothbrush is already placed, so its release case does nothing.
    panel.currentTool = kToothbrush;
}

void BrushView::brush() {
    if (brushInHand) brushInHand->setPosition(touchPoint + Vec2{0, 50});
    if (toolTargets[0]) toolTargets[0]->setVisible(false);
    if (!brushProbe || !teethFoam) return;
    // A finger at {529, 378} brings the probe to {369, 428}, the place where it was created.
    brushProbe->setPosition(touchPoint + kBrushHeadOffset);
    if (!brushProbe->boundingBox().intersects(teethFoam->boundingBox()) || teethFoam->opacity() == 255)
        return;

    // The background's wait throttles the brushing sound to one start every 0.9 s.
    if (background && background->numberOfRunningActions() == 0) {
        background->runAction(delay(0.9f));
        playSFX("teethbrush.mp3");
    }
    // Progress counts moves, not time or distance: from 0 in steps of 2, the 116th move over the
    // teeth gives 232, the first value to reach 231. The foam is then reset, so the sum stays
    // within uint8_t.
    teethFoam->setOpacity(uint8_t(teethFoam->opacity() + kFoamStep));
    if (teethFoam->opacity() < kFoamDone) return;

    // Clean: the foam goes, the brush is put away and the glass springs in.
    if (background) background->stopAllActions();
    playSFX("");
    setParticle(this, teethFoam->position(), false);
    teethFoam->setOpacity(0);
    if (characterParts[kMouth]) characterParts[kMouth]->setImage("Brush_Lips2.png");
    if (brushInHand) brushInHand->setPosition(kParkingPosition);
    // pickUp() starts brushing only at tag 1, so 2 closes this step for good.
    if (toolTargets[0]) toolTargets[0]->setTag(2);
    // Out of kBrushing, the release no longer shows the brush on its holder again.
    panel.currentTool = kToothbrush;
    if (glass) glass->runAction(elasticOut(moveTo(1.0f, kGlassReady), 1.0f));
}

// Starts two timelines side by side, the face's and the water's. The water's leads to
// showLevelComplete() after 0.9 + 0.5 + 1 = 2.4 s.
void BrushView::gargle() {
    if (teethFoam) setParticle(this, teethFoam->position(), false);
    if (glass) glass->setPosition(kParkingPosition);

    // Each of the four rounds ends on Brush_Face1.png, the image from kFace, so the face is left
    // as it began.
    if (brio::Sprite* face = characterParts[kFaceSkin].get())
        face->runAction(repeat(sequence({call([this] {
                                             playSound("water gurgle.mp3");
                                             if (characterParts[kMouth])
                                                 characterParts[kMouth]->setImage("Brush_Lips1.png");
                                         }),
                                         animate({"Brush_Face2.png", "Brush_Face1.png"}, 0.2f)}),
                               4));

    if (waterSpit)
        waterSpit->runAction(sequence({
            delay(0.9f),
            call([] { playSound("water split.mp3"); }),
            spawn({scaleTo(0.5f, 1.0f), moveTo(0.5f, screenCenter())}),
            spawn({moveBy(1.0f, {0, -600}), fadeOut(1.0f)}),
            call([this] { showLevelComplete(); }),
        }));
}

// Stopping the background's actions also drops the 0.9 s wait that brush() tests, so the next
// stroke can sound immediately.
void BrushView::onTouchesEnded(brio::Touch*, brio::Event*) {
    // Every release silences the brushing.
    if (background) background->stopAllActions();
    playSFX("");

    switch (panel.currentTool) {
    case kToothbrush:
    case kToothpaste: {
        // Read before panel.putBack(), so the right holder is found below whatever that call does
        // to currentTool.
        const size_t i = size_t(panel.currentTool);
        brio::Sprite* item = panel.use(panel.currentTool);
        brio::Sprite* home = panel.item(panel.currentTool);
        if (!item || !home || item->tag() != -1) break; // placed: the tool stays put
        // Dropped outside the holder: back to the panel.
        panel.putBack(kPutBack);
        if (home->tag() == -1 && toolTargets[i]) {
            toolTargets[i]->stopAllActions();
            toolTargets[i]->setOpacity(0);
        }
        break;
    }
    case kGlass:
        // Let go before reaching the mouth, the glass still has opacity 255 and can be picked up
        // again.
        if (glass) glass->runAction(moveTo(0.2f, kGlassRest));
        panel.currentTool = kNoTool;
        break;
    case kBrushing:
        // Back onto the holder; the foam so far is kept.
        if (brushInHand && toolTargets[0])
            brushInHand->runAction(
                sequence({moveTo(0.4f, toolTargets[0]->position()), place(kParkingPosition)}));
        // The 0.4 s equals the flight of brushInHand, so the holder's brush appears just as the
        // carried one is parked.
        if (toolTargets[0]) toolTargets[0]->runAction(sequence({delay(0.4f), show()}));
        panel.currentTool = kNoTool;
        break;
    default:
        break;
    }
}
