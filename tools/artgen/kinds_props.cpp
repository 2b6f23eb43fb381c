// The props around her: the quilt and the back spa's towel, the alarm clock and its hand, the
// soaking bowl.
#include "kinds.h"
#include "shapes.h"

#include <cmath>

namespace artgen {

namespace {

const Rgb kWhite{1, 1, 1};
Rgb col(const char* n) {
    return parseColour(n);
}

// A quilt or towel that covers the body from below; its folded hem is along the top.
void kindBlanket(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const Rgb fill = r.colour("fill", "sky"), hem = r.colour("hem", "white");
    const double hemH = r.num("hem_height", 60);
    shape(cr, [&](cairo_t* c2) { roundRect(c2, -40, hemH * 0.5, W + 80, H + 40, 40); }, fill, {3, 0.25, 0});
    const std::string pattern = r.str("pattern", "hearts");
    Rng rng(hashName(r.name));
    if (pattern == "hearts") {
        for (double y = hemH + 50; y < H; y += 110)
            for (double x = 40 + std::fmod(y, 220) / 2; x < W; x += 140) {
                cairo_new_path(cr);
                heartPath(cr, x, y, 40);
                setColour(cr, kWhite, 0.45);
                cairo_fill(cr);
            }
    } else if (pattern == "stripes") {
        for (double y = hemH + 30; y < H; y += 44) {
            cairo_new_path(cr);
            cairo_rectangle(cr, 0, y, W, 16);
            setColour(cr, kWhite, 0.5);
            cairo_fill(cr);
        }
    }
    // The folded hem with a soft wave.
    cairo_new_path(cr);
    cairo_move_to(cr, -10, hemH * 0.25);
    for (double x = -10; x <= W + 10; x += 20)
        cairo_line_to(cr, x, hemH * 0.25 + 6 * std::sin(x / 60));
    cairo_line_to(cr, W + 10, hemH);
    for (double x = W + 10; x >= -10; x -= 20)
        cairo_line_to(cr, x, hemH + 6 * std::sin(x / 60 + 1));
    cairo_close_path(cr);
    cairo_path_t* hp = cairo_copy_path(cr);
    shape(cr, [&](cairo_t* c2) { cairo_append_path(c2, hp); }, hem, {2.5, 0.1, 0.2});
    cairo_path_destroy(hp);
}

// ---- the alarm clock -------------------------------------------------------------------------------

// The clock's face is centred at (80, 83) from the bottom left, where the game pins its minute
// hand; the ringing marks stand above the bells at (78, 220.5).
void kindAlarmClock(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const Rgb body = c.recipe->colour("fill", "coral"), bells = c.recipe->colour("accent", "gold");
    const double fx = 80, fy = H - 83, R = 64;
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        cairo_move_to(cr, fx + side * 40, fy + 50);
        cairo_line_to(cr, fx + side * 52, H - 4);
        strokeRound(cr, darker(body, 0.3), 9);
    }
    for (int side = -1; side <= 1; side += 2)
        shape(cr, [&](cairo_t* c2) { ellipsePath(c2, fx + side * 46, fy - R - 8, 30, 24); }, bells,
              {3, 0.45, 0.45});
    cairo_new_path(cr);
    cairo_move_to(cr, fx, fy - R);
    cairo_line_to(cr, fx, fy - R - 26);
    strokeRound(cr, darker(bells, 0.3), 6);
    shape(cr, [&](cairo_t* c2) { ellipsePath(c2, fx, fy, R + 10, R + 10); }, body, {3, 0.4, 0.4});
    shape(cr, [&](cairo_t* c2) { ellipsePath(c2, fx, fy, R - 4, R - 4); }, kWhite, {2, 0.05, 0});
    for (int k = 0; k < 12; ++k) {
        double a = k * M_PI / 6;
        cairo_new_path(cr);
        cairo_move_to(cr, fx + std::cos(a) * (R - 12), fy + std::sin(a) * (R - 12));
        cairo_line_to(cr, fx + std::cos(a) * (R - (k % 3 ? 18 : 24)),
                      fy + std::sin(a) * (R - (k % 3 ? 18 : 24)));
        strokeRound(cr, col("ink"), k % 3 ? 2.5 : 4);
    }
    // The hour hand is part of the face; the minute hand is the separate sprite that spins.
    cairo_new_path(cr);
    cairo_move_to(cr, fx, fy);
    cairo_line_to(cr, fx + 26, fy + 14);
    strokeRound(cr, col("ink"), 6);
    (void)W;
}

// The minute hand: it turns about (0.42, 0.13) of its size and points up.
void kindClockHand(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h, px = W * 0.42, py = H * (1 - 0.13);
    cairo_new_path(cr);
    cairo_move_to(cr, px, py);
    cairo_line_to(cr, px, 6);
    strokeRound(cr, c.recipe->colour("fill", "ink"), 5);
    cairo_new_path(cr);
    cairo_move_to(cr, px - 7, 16);
    cairo_line_to(cr, px, 2);
    cairo_line_to(cr, px + 7, 16);
    cairo_close_path(cr);
    setColour(cr, c.recipe->colour("fill", "ink"));
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, px, py, 6, 0, 2 * M_PI);
    setColour(cr, col("coral"));
    cairo_fill(cr);
}

