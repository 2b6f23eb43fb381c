// The character's face and head parts as images, and the thumbnails of the make-up and hair items
// (drawn with the same functions as the items themselves, so that a thumbnail always shows what
// its item puts on).
#include "face.h"
#include "kinds.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

using namespace face;

// Draws one layer of the face, chosen by the recipe's "part". The anchor is required, while the
// scale defaults to 1 and the style to 0. All parts share the frame set up here, so layers made
// with the same anchor, scale and image size line up when stacked.
void kindFace(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    double ax = 0, ay = 0;
    if (!r.vec("anchor", ax, ay)) throw RecipeError("a face part needs anchor=x,y (face frame)");
    const double scale = r.num("scale", 1.0);
    const std::string part = r.str("part");
    const int style = r.integer("style", 0);
    cairo_save(cr);
    enterFrame(cr, c.w, c.h, ax, ay, scale);
    if (part == "head") {
        drawHead(cr, r.integer("whites", 1) != 0, false);
    } else if (part == "headholes") {
        // The face the eye layers show through; "puffed" fills the cheeks with water.
        drawHead(cr, false, true);
        if (r.integer("puffed", 0)) {
            // The two sides mirror each other about the mouth's x: the centres fall at x 274 and
            // 474, both at y 455. This comes after the head, so the translucent pink tints the
            // skin already there.
            for (int side = -1; side <= 1; side += 2) {
                cairo_new_path(cr);
                ellipsePath(cr, kMouthX + side * 100, kMouthY + 20, 52, 44);
                setColour(cr, parseColour("pink"), 0.35);
                cairo_fill(cr);
                cairo_new_path(cr);
                // Only the outer edge of each cheek gets a line. The left arc runs from 0.6 to 1.4
                // pi, passing through pi, and the right one from -0.4 to 0.4 pi, passing through
                // 0, so the side towards the mouth stays open.
                cairo_arc(cr, kMouthX + side * 100, kMouthY + 20, 52, side < 0 ? M_PI * 0.6 : -M_PI * 0.4,
                          side < 0 ? M_PI * 1.4 : M_PI * 0.4);
                setColour(cr, skinLine());
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
            }
        }
    } else if (part == "irises") {
        drawIrises(cr, style);
    } else if (part == "whites") {
        drawEyeWhites(cr);
    } else if (part == "ring") {
        drawEyeRing(cr);
    } else if (part == "closed") {
        drawClosedEyes(cr);
    } else if (part == "open") {
        // Painted from back to front, since each layer covers the one before. The irises are
        // always the natural ones here; the recipe's style is not used.
        drawEyeWhites(cr);
        drawIrises(cr, 0);
        drawLidLines(cr, 1.0);
    } else if (part == "liner") {
        drawLidLines(cr, 1.5);
    } else if (part == "brows") {
        drawBrows(cr, r.num("y", kBrowY));
    } else if (part == "cheeks") {
        drawCheeks(cr, r.num("alpha", 0.55));
    } else if (part == "mouth") {
        const std::string m = r.str("mode", "smile");
        Mouth mode = m == "smile"    ? Mouth::Smile
                     : m == "open"   ? Mouth::Open
                     : m == "sleepy" ? Mouth::Sleepy
                     : m == "oh"     ? Mouth::Oh
                     : m == "puffed" ? Mouth::Puffed
                                     : throw RecipeError("unknown mouth mode '" + m + "'");
        // A lipstick number takes precedence over a "colour" entry, which is read only when no
        // lipstick is given.
        const Rgb lip =
            r.has("lipstick") ? lipstickColour(r.integer("lipstick", 0)) : r.colour("colour", "lip");
        drawMouth(cr, mode, lip, r.integer("gloss", 0) != 0);
    } else if (part == "haircap") {
        drawHairCap(cr);
    } else if (part == "hairback") {
        drawHairBack(cr, hairColour(style));
    } else if (part == "hairdo") {
        drawHairdo(cr, style);
    } else if (part == "lashes") {
        drawLashes(cr, style);
    } else if (part == "shadow") {
        drawShadow(cr, style);
    } else if (part == "blush") {
        drawBlush(cr, style);
    } else if (part == "glasses") {
        drawGlasses(cr, style);
    } else if (part == "crown") {
        drawCrown(cr, style);
    } else if (part == "earrings") {
        drawEarrings(cr, style);
    } else if (part == "necklace") {
        drawNecklace(cr, style, r.num("neck", 318));
    } else if (part == "body") {
        drawBody(cr, r.colour("top", "lavender"));
    } else if (part == "mask") {
        drawMask(cr, r.colour("colour", "mint"));
    } else {
        // The throw skips the restore at the end of the function, so the state saved above is
        // popped here first.
        cairo_restore(cr);
        throw RecipeError("unknown face part '" + part + "'");
    }
    cairo_restore(cr);
}

