// Level 9, dress-up: five categories on the left, two at a time (hair, dress, bracelet, bag,
// shoes); the item panel slides in from the right with the chosen category's ten items, dresses
// two to a page and the others three. The hair items and their locks are the makeup scene's. The
// character is shown as a full figure.
#pragma once

#include "styling/StylingScene.h"

class DressupView : public StylingScene<DressupView> {
  public:
    DressupView();
    const char* className() const override { return "DressupView"; }
};
