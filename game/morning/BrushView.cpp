#include "morning/BrushView.h"

#include "scenekit/EyeBlink.h"
#include "scenekit/PictureFit.h"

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

// The holders stand upright on the wall beside her, clear of her face, neck and shoulders and of
// the plant: the brush on her left with its bristles up, the tube on her right, cap down.
const LPPoint kTargetPositions[2] = {
    {Vec2{22, 425}, Vec2{90, 525}},
    {Vec2{934, 560}, Vec2{690, 650}},
};
constexpr float kTargetRotations[2] = {-90, 90};
// The spent tube slides up, away from its holder, and fades.
constexpr Vec2 kTubeSlide{0, 50};
// The brushing sound starts again at most this often while the brush moves over the teeth.
constexpr float kBrushSoundInterval = 0.9f;

// Held sideways the screen is only 768 high: her face and all that sits on it shrink about her
// mouth and move down (and across, into the mirror), so that her head is whole above the panel.
constexpr PictureFit kFaceFit{.scale = 0.88f, .from = {377, 428}, .to = {441, 326}};
Vec2 onFace(Vec2 portrait) {
    return kFaceFit.place(portrait);
}
float faceScale() {
    return kFaceFit.scaleNow();
}

// Where the glass waits once the teeth are clean, where it snaps back to when let go, and where
// it stays while she drinks.
constexpr Vec2 kGlassReady{381, 170}, kGlassRest{370, 180}, kGlassAtMouth{381, 300};

// The brush head is this far left of (and the brush this far above) the reported finger.
constexpr Vec2 kBrushHeadOffset{-160, 50};

// The foam shows from the first stroke, fuller and larger as it grows, over the brush in her mouth.
constexpr float kFoamFirstOpacity = 150, kFoamFirstScale = 0.5f;
constexpr unsigned kFoamZ = 16;

} // namespace

BrushView::BrushView() : GameScene({.level = 2, .touchDelay = 2.0f, .touchScope = TouchScope::Listener}) {
    expose("currentTool", panel.currentTool);
    expose("stage", stage);
    expose("toothbrushPlaced", toothbrushPlaced);
    expose("toothpastePlaced", toothpastePlaced);
    expose("foam", foam);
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
        const int index = int(characterParts.size());
        brio::Sprite* sprite = createSprite(this, part.image, onFace(part.position), index <= 5 ? 0 : 7,
                                            faceScale(), faceScale());
        characterParts.emplace_back(named(sprite, memberName("characterParts", index)));
    }
    startEyeBlink(characterParts[kOpenEyes].get(), characterParts[kClosedEyes].get());

    panel.build(*this, kPanel, kTools);

    glass = named(createSprite(this, "Brush_PanelItem3.png", {-381, 170}, 9, 0.8f, 0.8f), "glass");
    // Drawn behind the glass, which shows it through its sides; it drains from the top.
    glassWater = addProgressBar(glass, "Brush_water.png", -1, "glassWater");
    const brio::Size size = glass->contentSize();
    glassWater->setPosition(size.width / 2, size.height / 2);
    glassWater->setMidpoint({1, 0});
    glassWater->setBarChangeRate({0, 1});
    glassWater->setPercentage(100);

    for (int i = 0; i < 2; ++i) {
        brio::Sprite* target =
            createSprite(this, imageName("Brush_UseItem%d.png", i + 1), kTargetPositions[i].get(), 9, 1, 1);
        toolTargets[size_t(i)] = named(target, memberName("toolTargets", i));
        target->setRotation(kTargetRotations[i]);
        target->setOpacity(kOpacityHidden);
    }

    pasteBar = addProgressBar(toolTargets[kToothbrush], "Brush_TPasteOnBrush.png", 1, "pasteBar");
    pasteBar->setPosition(339, 45.5f);
    pasteBar->setMidpoint({0, 1});
    pasteBar->setBarChangeRate({1, 0});
    pasteBar->setPercentage(0);

    brushInHand =
        named(createSprite(this, "Brush_MoveUpperBrush.png", kParkingPosition, 15, 1, 1), "brushInHand");
    teethFoam =
        named(createSprite(this, "Brush_TeethBubble.png", onFace({372, 416}), kFoamZ, 1, 1), "teethFoam");
    showFoam();
    // Only its box is used; behind the background, so it is never seen.
    brushProbe = named(createSprite(this, "Brush_TeethBubble.png", onFace({369, 428}), 0, 0.5f * faceScale(),
                                    0.5f * faceScale()),
                       "brushProbe");
    reorderChild(brushProbe, -15);
    brushProbe->setColor({0, 0, 0});
    waterSpit = named(createSprite(this, "Brush_WaterSplit.png", onFace({375, 424}), 18, 0, 0), "waterSpit");
}

bool BrushView::onTouchesBegan(brio::Touch*, brio::Event*) {
    if (handleMenuAndNext()) return true;
    pickUp();
    return true;
}

void BrushView::pickUp() {
    if (const int i = panel.itemAt(touchPoint); i != kNoTool) {
        playPickUpSound();
        panel.currentTool = i;
        // The holder blinks to show where the tool goes (a placed tool is no longer in the panel).
        toolTargets[size_t(i)]->stopAllActions();
        toolTargets[size_t(i)]->runAction(forever(sequence({fadeIn(1.0f), fadeOut(1.0f)})));
    }

    if (stage == Stage::kPasteReady) {
        if (toolTargets[kToothpaste]->boundingBox().contains(touchPoint)) applyPaste();
    } else if (stage == Stage::kBrushing && toolTargets[kToothbrush]->boundingBox().contains(touchPoint)) {
        playPickUpSound();
        panel.currentTool = kBrushing;
    }

    if (stage == Stage::kClean && glass->boundingBox().contains(touchPoint)) {
        playPickUpSound();
        panel.currentTool = kGlass;
    }
}

