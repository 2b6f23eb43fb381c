// lumivale-artgen: draws the default art and sound pack from the catalogue.
//
//   lumivale-artgen --catalogue art/catalogue.txt --particles art/particles --out build/art/default
//                   [--atlases art/atlases.txt] [--jobs N] [--only NAME ...]
//
// Every image is drawn with cairo at its catalogue size, every sound synthesised as a WAV next to
// the ".mp3" name the game asks for, every particle description copied. Files of the pack that the
// catalogue no longer lists are removed, so the pack is exactly what the catalogue says. With
// --atlases, the families it names are packed into pages as well ("atlas_FAMILY_N.png"), with
// their index "atlases.txt"; the images stay in their own files too, for anyone who looks for one.
#include "atlas.h"
#include "catalogue.h"
#include "kinds.h"
#include "sound.h"
#include <cairo.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace artgen;

namespace {

// Held by report while it writes a line. The worker threads and main both report, so the lock
// keeps each message in one piece.
std::mutex gLogMutex;

// The surfaces of images that go onto a page, as drawn (premultiplied, so that the page holds
// exactly the pixels of the image's own file).
std::mutex gKeptMutex;
// Surfaces by image name, added by the worker threads under gKeptMutex. Each entry holds one cairo
// reference, which main drops once the atlas pages are written.
std::map<std::string, cairo_surface_t*> gKept;
// Filled by main before the worker threads start and only read after that, so the lookups in
// drawImage take no lock.
std::set<std::string> gToKeep;

void report(const std::string& msg) {
    std::lock_guard lock(gLogMutex);
    std::fprintf(stderr, "lumivale-artgen: %s\n", msg.c_str());
}

// Swaps the last four characters for ".wav", so "click.mp3" becomes "click.wav". It does not check
// the ending, so it relies on sound names carrying a three-letter extension.
std::string wavName(const std::string& mp3) {
    return mp3.substr(0, mp3.size() - 4) + ".wav";
}

// Draws one image and writes it as PNG. It runs on several threads at once, so everything it
// touches is local, apart from the recipe, which one thread handles, and the kept surfaces. Each
// failure is reported here, and the caller only counts the false result.
bool drawImage(const Recipe& r, const fs::path& out) {
    auto it = kinds().find(r.kind);
    // An unknown kind is turned away before any cairo object exists, so this early return has
    // nothing to free.
    if (it == kinds().end()) {
        report(r.origin + ": " + r.name + ": unknown drawing kind '" + r.kind + "'");
        return false;
    }
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.width, r.height);
    cairo_t* cr = cairo_create(surf);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    Canvas c{cr, r.width, r.height, &r};
    bool ok = true;
    try {
        it->second(c);
        // This has to follow the drawing call: a key counts as used once the drawing has asked for
        // it. Asked any earlier, it would list parameters the drawing was still going to read.
        for (const std::string& k : r.unusedKeys()) {
            report(r.origin + ": " + r.name + ": parameter '" + k + "' is not used by kind '" + r.kind + "'");
            ok = false;
        }
    } catch (const RecipeError& e) {
        report(r.origin + ": " + r.name + ": " + e.what());
        ok = false;
    }
    // An error sticks to a cairo context, so one check after the drawing covers all the calls made
    // on it. It also catches a surface that could not be created, as the context takes over that
    // error.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        report(r.origin + ": " + r.name + ": cairo: " + cairo_status_to_string(cairo_status(cr)));
        ok = false;
    }
    cairo_destroy(cr);
    if (ok) {
        // Written under a temporary name and then renamed, so a failed write never replaces an
        // image left by an earlier run. For "a.png" the temporary file is "a.png.tmp" in the same
        // directory, which keeps the rename within one file system.
        const fs::path tmp = out.string() + ".tmp";
        cairo_status_t st = cairo_surface_write_to_png(surf, tmp.c_str());
        std::error_code ec;
        if (st == CAIRO_STATUS_SUCCESS) fs::rename(tmp, out, ec);
        if (st != CAIRO_STATUS_SUCCESS || ec) {
            report(r.name + ": cannot write " + out.string());
            ok = false;
        }
    }
    // The surface passes to gKept instead of being destroyed, and writeAtlases later paints from
    // it without decoding the PNG again. Only images whose file was written get here; the others
    // are freed below.
    if (ok && gToKeep.count(r.name)) {
        std::lock_guard lock(gKeptMutex);
        gKept[r.name] = surf;
        return ok;
    }
    cairo_surface_destroy(surf);
    return ok;
}

