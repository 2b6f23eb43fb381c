// Level 4, the leg spa: the hand spa's routine on one leg, its five toe nails and their designs.
#pragma once

#include "nailspa/NailSpaScene.h"

class LegSpa : public NailSpaScene<LegSpa> {
  public:
    LegSpa();
    const char* className() const override { return "LegSpa"; }
};
