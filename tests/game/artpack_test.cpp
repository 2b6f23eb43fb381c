// The generated default pack: every catalogue entry was made at its catalogue size, every image,
// sound and particle description the game's code names is in the pack, and the descriptions
// load as the engine reads them.
#include "brio/particle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The directory comes from a macro set by the build, so the tests look at the pack belonging to
// that build.
const fs::path kPack = LUMIVALE_DEFAULT_ART_DIR;
// Three steps up from tests/game/artpack_test.cpp give the source root: tests/game, tests, root.
// Moving this file to another depth needs a different number of steps.
const fs::path kSourceRoot = fs::path(__FILE__).parent_path().parent_path().parent_path();

// Binary mode keeps the bytes and the length exact, which the header checks rely on. A file that
// cannot be opened gives an empty string and no error, so callers have to check the size or
// content.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Most significant byte first, as PNG stores its numbers: the bytes 00 00 04 00 give 1024. The
// cast through uint8_t stops a byte above 127 from being sign-extended into the higher bits. The
// caller must make sure that four bytes exist from this offset.
uint32_t be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint32_t(uint8_t(s[at + 3]));
}
// Least significant byte first, as WAV stores its numbers: the bytes 22 56 00 00 (hexadecimal)
// give 22050.
uint32_t le32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}
uint16_t le16(const std::string& s, size_t at) {
    return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}

// Width and height from a PNG's header; false when the file is not a PNG.
bool pngSize(const fs::path& p, int& w, int& h) {
    std::string d = readFile(p);
    // The size is tested first because the reads below reach byte 23. This also rejects a missing
    // file, which arrives as an empty string. On failure w and h keep the caller's values.
    if (d.size() < 24 || d.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || d.compare(12, 4, "IHDR") != 0)
        return false;
    w = int(be32(d, 16));
    h = int(be32(d, 20));
    return true;
}

// The catalogue's entries with their patterns expanded, read on their own terms (name, ranges,
// size), independently of the generator's parser.
struct Entry {
    std::string name;
    bool image = false;
    // Stays 0x0 for entries that are not images, whose size is not checked.
    int w = 0, h = 0;
    // Catalogue file and line number, such as "catalogue.txt:12", for failure messages.
    std::string where;
};

// Splits a line at spaces and tabs. Double quotes keep blanks and '#' inside a word, while an
// unquoted '#' ends the line. For example, "My Star.png" in quotes followed by 64x32 and a #
// remark gives two words. An empty or comment-only line gives none.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    // The second flag records that a word has begun, even if it has no characters yet. A pair of
    // quotes with nothing between them therefore counts as an empty word, while repeated blanks
    // add nothing.
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && c == '#') {
            break;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) out.push_back(cur);
    return out;
}

// The first "%d" becomes n and later ones become m: "DV_SidePanel%d_Item%d.png" with 3 and 7 gives
// "DV_SidePanel3_Item7.png". A pattern with one number ignores m.
std::string expand(const std::string& pattern, int n, int m) {
    std::string out;
    int used = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 2, "%d") == 0) {
            out += std::to_string(used++ == 0 ? n : m);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// The name as the code's printf-style format gives it for n (and m): "%02d" pads, "%u" as "%d".
std::string formatLike(const std::string& format, int n, int m) {
    std::string out;
    int used = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        size_t j = i + 1;
        // A leading zero selects the fill character. The digit loop below reads it again as part
        // of the width, where it adds nothing: "%02d" gives width 2, so 7 becomes "07" and 10
        // stays "10".
        const bool zero = j < format.size() && format[j] == '0';
        size_t width = 0;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
            width = width * 10 + size_t(format[j++] - '0');
        std::string digits = std::to_string(used++ == 0 ? n : m);
        if (digits.size() < width) digits.insert(0, width - digits.size(), zero ? '0' : ' ');
        out += digits;
        // The loop's own increment then steps past the conversion letter, so it is not copied into
        // the name.
        i = j; // the conversion letter
    }
    return out;
}

int patternCount(const std::string& s) {
    int c = 0;
    // Writing the bound as i + 1 < size avoids subtracting from an unsigned size, which would wrap
    // around for an empty string.
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s.compare(i, 2, "%d") == 0) ++c;
    return c;
}

