// Hands, the leg, the back, the arm in bed, the main menu's girls, the full figure with its clothes
// and accessories.
//
// Drawings tied to a scene's layout use a "scene frame" (layer coordinates, y up) with an anchor
// (the scene point at the image's centre), like the face parts: the nails then land on the
// positions where the game puts its nail sprites, the stones on the back, and so on.
#include "face.h"
#include "kinds.h"
#include "shapes.h"
#include "sheet.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace artgen {

namespace {

const Rgb kWhite{1, 1, 1};
Rgb col(const char* n) {
    return parseColour(n);
}

void anchorFrame(Canvas& c) {
    double ax = 0, ay = 0;
    if (!c.recipe->vec("anchor", ax, ay))
        throw RecipeError("needs anchor=x,y (the layer point at the image's centre)");
    face::enterFrame(c.cr, c.w, c.h, ax, ay, c.recipe->num("scale", 1.0));
}

// ---- nails -------------------------------------------------------------------------------------

struct Nail {
    double x, y;   // where the game puts this nail's sprite
    double bx, by; // the finger's base, which gives its direction
    double rx, ry; // nail half-width and half-length
};

// Hand 1 (the right one on screen; hand 2 is the same images mirrored): thumb, index .. little.
constexpr Nail kHandNails[5] = {{399, 553, 480, 660, 19, 23},
                                {532, 344, 540, 560, 16, 21},
                                {586, 315, 592, 575, 16, 22},
                                {648, 338, 642, 565, 15, 21},
                                {725, 403, 690, 545, 13, 17}};
// The leg's toes, little toe to big toe.
constexpr Nail kToeNails[5] = {{75, 425, 84, 480, 10, 11},
                               {141, 387, 146, 460, 11, 12},
                               {194, 375, 196, 460, 12, 13},
                               {249, 370, 250, 460, 13, 14},
                               {319, 378, 326, 470, 21, 22}};

struct NailDesign {
    const char* base;
    const char* accent;
    int pattern; // 0 natural, 1 solid, 2 dots, 3 stripe, 4 star, 5 glitter, 6 heart, 7 tips, 8 fade, 9 bands,
                 // 10 flower
};
constexpr NailDesign kDesigns[11] = {{"blush", "white", 0}, {"coral", "white", 1},  {"pink", "white", 2},
                                     {"teal", "gold", 3},   {"lavender", "sun", 4}, {"gold", "white", 5},
                                     {"cherry", "pink", 6}, {"mint", "white", 7},   {"rose", "sky", 8},
                                     {"plum", "lilac", 9},  {"sky", "white", 10}};

// One nail in its own frame: centre at the origin, the tip towards -y.
void nailShape(cairo_t* cr, double rx, double ry, int design) {
    const NailDesign& d = kDesigns[std::clamp(design, 0, 10)];
    const Rgb base = col(d.base), acc = col(d.accent);
    auto path = [&](cairo_t* c2) {
        cairo_new_sub_path(c2);
        cairo_move_to(c2, -rx, ry * 0.9);
        cairo_line_to(c2, -rx, -ry * 0.3);
        cairo_curve_to(c2, -rx, -ry * 1.1, rx, -ry * 1.1, rx, -ry * 0.3);
        cairo_line_to(c2, rx, ry * 0.9);
        cairo_curve_to(c2, rx * 0.5, ry * 1.05, -rx * 0.5, ry * 1.05, -rx, ry * 0.9);
        cairo_close_path(c2);
    };
    cairo_save(cr);
    cairo_new_path(cr);
    path(cr);
    cairo_clip_preserve(cr);
    if (d.pattern == 8) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, -ry, 0, ry);
        cairo_pattern_add_color_stop_rgb(g, 0, acc.r, acc.g, acc.b);
        cairo_pattern_add_color_stop_rgb(g, 1, base.r, base.g, base.b);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    } else {
        setColour(cr, base);
        cairo_fill(cr);
    }
    const double s = std::min(rx, ry);
    switch (d.pattern) {
    case 0: // natural: a pale free edge at the tip
    case 7:
        cairo_new_path(cr);
        cairo_rectangle(cr, -rx * 2, -ry * 2, rx * 4, ry * 1.35);
        setColour(cr, acc, d.pattern == 0 ? 0.8 : 1);
        cairo_fill(cr);
        break;
    case 2:
        for (int i = 0; i < 5; ++i) {
            cairo_new_path(cr);
            cairo_arc(cr, (i % 2 ? 0.4 : -0.4) * rx, ry * (-0.7 + 0.35 * i), s * 0.18, 0, 2 * M_PI);
            setColour(cr, acc);
            cairo_fill(cr);
        }
        break;
    case 3:
        cairo_new_path(cr);
        cairo_move_to(cr, -rx * 1.2, ry * 0.5);
        cairo_line_to(cr, rx * 1.2, -ry * 0.3);
        strokeRound(cr, acc, s * 0.35);
        break;
    case 4:
        cairo_new_path(cr);
        starPath(cr, 0, 0, s * 0.75, s * 0.3, 5);
        setColour(cr, acc);
        cairo_fill(cr);
        break;
    case 5: {
        Rng rng(77);
        for (int i = 0; i < 12; ++i) {
            cairo_new_path(cr);
            cairo_arc(cr, rng.range(-rx, rx), rng.range(-ry, ry), s * 0.12, 0, 2 * M_PI);
            setColour(cr, acc);
            cairo_fill(cr);
        }
        break;
    }
    case 6:
        cairo_new_path(cr);
        heartPath(cr, 0, 0, s * 1.3);
        setColour(cr, acc);
        cairo_fill(cr);
        break;
    case 9:
        for (int i = -1; i <= 1; ++i) {
            cairo_new_path(cr);
            cairo_move_to(cr, -rx * 1.2, ry * 0.5 * i);
            cairo_line_to(cr, rx * 1.2, ry * 0.5 * i);
            strokeRound(cr, acc, s * 0.2);
        }
        break;
    case 10:
        for (int i = 0; i < 5; ++i) {
            cairo_new_path(cr);
            double a = i * 2 * M_PI / 5;
            cairo_arc(cr, std::cos(a) * s * 0.35, std::sin(a) * s * 0.35, s * 0.25, 0, 2 * M_PI);
            setColour(cr, acc);
            cairo_fill(cr);
        }
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, s * 0.2, 0, 2 * M_PI);
        setColour(cr, col("sun"));
        cairo_fill(cr);
        break;
    default:
        break;
    }
    cairo_new_path(cr);
    ellipsePath(cr, -rx * 0.35, -ry * 0.2, rx * 0.18, ry * 0.4);
    setColour(cr, kWhite, 0.6);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    path(cr);
    strokeRound(cr, darker(base, 0.25), 2);
}

