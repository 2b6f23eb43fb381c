/*
 * Keeps a table of small vector drawings by name and paints one into a given rectangle with Cairo.
 * Each entry is a function that draws in its own box from (0,0) to (w,h), mostly with coordinates
 * that are fractions of w and h, and takes its fill and accent from the caller. Inside an entry
 * the calls run from back to front, so a later call covers an earlier one and their order is part
 * of the picture. Small helpers build reusable path functions for filled parts, or stroke single
 * lines and arcs. The table is built on first use and then shared by the function that draws a
 * shape and the one that lists the names.
 */
#include "shapes.h"

#include "face.h"

#include <cmath>
#include <functional>
#include <map>

namespace artgen {

namespace {

using ShapeFn = std::function<void(cairo_t*, double w, double h, const ShapeColours&)>;

// Draws nothing itself: the returned function holds the numbers by value and adds the outline to
// whichever context it is later run on, so it stays valid after this call has returned.
PathFn rr(double x, double y, double w, double h, double r) {
    return [=](cairo_t* cr) { roundRect(cr, x, y, w, h, r); };
}
PathFn el(double cx, double cy, double rx, double ry) {
    return [=](cairo_t* cr) { ellipsePath(cr, cx, cy, rx, ry); };
}
// Straight-edged outline through the points in the given order, closed back to the first one. The
// list is copied into the returned function, so braces with temporary values are fine at the call.
// With an empty list no point is ever added and closing has no effect.
PathFn poly(std::vector<std::pair<double, double>> pts) {
    return [pts](cairo_t* cr) {
        cairo_new_sub_path(cr);
        // The first point must be a move and the others lines; a line to the first point would
        // have no defined start.
        for (size_t i = 0; i < pts.size(); ++i)
            (i ? cairo_line_to : cairo_move_to)(cr, pts[i].first, pts[i].second);
        cairo_close_path(cr);
    };
}

// Strokes one segment and leaves colour, width and cap of the context as they were. The round caps
// reach width / 2 beyond both end points: a width of 4 makes the mark 4 units longer than the
// distance between them.
void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, const Rgb& c, double a = 1) {
    cairo_save(cr);
    // A path is not part of what cairo_save keeps, so leftovers of an earlier path have to be
    // dropped here or they would be stroked too.
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    setColour(cr, c, a);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void arcLine(cairo_t* cr, double cx, double cy, double r, double a0, double a1, double width, const Rgb& c,
             double a = 1) {
    cairo_save(cr);
    // Without an empty path cairo_arc would first add a straight line from the old current point
    // to the start of the arc.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, a0, a1);
    setColour(cr, c, a);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

const Rgb kWhite{1, 1, 1};
// Colours that several shapes share are looked up once here. Names that a shape passes to
// parseColour itself are looked up again on every draw.
const Rgb kSilver = parseColour("silver");
const Rgb kInk = parseColour("ink");
const Rgb kWater = parseColour("water");
const Rgb kSkin = parseColour("skin");

// Fills the table, one function per name. A new entry is at once known to drawShape and
// shapeNames; a second entry with an existing key would silently replace the first. Plain numbers
// such as a corner radius of 6 or a line width of 3 are in user units and do not grow with the
// box, while fractions of w and h do.
std::map<std::string, ShapeFn> buildShapes() {
    std::map<std::string, ShapeFn> s;

    s["toothbrush"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        // Handle and head overlap from 0.66 w to 0.70 w, so no gap opens between them at any box
        // size.
        shape(cr, rr(w * 0.04, h * 0.55, w * 0.66, h * 0.22, h * 0.11), c.fill);
        shape(cr, rr(w * 0.66, h * 0.58, w * 0.3, h * 0.16, h * 0.08), c.fill);
        // Six bristle tufts 0.04 w apart: the last starts at 0.7 + 5 * 0.04 = 0.90 w and ends at
        // 0.93 w, still within the head, which ends at 0.96 w. They reach down to 0.6 h, just over
        // the head's top edge at 0.58 h.
        for (int i = 0; i < 6; ++i)
            shape(cr, rr(w * (0.7 + i * 0.04), h * 0.3, w * 0.03, h * 0.3, 2), kWhite, {1.2, 0.1, 0});
    };
    s["toothpaste"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        // The tube narrows from half the box height at the flat end to 0.3 h at the neck; the end
        // strip, neck and cap are then laid against its two ends.
        shape(cr,
              poly({{w * 0.08, h * 0.25}, {w * 0.72, h * 0.35}, {w * 0.72, h * 0.65}, {w * 0.08, h * 0.75}}),
              c.fill);
        shape(cr, rr(w * 0.02, h * 0.22, w * 0.08, h * 0.56, 3), darker(c.fill, 0.1));
        shape(cr, rr(w * 0.72, h * 0.38, w * 0.1, h * 0.24, 3), kSilver);
        shape(cr, rr(w * 0.82, h * 0.33, w * 0.14, h * 0.34, 5), c.accent);
        shape(cr, rr(w * 0.25, h * 0.42, w * 0.34, h * 0.16, 6), kWhite, {1, 0.1, 0});
    };
    s["glass"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        auto body =
            poly({{w * 0.14, h * 0.06}, {w * 0.86, h * 0.06}, {w * 0.76, h * 0.96}, {w * 0.24, h * 0.96}});
        shape(cr, body, lighter(c.fill, 0.6), {3, 0.2, 0.5, 0.55});
        // The highlight leans almost like the left wall: 0.07 w over 0.66 h against 0.10 w over
        // 0.90 h. Changing the taper of the glass means changing this line as well.
        line(cr, w * 0.26, h * 0.16, w * 0.33, h * 0.82, w * 0.05, kWhite, 0.7);
    };
    // A glass with a straw that rises from it to the top of the box: the glass fills the bottom
    // 57 %, so that whoever holds the box's centre at her chin drinks at her lips.
    s["glass_straw"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        const double top = h * 0.43;
        // The straw is painted before the glass so that its lower end, at 0.9 h, shows through or
        // behind the body rather than on top of it.
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, w * 0.66, h * 0.9);
        cairo_line_to(cr, w * 0.6, h * 0.1);
        cairo_curve_to(cr, w * 0.59, h * 0.04, w * 0.55, h * 0.02, w * 0.46, h * 0.015);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, w * 0.11);
        setColour(cr, darker(c.accent, 0.25));
        // Keeping the path lets the same curve be stroked twice. The dark stroke is 0.11 w wide
        // and the accent one over it 0.07 w, which leaves a dark rim of 0.02 w on both sides.
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, w * 0.07);
        setColour(cr, c.accent);
        cairo_stroke(cr);
        cairo_restore(cr);
        // The body repeats the fractions of "glass" within the lower part only. For h = 100, top
        // is 43 and bh is 57, so the rim lies at 43 + 57 * 0.06 = 46.42 and the base at 97.72.
        // Keep the two outlines in step when one changes.
        const double bh = h - top;
        auto body = poly({{w * 0.14, top + bh * 0.06},
                          {w * 0.86, top + bh * 0.06},
                          {w * 0.76, top + bh * 0.96},
                          {w * 0.24, top + bh * 0.96}});
        shape(cr, body, lighter(c.fill, 0.6), {3, 0.2, 0.5, 0.55});
        line(cr, w * 0.26, top + bh * 0.16, w * 0.33, top + bh * 0.82, w * 0.05, kWhite, 0.7);
    };
    s["bowl"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(
            cr,
            [=](cairo_t* cr2) {
                cairo_new_sub_path(cr2);
                cairo_move_to(cr2, w * 0.04, h * 0.32);
                // The control points lie below the box, but the curve does not get there: its
                // lowest point is (2 * 0.32 + 6 * 1.02) / 8 = 0.845 h.
                cairo_curve_to(cr2, w * 0.08, h * 1.02, w * 0.92, h * 1.02, w * 0.96, h * 0.32);
                cairo_close_path(cr2);
            },
            c.fill);
        // The water is centred on the rim line and spans the same 0.04 w to 0.96 w, so it hides
        // the straight edge that closes the bowl's path.
        shape(cr, el(w * 0.5, h * 0.32, w * 0.46, h * 0.14), kWater, {2, 0.3, 0.4});
    };
    s["nailcleaner"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        cairo_save(cr);
        // With the origin in the middle of the box the tool can be laid out flat around (0,0) and
        // tilted as a whole. A negative angle turns it counterclockwise, here by about 34 degrees.
        cairo_translate(cr, w / 2, h / 2);
        cairo_rotate(cr, -0.6);
        // Half the length comes from the diagonal, since the tool lies slanted. A 30 by 40 box has
        // a diagonal of 50, so L is 21 and the handle is 42 long.
        double L = std::hypot(w, h) * 0.42;
        shape(cr, rr(-L, -h * 0.07, L * 2, h * 0.14, h * 0.07), c.fill);
        // The tip's base reaches 0.05 h into the handle, which covers the handle's rounded end
        // without a gap.
        shape(cr, poly({{-L - h * 0.1, 0}, {-L + h * 0.05, -h * 0.07}, {-L + h * 0.05, h * 0.07}}), c.accent);
        cairo_restore(cr);
    };
    s["polish"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.38, h * 0.04, w * 0.24, h * 0.36, 6), c.accent);
        shape(cr, rr(w * 0.2, h * 0.36, w * 0.6, h * 0.6, w * 0.14), c.fill);
    };
    s["soap"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.06, h * 0.2, w * 0.88, h * 0.64, h * 0.3), c.fill);
        // The middle bubble sits higher, at 0.14 h against 0.18 h for its neighbours. Both radii
        // are taken from h, which keeps the bubbles round in a wide box.
        for (int i = 0; i < 3; ++i)
            shape(cr, el(w * (0.22 + 0.2 * i), h * (0.18 - 0.04 * (i % 2)), h * 0.1, h * 0.1), kWhite,
                  {1.2, 0.1, 0.6, 0.8});
    };
    s["tray"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.03, h * 0.3, w * 0.94, h * 0.6, h * 0.25), c.fill);
        shape(cr, rr(w * 0.1, h * 0.38, w * 0.8, h * 0.22, h * 0.1), lighter(c.fill, 0.4), {1.5, 0.2, 0});
    };
    s["plate"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, el(w * 0.5, h * 0.55, w * 0.47, h * 0.38), c.fill);
        shape(cr, el(w * 0.5, h * 0.53, w * 0.34, h * 0.24), lighter(c.fill, 0.5), {1.5, 0.1, 0});
    };
    s["shower"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.42, h * 0.3, w * 0.52, h * 0.16, h * 0.08), c.accent);
        // The head is painted after the handle and hides its left end, which starts at 0.42 w
        // while the head reaches to 0.52 w.
        shape(cr, el(w * 0.3, h * 0.38, w * 0.22, h * 0.3), c.fill);
        // A grid of three by three dots around the head's centre: columns at 0.22, 0.30 and 0.38
        // w, rows at 0.28, 0.38 and 0.48 h. Moving the head means moving these start values too.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                shape(cr, el(w * (0.22 + 0.08 * i), h * (0.28 + 0.1 * j), 2.2, 2.2), darker(c.fill, 0.3),
                      {0});
        // Four drops, each running down and 0.06 w to the left; the last goes from 0.30 w to 0.24
        // w.
        for (int i = 0; i < 4; ++i)
            line(cr, w * (0.12 + 0.06 * i), h * 0.7, w * (0.06 + 0.06 * i), h * 0.92, 3, kWater);
    };
    s["towel"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.05, h * 0.45, w * 0.9, h * 0.45, 10), c.fill);
        // The upper fold overlaps the lower one from 0.45 h to 0.53 h and must come second to lie
        // on top of it.
        shape(cr, rr(w * 0.1, h * 0.15, w * 0.8, h * 0.38, 10), lighter(c.fill, 0.2));
        line(cr, w * 0.12, h * 0.72, w * 0.88, h * 0.72, 3, lighter(c.fill, 0.6));
        line(cr, w * 0.16, h * 0.28, w * 0.84, h * 0.28, 3, lighter(c.fill, 0.6));
    };
    s["steamer"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.22, h * 0.5, w * 0.56, h * 0.44, 14), c.fill);
        shape(cr,
              poly({{w * 0.36, h * 0.52}, {w * 0.64, h * 0.52}, {w * 0.76, h * 0.3}, {w * 0.24, h * 0.3}}),
              c.accent);
        // Each wisp runs from the lower left, over the left side, to the top of its circle, so it
        // is open to the right. The centres are at 0.36, 0.50 and 0.64 w.
        for (int i = 0; i < 3; ++i)
            arcLine(cr, w * (0.36 + 0.14 * i), h * 0.16, h * 0.08, M_PI * 0.6, M_PI * 1.5, 3, kWhite, 0.9);
        shape(cr, el(w * 0.5, h * 0.72, w * 0.08, w * 0.08), kWhite, {1.5, 0, 0});
    };
    s["nosestrip"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(
            cr,
            [=](cairo_t* cr2) {
                cairo_new_sub_path(cr2);
                cairo_move_to(cr2, w * 0.04, h * 0.3);
                // Both long edges sag in the middle. The upper one drops from 0.3 h to (2 * 0.3 +
                // 6 * 0.5) / 8 = 0.45 h; the lower one, drawn back from right to left, drops from
                // 0.7 h to 0.8125 h.
                cairo_curve_to(cr2, w * 0.3, h * 0.5, w * 0.7, h * 0.5, w * 0.96, h * 0.3);
                cairo_line_to(cr2, w * 0.96, h * 0.7);
                cairo_curve_to(cr2, w * 0.7, h * 0.85, w * 0.3, h * 0.85, w * 0.04, h * 0.7);
                cairo_close_path(cr2);
            },
            c.fill);
    };
    s["cucumber"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        // The shorter side sets the radius so the slice stays a circle in any box: 100 by 80 gives
        // r = 36.8. The flesh at 0.84 r then leaves a rind of about 5.9. Only flesh and seeds
        // follow the caller's fill; the rind has its own fixed colour.
        double r = std::min(w, h) * 0.46;
        shape(cr, el(w / 2, h / 2, r, r), parseColour("leaf"));
        shape(cr, el(w / 2, h / 2, r * 0.84, r * 0.84), c.fill, {1, 0.3, 0.3});
        // Six seeds, 60 degrees apart, on a circle of 0.45 r. Only their centres go round: the
        // ellipses themselves stay upright.
        for (int i = 0; i < 6; ++i) {
            double a = i * M_PI / 3;
            shape(cr, el(w / 2 + r * 0.45 * std::cos(a), h / 2 + r * 0.45 * std::sin(a), r * 0.09, r * 0.14),
                  lighter(c.fill, 0.5), {0, 0, 0});
        }
    };
    s["puff"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, el(w * 0.5, h * 0.56, w * 0.44, h * 0.34), c.fill);
        shape(cr, rr(w * 0.36, h * 0.14, w * 0.28, h * 0.18, 6), c.accent);
    };
    s["compact"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, el(w * 0.5, h * 0.55, w * 0.46, h * 0.36), c.accent);
        shape(cr, el(w * 0.5, h * 0.5, w * 0.36, h * 0.26), c.fill, {1.5, 0.3, 0.5});
    };
    s["bottle"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.36, h * 0.04, w * 0.28, h * 0.2, 5), c.accent);
        shape(cr, rr(w * 0.16, h * 0.2, w * 0.68, h * 0.76, w * 0.18), c.fill);
        shape(cr, rr(w * 0.26, h * 0.46, w * 0.48, h * 0.26, 6), kWhite, {1, 0.1, 0});
    };
    s["spabrush"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        // Drawn standing upright around the centre and then turned 45 degrees clockwise, which
        // brings the head to the upper right and the handle's end to the lower left.
        cairo_rotate(cr, M_PI / 4);
        double L = std::hypot(w, h) * 0.4;
        // The handle begins at -0.2 L, exactly where the head ends (-L + 0.8 L), so the two
        // lengths have to change together.
        shape(cr, rr(-h * 0.05, -L * 0.2, h * 0.1, L * 1.15, h * 0.05), c.accent);
        shape(cr, rr(-h * 0.12, -L, h * 0.24, L * 0.8, h * 0.1), c.fill);
        cairo_restore(cr);
    };
    s["pimpletool"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        cairo_rotate(cr, -M_PI / 4);
        double L = std::hypot(w, h) * 0.42;
        shape(cr, rr(-L * 0.75, -h * 0.06, L * 1.5, h * 0.12, h * 0.06), c.fill);
        // The rings are centred at 0.8 L, just past the handle's ends at 0.75 L, and painted after
        // it, so they lie over its tips. Their two radii differ: 0.1 h on one end and 0.07 h on
        // the other.
        arcLine(cr, -L * 0.8, 0, h * 0.1, 0, 2 * M_PI, 4, kSilver);
        arcLine(cr, L * 0.8, 0, h * 0.07, 0, 2 * M_PI, 4, kSilver);
        cairo_restore(cr);
    };
    s["waxpot"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.15, h * 0.4, w * 0.6, h * 0.56, 12), c.accent);
        shape(cr, el(w * 0.45, h * 0.42, w * 0.3, h * 0.1), c.fill, {2, 0.4, 0.5});
        cairo_save(cr);
        // The origin moves to a point on the stick, and the stick reaches 0.3 h above it and 0.2 h
        // below it before being turned about 40 degrees clockwise. It comes after the wax, so its
        // lower part lies over the surface.
        cairo_translate(cr, w * 0.62, h * 0.32);
        cairo_rotate(cr, 0.7);
        shape(cr, rr(-w * 0.05, -h * 0.3, w * 0.1, h * 0.5, 6), parseColour("wood"));
        cairo_restore(cr);
    };
    s["waxstrip"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.04, h * 0.18, w * 0.92, h * 0.64, h * 0.14), c.fill, {2.5, 0.3, 0.35, 0.92});
        line(cr, w * 0.14, h * 0.5, w * 0.86, h * 0.5, 2, darker(c.fill, 0.15), 0.6);
    };
    s["stones"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        // Stacked from the bottom up, each stone narrower and lighter. Neighbours overlap by 0.04
        // h: the bottom stone starts at 0.62 h and the middle one ends at 0.66 h.
        shape(cr, el(w * 0.5, h * 0.78, w * 0.42, h * 0.16), c.fill);
        shape(cr, el(w * 0.5, h * 0.52, w * 0.34, h * 0.14), lighter(c.fill, 0.1));
        shape(cr, el(w * 0.5, h * 0.3, w * 0.24, h * 0.12), lighter(c.fill, 0.2));
    };
    s["stone"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, el(w * 0.5, h * 0.5, w * 0.46, h * 0.42), c.fill, {3, 0.25, 0.35});
    };
    s["shampoo"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.4, h * 0.02, w * 0.2, h * 0.12, 4), c.accent);
        shape(cr, rr(w * 0.3, h * 0.1, w * 0.4, h * 0.12, 5), c.accent);
        shape(cr, rr(w * 0.2, h * 0.2, w * 0.6, h * 0.76, w * 0.16), c.fill);
        // Bubbles in a shallow zigzag at 0.36, 0.41 and 0.36 h; both radii use w so that they are
        // round in a tall box.
        for (int i = 0; i < 3; ++i)
            shape(cr, el(w * (0.32 + 0.18 * i), h * (0.36 + 0.05 * (i % 2)), w * 0.06, w * 0.06), kWhite,
                  {1, 0, 0.4, 0.8});
    };
    s["blower"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.45, h * 0.42, w * 0.16, h * 0.52, 8), c.accent);
        shape(cr, rr(w * 0.06, h * 0.12, w * 0.7, h * 0.34, h * 0.17), c.fill);
        shape(cr, el(w * 0.8, h * 0.29, w * 0.14, h * 0.2), darker(c.fill, 0.1));
        shape(cr, el(w * 0.8, h * 0.29, w * 0.08, h * 0.12), kSilver, {1.5, 0, 0});
        // These streaks leave the box on the left: for w = 100 they run from x = 1 to x = -8, plus
        // the round cap. drawShape sets no clip, so a caller who wants them whole needs room
        // beside the box.
        for (int i = 0; i < 3; ++i)
            line(cr, w * 0.01, h * (0.2 + 0.09 * i), w * -0.08, h * (0.2 + 0.09 * i), 3, kWater);
    };
    s["scissor"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        // The blades are mirror images about 0.5 w that share the point (0.5 w, 0.52 h), where the
        // screw is painted last to cover the joint.
        shape(cr, poly({{w * 0.5, h * 0.52}, {w * 0.9, h * 0.04}, {w * 0.56, h * 0.5}}), kSilver);
        shape(cr, poly({{w * 0.5, h * 0.52}, {w * 0.1, h * 0.04}, {w * 0.44, h * 0.5}}), kSilver);
        // Ring radius and stroke come from the shorter side, so the finger holes remain circles
        // with the same proportions in any box.
        arcLine(cr, w * 0.3, h * 0.76, std::min(w, h) * 0.15, 0, 2 * M_PI, std::min(w, h) * 0.07, c.fill);
        arcLine(cr, w * 0.7, h * 0.76, std::min(w, h) * 0.15, 0, 2 * M_PI, std::min(w, h) * 0.07, c.fill);
        line(cr, w * 0.42, h * 0.6, w * 0.5, h * 0.5, std::min(w, h) * 0.06, c.fill);
        line(cr, w * 0.58, h * 0.6, w * 0.5, h * 0.5, std::min(w, h) * 0.06, c.fill);
        shape(cr, el(w * 0.5, h * 0.52, 4, 4), darker(c.fill), {1, 0, 0});
    };
    s["trimmer"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.3, h * 0.2, w * 0.4, h * 0.76, w * 0.16), c.fill);
        shape(cr, rr(w * 0.26, h * 0.06, w * 0.48, h * 0.16, 4), kSilver);
        // Six teeth from 0.30 w to 0.70 w. They start at 0.04 h, above the metal head's edge at
        // 0.06 h, so their ends stick out by 0.02 h and the rest is drawn over the head.
        for (int i = 0; i < 6; ++i)
            line(cr, w * (0.3 + 0.08 * i), h * 0.04, w * (0.3 + 0.08 * i), h * 0.1, 2, darker(kSilver, 0.3));
        shape(cr, el(w * 0.5, h * 0.5, w * 0.07, w * 0.07), c.accent, {1.5, 0.2, 0});
    };
    s["razor"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.44, h * 0.3, w * 0.12, h * 0.66, w * 0.06), c.fill);
        shape(cr, rr(w * 0.18, h * 0.08, w * 0.64, h * 0.24, 8), c.accent);
        line(cr, w * 0.24, h * 0.12, w * 0.76, h * 0.12, 3, kSilver);
    };
    s["spray"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.26, h * 0.36, w * 0.48, h * 0.6, w * 0.14), c.fill);
        shape(cr, rr(w * 0.36, h * 0.22, w * 0.28, h * 0.16, 4), c.accent);
        shape(cr, rr(w * 0.2, h * 0.1, w * 0.44, h * 0.12, 5), c.accent);
        // The drops hang at 0.1 w, left of the nozzle that begins at 0.2 w, at 0.08, 0.16 and 0.24
        // h.
        for (int i = 0; i < 3; ++i)
            shape(cr, el(w * 0.1, h * (0.08 + 0.08 * i), 3, 3), kWater, {0, 0, 0});
    };
    s["comb"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.06, h * 0.22, w * 0.88, h * 0.2, 8), c.fill);
        // Twelve teeth at a pitch of 0.07 w, each half as wide as the pitch. The last runs from
        // 0.86 w to 0.895 w, inside the back that ends at 0.94 w, and all start at 0.38 h, within
        // the back, so they look attached.
        for (int i = 0; i < 12; ++i)
            shape(cr, rr(w * (0.09 + i * 0.07), h * 0.38, w * 0.035, h * 0.44, 2), c.fill, {1.2, 0.2, 0});
    };
    s["curler"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.4, h * 0.52, w * 0.2, h * 0.44, 8), c.accent);
        shape(cr, rr(w * 0.36, h * 0.04, w * 0.28, h * 0.5, w * 0.14), c.fill);
        // The arcs pass through the bottom of their circles and their radius is half the barrel's
        // width, so they read as bands wrapped round it.
        for (int i = 0; i < 4; ++i)
            arcLine(cr, w * 0.5, h * (0.12 + i * 0.11), w * 0.14, 0.2, M_PI - 0.2, 2.5, darker(c.fill, 0.3));
    };
    s["straightener"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        // The two arms mirror each other about 0.5 w and touch there at the bottom; the plates
        // further down are mirrored in the same way, so an edit on one side needs its twin.
        shape(cr,
              poly({{w * 0.42, h * 0.96}, {w * 0.3, h * 0.06}, {w * 0.44, h * 0.04}, {w * 0.5, h * 0.96}}),
              c.fill);
        shape(cr,
              poly({{w * 0.5, h * 0.96}, {w * 0.56, h * 0.04}, {w * 0.7, h * 0.06}, {w * 0.58, h * 0.96}}),
              c.fill);
        shape(cr, rr(w * 0.31, h * 0.06, w * 0.12, h * 0.3, 3), kSilver, {1.5, 0.2, 0});
        shape(cr, rr(w * 0.57, h * 0.06, w * 0.12, h * 0.3, 3), kSilver, {1.5, 0.2, 0});
    };
    s["rollers"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        for (int i = 0; i < 3; ++i) {
            // The rollers start at 0.12, 0.39 and 0.66 w and are 0.22 w wide, which leaves gaps of
            // 0.05 w.
            double x = w * (0.12 + 0.27 * i);
            shape(cr, rr(x, h * (0.2 + 0.08 * (i % 2)), w * 0.22, h * 0.62, w * 0.1),
                  i == 1 ? c.accent : c.fill);
            // The bands repeat the roller's own shift of 0.08 h for the middle one. For i = 1 they
            // lie at 0.38, 0.50, 0.62 and 0.74 h; without that term they would sit too high on it.
            for (int k = 0; k < 4; ++k)
                line(cr, x + w * 0.03, h * (0.3 + 0.12 * k + 0.08 * (i % 2)), x + w * 0.19,
                     h * (0.3 + 0.12 * k + 0.08 * (i % 2)), 2, kWhite, 0.7);
        }
    };
    s["lipstick"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.3, h * 0.5, w * 0.4, h * 0.46, 6), c.accent);
        shape(cr, rr(w * 0.34, h * 0.34, w * 0.32, h * 0.18, 4), kSilver);
        // The slanted top edge, from 0.14 h on the left to 0.04 h on the right, gives the stick
        // its cut tip. Its foot overlaps the silver sleeve by 0.01 h.
        shape(cr,
              poly({{w * 0.37, h * 0.35}, {w * 0.37, h * 0.14}, {w * 0.63, h * 0.04}, {w * 0.63, h * 0.35}}),
              c.fill);
    };
    s["mirror"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.44, h * 0.62, w * 0.12, h * 0.34, 5), c.accent);
        shape(cr, el(w * 0.5, h * 0.36, w * 0.36, h * 0.32), c.accent);
        shape(cr, el(w * 0.5, h * 0.36, w * 0.28, h * 0.25), parseColour("sky"), {1.5, 0.5, 0.6});
    };
    s["dress"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr,
              poly({{w * 0.36, h * 0.06},
                    {w * 0.64, h * 0.06},
                    {w * 0.62, h * 0.4},
                    {w * 0.92, h * 0.94},
                    {w * 0.08, h * 0.94},
                    {w * 0.38, h * 0.4}}),
              c.fill);
        shape(cr, rr(w * 0.36, h * 0.38, w * 0.28, h * 0.06, 3), c.accent, {1, 0, 0});
    };
    s["hanger"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        // The hook goes from the left over the top and on to 2.4 pi, which is 72 degrees past the
        // right side. Its end is at about 0.236 h, just below the triangle's peak at 0.22 h, and
        // the triangle painted next covers it.
        arcLine(cr, w * 0.5, h * 0.16, h * 0.08, M_PI, 2.4 * M_PI, 3, kSilver);
        shape(cr, poly({{w * 0.5, h * 0.22}, {w * 0.94, h * 0.6}, {w * 0.06, h * 0.6}}), c.fill, {3, 0.2, 0});
    };
    s["camera"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.06, h * 0.26, w * 0.88, h * 0.64, 12), c.fill);
        shape(cr, rr(w * 0.32, h * 0.14, w * 0.3, h * 0.16, 5), c.fill);
        shape(cr, el(w * 0.5, h * 0.58, w * 0.22, w * 0.22), c.accent);
        shape(cr, el(w * 0.5, h * 0.58, w * 0.13, w * 0.13), parseColour("ocean"), {2, 0.5, 0.6});
        shape(cr, el(w * 0.82, h * 0.38, w * 0.05, w * 0.05), parseColour("sun"), {1, 0, 0});
    };
    // The level map's sleeper: her head on the pillow (her skin, her chestnut hair spread on it,
    // eyes closed, a small smile) and the quilt up to her chin, a "z" rising from her.
    s["bed"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        // Painted from the back: frame, mattress, pillow, head, quilt. The quilt has to come after
        // the face, as it is what cuts the head off at the chin.
        shape(cr, rr(w * 0.04, h * 0.06, w * 0.92, h * 0.24, 14), parseColour("wood"));
        shape(cr, rr(w * 0.08, h * 0.22, w * 0.84, h * 0.74, 16), kWhite);
        shape(cr, rr(w * 0.18, h * 0.26, w * 0.64, h * 0.22, 18), lighter(c.accent, 0.6));
        // All parts of the head are measured in hr around (hx, hy). In a 100 by 100 box hr is 15
        // and the chin lies at 46 + 1.08 * 15 = 62.2, just under the quilt's folded edge that
        // starts at 60. Making the head smaller or moving it up would uncover the chin.
        const double hx = w * 0.5, hy = h * 0.46, hr = std::min(w, h) * 0.15;
        const Rgb hair = parseColour("chestnut");
        shape(cr, el(hx, hy - hr * 0.05, hr * 1.35, hr * 1.2), hair, {2, 0.25, 0.2});
        shape(cr, el(hx, hy + hr * 0.08, hr * 0.95, hr), face::skin(), {2, 0.15, 0.25});
        // The fringe over her forehead.
        shape(cr,
              [=](cairo_t* c2) {
                  cairo_new_sub_path(c2);
                  cairo_move_to(c2, hx - hr * 1.0, hy - hr * 0.05);
                  // The upper edge peaks at hy - 0.95 hr, slightly above the top of the face at hy
                  // - 0.92 hr, so no skin shows over the fringe. The second curve returns lower
                  // down as the hairline.
                  cairo_curve_to(c2, hx - hr * 0.95, hy - hr * 1.25, hx + hr * 0.95, hy - hr * 1.25,
                                 hx + hr * 1.0, hy - hr * 0.05);
                  cairo_curve_to(c2, hx + hr * 0.5, hy - hr * 0.55, hx - hr * 0.2, hy - hr * 0.4,
                                 hx - hr * 1.0, hy - hr * 0.05);
                  cairo_close_path(c2);
              },
              hair, {1.5, 0.25, 0.25});
        // side takes the values -1 and 1, giving left and right from one set of numbers. The eye
        // arcs run through the bottom of their circles, which makes them closed lids.
        for (int side = -1; side <= 1; side += 2) {
            arcLine(cr, hx + side * hr * 0.38, hy + hr * 0.05, hr * 0.2, 0.15 * M_PI, 0.85 * M_PI, 2.5,
                    parseColour("espresso"));
            softSpot(cr, hx + side * hr * 0.55, hy + hr * 0.4, hr * 0.2, parseColour("rose"), 0.45);
        }
        arcLine(cr, hx, hy + hr * 0.42, hr * 0.16, 0.2 * M_PI, 0.8 * M_PI, 2.5, parseColour("lip"));
        shape(cr, rr(w * 0.08, h * 0.62, w * 0.84, h * 0.34, 16), c.fill);
        shape(cr, rr(w * 0.08, h * 0.6, w * 0.84, h * 0.07, 8), lighter(c.fill, 0.6), {1.5, 0.1, 0});
        // The font choice and size belong to the saved state, so restoring keeps them from leaking
        // into later text on the same context.
        cairo_save(cr);
        selectLabelFont(cr);
        // The second letter is larger, higher and further right: size 0.09 h at (0.74 w, 0.30 h),
        // then 0.13 h at (0.82 w, 0.20 h).
        for (int k = 0; k < 2; ++k) {
            cairo_set_font_size(cr, h * (0.09 + 0.04 * k));
            cairo_move_to(cr, w * (0.74 + 0.08 * k), h * (0.3 - 0.1 * k));
            setColour(cr, parseColour("plum"), 0.8);
            cairo_show_text(cr, "z");
        }
        cairo_restore(cr);
    };
    // An alarm clock: two bells sitting on the case's shoulders with the hammer between them, a
    // carry handle, feet.
    s["clock"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        // Everything is a multiple of r around (cx, cy). For a 100 by 100 box r is 34 and cy is
        // 58, so the feet end at 58 + 1.15 * 34 = 97.1, before half their line width.
        const double r = std::min(w, h) * 0.34, cx = w * 0.5, cy = h * 0.58;
        // Feet and bells come before the case, which hides their inner parts. A bell's centre is
        // about 1.04 r from the clock's centre, so roughly half of it remains visible. Multiplying
        // the angle by side tilts the two bells outwards symmetrically.
        for (int side = -1; side <= 1; side += 2) {
            line(cr, cx + side * r * 0.55, cy + r * 0.7, cx + side * r * 0.8, cy + r * 1.15, r * 0.14,
                 darker(c.fill, 0.3));
            cairo_save(cr);
            cairo_translate(cr, cx + side * r * 0.66, cy - r * 0.8);
            cairo_rotate(cr, side * 0.6);
            shape(cr, el(0, 0, r * 0.36, r * 0.28), c.accent);
            cairo_restore(cr);
        }
        arcLine(cr, cx, cy - r * 0.9, r * 0.32, 1.1 * M_PI, 1.9 * M_PI, r * 0.09, darker(c.accent, 0.3));
        line(cr, cx, cy - r, cx, cy - r * 1.12, r * 0.1, darker(c.accent, 0.3));
        shape(cr, el(cx, cy, r, r), c.fill);
        shape(cr, el(cx, cy, r * 0.78, r * 0.78), kWhite, {1.5, 0.1, 0});
        // Twelve marks, 30 degrees apart, starting at the right. Where k is a multiple of 3 the
        // mark is longer, 0.66 r to 0.54 r instead of 0.60 r, and thicker, which picks out the
        // quarters.
        for (int k = 0; k < 12; ++k) {
            const double a = k * M_PI / 6, r0 = r * 0.66, r1 = r * (k % 3 ? 0.6 : 0.54);
            line(cr, cx + std::cos(a) * r0, cy + std::sin(a) * r0, cx + std::cos(a) * r1,
                 cy + std::sin(a) * r1, k % 3 ? 1.5 : 2.5, kInk);
        }
        // The long hand points up and the short one to the right, so the clock shows three
        // o'clock.
        line(cr, cx, cy, cx, cy - r * 0.5, 4, kInk);
        line(cr, cx, cy, cx + r * 0.36, cy, 4, kInk);
    };
    s["tooth"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(
            cr,
            [=](cairo_t* cr2) {
                cairo_new_sub_path(cr2);
                // One clockwise outline from the upper left: crown, right side, right root, the
                // notch up to 0.6 h between the roots, left root, left side. The last curve has to
                // end at the starting point (0.2 w, 0.2 h), or closing would add a straight edge.
                cairo_move_to(cr2, w * 0.2, h * 0.2);
                cairo_curve_to(cr2, w * 0.35, h * 0.05, w * 0.65, h * 0.05, w * 0.8, h * 0.2);
                cairo_curve_to(cr2, w * 0.9, h * 0.4, w * 0.8, h * 0.6, w * 0.72, h * 0.92);
                cairo_curve_to(cr2, w * 0.62, h * 0.96, w * 0.58, h * 0.6, w * 0.5, h * 0.6);
                cairo_curve_to(cr2, w * 0.42, h * 0.6, w * 0.38, h * 0.96, w * 0.28, h * 0.92);
                cairo_curve_to(cr2, w * 0.2, h * 0.6, w * 0.1, h * 0.4, w * 0.2, h * 0.2);
                cairo_close_path(cr2);
            },
            c.fill);
    };
    s["crown"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr,
              poly({{w * 0.08, h * 0.86},
                    {w * 0.08, h * 0.3},
                    {w * 0.28, h * 0.56},
                    {w * 0.5, h * 0.14},
                    {w * 0.72, h * 0.56},
                    {w * 0.92, h * 0.3},
                    {w * 0.92, h * 0.86}}),
              c.fill);
        for (int i = 0; i < 3; ++i)
            shape(cr, el(w * (0.3 + 0.2 * i), h * 0.72, w * 0.05, w * 0.05), c.accent, {1, 0.3, 0.5});
    };
    s["glasses"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.06, h * 0.3, w * 0.38, h * 0.46, h * 0.2), c.fill, {3, 0.4, 0.5, 0.9});
        shape(cr, rr(w * 0.56, h * 0.3, w * 0.38, h * 0.46, h * 0.2), c.fill, {3, 0.4, 0.5, 0.9});
        // The bridge ends at about 0.433 w and 0.567 w, slightly inside the lenses' inner edges at
        // 0.44 w and 0.56 w, so it joins them.
        arcLine(cr, w * 0.5, h * 0.42, w * 0.07, M_PI * 1.1, M_PI * 1.9, 4, c.accent);
    };
    s["earring"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        // The ring's radius follows w while the wire starts at 0.24 h, so ring and wire meet
        // exactly in a square box (0.16 + 0.08 = 0.24).
        arcLine(cr, w * 0.5, h * 0.16, w * 0.08, 0, 2 * M_PI, 3, c.accent);
        line(cr, w * 0.5, h * 0.24, w * 0.5, h * 0.44, 3, c.accent);
        shape(cr,
              poly({{w * 0.5, h * 0.42}, {w * 0.72, h * 0.66}, {w * 0.5, h * 0.94}, {w * 0.28, h * 0.66}}),
              c.fill);
    };
    s["necklace"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        // Fifteen beads, both ends included, on an arc from 0.1 pi to 0.9 pi. Bead 7 has the angle
        // pi/2 and is the lowest, at 0.15 + 0.55 = 0.70 h. The pendant starts at 0.66 h and is
        // painted afterwards, so it hangs over that bead.
        for (int i = 0; i <= 14; ++i) {
            double a = M_PI * (0.1 + 0.8 * i / 14.0);
            shape(
                cr,
                el(w * 0.5 + w * 0.4 * std::cos(a), h * 0.15 + h * 0.55 * std::sin(a), w * 0.035, w * 0.035),
                c.accent, {1, 0.3, 0.5});
        }
        shape(cr,
              poly({{w * 0.5, h * 0.66}, {w * 0.62, h * 0.78}, {w * 0.5, h * 0.94}, {w * 0.38, h * 0.78}}),
              c.fill);
    };
    s["bag"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        // The strap comes first: its ends lie at 0.4 h, below the body's top edge at 0.38 h, and
        // the body covers them.
        arcLine(cr, w * 0.5, h * 0.4, w * 0.24, M_PI, 2 * M_PI, 5, darker(c.fill, 0.2));
        shape(cr, rr(w * 0.1, h * 0.38, w * 0.8, h * 0.56, 12), c.fill);
        shape(cr, rr(w * 0.42, h * 0.46, w * 0.16, h * 0.1, 3), c.accent, {1, 0.3, 0});
    };
    s["shoe"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(
            cr,
            [=](cairo_t* cr2) {
                cairo_new_sub_path(cr2);
                cairo_move_to(cr2, w * 0.1, h * 0.3);
                cairo_line_to(cr2, w * 0.3, h * 0.3);
                cairo_curve_to(cr2, w * 0.4, h * 0.5, w * 0.7, h * 0.55, w * 0.9, h * 0.6);
                cairo_curve_to(cr2, w * 0.98, h * 0.64, w * 0.96, h * 0.78, w * 0.88, h * 0.78);
                cairo_line_to(cr2, w * 0.18, h * 0.78);
                cairo_close_path(cr2);
            },
            c.fill);
        shape(cr, rr(w * 0.1, h * 0.74, w * 0.1, h * 0.22, 3), c.accent, {1.5, 0.2, 0});
    };
    s["bracelet"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        arcLine(cr, w * 0.5, h * 0.5, std::min(w, h) * 0.34, 0, 2 * M_PI, std::min(w, h) * 0.12, c.fill);
        for (int i = 0; i < 6; ++i) {
            double a = i * M_PI / 3;
            shape(cr,
                  el(w * 0.5 + std::min(w, h) * 0.34 * std::cos(a),
                     h * 0.5 + std::min(w, h) * 0.34 * std::sin(a), 4, 4),
                  c.accent, {1, 0, 0});
        }
    };
    s["palette"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.06, h * 0.2, w * 0.88, h * 0.6, 12), parseColour("charcoal"));
        // Two colours from the caller and two derived from them. The loop relies on exactly four
        // entries, and the spacing does too: a fifth pan would be centred at 0.2 + 4 * 0.2 = 1.0
        // w, on the edge of the box.
        const Rgb cs[] = {c.fill, c.accent, lighter(c.fill, 0.4), darker(c.accent, 0.1)};
        for (int i = 0; i < 4; ++i)
            shape(cr, el(w * (0.2 + 0.2 * i), h * 0.5, w * 0.08, h * 0.16), cs[i], {1.5, 0.3, 0.4});
    };
    s["eye"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, el(w * 0.5, h * 0.5, w * 0.44, h * 0.28), kWhite, {2.5, 0.1, 0});
        // Iris and pupil take both radii from h to be round, while the white is an ellipse. The
        // iris at 0.24 h stays within the white's half height of 0.28 h.
        shape(cr, el(w * 0.5, h * 0.5, h * 0.24, h * 0.24), c.fill, {1.5, 0.3, 0});
        shape(cr, el(w * 0.5, h * 0.5, h * 0.11, h * 0.11), kInk, {0, 0, 0});
        shape(cr, el(w * 0.45, h * 0.42, h * 0.05, h * 0.05), kWhite, {0, 0, 0});
    };
    s["lashes"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        arcLine(cr, w * 0.5, h * 0.9, w * 0.38, M_PI * 1.15, M_PI * 1.85, 4, c.fill);
        // Seven lashes between 1.2 pi and 1.8 pi, inside the lid's arc of 1.15 pi to 1.85 pi.
        for (int i = 0; i < 7; ++i) {
            double a = M_PI * (1.2 + 0.1 * i);
            // The root lies on the lid's circle, hence w in the y term as well: the radius is 0.38
            // w in both directions. The lash continues along the same ray for 0.3 h. In a 100 by
            // 100 box the middle one, at 1.5 pi, goes straight up from y = 52 to y = 22.
            double x = w * 0.5 + w * 0.38 * std::cos(a), y = h * 0.9 + w * 0.38 * std::sin(a);
            line(cr, x, y, x + std::cos(a) * h * 0.3, y + std::sin(a) * h * 0.3, 3, c.fill);
        }
    };
    s["blush"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        softSpot(cr, w * 0.5, h * 0.5, std::min(w, h) * 0.45, c.fill, 0.9, 0.3);
    };
    s["hand"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        // An open hand, palm towards us, fingers up; painted nails.
        const double d = std::min(w, h * 0.8), x0 = (w - d) / 2, y0 = (h - d * 1.25) / 2;
        auto X = [&](double f) { return x0 + f * d; };
        auto Y = [&](double f) { return y0 + f * d; };
        // Each row is one finger: x and y of its base, then x and y of its tip, in units of d. The
        // tips are used again for the nails, so both stay together when a finger is moved.
        const double fingers[4][4] = {{0.3, 0.62, 0.27, 0.22},
                                      {0.45, 0.6, 0.45, 0.12},
                                      {0.6, 0.62, 0.62, 0.16},
                                      {0.74, 0.66, 0.78, 0.3}};
        // First the whole hand is painted slightly larger in the shade colour, then in skin colour
        // over it. What remains is one outline round the silhouette, without lines where fingers
        // and palm meet; outlining part by part would show those seams.
        for (int pass = 0; pass < 2; ++pass) {
            const Rgb col = pass ? kSkin : parseColour("skinshade");
            const double grow = pass ? 0 : 5;
            for (const auto& f : fingers)
                line(cr, X(f[0]), Y(f[1]), X(f[2]), Y(f[3]), d * 0.13 + grow, col);
            line(cr, X(0.26), Y(0.86), X(0.08), Y(0.6), d * 0.14 + grow, col);
            cairo_new_path(cr);
            // The palm moves out by half of grow and gets wider by all of it, which is 2.5 on each
            // side. A finger's line width grows by 5, also 2.5 per side, so the rim is even all
            // round.
            roundRect(cr, X(0.22) - grow / 2, Y(0.55) - grow / 2, d * 0.6 + grow, d * 0.58 + grow, d * 0.18);
            setColour(cr, col);
            cairo_fill(cr);
        }
        for (const auto& f : fingers)
            shape(cr, el(X(f[2]), Y(f[3]) + d * 0.03, d * 0.045, d * 0.055), c.fill, {1.5, 0.3, 0.4});
        shape(cr, el(X(0.085), Y(0.6) + d * 0.01, d * 0.045, d * 0.05), c.fill, {1.5, 0.3, 0.4});
    };
    s["foot"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        // A foot seen from above, toes up, with painted toe nails.
        const double d = std::min(w, h * 0.75), x0 = (w - d) / 2, y0 = (h - d * 1.3) / 2;
        auto X = [&](double f) { return x0 + f * d; };
        auto Y = [&](double f) { return y0 + f * d; };
        // Each row is one toe: centre x, centre y and radius in units of d, from the big toe to
        // the smallest.
        const double toes[5][3] = {{0.34, 0.2, 0.085},
                                   {0.49, 0.15, 0.065},
                                   {0.61, 0.18, 0.058},
                                   {0.71, 0.24, 0.052},
                                   {0.79, 0.33, 0.046}};
        // The larger shade pass followed by the skin pass leaves a single outline, as for the
        // hand. Here grow is added to radii, not to line widths, so 2.5 already gives the same rim
        // that 5 gives there.
        for (int pass = 0; pass < 2; ++pass) {
            const Rgb col = pass ? kSkin : parseColour("skinshade");
            const double grow = pass ? 0 : 2.5;
            cairo_new_path(cr);
            ellipsePath(cr, X(0.56), Y(0.68), d * 0.27 + grow, d * 0.56 + grow);
            setColour(cr, col);
            cairo_fill(cr);
            for (const auto& t : toes) {
                cairo_new_path(cr);
                ellipsePath(cr, X(t[0]), Y(t[1]), d * t[2] + grow, d * t[2] * 1.25 + grow);
                setColour(cr, col);
                cairo_fill(cr);
            }
        }
        // Nails sit 0.3 of the toe's radius above its centre, towards the tip, and scale with each
        // toe.
        for (const auto& t : toes)
            shape(cr, el(X(t[0]), Y(t[1]) - d * t[2] * 0.3, d * t[2] * 0.6, d * t[2] * 0.55), c.fill,
                  {1.2, 0.3, 0.4});
    };
    s["face"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, el(w * 0.5, h * 0.52, w * 0.38, h * 0.44), kSkin);
        // Only this inner ellipse follows the caller's fill, like a mask on the face; skin, eye
        // slices and mouth have fixed colours.
        shape(cr, el(w * 0.5, h * 0.56, w * 0.3, h * 0.3), c.fill, {2, 0.3, 0.2, 0.9});
        shape(cr, el(w * 0.36, h * 0.46, w * 0.08, w * 0.08), parseColour("cucumber"));
        shape(cr, el(w * 0.64, h * 0.46, w * 0.08, w * 0.08), parseColour("cucumber"));
        arcLine(cr, w * 0.5, h * 0.62, w * 0.08, 0.3, M_PI - 0.3, 3, parseColour("lip"));
    };
    s["back"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        // Shoulders and back seen from behind, a bun on the head, hot stones down the spine.
        const double d = std::min(w, h * 0.8), x0 = (w - d) / 2, y0 = (h - d * 1.25) / 2;
        auto X = [&](double f) { return x0 + f * d; };
        auto Y = [&](double f) { return y0 + f * d; };
        // The path function refers to X and Y by reference, so it may be used only while this
        // drawing call is running and must not be stored.
        shape(
            cr,
            [&](cairo_t* c2) {
                cairo_new_sub_path(c2);
                cairo_move_to(c2, X(0.12), Y(0.5));
                cairo_curve_to(c2, X(0.14), Y(0.36), X(0.3), Y(0.34), X(0.5), Y(0.34));
                cairo_curve_to(c2, X(0.7), Y(0.34), X(0.86), Y(0.36), X(0.88), Y(0.5));
                cairo_line_to(c2, X(0.78), Y(1.2));
                cairo_line_to(c2, X(0.22), Y(1.2));
                cairo_close_path(c2);
            },
            kSkin);
        shape(cr, el(X(0.5), Y(0.2), d * 0.16, d * 0.15), parseColour("chestnut"));
        shape(cr, el(X(0.5), Y(0.07), d * 0.08, d * 0.06), parseColour("chestnut"));
        // Three stones down the middle, at 0.55, 0.75 and 0.95 in units of d, inside the back that
        // ends at 1.2.
        for (int i = 0; i < 3; ++i)
            shape(cr, el(X(0.5), Y(0.55 + 0.2 * i), d * 0.17, d * 0.075), c.fill);
    };
    s["hairdo"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        // A small head with long hair, in a square in the middle of the box.
        const double d = std::min(w, h), x = (w - d) / 2, y = (h - d) / 2;
        // The hair is in two layers. Its bulk goes behind the face, and the flat ellipse painted
        // after the face covers the forehead down to 0.43 d, so the face must stay between them.
        shape(cr, rr(x + d * 0.16, y + d * 0.3, d * 0.68, d * 0.66, d * 0.2), c.fill);
        shape(cr, el(x + d * 0.5, y + d * 0.4, d * 0.36, d * 0.36), c.fill);
        shape(cr, el(x + d * 0.5, y + d * 0.52, d * 0.24, d * 0.28), kSkin, {2, 0.1, 0});
        shape(cr, el(x + d * 0.5, y + d * 0.3, d * 0.28, d * 0.13), c.fill, {0, 0.3, 0.3});
        shape(cr, el(x + d * 0.41, y + d * 0.52, d * 0.03, d * 0.03), kInk, {0, 0, 0});
        shape(cr, el(x + d * 0.59, y + d * 0.52, d * 0.03, d * 0.03), kInk, {0, 0, 0});
        arcLine(cr, x + d * 0.5, y + d * 0.6, d * 0.07, 0.4, M_PI - 0.4, 2.5, parseColour("lip"));
    };
    s["colourbottle"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, rr(w * 0.32, h * 0.04, w * 0.36, h * 0.2, 5), c.accent);
        shape(cr, rr(w * 0.12, h * 0.2, w * 0.76, h * 0.76, w * 0.22), c.fill);
    };
    s["lens"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        shape(cr, el(w * 0.5, h * 0.5, w * 0.4, h * 0.4), c.fill, {2.5, 0.4, 0.5, 0.85});
        shape(cr, el(w * 0.5, h * 0.5, w * 0.16, h * 0.16), kInk, {0, 0, 0});
    };
    s["sparkles"] = [](cairo_t* cr, double w, double h, const ShapeColours& c) {
        // Each row holds a centre as fractions of w and h and a size as a fraction of the shorter
        // side, so the stars spread with the box but are not stretched.
        const double pts[][3] = {{0.3, 0.35, 0.22}, {0.7, 0.3, 0.14}, {0.62, 0.72, 0.18}, {0.28, 0.75, 0.1}};
        for (const auto& p : pts) {
            cairo_new_path(cr);
            starPath(cr, w * p[0], h * p[1], std::min(w, h) * p[2], std::min(w, h) * p[2] * 0.35, 4);
            shape(cr,
                  [&](cairo_t* cr2) {
                      starPath(cr2, w * p[0], h * p[1], std::min(w, h) * p[2], std::min(w, h) * p[2] * 0.35,
                               4);
                  },
                  c.fill, {1.5, 0.4, 0});
        }
    };
    return s;
}

