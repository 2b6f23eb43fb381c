// The character's face, drawn from one geometry so that every part lines up.
//
// All functions draw in the "face frame": the layer coordinates of the face-spa close-up (y up),
// where the head image "SV_Character2.png" stands at (374, 607). Eyes are at (290, 612) and
// (456, 612), the nose tip at (373, 540), the mouth at (374, 435), the chin at y 338, the top of the
// head at y 840. A part image maps the face frame onto itself with an anchor (the face-frame point
// at the image's centre) and a scale; other scenes place the same images at positions a few units
// away, which the part sizes tolerate.
#pragma once

#include "canvas.h"

namespace artgen {

namespace face {

constexpr double kCx = 373;
constexpr double kEyeLx = 290, kEyeRx = 456, kEyeY = 612;
constexpr double kEyeRxr = 42, kEyeRyr = 25; // eye opening radii
constexpr double kIrisR = 19;
constexpr double kNoseY = 540;
constexpr double kMouthX = 374, kMouthY = 435;
constexpr double kChinY = 338, kTopY = 840;
constexpr double kBrowY = 666;
constexpr double kCheekY = 508, kCheekLx = 282, kCheekRx = 464;

Rgb skin();
Rgb skinLine();

// Sets up the face frame on a canvas: anchor -> image centre, `scale` image units per face unit.
void enterFrame(cairo_t* cr, double W, double H, double ax, double ay, double scale);

void facePath(cairo_t* cr);
void eyePath(cairo_t* cr, double ex, double ey, double rx, double ry);

void drawHead(cairo_t* cr, bool whites, bool eyeHoles);
void drawEars(cairo_t* cr);
void drawNose(cairo_t* cr);
void drawEyeWhites(cairo_t* cr);
void drawIrises(cairo_t* cr, int lensStyle); // 0 natural brown, 1..10 coloured lenses
void drawEyeRing(cairo_t* cr);               // skin around the openings, the lid lines, natural lashes
void drawClosedEyes(cairo_t* cr);
void drawLidLines(cairo_t* cr, double weight);
void drawBrows(cairo_t* cr, double y);
// The brows' centre lines as a path, for what must keep clear of them.
void browPaths(cairo_t* cr, double y);
void drawCheeks(cairo_t* cr, double alpha);
enum class Mouth { Smile, Open, Sleepy, Oh, Puffed };
void drawMouth(cairo_t* cr, Mouth m, const Rgb& lip, bool gloss);
void drawHairCap(cairo_t* cr);
void drawHairBack(cairo_t* cr, const Rgb& hair);
void drawHairdo(cairo_t* cr, int style);
Rgb hairColour(int style);
void drawLashes(cairo_t* cr, int style);
void drawShadow(cairo_t* cr, int style);
void drawBlush(cairo_t* cr, int style);
void drawGlasses(cairo_t* cr, int style);
void drawCrown(cairo_t* cr, int style);
void drawEarrings(cairo_t* cr, int style);
void drawNecklace(cairo_t* cr, int style, double neckY);
Rgb lipstickColour(int style);
void drawBody(cairo_t* cr, const Rgb& top, double bottom = -160);
void drawMask(cairo_t* cr, const Rgb& clay);

} // namespace face

} // namespace artgen
