// Texture atlases: families of images (art/atlases.txt) packed into shared pages, and the index
// the engine reads to find an image on its page.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace artgen {

struct AtlasFamily {
    std::string name;
    std::vector<std::string> patterns; // "*" = any run of characters
};

// The families of an atlases.txt; `errors` gets "FILE:LINE: why" for every line not understood.
std::vector<AtlasFamily> parseAtlasFamilies(const std::string& text, const std::string& file,
                                            std::vector<std::string>& errors);
// A pattern marked "one:" takes images of which one shows at a time (the variants of a worn item):
// they share one place on the page, as large as the largest of them, and the engine writes the
// one shown into it. The mark is not part of what the pattern matches.
constexpr const char* kSharedMark = "one:";
bool isSharedPattern(const std::string& pattern);
bool matchesPattern(const std::string& name, const std::string& pattern);

struct PackItem {
    std::string name;
    int width = 0, height = 0;
};
struct PackedImage {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0; // top-left pixel on its page
};
struct Page {
    int width = 0, height = 0;
    std::vector<PackedImage> images;
};
constexpr int kMaxPage = 2048;   // a page's largest side
constexpr int kMaxPacked = 1024; // an image with a larger side stays in its own file
constexpr int kPadding = 2;      // transparent pixels between images

// Shelves of the tallest first, each page as small as its images allow: of the layouts that put a
// family on one page (short items may stack under taller ones of their shelf), the smallest;
// plain shelves over several pages when none does. The order of the result does not depend on the
// order of `items`.
std::vector<Page> packPages(std::vector<PackItem> items);

} // namespace artgen
