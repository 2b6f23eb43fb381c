/*
 * Paints a head and what is worn on it as separate layers that line up when stacked. The
 * coordinates belong to one y-up frame, which enterFrame sets up, and the layers share facePath,
 * eyePath, browPaths and bothEyes, so a change to one of those moves the layers built on it. Holes
 * are cut with cairo's CLEAR operator: drawHead cuts the image itself, while the hair, mask, eye
 * ring and shadow are painted into a group first so that only they are cut. Style numbers index
 * tables of eleven entries and are clamped to 0..10 there, while some details follow from the
 * remainder of the style.
 */
#include "face.h"

#include "sheet.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace artgen {

namespace face {

namespace {

const Rgb kWhite{1, 1, 1};
Rgb col(const char* n) {
    return parseColour(n);
}

// Uses up the current path, so a caller that needs both a fill and a line has to build the path
// twice.
void fillPath(cairo_t* cr, const Rgb& c, double alpha = 1) {
    setColour(cr, c, alpha);
    cairo_fill(cr);
}

// A soft elliptical patch: opaque inside `inner` of its radii, fading out to the edge.
void softEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, const Rgb& c, double inner) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // In the scaled space the ellipse is a unit circle, so one radial gradient fits any radii,
    // which must not be 0. With rx = 50 and inner = 0.2 the patch is solid out to 10 units.
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 1);
    cairo_pattern_add_color_stop_rgba(g, inner, c.r, c.g, c.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

struct Lens {
    const char* iris;
    int pattern; // 0 plain, 1 star pupil, 2 heart pupil, 3 ring
};
constexpr Lens kLenses[] = {{"cocoa", 0}, {"ocean", 0}, {"leaf", 0}, {"grape", 0}, {"sky", 3},   {"rose", 2},
                            {"gold", 1},  {"teal", 3},  {"plum", 0}, {"aqua", 1},  {"cherry", 2}};

struct HairLook {
    const char* colour;
    int shape; // 0 long, 1 wavy, 2 bob, 3 ponytail, 4 pigtails, 5 curly, 6 bun, 7 braids, 8 pixie
    int bangs; // 0 parted, 1 fringe, 2 side-swept
};
// Indexed by hair style 0 to 10, the range hairLook clamps to. Rows 0 and 1 are equal; drawHairCap
// takes row 1 for its long parted hair.
constexpr HairLook kHair[] = {{"chestnut", 0, 0}, {"chestnut", 0, 0}, {"gold", 1, 2},  {"espresso", 2, 1},
                              {"apricot", 3, 0},  {"pink", 4, 1},     {"cocoa", 5, 0}, {"lavender", 0, 2},
                              {"tan", 6, 0},      {"charcoal", 7, 1}, {"lemon", 8, 2}};

const HairLook& hairLook(int style) {
    return kHair[std::clamp(style, 0, 10)];
}

} // namespace

Rgb skin() {
    return sheet::skin();
}
Rgb skinLine() {
    return sheet::skinLine();
}

// Puts the frame point (ax, ay) at the centre of a W x H image and turns y upwards. With W = 400,
// H = 300, scale 0.5 and the point (100, 200) in the centre, (100, 300) lands on pixel (200, 100),
// 50 above the centre. The caller saves and restores the context if it needs the old matrix.
void enterFrame(cairo_t* cr, double W, double H, double ax, double ay, double scale) {
    cairo_translate(cr, W / 2, H / 2);
    cairo_scale(cr, scale, -scale);
    cairo_translate(cr, -ax, -ay);
}

// Runs from the chin up the right side to the top and down the left, each point on the left being
// the mirror of one on the right about kCx, so an edit has to be made on both sides.
void facePath(cairo_t* cr) {
    const double C = kCx;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, C, kChinY);
    cairo_curve_to(cr, C + 70, kChinY, C + 140, 380, C + 152, 470);
    cairo_curve_to(cr, C + 162, 540, C + 167, 600, C + 165, 640);
    cairo_curve_to(cr, C + 162, 760, C + 95, kTopY - 2, C, kTopY);
    cairo_curve_to(cr, C - 95, kTopY - 2, C - 162, 760, C - 165, 640);
    cairo_curve_to(cr, C - 167, 600, C - 162, 540, C - 152, 470);
    cairo_curve_to(cr, C - 140, 380, C - 70, kChinY, C, kChinY);
    cairo_close_path(cr);
}

namespace {
// Fills the part of the face below a hairline y(x), sampled from x0 to x1, with the current
// operator (the hair images clear it so that the face drawn under them shows through). The
// region keeps `inset` inside the face's outline: the scenes place the head and the hair a few
// units apart, and the hair then still overlaps the jaw instead of opening a gap beside it.
void fillFaceBelow(cairo_t* cr, double x0, double x1, double step, const std::function<double(double)>& y,
                   double inset = 9) {
    // The caller's operator is put back only for the final mask. The mask itself has to be painted
    // normally in the group: under CLEAR it would stay empty.
    const cairo_operator_t op = cairo_get_operator(cr);
    cairo_save(cr);
    cairo_push_group(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_new_path(cr);
    facePath(cr);
    cairo_clip(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, x0, 300);
    // The area under the curve is closed along y = 300. A step that does not divide x1 - x0 leaves
    // the last sample short of x1; hairdo samples 400 units in steps of 5.
    for (double x = x0; x <= x1; x += step)
        cairo_line_to(cr, x, y(x));
    cairo_line_to(cr, x1, 300);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
    cairo_reset_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cr);
    facePath(cr);
    // Only the inner half of a stroke lies within the outline, so a width of 18 takes 9 units off
    // the mask's edge.
    cairo_set_line_width(cr, inset * 2);
    cairo_stroke(cr);
    cairo_pattern_t* mask = cairo_pop_group(cr);
    cairo_set_operator(cr, op);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
    cairo_restore(cr);
}

// The hair's opening for the neck: narrower than the neck the body draws, so that the hair never
// shows the background beside it.
void clearNeck(cairo_t* cr) {
    // Half the width of the neck in drawBody, less 10, so the opening is 20 units narrower than
    // that neck. The fill uses the operator in force, which hairdo has set to CLEAR; it runs from
    // y = 60 to 390.
    const double half = sheet::kNeckWidth * sheet::kCloseUp / 2 - 10;
    cairo_new_path(cr);
    roundRect(cr, kCx - half, 60, 2 * half, 330, 14);
    cairo_fill(cr);
}
} // namespace

