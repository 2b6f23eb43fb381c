// lumivale-artgen: draws the default art and sound pack from the catalogue.
//
//   lumivale-artgen --catalogue art/catalogue.txt --particles art/particles --out build/art/default
//                   [--jobs N] [--only NAME ...]
//
// Every image is drawn with cairo at its catalogue size, every sound synthesised as a WAV next to
// the ".mp3" name the game asks for, every particle description copied. Files of the pack that the
// catalogue no longer lists are removed, so the pack is exactly what the catalogue says.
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

std::mutex gLogMutex;

void report(const std::string& msg) {
    std::lock_guard lock(gLogMutex);
    std::fprintf(stderr, "lumivale-artgen: %s\n", msg.c_str());
}

std::string wavName(const std::string& mp3) {
    return mp3.substr(0, mp3.size() - 4) + ".wav";
}

bool drawImage(const Recipe& r, const fs::path& out) {
    auto it = kinds().find(r.kind);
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
        for (const std::string& k : r.unusedKeys()) {
            report(r.origin + ": " + r.name + ": parameter '" + k + "' is not used by kind '" + r.kind + "'");
            ok = false;
        }
    } catch (const RecipeError& e) {
        report(r.origin + ": " + r.name + ": " + e.what());
        ok = false;
    }
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        report(r.origin + ": " + r.name + ": cairo: " + cairo_status_to_string(cairo_status(cr)));
        ok = false;
    }
    cairo_destroy(cr);
    if (ok) {
        const fs::path tmp = out.string() + ".tmp";
        cairo_status_t st = cairo_surface_write_to_png(surf, tmp.c_str());
        std::error_code ec;
        if (st == CAIRO_STATUS_SUCCESS) fs::rename(tmp, out, ec);
        if (st != CAIRO_STATUS_SUCCESS || ec) {
            report(r.name + ": cannot write " + out.string());
            ok = false;
        }
    }
    cairo_surface_destroy(surf);
    return ok;
}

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

int usage() {
    std::fprintf(stderr, "usage: lumivale-artgen --catalogue FILE [--catalogue FILE ...] --particles DIR "
                         "--out DIR [--jobs N] [--only NAME ...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> cataloguePaths;
    std::string particleDir, outDir;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--catalogue")
            cataloguePaths.push_back(next());
        else if (a == "--particles")
            particleDir = next();
        else if (a == "--out")
            outDir = next();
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
    std::map<std::string, std::string> listedIn;
    for (const std::string& path : cataloguePaths) {
        std::ifstream in(path);
        if (!in) {
            report("cannot read " + path);
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        const std::string file = fs::path(path).filename().string();
        CatalogueResult part = parseCatalogue(text.str(), file);
        cat.errors.insert(cat.errors.end(), part.errors.begin(), part.errors.end());
        for (Recipe& r : part.recipes) {
            auto [it, fresh] = listedIn.emplace(r.name, file);
            if (!fresh) {
                cat.errors.push_back(file + ": " + r.name + " is listed in " + it->second + " already");
                continue;
            }
            cat.recipes.push_back(std::move(r));
        }
    }
    for (const std::string& e : cat.errors)
        report(e);
    if (!cat.errors.empty()) return 1;

    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec) {
        report("cannot create " + outDir + ": " + ec.message());
        return 1;
    }

    std::vector<const Recipe*> todo;
    std::set<std::string> produced;
    for (const Recipe& r : cat.recipes) {
        produced.insert(r.type == Recipe::Type::Sound ? wavName(r.name) : r.name);
        if (only.empty() || only.count(r.name)) todo.push_back(&r);
    }
    // The large images first, so that the threads finish together.
    std::stable_sort(todo.begin(), todo.end(), [](const Recipe* a, const Recipe* b) {
        return long(a->width) * a->height > long(b->width) * b->height;
    });

    std::atomic<size_t> nextJob{0};
    std::atomic<int> failures{0};
    auto worker = [&] {
        for (size_t i = nextJob++; i < todo.size(); i = nextJob++) {
            const Recipe& r = *todo[i];
            bool ok = r.type == Recipe::Type::Sound ? makeSound(r, fs::path(outDir) / wavName(r.name))
                                                    : drawImage(r, fs::path(outDir) / r.name);
            if (!ok) ++failures;
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < jobs; ++t)
        pool.emplace_back(worker);
    worker();
    for (auto& t : pool)
        t.join();

    int plists = 0;
    if (!particleDir.empty() && only.empty()) {
        for (const auto& e : fs::directory_iterator(particleDir, ec)) {
            if (e.path().extension() != ".plist") continue;
            fs::copy_file(e.path(), fs::path(outDir) / e.path().filename(),
                          fs::copy_options::overwrite_existing, ec);
            if (ec) {
                report("cannot copy " + e.path().string() + ": " + ec.message());
                ++failures;
            }
            produced.insert(e.path().filename().string());
            ++plists;
        }
    }

    // What the catalogue no longer names leaves the pack.
    if (only.empty()) {
        for (const auto& e : fs::directory_iterator(outDir, ec)) {
            const std::string ext = e.path().extension().string();
            if ((ext == ".png" || ext == ".wav" || ext == ".plist" || ext == ".tmp") &&
                !produced.count(e.path().filename().string()))
                fs::remove(e.path(), ec);
        }
    }

    // Hand back cairo's font caches, so that a leak checker sees only real leaks.
    cairo_debug_reset_static_data();

    size_t images = 0, sounds = 0;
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