// The main catalogue and the family catalogues beside it.
std::vector<fs::path> catalogueFiles() {
    std::vector<fs::path> files = {kSourceRoot / "art" / "catalogue.txt"};
    std::vector<fs::path> families;
    if (fs::is_directory(kSourceRoot / "art" / "catalogue"))
        for (const auto& f : fs::directory_iterator(kSourceRoot / "art" / "catalogue"))
            if (f.path().extension() == ".txt") families.push_back(f.path());
    // Directory iteration has no specified order, so sorting keeps the entries and failure
    // messages in the same order on each run. The main catalogue stays in front.
    std::sort(families.begin(), families.end());
    files.insert(files.end(), families.begin(), families.end());
    return files;
}

// Turns each catalogue line into one entry per concrete name. The words are the name, then one
// range for each "%d" in it, then the size if the name ends in ".png".
std::vector<Entry> readCatalogue() {
    std::vector<Entry> out;
    for (const fs::path& file : catalogueFiles()) {
        std::stringstream in(readFile(file));
        std::string line;
        // The number is raised by the loop header, so blank and comment lines are counted too and
        // the reported position matches the file.
        for (int no = 1; std::getline(in, line); ++no) {
            std::vector<std::string> w = words(line);
            if (w.empty()) continue;
            const int k = patternCount(w[0]);
            // There is room for two ranges, so a name may hold at most two "%d". The 0..0 default
            // makes an unused loop below run exactly once, and a plain name thus yields one entry.
            int lo[2] = {0, 0}, hi[2] = {0, 0};
            // Reading with at() makes a line that lacks a range or a size throw, which fails the
            // test instead of skipping the entry.
            for (int p = 0; p < k; ++p)
                std::sscanf(w.at(1 + p).c_str(), "%d..%d", &lo[p], &hi[p]);
            Entry e;
            e.image = w[0].ends_with(".png");
            e.where = file.filename().string() + ":" + std::to_string(no);
            if (e.image) std::sscanf(w.at(1 + k).c_str(), "%dx%d", &e.w, &e.h);
            // Both ends are included: ranges 1..2 and 1..3 give six entries, all sharing the size
            // and position of their line.
            for (int n = lo[0]; n <= hi[0]; ++n)
                for (int m = lo[1]; m <= hi[1]; ++m) {
                    e.name = k ? expand(w[0], n, m) : w[0];
                    out.push_back(e);
                }
        }
    }
    return out;
}

std::string packName(const std::string& gameName) {
    // A ".mp3" the game names is served from the ".wav" of the same stem.
    return gameName.ends_with(".mp3") ? gameName.substr(0, gameName.size() - 4) + ".wav" : gameName;
}

} // namespace

TEST(ArtPack, EveryCatalogueEntryIsMadeAtItsSize) {
    const std::vector<Entry> entries = readCatalogue();
    // Without this check an absent catalogue would leave the loop empty and the test would pass.
    ASSERT_GT(entries.size(), 0u) << "no catalogue at " << (kSourceRoot / "art" / "catalogue.txt");
    for (const Entry& e : entries) {
        const fs::path file = kPack / packName(e.name);
        // Sounds and other non-image files are only checked for existence, under the name they
        // have in the pack.
        if (!e.image) {
            EXPECT_TRUE(fs::is_regular_file(file)) << e.where << ": " << file << " was not made";
            continue;
        }
        int w = 0, h = 0;
        if (!pngSize(file, w, h)) {
            // Recorded without stopping, so one run lists all missing images.
            ADD_FAILURE() << e.where << ": " << file << " is missing or not a PNG";
            continue;
        }
        EXPECT_EQ(w, e.w) << e.name;
        EXPECT_EQ(h, e.h) << e.name;
    }
}