// The corners differ in height, 0.05 * ry below the centre on the left and 0.12 * ry above it on
// the right. At mid-curve the upper lid reaches about 0.98 * ry above the centre and the lower
// about 0.78 * ry below. drawLidLines and drawLashes repeat the upper curve with the same factors,
// so the three must be changed together.
void eyePath(cairo_t* cr, double ex, double ey, double rx, double ry) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, ex - rx, ey - ry * 0.05);
    cairo_curve_to(cr, ex - rx * 0.55, ey + ry * 1.3, ex + rx * 0.5, ey + ry * 1.3, ex + rx, ey + ry * 0.12);
    cairo_curve_to(cr, ex + rx * 0.5, ey - ry * 1.05, ex - rx * 0.55, ey - ry * 1.05, ex - rx,
                   ey - ry * 0.05);
    cairo_close_path(cr);
}

namespace {
// The right eye is the left one mirrored about the face's centre line.
void bothEyes(cairo_t*, const std::function<void(double ex, bool right)>& f) {
    // The callback gets the eye's centre x and its side; what needs mirroring, such as the lashes,
    // is up to the callback through `right`.
    f(kEyeLx, false);
    f(kEyeRx, true);
}
} // namespace

void drawEars(cairo_t* cr) {
    for (int side = -1; side <= 1; side += 2) {
        // An ear spans 148 to 196 units from the centre line, and the face is up to about 165 wide
        // on each side, so drawHead paints the ears first and lets the face cover their inner
        // part.
        const double x = kCx + side * 172, y = 590;
        shape(cr, [&](cairo_t* c2) { ellipsePath(c2, x, y, 24, 44); }, skin(), {2.5, 0.08, 0});
        cairo_new_path(cr);
        cairo_arc(cr, x + side * 2, y, 12, side < 0 ? M_PI * 0.6 : -M_PI * 0.4,
                  side < 0 ? M_PI * 1.4 : M_PI * 0.4);
        strokeRound(cr, skinLine(), 3);
    }
}

void drawNose(cairo_t* cr) {
    // A small button nose: one soft curve on its left side, two nostrils and a highlight.
    cairo_new_path(cr);
    // This curve has fixed heights, while the nostrils and highlight below hang on kNoseY; moving
    // that constant alone would separate them.
    cairo_move_to(cr, kCx - 9, 578);
    cairo_curve_to(cr, kCx - 19, 558, kCx - 20, 543, kCx - 7, 536);
    strokeRound(cr, skinLine(), 3, 0.75);
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        ellipsePath(cr, kCx + side * 11, kNoseY - 5, 5, 3.2);
        fillPath(cr, darker(skinLine(), 0.1), 0.8);
    }
    cairo_new_path(cr);
    ellipsePath(cr, kCx + 3, kNoseY + 9, 8, 5);
    fillPath(cr, kWhite, 0.45);
}

void drawEyeWhites(cairo_t* cr) {
    bothEyes(cr, [&](double ex, bool) {
        cairo_new_path(cr);
        // Two units larger in each radius than the openings of drawHead and drawEyeRing, so the
        // white runs on under their edges.
        eyePath(cr, ex, kEyeY, kEyeRxr + 2, kEyeRyr + 2);
        fillPath(cr, kWhite);
        cairo_new_path(cr);
        eyePath(cr, ex, kEyeY, kEyeRxr + 2, kEyeRyr + 2);
        strokeRound(cr, col("silver"), 1.5);
    });
}

// There are two ways to get eyes: `whites` paints them on the face, `eyeHoles` cuts openings for a
// layer below. With both set the holes are cut last and take away the whites inside them. The ears
// come before the face and the outline after the jaw's shade, each covering the edge of what went
// before.
void drawHead(cairo_t* cr, bool whites, bool eyeHoles) {
    drawEars(cr);
    // Flat skin (soft shading only at the jaw), so that the layers over it match its colour.
    cairo_new_path(cr);
    facePath(cr);
    fillPath(cr, skin());
    cairo_save(cr);
    cairo_new_path(cr);
    facePath(cr);
    cairo_clip(cr);
    // The patch reaches 150 units to each side, wider than the jaw at that height, hence the clip.
    // An inner share of 0 makes it fade from its very centre.
    softEllipse(cr, kCx, 355, 150, 50, lighter(skinLine(), 0.4), 0.0);
    cairo_restore(cr);
    cairo_new_path(cr);
    facePath(cr);
    strokeRound(cr, skinLine(), 3);
    drawNose(cr);
    if (whites) drawEyeWhites(cr);
    if (eyeHoles) {
        // Openings through which the eyes drawn underneath show, with the lid lines around them.
        cairo_save(cr);
        // Without a group CLEAR acts on the image itself and would erase eyes already painted on
        // it, so those belong in an image below.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        bothEyes(cr, [&](double ex, bool) {
            cairo_new_path(cr);
            eyePath(cr, ex, kEyeY, kEyeRxr, kEyeRyr);
            cairo_fill(cr);
        });
        cairo_restore(cr);
        // This comes after the restore, as the lines would erase rather than paint under CLEAR.
        drawLidLines(cr, 1.0);
    }
}

void drawIrises(cairo_t* cr, int lensStyle) {
    const Lens& L = kLenses[std::clamp(lensStyle, 0, 10)];
    // Style 0 is her own eyes; the others are coloured lenses.
    const Rgb iris = lensStyle <= 0 ? sheet::iris() : col(L.iris);
    bothEyes(cr, [&](double ex, bool) {
        const double ey = kEyeY - 1;
        cairo_new_path(cr);
        cairo_arc(cr, ex, ey, kIrisR, 0, 2 * M_PI);
        cairo_pattern_t* g = cairo_pattern_create_radial(ex, ey, 2, ex, ey, kIrisR);
        Rgb in = lighter(iris, 0.35), out = darker(iris, 0.25);
        cairo_pattern_add_color_stop_rgb(g, 0, in.r, in.g, in.b);
        cairo_pattern_add_color_stop_rgb(g, 1, out.r, out.g, out.b);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_new_path(cr);
        cairo_arc(cr, ex, ey, kIrisR, 0, 2 * M_PI);
        strokeRound(cr, darker(iris, 0.45), 2);
        cairo_new_path(cr);
        const Rgb pupil = col("ink");
        if (L.pattern == 1) {
            cairo_save(cr);
            // starPath and heartPath are made for y-down frames, so y is flipped for them. The
            // star's flip is about the origin, which is why its centre is given as -ey; the
            // heart's is about the eye's centre.
            cairo_scale(cr, 1, -1);
            starPath(cr, ex, -ey, 11, 4.5, 5);
            cairo_restore(cr);
        } else if (L.pattern == 2) {
            cairo_save(cr);
            cairo_translate(cr, ex, ey);
            cairo_scale(cr, 1, -1);
            heartPath(cr, 0, 1, 20);
            cairo_restore(cr);
        } else {
            cairo_arc(cr, ex, ey, 9, 0, 2 * M_PI);
        }
        fillPath(cr, pupil);
        if (L.pattern == 3) {
            cairo_new_path(cr);
            cairo_arc(cr, ex, ey, 14, 0, 2 * M_PI);
            strokeRound(cr, lighter(iris, 0.6), 2);
        }
        cairo_new_path(cr);
        cairo_arc(cr, ex - 6, ey + 7, 5, 0, 2 * M_PI);
        fillPath(cr, kWhite);
        cairo_new_path(cr);
        cairo_arc(cr, ex + 7, ey - 6, 2.2, 0, 2 * M_PI);
        fillPath(cr, kWhite, 0.8);
    });
}

