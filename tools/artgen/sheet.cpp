/*
 * Builds arms, legs and hands out of overlapping outlines and paints them as one outlined form.
 * The add functions draw nothing: they append path closures to a Pieces list, which silhouette
 * later runs and paints. relaxedHand works out a hand's points first; addHand turns them into
 * pieces, and handDetails reads the same points to place creases and nails. handDetails and crease
 * paint straight onto the canvas, so they belong after silhouette, whose fill would otherwise
 * cover them.
 */
#include "sheet.h"

#include <algorithm>
#include <cmath>

namespace artgen::sheet {

Rgb skin() {
    return parseColour("skin");
}
Rgb skinLine() {
    return parseColour("skinshade");
}
Rgb skinShade() {
    return mix(parseColour("skin"), parseColour("skinshade"), 0.75);
}
Rgb iris() {
    return parseColour("cocoa");
}
Rgb hair() {
    return parseColour("chestnut");
}
Rgb hairLight() {
    return mix(parseColour("chestnut"), parseColour("tan"), 0.45);
}
Rgb brow() {
    return parseColour("chestnut");
}

// A t outside 0 to 1 is not clamped and carries on along the line past a or b.
P lerp(P a, P b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

namespace {

P add(P a, P b, double k = 1) {
    return {a.x + b.x * k, a.y + b.y * k};
}
P dir(double angle) {
    return {std::cos(angle), std::sin(angle)};
}
// With y down, growing angles turn clockwise on the page.
double angleOf(P a, P b) {
    return std::atan2(b.y - a.y, b.x - a.x);
}
double dist(P a, P b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Uses up the current path and leaves the colour, width and cap set on cr.
void strokeCurve(cairo_t* cr, const Rgb& c, double w, double alpha) {
    setColour(cr, c, alpha);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

} // namespace

void silhouette(cairo_t* cr, const Pieces& pieces, double outline, const Rgb& fill, const Rgb& line) {
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Every piece is outlined before any is filled, so the fills hide the lines where pieces
    // overlap. Finishing one piece at a time would leave a line across each joint.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Piece& p : pieces) {
            cairo_new_path(cr);
            p.path(cr);
            if (pass == 0) {
                setColour(cr, line);
                cairo_fill_preserve(cr);
                // A stroke straddles its path and the fill then covers the inner half, so an
                // outline of 3 needs a stroke of 6.
                cairo_set_line_width(cr, outline * 2);
                cairo_stroke(cr);
            } else {
                setColour(cr, fill);
                cairo_fill(cr);
            }
        }
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

void taperPath(cairo_t* cr, P a, double ra, P b, double rb) {
    const double d = dist(a, b);
    cairo_new_sub_path(cr);
    // When one circle lies within the other there are no tangents to join them, so the larger
    // circle is the whole shape. Radii 10 and 4 with centres 5 apart end here, as do coincident
    // centres, which keeps the division by d below away from zero.
    if (d <= std::fabs(ra - rb) + 1e-6) {
        const bool big = ra >= rb;
        cairo_arc(cr, big ? a.x : b.x, big ? a.y : b.y, std::max(ra, rb), 0, 2 * M_PI);
        cairo_close_path(cr);
        return;
    }
    const double base = angleOf(a, b);
    // Angle between the axis and the points where the straight sides touch both circles. Equal
    // radii give 90 degrees; radii 10 and 5 with centres 10 apart give acos(0.5), 60 degrees, so
    // a's arc sweeps 240 degrees and b's 120.
    const double alpha = std::acos(std::clamp((ra - rb) / d, -1.0, 1.0));
    cairo_arc(cr, a.x, a.y, ra, base + alpha, base + 2 * M_PI - alpha);
    // cairo_arc first draws a line from the current point, which makes one side; closing the path
    // makes the other.
    cairo_arc(cr, b.x, b.y, rb, base - alpha, base + alpha);
    cairo_close_path(cr);
}

void addTaper(Pieces& out, P a, double ra, P b, double rb) {
    // Captured by value, since the closure runs after this call has returned.
    out.push_back({[=](cairo_t* c) { taperPath(c, a, ra, b, rb); }});
}

// Angles are in radians and all sizes scale with length. With the fingers pointing down the page,
// thumbLeft puts the thumb on the image's left; pointing up, on its right.
Hand relaxedHand(P wrist, double angle, double length, bool thumbLeft, double spread, double curl) {
    const double L = length;
    const P f = dir(angle);
    // Towards the thumb's side of the hand.
    const P t = thumbLeft ? P{-f.y, f.x} : P{f.y, -f.x};
    const double hw = 0.21 * L;
    struct Row {
        double across, along, len, width, fan;
    };
    // Index, middle, ring, little: where each knuckle sits on the palm, how long and wide the
    // finger is, and how it fans out (towards the thumb positive).
    const Row rows[4] = {{0.72, 0.46, 0.5, 0.105, 0.5},
                         {0.24, 0.48, 0.53, 0.11, 0.15},
                         {-0.24, 0.46, 0.5, 0.1, -0.2},
                         {-0.7, 0.41, 0.4, 0.088, -0.6}};
    Hand h;
    h.wrist = wrist;
    h.wristWidth = 0.36 * L;
    for (int i = 0; i < 4; ++i) {
        const Row& r = rows[i];
        const P base = add(add(wrist, f, r.along * L), t, r.across * hw);
        // The sign flips with the thumb's side so that a positive fan leans towards the thumb on
        // either hand.
        const double a = angle + (thumbLeft ? 1 : -1) * spread * r.fan;
        // Curl is shown by foreshortening: at curl 1 a finger keeps 65% of its length.
        const double len = r.len * L * (1 - 0.35 * curl);
        const P joint = add(base, dir(a), len * 0.55);
        const double bend = (thumbLeft ? -1 : 1) * curl * 0.5;
        const P tip = add(joint, dir(a + bend * 0.3), len * 0.45);
        h.fingers[i] = {base, joint, tip, r.width * L};
    }
    // The thumb grows from the wrist's side of the palm, out at about 35 degrees, and its tip
    // turns back along the fingers.
    const double out = (thumbLeft ? 1 : -1) * (0.55 + spread * 0.6);
    const P tb = add(add(wrist, f, 0.14 * L), t, hw * 0.62);
    const P tj = add(tb, dir(angle + out), 0.26 * L);
    const P tt = add(tj, dir(angle + out * 0.35), 0.2 * L);
    // Slot 4 must be the thumb and 0 to 3 index to little, as addHand and handDetails pick fingers
    // by position.
    h.fingers[4] = {tb, tj, tt, 0.15 * L};
    return h;
}

void addHand(Pieces& out, const Hand& h) {
    const Finger& index = h.fingers[0];
    const Finger& little = h.fingers[3];
    const P f = dir(angleOf(h.wrist, h.fingers[1].base));
    const P across = {-f.y, f.x};
    // Which way across points: towards the index or the little finger.
    const double sIndex = (index.base.x - h.wrist.x) * across.x + (index.base.y - h.wrist.y) * across.y;
    // The index knuckle's side of the wrist settles the direction, so Hand needs no left or right
    // flag.
    const P towardIndex = sIndex >= 0 ? across : P{-across.x, -across.y};
    const double hw = h.wristWidth / 2;
    const P wI = add(h.wrist, towardIndex, hw), wL = add(h.wrist, towardIndex, -hw);
    const P kI = add(index.base, towardIndex, index.width * 0.45);
    const P kL = add(little.base, towardIndex, -little.width * 0.5);
    const P thumbPad = add(h.fingers[4].base, towardIndex, h.fingers[4].width * 0.3);
    out.push_back({[=](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_move_to(c, wL.x, wL.y);
        const P mid = lerp(wL, kL, 0.5);
        cairo_curve_to(c, mid.x - towardIndex.x * hw * 0.12, mid.y - towardIndex.y * hw * 0.12, kL.x, kL.y,
                       kL.x, kL.y);
        // Little to index, continuing round from the little finger's side of the wrist so the
        // palm's edge doesn't cross itself.
        for (int i = 3; i >= 0; --i)
            cairo_line_to(c, h.fingers[i].base.x, h.fingers[i].base.y);
        cairo_line_to(c, kI.x, kI.y);
        // The doubled control point pulls the edge towards the thumb's base without reaching it.
        cairo_curve_to(c, thumbPad.x, thumbPad.y, thumbPad.x, thumbPad.y, wI.x, wI.y);
        cairo_close_path(c);
    }});
    for (const Finger& g : h.fingers) {
        // Both tapers share the radius at the joint, so the finger bends there without a step.
        addTaper(out, g.base, g.width * 0.5, g.joint, g.width * 0.45);
        addTaper(out, g.joint, g.width * 0.45, g.tip, g.width * 0.4);
    }
    // The wrist, round into the forearm.
    addTaper(out, add(h.wrist, f, -h.wristWidth * 0.5), h.wristWidth * 0.5,
             add(h.wrist, f, h.wristWidth * 0.2), h.wristWidth * 0.52);
}

void crease(cairo_t* cr, P a, P c, P b, double width, double alpha) {
    cairo_new_path(cr);
    cairo_move_to(cr, a.x, a.y);
    // c is a control point: the curve bows towards it but doesn't pass through it.
    cairo_curve_to(cr, c.x, c.y, c.x, c.y, b.x, b.y);
    strokeCurve(cr, skinShade(), width, alpha);
}

void handDetails(cairo_t* cr, const Hand& h, double lineWidth, bool nails) {
    for (int i = 0; i < 5; ++i) {
        const Finger& g = h.fingers[i];
        const double a = angleOf(g.joint, g.tip);
        const P n = {-std::sin(a), std::cos(a)};
        const double w = g.width * 0.3;
        // The thumb gets no crease. The others bow slightly back towards the knuckle.
        if (i < 4)
            crease(cr, add(g.joint, n, w), add(add(g.joint, dir(a), -w * 0.35), {0, 0}), add(g.joint, n, -w),
                   lineWidth, 0.6);
        if (!nails) continue;
        const P c = add(g.tip, dir(a), -g.width * 0.2);
        cairo_save(cr);
        // Moving the origin to the nail and turning it lets the ellipse lie along the finger; the
        // restore stops these transforms adding up from finger to finger.
        cairo_translate(cr, c.x, c.y);
        cairo_rotate(cr, a);
        cairo_new_path(cr);
        ellipsePath(cr, 0, 0, g.width * 0.27, g.width * 0.25);
        setColour(cr, lighter(parseColour("blush"), 0.35));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, lineWidth * 0.6);
        setColour(cr, skinShade(), 0.8);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

// The width constants are full widths in units, halved here into radii.
void addArm(Pieces& out, P shoulder, P elbow, P wrist, double unit) {
    addTaper(out, shoulder, kUpperArmWidth * unit * 0.5, elbow, kElbowWidth * unit * 0.5);
    // The forearm is fullest just below the elbow.
    const P belly = lerp(elbow, wrist, 0.25);
    addTaper(out, elbow, kElbowWidth * unit * 0.5, belly, kElbowWidth * unit * 0.56);
    addTaper(out, belly, kElbowWidth * unit * 0.56, wrist, kWristWidth * unit * 0.5);
}

void addLeg(Pieces& out, P hip, P knee, P ankle, double unit, double outward) {
    addTaper(out, hip, kThighWidth * unit * 0.5, knee, kKneeWidth * unit * 0.5);
    // The calf swells on the outer side, a third of the way down the shin.
    const P calf = add(lerp(knee, ankle, 0.3), {outward * kCalfWidth * unit * 0.12, 0});
    addTaper(out, knee, kKneeWidth * unit * 0.5, calf, kCalfWidth * unit * 0.5);
    addTaper(out, calf, kCalfWidth * unit * 0.5, ankle, kAnkleWidth * unit * 0.5);
}

} // namespace artgen::sheet
