// Level 3, the hand spa: both hands washed, soaked and their ten nails cleaned, then a nail design.
#pragma once

#include "nailspa/NailSpaScene.h"

class HandSpa : public NailSpaScene<HandSpa> {
  public:
    HandSpa();
    const char* className() const override { return "HandSpa"; }
};