// Places a nail of the table on its finger (the frame is y up, the nail's own frame y down).
void placeNail(cairo_t* cr, const Nail& n, int design, double grow = 1) {
    const double ang = std::atan2(n.y - n.by, n.x - n.bx); // base -> tip
    cairo_save(cr);
    cairo_translate(cr, n.x, n.y);
    // The nail's own -y (its free edge) then points from the finger's base to its tip.
    cairo_rotate(cr, ang + M_PI / 2);
    nailShape(cr, n.rx * grow, n.ry * grow, design);
    cairo_restore(cr);
}

void kindNails(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_save(c.cr);
    anchorFrame(c);
    const bool toes = r.str("limb", "hand") == "foot";
    for (const Nail& n : toes ? kToeNails : kHandNails)
        placeNail(c.cr, n, r.integer("design", 0));
    cairo_restore(c.cr);
}

// A design thumbnail: a fingertip wearing the design.
void kindNailThumb(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    shape(cr, [&](cairo_t* c2) { roundRect(c2, 3, 3, W - 6, H - 6, 20); }, r.colour("fill", "ivory"),
          {3, 0.2, 0.3});
    cairo_save(cr);
    roundRect(cr, 8, 8, W - 16, H - 16, 16);
    cairo_clip(cr);
    shape(cr, [&](cairo_t* c2) { roundRect(c2, W * 0.28, H * 0.12, W * 0.44, H * 1.1, W * 0.22); },
          face::skin(), {3, 0.1, 0});
    cairo_translate(cr, W / 2, H * 0.38);
    cairo_scale(cr, 1, 1);
    nailShape(cr, W * 0.16, H * 0.2, r.integer("design", 1));
    cairo_restore(cr);
}

// ---- the hand, the leg, the back -------------------------------------------------------------------

// The hand spa's hand, hanging fingers down from the forearm, seen from its back: the sheet's
// hand with its fingertips ending just past the nails the game places. The thumb runs down from
// the wrist's inner side, so that with the mirrored second hand the two thumbs only meet at
// their tips; every fingertip stays above the soaking bowl's bottom (layer y 286).
sheet::Hand spaHand() {
    using sheet::P;
    const double widths[5] = {46, 48, 46, 38, 54};
    const int order[5] = {1, 2, 3, 4, 0}; // the sheet's fingers: index .. little, then the thumb
    sheet::Hand h;
    h.wrist = {598, 836};
    h.wristWidth = 214;
    for (int i = 0; i < 5; ++i) {
        const Nail& n = kHandNails[order[i]];
        const bool thumb = order[i] == 0;
        const P base = thumb ? P{492, 760} : P{n.bx, n.by};
        const double ang = std::atan2(n.y - base.y, n.x - base.x);
        const double tipR = widths[i] * 0.4;
        const double reach = n.ry + 2 - tipR;
        const P tip{n.x + std::cos(ang) * reach, n.y + std::sin(ang) * reach};
        h.fingers[i] = {base, sheet::lerp(base, tip, thumb ? 0.5 : 0.55), tip, widths[i]};
    }
    return h;
}

void kindHand(Canvas& c) {
    cairo_t* cr = c.cr;
    cairo_save(cr);
    anchorFrame(c);
    const sheet::Hand h = spaHand();
    sheet::Pieces p;
    sheet::addTaper(p, {598, 820}, 107, {600, 1200}, 112);
    sheet::addHand(p, h);
    sheet::silhouette(cr, p, 2.5);
    sheet::handDetails(cr, h, 2.5, false);
    // The wrist's crease, and the knuckles' soft bumps at the base of the fingers.
    sheet::crease(cr, {520, 860}, {600, 848}, {680, 860}, 2.5, 0.45);
    for (int i = 0; i < 4; ++i) {
        const sheet::Finger& g = h.fingers[i];
        sheet::crease(cr, {g.base.x - 12, g.base.y + 8}, {g.base.x, g.base.y + 14},
                      {g.base.x + 12, g.base.y + 8}, 2.5, 0.45);
    }
    cairo_restore(cr);
}

