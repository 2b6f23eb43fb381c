#include "nailspa/LegSpa.h"

using brio::Vec2;

namespace {

const NailSpaLayout kLeg{
    .limbLayerName = "legLayer",
    .limbName = "leg",
    .limbs = {{"LS_leg.png",
               {385, 796},
               "LS_dust.png",
               {394, 785},
               {196, 419},
               {{{75, 425}, {141, 387}, {194, 375}, {249, 370}, {319, 378}}},
               false}},
    .dirtyNailFormat = "LS_DirtyNail%d.png",
    .overlayFormat = "LS_UsedNail%d.png",
    .bubblePoints = {{476, 566},
                     {345, 787},
                     {435, 796},
                     {523, 790},
                     {596, 758},
                     {541, 694},
                     {455, 713},
                     {374, 693},
                     {318, 706},
                     {298, 613},
                     {375, 632},
                     {450, 627},
                     {509, 619},
                     {271, 547},
                     {349, 552},
                     {393, 523},
                     {453, 520}},
    // In landscape the leg is scaled to 0.7 about its lowest toe (y 321), which stays above the
    // raised panel (its top at 272): the foot, the ankle and the shin up to the knee show, and the
    // top bubbles stay below the top edge. The toes still hang in the bowl (y 262..722).
    .landscape = {.scale = 0.7f, .from = {385, 321}, .to = {513, 290}},
    // The toes all lie left of the finger's reach: the cleaner is never mirrored.
    .reappear = 0.49f,
    .showerSoundEvery = rubInterval::kShower,
    // Designs 3, 4, 6 and 8 wait for a video; the hand spa's locks are separate.
    .locks = {.keyFormat = lockedSceneKeys(LockedScene::LegSpa).keyFormat, .lockedItems = {3, 4, 6, 8}},
};

} // namespace

LegSpa::LegSpa() : NailSpaScene({.level = 4, .touchDelay = 2.0f, .touchScope = TouchScope::Listener}, kLeg) {}
