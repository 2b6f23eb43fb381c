// Effects: bubbles, drops, foam, particle textures, the eraser stamp, glitter, splashes, dirt,
// pimples, marks and bars. Image space (y down).
#include "kinds.h"

#include <cmath>
#include <functional>

namespace artgen {

namespace {

const Rgb kWhite{1, 1, 1};
Rgb col(const char* n) {
    return parseColour(n);
}

// Keeps what `draw` paints inside another image of the same scene, so that dirt, cream and powder
// stay on the skin: the image of kind `on` (size on_size=W,H, centred at the layer point on_at)
// is drawn into this image's space (this image centred at the layer point `at`) and its alpha is
// the mask; on_grow=N widens the mask by N units, closing narrow gaps (between arm and back).
// Without `on`, nothing is masked.
void insideOf(Canvas& c, const std::function<void()>& draw) {
    const Recipe& r = *c.recipe;
    if (!r.has("on")) {
        draw();
        return;
    }
    double ow = 0, oh = 0, ox = 0, oy = 0, ax = 0, ay = 0;
    if (!r.vec("on_size", ow, oh) || !r.vec("on_at", ox, oy) || !r.vec("at", ax, ay))
        throw RecipeError("on= needs on_size=W,H on_at=X,Y at=X,Y");
    const auto kind = kinds().find(r.str("on"));
    if (kind == kinds().end()) throw RecipeError("on: unknown kind '" + r.str("on") + "'");
    Recipe other;
    other.name = r.name;
    other.kind = kind->first;
    other.width = int(ow);
    other.height = int(oh);
    other.params = {{"anchor", r.str("on_at")}};
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.w, c.h);
    const double grow = r.num("on_grow", 0);
    const double offsets[][2] = {{0, 0}, {-grow, 0}, {grow, 0}, {0, -grow}, {0, grow}};
    for (const auto& o : offsets) {
        if (grow == 0 && (o[0] != 0 || o[1] != 0)) continue;
        cairo_t* mc = cairo_create(mask);
        cairo_translate(mc, (ox - ow / 2) - (ax - c.w / 2.0) + o[0], (ay + c.h / 2.0) - (oy + oh / 2) + o[1]);
        Canvas sub{mc, other.width, other.height, &other};
        kind->second(sub);
        cairo_destroy(mc);
    }
    cairo_push_group(c.cr);
    draw();
    cairo_pop_group_to_source(c.cr);
    cairo_mask_surface(c.cr, mask, 0, 0);
    cairo_surface_destroy(mask);
}

// A translucent white bubble with a rim and a highlight.
void kindBubble(Canvas& c) {
    cairo_t* cr = c.cr;
    const double r = std::min(c.w, c.h) / 2 - 2, cx = c.w / 2.0, cy = c.h / 2.0;
    const Rgb tint = c.recipe->colour("tint", "white");
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.25);
    cairo_pattern_add_color_stop_rgba(g, 0.75, tint.r, tint.g, tint.b, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 1, tint.r, tint.g, tint.b, 0.75);
    cairo_set_source(cr, g);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_arc(cr, cx, cy, r - 1, 0, 2 * M_PI);
    setColour(cr, col("sky"), 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_new_path(cr);
    ellipsePath(cr, cx - r * 0.35, cy - r * 0.38, r * 0.22, r * 0.14);
    setColour(cr, kWhite, 0.95);
    cairo_fill(cr);
    cairo_new_path(cr);
    ellipsePath(cr, cx + r * 0.4, cy + r * 0.36, r * 0.08, r * 0.06);
    setColour(cr, kWhite, 0.7);
    cairo_fill(cr);
}

// A small light-blue tear, pointed end up.
void kindDrop(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    auto path = [&](cairo_t* c2) {
        cairo_new_sub_path(c2);
        cairo_move_to(c2, W / 2, 2);
        cairo_curve_to(c2, W * 0.62, H * 0.3, W - 2, H * 0.5, W - 2, H * 0.68);
        cairo_curve_to(c2, W - 2, H * 0.88, W * 0.75, H - 2, W / 2, H - 2);
        cairo_curve_to(c2, W * 0.25, H - 2, 2, H * 0.88, 2, H * 0.68);
        cairo_curve_to(c2, 2, H * 0.5, W * 0.38, H * 0.3, W / 2, 2);
        cairo_close_path(c2);
    };
    shape(cr, path, c.recipe->colour("fill", "water"), {2, 0.4, 0, 0.85});
    cairo_new_path(cr);
    ellipsePath(cr, W * 0.36, H * 0.66, W * 0.1, H * 0.12);
    setColour(cr, kWhite, 0.9);
    cairo_fill(cr);
}

// A soft white cloud of foam (toothpaste foam, shampoo lather): overlapping puffs.
void kindFoam(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    Rng rng(hashName(c.recipe->name));
    const Rgb tint = c.recipe->colour("tint", "foam");
    const int puffs = c.recipe->integer("puffs", 14);
    for (int i = 0; i < puffs; ++i) {
        double a = 2 * M_PI * i / puffs, rx = W * 0.36, ry = H * 0.3;
        double x = W / 2 + rx * std::cos(a) * rng.range(0.5, 1.0),
               y = H / 2 + ry * std::sin(a) * rng.range(0.5, 1.0);
        double r = std::min(W, H) * rng.range(0.16, 0.24);
        softSpot(cr, x, y, r * 1.15, darker(tint, 0.12), 0.5, 0.75);
        softSpot(cr, x, y, r, tint, 1.0, 0.8);
    }
    softSpot(cr, W / 2, H / 2, std::min(W, H) * 0.34, tint, 1.0, 0.7);
    for (int i = 0; i < puffs / 2; ++i) {
        double x = rng.range(W * 0.2, W * 0.8), y = rng.range(H * 0.25, H * 0.75), r = std::min(W, H) * 0.05;
        cairo_new_path(cr);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        setColour(cr, col("sky"), 0.35);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
}

// Particle textures and the title's trail: a soft four- or five-pointed star with a glow.
void kindStar(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h, r = std::min(W, H) / 2;
    const Rgb fill = c.recipe->colour("fill", "white");
    softSpot(cr, W / 2, H / 2, r, fill, 0.55);
    cairo_new_path(cr);
    starPath(cr, W / 2, H / 2, r * 0.95, r * 0.22, c.recipe->integer("points", 4));
    setColour(cr, fill);
    cairo_fill(cr);
    softSpot(cr, W / 2, H / 2, r * 0.35, kWhite, 1.0, 0.4);
}

// A soft round dot, white (particles tint it).
void kindSoftDot(Canvas& c) {
    const double r = std::min(c.w, c.h) / 2.0;
    softSpot(c.cr, c.w / 2.0, c.h / 2.0, r, c.recipe->colour("fill", "white"), c.recipe->num("alpha", 1.0),
             c.recipe->num("hardness", 0.0));
}

// The eraser stamp: opaque in the middle, fading to nothing at the edge.
void kindStamp(Canvas& c) {
    const double r = std::min(c.w, c.h) / 2.0;
    softSpot(c.cr, c.w / 2.0, c.h / 2.0, r, kWhite, 1.0, c.recipe->num("hardness", 0.55));
}

// Scattered sparkles on a transparent image (the main menu's glitter overlays).
void kindGlitter(Canvas& c) {
    cairo_t* cr = c.cr;
    Rng rng(uint32_t(c.recipe->integer("seed", 3)));
    const int count = c.recipe->integer("count", 60);
    const double maxR = c.recipe->num("size", 18);
    const Rgb tint = c.recipe->colour("fill", "white");
    for (int i = 0; i < count; ++i) {
        double x = rng.range(0, c.w), y = rng.range(0, c.h), r = rng.range(maxR * 0.3, maxR);
        softSpot(cr, x, y, r * 1.4, tint, 0.35);
        cairo_new_path(cr);
        starPath(cr, x, y, r, r * 0.25, 4, rng.range(0, 0.6));
        setColour(cr, i % 3 ? kWhite : tint, 0.95);
        cairo_fill(cr);
    }
}

// Water spat out: a burst of drops and a splash.
void kindSplash(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    Rng rng(hashName(c.recipe->name));
    const Rgb w = col("water");
    softSpot(cr, W / 2, H * 0.45, std::min(W, H) * 0.4, w, 0.7, 0.4);
    for (int i = 0; i < 16; ++i) {
        double a = rng.range(0, 2 * M_PI), d = rng.range(0.15, 0.42);
        double x = W / 2 + std::cos(a) * W * d, y = H * 0.45 + std::sin(a) * H * d, r = rng.range(6, 14);
        shape(cr, [&](cairo_t* c2) { ellipsePath(c2, x, y, r, r * 1.2); }, w, {1.5, 0.5, 0.5, 0.85});
    }
}

// Specks of dirt or dust inside an ellipse (and, with on=, on the skin they lie on).
void kindSpecks(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    Rng rng(hashName(c.recipe->name) ^ uint32_t(c.recipe->integer("seed", 1)));
    const Rgb ink = c.recipe->colour("fill", "cocoa");
    const int count = c.recipe->integer("count", 80);
    const double size = c.recipe->num("size", 6), haze = c.recipe->num("haze", 0.25);
    insideOf(c, [&] {
        if (haze > 0) softSpot(cr, W / 2, H / 2, std::min(W, H) * 0.48, ink, haze, 0.3);
        for (int i = 0; i < count; ++i) {
            double a = rng.range(0, 2 * M_PI), d = std::sqrt(rng.next()) * 0.46;
            double x = W / 2 + std::cos(a) * W * d, y = H / 2 + std::sin(a) * H * d,
                   r = rng.range(size * 0.4, size);
            cairo_new_path(cr);
            ellipsePath(cr, x, y, r, r * rng.range(0.6, 1));
            setColour(cr, ink, rng.range(0.45, 0.9));
            cairo_fill(cr);
        }
    });
}

// A pimple: a pink-red bump with a pale head.
void kindPimple(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h, r = std::min(W, H) / 2;
    softSpot(cr, W / 2, H / 2, r, col("cherry"), 0.45, 0.4);
    shape(cr, [&](cairo_t* c2) { ellipsePath(c2, W / 2, H / 2, r * 0.48, r * 0.48); }, col("rose"),
          {1.5, 0.3, 0.3});
    cairo_new_path(cr);
    ellipsePath(cr, W / 2, H / 2 - r * 0.08, r * 0.18, r * 0.18);
    setColour(cr, col("lemon"));
    cairo_fill(cr);
}

// The frames of a pimple popping: the bump shrinks and a little splat spreads.
void kindPimplePop(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h, r = std::min(W, H) / 2;
    const int frame = c.recipe->integer("frame", 1); // 1..4
    const double t = (frame - 1) / 3.0;
    softSpot(cr, W / 2, H / 2, r * (1 - 0.4 * t), col("cherry"), 0.4 * (1 - t * 0.6), 0.4);
    shape(cr,
          [&](cairo_t* c2) {
              ellipsePath(c2, W / 2, H / 2, r * 0.45 * (1 - 0.7 * t), r * 0.45 * (1 - 0.7 * t));
          },
          col("rose"), {1.5, 0.3, 0});
    for (int i = 0; i < 6; ++i) {
        double a = i * M_PI / 3 + 0.3, d = r * (0.35 + 0.45 * t);
        cairo_new_path(cr);
        ellipsePath(cr, W / 2 + std::cos(a) * d, H / 2 + std::sin(a) * d, r * 0.1 * (1 - 0.4 * t),
                    r * 0.1 * (1 - 0.4 * t));
        setColour(cr, col("lemon"), 0.9 - 0.5 * t);
        cairo_fill(cr);
    }
}

// Soft coloured blotch (irritated skin after waxing, dark circles under the eyes).
void kindBlotch(Canvas& c) {
    cairo_t* cr = c.cr;
    const Rgb fill = c.recipe->colour("fill", "rose");
    const double a = c.recipe->num("alpha", 0.6);
    const double W = c.w, H = c.h;
    cairo_save(cr);
    cairo_translate(cr, W / 2, H / 2);
    cairo_scale(cr, W / 2, H / 2);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, fill.r, fill.g, fill.b, a);
    cairo_pattern_add_color_stop_rgba(g, 0.55, fill.r, fill.g, fill.b, a * 0.8);
    cairo_pattern_add_color_stop_rgba(g, 1, fill.r, fill.g, fill.b, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// A dark crescent under an eye.
void kindDarkCircle(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, W * 0.06, H * 0.3);
    cairo_curve_to(cr, W * 0.3, H * 1.05, W * 0.7, H * 1.05, W * 0.94, H * 0.3);
    cairo_curve_to(cr, W * 0.7, H * 0.7, W * 0.3, H * 0.7, W * 0.06, H * 0.3);
    cairo_close_path(cr);
    const Rgb fill = c.recipe->colour("fill", "grape");
    setColour(cr, fill, 0.45);
    cairo_fill(cr);
    cairo_restore(cr);
}

// A tap marker: a pulsing ring with a dot.
void kindRing(Canvas& c) {
    cairo_t* cr = c.cr;
    const double r = std::min(c.w, c.h) / 2 - 4;
    const Rgb fill = c.recipe->colour("fill", "gold");
    cairo_new_path(cr);
    cairo_arc(cr, c.w / 2.0, c.h / 2.0, r, 0, 2 * M_PI);
    setColour(cr, kWhite, 0.9);
    cairo_set_line_width(cr, 8);
    cairo_stroke_preserve(cr);
    setColour(cr, fill);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, c.w / 2.0, c.h / 2.0, r * 0.3, 0, 2 * M_PI);
    setColour(cr, fill, 0.9);
    cairo_fill(cr);
}

// The water in the glass, as a translucent shape that fills the inside of the glass (which
// narrows towards its bottom). The bowl's water is drawn with the bowl.
void kindWater(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    if (c.recipe->str("form", "glass") != "glass") throw RecipeError("water form is glass");
    auto path = [&](cairo_t* c2) {
        cairo_new_sub_path(c2);
        cairo_move_to(c2, W * 0.04, H * 0.1);
        cairo_line_to(c2, W * 0.96, H * 0.1);
        cairo_line_to(c2, W * 0.84, H * 0.98);
        cairo_line_to(c2, W * 0.16, H * 0.98);
        cairo_close_path(c2);
    };
    shape(cr, path, col("water"), {0, 0.35, 0.3, 0.8});
}

// The ribbon of toothpaste on the brush head.
void kindPaste(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    shape(cr, [&](cairo_t* c2) { roundRect(c2, 2, 2, W - 4, H - 4, H / 2 - 2); }, kWhite, {2, 0.1, 0.3});
    cairo_new_path(cr);
    for (double x = H * 0.3; x < W - H * 0.3; x += H * 0.7) {
        cairo_move_to(cr, x, H * 0.75);
        cairo_line_to(cr, x + H * 0.4, H * 0.25);
    }
    setColour(cr, c.recipe->colour("stripe", "mint"));
    cairo_set_line_width(cr, H * 0.18);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// An alarm clock's ringing marks: arcs at both sides of the bells.
void kindVibration(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const Rgb ink = c.recipe->colour("fill", "coral");
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 3; ++k) {
            cairo_new_path(cr);
            double a0 = side < 0 ? M_PI * 0.8 : -M_PI * 0.2, a1 = side < 0 ? M_PI * 1.2 : M_PI * 0.2;
            cairo_arc(cr, W / 2 + side * W * 0.08, H * 0.55, W * (0.2 + 0.09 * k), a0, a1);
            setColour(cr, ink, 1 - k * 0.2);
            cairo_set_line_width(cr, 6);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        }
    for (int k = 0; k < 3; ++k) {
        cairo_new_path(cr);
        cairo_move_to(cr, W / 2 + (k - 1) * W * 0.1, H * 0.3);
        cairo_line_to(cr, W / 2 + (k - 1) * W * 0.13, H * 0.08);
        setColour(cr, ink);
        cairo_set_line_width(cr, 5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

// Hair-removal cream spread over the back: a smooth creamy sheet with swirls, reaching every
// place the brush is sent to (the box cover=X0,Y0,X1,Y1 in layer units, with this image centred at
// `at`), kept on her skin with on=.
void kindCream(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    Rng rng(9);
    const Rgb fill = r.colour("fill", "blush");
    std::vector<double> box = r.list("cover");
    double ax = 0, ay = 0;
    if (box.size() != 4 || !r.vec("at", ax, ay))
        throw RecipeError("cream needs cover=X0,Y0,X1,Y1 and at=X,Y");
    // The box in image space (y down), with a margin for the checkpoints' own size.
    const double m = r.num("margin", 30);
    const double x0 = box[0] - ax + W / 2 - m, x1 = box[2] - ax + W / 2 + m;
    const double y0 = ay - box[3] + H / 2 - m, y1 = ay - box[1] + H / 2 + m;
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
    // A rounded, softly waved outline: a superellipse whose radius breathes a little.
    cairo_new_path(cr);
    const int n = 120;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * i / n, k = 1 + 0.025 * std::sin(a * 7) + 0.015 * std::sin(a * 11 + 1);
        const double ca = std::cos(a), sa = std::sin(a);
        const double ex = std::copysign(std::pow(std::abs(ca), 0.4), ca),
                     ey = std::copysign(std::pow(std::abs(sa), 0.4), sa);
        (i ? cairo_line_to : cairo_move_to)(cr, cx + ex * rx * k, cy + ey * ry * k);
    }
    cairo_close_path(cr);
    cairo_path_t* p = cairo_copy_path(cr);
    insideOf(c, [&] {
        shape(cr, [&](cairo_t* c2) { cairo_append_path(c2, p); }, fill, {3, 0.5, 0.35, 0.94});
        for (int i = 0; i < 14; ++i) {
            double x = rng.range(x0 + rx * 0.25, x1 - rx * 0.25), y = rng.range(y0 + ry * 0.2, y1 - ry * 0.2);
            cairo_new_path(cr);
            cairo_arc(cr, x, y, rng.range(14, 30), 0.2, M_PI * 1.3);
            setColour(cr, kWhite, 0.8);
            cairo_set_line_width(cr, 5);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        }
    });
    cairo_path_destroy(p);
}

// Powder rubbed into the back: a soft white dusting, thicker in the middle, with a few glints;
// the game shows it as the powder bar fills.
void kindPowder(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    Rng rng(hashName(c.recipe->name));
    const Rgb fill = c.recipe->colour("fill", "white");
    insideOf(c, [&] {
        for (int i = 0; i < 70; ++i) {
            const double x = rng.range(W * 0.08, W * 0.92), y = rng.range(H * 0.08, H * 0.92);
            const double edge = std::max(std::abs(x / W - 0.5) * 2, std::abs(y / H - 0.5) * 2);
            softSpot(cr, x, y, rng.range(28, 52), fill, 0.5 * (1.1 - edge), 0.1);
        }
        for (int i = 0; i < 26; ++i) {
            cairo_new_path(cr);
            starPath(cr, rng.range(W * 0.12, W * 0.88), rng.range(H * 0.12, H * 0.88), rng.range(3, 6), 1.4,
                     4);
            setColour(cr, kWhite, 0.85);
            cairo_fill(cr);
        }
    });
}

// A hairy spot on the back: short dark hairs.
void kindHairPatch(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    Rng rng(hashName(c.recipe->name));
    const Rgb ink = c.recipe->colour("fill", "chestnut");
    for (int i = 0; i < 46; ++i) {
        double a = rng.range(0, 2 * M_PI), d = std::sqrt(rng.next()) * 0.42;
        double x = W / 2 + std::cos(a) * W * d, y = H / 2 + std::sin(a) * H * d;
        double ang = rng.range(-0.9, 0.9) - M_PI / 2, len = rng.range(7, 14);
        cairo_new_path(cr);
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + std::cos(ang) * len * 0.5 + 2, y + std::sin(ang) * len * 0.5,
                       x + std::cos(ang) * len, y + std::sin(ang) * len, x + std::cos(ang) * len,
                       y + std::sin(ang) * len);
        setColour(cr, ink, 0.85);
        cairo_set_line_width(cr, 2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

// A vertical gauge: the frame ("back") with its name in a band at the top, above the window
// where the bar (bar=W,H, at the frame's centre) fills, so the bar never hides the name; or the
// bar itself.
void kindGauge(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    if (r.str("part", "back") == "back") {
        double bw = W * 0.6, bh = H * 0.8;
        r.vec("bar", bw, bh);
        const double wx = (W - bw) / 2 - 4, wy = (H - bh) / 2 - 4;
        shape(cr, [&](cairo_t* c2) { roundRect(c2, 3, 3, W - 6, H - 6, W / 2 - 3); },
              r.colour("fill", "plum"), {3, 0.35, 0.3});
        shape(cr, [&](cairo_t* c2) { roundRect(c2, wx, wy, bw + 8, bh + 8, bw / 2 + 4); }, col("ivory"),
              {2, 0.1, 0});
        const std::string label = r.str("label");
        if (!label.empty())
            textOutlined(cr, label, W / 2, wy / 2 + 3, W - 12, wy - 10, kWhite, col("plum"), 2);
    } else {
        shape(cr, [&](cairo_t* c2) { roundRect(c2, 2, 2, W - 4, H - 4, W / 2 - 2); },
              r.colour("fill", "gold"), {2, 0.45, 0.4, 0.9});
    }
}

} // namespace

void registerFxKinds(KindTable& t) {
    t["bubble"] = kindBubble;
    t["drop"] = kindDrop;
    t["foam"] = kindFoam;
    t["star"] = kindStar;
    t["softdot"] = kindSoftDot;
    t["stamp"] = kindStamp;
    t["glitter"] = kindGlitter;
    t["splash"] = kindSplash;
    t["specks"] = kindSpecks;
    t["pimple"] = kindPimple;
    t["pimplepop"] = kindPimplePop;
    t["blotch"] = kindBlotch;
    t["darkcircle"] = kindDarkCircle;
    t["ring"] = kindRing;
    t["water"] = kindWater;
    t["paste"] = kindPaste;
    t["vibration"] = kindVibration;
    t["cream"] = kindCream;
    t["powder"] = kindPowder;
    t["hairpatch"] = kindHairPatch;
    t["gauge"] = kindGauge;
}

} // namespace artgen
