#include "styling/Look.h"
#include "styling/LookReset.h"

#include "core/Globals.h"

#include <brio/node.h>

using brio::Vec2;

namespace {

const LookElementRow kLook[kLookElements] = {
    {"hair", "MV_Hair%d.png", &WhichHairTouch},
    {"sunGlass", "MV_SunGlass%d.png", &WhichSunGlassTouch},
    {"blush", "MV_UseItem_2_%d.png", &WhichBlushTouch},
    {"crown", "MV_Crown%d.png", &WhichCrownTouch},
    {"eyeBall", "MV_EyeBallUsed%d.png", &WhichEyeBallTouch},
    {"eyeLash", "MV_UseItem_4_%d.png", &WhichEyeLashTouch},
    {"eyeShadow", "MV_UseItem_3_%d.png", &WhichEyeShadowTouch},
    {"lipstick", "MV_UseItem_5_%d.png", &WhichLipstickTouch},
    {"earing", "MV_Earing%d.png", &WhichEaringTouch},
    {"necklace", "MV_Necklace%d.png", &WhichNecklaceTouch},
    {"dress", "DV_Dress%d.png", &WhichDressTouch},
    {"bracelet", "DV_Bracelet%d.png", &WhichBraceletTouch},
    {"bag", "DV_Bag%d.png", &WhichBagTouch},
    {"shoes", "DV_Shoes%d.png", &WhichShoesTouch},
};

constexpr int kNoFacePart = -1;

// One sprite of the character: face part `facePart`, or (kNoFacePart) the sprite of `element`.
struct PartRow {
    const char* image;
    Vec2 position;
    int z;
    bool visible;
    int facePart;
    LookElement element = LookElement::Hair; // unused by a face part
};

// The face and the head, in creation order (equal z draws later over earlier).
const PartRow kHead[] = {
    {"SV_Character2.png", {371, 610}, 1, true, 0},
    {"MV_EyeBallUsed0.png", {371, 610}, 1, true, kNoFacePart, LookElement::EyeBall},
    {"SV_Character4.png", {373, 593}, 1, true, 1},
    {"SV_Character5.png", {373, 595}, 1, true, 2},
    {"MV_UseItem_3_1.png", {371, 627}, 1, false, kNoFacePart, LookElement::EyeShadow},
    {"MV_UseItem_4_0.png", {374, 618}, 1, true, kNoFacePart, LookElement::EyeLash},
    {"SV_Character7.png", {373, 668}, 1, true, 3},
    {"MV_UseItem_5_0.png", {374, 438}, 1, true, kNoFacePart, LookElement::Lipstick},
    {"MV_UseItem_2_8.png", {375, 482}, 1, false, kNoFacePart, LookElement::Blush},
    {"MV_Necklace1.png", {381, 220}, 2, false, kNoFacePart, LookElement::Necklace},
    {"MV_Hair1.png", {364, 392}, 2, true, kNoFacePart, LookElement::Hair},
    {"MV_Crown1.png", {382, 856}, 2, false, kNoFacePart, LookElement::Crown},
    {"MV_Earing1.png", {373, 462}, 2, false, kNoFacePart, LookElement::Earing},
    {"MV_SunGlass1.png", {374, 597}, 2, false, kNoFacePart, LookElement::SunGlass},
};

// What the full figure wears, in creation order, all at z 0 under the head.
const PartRow kWear[] = {
    {"DV_Shoes0.png", {377, 54}, 0, true, kNoFacePart, LookElement::Shoes},
    {"DV_Dress0.png", {366, 374}, 0, true, kNoFacePart, LookElement::Dress},
    {"DV_Bag1.png", {523, 610}, 0, false, kNoFacePart, LookElement::Bag},
    {"DV_Bracelet1.png", {221, 538}, 0, false, kNoFacePart, LookElement::Bracelet},
};

// initMaintain's order: the hair, the head's accessories and make-up, then what she wears.
const LookElement kMaintainOrder[] = {
    LookElement::Hair,      LookElement::SunGlass, LookElement::Crown,   LookElement::Earing,
    LookElement::Necklace,  LookElement::Blush,    LookElement::EyeBall, LookElement::EyeLash,
    LookElement::EyeShadow, LookElement::Lipstick, LookElement::Bag,     LookElement::Bracelet,
    LookElement::Shoes,     LookElement::Dress,
};

constexpr Vec2 kCloseUpBody{376, 147};
// Landscape is 768 high: the close-up, from its necklace (down to 140) to its crown (up to 924), is
// drawn at 0.53 with the face in the middle, the necklace clear of the bottom panel (up to 342).
constexpr float kLandscapeCloseUpScale = 0.53f;
constexpr Vec2 kFaceCentre{371, 610}, kLandscapeFaceAt{512, 600};

// The full figure. The body stands at x 380 with its feet at y 50 of the character layer, which is
// raised by 50; the head is the close-up's face drawn at 0.27, its neck line (373, 300) set on the
// body's shoulders (380, 750), a little of her neck showing, whatever the orientation. A full-screen layer
// scales about the centre of the design area, which differs between the orientations, so the head layer's
// position is worked out from that centre rather than fixed.
constexpr Vec2 kLowerBody{380, 400};
constexpr float kHeadScale = 0.27f;
constexpr Vec2 kHeadNeckLine{373, 300}, kBodyShoulders{380, 750};
constexpr Vec2 kPortraitFigureOffset{0, 50};
// Landscape is 768 high: the figure (about 880 tall) is drawn at 0.7, feet just above the black
// band along the bottom and her middle at x 380, so that she shows whole, head and shoes.
constexpr float kLandscapeFigureScale = 0.7f;
constexpr Vec2 kLandscapeFigureOrigin{380 * (1 - kLandscapeFigureScale), 129};

brio::Layer* addFullScreenLayer(brio::Node* parent, const char* name) {
    brio::Ptr<brio::Layer> layer = brio::Layer::create();
    parent->addChild(layer, 0);
    return named(layer.get(), name);
}

} // namespace