// The leg spa's leg: her foot seen from above, pointing down to the bottom left, the lower leg
// rising to the top right towards the viewer. The toes point forward, short and rounded, each
// nail on the top of its toe near the tip. The foot and ankle are broad enough to hold where
// the game puts the dirt (a cloud of radius 210 round (409,775)) and the bubbles.
void legOutline(cairo_t* cr) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 52, 442);
    cairo_curve_to(cr, 50, 520, 110, 610, 168, 700);
    cairo_curve_to(cr, 196, 760, 200, 850, 230, 930);
    cairo_curve_to(cr, 262, 1020, 296, 1130, 304, 1290);
    cairo_line_to(cr, 700, 1290);
    cairo_curve_to(cr, 690, 1120, 662, 1000, 652, 900);
    cairo_curve_to(cr, 646, 820, 660, 740, 636, 680);
    cairo_curve_to(cr, 600, 600, 520, 530, 440, 480);
    cairo_curve_to(cr, 400, 455, 366, 430, 350, 404);
    // The front of the foot, where the toes join it.
    cairo_curve_to(cr, 300, 386, 200, 380, 140, 394);
    cairo_curve_to(cr, 100, 404, 70, 420, 52, 442);
    cairo_close_path(cr);
}

void kindLeg(Canvas& c) {
    cairo_t* cr = c.cr;
    cairo_save(cr);
    anchorFrame(c);
    sheet::Pieces p;
    p.push_back({legOutline});
    struct Toe {
        sheet::P root, tip;
        double rRoot, rTip;
    };
    std::vector<Toe> toes;
    for (const Nail& n : kToeNails) {
        const double ang = std::atan2(n.y - n.by, n.x - n.bx); // towards the tip
        const sheet::P d{std::cos(ang), std::sin(ang)};
        const double rTip = n.rx + 4;
        const double reach = n.ry + 3 - rTip;
        toes.push_back({{n.x - d.x * n.ry * 1.6, n.y - d.y * n.ry * 1.6},
                        {n.x + d.x * reach, n.y + d.y * reach},
                        n.rx + 6,
                        rTip});
    }
    for (const Toe& t : toes)
        sheet::addTaper(p, t.root, t.rRoot, t.tip, t.rTip);
    sheet::silhouette(cr, p, 2.5);
    // Where each toe meets the next, and the tendons' soft lines over the top of the foot.
    for (size_t i = 0; i + 1 < toes.size(); ++i) {
        const sheet::P a = toes[i].root, b = toes[i + 1].root;
        const sheet::P m{(a.x + b.x) / 2, (a.y + b.y) / 2};
        sheet::crease(cr, {m.x, m.y - 16}, {m.x, m.y - 2}, {m.x + 2, m.y + 12}, 2.5, 0.5);
    }
    for (int k = 0; k < 3; ++k)
        sheet::crease(cr, {200.0 + k * 55, 470.0 - k * 8}, {260.0 + k * 60, 560},
                      {330.0 + k * 60, 640.0 + k * 10}, 3, 0.25);
    // The ankle bone on the outer side, a soft shade rather than a line.
    cairo_save(cr);
    cairo_new_path(cr);
    legOutline(cr);
    cairo_clip(cr);
    softSpot(cr, 236, 900, 46, sheet::skinShade(), 0.35);
    cairo_restore(cr);
    // A rolled-up trouser leg where the image ends.
    shape(cr, [](cairo_t* c2) { roundRect(c2, 284, 1170, 436, 130, 30); }, col("sky"), {3, 0.3, 0.2});
    cairo_restore(cr);
}

// The back spa: she lies on her front, seen from above. Her spine runs at x 423, under the stones'
// places; the back is wide enough for every wax and pimple spot the game puts on it, the arms lie
// along her sides outside them, and a neck rises from the shoulders to the back of her head, her
// hair tied up in a bun.
void backOutline(cairo_t* cr) {
    constexpr double X = 423;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, X - 46, 694);
    cairo_curve_to(cr, X - 90, 676, X - 180, 660, X - 206, 612);
    cairo_curve_to(cr, X - 216, 580, X - 196, 520, X - 184, 470);
    cairo_curve_to(cr, X - 172, 420, X - 170, 370, X - 174, 330);
    cairo_curve_to(cr, X - 180, 280, X - 192, 200, X - 194, 100);
    cairo_line_to(cr, X + 194, 100);
    cairo_curve_to(cr, X + 192, 200, X + 180, 280, X + 174, 330);
    cairo_curve_to(cr, X + 170, 370, X + 172, 420, X + 184, 470);
    cairo_curve_to(cr, X + 196, 520, X + 216, 580, X + 206, 612);
    cairo_curve_to(cr, X + 180, 660, X + 90, 676, X + 46, 694);
    cairo_close_path(cr);
}