void BrushView::applyPaste() {
    brio::Sprite* tube = toolTargets[kToothpaste];
    playPickUpSound();
    stage = Stage::kBrushing;
    playSound("toothpest put on brush.mp3");
    pasteBar->runAction(progressTo(1.0f, 100));
    tube->stopAllActions();
    tube->setScale(1);
    tube->runAction(sequence({moveBy(1.0f, kTubeSlide), fadeOut(0.5f),
                              call([this] { characterParts[kMouth]->setImage("Brush_Lips2.png"); })}));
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

void BrushView::dragTool(int tool) {
    brio::Sprite* item = panel.use(tool);
    brio::Sprite* target = toolTargets[size_t(tool)];
    panel.take(tool, touchPoint + Vec2{0, 100});

    if (!placed(tool) && item->boundingBox().contains(target->position())) {
        placed(tool) = true;
        item->setOpacity(kOpacityHidden);
        target->stopAllActions();
        target->setOpacity(kOpacityUsable);
        setParticle(this, target->position(), false);
        // A drag that goes on moves the toothbrush, so it can still be brought to its holder.
        panel.currentTool = kToothbrush;
    }
    if (stage == Stage::kPlacing && toothbrushPlaced && toothpastePlaced) {
        stage = Stage::kPasteReady;
        toolTargets[kToothpaste]->runAction(pulse(1.1f)); // the tube invites a tap
    }
}

void BrushView::dragGlass() {
    glass->setPosition(touchPoint + Vec2{0, 100});
    if (!glass->boundingBox().contains(teethFoam->position())) return;
    stage = Stage::kRinsing;
    glass->setOpacity(kOpacityPressed); // drunk from: it cannot be picked up again
    glass->setPosition(onFace(kGlassAtMouth));
    playSound("water drinking.mp3");
    glassWater->runAction(sequence({progressTo(3.0f, 0), call([this] { gargle(); })}));
    panel.currentTool = kToothbrush;
}

void BrushView::brush() {
    brushInHand->setPosition(touchPoint + Vec2{0, 50});
    toolTargets[kToothbrush]->setVisible(false);
    brushProbe->setPosition(touchPoint + kBrushHeadOffset);
    if (!brushProbe->boundingBox().intersects(teethArea())) return;

    brushSound.play("teethbrush.mp3", kBrushSoundInterval);
    foam += kFoamStep;
    showFoam();
    if (foam < kFoamDone) return;

    // Clean: the foam goes, the brush is put away and the glass springs in.
    stage = Stage::kClean;
    background->stopAllActions();
    playSFX("");
    setParticle(this, teethFoam->position(), false);
    teethFoam->setOpacity(kOpacityHidden);
    characterParts[kMouth]->setImage("Brush_Lips2.png");
    brushInHand->setPosition(kParkingPosition);
    panel.currentTool = kToothbrush;
    glass->runAction(elasticOut(moveTo(1.0f, kGlassReady), 1.0f));
}

brio::Rect BrushView::teethArea() const {
    // The foam's box at its full size, however far it has grown.
    const brio::Size size = teethFoam->contentSize();
    const float w = size.width * faceScale(), h = size.height * faceScale();
    const Vec2 at = teethFoam->position();
    return {at.x - w / 2, at.y - h / 2, w, h};
}

void BrushView::showFoam() {
    const float done = float(foam) / float(kFoamDone);
    const float full = float(kOpacityUsable);
    teethFoam->setOpacity(foam == 0 ? uint8_t(kOpacityHidden)
                                    : uint8_t(kFoamFirstOpacity + (full - kFoamFirstOpacity) * done));
    teethFoam->setScale((kFoamFirstScale + (1 - kFoamFirstScale) * done) * faceScale());
}

void BrushView::gargle() {
    setParticle(this, teethFoam->position(), false);
    glass->setPosition(kParkingPosition);

    characterParts[kFaceSkin]->runAction(
        repeat(sequence({call([this] {
                             playSound("water gurgle.mp3");
                             characterParts[kMouth]->setImage("Brush_Lips1.png");
                         }),
                         animate({"Brush_Face2.png", "Brush_Face1.png"}, 0.2f)}),
               4));

    waterSpit->runAction(sequence({
        delay(0.9f),
        call([] { playSound("water split.mp3"); }),
        spawn({scaleTo(0.5f, faceScale()), moveTo(0.5f, screenCenter())}),
        spawn({moveBy(1.0f, {0, -600}), fadeOut(1.0f)}),
        call([this] { showLevelComplete(); }),
    }));
}

void BrushView::onTouchesEnded(brio::Touch*, brio::Event*) {
    // Every release silences the brushing.
    background->stopAllActions();
    playSFX("");

    switch (panel.currentTool) {
    case kToothbrush:
    case kToothpaste: {
        const int tool = panel.currentTool;
        if (placed(tool)) break; // the tool stays put
        // Dropped outside the holder: back to the panel, and its holder stops blinking.
        panel.putBack(kPutBack);
        toolTargets[size_t(tool)]->stopAllActions();
        toolTargets[size_t(tool)]->setOpacity(kOpacityHidden);
        break;
    }
    case kGlass:
        glass->runAction(moveTo(0.2f, kGlassRest));
        panel.currentTool = kNoTool;
        break;
    case kBrushing:
        // Back onto the holder; the foam so far is kept.
        brushInHand->runAction(
            sequence({moveTo(0.4f, toolTargets[kToothbrush]->position()), place(kParkingPosition)}));
        toolTargets[kToothbrush]->runAction(sequence({delay(0.4f), show()}));
        panel.currentTool = kNoTool;
        break;
    default:
        break;
    }
}
