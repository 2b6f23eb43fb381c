// The pack's object drawings (tools, props, accessories), each fitted into a box in image space
// (y down). Tools, panel items and the level cards' pictures all draw from here.
#pragma once

#include "canvas.h"

#include <string>
#include <vector>

namespace artgen {

struct ShapeColours {
    Rgb fill;   // main body
    Rgb accent; // second colour (cap, handle, trim)
};

// Draws shape `name` into the box (x, y, w, h); false when the name is unknown.
bool drawShape(cairo_t* cr, const std::string& name, double x, double y, double w, double h,
               const ShapeColours& c);
std::vector<std::string> shapeNames();

} // namespace artgen