void drawLidLines(cairo_t* cr, double weight) {
    const Rgb ink = col("espresso");
    bothEyes(cr, [&](double ex, bool right) {
        const double rx = kEyeRxr, ry = kEyeRyr, ey = kEyeY;
        // Upper lid, thick, with three lashes flicking out at the outer corner.
        cairo_new_path(cr);
        cairo_move_to(cr, ex - rx, ey - ry * 0.05);
        cairo_curve_to(cr, ex - rx * 0.55, ey + ry * 1.3, ex + rx * 0.5, ey + ry * 1.3, ex + rx,
                       ey + ry * 0.12);
        strokeRound(cr, ink, 5 * weight);
        const double ox = right ? ex + rx : ex - rx, dir = right ? 1 : -1;
        for (int k = 0; k < 3; ++k) {
            cairo_new_path(cr);
            // Each lash starts 9 units further in from the outer corner and higher on the lid, and
            // leans out less while rising more: (10, 9) for the first, (9, 11) and (8, 13) for the
            // next two.
            const double bx = ox - dir * k * 9, by = ey + ry * (0.12 + 0.35 * k);
            cairo_move_to(cr, bx, by);
            cairo_line_to(cr, bx + dir * (10 - k), by + 9 + k * 2);
            strokeRound(cr, ink, 3 * weight);
        }
        // Lower lid, thin and light.
        cairo_new_path(cr);
        cairo_move_to(cr, ex - rx * 0.8, ey - ry * 0.55);
        cairo_curve_to(cr, ex - rx * 0.4, ey - ry * 1.05, ex + rx * 0.4, ey - ry * 1.05, ex + rx * 0.85,
                       ey - ry * 0.45);
        strokeRound(cr, skinLine(), 2.2, 0.9);
    });
}

void drawEyeRing(cairo_t* cr) {
    // Skin round each opening hides the irises when they glance towards the finger.
    cairo_push_group(cr);
    bothEyes(cr, [&](double ex, bool) { softEllipse(cr, ex, kEyeY, 72, 62, skin(), 0.8); });
    // In the group this removes only the new skin patches; on the image itself it would also erase
    // whatever was painted inside the openings before.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    bothEyes(cr, [&](double ex, bool) {
        cairo_new_path(cr);
        eyePath(cr, ex, kEyeY, kEyeRxr, kEyeRyr);
        cairo_fill(cr);
    });
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    drawLidLines(cr, 1.0);
}

void drawClosedEyes(cairo_t* cr) {
    // The lids cover the whole eye region (also an iris that glanced aside) and show the closed
    // lash line, curved down like a smile.
    bothEyes(cr, [&](double ex, bool) { softEllipse(cr, ex, kEyeY, 66, 58, skin(), 0.82); });
    const Rgb ink = col("espresso");
    bothEyes(cr, [&](double ex, bool right) {
        cairo_new_path(cr);
        cairo_move_to(cr, ex - kEyeRxr, kEyeY + 2);
        cairo_curve_to(cr, ex - 20, kEyeY - 18, ex + 20, kEyeY - 18, ex + kEyeRxr, kEyeY + 4);
        strokeRound(cr, ink, 5);
        for (int k = 0; k < 4; ++k) {
            double t = 0.2 + 0.2 * k;
            double x = ex - kEyeRxr + 2 * kEyeRxr * t;
            // Follows the lash line closely enough to root the lashes on it: halfway along this
            // formula gives kEyeY - 13, the curve above kEyeY - 12.75.
            double y = kEyeY + 2 - 20 * std::sin(M_PI * t) * 0.75;
            cairo_new_path(cr);
            cairo_move_to(cr, x, y);
            // Lashes hang down and lean outwards, more so near the outer corner: on the right eye
            // the first shifts by 3 - 2.4 = 0.6 and the last by 5.4; the left eye mirrors this.
            cairo_line_to(cr, x + (right ? 3 : -3) + (t - 0.5) * 8, y - 11);
            strokeRound(cr, ink, 2.6);
        }
        cairo_new_path(cr);
        cairo_move_to(cr, ex - kEyeRxr * 0.7, kEyeY + 22);
        cairo_curve_to(cr, ex - 10, kEyeY + 30, ex + 10, kEyeY + 30, ex + kEyeRxr * 0.7, kEyeY + 22);
        strokeRound(cr, skinLine(), 2.5, 0.8);
    });
}

// Only builds the path, dropping the one before it: drawBrows strokes it as hair, drawMask strokes
// it to clear clay. `dir` mirrors the arch, with the inner end 40 units from the eye's centre and
// the outer end 44.
void browPaths(cairo_t* cr, double y) {
    cairo_new_path(cr);
    bothEyes(cr, [&](double ex, bool right) {
        const double dir = right ? 1 : -1;
        cairo_move_to(cr, ex - dir * 40, y - 6);
        cairo_curve_to(cr, ex - dir * 15, y + 12, ex + dir * 18, y + 14, ex + dir * 44, y - 4);
    });
}

void drawBrows(cairo_t* cr, double y) {
    const Rgb ink = sheet::brow();
    browPaths(cr, y);
    strokeRound(cr, ink, 11);
    bothEyes(cr, [&](double ex, bool right) {
        const double dir = right ? 1 : -1;
        cairo_new_path(cr);
        cairo_move_to(cr, ex - dir * 36, y - 5);
        cairo_curve_to(cr, ex - dir * 15, y + 10, ex + dir * 18, y + 12, ex + dir * 40, y - 4);
        strokeRound(cr, lighter(ink, 0.25), 4);
    });
}

void drawCheeks(cairo_t* cr, double alpha) {
    for (double x : {kCheekLx, kCheekRx}) {
        cairo_save(cr);
        cairo_push_group(cr);
        // softEllipse paints its centre at full strength, so the patch goes into a group that is
        // then laid down at `alpha` as a whole.
        softEllipse(cr, x, kCheekY, 46, 30, col("pink"), 0.2);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }
}

