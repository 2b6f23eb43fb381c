// The hair salon's strands and dye bottle, and its texture page: the six strand images (three styles, two
// frames each) drawn side by side in one image, so that a head of strands in mixed styles is drawn from one
// texture.
#include "kinds.h"

#include <cmath>
#include <sstream>

namespace artgen {

namespace {

void stroke(cairo_t* cr, const Rgb& c, double w, double a = 1) {
    setColour(cr, c, a);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// ---- hair strands --------------------------------------------------------------------------------

// One strand, white so that the game's tint gives its colour, pointing up from its root at
// (0.48, 0.04) of the image. Frame 2 is the blower's flutter: the same lock bent aside.
void kindStrand(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const std::string style = r.str("style", "straight");
    const bool flutter = r.integer("frame", 1) == 2;
    const double rootX = W * 0.48, rootY = H * (1 - 0.04);
    const int steps = 48;
    auto centre = [&](double t, double& x, double& y) {
        y = rootY - t * (rootY - 6);
        double bend = flutter ? 7 * t * t : 0;
        double wave = 0;
        // Soft curls: a deep, even wave (three bends), wide enough to read among straight hair.
        if (style == "soft") wave = 10 * std::sin(t * 6 * M_PI) * (0.35 + 0.65 * t);
        x = rootX + bend + wave;
    };
    const double body = style == "soft" ? 0.26 : 0.36; // a waved lock is slimmer, so its bends show
    auto halfWidth = [&](double t) { return (W * body) * (1 - 0.75 * t); };
    if (style == "curl") {
        // A spring of loops growing smaller towards the tip.
        const Rgb base{0.97, 0.97, 0.97};
        cairo_new_path(cr);
        for (int i = 0; i <= 200; ++i) {
            double t = i / 200.0, x, y;
            centre(t, x, y);
            double a = t * 9 * 2 * M_PI, rad = halfWidth(t) * 0.95;
            double px = x + std::cos(a) * rad, py = y + std::sin(a) * rad * 0.45;
            (i ? cairo_line_to : cairo_move_to)(cr, px, py);
        }
        stroke(cr, {0.78, 0.78, 0.8}, W * 0.2);
        cairo_new_path(cr);
        for (int i = 0; i <= 200; ++i) {
            double t = i / 200.0, x, y;
            centre(t, x, y);
            double a = t * 9 * 2 * M_PI, rad = halfWidth(t) * 0.95;
            (i ? cairo_line_to : cairo_move_to)(cr, x + std::cos(a) * rad, y + std::sin(a) * rad * 0.45);
        }
        stroke(cr, base, W * 0.14);
        return;
    }
    // A tapering lock: the outline in light grey, the fill white, a few light grey hair lines.
    cairo_new_path(cr);
    for (int i = 0; i <= steps; ++i) {
        double t = i / double(steps), x, y;
        centre(t, x, y);
        (i ? cairo_line_to : cairo_move_to)(cr, x - halfWidth(t), y);
    }
    for (int i = steps; i >= 0; --i) {
        double t = i / double(steps), x, y;
        centre(t, x, y);
        cairo_line_to(cr, x + halfWidth(t), y);
    }
    cairo_close_path(cr);
    setColour(cr, {1, 1, 1});
    cairo_fill_preserve(cr);
    stroke(cr, {0.8, 0.8, 0.82}, 2);
    for (int k = -1; k <= 1; ++k) {
        cairo_new_path(cr);
        for (int i = 2; i <= steps - 4; ++i) {
            double t = i / double(steps), x, y;
            centre(t, x, y);
            (i > 2 ? cairo_line_to : cairo_move_to)(cr, x + k * halfWidth(t) * 0.45, y);
        }
        stroke(cr, {0.86, 0.86, 0.88}, 1.6);
    }
}

// The dye bottle in three layers: the body (white, the game tints it), the cap and the label
// (their own colours, children of the body at its centre).
void kindDyeBottle(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const std::string part = r.str("part", "body");
    if (part == "body") {
        shape(cr, [&](cairo_t* c2) { roundRect(c2, W * 0.34, H * 0.14, W * 0.32, H * 0.16, 6); },
              {0.96, 0.96, 0.97}, {2.5, 0.05, 0});
        shape(cr, [&](cairo_t* c2) { roundRect(c2, W * 0.1, H * 0.26, W * 0.8, H * 0.72, W * 0.24); },
              {0.98, 0.98, 0.98}, {2.5, 0.05, 0.55});
    } else if (part == "cap") {
        shape(cr, [&](cairo_t* c2) { roundRect(c2, W * 0.3, H * 0.02, W * 0.4, H * 0.16, 7); },
              r.colour("fill", "plum"), {2.5, 0.4, 0.4});
    } else if (part == "text") {
        labelPill(cr, r.str("label", "Dye"), W / 2, H / 2, W - 2, H - 2, r.colour("fill", "ivory"),
                  r.colour("ink", "ink"));
    } else {
        throw RecipeError("unknown dye bottle part '" + part + "'");
    }
}

// Params: cells="straight:1 straight:2 curl:1 ..." (style:frame, left to right), cell=W (the
// strand's width), gutter=G (transparent space on each side of every cell).
void kindStrandPage(Canvas& c) {
    const Recipe& r = *c.recipe;
    const int cellW = r.integer("cell", 44), gutter = r.integer("gutter", 2);
    std::istringstream cells(r.str("cells", ""));
    const DrawFn strand = kinds().at("strand");
    std::string cell;
    for (int i = 0; cells >> cell; ++i) {
        const size_t colon = cell.find(':');
        if (colon == std::string::npos)
            throw RecipeError("a strand page cell is style:frame, not '" + cell + "'");
        Recipe one;
        one.name = r.name;
        one.kind = "strand";
        one.width = cellW;
        one.height = c.h;
        one.params = {{"style", cell.substr(0, colon)}, {"frame", cell.substr(colon + 1)}};
        cairo_save(c.cr);
        cairo_translate(c.cr, i * (cellW + 2 * gutter) + gutter, 0);
        cairo_rectangle(c.cr, 0, 0, cellW, c.h);
        cairo_clip(c.cr);
        Canvas sub{c.cr, cellW, c.h, &one};
        strand(sub);
        cairo_restore(c.cr);
    }
}

} // namespace

void registerHairSalonKinds(KindTable& t) {
    t["strand"] = kindStrand;
    t["dyebottle"] = kindDyeBottle;
    t["strandpage"] = kindStrandPage;
}

} // namespace artgen