// The table is built on the first call and then kept for the life of the program; every caller
// gets the same read-only map. Initialising a local static is guarded by the language, so
// simultaneous first calls still build it once.
const std::map<std::string, ShapeFn>& shapes() {
    static const std::map<std::string, ShapeFn> s = buildShapes();
    return s;
}

} // namespace

// Looks the name up and draws it with its upper left corner at (x, y). An unknown name returns
// false before the context is touched, so the caller can report it. Nothing limits the drawing to
// the box: there is no clip, and a shape may reach past w and h.
bool drawShape(cairo_t* cr, const std::string& name, double x, double y, double w, double h,
               const ShapeColours& c) {
    auto it = shapes().find(name);
    if (it == shapes().end()) return false;
    // The shape works from (0,0), so the shift to (x, y) happens here; restoring removes that
    // shift and whatever colour or line settings the shape left behind.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    it->second(cr, w, h, c);
    cairo_restore(cr);
    return true;
}

// Returns copies of the names in alphabetical order, because the map is sorted by key: "back",
// "bag", "bed" and so on, whatever their order in buildShapes.
std::vector<std::string> shapeNames() {
    std::vector<std::string> out;
    for (const auto& [k, v] : shapes())
        out.push_back(k);
    return out;
}

} // namespace artgen