// What the game asks for with a number: the numbers it can ask for (from the layout of its
// scenes and the look and lock tables). A pattern the code uses that is missing here fails the
// test below, so that a new pattern gets its range and its images.
struct Range {
    // Both pairs are inclusive. The second is for the second number of a pattern and stays 0, 0
    // where there is only one.
    int lo, hi, lo2, hi2;
};
// Keys are written with a plain "%d" even where the code pads or uses another conversion, because
// names are normalised that way before the lookup.
const std::map<std::string, Range> kPatternRanges = {
    {"Level%d.png", {1, 10, 0, 0}},
    {"Setting_Sound_%d.png", {0, 1, 0, 0}},
    {"PhotoShootBkg%d.png", {1, 4, 0, 0}},
    {"Sparkle%d.mp3", {1, 3, 0, 0}},
    {"Brush_PanelItem%d.png", {1, 2, 0, 0}},
    {"Brush_UseItem%d.png", {1, 2, 0, 0}},
    {"HS_DirtyNail%d.png", {1, 5, 0, 0}},
    {"LS_DirtyNail%d.png", {1, 5, 0, 0}},
    {"HS_NailThumb%d.png", {1, 10, 0, 0}},
    {"HS_UsedNail%d.png", {0, 10, 0, 0}},
    {"LS_UsedNail%d.png", {0, 10, 0, 0}},
    {"BS_Backstone0%d.png", {1, 4, 0, 0}},
    {"SV_PimpleDot%d.png", {1, 4, 0, 0}},
    {"SV_eyeDarkPart_%d.png", {1, 2, 0, 0}},
    {"HV_Straight_Hair_%d.png", {1, 2, 0, 0}},
    {"HV_Curl_Hair_%d.png", {1, 2, 0, 0}},
    {"HV_Soft_Curl_Hair_%d.png", {1, 2, 0, 0}},
    {"MV_Hair%d.png", {1, 10, 0, 0}},
    {"MV_SunGlass%d.png", {1, 10, 0, 0}},
    {"MV_UseItem_2_%d.png", {1, 10, 0, 0}},
    {"MV_Crown%d.png", {1, 10, 0, 0}},
    {"MV_EyeBallUsed%d.png", {0, 10, 0, 0}},
    {"MV_UseItem_4_%d.png", {0, 10, 0, 0}},
    {"MV_UseItem_3_%d.png", {1, 10, 0, 0}},
    {"MV_UseItem_5_%d.png", {0, 10, 0, 0}},
    {"MV_Earing%d.png", {1, 10, 0, 0}},
    {"MV_Necklace%d.png", {1, 10, 0, 0}},
    {"MV_panel_tools_%d.png", {1, 10, 0, 0}},
    {"MV_panelItem_%d_%d.png", {1, 10, 1, 10}},
    {"MV_panelItem_1_%d.png", {1, 10, 0, 0}},
    {"DV_Dress%d.png", {0, 10, 0, 0}},
    {"DV_Shoes%d.png", {0, 10, 0, 0}},
    {"DV_Bag%d.png", {1, 10, 0, 0}},
    {"DV_Bracelet%d.png", {1, 10, 0, 0}},
    {"DV_Panel_item_%d.png", {2, 5, 0, 0}},
    {"DV_SidePanel%d_Item%d.png", {2, 5, 1, 10}},
};

// Names the code writes rather than reads.
const std::set<std::string> kWrittenNotRead = {"imageNameToSave.png"};