void drawMouth(cairo_t* cr, Mouth m, const Rgb& lip, bool gloss) {
    const double mx = kMouthX, my = kMouthY;
    const Rgb line = darker(lip, 0.3);
    // Three expressions share one closed mouth: hw is half its width, and `up` flattens the lips
    // to 0.7 for the two smaller ones.
    if (m == Mouth::Smile || m == Mouth::Sleepy || m == Mouth::Puffed) {
        const double hw = m == Mouth::Smile ? 46 : m == Mouth::Sleepy ? 26 : 20;
        const double up = m == Mouth::Smile ? 1.0 : 0.7;
        // Upper lip with its bow, lower lip fuller.
        cairo_new_path(cr);
        cairo_move_to(cr, mx - hw, my + 2);
        cairo_curve_to(cr, mx - hw * 0.55, my + 15 * up, mx - hw * 0.18, my + 17 * up, mx, my + 10 * up);
        cairo_curve_to(cr, mx + hw * 0.18, my + 17 * up, mx + hw * 0.55, my + 15 * up, mx + hw, my + 2);
        cairo_curve_to(cr, mx + hw * 0.5, my - 1, mx - hw * 0.5, my - 1, mx - hw, my + 2);
        cairo_close_path(cr);
        // The lower lip is a second sub-path that follows the same seam, so the two lips fill as
        // one without overlapping.
        cairo_move_to(cr, mx - hw, my + 2);
        cairo_curve_to(cr, mx - hw * 0.5, my - 1, mx + hw * 0.5, my - 1, mx + hw, my + 2);
        cairo_curve_to(cr, mx + hw * 0.6, my - 24 * up, mx - hw * 0.6, my - 24 * up, mx - hw, my + 2);
        cairo_close_path(cr);
        fillPath(cr, lip);
        cairo_new_path(cr);
        cairo_move_to(cr, mx - hw - 3, my + 4);
        cairo_curve_to(cr, mx - hw * 0.5, my - 2, mx + hw * 0.5, my - 2, mx + hw + 3, my + 4);
        strokeRound(cr, line, 3);
        if (gloss || m == Mouth::Smile) {
            cairo_new_path(cr);
            ellipsePath(cr, mx + hw * 0.25, my - 11 * up, hw * 0.22, 4);
            fillPath(cr, kWhite, gloss ? 0.75 : 0.35);
        }
        if (m == Mouth::Puffed) {
            // Cheeks full of water.
            for (int side = -1; side <= 1; side += 2) {
                cairo_new_path(cr);
                cairo_arc(cr, mx + side * 95, my + 25, 48, side < 0 ? M_PI * 0.55 : -M_PI * 0.45,
                          side < 0 ? M_PI * 1.45 : M_PI * 0.45);
                strokeRound(cr, skinLine(), 3, 0.8);
            }
        }
    } else if (m == Mouth::Open) {
        // Wide open: lips round a dark mouth with the upper teeth and the tongue.
        cairo_new_path(cr);
        cairo_move_to(cr, mx - 50, my + 4);
        cairo_curve_to(cr, mx - 30, my + 26, mx + 30, my + 26, mx + 50, my + 4);
        cairo_curve_to(cr, mx + 40, my - 46, mx - 40, my - 46, mx - 50, my + 4);
        cairo_close_path(cr);
        fillPath(cr, lip);
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, mx - 40, my + 4);
        cairo_curve_to(cr, mx - 22, my + 16, mx + 22, my + 16, mx + 40, my + 4);
        cairo_curve_to(cr, mx + 30, my - 34, mx - 30, my - 34, mx - 40, my + 4);
        cairo_close_path(cr);
        // The clip keeps the tongue and the teeth within the mouth; keeping the path as well lets
        // the next call fill the dark inside with it.
        cairo_clip_preserve(cr);
        fillPath(cr, col("berry"));
        cairo_new_path(cr);
        ellipsePath(cr, mx, my - 32, 26, 14);
        fillPath(cr, col("pink"));
        cairo_new_path(cr);
        roundRect(cr, mx - 36, my - 2, 72, 16, 5);
        fillPath(cr, kWhite);
        cairo_new_path(cr);
        for (int k = -2; k <= 2; ++k) {
            cairo_move_to(cr, mx + k * 12, my - 2);
            cairo_line_to(cr, mx + k * 12, my + 12);
        }
        strokeRound(cr, col("silver"), 1.5);
        cairo_restore(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, mx - 50, my + 4);
        cairo_curve_to(cr, mx - 30, my + 26, mx + 30, my + 26, mx + 50, my + 4);
        cairo_curve_to(cr, mx + 40, my - 46, mx - 40, my - 46, mx - 50, my + 4);
        cairo_close_path(cr);
        strokeRound(cr, line, 3);
    } else if (m == Mouth::Oh) {
        // A small round "oh", the lips blown by the dryer.
        cairo_new_path(cr);
        ellipsePath(cr, mx, my - 6, 28, 24);
        fillPath(cr, lip);
        cairo_new_path(cr);
        ellipsePath(cr, mx, my - 6, 15, 12);
        fillPath(cr, col("berry"));
        cairo_new_path(cr);
        ellipsePath(cr, mx, my - 6, 28, 24);
        strokeRound(cr, line, 2.5);
    }
}

void drawHairBack(cairo_t* cr, const Rgb& hair) {
    // Hair spread on the pillow behind the sleeper's head.
    auto outline = [cr] {
        cairo_new_path(cr);
        ellipsePath(cr, kCx, 660, 225, 260);
        cairo_new_sub_path(cr);
        cairo_move_to(cr, kCx - 210, 640);
        cairo_curve_to(cr, kCx - 300, 500, kCx - 280, 320, kCx - 200, 230);
        cairo_line_to(cr, kCx + 200, 230);
        cairo_curve_to(cr, kCx + 280, 320, kCx + 300, 500, kCx + 210, 640);
        cairo_close_path(cr);
    };
    outline();
    fillPath(cr, hair);
    // The strands stay inside the hair: the outer ones would cross the pillow above her head.
    cairo_save(cr);
    outline();
    // The head ellipse and the hanging part run the same way round, so where they overlap the
    // winding is 2 and still counts as inside; with the even-odd rule the overlap would be a hole.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
    for (int k = -4; k <= 4; ++k) {
        cairo_new_path(cr);
        // The outer strands start 160 units from the centre, where at y = 900 the ellipse is only
        // about 86 wide to each side.
        cairo_move_to(cr, kCx + k * 40, 900);
        cairo_curve_to(cr, kCx + k * 60, 700, kCx + k * 70, 450, kCx + k * 55, 250);
        strokeRound(cr, lighter(hair, 0.25), 5, 0.5);
    }
    cairo_restore(cr);
}

