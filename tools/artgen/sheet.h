// Her character sheet: the one place that says what she looks like, so that every image of her,
// from the close-up face to the small full figure, is the same person.
//
// Colours: her skin with its outline and shadow, her eyes, her hair in two tones, her brows.
// Proportions: in head heights (chin to crown), the unit each scale sets. The close-ups' face frame
// has a head 502 units high (chin 338, crown 840); the full figure wears that head at 0.27, 136
// units. Body parts (arms, hands with fingers, legs) are drawn here from joint positions, once,
// and each image places them where its layout needs them.
//
// Everything draws in the caller's current user space with y pointing up (the scene and face
// frames); a caller in image space (y down) flips first.
#pragma once

#include "canvas.h"

#include <functional>
#include <vector>

namespace artgen::sheet {

Rgb skin();
Rgb skinLine();  // the outline, a shade darker than the skin
Rgb skinShade(); // soft shadow: creases, knuckles, the ankle
Rgb iris();      // her own eyes (coloured lenses change them on purpose)
Rgb hair();      // chestnut, the colour of every image of her own hair
Rgb hairLight(); // its second, lighter tone along the strands
Rgb brow();

// Face-frame head height; a scale's unit is this times the scale the image is drawn at.
constexpr double kFaceHeadHeight = 502;
// The two scales the levels draw her at: the close-ups (brushing, face spa, salon, make-up; the
// sleeper is the same face at 0.7) and the full figure of the dress-up and the photo shoot.
constexpr double kCloseUp = kFaceHeadHeight;
constexpr double kFigure = kFaceHeadHeight * 0.27;

// Proportions in head heights.
constexpr double kNeckWidth = 0.2;
constexpr double kShoulderWidth = 1.35; // outside edge to outside edge
constexpr double kUpperArm = 1.1, kForearm = 1.0, kHandLength = 0.58;
constexpr double kUpperArmWidth = 0.17, kElbowWidth = 0.14, kWristWidth = 0.11;
constexpr double kThighWidth = 0.42, kKneeWidth = 0.26, kCalfWidth = 0.28, kAnkleWidth = 0.16;

struct P {
    double x = 0, y = 0;
};
P lerp(P a, P b, double t);

// A silhouette from pieces: each is drawn once a little wider in the outline colour, then all
// in skin over it, so that the outline runs only round the outside of the whole shape.
struct Piece {
    std::function<void(cairo_t*)> path; // a closed path
};
using Pieces = std::vector<Piece>;
void silhouette(cairo_t* cr, const Pieces& pieces, double outline, const Rgb& fill = skin(),
                const Rgb& line = skinLine());

// A tapered segment with a round joint at each end: the hull of a circle of radius ra at a and
// one of radius rb at b.
void taperPath(cairo_t* cr, P a, double ra, P b, double rb);
void addTaper(Pieces& out, P a, double ra, P b, double rb);

// A hand from its joints. Fingers index to little, then the thumb; each runs from its base
// knuckle through a middle joint to its tip, and `width` is its width at the base.
struct Finger {
    P base, joint, tip;
    double width;
};
struct Hand {
    P wrist;           // the middle of the wrist
    double wristWidth; // across the wrist
    Finger fingers[5]; // index, middle, ring, little, thumb
};
// A relaxed hand of `length` (wrist to middle fingertip) pointing along `angle` (radians, y up);
// the thumb on the left of the pointing direction when `thumbLeft`, else on the right. `curl`
// bends the fingers towards the palm's side (0 straight, 1 a loose fist).
Hand relaxedHand(P wrist, double angle, double length, bool thumbLeft, double spread = 0.18,
                 double curl = 0.15);
void addHand(Pieces& out, const Hand& h);
// Knuckle creases and, when `nails`, natural nails: drawn over the silhouette.
void handDetails(cairo_t* cr, const Hand& h, double lineWidth, bool nails);

// An arm from the shoulder through the elbow to the wrist, `unit` a head height.
void addArm(Pieces& out, P shoulder, P elbow, P wrist, double unit);
// A leg from the hip through the knee to the ankle, with a calf on its outer side (`outward`
// -1 when the outer side is to the left).
void addLeg(Pieces& out, P hip, P knee, P ankle, double unit, double outward);

// A crease: an open curve in the skin's shadow.
void crease(cairo_t* cr, P a, P c, P b, double width, double alpha = 0.7);

} // namespace artgen::sheet
