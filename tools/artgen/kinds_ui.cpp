// Backgrounds, buttons, badges, panels, arrows, text images, level cards and the desktop host's
// stand-in advertisement images. All in image space (origin top left, y down, 1 unit = 1 pixel).
#include "kinds.h"
#include "shapes.h"

#include <cmath>

namespace artgen {

namespace {

const Rgb kWhite{1, 1, 1};

Rgb col(const char* name) {
    return parseColour(name);
}

// ---- backgrounds -----------------------------------------------------------------------------
//
// A background sits at the screen centre, which is (512, 384) in landscape and (384, 512) in
// portrait, while the characters stand at the same layer position in both. Decorations are
// therefore placed in "rel" coordinates (from the image centre, y up) and kept large, so that what
// stands behind the character reads in either orientation.

struct Bg {
    cairo_t* cr;
    double W, H;
    // Converts an offset from the image centre into an image x. With W = 1000, px(-100) gives 400
    // and px(0) gives 500.
    double px(double rx) const { return W / 2 + rx; }
    // The sign flips here, because rel y grows upwards and image y grows downwards. With H = 1000,
    // py(100) gives 400, above the middle, and py(-100) gives 600. A box drawn from py(y) with
    // height h therefore reaches down to rel y - h.
    double py(double ry) const { return H / 2 - ry; }
};

// The width parameter is unnamed because the colour changes only with y and cairo_paint covers the
// whole surface. Callers run this first, since it hides whatever was drawn before.
void gradientFill(cairo_t* cr, double, double H, const Rgb& top, const Rgb& bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    // cairo_set_source holds its own reference to the pattern, so this only gives up the one taken
    // at creation.
    cairo_pattern_destroy(g);
}

// Random values are taken in a fixed order: x, y, radius, the last star argument, then opacity.
// Adding or moving a call changes every star after it, even with the same seed. With maxR 16 and
// alpha 0.8, radii run from 4.8 to 16 and opacities from 0.4 to 0.8.
void sparkleField(cairo_t* cr, double W, double H, uint32_t seed, int count, double alpha, double maxR) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        double x = rng.range(0, W), y = rng.range(0, H), r = rng.range(maxR * 0.3, maxR);
        cairo_new_path(cr);
        starPath(cr, x, y, r, r * 0.3, 4, rng.range(0, 0.5));
        cairo_set_source_rgba(cr, 1, 1, 1, alpha * rng.range(0.5, 1));
        cairo_fill(cr);
    }
}

// Sizes of 120 to 320 are in pixels and do not scale with the image. Centres may fall right at an
// edge, so some blobs are partly cut off by it.
void softBlobs(cairo_t* cr, double W, double H, uint32_t seed, const Rgb& c, int count, double alpha) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i)
        softSpot(cr, rng.range(0, W), rng.range(0, H), rng.range(120, 320), c, alpha, 0.2);
}

// Grid lines start at x0 and y0 and repeat every size pixels, so any incomplete tile ends up at
// the right or bottom edge. The size must be greater than zero, or the loops would not end.
void tiles(cairo_t* cr, double x0, double y0, double x1, double y1, double size, const Rgb& grout,
           double alpha) {
    cairo_save(cr);
    setColour(cr, grout, alpha);
    cairo_set_line_width(cr, 3);
    for (double x = x0; x <= x1; x += size) {
        cairo_move_to(cr, x, y0);
        cairo_line_to(cr, x, y1);
    }
    for (double y = y0; y <= y1; y += size) {
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, x1, y);
    }
    // All the lines are gathered into one path and stroked once. Stroking them one by one would
    // lay the translucent grout down twice at each crossing and leave brighter dots there.
    cairo_stroke(cr);
    cairo_restore(cr);
}

void plant(cairo_t* cr, double x, double y, double s) {
    // A potted plant standing on (x, y).
    for (int i = 0; i < 7; ++i) {
        // The quarter turn subtracted here is added back in the rotate call, so the leaves lean by
        // (i - 3) * 0.32 radians: from -0.96 at the left, through upright at i = 3, to 0.96 at the
        // right.
        double a = -M_PI / 2 + (i - 3) * 0.32;
        cairo_save(cr);
        // The leaves fan out around a point half of s above the base. The pot reaches up to 0.55 s
        // and is drawn after them, so it covers the lower end of the upright leaf, which stops at
        // 0.53 s. The tip of that leaf is at 1.37 s, so a plant of size 200 is 274 pixels tall.
        cairo_translate(cr, x, y - s * 0.5);
        cairo_rotate(cr, a + M_PI / 2);
        shape(cr, [&](cairo_t* c2) { ellipsePath(c2, 0, -s * 0.45, s * 0.12, s * 0.42); }, col("leaf"),
              {2, 0.3, 0.2});
        cairo_restore(cr);
    }
    shape(
        cr, [&](cairo_t* c2) { roundRect(c2, x - s * 0.3, y - s * 0.55, s * 0.6, s * 0.55, s * 0.1); },
        col("coral"));
}

// This is the only scene that takes the recipe as well, because its title and subtitle can be set
// there. The blobs, drifting shapes and sparkles each use their own fixed seed, so changing one
// layer leaves the others where they are.
void bgLoading(Bg& b, const Recipe& r) {
    cairo_t* cr = b.cr;
    gradientFill(cr, b.W, b.H, col("blush"), col("lilac"));
    softBlobs(cr, b.W, b.H, 11, kWhite, 9, 0.35);
    // Hearts and bubbles drifting up.
    Rng rng(5);
    for (int i = 0; i < 26; ++i) {
        double x = rng.range(0, b.W), y = rng.range(0, b.H), s = rng.range(26, 60);
        cairo_new_path(cr);
        // Odd steps draw a heart and even steps a bubble, 13 of each. Position and size are drawn
        // before the choice, so both kinds use up the random sequence in the same way.
        if (i % 2)
            heartPath(cr, x, y, s);
        else
            ellipsePath(cr, x, y, s * 0.4, s * 0.4);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_fill(cr);
    }
    sparkleField(cr, b.W, b.H, 17, 60, 0.8, 16);
    // The name of the game above the centre and a light band where "Loading" is written below it.
    const std::string title = r.str("title", "Lumivale");
    textOutlined(cr, title, b.px(0), b.py(190), 620, 150, col("plum"), kWhite, 7);
    text(cr, r.str("subtitle", "a spa day"), b.px(0), b.py(95), 360, 60, col("rose"));
    cairo_new_path(cr);
    // The corner radius is half the height of 110, which makes the ends full half circles. The
    // band spans rel x -300 to 300 and rel y -95 down to -205.
    roundRect(cr, b.px(-300), b.py(-95), 600, 110, 55);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_fill(cr);
}