void kindBackBody(Canvas& c) {
    cairo_t* cr = c.cr;
    cairo_save(cr);
    anchorFrame(c);
    using sheet::P;
    constexpr double X = 423, unit = 300;
    sheet::Pieces p;
    for (int side = -1; side <= 1; side += 2) {
        const P shoulder{X + side * 196, 618}, elbow{X + side * 228, 430}, wrist{X + side * 222, 262};
        sheet::addArm(p, shoulder, elbow, wrist, unit);
        sheet::addHand(p,
                       sheet::relaxedHand(wrist, -M_PI / 2, sheet::kHandLength * unit, side > 0, 0.1, 0.2));
    }
    p.push_back({backOutline});
    sheet::addTaper(p, {X, 670}, 50, {X, 770}, 46);
    sheet::silhouette(cr, p, 2.5);
    // The spine and the shoulder blades, softly.
    sheet::crease(cr, {X, 640}, {X + 2, 400}, {X, 130}, 3, 0.4);
    for (int side = -1; side <= 1; side += 2)
        sheet::crease(cr, {X + side * 70, 610}, {X + side * 120, 570}, {X + side * 112, 500}, 3, 0.4);
    // The back of her head: her own hair, combed up into a bun, in its two tones.
    const Rgb hair = sheet::hair(), light = sheet::hairLight();
    shape(cr, [=](cairo_t* c2) { ellipsePath(c2, X, 835, 122, 112); }, hair, {3, 0.25, 0.15});
    cairo_save(cr);
    cairo_new_path(cr);
    ellipsePath(cr, X, 835, 120, 110);
    cairo_clip(cr);
    for (int k = -5; k <= 5; ++k) {
        cairo_new_path(cr);
        cairo_move_to(cr, X + k * 26, 720);
        cairo_curve_to(cr, X + k * 30, 800, X + k * 16, 880, X + k * 4, 950);
        strokeRound(cr, k % 2 ? light : darker(hair, 0.18), 4, 0.6);
    }
    cairo_restore(cr);
    shape(cr, [=](cairo_t* c2) { ellipsePath(c2, X, 958, 62, 44); }, hair, {3, 0.3, 0.2});
    for (int k = -2; k <= 2; ++k) {
        cairo_new_path(cr);
        cairo_arc(cr, X + k * 8, 958, 30 + std::abs(k) * 4, M_PI * 0.15, M_PI * 0.85);
        strokeRound(cr, light, 3, 0.6);
    }
    shape(cr, [=](cairo_t* c2) { roundRect(c2, X - 40, 916, 80, 14, 7); }, col("pink"), {2, 0.3, 0});
    cairo_restore(cr);
}

// The sleeper's arm, drawn in the scene's own coordinates for the pose it ends in: the sprite
// turned by `rotation` (degrees, clockwise) about `pivot`, which lies at `anchor` (fractions of
// the image, from its lower left). It rises from her shoulder to a hand stretched up by her face;
// while the sprite lies flat under the quilt (turned -90, stirring to -85) all of it stays below
// the hem, so the hand keeps close to the pivot line.
void kindArm(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    double px = 0, py = 0, ax = 0, ay = 0;
    if (!r.vec("pivot", px, py) || !r.vec("anchor", ax, ay))
        throw RecipeError("an arm needs pivot=x,y (scene) and anchor=u,v (image fractions)");
    const double turn = r.num("rotation", 0) * M_PI / 180;
    cairo_save(cr);
    // Image pixels from scene points: into the sprite's frame (y up, origin at its anchor), then
    // undo its turn about the pivot.
    cairo_translate(cr, ax * c.w, (1 - ay) * c.h);
    cairo_scale(cr, 1, -1);
    cairo_rotate(cr, turn);
    cairo_translate(cr, -px, -py);
    using sheet::P;
    // Her shoulder on the sleeper's body (scale 0.7), an elbow out to the side, the hand up.
    const double unit = sheet::kCloseUp * 0.7;
    const P shoulder{560, 612}, elbow{642, 722}, wrist{574, 822};
    const sheet::Hand hand = sheet::relaxedHand(wrist, 1.95, sheet::kHandLength * unit, true, 0.16, 0.2);
    sheet::Pieces pieces;
    sheet::addArm(pieces, shoulder, elbow, wrist, unit);
    sheet::addHand(pieces, hand);
    sheet::silhouette(cr, pieces, 2.2);
    sheet::handDetails(cr, hand, 2.5, false);
    sheet::crease(cr, {elbow.x - 14, elbow.y + 14}, {elbow.x + 4, elbow.y + 4}, {elbow.x + 8, elbow.y - 14},
                  2.5, 0.5);
    cairo_restore(cr);
}

// ---- the main menu's girls -----------------------------------------------------------------------

void portrait(cairo_t* cr, double px, double py, double s, int hair, const Rgb& top, int lens,
              double bottom) {
    cairo_save(cr);
    cairo_translate(cr, px, py);
    cairo_scale(cr, s, -s);
    cairo_translate(cr, -face::kCx, -600);
    // The body runs on down to the image's bottom, so that nobody ends in mid-air.
    face::drawBody(cr, top, 600 - (bottom - py) / s - 10);
    face::drawHead(cr, true, false);
    face::drawIrises(cr, lens);
    face::drawEyeRing(cr);
    face::drawCheeks(cr, 0.7);
    face::drawBrows(cr, face::kBrowY);
    face::drawMouth(cr, face::Mouth::Smile, face::lipstickColour(1), true);
    face::drawHairdo(cr, hair);
    cairo_restore(cr);
}

