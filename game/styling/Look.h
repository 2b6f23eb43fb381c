// The look the player puts together in the makeup and dress-up scenes and shows in the photo
// shoot: fourteen elements, each carried between the scenes by one look global (0 = nothing
// chosen, n = item n of that element), and the character those three scenes build from the same
// layered images, as a close-up (makeup) or as a full figure (dress-up, photo shoot).
#pragma once

#include "scenekit/Helpers.h"

#include <brio/node.h>

#include <array>

enum class LookElement {
    Hair,
    SunGlass,
    Blush,
    Crown,
    EyeBall,
    EyeLash,
    EyeShadow,
    Lipstick,
    Earing,
    Necklace,
    Dress,
    Bracelet,
    Bag,
    Shoes,
};
inline constexpr int kLookElements = 14;

struct LookElementRow {
    const char* member;      // the character's sprite member that shows it
    const char* imageFormat; // the image of item n
    int* global;             // the look global that carries the choice between scenes
};
const LookElementRow& lookRow(LookElement element);

// Where a full-screen layer scaled by `scale` (about the centre of the design area, as every
// full-screen layer scales) must stand so that its point `local` lands on `target` of its parent.
brio::Vec2 layerPositionFor(float scale, brio::Vec2 local, brio::Vec2 target);

enum class Arrangement { CloseUp, FullFigure };

// The character of a styling scene: the sprites named as members (`hair`, `eyeBall`, `dress`,
// `faceParts[2]`, ...), in `characterLayer` (and, in the full figure, its `headLayer`).
class LookCharacter {
  public:
    // createCharacter: the arrangement's layers and sprites, `characterLayer` on `scene` at z 0.
    void create(brio::Layer* scene, Arrangement arrangement);
    // initMaintain: every element whose global is above 0 shows that item.
    void initMaintain();
    // Shows item n of an element (made visible, then its image; hair is always visible) and, with
    // `remember`, records it in the element's global.
    void apply(LookElement element, int n, bool remember);
    brio::Sprite* sprite(LookElement element) const { return elements_[size_t(element)]; }

    // The eyes follow the finger: the lens moves a twentieth of the way from its rest towards the
    // touch (scene space, used as it is in the lens's own parent space), and rests when it lifts.
    void followFinger(brio::Vec2 touchPoint);
    // A spot given in the scene's space as the portrait figure stands (sparkles on her), where it
    // falls on this character; the close-up and the portrait figure keep it as it is.
    brio::Vec2 sceneSpot(brio::Vec2 spot) const;
    void restEyes();

    Arrangement arrangement = Arrangement::CloseUp;
    brio::Layer* characterLayer = nullptr;
    brio::Layer* headLayer = nullptr;   // full figure only
    brio::Sprite* bodySprite = nullptr; // close-up only
    brio::Sprite* lowerBody = nullptr;  // full figure only
    std::array<brio::Sprite*, 4> faceParts{};
    brio::Vec2 eyeRestPosition{371, 610};

  private:
    std::array<brio::Sprite*, kLookElements> elements_{};
};