Rgb hairColour(int style) {
    return parseColour(hairLook(style).colour);
}

namespace {
// A hairdo: the silhouette of its shape, strands in two tones, the face and neck cleared below
// `hairline`, and (when `band`) a headband along that hairline that holds the hair back.
void hairdo(cairo_t* cr, const HairLook& look, const std::function<double(double)>& hairline, bool band) {
    // Chestnut is not looked up by name but taken from the sheet, with its own light tone. The
    // std::string makes this compare text, not pointers.
    const Rgb hair = look.colour == std::string("chestnut") ? sheet::hair() : parseColour(look.colour);
    const Rgb light = look.colour == std::string("chestnut") ? sheet::hairLight() : lighter(hair, 0.35);
    const double C = kCx;
    // The whole hairdo is built in a group, so that CLEAR cuts the face and neck out of the hair
    // and leaves the picture underneath alone.
    cairo_push_group(cr);
    // The silhouette: the crown, and for the long styles curtains that end in strand tips.
    cairo_new_path(cr);
    const int sh = look.shape;
    if (sh == 8)
        ellipsePath(cr, C, 672, 196, 202);
    else if (sh == 6 || sh == 3)
        ellipsePath(cr, C, 660, 200, 215);
    else
        ellipsePath(cr, C, 655, 214, 236);
    if (sh == 0 || sh == 1 || sh == 2) {
        // The bob ends at 430, the long shapes at 130. Only the wavy one has a swing: 16 units to
        // each side on a period of 2 * pi * 35, about 220.
        const double bottom = sh == 2 ? 430 : 130, wave = sh == 1 ? 16 : 0, half = sh == 2 ? 224 : 216;
        cairo_new_sub_path(cr);
        cairo_move_to(cr, C - half, 660);
        for (double y = 640; y >= bottom + 30; y -= 10)
            cairo_line_to(cr, C - half - wave * std::sin(y / 35), y);
        // The ends along the bottom: rounded locks, longer at the sides.
        auto notch = [&](int k, double& x, double& y) {
            // Nine points across the bottom. The long shapes hang at 158 in the middle and 128 at
            // the sides, the bob at 458 and 440.
            x = C - half + 2 * half * k / 8.0;
            y = bottom + 28 + 30 * std::fabs(k - 4) / 4.0 * (sh == 2 ? -0.6 : -1);
        };
        double px, py;
        notch(0, px, py);
        cairo_line_to(cr, px, py);
        for (int k = 1; k <= 8; ++k) {
            double x, y;
            notch(k, x, y);
            // Both control points lie 40 below the points they belong to, so each lock sags about
            // 30 units at its middle.
            cairo_curve_to(cr, px + 4, py - 40, x - 4, y - 40, x, y);
            px = x;
            py = y;
        }
        for (double y = bottom + 30; y <= 640; y += 10)
            cairo_line_to(cr, C + half + wave * std::sin(y / 35), y);
        cairo_line_to(cr, C + half, 660);
        cairo_close_path(cr);
    }
    if (sh == 3) ellipsePath(cr, C + 225, 520, 58, 190);
    if (sh == 4)
        for (int side = -1; side <= 1; side += 2)
            ellipsePath(cr, C + side * 225, 440, 56, 170);
    if (sh == 5)
        for (int k = 0; k < 22; ++k) {
            double a = M_PI * 2 * k / 22;
            double rx = 235 + 20 * std::cos(a * 3), ry = 290;
            ellipsePath(cr, C + std::cos(a) * rx * 0.92, 590 + std::sin(a) * ry * 0.95, 62, 62);
        }
    if (sh == 6) ellipsePath(cr, C, 880, 86, 76);
    if (sh == 7)
        for (int side = -1; side <= 1; side += 2)
            for (int k = 0; k < 8; ++k)
                ellipsePath(cr, C + side * (168 + k * 3), 560 - k * 55, 36, 34);
    // The crown, curtains, tails and curls overlap and run the same way round, so with this rule
    // they merge into one shape; even-odd would punch holes where two meet.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 960, 0, 80);
    Rgb hi = lighter(hair, 0.3), lo = darker(hair, 0.12);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    cairo_clip(cr);
    // Strands for texture.
    for (int k = -7; k <= 7; ++k) {
        cairo_new_path(cr);
        cairo_move_to(cr, C + k * 12, 880);
        double wave = sh == 1 || sh == 5 ? 26 : 0;
        cairo_curve_to(cr, C + k * 36 + wave, 780, C + k * 40 - wave, 560, C + k * 33 + wave, 60);
        strokeRound(cr, k % 2 ? light : darker(hair, 0.18), 4, 0.55);
    }
    cairo_restore(cr);
    // The face and neck stay clear below the hairline.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    // fillFaceBelow and clearNeck work with the operator in force, so these two calls have to
    // stand between the switch to CLEAR and the switch back. The ties, band and bow come later so
    // as not to be cut.
    fillFaceBelow(cr, C - 200, C + 200, 5, hairline);
    clearNeck(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // Ties for tails, a band for the bun.
    if (sh == 3)
        shape(cr, [&](cairo_t* c2) { ellipsePath(c2, C + 215, 690, 22, 16); }, col("rose"), {2, 0.3, 0});
    if (sh == 4)
        for (int side = -1; side <= 1; side += 2)
            shape(cr, [&](cairo_t* c2) { ellipsePath(c2, C + side * 222, 600, 22, 16); }, col("sun"),
                  {2, 0.3, 0});
    if (sh == 6)
        shape(cr, [&](cairo_t* c2) { roundRect(c2, C - 70, 808, 140, 20, 10); }, col("plum"), {2, 0.3, 0});
    if (band) {
        // The headband along the hairline, and a bow on it.
        cairo_save(cr);
        cairo_new_path(cr);
        // Two units larger than the crown, so the band ends at the edge of the hair instead of
        // sticking out.
        ellipsePath(cr, C, 655, 216, 238);
        cairo_clip(cr);
        for (int pass = 0; pass < 2; ++pass) {
            cairo_new_path(cr);
            // The band's centre runs 22 above the hairline; being 34 wide, its lower edge is about
            // 5 above it. The pink pass of 28 over the darker 34 leaves a border of 3 on either
            // side. x starts as exactly C - 220, so the comparison picks the move for the first
            // point.
            for (double x = C - 220; x <= C + 220; x += 6)
                (x == C - 220 ? cairo_move_to : cairo_line_to)(cr, x, hairline(x) + 22);
            strokeRound(cr, pass ? col("pink") : darker(col("pink"), 0.15), pass ? 28 : 34);
        }
        cairo_restore(cr);
        for (int side = -1; side <= 1; side += 2)
            shape(cr,
                  [&](cairo_t* c2) { ellipsePath(c2, C + 130 + side * 22, hairline(C + 130) + 24, 24, 16); },
                  col("rose"), {2, 0.3, 0});
        shape(cr, [&](cairo_t* c2) { ellipsePath(c2, C + 130, hairline(C + 130) + 24, 10, 10); }, col("rose"),
              {2, 0.3, 0});
    }
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}
} // namespace

void drawHairdo(cairo_t* cr, int style) {
    const HairLook& look = hairLook(style);
    hairdo(
        cr, look,
        [&](double x) {
            const double dx = x - kCx;
            // Parted: highest in the middle, falling 120 units by 150 to the side and level from
            // there; at dx = 75 it is 812 - 60 = 752.
            if (look.bangs == 0) return 812 - 120 * std::min(1.0, std::fabs(dx) / 150);
            // A fringe: low over the forehead at 702 and rising to 729 at 150 from the middle.
            if (look.bangs == 1) return 702 + 0.0012 * dx * dx;
            // Swept: lower on the left than on the right, 713 at dx = -100 against 773 at dx =
            // 100.
            return 735 + 0.3 * dx + 0.0008 * dx * dx;
        },
        false);
}

void drawHairCap(cairo_t* cr) {
    // Her own long hair (the wake-up's hairdo) held back from the face by a headband, so that the
    // forehead is free for the masks; the lengths fall behind her shoulders.
    hairdo(
        cr, hairLook(1),
        [](double x) {
            // Sampling goes out to 200 and the band to 220, but the curve stops falling at 175,
            // where it is 765 - 85.75 = 679.25.
            const double dx = std::clamp(x - kCx, -175.0, 175.0);
            return 765 - 0.0028 * dx * dx;
        },
        true);
}

void drawLashes(cairo_t* cr, int style) {
    // Style 0 is thinner and shorter than the rest. The others mix remainders, so the look varies
    // without a table: style 3 has 5 + 3 * 2 = 11 plum lashes of length 12 + 3 * 2.5 = 19.5.
    const Rgb ink = style == 0 ? col("espresso") : style % 3 == 0 ? col("plum") : col("ink");
    const int count = style == 0 ? 5 : 5 + style % 4 * 2;
    const double len = style == 0 ? 9 : 12 + (style % 5) * 2.5;
    bothEyes(cr, [&](double ex, bool right) {
        const double rx = kEyeRxr, ry = kEyeRyr, ey = kEyeY;
        cairo_new_path(cr);
        cairo_move_to(cr, ex - rx, ey - ry * 0.05);
        cairo_curve_to(cr, ex - rx * 0.55, ey + ry * 1.3, ex + rx * 0.5, ey + ry * 1.3, ex + rx,
                       ey + ry * 0.12);
        strokeRound(cr, ink, style == 0 ? 3 : 5);
        for (int k = 0; k < count; ++k) {
            // From 0.12 to 0.92 along the eye, shifted towards the outer corner; u turns this
            // round for the left eye.
            double t = 0.12 + 0.8 * k / std::max(1, count - 1);
            double u = right ? t : 1 - t;
            double x = ex - rx + 2 * rx * u;
            // Approximates the upper lid: 0.95 * ry in the middle, where the curve itself is at
            // about 0.98.
            double y = ey + ry * (0.05 + 0.9 * std::sin(M_PI * u));
            double out = (u - 0.5) * 1.6;
            cairo_new_path(cr);
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + out * len * 0.3, y + len * 0.6, x + out * len * 0.8, y + len * 0.9,
                           x + out * len, y + len * (0.8 + 0.3 * std::sin(M_PI * u)));
            strokeRound(cr, ink, style == 0 ? 2 : 2.6);
        }
    });
}