// The counterpart of drawImage for sounds: synthesise first, then check for unread parameters,
// then write. An unread parameter counts as a failure and no file is written.
bool makeSound(const Recipe& r, const fs::path& out) {
    try {
        std::vector<int16_t> s = synthesise(r);
        bool ok = true;
        for (const std::string& k : r.unusedKeys()) {
            report(r.origin + ": " + r.name + ": parameter '" + k + "' is not used by kind '" + r.kind + "'");
            ok = false;
        }
        if (ok && !writeWav(out.string(), s)) {
            report(r.name + ": cannot write " + out.string());
            return false;
        }
        return ok;
    } catch (const RecipeError& e) {
        report(r.origin + ": " + r.name + ": " + e.what());
        return false;
    }
}

// The whole of a text file; false (reported) when it cannot be read.
bool readText(const std::string& path, std::string& out) {
    // The stream's state right after opening tells whether the file could be opened. An empty file
    // is not an error and gives an empty text.
    std::ifstream in(path);
    if (!in) {
        report("cannot read " + path);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// Returns 2, which main passes on as its exit code, so a wrong command line can be told from a
// failed run, which gives 1.
int usage() {
    std::fprintf(stderr, "usage: lumivale-artgen --catalogue FILE [--catalogue FILE ...] --particles DIR "
                         "--out DIR [--atlases FILE] [--jobs N] [--only NAME ...]\n");
    return 2;
}

// Packs every family into pages and writes the pages and their index into `outDir`; the names it
// wrote go into `produced`. false when a page cannot be made.
bool writeAtlases(const std::vector<AtlasFamily>& families, const std::vector<Recipe>& recipes,
                  const fs::path& outDir, std::set<std::string>& produced) {
    // The index is collected in memory and written after the last page, because where an image
    // lies is known only once its family has been packed.
    std::ostringstream index;
    index << "# The atlas pages of this pack, written by lumivale-artgen: a family, its pages and\n"
             "# where each image lies on its page (x y w h, from the top left); 'alone' images keep\n"
             "# their own files; 'shared' images take turns in one place, written there as shown.\n";
    bool ok = true;
    for (const AtlasFamily& f : families) {
        // These lists start afresh for each family, so a page never mixes images of two families.
        std::vector<PackItem> items;
        std::vector<std::string> alone;
        std::map<std::string, PackItem> places;               // by "one:" pattern: the place its images share
        std::vector<std::pair<PackItem, std::string>> shared; // an image and the pattern of its place
        for (const Recipe& r : recipes) {
            if (r.type != Recipe::Type::Image) continue;
            const AtlasFamily* first = nullptr;
            const std::string* pattern = nullptr;
            // Looks for the first pattern that matches, going through the families in their order
            // and through each family's patterns in theirs. All families are searched, not just f,
            // so an image matching two of them goes to the earlier one alone.
            for (const AtlasFamily& g : families) {
                for (const std::string& p : g.patterns)
                    if (!first && matchesPattern(r.name, p)) {
                        first = &g;
                        pattern = &p;
                    }
            }
            if (first != &f) continue;
            // The pattern is set whenever a family was found, so it can be dereferenced here. A
            // shared image larger than a page in either direction falls through to the size tests
            // below.
            if (isSharedPattern(*pattern) && r.width <= kMaxPage && r.height <= kMaxPage) {
                // One place for them all; a page holds only the one shown, so it may be large.
                PackItem& place = places[*pattern];
                place.name = *pattern;
                // Width and height grow separately, so the place fits each image that takes a turn
                // there: 300x200 and 250x400 together need 300x400.
                place.width = std::max(place.width, r.width);
                place.height = std::max(place.height, r.height);
                shared.push_back({{r.name, r.width, r.height}, *pattern});
            } else if (r.width > kMaxPacked || r.height > kMaxPacked) {
                alone.push_back(r.name);
            } else {
                items.push_back({r.name, r.width, r.height});
            }
        }
        // Each shared place is packed as one more item, with the pattern as its name. That name is
        // how the page loop below tells a place from an image.
        for (const auto& [pattern, place] : places)
            items.push_back(place);
        index << "family " << f.name << '\n';
        for (const std::string& a : alone)
            index << "alone " << a << '\n';
        // A family can need several pages. They are numbered from 0, so a family called "ui" with
        // two pages gives "atlas_ui_0.png" and "atlas_ui_1.png".
        const std::vector<Page> pages = packPages(items);
        for (size_t k = 0; k < pages.size(); ++k) {
            const Page& page = pages[k];
            const std::string file = "atlas_" + f.name + "_" + std::to_string(k) + ".png";
            cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, page.width, page.height);
            cairo_t* cr = cairo_create(surf);
            // SOURCE replaces the pixels within the filled rectangle, alpha included, instead of
            // blending them, so each image arrives on the page unchanged.
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            index << "page " << file << ' ' << page.width << ' ' << page.height << '\n';
            for (const PackedImage& im : page.images) {
                // Nothing is painted for a place; a new image surface starts out transparent. Each
                // image sharing it gets an index line with the same corner but its own width and
                // height.
                if (isSharedPattern(im.name)) {
                    // A place stays empty; the engine writes the image shown into it.
                    for (const auto& [image, pattern] : shared)
                        if (pattern == im.name)
                            index << "shared " << image.name << ' ' << im.x << ' ' << im.y << ' '
                                  << image.width << ' ' << image.height << '\n';
                    continue;
                }
                cairo_surface_t* img = nullptr;
                // A kept surface is used if there is one, otherwise the image's file is read back.
                // The file is needed when --only left the image out of this run or when drawing it
                // failed. The extra reference makes both cases alike, so the single destroy below
                // suits either.
                if (auto it = gKept.find(im.name); it != gKept.end())
                    img = cairo_surface_reference(it->second);
                else
                    img = cairo_image_surface_create_from_png((outDir / im.name).c_str());
                if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
                    report(file + ": cannot read " + im.name);
                    ok = false;
                } else {
                    // The source is shifted by the same x and y as the rectangle, so the image's
                    // top left pixel lands on the corner of its place.
                    cairo_set_source_surface(cr, img, im.x, im.y);
                    cairo_rectangle(cr, im.x, im.y, im.width, im.height);
                    cairo_fill(cr);
                }
                cairo_surface_destroy(img);
                index << im.name << ' ' << im.x << ' ' << im.y << ' ' << im.width << ' ' << im.height << '\n';
            }
            cairo_destroy(cr);
            const fs::path tmp = outDir / (file + ".tmp");
            std::error_code ec;
            // A failed PNG write is turned into an error code too, so the one test below covers
            // both the write and the rename.
            if (cairo_surface_write_to_png(surf, tmp.c_str()) == CAIRO_STATUS_SUCCESS)
                fs::rename(tmp, outDir / file, ec);
            else
                ec = std::make_error_code(std::errc::io_error);
            if (ec) {
                report("cannot write " + (outDir / file).string());
                ok = false;
            }
            cairo_surface_destroy(surf);
            // Recorded even if the write failed, so the clean-up in main leaves a page of that
            // name from an earlier run where it is.
            produced.insert(file);
        }
    }
    std::ofstream out(outDir / "atlases.txt.tmp");
    out << index.str();
    // Closed before the test, because buffered text may only reach the disk now. A failure to
    // flush shows in the stream's state, and the finished index is then not replaced.
    out.close();
    std::error_code ec;
    if (out) fs::rename(outDir / "atlases.txt.tmp", outDir / "atlases.txt", ec);
    if (!out || ec) {
        report("cannot write " + (outDir / "atlases.txt").string());
        ok = false;
    }
    return ok;
}

} // namespace

