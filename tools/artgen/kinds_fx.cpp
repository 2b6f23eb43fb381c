// Effects: bubbles, drops, foam, particle textures, the eraser stamp, glitter, splashes, dirt,
// pimples, marks and bars. Image space (y down).
#include "kinds.h"

#include <cmath>

namespace artgen {

namespace {

const Rgb kWhite{1, 1, 1};
Rgb col(const char* n) {
    return parseColour(n);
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

// Specks of dirt or dust inside an ellipse.
void kindSpecks(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    Rng rng(hashName(c.recipe->name) ^ uint32_t(c.recipe->integer("seed", 1)));
    const Rgb ink = c.recipe->colour("fill", "cocoa");
    const int count = c.recipe->integer("count", 80);
    const double size = c.recipe->num("size", 6), haze = c.recipe->num("haze", 0.25);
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

// Water in a container, as a translucent shape: the glass's water, or the bowl's water (a body
// under a surface, which the game grows from nothing when the bowl is filled).
void kindWater(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const std::string form = c.recipe->str("form", "glass");
    const Rgb w = col("water");
    if (form == "glass") {
        // Fills the inside of the glass (which narrows towards its bottom).
        auto path = [&](cairo_t* c2) {
            cairo_new_sub_path(c2);
            cairo_move_to(c2, W * 0.04, H * 0.1);
            cairo_line_to(c2, W * 0.96, H * 0.1);
            cairo_line_to(c2, W * 0.84, H * 0.98);
            cairo_line_to(c2, W * 0.16, H * 0.98);
            cairo_close_path(c2);
        };
        shape(cr, path, w, {0, 0.35, 0.3, 0.8});
    } else {
        // A wide basin filled to its flat bottom, the image's lower edge, so that what hangs into
        // the image's box (fingertips, toes) is under water.
        const double top = H * 0.12;
        const Rgb basin = c.recipe->colour("fill", "water");
        shape(cr, [&](cairo_t* c2) { basinPath(c2, W, 4, top, H - 3); }, basin, {0, 0.3, 0, 0.5});
        shape(cr, [&](cairo_t* c2) { ellipsePath(c2, W / 2, top, W / 2 - 4, H * 0.1); }, lighter(w, 0.4),
              {2.5, 0.3, 0.3, 0.6});
        for (int i = 0; i < 4; ++i) {
            cairo_new_path(cr);
            ellipsePath(cr, W * (0.3 + 0.14 * i), top + H * (0.02 + 0.03 * (i % 2)), W * 0.07, H * 0.015);
            setColour(cr, kWhite, 0.7);
            cairo_fill(cr);
        }
    }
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

// Hair-removal cream spread over the back: a creamy blob with swirls.
void kindCream(Canvas& c) {
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    Rng rng(9);
    const Rgb fill = c.recipe->colour("fill", "blush");
    cairo_new_path(cr);
    const int n = 18;
    for (int i = 0; i <= n; ++i) {
        double a = 2 * M_PI * i / n, k = 0.86 + 0.1 * std::sin(i * 2.3);
        double x = W / 2 + std::cos(a) * W * 0.46 * k, y = H / 2 + std::sin(a) * H * 0.46 * k;
        (i ? cairo_line_to : cairo_move_to)(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_path_t* p = cairo_copy_path(cr);
    shape(cr, [&](cairo_t* c2) { cairo_append_path(c2, p); }, fill, {3, 0.5, 0.35, 0.92});
    cairo_path_destroy(p);
    for (int i = 0; i < 12; ++i) {
        double x = rng.range(W * 0.2, W * 0.8), y = rng.range(H * 0.2, H * 0.8);
        cairo_new_path(cr);
        cairo_arc(cr, x, y, rng.range(14, 30), 0.2, M_PI * 1.3);
        setColour(cr, kWhite, 0.8);
        cairo_set_line_width(cr, 5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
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

// A vertical gauge: the frame ("back") with a label, or the bar that fills it.
void kindGauge(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    if (r.str("part", "back") == "back") {
        shape(cr, [&](cairo_t* c2) { roundRect(c2, 3, 3, W - 6, H - 6, W / 2 - 3); },
              r.colour("fill", "plum"), {3, 0.35, 0.3});
        shape(cr, [&](cairo_t* c2) { roundRect(c2, W * 0.2, H * 0.06, W * 0.6, H * 0.88, W * 0.3); },
              col("ivory"), {2, 0.1, 0});
        // The name runs up the gauge, under the bar (which fills from the bottom and hides it
        // as the powder is rubbed in).
        const std::string label = r.str("label");
        if (!label.empty()) {
            cairo_save(cr);
            cairo_translate(cr, W / 2, H / 2);
            cairo_rotate(cr, -M_PI / 2);
            textOutlined(cr, label, 0, 0, H * 0.7, W * 0.5, col("plum"), col("ivory"), 2);
            cairo_restore(cr);
        }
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
    t["hairpatch"] = kindHairPatch;
    t["gauge"] = kindGauge;
}

} // namespace artgen
