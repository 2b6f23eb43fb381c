/*
 * Gives the drawing and sound kinds typed access to a catalogue entry's text parameters, and turns
 * colour names into numbers. Each lookup also notes the key it asked for, and unusedKeys later
 * compares those notes with the parameters present, so it is meaningful only after the drawing or
 * synthesis has run. An absent key gives a default or an empty result, while text that cannot be
 * read throws RecipeError.
 */
#include "recipe.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace artgen {

namespace {

struct Named {
    // Matched exactly by parseColour, so case matters.
    const char* name;
    unsigned rgb;
};

// The pack's palette: pastels for rooms, warm saturated colours for what the player handles.
constexpr Named kPalette[] = {
    {"white", 0xFFFFFF},    {"cream", 0xFFF6E8}, {"ivory", 0xFFFBF2},     {"mist", 0xEEF0F6},
    {"silver", 0xD9DCE6},   {"grey", 0xB9BCC8},  {"slate", 0x7E8496},     {"charcoal", 0x4A4E5C},
    {"ink", 0x3F2E48},      {"coral", 0xF4806E}, {"salmon", 0xF9A08C},    {"teal", 0x2BA8A0},
    {"aqua", 0x5EC8D8},     {"sky", 0x7CC0EE},   {"ocean", 0x3E8ED0},     {"gold", 0xF2B33D},
    {"sun", 0xFFD45C},      {"lemon", 0xFFE98A}, {"plum", 0x9A4F96},      {"grape", 0x7A5CC0},
    {"lavender", 0xC4AEEA}, {"lilac", 0xDCCBF4}, {"rose", 0xEC6F96},      {"pink", 0xF7A8C4},
    {"blush", 0xFBD0DE},    {"berry", 0xC2437A}, {"cherry", 0xD94B5B},    {"mint", 0x9EDCC2},
    {"leaf", 0x6DBE6A},     {"olive", 0x9AAE4E}, {"peach", 0xFBC8A4},     {"apricot", 0xF7A76C},
    {"tan", 0xD9A878},      {"wood", 0xC08E62},  {"cocoa", 0x8A5A3C},     {"chestnut", 0x6B3E2A},
    {"espresso", 0x3E2A22}, {"skin", 0xF9D9C2},  {"skinshade", 0xE9B99C}, {"lip", 0xE06C7E},
    {"water", 0xA8DDF6},    {"foam", 0xFDFEFF},  {"cucumber", 0x9BD37A},  {"stone", 0x6E6A72},
};

} // namespace

// Splits a 0xRRGGBB value into three channels from 0 to 1. "coral" is 0xF4806E, so red is 244/255
// (about 0.957), green 128/255 (0.502) and blue 110/255 (0.431).
Rgb parseColour(const std::string& text) {
    unsigned v = 0;
    bool found = false;
    if (text.size() == 7 && text[0] == '#') {
        char* end = nullptr;
        v = unsigned(std::strtoul(text.c_str() + 1, &end, 16));
        // strtoul stops at the first character that is not a hex digit, so "#12G456" ends at the G
        // and is refused.
        found = end && *end == '\0';
    } else {
        for (const Named& p : kPalette)
            if (text == p.name) {
                v = p.rgb;
                found = true;
                break;
            }
    }
    if (!found) throw RecipeError("unknown colour '" + text + "'");
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

bool Recipe::has(const std::string& key) const {
    // Noted even if the key is absent. A drawing that merely tests for a parameter has thereby
    // used it.
    used_.insert(key);
    return params.count(key) != 0;
}

std::string Recipe::str(const std::string& key, const std::string& def) const {
    used_.insert(key);
    auto it = params.find(key);
    return it == params.end() ? def : it->second;
}

double Recipe::num(const std::string& key, double def) const {
    used_.insert(key);
    auto it = params.find(key);
    if (it == params.end()) return def;
    char* end = nullptr;
    double v = std::strtod(it->second.c_str(), &end);
    // The whole text has to be consumed, so "12px" is refused instead of being read as 12.
    if (!end || *end != '\0') throw RecipeError(key + "=" + it->second + " is not a number");
    return v;
}

int Recipe::integer(const std::string& key, int def) const {
    // The cast cuts towards zero and does not round: 2.9 gives 2 and -2.9 gives -2.
    return int(num(key, def));
}

std::vector<double> Recipe::list(const std::string& key) const {
    used_.insert(key);
    std::vector<double> out;
    auto it = params.find(key);
    if (it == params.end()) return out;
    std::stringstream ss(it->second);
    std::string part;
    while (std::getline(ss, part, ',')) {
        char* end = nullptr;
        double v = std::strtod(part.c_str(), &end);
        // An empty part is refused, so "1,,2" throws. A single comma at the end passes, because
        // getline then finds no further part.
        if (part.empty() || !end || *end != '\0')
            throw RecipeError(key + "=" + it->second + " is not a list");
        out.push_back(v);
    }
    return out;
}

bool Recipe::vec(const std::string& key, double& x, double& y) const {
    std::vector<double> v = list(key);
    // When the key is absent, x and y keep their values, so a caller can set its defaults
    // beforehand.
    if (v.empty()) return false;
    if (v.size() != 2) throw RecipeError(key + " wants two numbers x,y");
    x = v[0];
    y = v[1];
    return true;
}

Rgb Recipe::colour(const std::string& key, const std::string& def) const {
    std::string s = str(key, def);
    try {
        return parseColour(s);
    } catch (const RecipeError& e) {
        // Thrown again with the key in front, because parseColour knows only the text: "fill:
        // unknown colour 'x'".
        throw RecipeError(key + ": " + e.what());
    }
}

std::vector<std::string> Recipe::unusedKeys() const {
    std::vector<std::string> out;
    // params is a sorted map, so the keys come out in alphabetical order.
    for (const auto& [k, v] : params)
        if (!used_.count(k)) out.push_back(k);
    return out;
}

} // namespace artgen
