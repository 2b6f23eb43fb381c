#include "nailspa/HandSpa.h"

using brio::Vec2;

namespace {

// The second hand is the first one mirrored about x 383.
const NailSpaLayout kHands{
    .limbLayerName = "handLayers",
    .limbName = "hands",
    .limbs =
        {
            {"HS_hand.png",
             {564, 730},
             "HS_dust.png",
             {603, 755},
             {565, 446},
             {{{399, 553}, {532, 344}, {586, 315}, {648, 338}, {725, 403}}},
             false},
            {"HS_hand.png",
             {202, 730},
             "HS_dust.png",
             {159, 772},
             {200, 447},
             {{{368, 548}, {235, 347}, {179, 316}, {114, 340}, {40, 400}}},
             true},
        },
    .dirtyNailFormat = "HS_DirtyNail%d.png",
    .overlayFormat = "HS_UsedNail%d.png",
    // The top two stay whole below the landscape screen's top edge (the hands move 20 down there).
    .bubblePoints = {{590, 748},
                     {652, 740},
                     {551, 685},
                     {656, 671},
                     {579, 594},
                     {659, 587},
                     {109, 721},
                     {185, 711},
                     {102, 637},
                     {195, 627},
                     {111, 571},
                     {190, 561}},
    .cleanerMirrorAbove = 300,
    .reappear = 0.5f,
    .showerSoundEvery = 0,
    // Designs 2, 5, 7 and 9 wait for a video.
    .locks = {.keyFormat = lockedSceneKeys(LockedScene::HandSpa).keyFormat, .lockedItems = {2, 5, 7, 9}},
};

} // namespace

// Two limbs of five nails make the 10 picks after which the base scene ends the cleaning step.
HandSpa::HandSpa()
    : NailSpaScene({.level = 3, .touchDelay = 2.0f, .touchScope = TouchScope::Listener}, kHands) {}
