// Hands, the leg, the back, the arm in bed, the main menu's girls, the full figure with its clothes
// and accessories.
//
// Drawings tied to a scene's layout use a "scene frame" (layer coordinates, y up) with an anchor
// (the scene point at the image's centre), like the face parts: the nails then land on the
// positions where the game puts its nail sprites, the stones on the back, and so on.
#include "face.h"
#include "kinds.h"
#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace artgen {

namespace {

const Rgb kWhite{1, 1, 1};
Rgb col(const char* n) {
    return parseColour(n);
}

void stroke(cairo_t* cr, const Rgb& c, double w, double a = 1) {
    setColour(cr, c, a);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void anchorFrame(Canvas& c) {
    double ax = 0, ay = 0;
    if (!c.recipe->vec("anchor", ax, ay))
        throw RecipeError("needs anchor=x,y (the layer point at the image's centre)");
    face::enterFrame(c.cr, c.w, c.h, ax, ay, c.recipe->num("scale", 1.0));
}

// A limb drawn as one silhouette: every piece first in the outline colour a little wider, then in
// skin, so that the outline runs only round the outside.
struct Piece {
    std::function<void(cairo_t*)> path; // a closed path, or an open one to be stroked
    double strokeWidth;                 // 0: fill the path; > 0: stroke it this wide (a capsule)
};

void limb(cairo_t* cr, const std::vector<Piece>& pieces, const Rgb& skin, const Rgb& line) {
    for (int pass = 0; pass < 2; ++pass) {
        const Rgb c = pass == 0 ? line : skin;
        const double grow = pass == 0 ? 5 : 0;
        for (const Piece& p : pieces) {
            cairo_new_path(cr);
            p.path(cr);
            if (p.strokeWidth > 0) {
                stroke(cr, c, p.strokeWidth + grow);
            } else {
                setColour(cr, c);
                if (grow > 0) {
                    cairo_fill_preserve(cr);
                    cairo_set_line_width(cr, grow);
                    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                    cairo_stroke(cr);
                } else {
                    cairo_fill(cr);
                }
            }
        }
    }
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
        stroke(cr, acc, s * 0.35);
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
            stroke(cr, acc, s * 0.2);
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
    stroke(cr, darker(base, 0.25), 2);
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

void kindHand(Canvas& c) {
    cairo_t* cr = c.cr;
    cairo_save(cr);
    anchorFrame(c);
    const Rgb skin = face::skin(), line = face::skinLine();
    std::vector<Piece> p;
    // Forearm, back of the hand and the thumb's base.
    p.push_back({[](cairo_t* c2) {
                     cairo_new_sub_path(c2);
                     cairo_move_to(c2, 512, 1180);
                     cairo_line_to(c2, 506, 840);
                     cairo_curve_to(c2, 496, 760, 470, 700, 500, 600);
                     cairo_curve_to(c2, 520, 560, 690, 540, 716, 560);
                     cairo_curve_to(c2, 724, 640, 704, 760, 692, 840);
                     cairo_line_to(c2, 684, 1180);
                     cairo_close_path(c2);
                 },
                 0});
    const double widths[5] = {52, 50, 52, 48, 40};
    for (int i = 4; i >= 0; --i) {
        const Nail& n = kHandNails[i];
        const double ang = std::atan2(n.y - n.by, n.x - n.bx);
        const double tx = n.x + std::cos(ang) * n.ry * 0.7, ty = n.y + std::sin(ang) * n.ry * 0.7;
        p.push_back({[=](cairo_t* c2) {
                         cairo_move_to(c2, n.bx, n.by);
                         cairo_line_to(c2, tx, ty);
                     },
                     widths[i]});
    }
    limb(cr, p, skin, line);
    // Knuckle creases and the wrist line.
    for (int i = 1; i < 5; ++i) {
        const Nail& n = kHandNails[i];
        const double mx = (n.bx + n.x) / 2, my = (n.by + n.y) / 2;
        cairo_new_path(cr);
        cairo_move_to(cr, mx - 12, my + 4);
        cairo_curve_to(cr, mx - 4, my - 2, mx + 4, my - 2, mx + 12, my + 4);
        stroke(cr, line, 2.5, 0.7);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, 520, 860);
    cairo_curve_to(cr, 570, 850, 630, 850, 680, 860);
    stroke(cr, line, 2.5, 0.5);
    cairo_restore(cr);
}

void kindLeg(Canvas& c) {
    cairo_t* cr = c.cr;
    cairo_save(cr);
    anchorFrame(c);
    const Rgb skin = face::skin(), line = face::skinLine();
    std::vector<Piece> p;
    p.push_back({[](cairo_t* c2) {
                     cairo_new_sub_path(c2);
                     cairo_move_to(c2, 64, 470);
                     cairo_curve_to(c2, 60, 560, 150, 640, 300, 700);
                     cairo_curve_to(c2, 340, 760, 350, 900, 352, 1270);
                     cairo_line_to(c2, 650, 1270);
                     cairo_curve_to(c2, 640, 1000, 630, 820, 600, 700);
                     cairo_curve_to(c2, 580, 600, 540, 520, 470, 470);
                     cairo_curve_to(c2, 420, 440, 380, 440, 350, 440);
                     cairo_line_to(c2, 70, 450);
                     cairo_close_path(c2);
                 },
                 0});
    const double widths[5] = {34, 40, 44, 46, 66};
    for (int i = 0; i < 5; ++i) {
        const Nail& n = kToeNails[i];
        p.push_back({[=](cairo_t* c2) {
                         cairo_move_to(c2, n.bx, n.by);
                         cairo_line_to(c2, n.x, n.y - n.ry * 0.5);
                     },
                     widths[i]});
    }
    limb(cr, p, skin, line);
    // The ankle bone and a knee-high hint of a rolled-up trouser.
    cairo_new_path(cr);
    cairo_arc(cr, 590, 720, 26, M_PI * 0.6, M_PI * 1.4);
    stroke(cr, line, 2.5, 0.6);
    shape(cr, [](cairo_t* c2) { roundRect(c2, 330, 1150, 340, 140, 30); }, col("sky"), {3, 0.3, 0.2});
    cairo_restore(cr);
}

void kindBackBody(Canvas& c) {
    cairo_t* cr = c.cr;
    cairo_save(cr);
    anchorFrame(c);
    const Rgb skin = face::skin(), line = face::skinLine();
    const double C = 382;
    std::vector<Piece> p;
    for (int side = -1; side <= 1; side += 2)
        p.push_back({[=](cairo_t* c2) {
                         cairo_move_to(c2, C + side * 150, 640);
                         cairo_curve_to(c2, C + side * 205, 560, C + side * 215, 400, C + side * 205, 180);
                     },
                     62});
    p.push_back({[=](cairo_t* c2) { roundRect(c2, C - 40, 600, 80, 120, 30); }, 0});
    p.push_back({[=](cairo_t* c2) {
                     cairo_new_sub_path(c2);
                     cairo_move_to(c2, C - 164, 660);
                     cairo_curve_to(c2, C - 160, 560, C - 140, 460, C - 128, 350);
                     cairo_curve_to(c2, C - 124, 260, C - 136, 160, C - 140, 40);
                     cairo_line_to(c2, C + 140, 40);
                     cairo_curve_to(c2, C + 136, 160, C + 124, 260, C + 128, 350);
                     cairo_curve_to(c2, C + 140, 460, C + 160, 560, C + 164, 660);
                     cairo_curve_to(c2, C + 100, 690, C - 100, 690, C - 164, 660);
                     cairo_close_path(c2);
                 },
                 0});
    limb(cr, p, skin, line);
    // Spine and shoulder blades.
    cairo_new_path(cr);
    cairo_move_to(cr, C, 620);
    cairo_line_to(cr, C, 120);
    stroke(cr, line, 3, 0.45);
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        cairo_arc(cr, C + side * 70, 560, 50, side < 0 ? M_PI * 0.6 : -M_PI * 0.1,
                  side < 0 ? M_PI * 1.1 : M_PI * 0.4);
        stroke(cr, line, 3, 0.45);
    }
    // The back of the head with a bun.
    const Rgb hair = face::hairColour(1);
    shape(cr, [=](cairo_t* c2) { ellipsePath(c2, C, 742, 88, 80); }, hair, {3, 0.3, 0.2});
    shape(cr, [=](cairo_t* c2) { ellipsePath(c2, C, 806, 48, 34); }, hair, {3, 0.3, 0.2});
    shape(cr, [=](cairo_t* c2) { roundRect(c2, C - 34, 766, 68, 14, 7); }, col("pink"), {2, 0.3, 0});
    cairo_restore(cr);
}

// The sleeper's arm: a pyjama cuff at the near end, the bare forearm and the hand at the other,
// drawn from left to right (or, with along=up, from the bottom edge to the top). The arm keeps to
// the image's left side (the top side when drawn along=up): the scene pivots the image on its
// lower-left corner, so that side is the one nearest her when the arm swings up, and the cuff is
// short, so that what rises from under the quilt reads as her forearm, the elbow hidden.
void kindArm(Canvas& c) {
    cairo_t* cr = c.cr;
    // along=up: the arm runs from the bottom edge (shoulder) to the top edge (hand) rather than
    // from left to right, for a sprite that is turned so that its own y is the arm's length.
    const bool up = c.recipe && c.recipe->str("along", "right") == "up";
    if (up) {
        cairo_translate(cr, 0, c.h);
        cairo_rotate(cr, -M_PI / 2);
    }
    const double W = up ? c.h : c.w, H = up ? c.w : c.h;
    const double axis = H * 0.36; // across the arm: the forearm's middle
    const Rgb skin = face::skin(), line = face::skinLine();
    std::vector<Piece> p;
    p.push_back({[=](cairo_t* c2) {
                     cairo_move_to(c2, W * 0.12, axis);
                     cairo_line_to(c2, W * 0.8, axis);
                 },
                 H * 0.46});
    p.push_back({[=](cairo_t* c2) { ellipsePath(c2, W * 0.86, axis, W * 0.11, H * 0.32); }, 0});
    for (int k = 0; k < 4; ++k)
        p.push_back({[=](cairo_t* c2) {
                         cairo_move_to(c2, W * 0.9, axis + H * (-0.24 + 0.16 * k));
                         cairo_line_to(c2, W * 0.97, axis + H * (-0.22 + 0.15 * k));
                     },
                     H * 0.13});
    limb(cr, p, skin, line);
    shape(cr, [=](cairo_t* c2) { roundRect(c2, 0, axis - H * 0.32, W * 0.2, H * 0.64, H * 0.24); },
          col("lavender"), {3, 0.3, 0.3});
    for (int k = 0; k < 2; ++k) {
        cairo_new_path(cr);
        cairo_arc(cr, W * (0.06 + 0.08 * k), axis + H * (k % 2 ? 0.12 : -0.12), 4, 0, 2 * M_PI);
        setColour(cr, kWhite, 0.85);
        cairo_fill(cr);
    }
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
// Figure frame: the dress-up character layer (y up); she stands at x 380 with her feet at y 50,
// hips at 480, waist at 560, shoulders at 735 and the neck up to 800.

void kindFigure(Canvas& c) {
    cairo_t* cr = c.cr;
    cairo_save(cr);
    anchorFrame(c);
    const Rgb skin = face::skin(), line = face::skinLine();
    std::vector<Piece> p;
    // Legs, arms (left hangs to the bracelet's wrist, right bends up at the elbow so that the bag's
    // handle hangs on its forearm), torso, neck.
    p.push_back({[](cairo_t* c2) {
                     cairo_move_to(c2, 345, 470);
                     cairo_line_to(c2, 343, 80);
                 },
                 58});
    p.push_back({[](cairo_t* c2) {
                     cairo_move_to(c2, 415, 470);
                     cairo_line_to(c2, 414, 80);
                 },
                 58});
    p.push_back({[](cairo_t* c2) {
                     cairo_move_to(c2, 300, 725);
                     cairo_line_to(c2, 252, 630);
                     cairo_line_to(c2, 222, 535);
                 },
                 40});
    p.push_back({[](cairo_t* c2) { ellipsePath(c2, 216, 500, 20, 30); }, 0});
    p.push_back({[](cairo_t* c2) {
                     cairo_move_to(c2, 460, 725);
                     cairo_line_to(c2, 538, 598);
                     cairo_line_to(c2, 552, 690);
                 },
                 38});
    p.push_back({[](cairo_t* c2) { ellipsePath(c2, 554, 712, 19, 26); }, 0});
    p.push_back({[](cairo_t* c2) {
                     cairo_new_sub_path(c2);
                     cairo_move_to(c2, 292, 745);
                     cairo_curve_to(c2, 330, 765, 430, 765, 468, 745);
                     cairo_curve_to(c2, 460, 660, 440, 600, 435, 560);
                     cairo_curve_to(c2, 450, 520, 460, 490, 455, 440);
                     cairo_line_to(c2, 305, 440);
                     cairo_curve_to(c2, 300, 490, 310, 520, 325, 560);
                     cairo_curve_to(c2, 320, 600, 300, 660, 292, 745);
                     cairo_close_path(c2);
                 },
                 0});
    p.push_back({[](cairo_t* c2) { roundRect(c2, 356, 730, 48, 80, 18); }, 0});
    limb(cr, p, skin, line);
    // A plain white leotard so that she is dressed under any dress.
    shape(cr,
          [](cairo_t* c2) {
              cairo_new_sub_path(c2);
              cairo_move_to(c2, 310, 720);
              cairo_curve_to(c2, 350, 690, 410, 690, 450, 720);
              cairo_curve_to(c2, 445, 640, 432, 600, 432, 560);
              cairo_curve_to(c2, 446, 520, 456, 480, 452, 450);
              cairo_curve_to(c2, 420, 420, 390, 410, 380, 405);
              cairo_curve_to(c2, 370, 410, 340, 420, 308, 450);
              cairo_curve_to(c2, 304, 480, 314, 520, 328, 560);
              cairo_curve_to(c2, 328, 600, 315, 640, 310, 720);
              cairo_close_path(c2);
          },
          kWhite, {2.5, 0.1, 0.2});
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
        // Everyday clothes: a tee and shorts.
        shape(cr,
              [](cairo_t* c2) {
                  cairo_new_sub_path(c2);
                  cairo_move_to(c2, 300, 742);
                  cairo_curve_to(c2, 350, 720, 410, 720, 460, 742);
                  cairo_line_to(c2, 488, 680);
                  cairo_line_to(c2, 452, 664);
                  cairo_curve_to(c2, 440, 600, 444, 540, 452, 470);
                  cairo_line_to(c2, 308, 470);
                  cairo_curve_to(c2, 316, 540, 320, 600, 308, 664);
                  cairo_line_to(c2, 272, 680);
                  cairo_close_path(c2);
              },
              fill, {3, 0.3, 0.25});
        shape(cr, [](cairo_t* c2) { roundRect(c2, 300, 380, 160, 100, 20); }, col("sky"), {3, 0.3, 0.2});
        cairo_new_path(cr);
        cairo_move_to(cr, 380, 470);
        cairo_line_to(cr, 380, 400);
        stroke(cr, darker(col("sky"), 0.3), 3);
        return;
    }
    auto path = [&](cairo_t* c2) {
        cairo_new_sub_path(c2);
        const bool oneShoulder = style == 7;
        cairo_move_to(c2, oneShoulder ? 320 : 302, oneShoulder ? 700 : 742);
        if (style == 5) {
            cairo_line_to(c2, 320, 700);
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
        cairo_curve_to(c2, 324, 600, 314, 650, oneShoulder ? 320 : 302, oneShoulder ? 700 : 742);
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
            stroke(cr, acc, 6);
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
                stroke(cr, col("sky"), 2.5);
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
            stroke(cr, darker(f, 0.2), 4);
        }
    }
}

void drawBag(cairo_t* cr, int style) {
    const char* fills[] = {"rose", "rose",  "gold",  "sky", "berry", "mint",
                           "ink",  "coral", "lilac", "tan", "teal"};
    const Rgb f = col(fills[std::clamp(style, 0, 10)]);
    // Its handle hangs on the raised right forearm, which crosses y 648 at x 547.
    cairo_new_path(cr);
    cairo_arc(cr, 528, 610, 38, M_PI * 0.05, M_PI * 0.95);
    stroke(cr, darker(f, 0.3), 7);
    auto body = [&](cairo_t* c2) {
        if (style % 3 == 1)
            roundRect(c2, 482, 540, 92, 70, 16);
        else if (style % 3 == 2)
            ellipsePath(c2, 528, 575, 52, 40);
        else {
            cairo_new_sub_path(c2);
            cairo_move_to(c2, 488, 610);
            cairo_line_to(c2, 568, 610);
            cairo_line_to(c2, 580, 538);
            cairo_line_to(c2, 476, 538);
            cairo_close_path(c2);
        }
    };
    shape(cr, body, f, {3, 0.35, 0.35});
    shape(cr, [&](cairo_t* c2) { roundRect(c2, 518, 585, 20, 14, 4); }, col("gold"), {1.5, 0.4, 0});
}

void drawBracelet(cairo_t* cr, int style) {
    const char* fills[] = {"gold", "gold",  "silver", "rose", "teal", "pink",
                           "sun",  "grape", "sky",    "leaf", "berry"};
    const Rgb f = col(fills[std::clamp(style, 0, 10)]);
    cairo_new_path(cr);
    ellipsePath(cr, 221, 538, 26, 12);
    stroke(cr, darker(f, 0.25), 11);
    cairo_new_path(cr);
    ellipsePath(cr, 221, 538, 26, 12);
    stroke(cr, f, 7);
    for (int k = 0; k < 5; ++k) {
        double a = M_PI * (1.1 + 0.2 * k);
        shape(cr,
              [&](cairo_t* c2) { ellipsePath(c2, 221 + 26 * std::cos(a), 538 + 12 * std::sin(a), 4.5, 4.5); },
              style % 2 ? kWhite : col("rose"), {1, 0.3, 0.3});
    }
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
        g = {186, 518, 256, 558};
        break;
    case 4:
        g = {462, 520, 594, 660};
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
