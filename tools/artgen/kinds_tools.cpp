// The tools and panel items: an object drawing with the tool's name on a pill, plus the few tools
// whose working point the game fixes (a brush head, a nozzle, a tip) drawn exactly there.
#include "kinds.h"
#include "shapes.h"

#include <cmath>

namespace artgen {

namespace {

const Rgb kWhite{1, 1, 1};
Rgb col(const char* n) {
    return parseColour(n);
}

void toolLabel(cairo_t* cr, const Recipe& r, double cx, double cy, double maxW, double h) {
    const std::string label = r.str("label");
    if (label.empty()) return;
    labelPill(cr, label, cx, cy, maxW, h, r.colour("label_fill", "ink"), r.colour("label_ink", "white"));
}

// A labelled object: the drawing fills the box above the label pill.
void kindTool(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const std::string where = r.str("label_at", "bottom");
    const bool hasLabel = !r.str("label").empty();
    const double pillH = std::max(18.0, std::min(30.0, H * 0.24));
    std::vector<double> box = r.list("box");
    if (box.empty()) {
        if (hasLabel && where == "bottom")
            box = {0.04, 0.02, 0.92, (H - pillH - 4) / H - 0.02};
        else
            box = {0.04, 0.04, 0.92, 0.92};
    }
    if (box.size() != 4) throw RecipeError("box wants four fractions x,y,w,h");
    const ShapeColours sc{r.colour("fill", "coral"), r.colour("accent", "gold")};
    cairo_save(cr);
    const double bx = box[0] * W, by = box[1] * H, bw = box[2] * W, bh = box[3] * H;
    const double rot = r.num("rotate", 0);
    if (rot != 0 || r.num("flip", 0) != 0) {
        cairo_translate(cr, bx + bw / 2, by + bh / 2);
        if (r.num("flip", 0) != 0) cairo_scale(cr, -1, 1);
        cairo_rotate(cr, rot * M_PI / 180);
        cairo_translate(cr, -(bx + bw / 2), -(by + bh / 2));
    }
    const std::string name = r.str("shape");
    if (!drawShape(cr, name, bx, by, bw, bh, sc)) {
        cairo_restore(cr);
        throw RecipeError("unknown shape '" + name + "'");
    }
    cairo_restore(cr);
    if (hasLabel) {
        double lx = 0, ly = 0;
        if (where == "bottom")
            toolLabel(cr, r, W / 2, H - pillH / 2 - 2, W - 4, pillH);
        else if (where == "middle")
            toolLabel(cr, r, W / 2, H / 2, W * 0.9, pillH);
        else if (where == "top")
            toolLabel(cr, r, W / 2, pillH / 2 + 2, W - 4, pillH);
        else if (r.vec("label_at", lx, ly)) // the pill's centre as fractions of the image
            toolLabel(cr, r, W * lx, H * ly, W * r.num("label_w", 0.6), pillH);
        else
            throw RecipeError("label_at is bottom, middle, top or x,y");
    }
}

// A toothbrush lying flat. The head is at the right (on its holder, paste lands at image
// (339, 45.5) from the bottom left) or at the left while brushing (the game probes 160 units left
// of the image's centre).
void kindToothbrush(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const bool headLeft = r.str("head", "right") == "left";
    cairo_save(cr);
    if (headLeft) {
        cairo_translate(cr, W, 0);
        cairo_scale(cr, -1, 1);
    }
    const Rgb fill = r.colour("fill", "teal");
    const double hy = H - 22; // handle centre line, from the top
    shape(
        cr, [&](cairo_t* c2) { roundRect(c2, 8, hy - 12, 268, 24, 12); }, fill);
    shape(
        cr, [&](cairo_t* c2) { roundRect(c2, 262, hy - 9, 40, 18, 9); }, fill);
    shape(
        cr, [&](cairo_t* c2) { roundRect(c2, 296, hy - 11, 92, 22, 11); }, fill);
    for (int i = 0; i < 9; ++i)
        shape(cr, [&](cairo_t* c2) { roundRect(c2, 302 + i * 9.5, H - 46, 7, 18, 2); }, kWhite,
              {1.2, 0.1, 0});
    if (r.num("foam", 0) > 0) {
        for (int i = 0; i < 6; ++i)
            softSpot(cr, 306 + i * 15, H - 54 + (i % 2) * 4, 16, kWhite, 0.95, 0.6);
    }
    cairo_restore(cr);
    const std::string label = r.str("label");
    if (!label.empty()) {
        const double x = headLeft ? W - 142 : 142;
        labelPill(cr, label, x, H - 22, 150, 20, col("ink"), kWhite);
    }
}

// A hand shower: the head up and to the left with its nozzle at (65, 15) from the top left, where
// the game starts the spray, and the handle running down to the bottom-right corner under the finger.
void kindShowerUse(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const Rgb fill = r.colour("fill", "aqua"), accent = r.colour("accent", "silver");
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 80, 40);
    cairo_line_to(cr, W - 18, H - 16);
    setColour(cr, darker(accent, 0.15));
    cairo_set_line_width(cr, 26);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    setColour(cr, accent);
    cairo_set_line_width(cr, 20);
    cairo_stroke(cr);
    cairo_restore(cr);
    // The head, tilted so that its face looks down and to the left.
    cairo_save(cr);
    cairo_translate(cr, 66, 36);
    cairo_rotate(cr, M_PI / 4);
    shape(
        cr, [&](cairo_t* c2) { ellipsePath(c2, 0, 0, 46, 30); }, fill);
    for (int i = -2; i <= 2; ++i)
        for (int j = -1; j <= 1; ++j) {
            cairo_new_path(cr);
            cairo_arc(cr, i * 12, j * 10 + 4, 2.6, 0, 2 * M_PI);
            setColour(cr, darker(fill, 0.35));
            cairo_fill(cr);
        }
    cairo_restore(cr);
    const std::string label = r.str("label");
    if (!label.empty()) labelPill(cr, label, W * 0.62, H * 0.36, W * 0.6, 22, col("ink"), kWhite);
}

// A tool held at the bottom-right corner whose working end is at the top-left: the mask and cream
// brushes (the eraser stamps 25 units in from the left and 25 below the top), the pimple remover
// (its tip is the very corner) and the nail cleaner.
void kindCornerTool(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const std::string form = r.str("form", "brush");
    const Rgb fill = r.colour("fill", "rose"), accent = r.colour("accent", "wood");
    double tx, ty;
    if (!r.vec("tip", tx, ty)) tx = ty = 12; // working point, from the top left
    const double ex = W - 10, ey = H - 10;   // the end under the finger
    const double ang = std::atan2(ey - ty, ex - tx), len = std::hypot(ex - tx, ey - ty) * 0.92;
    cairo_save(cr);
    cairo_translate(cr, tx, ty);
    cairo_rotate(cr, ang);
    if (form == "brush") {
        // Bristles around the working point, a ferrule, then the handle. With lead=N the bristles
        // start N behind the working point, which is then their leading edge: the brush's top
        // stays that much lower in its image (inside a panel's rim).
        cairo_translate(cr, r.num("lead", 0), 0);
        shape(
            cr, [&](cairo_t* c2) { roundRect(c2, len * 0.36, -9, len * 0.64, 18, 9); }, accent);
        shape(
            cr, [&](cairo_t* c2) { roundRect(c2, len * 0.24, -13, len * 0.14, 26, 5); }, col("silver"));
        shape(
            cr,
            [&](cairo_t* c2) {
                cairo_new_sub_path(c2);
                cairo_move_to(c2, len * 0.25, -16);
                cairo_curve_to(c2, len * 0.1, -22, -14, -14, -16, 0);
                cairo_curve_to(c2, -14, 14, len * 0.1, 22, len * 0.25, 16);
                cairo_close_path(c2);
            },
            fill);
    } else if (form == "pick") {
        // A thin steel stick with a small loop at the tip and a coloured grip.
        shape(
            cr, [&](cairo_t* c2) { roundRect(c2, 6, -3.5, len * 0.62, 7, 3.5); }, col("silver"));
        shape(
            cr, [&](cairo_t* c2) { roundRect(c2, len * 0.5, -10, len * 0.5, 20, 10); }, fill);
        cairo_new_path(cr);
        cairo_arc(cr, 5, 0, 6, 0, 2 * M_PI);
        setColour(cr, darker(col("silver"), 0.3));
        cairo_set_line_width(cr, 3.5);
        cairo_stroke(cr);
    } else if (form == "stick") {
        // An orange-wood cuticle stick with a slanted tip; frame 2 shows it flicking the dirt out.
        const bool flick = r.integer("frame", 1) == 2;
        if (flick) cairo_rotate(cr, -0.12);
        shape(
            cr,
            [&](cairo_t* c2) {
                cairo_new_sub_path(c2);
                cairo_move_to(c2, 0, 0);
                cairo_line_to(c2, 22, -7);
                cairo_line_to(c2, len, -7);
                cairo_line_to(c2, len, 7);
                cairo_line_to(c2, 22, 7);
                cairo_close_path(c2);
            },
            fill);
        shape(
            cr, [&](cairo_t* c2) { roundRect(c2, len * 0.55, -11, len * 0.42, 22, 11); }, accent);
        if (flick)
            for (int i = 0; i < 3; ++i) {
                cairo_new_path(cr);
                cairo_arc(cr, -8 - i * 7, -10 - i * 6, 3, 0, 2 * M_PI);
                setColour(cr, col("cocoa"), 0.8);
                cairo_fill(cr);
            }
    } else {
        cairo_restore(cr);
        throw RecipeError("unknown corner tool form '" + form + "'");
    }
    cairo_restore(cr);
    const std::string label = r.str("label");
    if (!label.empty())
        labelPill(cr, label, W * 0.6, H * 0.8, W * 0.72, std::min(22.0, H * 0.18), col("ink"), kWhite);
}

// The facial steamer held over the face: its hood is the upper half of the image, where the game
// looks for the face, and the steam leaves at the top.
void kindSteamerUse(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const Rgb fill = r.colour("fill", "lavender"), accent = r.colour("accent", "plum");
    shape(
        cr, [&](cairo_t* c2) { roundRect(c2, W * 0.38, H * 0.5, W * 0.24, H * 0.46, 12); }, accent);
    shape(
        cr,
        [&](cairo_t* c2) {
            cairo_new_sub_path(c2);
            cairo_move_to(c2, W * 0.06, H * 0.5);
            cairo_curve_to(c2, W * 0.06, H * 0.06, W * 0.94, H * 0.06, W * 0.94, H * 0.5);
            cairo_close_path(c2);
        },
        fill);
    shape(cr, [&](cairo_t* c2) { ellipsePath(c2, W * 0.5, H * 0.5, W * 0.44, H * 0.06); }, lighter(fill, 0.5),
          {2, 0.2, 0});
    for (int i = 0; i < 3; ++i)
        softSpot(cr, W * (0.3 + 0.2 * i), H * 0.14, W * 0.1, kWhite, 0.8, 0.3);
    const std::string label = r.str("label");
    if (!label.empty()) labelPill(cr, label, W / 2, H * 0.8, W * 0.9, 22, col("ink"), kWhite);
}

} // namespace

void registerToolKinds(KindTable& t) {
    t["tool"] = kindTool;
    t["toothbrush"] = kindToothbrush;
    t["showeruse"] = kindShowerUse;
    t["cornertool"] = kindCornerTool;
    t["steameruse"] = kindSteamerUse;
}

} // namespace artgen
