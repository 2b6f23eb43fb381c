// Drawing helpers on top of cairo that give the pack its one look: rounded shapes with a vertical
// gradient, an outline one shade darker, a small highlight near the top, labels in the game's rounded bold
// face.
#pragma once

#include "recipe.h"

#include <cairo.h>
#include <cstdint>
#include <functional>
#include <string>

namespace artgen {

Rgb mix(const Rgb& a, const Rgb& b, double t);
Rgb darker(const Rgb& c, double amount = 0.22);
Rgb lighter(const Rgb& c, double amount = 0.35);
void setColour(cairo_t* cr, const Rgb& c, double alpha = 1.0);
// The face of every label: the game's rounded bold typeface, the one the desktop app's overlays
// are set in.
void selectLabelFont(cairo_t* cr);

// A small deterministic random source, so that every build draws the same pixels.
class Rng {
  public:
    explicit Rng(uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
    double next(); // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }

  private:
    uint32_t s_;
};

uint32_t hashName(const std::string& s);

struct Canvas {
    cairo_t* cr = nullptr;
    int w = 0, h = 0;
    const Recipe* recipe = nullptr;
};

using PathFn = std::function<void(cairo_t*)>;

struct ShapeStyle {
    double outline = 2.5;      // outline width, in the current user units
    double gradient = 0.35;    // how much lighter the top of the fill is
    double highlight = 0.45;   // alpha of the white highlight near the top, 0 = none
    double alpha = 1.0;        // fill alpha
    bool outlineDarker = true; // outline one shade darker than the fill
};

// Fills the path with the pack's look (gradient, darker outline, highlight).
void shape(cairo_t* cr, const PathFn& path, const Rgb& fill, const ShapeStyle& style = {});

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn = 0);
void heartPath(cairo_t* cr, double cx, double cy, double size);
// A wide basin in a W-wide image, y down: its rim from x `inset` to W - `inset` at `rimY`, the
// sides rounding into a flat bottom at `bottomY`.
void basinPath(cairo_t* cr, double W, double inset, double rimY, double bottomY);

// Centred text in the label face, shrunk to fit maxW x maxH; the font size used is returned.
double text(cairo_t* cr, const std::string& s, double cx, double cy, double maxW, double maxH,
            const Rgb& colour, double alpha = 1.0);
// The same with a soft darker (or lighter) edge so it reads on any background.
double textOutlined(cairo_t* cr, const std::string& s, double cx, double cy, double maxW, double maxH,
                    const Rgb& colour, const Rgb& edge, double edgeWidth);
// A rounded pill with a label on it: the name a tool carries.
void labelPill(cairo_t* cr, const std::string& s, double cx, double cy, double maxW, double h,
               const Rgb& fill, const Rgb& ink);

// A soft radial spot (for shadows, glows and soft stamps).
void softSpot(cairo_t* cr, double cx, double cy, double r, const Rgb& c, double alphaCentre,
              double hardness = 0.0);

// Strokes the current path with round caps and joins, and clears it.
void strokeRound(cairo_t* cr, const Rgb& c, double width, double alpha = 1.0);

} // namespace artgen
