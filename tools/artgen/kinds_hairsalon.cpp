// The hair salon's texture page: the six strand images (three styles, two frames each) drawn side
// by side in one image, so that a head of strands in mixed styles is drawn from one texture.
#include "kinds.h"

#include <sstream>

namespace artgen {

namespace {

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
    t["strandpage"] = kindStrandPage;
}

} // namespace artgen