void drawShadow(cairo_t* cr, int style) {
    const char* colours[] = {"lavender", "lavender", "pink", "sky",  "gold",  "mint",
                             "peach",    "grape",    "rose", "teal", "silver"};
    const Rgb c = col(colours[std::clamp(style, 0, 10)]);
    bothEyes(cr, [&](double ex, bool) {
        cairo_save(cr);
        cairo_push_group(cr);
        softEllipse(cr, ex, kEyeY + 22, 52, 26, c, 0.35);
        // Not over the eye itself.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_new_path(cr);
        // One unit wider than the eye in each radius, and cut from the group before that is laid
        // down at 0.85, so eyes painted earlier are neither tinted nor erased.
        eyePath(cr, ex, kEyeY, kEyeRxr + 1, kEyeRyr + 1);
        cairo_fill(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.85);
        cairo_restore(cr);
        // Even styles add four glitter dots, outside the group so that they keep their own alpha.
        if (style % 2 == 0) {
            for (int k = 0; k < 4; ++k) {
                cairo_new_path(cr);
                cairo_arc(cr, ex - 24 + k * 16, kEyeY + 34 + (k % 2) * 5, 2, 0, 2 * M_PI);
                fillPath(cr, kWhite, 0.9);
            }
        }
    });
}

void drawBlush(cairo_t* cr, int style) {
    const char* colours[] = {"pink",  "pink",  "rose", "salmon", "apricot", "berry",
                             "blush", "coral", "pink", "lilac",  "cherry"};
    const Rgb c = col(colours[std::clamp(style, 0, 10)]);
    for (double x : {kCheekLx, kCheekRx}) {
        cairo_save(cr);
        cairo_push_group(cr);
        // Of the styles 0 to 10, 3 and 7 give hearts, the others a soft patch whose size varies
        // with the style: for 5 it is 50 + 2 * 4 = 58 by 30 + 4 = 34.
        if (style % 4 == 3) {
            cairo_translate(cr, x, kCheekY);
            cairo_scale(cr, 1, -1);
            heartPath(cr, 0, 2, 52);
            setColour(cr, c);
            cairo_fill(cr);
        } else {
            softEllipse(cr, x, kCheekY, 50 + style % 3 * 4, 30 + style % 2 * 4, c, 0.25);
        }
        // Popping the group also undoes the heart's translation and flip, so the paint happens in
        // the face's frame.
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.7);
        cairo_restore(cr);
    }
}

