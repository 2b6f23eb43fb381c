// One entry of the catalogue after its name pattern was expanded: what to make, how big, and the
// parameters of its drawing (or sound) kind.
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace artgen {

struct Rgb {
    double r = 1, g = 1, b = 1;
};

struct Recipe {
    enum class Type { Image, Sound };
    Type type = Type::Image;
    std::string name; // file name in the pack, with the game's extension (".png", ".mp3")
    int width = 0, height = 0;
    std::string kind;
    std::map<std::string, std::string> params; // numbers of the pattern already substituted
    int n = 0, m = 0;                          // the numbers the pattern was expanded with
    std::string origin;                        // "catalogue.txt:LINE" for messages

    bool has(const std::string& key) const;
    std::string str(const std::string& key, const std::string& def = "") const;
    double num(const std::string& key, double def = 0) const;
    int integer(const std::string& key, int def = 0) const;
    // "x,y" pairs.
    bool vec(const std::string& key, double& x, double& y) const;
    std::vector<double> list(const std::string& key) const;
    // A palette name ("coral", "mint"), "#rrggbb", or def when absent.
    Rgb colour(const std::string& key, const std::string& def) const;
    // The keys a drawing read; anything else in the catalogue line is a typo worth reporting.
    std::vector<std::string> unusedKeys() const;

  private:
    mutable std::set<std::string> used_;
};

// A catalogue value that cannot be read: reported with the entry's origin, the entry is skipped.
struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Rgb parseColour(const std::string& text);

} // namespace artgen