void bgStudio(Bg& b) {
    cairo_t* cr = b.cr;
    gradientFill(cr, b.W, b.H, col("lilac"), col("lavender"));
    // Backdrop paper curving into the floor.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, b.py(-150));
    cairo_curve_to(cr, b.W * 0.3, b.py(-260), b.W * 0.7, b.py(-260), b.W, b.py(-150));
    cairo_line_to(cr, b.W, b.H);
    cairo_line_to(cr, 0, b.H);
    cairo_close_path(cr);
    setColour(cr, lighter(col("lavender"), 0.3));
    cairo_fill(cr);
    // Two soft boxes and their light, whole in the portrait view too (x -384..384 of the centre),
    // beside her arms and below the buttons down the left side.
    for (int side = -1; side <= 1; side += 2) {
        double x = b.px(side * 300), y = b.py(110);
        softSpot(cr, x, y + 80, 300, kWhite, 0.35);
        shape(
            cr, [&](cairo_t* c2) { roundRect(c2, x - 68, y - 56, 136, 112, 14); }, col("silver"));
        shape(cr, [&](cairo_t* c2) { roundRect(c2, x - 54, y - 42, 108, 84, 9); }, kWhite, {1.5, 0.1, 0});
        shape(
            cr, [&](cairo_t* c2) { roundRect(c2, x - 5, y + 56, 10, 520, 5); }, col("slate"));
    }
    sparkleField(cr, b.W, b.H, 23, 40, 0.7, 14);
}