// Three friends; in portrait the Play button lands on the right one's shoulder (image 603, 427
// from the top), under her face, and the title over their bodies.
void kindGirls(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    softSpot(cr, W / 2, H * 0.35, W * 0.55, kWhite, 0.45);
    portrait(cr, W * 0.2, H * 0.33, 0.4, 2, col("mint"), 1, H);
    portrait(cr, W * 0.8, H * 0.33, 0.4, 9, col("sky"), 2, H);
    portrait(cr, W * 0.5, H * 0.27, 0.5, 1, col("pink"), 0, H);
}

// ---- the full figure and what she wears ------------------------------------------------------------
//
// Figure frame: the dress-up character layer (y up); she stands at x 380 with her feet at y 50.
// Her head is the close-up's at 0.27 (a head 136 high, chin at 760), so the body follows the
// sheet's proportions at that unit: shoulders at 722, waist at 560, hips at 470, knees at 265,
// ankles at 80. Her left hand (on the screen's left) rests on her waist, its elbow out, the
// bracelet on its wrist; her right forearm is raised with the bag's handle over it. Both hands
// stay at or above the waist, clear of the widest skirt, which is drawn over the body.

namespace fig {
constexpr double kUnit = sheet::kFigure;
constexpr sheet::P kShoulderL{316, 722}, kElbowL{206, 640}, kWristL{290, 590};
constexpr sheet::P kShoulderR{444, 722}, kElbowR{528, 600}, kWristR{548, 702};
constexpr sheet::P kHipL{346, 462}, kKneeL{347, 266}, kAnkleL{345, 84};
constexpr sheet::P kHipR{414, 462}, kKneeR{413, 266}, kAnkleR{414, 84};
// The left hand rests on her waist, pointing in and down; the right one is raised.
constexpr double kHandAngleL = -0.5, kHandAngleR = M_PI - 1.95;
// Where the bag's handle lies over the right forearm.
constexpr sheet::P kBagHook = {537, 640};

sheet::Hand hand(bool left) {
    return sheet::relaxedHand(left ? kWristL : kWristR, left ? kHandAngleL : kHandAngleR,
                              sheet::kHandLength * kUnit * 0.92, true, 0.1, 0.3);
}

// The torso from the shoulders to the crotch, grown by `grow` for what she wears over it.
void torsoPath(cairo_t* cr, double grow) {
    const double g = grow;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 380, 742 + g);
    cairo_curve_to(cr, 352, 742 + g, 318 - g, 740 + g, 308 - g, 724);
    cairo_curve_to(cr, 304 - g, 700, 322 - g, 660, 324 - g, 630);
    cairo_curve_to(cr, 326 - g, 600, 334 - g, 580, 334 - g, 560);
    cairo_curve_to(cr, 332 - g, 530, 312 - g, 500, 314 - g, 462);
    cairo_curve_to(cr, 316 - g, 440, 340, 426 - g, 380, 424 - g);
    cairo_curve_to(cr, 420, 426 - g, 444 + g, 440, 446 + g, 462);
    cairo_curve_to(cr, 448 + g, 500, 428 + g, 530, 426 + g, 560);
    cairo_curve_to(cr, 426 + g, 580, 434 + g, 600, 436 + g, 630);
    cairo_curve_to(cr, 438 + g, 660, 456 + g, 700, 452 + g, 724);
    cairo_curve_to(cr, 442 + g, 740 + g, 408, 742 + g, 380, 742 + g);
    cairo_close_path(cr);
}
} // namespace fig

void kindFigure(Canvas& c) {
    cairo_t* cr = c.cr;
    cairo_save(cr);
    anchorFrame(c);
    using sheet::P;
    const double u = fig::kUnit;
    sheet::Pieces p;
    sheet::addLeg(p, fig::kHipL, fig::kKneeL, fig::kAnkleL, u, -1);
    sheet::addLeg(p, fig::kHipR, fig::kKneeR, fig::kAnkleR, u, 1);
    // Feet seen from the front, toes forward: mostly inside the shoes.
    for (const P& a : {fig::kAnkleL, fig::kAnkleR})
        p.push_back({[a](cairo_t* c2) { ellipsePath(c2, a.x, a.y - 34, 17, 40); }});
    sheet::addArm(p, fig::kShoulderL, fig::kElbowL, fig::kWristL, u);
    sheet::addArm(p, fig::kShoulderR, fig::kElbowR, fig::kWristR, u);
    const sheet::Hand hl = fig::hand(true), hr = fig::hand(false);
    sheet::addHand(p, hl);
    sheet::addHand(p, hr);
    p.push_back({[](cairo_t* c2) { fig::torsoPath(c2, 0); }});
    // The neck, up under the chin (760) where the head's image covers its top.
    sheet::addTaper(p, {380, 730}, sheet::kNeckWidth * u * 0.55, {380, 800}, sheet::kNeckWidth * u * 0.5);
    sheet::silhouette(cr, p, 2.2);
    // The hand on her waist shows its back, the raised one its palm.
    sheet::handDetails(cr, hl, 1.2, true);
    sheet::handDetails(cr, hr, 1.2, false);
    // Knees and elbows, lightly.
    for (const P& k : {fig::kKneeL, fig::kKneeR})
        sheet::crease(cr, {k.x - 9, k.y + 4}, {k.x, k.y - 4}, {k.x + 9, k.y + 4}, 1.6, 0.6);
    // A plain white leotard so that she is dressed under any dress: the torso's own outline, its
    // top below the lowest neckline of the dresses (y 700).
    cairo_save(cr);
    cairo_new_path(cr);
    fig::torsoPath(cr, 0.5);
    cairo_clip(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 290, 690);
    cairo_curve_to(cr, 350, 672, 410, 672, 470, 690);
    cairo_line_to(cr, 470, 400);
    cairo_line_to(cr, 290, 400);
    cairo_close_path(cr);
    setColour(cr, kWhite);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 290, 690);
    cairo_curve_to(cr, 350, 672, 410, 672, 470, 690);
    strokeRound(cr, col("silver"), 2);
    cairo_restore(cr);
    cairo_new_path(cr);
    fig::torsoPath(cr, 0.5);
    strokeRound(cr, face::skinLine(), 1.5, 0.8);
    cairo_restore(cr);
}

