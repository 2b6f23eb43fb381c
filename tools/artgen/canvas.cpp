/*
 * Builds paths, fills and text on a cairo context. The path builders start their own sub-path and
 * leave it for the caller to fill, stroke or clip, while shape and the text functions save the
 * context, draw and restore it, so that their transforms and clips do not leak out. Text is
 * measured first, sized to its box, then placed about its centre. Both y-down and y-up frames
 * work, because shape and enterText look at the current matrix to find out which one they are in.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace artgen {

Rgb mix(const Rgb& a, const Rgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb darker(const Rgb& c, double amount) {
    return {c.r * (1 - amount), c.g * (1 - amount), c.b * (1 - amount)};
}

Rgb lighter(const Rgb& c, double amount) {
    return mix(c, {1, 1, 1}, amount);
}

void setColour(cairo_t* cr, const Rgb& c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

double Rng::next() {
    // xorshift32
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    // The top 24 bits divided by 2^24 give at most 16777215 / 16777216, so 1 is not reached. The
    // state must not be 0, which these shifts would map to 0 for good; the constructor replaces
    // such a seed.
    return (s_ >> 8) / double(1u << 24);
}

uint32_t hashName(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is capped at half the shorter side, so opposite corners cannot overlap: 100 x 20
    // with r = 30 is drawn with 10.
    r = std::max(0.0, std::min({r, w / 2, h / 2}));
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A zero radius would make the scale below impossible to invert, which puts the cairo context
    // into a lasting error state; such an ellipse adds nothing to the path.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    // The path outlives the restore, as cairo does not keep it in the saved state; only the scale
    // is undone, so a later stroke has the same width all round.
    cairo_restore(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Corners alternate between the two radii, half a point apart: with 5 points each step is
        // 36 degrees. The first lies at -90 degrees, which is up in a y-down frame.
        double a = turn - M_PI / 2 + i * M_PI / points;
        double r = (i % 2 == 0) ? outer : inner;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void heartPath(cairo_t* cr, double cx, double cy, double s) {
    // In y-down image space: the point at the bottom.
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + s * 0.45);
    cairo_curve_to(cr, cx - s * 0.9, cy - s * 0.1, cx - s * 0.45, cy - s * 0.75, cx, cy - s * 0.3);
    cairo_curve_to(cr, cx + s * 0.45, cy - s * 0.75, cx + s * 0.9, cy - s * 0.1, cx, cy + s * 0.45);
    cairo_close_path(cr);
}

void basinPath(cairo_t* cr, double W, double inset, double rimY, double bottomY) {
    const double depth = bottomY - rimY, corner = W * 0.16;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, inset, rimY);
    cairo_curve_to(cr, inset, rimY + depth * 0.75, inset + corner * 0.3, bottomY, inset + corner, bottomY);
    cairo_line_to(cr, W - inset - corner, bottomY);
    cairo_curve_to(cr, W - inset - corner * 0.3, bottomY, W - inset, rimY + depth * 0.75, W - inset, rimY);
    cairo_close_path(cr);
}

void shape(cairo_t* cr, const PathFn& path, const Rgb& fill, const ShapeStyle& st) {
    cairo_save(cr);
    cairo_new_path(cr);
    path(cr);
    double x0, y0, x1, y1;
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    // The gradient runs from the top of the shape as seen on screen, whichever way y points.
    double top = y0, bottom = y1;
    {
        double dx = 0, dy = 1;
        cairo_user_to_device_distance(cr, &dx, &dy);
        if (dy < 0) std::swap(top, bottom);
    }
    cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, bottom);
    Rgb hi = lighter(fill, st.gradient);
    cairo_pattern_add_color_stop_rgba(g, 0, hi.r, hi.g, hi.b, st.alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, fill.r, fill.g, fill.b, st.alpha);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);

    if (st.highlight > 0) {
        cairo_save(cr);
        cairo_clip_preserve(cr);
        double w = x1 - x0, h = y1 - y0;
        // After the swap top may be the larger y: for a shape from 0 to 100 in a y-up frame, top
        // is 100 and the highlight's centre lands at 100 - 100 * 0.2 = 80.
        double hy = top + (bottom - top) * 0.2;
        cairo_new_path(cr);
        ellipsePath(cr, x0 + w * 0.42, hy, w * 0.3, std::max(1.0, h * 0.1));
        cairo_set_source_rgba(cr, 1, 1, 1, st.highlight);
        cairo_fill(cr);
        cairo_restore(cr);
        // The ellipse has replaced the current path, so `path` is called a second time for the
        // outline and has to build the same shape on each call.
        cairo_new_path(cr);
        path(cr);
    }
    if (st.outline > 0) {
        setColour(cr, st.outlineDarker ? darker(fill) : fill, std::min(1.0, st.alpha + 0.25));
        cairo_set_line_width(cr, st.outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

void selectLabelFont(cairo_t* cr) {
    cairo_select_font_face(cr, LUMIVALE_FONT_FAMILY, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
}

namespace {

// Text is set in user space, so that it follows rotations; in a flipped (y-up) frame it is
// flipped back about its own centre so that it still reads upright.
void enterText(cairo_t* cr, double cx, double cy) {
    cairo_translate(cr, cx, cy);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // A negative determinant means the frame is mirrored. The changed matrix stays in force after
    // the return, so callers wrap this in save and restore.
    if (m.xx * m.yy - m.xy * m.yx < 0) cairo_scale(cr, 1, -1);
    selectLabelFont(cr);
}

// Measures at size 100 and scales in proportion; the smaller of the width and height limits wins,
// with 1 as the floor. The context is left at size 100, so the caller must set the returned size
// before placing or drawing.
double fitSize(cairo_t* cr, const std::string& s, double maxW, double maxH) {
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    double byW = e.x_advance > 0 ? maxW / e.x_advance * 100 : maxH;
    double byH = maxH / (fe.ascent * 0.95) * 100 * 0.72;
    return std::max(1.0, std::min(byW, byH));
}

void placeText(cairo_t* cr, const std::string& s) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // x_advance centres the line, while y uses the box of the ink itself: with a bearing of -20
    // and a height of 20 the baseline goes to +10 and the ink spans -10 to 10.
    cairo_move_to(cr, -e.x_advance / 2, -(e.y_bearing + e.height / 2));
}

} // namespace

double text(cairo_t* cr, const std::string& s, double cx, double cy, double maxW, double maxH,
            const Rgb& colour, double alpha) {
    if (s.empty()) return 0;
    cairo_save(cr);
    enterText(cr, cx, cy);
    double size = fitSize(cr, s, maxW, maxH);
    cairo_set_font_size(cr, size);
    placeText(cr, s);
    setColour(cr, colour, alpha);
    cairo_show_text(cr, s.c_str());
    cairo_new_path(cr);
    cairo_restore(cr);
    return size;
}

double textOutlined(cairo_t* cr, const std::string& s, double cx, double cy, double maxW, double maxH,
                    const Rgb& colour, const Rgb& edge, double edgeWidth) {
    if (s.empty()) return 0;
    cairo_save(cr);
    enterText(cr, cx, cy);
    double size = fitSize(cr, s, maxW - edgeWidth * 2, maxH - edgeWidth * 2);
    cairo_set_font_size(cr, size);
    placeText(cr, s);
    cairo_text_path(cr, s.c_str());
    setColour(cr, edge);
    // Half of a stroke falls inside the glyphs and is covered by the fill drawn after it, so twice
    // the width leaves edgeWidth visible outside.
    cairo_set_line_width(cr, edgeWidth * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    setColour(cr, colour);
    cairo_fill(cr);
    cairo_restore(cr);
    return size;
}

void labelPill(cairo_t* cr, const std::string& s, double cx, double cy, double maxW, double h,
               const Rgb& fill, const Rgb& ink) {
    if (s.empty()) return;
    // The pill is sized to the text.
    cairo_save(cr);
    enterText(cr, cx, cy);
    double size = fitSize(cr, s, maxW - h * 0.6, h * 0.78);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // The 0.6 * h of end padding was taken off maxW before fitting, so the pill stays within maxW
    // unless the font size hit its floor: h = 20 and a 50-wide text give 62.
    double pw = e.x_advance + h * 0.6;
    roundRect(cr, -pw / 2, -h / 2, pw, h, h / 2);
    setColour(cr, fill, 0.92);
    cairo_fill_preserve(cr);
    setColour(cr, darker(fill, 0.25));
    cairo_set_line_width(cr, std::max(1.0, h * 0.06));
    cairo_stroke(cr);
    placeText(cr, s);
    setColour(cr, ink);
    cairo_show_text(cr, s.c_str());
    cairo_new_path(cr);
    cairo_restore(cr);
}

void softSpot(cairo_t* cr, double cx, double cy, double r, const Rgb& c, double alphaCentre,
              double hardness) {
    if (r <= 0) return;
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, alphaCentre);
    if (hardness > 0) cairo_pattern_add_color_stop_rgba(g, hardness, c.r, c.g, c.b, alphaCentre);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void strokeRound(cairo_t* cr, const Rgb& c, double width, double alpha) {
    // There is no save here: colour, width, cap and join stay set on the context afterwards.
    setColour(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

} // namespace artgen
