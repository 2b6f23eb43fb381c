// Atlas families and the page packer.
#include "atlas.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace artgen {

std::vector<AtlasFamily> parseAtlasFamilies(const std::string& text, const std::string& file,
                                            std::vector<std::string>& errors) {
    std::vector<AtlasFamily> families;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !families.empty()) {
            // An indented line goes on with the family above.
            for (std::string p; words >> p;)
                families.back().patterns.push_back(p);
            continue;
        }
        AtlasFamily f;
        if (!(words >> f.name)) continue;
        for (std::string p; words >> p;)
            f.patterns.push_back(p);
        const bool known = std::any_of(families.begin(), families.end(),
                                       [&](const AtlasFamily& g) { return g.name == f.name; });
        if (f.patterns.empty() || known) {
            errors.push_back(file + ":" + std::to_string(number) + ": family '" + f.name + "' " +
                             (known ? "named twice" : "has no images"));
            continue;
        }
        families.push_back(std::move(f));
    }
    return families;
}

bool isSharedPattern(const std::string& pattern) {
    return pattern.rfind(kSharedMark, 0) == 0;
}

bool matchesPattern(const std::string& name, const std::string& pattern) {
    // Greedy matching with backtracking to the last star.
    size_t n = 0, p = isSharedPattern(pattern) ? std::strlen(kSharedMark) : 0, star = std::string::npos,
           mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

namespace {

// Shelves of `width`: each item goes at the right end of the current shelf, or, with `stack`,
// first under an earlier item of its shelf that is at least as wide, where the shelf's height
// leaves room (columns, so that short items do not leave the height of a tall one empty).
std::vector<Page> shelves(const std::vector<PackItem>& items, int width, bool stack) {
    struct Column {
        int x, width, bottom; // bottom: the first free row under it, from the shelf's top
    };
    std::vector<Page> pages;
    Page page;
    std::vector<Column> columns;
    int x = 0, y = 0, shelf = 0;
    auto close = [&] {
        if (page.images.empty()) return;
        page.height = y + shelf;
        pages.push_back(std::move(page));
        page = {};
        x = y = shelf = 0;
        columns.clear();
    };
    for (const PackItem& i : items) {
        bool placed = false;
        for (Column& c : columns) {
            if (!stack || i.width > c.width || c.bottom + kPadding + i.height > shelf) continue;
            page.images.push_back({i.name, c.x, y + c.bottom + kPadding, i.width, i.height});
            c.bottom += kPadding + i.height;
            placed = true;
            break;
        }
        if (placed) continue;
        if (x > 0 && x + i.width > width) { // the next shelf
            y += shelf + kPadding;
            x = shelf = 0;
            columns.clear();
        }
        if (y + i.height > kMaxPage) close();
        page.images.push_back({i.name, x, y, i.width, i.height});
        page.width = std::max(page.width, x + i.width);
        shelf = std::max(shelf, i.height);
        columns.push_back({x, i.width, i.height});
        x += i.width + kPadding;
    }
    close();
    return pages;
}

long pixels(const std::vector<Page>& pages) {
    long n = 0;
    for (const Page& p : pages)
        n += long(p.width) * p.height;
    return n;
}

} // namespace

std::vector<Page> packPages(std::vector<PackItem> items) {
    std::sort(items.begin(), items.end(), [](const PackItem& a, const PackItem& b) {
        return a.height != b.height ? a.height > b.height
                                    : (a.width != b.width ? a.width > b.width : a.name < b.name);
    });
    // The page width: about square for the family's area, never narrower than its widest image.
    long area = 0;
    int widest = 0;
    for (const PackItem& i : items) {
        area += long(i.width + kPadding) * (i.height + kPadding);
        widest = std::max(widest, i.width);
    }
    int width = widest;
    while (width < kMaxPage && long(width) * width < area)
        width = std::min(kMaxPage, width + 64);
    std::vector<Page> pages = shelves(items, width, false);
    // A family on one page batches as one, and a page is held whole: of the layouts that put it on
    // one page (plain shelves, or items stacked under the taller ones of their shelf at any width),
    // the smallest; plain shelves over several pages when none does.
    std::vector<Page> best = pages.size() == 1 ? pages : std::vector<Page>{};
    for (int w = widest; w <= kMaxPage; w = w == kMaxPage ? kMaxPage + 1 : std::min(kMaxPage, w + 64)) {
        std::vector<Page> stacked = shelves(items, w, true);
        if (stacked.size() == 1 && (best.empty() || pixels(stacked) < pixels(best)))
            best = std::move(stacked);
    }
    return best.empty() ? pages : best;
}

} // namespace artgen