TEST(ArtPack, EveryNameTheCodeUsesIsInThePack) {
    // Matches only a complete string literal made of these characters and ending in one of the
    // three extensions. Names with a slash, or put together from pieces, are therefore not seen by
    // this test. The first group holds the name without its quotes.
    const std::regex literal(R"re("([A-Za-z0-9_ %]+\.(png|mp3|plist))")re");
    std::map<std::string, std::string> used; // name -> first file using it
    for (const char* dir : {"game", "hosts/desktop"}) {
        if (!fs::is_directory(kSourceRoot / dir)) continue;
        for (const auto& f : fs::recursive_directory_iterator(kSourceRoot / dir)) {
            const std::string ext = f.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            // The text needs a variable of its own because the regex iterators point into it
            // throughout the loop below.
            const std::string text = readFile(f.path());
            for (auto it = std::sregex_iterator(text.begin(), text.end(), literal);
                 it != std::sregex_iterator(); ++it)
                used.emplace((*it)[1].str(), fs::relative(f.path(), kSourceRoot).string());
        }
    }
    // The code formats numbers with any of the integer conversions (%d, %u, %i, %02d ...).
    const std::regex conversion("%0?[0-9]*[diu]");
    for (const auto& [name, file] : used) {
        if (kWrittenNotRead.count(name)) continue;
        std::vector<std::string> names;
        // Only the lookup uses the normalised form. The original name is kept for formatting: a
        // literal "X%02d.png" is looked up as "X%d.png" but checked on disk as "X07.png".
        const std::string pattern = std::regex_replace(name, conversion, "%d");
        const int k = patternCount(pattern);
        if (k == 0) {
            names.push_back(name);
        } else {
            auto r = kPatternRanges.find(pattern);
            if (r == kPatternRanges.end()) {
                ADD_FAILURE() << file << " uses the pattern \"" << name
                              << "\", whose numbers this test does not know";
                continue;
            }
            // With one number the inner loop ends at lo2, where it began, so it runs once. With
            // two numbers all combinations are built, such as 4 times 10 names for
            // "DV_SidePanel%d_Item%d.png".
            for (int n = r->second.lo; n <= r->second.hi; ++n)
                for (int m = r->second.lo2; m <= (k == 2 ? r->second.hi2 : r->second.lo2); ++m)
                    names.push_back(formatLike(name, n, m));
        }
        for (const std::string& n : names)
            EXPECT_TRUE(fs::is_regular_file(kPack / packName(n)))
                << file << " names \"" << n << "\", not in the pack";
    }
}

TEST(ArtPack, SoundsAreShortQuietMonoPcm) {
    int count = 0;
    for (const auto& f : fs::directory_iterator(kPack)) {
        if (f.path().extension() != ".wav") continue;
        ++count;
        const std::string d = readFile(f.path());
        const std::string name = f.path().filename().string();
        // The fields below are read at fixed offsets within a 44-byte header, so this has to be
        // established before any of them is touched.
        ASSERT_GE(d.size(), 44u) << name;
        ASSERT_EQ(d.compare(0, 4, "RIFF"), 0) << name;
        ASSERT_EQ(d.compare(8, 8, "WAVEfmt "), 0) << name;
        EXPECT_EQ(le16(d, 20), 1) << name << ": not PCM";
        EXPECT_EQ(le16(d, 22), 1) << name << ": not mono";
        EXPECT_EQ(le32(d, 24), 22050u) << name;
        EXPECT_EQ(le16(d, 34), 16) << name;
        // The sample data must follow the format block directly. A file with another chunk in
        // between fails here, since the offsets used below would no longer fit.
        ASSERT_EQ(d.compare(36, 4, "data"), 0) << name;
        const uint32_t bytes = le32(d, 40);
        // The declared length must account for the rest of the file, with nothing cut off or
        // appended.
        ASSERT_EQ(bytes, d.size() - 44) << name;
        // Two bytes per sample and 22050 samples per second: 44100 bytes last 1.0 second.
        const double seconds = bytes / 2.0 / 22050;
        EXPECT_GT(seconds, 0.02) << name;
        EXPECT_LE(seconds, 10.0) << name;
        int peak = 0;
        // The cast to int16_t restores the sign, so FF FF reads as -1. Widening to int before
        // abs() matters for -32768, whose absolute value does not fit in 16 bits.
        for (size_t i = 44; i + 1 < d.size(); i += 2)
            peak = std::max(peak, std::abs(int(int16_t(le16(d, i)))));
        // Gentle: never clipping, never silent.
        EXPECT_LT(peak, 32767 * 0.92) << name;
        // Together the two limits accept peaks from 656 to 30145.
        EXPECT_GT(peak, 32767 * 0.02) << name;
    }
    // Fails when the pack holds no sounds, in which case none of the checks above would have run.
    EXPECT_GT(count, 0);
}

TEST(ArtPack, ParticleDescriptionsLoadAndNameTheirImages) {
    int count = 0;
    for (const auto& f : fs::directory_iterator(kPack)) {
        if (f.path().extension() != ".plist") continue;
        ++count;
        const std::string name = f.path().filename().string();
        brio::ParticleConfig c;
        // Stops the test on a failed load, because the fields compared next would say nothing
        // about the file.
        ASSERT_TRUE(c.loadPlist(f.path().string())) << name;
        EXPECT_GT(c.totalParticles, 0) << name;
        EXPECT_GT(c.life, 0) << name;
        EXPECT_FALSE(c.textureFile.empty()) << name;
        // The texture name is resolved inside the pack directory, so a description may not depend
        // on an image kept elsewhere.
        EXPECT_TRUE(fs::is_regular_file(kPack / c.textureFile)) << name << " names " << c.textureFile;
        // The completion sparkles are never removed by the game: they must end by themselves.
        if (name == "PhaseCompleteParticle.plist" || name == "ToolCompleteParticle.plist") {
            EXPECT_GT(c.duration, 0) << name;
            EXPECT_LE(c.duration, 3.0) << name;
        }
    }
    EXPECT_GT(count, 0);
}