// Runs in a fixed order: read and check all input, draw on several threads, copy particles, pack
// atlases, then remove what was not produced. The atlases need the drawn images, and the removal
// needs the full set of produced names. Exit code 0 means all went well, 1 a failure, 2 a wrong
// command line.
int main(int argc, char** argv) {
    std::vector<std::string> cataloguePaths;
    std::string particleDir, outDir, atlasPath;
    // hardware_concurrency may return 0 when the number is unknown, so at least one thread is
    // asked for.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument as the value and moves i past it, so the loop does not read
        // it as an option. At the end of the line it gives an empty string, which for --out leads
        // to the usage message below.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--catalogue")
            cataloguePaths.push_back(next());
        else if (a == "--particles")
            particleDir = next();
        else if (a == "--out")
            outDir = next();
        else if (a == "--atlases")
            atlasPath = next();
        else if (a == "--jobs")
            jobs = unsigned(std::max(1, std::atoi(next().c_str())));
        else if (a == "--only")
            only.insert(next());
        else
            return usage();
    }
    if (cataloguePaths.empty() || outDir.empty()) return usage();

    const auto started = std::chrono::steady_clock::now();
    // The main catalogue and one file per family of screens; a name may be listed only once.
    CatalogueResult cat;
    // Which file listed each name first, for the message about a second listing.
    std::map<std::string, std::string> listedIn;
    for (const std::string& path : cataloguePaths) {
        std::string text;
        if (!readText(path, text)) return 1;
        const std::string file = fs::path(path).filename().string();
        CatalogueResult part = parseCatalogue(text, file);
        cat.errors.insert(cat.errors.end(), part.errors.begin(), part.errors.end());
        for (Recipe& r : part.recipes) {
            // emplace leaves an existing entry alone, so on a repeat "it" still points to the
            // first file. It also copies the name, which allows the recipe to be moved away
            // afterwards.
            auto [it, fresh] = listedIn.emplace(r.name, file);
            if (!fresh) {
                cat.errors.push_back(file + ": " + r.name + " is listed in " + it->second + " already");
                continue;
            }
            cat.recipes.push_back(std::move(r));
        }
    }
    // Errors from all the catalogues are gathered and shown together before stopping. Nothing has
    // been written at this point, so a faulty catalogue leaves the existing pack as it was.
    for (const std::string& e : cat.errors)
        report(e);
    if (!cat.errors.empty()) return 1;

    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec) {
        report("cannot create " + outDir + ": " + ec.message());
        return 1;
    }

    std::vector<AtlasFamily> families;
    if (!atlasPath.empty()) {
        std::string text;
        if (!readText(atlasPath, text)) return 1;
        std::vector<std::string> errors;
        families = parseAtlasFamilies(text, fs::path(atlasPath).filename().string(), errors);
        for (const std::string& e : errors)
            report(e);
        if (!errors.empty()) return 1;
        // Marks the images whose surfaces drawImage should hold on to. Oversized ones and those
        // matching only shared patterns are left out, since writeAtlases does not paint them on a
        // page and keeping them would only cost memory.
        for (const Recipe& r : cat.recipes) {
            if (r.type != Recipe::Type::Image || r.width > kMaxPacked || r.height > kMaxPacked) continue;
            for (const AtlasFamily& f : families)
                for (const std::string& p : f.patterns)
                    if (!isSharedPattern(p) && matchesPattern(r.name, p)) gToKeep.insert(r.name);
        }
    }

    // Points into cat.recipes, which must not grow or be reordered from here on, or these pointers
    // would dangle.
    std::vector<const Recipe*> todo;
    std::set<std::string> produced;
    for (const Recipe& r : cat.recipes) {
        // Every recipe is entered, whether or not it is drawn successfully, so the clean-up spares
        // the earlier file of an entry that fails this time.
        produced.insert(r.type == Recipe::Type::Sound ? wavName(r.name) : r.name);
        if (only.empty() || only.count(r.name)) todo.push_back(&r);
    }
    // The large images first, so that the threads finish together.
    std::stable_sort(todo.begin(), todo.end(), [](const Recipe* a, const Recipe* b) {
        // Orders by area, so 1024x1024 (1048576) comes before 2000x100 (200000). Equal areas keep
        // their catalogue order because the sort is stable.
        return long(a->width) * a->height > long(b->width) * b->height;
    });

    std::atomic<size_t> nextJob{0};
    std::atomic<int> failures{0};
    auto worker = [&] {
        // nextJob++ hands out each index exactly once, so no two threads work on the same recipe,
        // and a thread stops when its index is past the end. Recipes note which keys were read
        // without a lock, so this matters.
        for (size_t i = nextJob++; i < todo.size(); i = nextJob++) {
            const Recipe& r = *todo[i];
            bool ok = r.type == Recipe::Type::Sound ? makeSound(r, fs::path(outDir) / wavName(r.name))
                                                    : drawImage(r, fs::path(outDir) / r.name);
            if (!ok) ++failures;
        }
    };
    std::vector<std::thread> pool;
    // Counts from 1 because the main thread works as well: with 4 jobs, three threads are started
    // here.
    for (unsigned t = 1; t < jobs; ++t)
        pool.emplace_back(worker);
    worker();
    // After this only the main thread is left, so gKept and the recipes can be used below without
    // a lock.
    for (auto& t : pool)
        t.join();

    int plists = 0;
    // Skipped with --only, which redraws just the chosen entries.
    if (!particleDir.empty() && only.empty()) {
        for (const auto& e : fs::directory_iterator(particleDir, ec)) {
            if (e.path().extension() != ".plist") continue;
            fs::copy_file(e.path(), fs::path(outDir) / e.path().filename(),
                          fs::copy_options::overwrite_existing, ec);
            if (ec) {
                report("cannot copy " + e.path().string() + ": " + ec.message());
                ++failures;
            }
            // Entered even when the copy failed, so the clean-up does not remove the copy from an
            // earlier run.
            produced.insert(e.path().filename().string());
            ++plists;
        }
    }

    // Comes after the joins, as it needs the finished images, and before the clean-up, as it adds
    // the page names to produced. However many pages fail, this counts as one failure.
    if (!families.empty() && !writeAtlases(families, cat.recipes, outDir, produced)) ++failures;
    for (auto& [name, surf] : gKept)
        cairo_surface_destroy(surf);
    gKept.clear();

    // What the catalogue no longer names leaves the pack.
    if (only.empty()) {
        for (const auto& e : fs::directory_iterator(outDir, ec)) {
            // Only these four extensions are ever removed, so "atlases.txt" and other files stay.
            // Names ending in ".tmp" are included to clear away temporary files of an interrupted
            // run.
            const std::string ext = e.path().extension().string();
            if ((ext == ".png" || ext == ".wav" || ext == ".plist" || ext == ".tmp") &&
                !produced.count(e.path().filename().string()))
                fs::remove(e.path(), ec);
        }
    }

    // Hand back cairo's font caches, so that a leak checker sees only real leaks.
    cairo_debug_reset_static_data();

    size_t images = 0, sounds = 0;
    // Counts what was attempted, including entries that failed; the failures are reported
    // separately below.
    for (const Recipe* r : todo)
        (r->type == Recipe::Type::Sound ? sounds : images)++;
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("lumivale-artgen: %zu images, %zu sounds, %d particle descriptions in %.2f s (%u threads)\n",
                images, sounds, plists, secs, jobs);
    if (failures) {
        report(std::to_string(failures.load()) + " entries failed");
        return 1;
    }
    return 0;
}