struct DressLook {
    const char* fill;
    const char* accent;
    double hem;   // y of the hem
    double flare; // half-width at the hem
    int pattern;  // 0 plain, 1 dots, 2 stars, 3 stripes, 4 sparkles
};
constexpr DressLook kDresses[11] = {
    {"lilac", "white", 430, 95, 0}, {"rose", "gold", 300, 150, 0},  {"sky", "white", 70, 230, 4},
    {"coral", "ink", 420, 110, 0},  {"teal", "gold", 70, 150, 2},   {"lemon", "leaf", 280, 140, 1},
    {"pink", "white", 200, 190, 3}, {"grape", "gold", 250, 120, 4}, {"mint", "white", 300, 160, 1},
    {"berry", "gold", 90, 200, 4},  {"peach", "rose", 260, 180, 3}};

void drawDress(cairo_t* cr, int style) {
    const DressLook& d = kDresses[std::clamp(style, 0, 10)];
    const Rgb fill = col(d.fill), acc = col(d.accent);
    if (style == 0) {
        // Everyday clothes: a tee and shorts, cut a little wider than her torso and hips so that
        // no skin outline shows beside them.
        const Rgb shorts = col("sky");
        shape(cr,
              [](cairo_t* c2) {
                  cairo_new_sub_path(c2);
                  cairo_move_to(c2, 310, 500);
                  cairo_line_to(c2, 450, 500);
                  cairo_curve_to(c2, 456, 460, 460, 420, 456, 384);
                  cairo_line_to(c2, 386, 380);
                  cairo_line_to(c2, 380, 418);
                  cairo_line_to(c2, 374, 380);
                  cairo_line_to(c2, 304, 384);
                  cairo_curve_to(c2, 300, 420, 304, 460, 310, 500);
                  cairo_close_path(c2);
              },
              shorts, {3, 0.3, 0.2});
        for (const auto& [s0, e0] :
             {std::pair{fig::kShoulderL, fig::kElbowL}, {fig::kShoulderR, fig::kElbowR}}) {
            const sheet::P a0 = s0, b0 = sheet::lerp(s0, e0, 0.42);
            const double r = sheet::kUpperArmWidth * fig::kUnit * 0.5 + 5;
            shape(cr, [&](cairo_t* c2) { sheet::taperPath(c2, a0, r + 2, b0, r); }, fill, {3, 0.3, 0.2});
        }
        // The tee's body ends at the hips, over the shorts' waistband.
        constexpr double kHem = 474;
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, 250, kHem, 260, 320);
        cairo_clip(cr);
        shape(cr, [](cairo_t* c2) { fig::torsoPath(c2, 5); }, fill, {3, 0.3, 0.25});
        cairo_restore(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, 310, kHem + 1.5);
        cairo_line_to(cr, 450, kHem + 1.5);
        strokeRound(cr, darker(fill), 3);
        cairo_new_path(cr);
        cairo_move_to(cr, 356, 742);
        cairo_curve_to(cr, 366, 722, 394, 722, 404, 742);
        strokeRound(cr, darker(fill, 0.25), 3);
        cairo_new_path(cr);
        cairo_move_to(cr, 380, 470);
        cairo_line_to(cr, 380, 430);
        strokeRound(cr, darker(shorts, 0.3), 3);
        return;
    }
    auto path = [&](cairo_t* c2) {
        cairo_new_sub_path(c2);
        // The one-shoulder dress and the straight bodice of the strappy one start lower.
        const bool low = style == 7 || style == 5;
        cairo_move_to(c2, low ? 320 : 302, low ? 700 : 742);
        if (style == 5) {
            cairo_line_to(c2, 440, 700);
        } else {
            cairo_curve_to(c2, 350, 715, 410, 715, 458, 742);
        }
        cairo_curve_to(c2, 446, 650, 436, 600, 436, 560);
        cairo_curve_to(c2, 380 + d.flare * 0.7, 480, 380 + d.flare, d.hem + 120, 380 + d.flare, d.hem);
        for (int k = 0; k <= 6; ++k) {
            double x = 380 + d.flare - 2 * d.flare * k / 6.0;
            cairo_line_to(c2, x, d.hem + (k % 2 ? -10 : 0) * (style == 10 || style == 6 ? 1 : 0));
        }
        cairo_curve_to(c2, 380 - d.flare, d.hem + 120, 380 - d.flare * 0.7, 480, 324, 560);
        cairo_curve_to(c2, 324, 600, 314, 650, low ? 320 : 302, low ? 700 : 742);
        cairo_close_path(c2);
    };
    shape(cr, path, fill, {3, 0.35, 0.25});
    cairo_save(cr);
    cairo_new_path(cr);
    path(cr);
    cairo_clip(cr);
    Rng rng(uint32_t(style) * 131);
    if (d.pattern == 1)
        for (int k = 0; k < 40; ++k) {
            cairo_new_path(cr);
            cairo_arc(cr, rng.range(150, 610), rng.range(d.hem, 740), 8, 0, 2 * M_PI);
            setColour(cr, acc, 0.85);
            cairo_fill(cr);
        }
    if (d.pattern == 2 || d.pattern == 4)
        for (int k = 0; k < 30; ++k) {
            cairo_new_path(cr);
            cairo_save(cr);
            cairo_scale(cr, 1, -1);
            starPath(cr, rng.range(150, 610), -rng.range(d.hem, 740), d.pattern == 2 ? 12 : 7,
                     d.pattern == 2 ? 5 : 2.5, d.pattern == 2 ? 5 : 4);
            cairo_restore(cr);
            setColour(cr, d.pattern == 2 ? acc : kWhite, 0.9);
            cairo_fill(cr);
        }
    if (d.pattern == 3)
        for (double y = d.hem + 20; y < 740; y += 60) {
            cairo_new_path(cr);
            cairo_rectangle(cr, 100, y, 560, 18);
            setColour(cr, acc, 0.6);
            cairo_fill(cr);
        }
    cairo_restore(cr);
    // A sash at the waist.
    shape(cr, [](cairo_t* c2) { roundRect(c2, 322, 548, 116, 22, 10); }, acc, {2, 0.4, 0.3});
    if (style == 5)
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, 380 + side * 50, 700);
            cairo_line_to(cr, 380 + side * 62, 745);
            strokeRound(cr, acc, 6);
        }
}

