/*
 * Turns catalogue text into a flat list of recipes, one for each file name that a line expands to.
 * A line is split into words, checked from left to right as name, ranges, size for images, kind
 * and key=value pairs, and then expanded over its ranges, with the values substituted for each
 * pair of numbers. A malformed line adds a message carrying its line number and parsing goes on,
 * so one run reports problems from the whole text. Callers should therefore look at the errors as
 * well as the recipes.
 */
#include "catalogue.h"

#include <cstdio>
#include <set>
#include <sstream>

namespace artgen {

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The trailing %c catches leftover text: "1..5" converts two items, "1..5x" three and is refused.
// lo and hi are written only on success.
bool parseRange(const std::string& w, int& lo, int& hi) {
    int a = 0, b = 0;
    char tail = 0;
    if (std::sscanf(w.c_str(), "%d..%d%c", &a, &b, &tail) != 2 || b < a) return false;
    lo = a;
    hi = b;
    return true;
}

// Uses the same trailing character check as parseRange, and accepts sides from 1 to 4096.
bool parseSize(const std::string& w, int& width, int& height) {
    int a = 0, b = 0;
    char tail = 0;
    if (std::sscanf(w.c_str(), "%dx%d%c", &a, &b, &tail) != 2 || a <= 0 || b <= 0 || a > 4096 || b > 4096)
        return false;
    width = a;
    height = b;
    return true;
}

std::string formatName(const std::string& pattern, int n, int m) {
    std::string out;
    int used = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd') {
            // The first %d takes n and a later one m: "a_%d_%d.png" with 2 and 7 becomes
            // "a_2_7.png".
            out += std::to_string(used == 0 ? n : m);
            ++used;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

int countPatterns(const std::string& name) {
    int c = 0;
    for (size_t i = 0; i + 1 < name.size(); ++i)
        if (name[i] == '%' && name[i + 1] == 'd') ++c;
    return c;
}

// "$n" and "$m" become the pattern's numbers; "{a|b|c}" picks by the first number's position in
// its range (cycling), "{m:a|b}" by the second's.
std::string substitute(const std::string& v, int n, int m, int nIndex, int mIndex, std::string& error) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        if (c == '$' && i + 1 < v.size() && (v[i + 1] == 'n' || v[i + 1] == 'm')) {
            out += std::to_string(v[i + 1] == 'n' ? n : m);
            ++i;
        } else if (c == '{') {
            // The choice ends at the first closing brace, so choices cannot nest. Its options are
            // copied as they stand: a $n inside the braces is not replaced.
            size_t close = v.find('}', i);
            if (close == std::string::npos) {
                error = "unclosed { in '" + v + "'";
                return v;
            }
            std::string body = v.substr(i + 1, close - i - 1);
            int index = nIndex;
            if (body.rfind("m:", 0) == 0) {
                body = body.substr(2);
                index = mIndex;
            }
            std::vector<std::string> options;
            std::stringstream ss(body);
            std::string part;
            // An empty option between two bars is kept, but one after the last bar is not: "a||b"
            // has three options, "a|" only one.
            while (std::getline(ss, part, '|'))
                options.push_back(part);
            if (options.empty()) {
                error = "empty choice in '" + v + "'";
                return v;
            }
            // The index counts from the start of the range, not from the number itself: for 3..7
            // and {a|b}, n = 5 has index 2 and picks a.
            out += options[size_t(index) % options.size()];
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// Quoted and bare pieces that touch form one word, so key="a b"c yields key=a bc. error is set on
// an unclosed quote but never cleared, so pass in an empty string.
std::vector<std::string> splitWords(const std::string& line, std::string& error) {
    std::vector<std::string> words;
    std::string cur;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                cur += c;
            continue;
        }
        if (c == '"') {
            quoted = true;
            // Marks a word even if nothing follows inside the quotes, so "" yields an empty word
            // rather than none.
            inWord = true;
        } else if (c == '#') {
            // A # also ends the line in the middle of a bare word: a#b gives a.
            break;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(cur);
            cur.clear();
            inWord = false;
        } else {
            cur += c;
            inWord = true;
        }
    }
    if (quoted) error = "unclosed quote";
    if (inWord) words.push_back(cur);
    return words;
}

CatalogueResult parseCatalogue(const std::string& text, const std::string& fileLabel) {
    CatalogueResult res;
    std::set<std::string> seen;
    std::stringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string where = fileLabel + ":" + std::to_string(lineNo);
        auto fail = [&](const std::string& msg) { res.errors.push_back(where + ": " + msg); };
        std::string err;
        std::vector<std::string> w = splitWords(line, err);
        if (!err.empty()) {
            fail(err);
            continue;
        }
        // Blank lines and lines holding only a comment are not errors.
        if (w.empty()) continue;

        Recipe base;
        base.origin = where;
        const std::string pattern = w[0];
        size_t i = 1;
        if (endsWith(pattern, ".png"))
            base.type = Recipe::Type::Image;
        else if (endsWith(pattern, ".mp3"))
            base.type = Recipe::Type::Sound;
        else {
            fail("'" + pattern + "' is neither a .png nor a .mp3 name");
            continue;
        }
        const int patterns = countPatterns(pattern);
        int lo[2] = {0, 0}, hi[2] = {0, 0};
        bool ok = true;
        for (int p = 0; p < patterns; ++p, ++i) {
            if (i >= w.size() || !parseRange(w[i], lo[p], hi[p])) {
                fail("'" + pattern + "' needs a range A..B for each %d");
                // The break leaves only the inner loop; ok carries the failure out, so the whole
                // line is skipped.
                ok = false;
                break;
            }
        }
        if (!ok) continue;
        // Only images have a size word; for sounds the kind follows the ranges directly.
        if (base.type == Recipe::Type::Image) {
            if (i >= w.size() || !parseSize(w[i], base.width, base.height)) {
                fail("'" + pattern + "' needs a size WxH");
                continue;
            }
            ++i;
        }
        if (i >= w.size()) {
            fail("'" + pattern + "' needs a kind");
            continue;
        }
        base.kind = w[i++];
        std::vector<std::pair<std::string, std::string>> raw;
        for (; i < w.size(); ++i) {
            // Splits at the first equals sign, so a value may contain more of them or be empty,
            // but a key may not be empty.
            size_t eq = w[i].find('=');
            if (eq == std::string::npos || eq == 0) {
                fail("'" + w[i] + "' is not key=value");
                ok = false;
                break;
            }
            raw.emplace_back(w[i].substr(0, eq), w[i].substr(eq + 1));
        }
        if (!ok) continue;

        // Without a pattern both ranges are 0..0, so the loops below run once and yield a single
        // recipe.
        const int nLo = patterns >= 1 ? lo[0] : 0, nHi = patterns >= 1 ? hi[0] : 0;
        const int mLo = patterns >= 2 ? lo[1] : 0, mHi = patterns >= 2 ? hi[1] : 0;
        // The second number runs fastest: 1..2 with 1..3 gives six recipes, starting 1-1, 1-2,
        // 1-3.
        for (int n = nLo; n <= nHi; ++n)
            for (int m = mLo; m <= mHi; ++m) {
                Recipe r = base;
                r.n = n;
                r.m = m;
                r.name = patterns ? formatName(pattern, n, m) : pattern;
                for (const auto& [k, v] : raw) {
                    std::string e;
                    r.params[k] = substitute(v, n, m, n - nLo, m - mLo, e);
                    // A faulty value is reported for each expanded name, and the recipe is still
                    // added to the result.
                    if (!e.empty()) fail(e);
                }
                // Names are compared after expansion and across the whole text, so two different
                // patterns can clash. The first recipe is kept.
                if (!seen.insert(r.name).second) {
                    fail("'" + r.name + "' is listed twice");
                    continue;
                }
                res.recipes.push_back(std::move(r));
            }
    }
    return res;
}

} // namespace artgen