Vec2 layerPositionFor(float scale, Vec2 local, Vec2 target) {
    const Vec2 c = screenCenter();
    return {target.x - c.x - scale * (local.x - c.x), target.y - c.y - scale * (local.y - c.y)};
}

const LookElementRow& lookRow(LookElement element) {
    return kLook[size_t(element)];
}

void LookCharacter::create(brio::Layer* scene, Arrangement how) {
    arrangement = how;
    characterLayer = addFullScreenLayer(scene, "characterLayer");

    brio::Node* headParent = characterLayer;
    if (how == Arrangement::CloseUp) {
        if (isLandscape()) {
            characterLayer->setScale(kLandscapeCloseUpScale);
            characterLayer->setPosition(
                layerPositionFor(kLandscapeCloseUpScale, kFaceCentre, kLandscapeFaceAt));
        }
        bodySprite =
            named(createSprite(characterLayer, "SV_Character1.png", kCloseUpBody, 1, 1, 1), "bodySprite");
    } else {
        if (isLandscape()) {
            characterLayer->setScale(kLandscapeFigureScale);
            characterLayer->setPosition(
                layerPositionFor(kLandscapeFigureScale, {0, 0}, kLandscapeFigureOrigin));
        } else {
            characterLayer->setPosition(kPortraitFigureOffset);
        }
        lowerBody = named(createSprite(characterLayer, "DV_bodyLower.png", kLowerBody, 0, 1, 1), "lowerBody");
        for (const PartRow& row : kWear) {
            brio::Sprite* s = createSprite(characterLayer, row.image, row.position, unsigned(row.z), 1, 1);
            elements_[size_t(row.element)] = named(s, lookRow(row.element).member);
            s->setVisible(row.visible);
        }
        headLayer = addFullScreenLayer(characterLayer, "headLayer");
        headLayer->setScale(kHeadScale);
        headLayer->setPosition(layerPositionFor(kHeadScale, kHeadNeckLine, kBodyShoulders));
        headParent = headLayer;
    }

    for (const PartRow& row : kHead) {
        brio::Sprite* s = createSprite(headParent, row.image, row.position, unsigned(row.z), 1, 1);
        if (row.facePart != kNoFacePart) {
            faceParts[size_t(row.facePart)] = named(s, memberName("faceParts", row.facePart));
        } else {
            elements_[size_t(row.element)] = named(s, lookRow(row.element).member);
            s->setVisible(row.visible);
        }
    }
    eyeRestPosition = kHead[1].position;
}

void LookCharacter::initMaintain() {
    for (LookElement element : kMaintainOrder) {
        const int n = *lookRow(element).global;
        if (n > 0 && sprite(element)) apply(element, n, false);
    }
}

void LookCharacter::apply(LookElement element, int n, bool remember) {
    const LookElementRow& entry = lookRow(element);
    if (remember) *entry.global = n;
    brio::Sprite* s = sprite(element);
    if (!s) return;
    s->setVisible(true);
    s->setImage(imageName(entry.imageFormat, n));
}

void LookCharacter::followFinger(brio::Vec2 touchPoint) {
    if (brio::Sprite* lens = sprite(LookElement::EyeBall))
        lens->setPosition(eyeRestPosition + (touchPoint - eyeRestPosition) * 0.05f);
}

void LookCharacter::restEyes() {
    if (brio::Sprite* lens = sprite(LookElement::EyeBall)) lens->setPosition(eyeRestPosition);
}

brio::Vec2 LookCharacter::sceneSpot(brio::Vec2 spot) const {
    const Vec2 portraitOffset = arrangement == Arrangement::FullFigure ? kPortraitFigureOffset : Vec2{};
    return convertPoint(characterLayer, characterLayer->parent(), spot - portraitOffset);
}

void startLookAfterSalon() {
    WhichShoesTouch = WhichBagTouch = WhichEyeShadowTouch = WhichEyeLashTouch = 0;
    WhichBlushTouch = WhichEyeBallTouch = WhichHairTouch = WhichLipstickTouch = 0;
}