void drawShoes(cairo_t* cr, int style) {
    // Seen from the front: a rounded toe box on a sole, the foot showing in the opening (pumps),
    // laced up (sneakers, style 0) or with a shaft to the calf (boots).
    const char* fills[] = {"white",  "rose",  "gold",  "ink",  "sky", "berry",
                           "silver", "coral", "lilac", "leaf", "plum"};
    const int s = std::clamp(style, 0, 10);
    const Rgb f = col(fills[s]), sole = s == 3 ? col("slate") : darker(f, 0.35);
    const bool boot = s == 4 || s == 9, sneaker = s == 0;
    for (int side = 0; side < 2; ++side) {
        const double x = side ? 414 : 343;
        if (boot) shape(cr, [&](cairo_t* c2) { roundRect(c2, x - 25, 44, 50, 64, 12); }, f, {3, 0.35, 0.3});
        shape(cr, [&](cairo_t* c2) { roundRect(c2, x - 30, 6, 60, 12, 6); }, sole, {2, 0.2, 0});
        shape(cr,
              [&](cairo_t* c2) {
                  cairo_new_sub_path(c2);
                  cairo_move_to(c2, x - 29, 14);
                  cairo_curve_to(c2, x - 32, 46, x - 24, sneaker ? 76 : 66, x, sneaker ? 78 : 68);
                  cairo_curve_to(c2, x + 24, sneaker ? 76 : 66, x + 32, 46, x + 29, 14);
                  cairo_close_path(c2);
              },
              f, {3, 0.4, 0.4});
        if (sneaker) {
            for (int k = 0; k < 3; ++k) {
                cairo_new_path(cr);
                cairo_move_to(cr, x - 12, 40 + k * 11);
                cairo_line_to(cr, x + 12, 46 + k * 11);
                cairo_move_to(cr, x + 12, 40 + k * 11);
                cairo_line_to(cr, x - 12, 46 + k * 11);
                strokeRound(cr, col("sky"), 2.5);
            }
        } else if (!boot) {
            shape(cr, [&](cairo_t* c2) { ellipsePath(c2, x, 56, 17, 10); }, face::skin(), {2, 0.05, 0});
        }
        if (s == 6 || s == 2 || s == 8)
            shape(cr, [&](cairo_t* c2) { ellipsePath(c2, x, 40, 8, 8); }, s == 8 ? col("pink") : col("sun"),
                  {1.5, 0.4, 0.4});
        if (s % 2 == 1 && !boot) {
            cairo_new_path(cr);
            cairo_move_to(cr, x - 22, 64);
            cairo_line_to(cr, x + 22, 64);
            strokeRound(cr, darker(f, 0.2), 4);
        }
    }
}

