// Level 8, makeup: ten categories on the bottom panel, two at a time (hair, sunglasses, blush,
// crown, eye lens, eye lashes, eye shadow, lipstick, earrings, necklace); the item panel slides in
// from the left with the chosen category's ten items, three at a time. The character is shown
// close up.
#pragma once

#include "styling/StylingScene.h"

class MakeupView : public StylingScene<MakeupView> {
  public:
    MakeupView();
    const char* className() const override { return "MakeupView"; }
};