void bgBeach(Bg& b) {
    cairo_t* cr = b.cr;
    gradientFill(cr, b.W, b.H, col("sky"), col("peach"));
    softSpot(cr, b.px(260), b.py(300), 200, col("sun"), 0.9, 0.55);
    cairo_new_path(cr);
    // The water is 160 high, from rel y -40 to -200, but the sand painted later starts at -120, so
    // only the upper 80 pixels stay visible.
    cairo_rectangle(cr, 0, b.py(-40), b.W, 160);
    setColour(cr, col("aqua"));
    cairo_fill(cr);
    for (int i = 0; i < 8; ++i) {
        cairo_new_path(cr);
        // Each wave line is 80 long and followed by a gap of 80. The first runs from rel x -600 to
        // -520 and the last from 520 to 600, at a height inside the visible part of the water.
        cairo_move_to(cr, b.px(-600 + i * 160), b.py(-70));
        cairo_line_to(cr, b.px(-520 + i * 160), b.py(-70));
        cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    // The rectangle is a full image height tall and so runs past the bottom edge, where cairo
    // drops the excess. This fills down to the edge for any image size, and other scenes use the
    // same trick for their floors.
    cairo_rectangle(cr, 0, b.py(-120), b.W, b.H);
    setColour(cr, col("lemon"));
    cairo_fill(cr);
    // A palm on the left.
    shape(
        cr, [&](cairo_t* c2) { roundRect(c2, b.px(-520), b.py(300), 30, 440, 14); }, col("wood"));
    for (int i = 0; i < 5; ++i) {
        cairo_save(cr);
        // The trunk spans rel x -520 to -490 with its top at 300, so this is the middle of its
        // top. Each leaf reaches 10 pixels past this pivot, which leaves no gap between the leaves
        // and the trunk.
        cairo_translate(cr, b.px(-505), b.py(300));
        cairo_rotate(cr, -1.2 + i * 0.6);
        shape(
            cr, [&](cairo_t* c2) { ellipsePath(c2, 0, -110, 40, 120); }, col("leaf"));
        cairo_restore(cr);
    }
}

void bgStage(Bg& b) {
    cairo_t* cr = b.cr;
    gradientFill(cr, b.W, b.H, col("berry"), col("pink"));
    softSpot(cr, b.px(-60), b.py(40), 520, col("blush"), 0.65, 0.3);
    // Curtains at both sides and a valance.
    for (int side = -1; side <= 1; side += 2) {
        for (int k = 0; k < 4; ++k) {
            // The folds of one curtain lie at 640, 580, 520 and 460 from the centre. Each is 90
            // wide and 60 from the next, so they overlap by 30, with the inner folds on top
            // because they are drawn later.
            double x = b.px(side * (640 - k * 60));
            shape(cr, [&](cairo_t* c2) { roundRect(c2, x - 45, -20, 90, b.H * 0.95, 40); },
                  k % 2 ? col("rose") : col("cherry"), {2.5, 0.25, 0.15});
        }
    }
    for (int k = 0; k < 9; ++k) {
        // Nine ellipses over eight gaps put the first and last centres exactly on the image's
        // edges, so the valance leaves no bare corner.
        double x = k * b.W / 8;
        shape(cr, [&](cairo_t* c2) { ellipsePath(c2, x, b.py(630), 110, 70); }, col("cherry"),
              {2.5, 0.3, 0.2});
    }
    // A string of lights.
    for (int k = 0; k < 16; ++k) {
        // Each light sits in the middle of one of 16 equal columns, so the outer two are half a
        // column from the edges. The sine moves them up to 30 pixels above or below rel y 520.
        double x = b.W * (k + 0.5) / 16, y = b.py(520) + 30 * std::sin(k * 0.8);
        softSpot(cr, x, y, 30, col("sun"), 0.8, 0.4);
    }
    // The stage floor.
    cairo_new_path(cr);
    // The floor must come after the curtains, as it hides any part of them that reaches below rel
    // y -330.
    cairo_rectangle(cr, 0, b.py(-330), b.W, b.H);
    setColour(cr, col("wood"));
    cairo_fill(cr);
    for (int k = 0; k < 12; ++k) {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, b.py(-330) + k * 40);
        cairo_line_to(cr, b.W, b.py(-330) + k * 40);
        setColour(cr, darker(col("wood"), 0.1));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    // Passing 70% of the height keeps the sparkle centres in the upper part of the image, off the
    // lowest part of the floor.
    sparkleField(cr, b.W, b.H * 0.7, 29, 50, 0.75, 14);
}

void bgGarden(Bg& b) {
    cairo_t* cr = b.cr;
    gradientFill(cr, b.W, b.H, col("mint"), lighter(col("leaf"), 0.3));
    for (int k = 0; k < 9; ++k)
        shape(cr, [&](cairo_t* c2) { ellipsePath(c2, k * b.W / 8, b.py(-200), 130, 110); }, col("leaf"),
              {2.5, 0.3, 0.15});
    cairo_new_path(cr);
    // The lawn is painted over the bushes, whose ellipses span rel y -90 to -310. Below -240 they
    // are hidden, so they look as if they stand behind the grass.
    cairo_rectangle(cr, 0, b.py(-240), b.W, b.H);
    setColour(cr, lighter(col("olive"), 0.3));
    cairo_fill(cr);
    // A flower arch behind the figure.
    for (int i = 0; i <= 20; ++i) {
        // Angles run from pi to 2 pi. With y pointing down the sine is negative there, so the arch
        // bends upwards: it starts at rel (-440, -120), peaks at (-60, 260) for i = 10 and ends at
        // (320, -120).
        double a = M_PI + M_PI * i / 20;
        double x = b.px(-60) + 380 * std::cos(a), y = b.py(-120) + 380 * std::sin(a);
        const Rgb fl = i % 3 == 0 ? col("pink") : i % 3 == 1 ? col("lemon") : col("lilac");
        shape(cr, [&](cairo_t* c2) { ellipsePath(c2, x, y, 34, 34); }, fl, {2, 0.3, 0.3});
    }
}

void bgBedroom(Bg& b) {
    cairo_t* cr = b.cr;
    // Wooden floor seen from above.
    gradientFill(cr, b.W, b.H, lighter(col("tan"), 0.35), lighter(col("tan"), 0.2));
    for (int k = 0; k < 14; ++k) {
        cairo_new_path(cr);
        cairo_move_to(cr, k * 100.0, 0);
        cairo_line_to(cr, k * 100.0, b.H);
        setColour(cr, darker(col("tan"), 0.05), 0.5);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    // A round rug, a night stand with a lamp, and the bed: head at the top, the pillow behind the
    // sleeper's head, the sheet running off the bottom.
    shape(cr, [&](cairo_t* c2) { ellipsePath(c2, b.px(-64), b.py(-380), 620, 260); }, col("lilac"),
          {3, 0.2, 0});
    // The bed, pillow, blanket and night stands are all placed from bx, so changing it moves them
    // together. The rug repeats the same -64 on its own and must be changed along with it.
    const double bx = b.px(-64), bw = 820;
    shape(
        cr, [&](cairo_t* c2) { roundRect(c2, bx - bw / 2 - 30, b.py(660), bw + 60, 150, 40); }, col("wood"));
    shape(
        cr, [&](cairo_t* c2) { roundRect(c2, bx - bw / 2, b.py(600), bw, b.H, 50); }, col("cream"));
    shape(
        cr, [&](cairo_t* c2) { roundRect(c2, bx - 280, b.py(560), 560, 250, 100); }, kWhite);
    // The order from the headboard to this blanket is what makes the bed readable: each piece
    // covers the lower part of the one before. The mattress leaves 60 pixels of headboard showing,
    // and the pillow ends at rel y 310, well above the blanket's edge at 140. The blanket's height
    // carries its lower corners off the image.
    shape(cr, [&](cairo_t* c2) { roundRect(c2, bx - bw / 2 + 10, b.py(140), bw - 20, b.H, 40); },
          lighter(col("sky"), 0.45), {2.5, 0.15, 0});
    for (int side = -1; side <= 1; side += 2) {
        // The offset is 820 / 2 + 150 = 560 from the bed's middle. A stand is 200 wide and the
        // headboard reaches 440 from that middle, so 20 pixels stay free between them.
        double nx = bx + side * (bw / 2 + 150);
        shape(
            cr, [&](cairo_t* c2) { roundRect(c2, nx - 100, b.py(560), 200, 200, 24); }, col("wood"));
        // The glow goes down before the lampshade, so that the shade keeps its clean edge on top
        // of it.
        softSpot(cr, nx, b.py(460), 110, col("lemon"), 0.6);
        shape(
            cr, [&](cairo_t* c2) { ellipsePath(c2, nx, b.py(460), 58, 58); }, col("sun"));
    }
    sparkleField(cr, b.W, b.H, 41, 14, 0.35, 10);
}

void bgBathroom(Bg& b) {
    cairo_t* cr = b.cr;
    gradientFill(cr, b.W, b.H, lighter(col("mint"), 0.45), col("mint"));
    tiles(cr, 0, 0, b.W, b.H, 110, kWhite, 0.55);
    // A big round mirror behind the head and a light above it.
    softSpot(cr, b.px(-75), b.py(170), 460, kWhite, 0.45);
    // This ellipse is the mirror's frame. The glass drawn next shares its centre but is 30 smaller
    // in both radii, which leaves a gold rim 30 pixels wide.
    shape(cr, [&](cairo_t* c2) { ellipsePath(c2, b.px(-75), b.py(170), 330, 370); }, col("gold"),
          {3, 0.3, 0.3});
    shape(cr, [&](cairo_t* c2) { ellipsePath(c2, b.px(-75), b.py(170), 300, 340); },
          lighter(col("sky"), 0.55), {2, 0.25, 0.35});
    cairo_new_path(cr);
    cairo_move_to(cr, b.px(-260), b.py(360));
    cairo_line_to(cr, b.px(-180), b.py(440));
    // A new move_to starts a separate line within the same path, so both reflections are drawn by
    // the single stroke below.
    cairo_move_to(cr, b.px(-230), b.py(300));
    cairo_line_to(cr, b.px(-120), b.py(410));
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_set_line_width(cr, 14);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // A counter along the bottom with a plant and towels.
    shape(
        cr, [&](cairo_t* c2) { roundRect(c2, -20, b.py(-250), b.W + 40, 60, 20); }, kWhite);
    cairo_new_path(cr);
    // The front starts 40 pixels below the top of the white slab, which is 60 high, so it hides
    // the slab's lower edge and bottom corners. The slab's side corners are already outside the
    // image, as it begins at -20.
    cairo_rectangle(cr, 0, b.py(-290), b.W, b.H);
    setColour(cr, lighter(col("teal"), 0.55));
    cairo_fill(cr);
    // The plant's base is at rel y -250, the top of the counter. The towels below end there too,
    // from -150 with a height of 100, so all of these must move if the counter does.
    plant(cr, b.px(420), b.py(-250), 220);
    // Towels at the left end of the counter: whole in landscape (which shows x -640..640 of the
    // image), and wholly outside the portrait view (x -384..384) rather than cut at its edge.
    for (int k = 0; k < 2; ++k)
        shape(
            cr, [&](cairo_t* c2) { roundRect(c2, b.px(-620 + k * 100), b.py(-150), 80, 100, 14); },
            k % 2 ? col("pink") : col("cream"));
}

void bgMassage(Bg& b) {
    cairo_t* cr = b.cr;
    gradientFill(cr, b.W, b.H, lighter(col("lavender"), 0.4), col("lavender"));
    softBlobs(cr, b.W, b.H, 51, kWhite, 6, 0.3);
    // The massage table, seen from above, under the body.
    shape(cr, [&](cairo_t* c2) { roundRect(c2, b.px(-66) - 300, b.py(620), 600, 1300, 120); }, col("cream"),
          {3, 0.2, 0.2});
    shape(cr, [&](cairo_t* c2) { roundRect(c2, b.px(-66) - 270, b.py(590), 540, 1240, 100); },
          lighter(col("mint"), 0.3), {2, 0.2, 0});
    // Candles and a bowl of stones in the corners. The candles stand between the table and the
    // portrait view's right edge (x 384 from the centre), glow and all, so none is cut there,
    // and above the towel in both orientations (its top at layer y 245), so they stand whole.
    for (int k = 0; k < 3; ++k) {
        double x = b.px(264 + k * 42), y = b.py(-100 + (k % 2) * 24);
        shape(
            cr, [&](cairo_t* c2) { roundRect(c2, x - 15, y - 56, 30, 64, 8); }, col("ivory"));
        softSpot(cr, x, y - 66, 26, col("sun"), 0.8, 0.3);
    }
    // Low enough that no leaf tip peeks over the landscape panel's top as a stray speck.
    plant(cr, b.px(-560), b.py(-460), 200);
    drawShape(cr, "stones", b.px(420), b.py(520), 180, 130, {col("stone"), col("stone")});
}

void bgHandSpa(Bg& b) {
    cairo_t* cr = b.cr;
    gradientFill(cr, b.W, b.H, lighter(col("peach"), 0.45), col("peach"));
    softBlobs(cr, b.W, b.H, 61, kWhite, 7, 0.3);
    // A striped mint towel spread under the hands (and the leg), so that skin stands out on it.
    const double tx = b.px(-64);
    shape(cr, [&](cairo_t* c2) { roundRect(c2, tx - 470, b.py(560), 940, 1120, 60); },
          lighter(col("mint"), 0.2), {3, 0.15, 0.15});
    cairo_save(cr);
    roundRect(cr, tx - 470, b.py(560), 940, 1120, 60);
    cairo_clip(cr);
    for (int k = 0; k < 6; ++k) {
        cairo_new_path(cr);
        cairo_rectangle(cr, tx - 470 + 70 + k * 160, b.py(560), 40, 1120);
        setColour(cr, kWhite, 0.45);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    for (int k = 0; k < 5; ++k) {
        double x = b.px(520), y = b.py(300 - k * 24); // whole below the landscape top edge
        const Rgb fl = k % 2 ? col("pink") : col("lemon");
        shape(
            cr, [&](cairo_t* c2) { ellipsePath(c2, x + 40 * std::cos(k * 1.3), y, 30, 30); }, fl);
    }
    plant(cr, b.px(-600), b.py(-300), 200);
}

void bgVanity(Bg& b) {
    cairo_t* cr = b.cr;
    gradientFill(cr, b.W, b.H, lighter(col("pink"), 0.5), col("lilac"));
    softBlobs(cr, b.W, b.H, 71, kWhite, 6, 0.3);
    // A vanity mirror with bulbs, behind the head.
    const double mx = b.px(-77), my = b.py(160);
    shape(cr, [&](cairo_t* c2) { roundRect(c2, mx - 370, my - 430, 740, 860, 300); }, col("gold"),
          {3, 0.3, 0.3});
    // The glass is inset by 40 from the frame on all four sides, and the ring of bulbs is laid
    // over that rim.
    shape(cr, [&](cairo_t* c2) { roundRect(c2, mx - 330, my - 390, 660, 780, 270); },
          lighter(col("lilac"), 0.5), {2, 0.2, 0.3});
    for (int i = 0; i < 14; ++i) {
        double a = M_PI * 2 * i / 14;
        // The half axes 350 and 410 are midway between those of the frame, 370 and 430, and the
        // glass, 330 and 390. Using the sine for x and a negative cosine for y puts bulb 0 at the
        // top and goes on clockwise.
        double x = mx + 350 * std::sin(a) * 1.0, y = my - 410 * std::cos(a);
        softSpot(cr, x, y, 34, col("lemon"), 0.9, 0.35);
    }
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, b.py(-300), b.W, b.H);
    setColour(cr, lighter(col("wood"), 0.3));
    cairo_fill(cr);
    // The make-up has to be drawn after the table top, because its boxes end at or slightly below
    // the table's edge at rel y -300: the lipstick at -310, the bottle at -320 and the compact at
    // -300.
    drawShape(cr, "lipstick", b.px(330), b.py(-190), 90, 120, {col("rose"), col("gold")});
    drawShape(cr, "bottle", b.px(450), b.py(-180), 100, 140, {col("pink"), col("gold")});
    drawShape(cr, "compact", b.px(-640), b.py(-210), 130, 90, {col("peach"), col("plum")});
}

void bgBoutique(Bg& b) {
    cairo_t* cr = b.cr;
    gradientFill(cr, b.W, b.H, col("cream"), lighter(col("peach"), 0.2));
    // Wardrobe frames at the sides, a rail with hangers at the top, a round podium below.
    for (int side = -1; side <= 1; side += 2) {
        double x = b.px(side * 560);
        shape(
            cr, [&](cairo_t* c2) { roundRect(c2, x - 170, b.py(560), 340, 1000, 30); }, col("wood"));
        shape(cr, [&](cairo_t* c2) { roundRect(c2, x - 140, b.py(530), 280, 940, 20); },
              lighter(col("wood"), 0.5), {2, 0.2, 0});
        // Three dresses of 90 lie side by side from x - 130 to x + 140, inside the wardrobe's
        // inner panel, which spans x - 140 to x + 140.
        for (int k = 0; k < 3; ++k)
            drawShape(cr, "dress", x - 130 + k * 90, b.py(470), 90, 200,
                      {k == 1   ? col("pink")
                       : k == 0 ? col("sky")
                                : col("lemon"),
                       col("gold")});
    }
    cairo_new_path(cr);
    cairo_move_to(cr, 0, b.py(600));
    cairo_line_to(cr, b.W, b.py(600));
    setColour(cr, col("gold"));
    cairo_set_line_width(cr, 10);
    cairo_stroke(cr);
    softSpot(cr, b.px(-66), b.py(-150), 500, kWhite, 0.5);
    shape(cr, [&](cairo_t* c2) { ellipsePath(c2, b.px(-66), b.py(-380), 300, 80); }, col("blush"),
          {3, 0.3, 0.2});
    sparkleField(cr, b.W, b.H, 81, 30, 0.6, 12);
}

// Picks the painter from the recipe's scene name. The match is exact, and an unknown name throws
// instead of leaving an empty picture, so a new scene needs its own branch here.
void kindBackground(Canvas& c) {
    const Recipe& r = *c.recipe;
    Bg b{c.cr, double(c.w), double(c.h)};
    const std::string scene = r.str("scene");
    if (scene == "loading")
        bgLoading(b, r);
    else if (scene == "studio")
        bgStudio(b);
    else if (scene == "beach")
        bgBeach(b);
    else if (scene == "stage")
        bgStage(b);
    else if (scene == "garden")
        bgGarden(b);
    else if (scene == "bedroom")
        bgBedroom(b);
    else if (scene == "bathroom")
        bgBathroom(b);
    else if (scene == "massage")
        bgMassage(b);
    else if (scene == "handspa")
        bgHandSpa(b);
    else if (scene == "vanity")
        bgVanity(b);
    else if (scene == "boutique")
        bgBoutique(b);
    else
        throw RecipeError("unknown background scene '" + scene + "'");
}

// ---- buttons and badges ------------------------------------------------------------------------

void icon(cairo_t* cr, const std::string& name, double cx, double cy, double s, const Rgb& ink) {
    cairo_save(cr);
    // Saving the context does not save the path, so any leftover path is cleared before an icon
    // adds to it. All icon measures are fractions of s around (cx, cy), which lets the same
    // drawing serve at any size.
    cairo_new_path(cr);
    setColour(cr, ink);
    cairo_set_line_width(cr, s * 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (name == "menu") {
        // The level map: a grid of four cards.
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                roundRect(cr, cx - s * 0.45 + i * s * 0.5, cy - s * 0.45 + j * s * 0.5, s * 0.4, s * 0.4,
                          s * 0.08);
        cairo_fill(cr);
    } else if (name == "home") {
        // The roof is stroked first, which also empties the path. The walls are then filled as a
        // shape of their own.
        cairo_move_to(cr, cx - s * 0.5, cy);
        cairo_line_to(cr, cx, cy - s * 0.48);
        cairo_line_to(cr, cx + s * 0.5, cy);
        cairo_stroke(cr);
        roundRect(cr, cx - s * 0.32, cy - s * 0.06, s * 0.64, s * 0.5, s * 0.06);
        cairo_fill(cr);
    } else if (name == "apps") {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Without a new sub-path cairo_arc would join its start to the end of the previous
                // circle, and the fill would include the areas between the dots.
                cairo_new_sub_path(cr);
                cairo_arc(cr, cx + (i - 1) * s * 0.34, cy + (j - 1) * s * 0.34, s * 0.12, 0, 2 * M_PI);
            }
        cairo_fill(cr);
    } else if (name == "rate") {
        starPath(cr, cx, cy + s * 0.04, s * 0.55, s * 0.24, 5);
        cairo_fill(cr);
    } else if (name == "share") {
        // The three points are offsets from the centre in units of s. They are used twice, first
        // as the corners of the connecting line and then as the centres of the circles.
        const double p[3][2] = {{0.32, -0.34}, {-0.34, 0}, {0.32, 0.34}};
        cairo_move_to(cr, cx + p[0][0] * s, cy + p[0][1] * s);
        cairo_line_to(cr, cx + p[1][0] * s, cy + p[1][1] * s);
        cairo_line_to(cr, cx + p[2][0] * s, cy + p[2][1] * s);
        cairo_stroke(cr);
        for (const auto& q : p) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + q[0] * s, cy + q[1] * s, s * 0.15, 0, 2 * M_PI);
        }
        cairo_fill(cr);
    } else if (name == "sound_on" || name == "sound_off") {
        cairo_move_to(cr, cx - s * 0.5, cy - s * 0.16);
        cairo_line_to(cr, cx - s * 0.28, cy - s * 0.16);
        cairo_line_to(cr, cx, cy - s * 0.44);
        cairo_line_to(cr, cx, cy + s * 0.44);
        cairo_line_to(cr, cx - s * 0.28, cy + s * 0.16);
        cairo_line_to(cr, cx - s * 0.5, cy + s * 0.16);
        cairo_close_path(cr);
        cairo_fill(cr);
        if (name == "sound_on") {
            for (int k = 1; k <= 2; ++k) {
                cairo_new_path(cr);
                // The two waves have radii of 0.25 s and 0.45 s. Each covers 0.8 radians above and
                // below the horizontal, so they open to the right, away from the speaker.
                cairo_arc(cr, cx + s * 0.02, cy, s * 0.2 * k + s * 0.05, -0.8, 0.8);
                cairo_stroke(cr);
            }
        } else {
            cairo_move_to(cr, cx + s * 0.14, cy - s * 0.2);
            cairo_line_to(cr, cx + s * 0.52, cy + s * 0.2);
            cairo_move_to(cr, cx + s * 0.52, cy - s * 0.2);
            cairo_line_to(cr, cx + s * 0.14, cy + s * 0.2);
            cairo_stroke(cr);
        }
    } else if (name == "next") {
        cairo_set_line_width(cr, s * 0.2);
        cairo_move_to(cr, cx - s * 0.42, cy);
        cairo_line_to(cr, cx + s * 0.3, cy);
        cairo_stroke(cr);
        // The head starts at 0.05 s while the shaft goes on to 0.3 s plus its round cap, so the
        // end of the shaft disappears inside the triangle.
        cairo_move_to(cr, cx + s * 0.5, cy);
        cairo_line_to(cr, cx + s * 0.05, cy - s * 0.42);
        cairo_line_to(cr, cx + s * 0.05, cy + s * 0.42);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "camera") {
        roundRect(cr, cx - s * 0.5, cy - s * 0.26, s, s * 0.66, s * 0.12);
        roundRect(cr, cx - s * 0.2, cy - s * 0.4, s * 0.36, s * 0.2, s * 0.05);
        cairo_fill(cr);
        cairo_arc(cr, cx, cy + s * 0.08, s * 0.2, 0, 2 * M_PI);
        // The lens is a translucent black laid over the body, so it appears as a darker shade of
        // whatever ink colour was passed in.
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_fill(cr);
    } else if (name == "backdrop") {
        roundRect(cr, cx - s * 0.5, cy - s * 0.38, s, s * 0.76, s * 0.1);
        cairo_stroke(cr);
        // The hills stop at 0.44 s sideways and 0.32 s down. That is the inner edge of the frame,
        // which lies at 0.5 s and 0.38 s and whose line takes up 0.06 s inwards.
        cairo_move_to(cr, cx - s * 0.44, cy + s * 0.32);
        cairo_line_to(cr, cx - s * 0.12, cy - s * 0.06);
        cairo_line_to(cr, cx + s * 0.08, cy + s * 0.14);
        cairo_line_to(cr, cx + s * 0.24, cy - s * 0.02);
        cairo_line_to(cr, cx + s * 0.44, cy + s * 0.32);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_arc(cr, cx + s * 0.22, cy - s * 0.2, s * 0.08, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (name == "close") {
        cairo_set_line_width(cr, s * 0.18);
        cairo_move_to(cr, cx - s * 0.34, cy - s * 0.34);
        cairo_line_to(cr, cx + s * 0.34, cy + s * 0.34);
        cairo_move_to(cr, cx + s * 0.34, cy - s * 0.34);
        cairo_line_to(cr, cx - s * 0.34, cy + s * 0.34);
        cairo_stroke(cr);
    } else if (name == "play") {
        // The triangle reaches further right than left so that its weight looks centred: the mean
        // of its corners is at -0.05 s. Centring its width instead would make it appear shifted to
        // the left.
        cairo_move_to(cr, cx - s * 0.3, cy - s * 0.42);
        cairo_line_to(cr, cx + s * 0.45, cy);
        cairo_line_to(cr, cx - s * 0.3, cy + s * 0.42);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name != "none") {
        // The state is restored before throwing so that saves and restores stay paired for whoever
        // catches the error. The name "none" does not get here and simply draws nothing.
        cairo_restore(cr);
        throw RecipeError("unknown icon '" + name + "'");
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

void kindButton(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const Rgb fill = r.colour("fill", "coral"), ink = r.colour("ink", "white");
    const std::string label = r.str("label"), ic = r.str("icon", "none");
    const double W = c.w, H = c.h;
    // Any shape other than "round" gives a rounded rectangle; no error is raised for an unknown
    // value.
    const bool round = r.str("shape", "round") == "round";
    // A soft drop shadow, the body, then the icon over the label.
    if (round) {
        // For a 100 x 100 button rad is 47, the body gets radius 46 and the shadow 49. The shadow
        // is centred 3 pixels lower and drawn first, so it shows mainly below the body.
        double rad = std::min(W, H) / 2 - 3;
        softSpot(cr, W / 2, H / 2 + 3, rad + 2, col("ink"), 0.25, 0.8);
        shape(cr, [&](cairo_t* c2) { ellipsePath(c2, W / 2, H / 2, rad - 1, rad - 1); }, fill,
              {3, 0.4, 0.45});
    } else {
        shape(cr, [&](cairo_t* c2) { roundRect(c2, 3, 3, W - 6, H - 6, std::min(W, H) * 0.3); }, fill,
              {3, 0.4, 0.45});
    }
    // A label makes room for itself by shrinking and raising the icon. On a 100 x 100 button the
    // icon is 36 in size at y 40 with a label, and 50 at y 50 without one.
    const double iconSize = (label.empty() ? 0.5 : 0.36) * std::min(W, H);
    const double iconY = label.empty() ? H / 2 : H * 0.4;
    icon(cr, ic, W / 2, iconY, iconSize, ink);
    if (!label.empty()) {
        // With no icon the label moves to the middle and may take 55% of the height; under an icon
        // it gets 22% at 0.76 of the height.
        if (ic == "none")
            textOutlined(cr, label, W / 2, H / 2, W * 0.78, H * 0.55, ink, darker(fill, 0.3), 2);
        else
            textOutlined(cr, label, W / 2, H * 0.76, W * 0.74, H * 0.22, ink, darker(fill, 0.3), 1.5);
    }
}

// The small video badge on a locked item: a gold tag with a play triangle and "Video".
void kindBadge(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    shape(cr, [&](cairo_t* c2) { roundRect(c2, 2, 2, W - 4, H - 4, H * 0.35); }, r.colour("fill", "gold"),
          {2.5, 0.4, 0.4});
    // The disc is placed by the height alone, so it keeps its place at the left end however wide
    // the badge is. It spans 0.23 H to 0.87 H.
    const double cx = H * 0.55, cy = H / 2;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, H * 0.32, 0, 2 * M_PI);
    setColour(cr, kWhite);
    cairo_fill(cr);
    cairo_move_to(cr, cx - H * 0.1, cy - H * 0.17);
    cairo_line_to(cr, cx + H * 0.18, cy);
    cairo_line_to(cr, cx - H * 0.1, cy + H * 0.17);
    cairo_close_path(cr);
    setColour(cr, col("coral"));
    cairo_fill(cr);
    // The label is centred between 0.95 H, just right of the disc, and the right edge. For a 120 x
    // 40 badge the centre is x 79 and the width limit 76, so the text stays within 41 to 117.
    textOutlined(cr, r.str("label", "Video"), (H * 0.95 + W) / 2, H / 2, W - H - 4, H * 0.62, kWhite,
                 darker(r.colour("fill", "gold"), 0.35), 1.5);
}

// ---- panels and arrows -------------------------------------------------------------------------

void kindPanel(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const Rgb fill = r.colour("fill", "cream"), trim = r.colour("trim", "plum");
    const std::string style = r.str("style", "bottom");
    if (style == "bottom") {
        // A tray along the bottom: rounded top corners, a trim line, a shelf lip.
        shape(cr, [&](cairo_t* c2) { roundRect(c2, 2, 8, W - 4, H + 40, 36); }, trim, {0, 0.3, 0});
        // Both bodies are 40 taller than the image, which pushes their lower rounded corners out
        // of sight. The fill starts 8 pixels further in and 10 further down than the trim, and
        // that difference is the visible border.
        shape(cr, [&](cairo_t* c2) { roundRect(c2, 10, 18, W - 20, H + 40, 30); }, fill, {2, 0.25, 0.25});
        cairo_new_path(cr);
        cairo_move_to(cr, 40, 44);
        cairo_line_to(cr, W - 40, 44);
        setColour(cr, lighter(trim, 0.55));
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        for (int k = 0; k < 12; ++k) {
            cairo_new_path(cr);
            // Dividing by 11 spreads 12 stars evenly from x 30 to W - 30. With W = 610 they are 50
            // apart.
            starPath(cr, 30 + k * (W - 60) / 11, H - 16, 6, 2.4, 4);
            setColour(cr, lighter(trim, 0.6));
            cairo_fill(cr);
        }
    } else if (style == "side") {
        // A tall tray; its decorated edge is on the left, the side that faces the screen's middle
        // when the panel stands at the right edge (the left-hand panel is the same image mirrored).
        shape(cr, [&](cairo_t* c2) { roundRect(c2, 4, 4, W - 8, H - 8, 40); }, trim, {0, 0.3, 0});
        // The fill is off centre on purpose: it leaves 12 pixels of trim on the left, from 4 to
        // 16, but only 6 on the right. The beads below, centred at x 10 with radius 5, fit inside
        // that wider left border.
        shape(cr, [&](cairo_t* c2) { roundRect(c2, 16, 12, W - 26, H - 24, 34); }, fill, {2, 0.25, 0.2});
        for (int k = 0; k < 16; ++k) {
            cairo_new_path(cr);
            ellipsePath(cr, 10, 40 + k * (H - 80) / 15, 5, 5);
            setColour(cr, lighter(trim, 0.6));
            cairo_fill(cr);
        }
    } else if (style == "strip") {
        // The strip that holds the nail designs.
        shape(cr, [&](cairo_t* c2) { roundRect(c2, 4, 4, W - 8, H - 8, H * 0.3); }, trim, {0, 0.3, 0});
        shape(cr, [&](cairo_t* c2) { roundRect(c2, 12, 12, W - 24, H - 24, H * 0.26); }, fill,
              {2, 0.25, 0.2});
    } else {
        throw RecipeError("unknown panel style '" + style + "'");
    }
}

void kindArrow(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const Rgb fill = r.colour("fill", "teal");
    const std::string dir = r.str("dir", "right");
    shape(cr, [&](cairo_t* c2) { roundRect(c2, 3, 3, W - 6, H - 6, std::min(W, H) * 0.45); }, fill,
          {3, 0.4, 0.45});
    cairo_save(cr);
    cairo_translate(cr, W / 2, H / 2);
    // Only "down" turns the arrow; any other value leaves it pointing right. As y points down, a
    // positive quarter turn is clockwise, and it takes place about the image's middle because of
    // the translate before it.
    if (dir == "down") cairo_rotate(cr, M_PI / 2);
    const double s = std::min(W, H) * 0.3;
    cairo_new_path(cr);
    cairo_move_to(cr, -s * 0.5, -s);
    cairo_line_to(cr, s * 0.7, 0);
    cairo_line_to(cr, -s * 0.5, s);
    setColour(cr, r.colour("ink", "white"));
    cairo_set_line_width(cr, s * 0.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// ---- text images ---------------------------------------------------------------------------------

// A word set on a baseline `baseline` units above the image's bottom (the loading dots sit on it).
void kindWord(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const std::string s = r.str("text");
    const Rgb ink = r.colour("ink", "plum"), edge = r.colour("edge", "white");
    const double edgeW = r.num("edge_width", 3);
    selectLabelFont(cr);
    // The text is first measured at size 100 and then scaled by the limits. If it is 250 wide at
    // that size and maxW is 200, the width allows size 80.
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // With a baseline given, the letters stand on it and rise to the top of the image.
    const bool onBaseline = r.has("baseline");
    const double fromBottom = r.num("baseline", 0);
    const double maxW = c.w - edgeW * 2 - 2;
    // The edge needs room outside the letters, so it is taken off both sides, but only off the top
    // when a baseline is given. With height 60, baseline 20 and edge 3, the letters may rise 60 -
    // 20 - 3 - 1 = 36.
    const double maxH = onBaseline ? c.h - fromBottom - edgeW - 1 : c.h - edgeW * 2 - 2;
    // y_bearing is negative for letters that rise above the baseline, hence the minus sign. The
    // smaller of the two sizes wins, so the text keeps both limits.
    double size = std::min(maxW / e.x_advance * 100, maxH / -e.y_bearing * 100);
    cairo_set_font_size(cr, size);
    // The placement below needs the measures at the final size, so the first set is replaced here.
    cairo_text_extents(cr, s.c_str(), &e);
    // Without a given baseline the inked part is centred, descenders included. For height 100,
    // e.height 40 and y_bearing -30 the baseline is 70 - 10 = 60, and the ink covers 30 to 70.
    const double baseline = onBaseline ? c.h - fromBottom : (c.h + e.height) / 2 - (e.height + e.y_bearing);
    cairo_move_to(cr, (c.w - e.x_advance) / 2, baseline);
    cairo_text_path(cr, s.c_str());
    setColour(cr, edge);
    // A stroke lies half inside the outline, so it is made twice as wide. The fill then covers the
    // inner half and edgeW remains visible outside, which is why the stroke must come first and
    // keep the path.
    cairo_set_line_width(cr, edgeW * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    setColour(cr, ink);
    cairo_fill(cr);
}

void kindDot(Canvas& c) {
    const Recipe& r = *c.recipe;
    const double rad = std::min(c.w, c.h) / 2 - 1.5;
    shape(c.cr, [&](cairo_t* c2) { ellipsePath(c2, c.w / 2.0, c.h / 2.0, rad, rad); },
          r.colour("fill", "plum"), {1.5, 0.4, 0.3});
}

// The game's title: the name large, a ribbon with the subtitle under it, hearts at the sides.
void kindTitle(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    // The text stays inside (18..475, 67..174) measured from the bottom: the star trail loops round it.
    const double top = H - 174, bottom = H - 67;
    shape(cr, [&](cairo_t* c2) { roundRect(c2, 40, bottom - 44, W - 80, 50, 25); }, col("rose"),
          {2.5, 0.3, 0.3});
    // The ribbon runs from bottom - 44 to bottom + 6, so bottom - 19 is its middle.
    text(cr, r.str("subtitle", "Spa Day"), W / 2, bottom - 19, W - 140, 38, kWhite);
    // The name comes last because its box reaches down to top + 78 and so overlaps the ribbon,
    // which starts at top + 63.
    textOutlined(cr, r.str("text", "Lumivale"), W / 2, top + 38, W - 60, 80, col("plum"), kWhite, 6);
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        heartPath(cr, W / 2 + side * (W / 2 - 26), bottom - 22, 30);
        setColour(cr, col("pink"));
        cairo_fill(cr);
    }
}

// ---- level cards ---------------------------------------------------------------------------------

// A card of the level map. The picture rectangle the game tests touches against is (132, 135,
// 440 x 633) in card space (y up from the card's bottom); it gets a thick frame, and the level's
// number and name go in the band below it, which stays on screen in both orientations.
void kindCard(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const Rgb fill = r.colour("fill", "pink"), frame = r.colour("frame", "plum");
    const double px0 = 132, py0 = 135, pw = 440, ph = 633; // card space, y up
    // The picture's upper edge in card space becomes the smaller y here. With H = 800, topY is 800
    // - 768 = 32 and bottomY is 800 - 135 = 665, still 633 apart.
    const double left = px0, right = px0 + pw, topY = H - (py0 + ph), bottomY = H - py0;

    shape(cr, [&](cairo_t* c2) { roundRect(c2, 6, 6, W - 12, H - 12, 48); }, fill, {3, 0.35, 0.3});
    // Decorations in the side margins.
    for (int k = 0; k < 6; ++k)
        for (int side = 0; side < 2; ++side) {
            // Each column is centred in its own margin, at x 66 on the left. The six rows run from
            // topY + 60 to bottomY - 20, which makes them 110.6 apart.
            double x = side ? (right + W) / 2 : left / 2, y = topY + 60 + k * (bottomY - topY - 80) / 5;
            cairo_new_path(cr);
            // Adding the side to the row alternates hearts and stars down each column and puts a
            // different shape opposite each one.
            if ((k + side) % 2)
                heartPath(cr, x, y, 34);
            else
                starPath(cr, x, y, 20, 8, 5);
            setColour(cr, kWhite, 0.7);
            cairo_fill(cr);
        }
    // The picture: a framed window with the level's scene.
    shape(cr, [&](cairo_t* c2) { roundRect(c2, left - 14, topY - 14, pw + 28, ph + 28, 30); }, frame,
          {3, 0.3, 0.2});
    // From here to the matching restore everything is cut to the picture's rounded window, so the
    // gradient can be painted without giving its area.
    cairo_save(cr);
    roundRect(cr, left, topY, pw, ph, 20);
    cairo_clip(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, topY, 0, bottomY);
    const Rgb sky = r.colour("back", "lilac");
    cairo_pattern_add_color_stop_rgb(g, 0, lighter(sky, 0.5).r, lighter(sky, 0.5).g, lighter(sky, 0.5).b);
    cairo_pattern_add_color_stop_rgb(g, 1, sky.r, sky.g, sky.b);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    softSpot(cr, left + pw / 2, topY + ph * 0.5, pw * 0.55, kWhite, 0.5);
    // The seed comes from the recipe's name, so each card keeps its own pattern from run to run.
    // The 20 sparkles are spread over the whole card and only those inside the window show.
    sparkleField(cr, W, H, hashName(r.name), 20, 0.8, 14);
    // The level's objects, big, in the middle of the picture.
    const std::string a = r.str("icon"), b = r.str("icon2");
    const Rgb ca = r.colour("icon_fill", "coral"), cb = r.colour("icon_accent", "gold");
    if (!b.empty()) {
        // The two boxes overlap by 90 x 110 pixels, with the second object in front and its
        // colours swapped. drawShape returns false for a name it does not know, and if the first
        // fails the second is not attempted.
        if (!drawShape(cr, a, left + 30, topY + 110, 250, 300, {ca, cb}) ||
            !drawShape(cr, b, left + 190, topY + 300, 230, 280, {cb, ca})) {
            cairo_restore(cr);
            throw RecipeError("unknown icon shape");
        }
    } else if (!drawShape(cr, a, left + 40, topY + 150, pw - 80, ph - 300, {ca, cb})) {
        // As in the branch above, the clip is removed before the error leaves the function. The
        // box used for a single object is 360 x 333 and sits exactly in the middle of the picture.
        cairo_restore(cr);
        throw RecipeError("unknown icon shape '" + a + "'");
    }
    // The clip has to go before the outline is stroked, or the outer half of its line would be cut
    // away and the number and name below would not appear.
    cairo_restore(cr);
    cairo_new_path(cr);
    roundRect(cr, left, topY, pw, ph, 20);
    setColour(cr, kWhite, 0.9);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // Number and name.
    // The band sits high (card y 88), so that in landscape it clears the black band (layer y 122).
    const double bandY = H - 88;
    shape(cr, [&](cairo_t* c2) { ellipsePath(c2, 80, bandY, 44, 44); }, col("gold"), {3, 0.4, 0.4});
    // A recipe without its own level value shows r.n instead.
    textOutlined(cr, std::to_string(r.integer("level", r.n)), 80, bandY, 66, 52, kWhite,
                 darker(col("gold"), 0.3), 2);
    // The name is centred between x 140 and W - 20, a space of W - 160, and its limit of W - 180
    // keeps 10 pixels free at either end. With W = 704 it is centred at 412 and is at most 524
    // wide.
    textOutlined(cr, r.str("title"), (140 + W - 20) / 2, bandY, W - 180, 64, darker(frame, 0.15), kWhite, 4);
}

// ---- the desktop host's stand-ins -----------------------------------------------------------------

void kindPlaque(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const Rgb fill = r.colour("fill", "cream"), trim = r.colour("trim", "rose");
    shape(cr, [&](cairo_t* c2) { roundRect(c2, 3, 3, W - 6, H - 6, std::min(W, H) * 0.14); }, trim,
          {0, 0.3, 0});
    shape(cr, [&](cairo_t* c2) { roundRect(c2, 10, 10, W - 20, H - 20, std::min(W, H) * 0.12); }, fill,
          {2, 0.25, 0.3});
    // The number of sparkles follows the area, about one per 9000 square pixels: a 600 x 300
    // plaque gets 20, and one smaller than 9000 gets none. Their size follows the shorter side.
    sparkleField(cr, W, H, hashName(r.name), int(W * H / 9000), 0.8, std::min(W, H) * 0.05);
    const std::string ic = r.str("icon", "none");
    const std::string t = r.str("text"), sub = r.str("subtitle");
    if (ic != "none") icon(cr, ic, W / 2, H * 0.36, std::min(W, H) * 0.3, trim);
    // The layout depends on which parts are present. For H = 300 with all three, the icon is at y
    // 108, the text at 204 and the subtitle at 252. Without an icon the text is at 126 above a
    // subtitle at 210, or at 150 when alone, and it may then be taller too.
    if (!t.empty())
        textOutlined(cr, t, W / 2,
                     ic != "none"  ? H * 0.68
                     : sub.empty() ? H / 2
                                   : H * 0.42,
                     W * 0.84, sub.empty() ? H * 0.42 : H * 0.26, trim, kWhite, 3);
    if (!sub.empty())
        text(cr, sub, W / 2, ic != "none" ? H * 0.84 : H * 0.7, W * 0.8, H * 0.12, darker(trim, 0.2));
}

} // namespace

// The painters above have internal linkage, so other source files reach them only through this
// table. Each one draws on the canvas it is given and reads its settings from that canvas's
// recipe. The keys are the kind names under which they are looked up, so renaming one here affects
// whatever uses that name.
void registerUiKinds(KindTable& t) {
    t["background"] = kindBackground;
    t["button"] = kindButton;
    t["badge"] = kindBadge;
    t["panel"] = kindPanel;
    t["arrow"] = kindArrow;
    t["word"] = kindWord;
    t["dot"] = kindDot;
    t["title"] = kindTitle;
    t["card"] = kindCard;
    t["plaque"] = kindPlaque;
}

} // namespace artgen
