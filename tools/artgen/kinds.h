// The drawing kinds of the catalogue: each draws one image from its recipe onto a cleared canvas.
#pragma once

#include "canvas.h"

#include <map>
#include <string>

namespace artgen {

using DrawFn = void (*)(Canvas&);
using KindTable = std::map<std::string, DrawFn>;

void registerUiKinds(KindTable& t);        // backgrounds, buttons, panels, cards, labels, host images
void registerFxKinds(KindTable& t);        // bubbles, drops, foam, stars, particle textures, stamps
void registerToolKinds(KindTable& t);      // the labelled tools and panel items
void registerFaceKinds(KindTable& t);      // the character's face and head parts, hair, make-up
void registerFigureKinds(KindTable& t);    // hands, leg, back, full figure, clothes, accessories
void registerHairSalonKinds(KindTable& t); // the salon's strands, dye bottle and strand page
void registerPropKinds(KindTable& t);      // quilt, towel, alarm clock, soaking bowl

const KindTable& kinds();

} // namespace artgen