// A panel tile showing a make-up or hair item on the part of the face it is for.
void kindLookThumb(Canvas& c) {
    const Recipe& r = *c.recipe;
    cairo_t* cr = c.cr;
    const double W = c.w, H = c.h;
    const int cat = r.integer("category"), item = r.integer("item");
    const Rgb tile = r.colour("fill", "ivory");
    shape(cr, [&](cairo_t* c2) { roundRect(c2, 3, 3, W - 6, H - 6, 22); }, tile, {3, 0.2, 0.3});
    // Region of the face frame shown, per category: x0, y0, x1, y1.
    struct Region {
        double x0, y0, x1, y1;
    };
    // Left unset here because each valid category fills it and any other throws before it is read.
    Region g;
    switch (cat) {
    case 1:
        g = {90, 120, 656, 960};
        break; // hair: the whole head
    case 2:
        g = {190, 520, 556, 700};
        break; // sunglasses
    case 3:
        g = {200, 420, 546, 620};
        break; // blush
    case 4:
        g = {250, 780, 514, 900};
        break; // crown
    case 5:
        g = {230, 560, 350, 664};
        break; // eye lens: one eye
    case 6:
    case 7:
        g = {228, 560, 352, 690};
        break; // lashes, shadow
    case 8:
        g = {310, 390, 438, 480};
        break; // lipstick
    case 9:
        g = {150, 420, 250, 600};
        break; // one earring
    case 10:
        g = {290, 150, 456, 340};
        break; // necklace
    default:
        throw RecipeError("category must be 1..10");
    }
    const double m = 10, tw = W - 2 * m, th = H - 2 * m;
    // The smaller ratio keeps the whole region in view without distortion. With a 220 by 220
    // image, category 1 has 200 / 566 = 0.35 across and 200 / 840 = 0.24 up, so 0.24 is used and
    // the spare width shows more of the frame on both sides.
    const double s = std::min(tw / (g.x1 - g.x0), th / (g.y1 - g.y0));
    cairo_save(cr);
    // The clip is set before the frame changes the coordinates, so its margin and corner radius
    // are in image units. It keeps the enlarged face inside the tile until the restore.
    roundRect(cr, m, m, tw, th, 16);
    cairo_clip(cr);
    enterFrame(cr, W, H, (g.x0 + g.x1) / 2, (g.y0 + g.y1) / 2, s);
    // Categories 2 and 4, the glasses and the crown, are missing here and below, so they appear
    // alone on the tile.
    const bool onFace = cat == 1 || cat == 3 || cat == 5 || cat == 6 || cat == 7 || cat == 8;
    if (onFace || cat == 10 || cat == 9) {
        // Her neck and shoulders under the hair, the earrings and the necklace.
        if (cat == 1 || cat == 9 || cat == 10) drawBody(cr, parseColour("lavender"));
        drawHead(cr, true, false);
        // A lens is shown by drawing the irises in its style; the other categories get style 0,
        // the natural eyes.
        drawIrises(cr, cat == 5 ? item : 0);
        drawEyeRing(cr);
        drawBrows(cr, kBrowY);
        drawMouth(cr, Mouth::Smile, cat == 8 ? lipstickColour(item) : parseColour("lip"), cat == 8);
    }
    switch (cat) {
    case 1:
        drawHairdo(cr, item);
        break;
    case 2:
        drawGlasses(cr, item);
        break;
    case 3:
        drawBlush(cr, item);
        break;
    case 4:
        drawCrown(cr, item);
        break;
    case 6:
        drawLashes(cr, item);
        break;
    case 7:
        drawShadow(cr, item);
        break;
    case 9:
        drawEarrings(cr, item);
        break;
    case 10:
        drawNecklace(cr, item, 318);
        break;
    // Categories 5 and 8 end up here with nothing left to add, as the lens and the lipstick went
    // on with the irises and the mouth above.
    default:
        break;
    }
    cairo_restore(cr);
}

} // namespace

// The keys are the kind names under which the table holds these functions; assigning to a name
// already present would replace its earlier entry.
void registerFaceKinds(KindTable& t) {
    t["face"] = kindFace;
    t["lookthumb"] = kindLookThumb;
}

} // namespace artgen