void drawBag(cairo_t* cr, int style) {
    const char* fills[] = {"rose", "rose",  "gold",  "sky", "berry", "mint",
                           "ink",  "coral", "lilac", "tan", "teal"};
    const Rgb f = col(fills[std::clamp(style, 0, 10)]);
    // Its handle's arch lies over the raised right forearm; the bag hangs below it.
    const double cx = fig::kBagHook.x - 6, top = fig::kBagHook.y - 38;
    cairo_new_path(cr);
    cairo_arc(cr, cx, top, 36, M_PI * 0.02, M_PI * 0.98);
    strokeRound(cr, darker(f, 0.3), 7);
    auto body = [&](cairo_t* c2) {
        if (style % 3 == 1)
            roundRect(c2, cx - 44, top - 72, 88, 74, 16);
        else if (style % 3 == 2)
            ellipsePath(c2, cx, top - 36, 50, 38);
        else {
            cairo_new_sub_path(c2);
            cairo_move_to(c2, cx - 40, top + 2);
            cairo_line_to(c2, cx + 40, top + 2);
            cairo_line_to(c2, cx + 50, top - 70);
            cairo_line_to(c2, cx - 50, top - 70);
            cairo_close_path(c2);
        }
    };
    shape(cr, body, f, {3, 0.35, 0.35});
    shape(cr, [&](cairo_t* c2) { roundRect(c2, cx - 10, top - 26, 20, 14, 4); }, col("gold"), {1.5, 0.4, 0});
}

// Round the left wrist, across the forearm just before the hand.
constexpr sheet::P kBraceletAt = {fig::kElbowL.x + (fig::kWristL.x - fig::kElbowL.x) * 0.86,
                                  fig::kElbowL.y + (fig::kWristL.y - fig::kElbowL.y) * 0.86};

void drawBracelet(cairo_t* cr, int style) {
    const char* fills[] = {"gold", "gold",  "silver", "rose", "teal", "pink",
                           "sun",  "grape", "sky",    "leaf", "berry"};
    const Rgb f = col(fills[std::clamp(style, 0, 10)]);
    cairo_save(cr);
    cairo_translate(cr, kBraceletAt.x, kBraceletAt.y);
    cairo_rotate(cr, std::atan2(fig::kWristL.y - fig::kElbowL.y, fig::kWristL.x - fig::kElbowL.x));
    const double rx = 5, ry = 12.5;
    cairo_new_path(cr);
    ellipsePath(cr, 0, 0, rx, ry);
    strokeRound(cr, darker(f, 0.25), 7);
    cairo_new_path(cr);
    ellipsePath(cr, 0, 0, rx, ry);
    strokeRound(cr, f, 4.5);
    for (int k = 0; k < 5; ++k) {
        double a = M_PI * (-0.4 + 0.2 * k);
        shape(cr, [&](cairo_t* c2) { ellipsePath(c2, rx * std::cos(a), ry * std::sin(a), 2.8, 2.8); },
              style % 2 ? kWhite : col("rose"), {1, 0.3, 0.3});
    }
    cairo_restore(cr);
}

void kindWear(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_save(c.cr);
    anchorFrame(c);
    const std::string item = r.str("item");
    const int style = r.integer("style", 0);
    if (item == "dress")
        drawDress(c.cr, style);
    else if (item == "shoes")
        drawShoes(c.cr, style);
    else if (item == "bag")
        drawBag(c.cr, style);
    else if (item == "bracelet")
        drawBracelet(c.cr, style);
    else {
        cairo_restore(c.cr);
        throw RecipeError("unknown wear item '" + item + "'");
    }
    cairo_restore(c.cr);
}

// A dress-up panel tile: the item, drawn by the same function as the item itself.
void kindWearThumb(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    shape(cr, [&](cairo_t* c2) { roundRect(c2, 3, 3, W - 6, H - 6, 22); }, r.colour("fill", "ivory"),
          {3, 0.2, 0.3});
    const int cat = r.integer("category"), item = r.integer("item");
    struct Region {
        double x0, y0, x1, y1;
    } g;
    switch (cat) {
    case 2:
        g = {150, 60, 610, 760};
        break;
    case 3:
        g = {kBraceletAt.x - 22, kBraceletAt.y - 14, kBraceletAt.x + 22, kBraceletAt.y + 14};
        break;
    case 4:
        g = {fig::kBagHook.x - 66, fig::kBagHook.y - 116, fig::kBagHook.x + 54, fig::kBagHook.y + 4};
        break;
    case 5:
        g = {300, 0, 460, 110};
        break;
    default:
        throw RecipeError("dress-up category must be 2..5");
    }
    const double m = 10, tw = W - 2 * m, th = H - 2 * m;
    const double s = std::min(tw / (g.x1 - g.x0), th / (g.y1 - g.y0));
    cairo_save(cr);
    roundRect(cr, m, m, tw, th, 16);
    cairo_clip(cr);
    face::enterFrame(cr, W, H, (g.x0 + g.x1) / 2, (g.y0 + g.y1) / 2, s);
    if (cat == 2) drawDress(cr, item);
    if (cat == 3) drawBracelet(cr, item);
    if (cat == 4) drawBag(cr, item);
    if (cat == 5) drawShoes(cr, item);
    cairo_restore(cr);
}

} // namespace

void registerFigureKinds(KindTable& t) {
    t["nails"] = kindNails;
    t["nailthumb"] = kindNailThumb;
    t["hand"] = kindHand;
    t["leg"] = kindLeg;
    t["backbody"] = kindBackBody;
    t["arm"] = kindArm;
    t["girls"] = kindGirls;
    t["figure"] = kindFigure;
    t["wear"] = kindWear;
    t["wearthumb"] = kindWearThumb;
}

} // namespace artgen
