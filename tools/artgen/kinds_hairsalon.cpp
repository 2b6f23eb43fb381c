// The hair salon's strands and dye bottle, and its texture page: the six strand images (three styles, two
// frames each) drawn side by side in one image, so that a head of strands in mixed styles is drawn from one
// texture.
#include "kinds.h"

#include <cmath>
#include <sstream>

namespace artgen {

namespace {

// ---- hair strands --------------------------------------------------------------------------------

// One strand, white and light grey so that the game's tint gives its colour in two tones, pointing
// up from its root at (0.48, 0.04) of the image. The lock tapers to a rounded tip; its root end is
// a rounded cap a little wider than the lock and reaching below the root point, so that the roots
// of neighbouring strands overlap and cover the crown and the parting. Frame 2 is the blower's
// flutter: the same lock bent aside.
void kindStrand(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const std::string style = r.str("style", "straight");
    const bool flutter = r.integer("frame", 1) == 2;
    const double rootX = W * 0.48, rootY = H * (1 - 0.04);
    const Rgb light{1, 1, 1}, shade{0.66, 0.66, 0.68}, line{0.56, 0.56, 0.58};
    auto centre = [&](double t, double& x, double& y) {
        y = rootY - t * (rootY - 8);
        double bend = flutter ? 7 * t * t : 0;
        double wave = 0;
        // Soft curls: a deep, even wave (three bends), wide enough to read among straight hair.
        if (style == "soft") wave = 9 * std::sin(t * 6 * M_PI) * (0.35 + 0.65 * t);
        x = rootX + bend + wave;
    };
    if (style == "curl") {
        // A spring of loops growing smaller towards the tip, dark under light, round at both ends.
        auto spring = [&](double offset) {
            cairo_new_path(cr);
            for (int i = 0; i <= 240; ++i) {
                double t = i / 240.0, x, y;
                centre(t, x, y);
                double a = t * 9 * 2 * M_PI, rad = W * 0.3 * (1 - 0.5 * t);
                (i ? cairo_line_to : cairo_move_to)(cr, x + std::cos(a) * rad + offset,
                                                    y + std::sin(a) * rad * 0.45 + offset);
            }
        };
        spring(0);
        strokeRound(cr, line, W * 0.24);
        spring(0);
        strokeRound(cr, shade, W * 0.19);
        spring(-1.2);
        strokeRound(cr, light, W * 0.1);
        // The root's cap, so the crown is covered here as with straight hair.
        shape(cr, [&](cairo_t* c2) { ellipsePath(c2, rootX, rootY - 2, W * 0.36, 12); }, shade,
              {1.5, 0.3, 0});
        return;
    }
    const double body = style == "soft" ? 0.3 : 0.4; // a waved lock is slimmer, so its bends show
    auto halfWidth = [&](double t) { return W * body * (1 - 0.62 * t); };
    const int steps = 64;
    // A run of points along the lock, from step `from` to step `to` (either way), at `k` half
    // widths across the centre line plus `add`; the first point starts a new path when `fresh`.
    auto along = [&](cairo_t* c2, double k, double add, int from, int to, bool fresh) {
        const int dir = to >= from ? 1 : -1;
        for (int i = from;; i += dir) {
            double t = i / double(steps), x, y;
            centre(t, x, y);
            ((fresh && i == from) ? cairo_move_to : cairo_line_to)(c2, x + k * halfWidth(t) + add, y);
            if (i == to) break;
        }
    };
    // The lock's outline: up the left edge, round the tip, down the right edge, round the root.
    auto lockPath = [&](cairo_t* c2) {
        cairo_new_sub_path(c2);
        along(c2, -1, 0, 0, steps, true);
        double tx, ty;
        centre(1, tx, ty);
        cairo_arc(c2, tx, ty, halfWidth(1), M_PI, 2 * M_PI);
        along(c2, 1, 0, steps, 0, false);
        // The root cap: half an ellipse below the root point.
        cairo_save(c2);
        cairo_translate(c2, rootX, rootY);
        cairo_scale(c2, halfWidth(0) * 1.08, std::min(H - rootY - 1, 13.0));
        cairo_arc(c2, 0, 0, 1, 0, M_PI);
        cairo_restore(c2);
        cairo_close_path(c2);
    };
    // Two tones: the lock in the darker tone, its lit left two thirds in the light one.
    cairo_new_path(cr);
    lockPath(cr);
    setColour(cr, shade);
    cairo_fill_preserve(cr);
    strokeRound(cr, line, 1.6);
    cairo_save(cr);
    cairo_new_path(cr);
    lockPath(cr);
    cairo_clip(cr);
    cairo_new_path(cr);
    along(cr, -1, -2, 0, steps, true);
    along(cr, 0.3, 0, steps, 0, false);
    cairo_close_path(cr);
    setColour(cr, light);
    cairo_fill(cr);
    // A few hair lines along the lock, in the darker tone.
    for (int k = -1; k <= 1; ++k) {
        cairo_new_path(cr);
        along(cr, k * 0.42 - 0.2, 0, 3, steps - 6, true);
        strokeRound(cr, shade, 1.3, 0.8);
    }
    cairo_restore(cr);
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
