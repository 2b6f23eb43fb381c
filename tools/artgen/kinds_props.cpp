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

void stroke(cairo_t* cr, const Rgb& c, double w, double a = 1) {
    setColour(cr, c, a);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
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
        stroke(cr, darker(body, 0.3), 9);
    }
    for (int side = -1; side <= 1; side += 2)
        shape(cr, [&](cairo_t* c2) { ellipsePath(c2, fx + side * 46, fy - R - 8, 30, 24); }, bells,
              {3, 0.45, 0.45});
    cairo_new_path(cr);
    cairo_move_to(cr, fx, fy - R);
    cairo_line_to(cr, fx, fy - R - 26);
    stroke(cr, darker(bells, 0.3), 6);
    shape(cr, [&](cairo_t* c2) { ellipsePath(c2, fx, fy, R + 10, R + 10); }, body, {3, 0.4, 0.4});
    shape(cr, [&](cairo_t* c2) { ellipsePath(c2, fx, fy, R - 4, R - 4); }, kWhite, {2, 0.05, 0});
    for (int k = 0; k < 12; ++k) {
        double a = k * M_PI / 6;
        cairo_new_path(cr);
        cairo_move_to(cr, fx + std::cos(a) * (R - 12), fy + std::sin(a) * (R - 12));
        cairo_line_to(cr, fx + std::cos(a) * (R - (k % 3 ? 18 : 24)),
                      fy + std::sin(a) * (R - (k % 3 ? 18 : 24)));
        stroke(cr, col("ink"), k % 3 ? 2.5 : 4);
    }
    // The hour hand is part of the face; the minute hand is the separate sprite that spins.
    cairo_new_path(cr);
    cairo_move_to(cr, fx, fy);
    cairo_line_to(cr, fx + 26, fy + 14);
    stroke(cr, col("ink"), 6);
    (void)W;
}

// The minute hand: it turns about (0.42, 0.13) of its size and points up.
void kindClockHand(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h, px = W * 0.42, py = H * (1 - 0.13);
    cairo_new_path(cr);
    cairo_move_to(cr, px, py);
    cairo_line_to(cr, px, 6);
    stroke(cr, c.recipe->colour("fill", "ink"), 5);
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
void kindBowl(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const Rgb f = c.recipe->colour("fill", "aqua");
    const double rimY = H * 0.16, rimRy = H * 0.13;
    // A wide basin down to the image's lower edge: the soak's water fills it to its flat bottom.
    shape(cr, [&](cairo_t* c2) { basinPath(c2, W, 6, rimY, H - 4); }, f, {3, 0.35, 0.3});
    shape(cr, [&](cairo_t* c2) { ellipsePath(c2, W / 2, rimY, W / 2 - 6, rimRy); }, lighter(f, 0.7),
          {4, 0.1, 0});
    shape(cr, [&](cairo_t* c2) { ellipsePath(c2, W / 2, rimY + 6, W / 2 - 30, rimRy - 12); },
          lighter(f, 0.45), {2, 0.1, 0});
    for (int k = 0; k < 5; ++k) {
        cairo_new_path(cr);
        heartPath(cr, W * (0.2 + 0.15 * k), H * 0.7 + 10 * std::sin(k), 28);
        setColour(cr, kWhite, 0.6);
        cairo_fill(cr);
    }
}

} // namespace

void registerPropKinds(KindTable& t) {
    t["blanket"] = kindBlanket;
    t["alarmclock"] = kindAlarmClock;
    t["clockhand"] = kindClockHand;
    t["bowl"] = kindBowl;
}

} // namespace artgen