void drawGlasses(cairo_t* cr, int style) {
    const char* frames[] = {"ink", "ink",  "rose", "gold",  "ocean", "berry",
                            "ink", "teal", "plum", "coral", "silver"};
    const char* lenses[] = {"charcoal", "charcoal", "pink",     "cocoa", "sky",  "lilac",
                            "slate",    "mint",     "lavender", "sun",   "grape"};
    const int s = std::clamp(style, 0, 10);
    const Rgb fr = col(frames[s]), le = col(lenses[s]);
    bothEyes(cr, [&](double ex, bool) {
        // Used by shape for the glass and again for the frame, so both follow one outline. The
        // remainder of the style picks ovals, rounded rectangles or hearts.
        auto lens = [&](cairo_t* c2) {
            if (s % 3 == 0)
                ellipsePath(c2, ex, kEyeY - 4, 58, 44);
            else if (s % 3 == 1)
                roundRect(c2, ex - 60, kEyeY - 44, 120, 84, 22);
            else {
                cairo_save(c2);
                cairo_translate(c2, ex, kEyeY - 2);
                cairo_scale(c2, 1, -1);
                heartPath(c2, 0, -4, 118);
                cairo_restore(c2);
            }
        };
        // The glass is 0.82 opaque so that the eyes show through; its own outline of 6 lies under
        // the frame's 7.
        shape(cr, lens, le, {6, 0.5, 0.5, 0.82});
        cairo_new_path(cr);
        lens(cr);
        strokeRound(cr, fr, 7);
    });
    cairo_new_path(cr);
    cairo_arc(cr, kCx, kEyeY + 4, 26, M_PI * 0.2, M_PI * 0.8);
    strokeRound(cr, fr, 7);
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        cairo_move_to(cr, kCx + side * 142, kEyeY + 8);
        cairo_line_to(cr, kCx + side * 172, kEyeY + 2);
        strokeRound(cr, fr, 7);
    }
}

void drawCrown(cairo_t* cr, int style) {
    const char* gold[] = {"gold",   "gold", "silver", "gold",  "pink", "gold",
                          "silver", "rose", "gold",   "lilac", "sun"};
    const char* gems[] = {"rose",  "rose", "sky",  "teal", "grape", "cherry",
                          "ocean", "sun",  "leaf", "pink", "berry"};
    const int s = std::clamp(style, 0, 10);
    const Rgb g = col(gold[s]), gem = col(gems[s]);
    // Fixed coordinates of the face's frame, not derived from its constants; a change of the
    // face's shape has to be carried over here by hand.
    const double cx = 382, by = 806; // band sits on the top of the head
    const int points = 3 + s % 3 * 2;
    const double w = 118 + (s % 2) * 10, hgt = 62 + (s % 4) * 8;
    auto outline = [&](cairo_t* c2) {
        cairo_new_sub_path(c2);
        cairo_move_to(c2, cx - w, by);
        for (int k = 0; k <= points; ++k) {
            double x = cx - w + 2 * w * k / points;
            // Even tips are full height and odd ones 0.55 of it, and both lose up to a tenth
            // towards the ends. For style 0, with hgt 62, the first rises 62 * 0.9 = 55.8 and the
            // second about 33.
            double peak =
                by + hgt * (k % 2 == 0 ? 1.0 : 0.55) * (1 - 0.2 * std::fabs(k - points / 2.0) / points);
            if (k == 0)
                cairo_line_to(c2, x, peak);
            else {
                double px = cx - w + 2 * w * (k - 0.5) / points;
                cairo_line_to(c2, px, by + hgt * 0.3);
                cairo_line_to(c2, x, peak);
            }
        }
        cairo_line_to(c2, cx + w, by);
        cairo_curve_to(c2, cx + w * 0.5, by - 14, cx - w * 0.5, by - 14, cx - w, by);
        cairo_close_path(c2);
    };
    shape(cr, outline, g, {3, 0.45, 0.4});
    for (int k = 0; k < 3; ++k)
        shape(cr, [&](cairo_t* c2) { ellipsePath(c2, cx - 55 + k * 55, by + 16, 12, 12); }, gem,
              {2, 0.5, 0.6});
}

void drawEarrings(cairo_t* cr, int style) {
    const char* metal[] = {"gold", "gold",   "silver", "gold", "rose", "silver",
                           "gold", "silver", "gold",   "pink", "gold"};
    const char* gems[] = {"sky",  "sky",   "rose", "teal",  "grape", "cherry",
                          "leaf", "ocean", "sun",  "berry", "aqua"};
    const int s = std::clamp(style, 0, 10);
    const Rgb m = col(metal[s]), gem = col(gems[s]);
    for (int side = -1; side <= 1; side += 2) {
        const double x = kCx + side * 174, top = 552;
        // The lobe the earring hangs from, peeking out under hair that covers the ear.
        shape(cr, [&](cairo_t* c2) { ellipsePath(c2, x - side * 3, top + 4, 13, 16); }, skin(),
              {2.5, 0.05, 0});
        shape(cr, [&](cairo_t* c2) { ellipsePath(c2, x, top, 7, 7); }, m, {1.5, 0.3, 0});
        // Remainder 0 is a hoop, 1 a kite-shaped gem, 2 a drop. The hoop's upper edge, at top - 4,
        // lies on the stud, so it needs no hook.
        if (s % 3 == 0) {
            cairo_new_path(cr);
            cairo_arc(cr, x, top - 34, 30, 0, 2 * M_PI);
            strokeRound(cr, m, 6);
        } else {
            cairo_new_path(cr);
            cairo_move_to(cr, x, top - 6);
            // Ends two to four units inside the gem, which is drawn after it and hides the end.
            cairo_line_to(cr, x, top - 40);
            strokeRound(cr, m, 3.5);
            if (s % 3 == 1)
                shape(cr,
                      [&](cairo_t* c2) {
                          cairo_new_sub_path(c2);
                          cairo_move_to(c2, x, top - 38);
                          cairo_line_to(c2, x + 18, top - 64);
                          cairo_line_to(c2, x, top - 96);
                          cairo_line_to(c2, x - 18, top - 64);
                          cairo_close_path(c2);
                      },
                      gem, {2.5, 0.5, 0.5});
            else
                shape(cr, [&](cairo_t* c2) { ellipsePath(c2, x, top - 60, 20, 24); }, gem, {2.5, 0.5, 0.5});
        }
    }
}