// ---- the bowl ----------------------------------------------------------------------------------

// The soaking bowl, seen a little from above: its rim near the top, the fingertips hang into it.
// Its water is a separate image that the game grows from its own centre, so both are drawn from
// one geometry of the bowl, in the bowl's image space.
struct BowlGeometry {
    double W, H;
    double rimY() const { return H * 0.16; }
    double rimRy() const { return H * 0.13; }
    // The water stands a little under the rim, inside the walls, down to just above the bottom.
    double surfaceY() const { return rimY() + H * 0.06; }
    double wall() const { return 14; }
};

void kindBowl(Canvas& c) {
    cairo_t* cr = c.cr;
    const BowlGeometry g{double(c.w), double(c.h)};
    const double W = g.W, H = g.H;
    const Rgb f = c.recipe->colour("fill", "aqua");
    shape(cr, [&](cairo_t* c2) { basinPath(c2, W, 6, g.rimY(), H - 4); }, f, {3, 0.35, 0.3});
    shape(cr, [&](cairo_t* c2) { ellipsePath(c2, W / 2, g.rimY(), W / 2 - 6, g.rimRy()); }, lighter(f, 0.7),
          {4, 0.1, 0});
    // The inside: the far wall in shade, so that the water and what hangs into it read as inside.
    shape(cr, [&](cairo_t* c2) { ellipsePath(c2, W / 2, g.rimY() + 6, W / 2 - 30, g.rimRy() - 12); },
          lighter(f, 0.25), {2, 0.1, 0});
    for (int k = 0; k < 5; ++k) {
        cairo_new_path(cr);
        heartPath(cr, W * (0.2 + 0.15 * k), H * 0.78 + 10 * std::sin(k), 28);
        setColour(cr, kWhite, 0.6);
        cairo_fill(cr);
    }
}

// The bowl's water. The game stands it at `at` and grows it to `full` about its centre while the
// bowl (of size `bowl`, centred at `bowl_at`) is filled, so at full size it must be the bowl's
// inside: it is drawn in the bowl's image space, mapped into this image through that placement.
// Light and thin, so that the skin under it stays skin.
void kindBowlWater(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    double bw = 0, bh = 0, bx = 0, by = 0, ax = 0, ay = 0;
    if (!r.vec("bowl", bw, bh) || !r.vec("bowl_at", bx, by) || !r.vec("at", ax, ay))
        throw RecipeError("bowl water needs bowl=W,H bowl_at=X,Y at=X,Y");
    const double full = r.num("full", 1.0);
    const BowlGeometry g{bw, bh};
    cairo_save(cr);
    // Layer point P lies at this image's (W/2 + (P.x - at.x) / full, H/2 - (P.y - at.y) / full);
    // the bowl's image point B lies at layer (bowl_at.x - bw/2 + B.x, bowl_at.y + bh/2 - B.y).
    cairo_translate(cr, c.w / 2.0, c.h / 2.0);
    cairo_scale(cr, 1 / full, 1 / full);
    cairo_translate(cr, bx - bw / 2 - ax, ay - by - bh / 2);
    const double top = g.surfaceY(), bottom = bh - 4 - g.wall(), inset = 6 + g.wall();
    const Rgb water = r.colour("fill", "sky");
    shape(cr, [&](cairo_t* c2) { basinPath(c2, bw, inset, top, bottom); }, water,
          {0, 0.25, 0, r.num("alpha", 0.3)});
    // The surface: a faint ellipse with a bright waterline along its front edge and a few glints,
    // which is what says "water" while the skin under it keeps its colour.
    const double rx = bw / 2 - inset - 4, ry = g.rimRy() - 18;
    cairo_new_path(cr);
    ellipsePath(cr, bw / 2, top, rx, ry);
    setColour(cr, lighter(water, 0.6), 0.18);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, bw / 2, top);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0.08 * M_PI, 0.92 * M_PI);
    cairo_restore(cr);
    strokeRound(cr, kWhite, 4, 0.8);
    for (int i = 0; i < 4; ++i) {
        cairo_new_path(cr);
        ellipsePath(cr, bw * (0.3 + 0.14 * i), top - ry * 0.3 + ry * 0.35 * (i % 2), bw * 0.06, 4);
        setColour(cr, kWhite, 0.65);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

} // namespace

void registerPropKinds(KindTable& t) {
    t["blanket"] = kindBlanket;
    t["alarmclock"] = kindAlarmClock;
    t["clockhand"] = kindClockHand;
    t["bowl"] = kindBowl;
    t["bowlwater"] = kindBowlWater;
}

} // namespace artgen