// The atlas pages: each page file is the size its index gives, and every image (a shared place
// once, at the size of its largest image) lies inside its page, clear of every other.
TEST(ArtPack, AtlasPagesHoldTheirImagesApart) {
    // A missing index reads as empty text and is caught later by the check that at least one page
    // was found.
    std::istringstream index(readFile(kPack / "atlases.txt"));
    struct Rect {
        std::string name;
        int x, y, w, h;
    };
    std::map<std::string, std::pair<int, int>> pageSizes;
    std::map<std::string, std::vector<Rect>> onPage;
    std::string line, page;
    while (std::getline(index, line)) {
        std::istringstream in(line);
        std::string first;
        // The order of these conditions matters: the first character is looked at only if the line
        // has one, and a line of blanks fails the read of its first word. A "family" line also
        // forgets the current page, so an image listed before the next "page" line fails instead
        // of being put on the old page.
        if (line.empty() || line[0] == '#' || !(in >> first) || first == "family" || first == "alone") {
            if (first == "family") page.clear();
            continue;
        }
        if (first == "page") {
            int w = 0, h = 0;
            // The page name stays in force for the image lines that follow, until another page or
            // family begins.
            ASSERT_TRUE(in >> page >> w >> h) << line;
            pageSizes[page] = {w, h};
            continue;
        }
        // On an ordinary line the first word is the image name. On a "shared" line it is only a
        // marker, and the real name is read next.
        Rect r{first, 0, 0, 0, 0};
        if (first == "shared") {
            ASSERT_TRUE(in >> r.name) << line;
        }
        ASSERT_TRUE(in >> r.x >> r.y >> r.w >> r.h) << line;
        ASSERT_FALSE(page.empty()) << line;
        std::vector<Rect>& rects = onPage[page];
        // Shared images with the same corner are merged into one rectangle that covers the largest
        // width and height: 64x64 and 32x80 at one place become 64x80. Without merging they would
        // be reported as overlapping. An ordinary image at that corner is not merged and so still
        // counts as an overlap.
        auto same = std::find_if(rects.begin(), rects.end(), [&](const Rect& o) {
            return first == "shared" && o.name.rfind("shared ", 0) == 0 && o.x == r.x && o.y == r.y;
        });
        if (same != rects.end()) {
            same->w = std::max(same->w, r.w);
            same->h = std::max(same->h, r.h);
            continue;
        }
        // The prefix marks the stored rectangle as shared, which is what the search above looks
        // for when another image names the same place.
        if (first == "shared") r.name = "shared " + r.name;
        rects.push_back(r);
    }
    ASSERT_FALSE(pageSizes.empty()) << "no atlas index in " << kPack;
    for (const auto& [file, size] : pageSizes) {
        int w = 0, h = 0;
        ASSERT_TRUE(pngSize(kPack / file, w, h)) << file;
        EXPECT_EQ(std::make_pair(w, h), size) << file;
        // A page listed without images gets an empty list here, so only its size is checked.
        const std::vector<Rect>& rects = onPage[file];
        for (size_t i = 0; i < rects.size(); ++i) {
            const Rect& a = rects[i];
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= w && a.y + a.h <= h) << file << ": " << a.name;
            // Starting after i compares each pair once and never a rectangle with itself.
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const Rect& b = rects[j];
                // Two rectangles are apart if one ends at or before the start of the other in x or
                // in y. Touching edges are allowed: one spanning 0 to 64 and one starting at 64
                // pass, since 64 <= 64.
                const bool apart =
                    a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
                EXPECT_TRUE(apart) << file << ": " << a.name << " and " << b.name << " overlap";
            }
        }
    }
}