void drawNecklace(cairo_t* cr, int style, double neckY) {
    const char* metal[] = {"gold", "gold",   "silver", "gold", "rose", "silver",
                           "gold", "silver", "gold",   "pink", "gold"};
    const char* gems[] = {"rose", "rose",  "sky", "teal",  "grape", "cherry",
                          "leaf", "ocean", "sun", "berry", "aqua"};
    const int s = std::clamp(style, 0, 10);
    const Rgb m = col(metal[s]), gem = col(gems[s]);
    // A chain round the base of the neck, dipping to a pendant.
    const double x0 = kCx - 62, x1 = kCx + 62, dip = neckY - 80;
    if (s % 2 == 0) {
        for (int k = 0; k <= 16; ++k) {
            double t = k / 16.0;
            double x = x0 + (x1 - x0) * t - 10 * std::sin(M_PI * t) * (t < 0.5 ? 1 : -1) * 0;
            // The sag is 0 at both ends and 80 units at the middle bead, k = 8.
            double y = neckY + (dip - neckY) * std::sin(M_PI * t);
            shape(cr, [&](cairo_t* c2) { ellipsePath(c2, x, y, 7, 7); }, s % 4 == 0 ? kWhite : m,
                  {1.5, 0.4, 0.5});
        }
    } else {
        cairo_new_path(cr);
        cairo_move_to(cr, x0, neckY);
        cairo_curve_to(cr, x0 + 10, dip - 10, x1 - 10, dip - 10, x1, neckY);
        strokeRound(cr, m, 4);
    }
    shape(cr,
          [&](cairo_t* c2) {
              if (s % 3 == 2) {
                  cairo_save(c2);
                  cairo_translate(c2, kCx, dip - 24);
                  cairo_scale(c2, 1, -1);
                  heartPath(c2, 0, 0, 44);
                  cairo_restore(c2);
              } else {
                  cairo_new_sub_path(c2);
                  cairo_move_to(c2, kCx, dip - 2);
                  cairo_line_to(c2, kCx + 16, dip - 22);
                  cairo_line_to(c2, kCx, dip - 46);
                  cairo_line_to(c2, kCx - 16, dip - 22);
                  cairo_close_path(c2);
              }
          },
          gem, {2.5, 0.5, 0.5});
}

Rgb lipstickColour(int style) {
    const char* c[] = {"lip",  "rose",   "cherry",  "coral", "berry", "pink",
                       "plum", "salmon", "apricot", "grape", "rose"};
    return col(c[std::clamp(style, 0, 10)]);
}

void drawBody(cairo_t* cr, const Rgb& top, double bottom) {
    // Neck, shoulders and a tank top: neck and shoulders one silhouette, so no seam runs between
    // them; the neck's top hides under the chin, inside the jaw.
    const double C = kCx;
    const double neck = sheet::kNeckWidth * sheet::kCloseUp / 2;
    sheet::Pieces p;
    sheet::addTaper(p, {C, 250}, neck + 6, {C, 430}, neck);
    p.push_back({[=](cairo_t* c2) {
        cairo_new_sub_path(c2);
        cairo_move_to(c2, C - neck, 320);
        cairo_curve_to(c2, C - neck - 30, 262, C - 220, 262, C - 270, 200);
        // With a bottom at or below 40 the curve ends right at it and the line after it has no
        // length; with a higher one the curve still goes down to 40.
        cairo_curve_to(c2, C - 310, 150, C - 318, 40, C - 322, std::min(bottom, 40.0));
        cairo_line_to(c2, C - 322, bottom);
        cairo_line_to(c2, C + 322, bottom);
        cairo_line_to(c2, C + 322, std::min(bottom, 40.0));
        cairo_curve_to(c2, C + 318, 40, C + 310, 150, C + 270, 200);
        cairo_curve_to(c2, C + 220, 262, C + neck + 30, 262, C + neck, 320);
        cairo_close_path(c2);
    }});
    sheet::silhouette(cr, p, 1.5);
    cairo_new_path(cr);
    cairo_move_to(cr, C - 36, 268);
    cairo_curve_to(cr, C - 20, 250, C + 20, 250, C + 36, 268);
    strokeRound(cr, skinLine(), 3, 0.7);
    auto tank = [&](cairo_t* c2) {
        cairo_new_sub_path(c2);
        cairo_move_to(c2, C - 200, 236);
        cairo_line_to(c2, C - 170, 236);
        cairo_curve_to(c2, C - 150, 150, C + 150, 150, C + 170, 236);
        cairo_line_to(c2, C + 200, 236);
        cairo_curve_to(c2, C + 240, 150, C + 270, 40, C + 280, std::min(bottom, 40.0));
        cairo_line_to(c2, C + 280, bottom);
        cairo_line_to(c2, C - 280, bottom);
        cairo_line_to(c2, C - 280, std::min(bottom, 40.0));
        cairo_curve_to(c2, C - 270, 40, C - 240, 150, C - 200, 236);
        cairo_close_path(c2);
    };
    shape(cr, tank, top, {3, 0.3, 0.25});
    for (int k = 0; k < 5; ++k) {
        cairo_new_path(cr);
        cairo_arc(cr, C - 120 + k * 60, 40 - (k % 2) * 30, 10, 0, 2 * M_PI);
        fillPath(cr, kWhite, 0.6);
    }
}

void drawMask(cairo_t* cr, const Rgb& clay) {
    cairo_push_group(cr);
    cairo_save(cr);
    // Shrinks the outline to 0.97 about a point in the face, so a rim of skin stays visible round
    // the clay. The path keeps its shape when the matrix is restored.
    cairo_translate(cr, kCx, 560);
    cairo_scale(cr, 0.97, 0.97);
    cairo_translate(cr, -kCx, -560);
    cairo_new_path(cr);
    facePath(cr);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    setColour(cr, clay, 0.96);
    cairo_fill(cr);
    // Seeded from red and green, so the same clay starts the same sequence of random numbers.
    Rng rng(uint32_t(clay.r * 1000 + clay.g * 100));
    for (int k = 0; k < 90; ++k) {
        cairo_new_path(cr);
        cairo_arc(cr, rng.range(200, 546), rng.range(340, 780), rng.range(3, 8), 0, 2 * M_PI);
        setColour(cr, k % 2 ? lighter(clay, 0.4) : darker(clay, 0.1), 0.7);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // Holes for the eyes and the mouth; none above the hairline.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    bothEyes(cr, [&](double ex, bool) {
        cairo_new_path(cr);
        ellipsePath(cr, ex, kEyeY, 56, 38);
        cairo_fill(cr);
    });
    cairo_new_path(cr);
    ellipsePath(cr, kMouthX, kMouthY, 58, 30);
    cairo_fill(cr);
    // The clay leaves her brows free: the brows are drawn over the mask, so they must lie on skin.
    browPaths(cr, kBrowY);
    // 34 wide against the brow's 11 leaves 11.5 units of bare skin on each side, provided the
    // brows are drawn at kBrowY.
    cairo_set_line_width(cr, 34);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_new_path(cr);
    // Cuts the clay off straight at y = 772. The hairline of drawHairCap peaks at 765, 7 units
    // below that edge, so no strip of bare forehead is left between them there.
    cairo_rectangle(cr, 100, 772, 560, 200);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

} // namespace face

} // namespace artgen
