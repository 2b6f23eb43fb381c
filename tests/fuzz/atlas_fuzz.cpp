// The atlas index of a user's art folder, fed anything, with the renderer on: loading its families
// and every image it names must never crash, never allocate from its numbers, and every region the
// cache hands out lies inside its page.
#include "brio/brio.h"
#include "brio_headless/headless_platform.h"
#include "brio_sdl/image_codec.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {
std::filesystem::path g_user, g_pack;
// Never destroyed: it would clear the texture cache after the cache itself is gone.
brio::HeadlessPlatform* g_platform = nullptr;

void savePng(const std::filesystem::path& p, int w, int h) {
    brio::Image img;
    img.width = w;
    img.height = h;
    img.pixels.assign(size_t(w) * h * 4, 128);
    brio::SdlImageCodec().savePng(p.string(), img);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brio::setLogQuiet(true);
    const auto dir =
        std::filesystem::temp_directory_path() / ("lumivale-fuzz-atlas-" + std::to_string(::getpid()));
    g_user = dir / "user";
    g_pack = dir / "pack";
    std::filesystem::create_directories(g_user);
    std::filesystem::create_directories(g_pack);
    brio::HeadlessPlatform::Options o;
    o.render = true;
    o.width = 32;
    o.height = 32;
    g_platform = new brio::HeadlessPlatform(o);
    // Pages and images the index may name, small and of different sizes.
    savePng(g_user / "page.png", 16, 16);
    savePng(g_user / "big.png", 64, 32);
    for (const char* n : {"A.png", "B.png", "MS_Girls.png"}) {
        savePng(g_user / n, 12, 9);
        savePng(g_pack / n, 5, 5);
    }
    brio::FileUtils::instance().setSearchPaths({g_user.string(), g_pack.string()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(g_user / "atlases.txt", std::ios::binary | std::ios::trunc) << text;
    auto& cache = brio::TextureCache::instance();
    cache.clear();
    // Every family's steps, then every name the index mentions.
    std::set<std::string> words;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string first, second;
        w >> first >> second;
        if (first == "family") {
            for (const std::string& step : cache.preloadSteps(second))
                cache.preload(step);
        }
        words.insert(first);
        words.insert(second);
    }
    for (const std::string& name : words) {
        if (name.empty() || name.size() > 64) continue;
        brio::Texture* t = cache.get(name);
        if (!t) continue;
        if (t->width() <= 0 || t->height() <= 0) __builtin_trap();
        if (const brio::Texture* page = t->page()) {
            if (t->regionX() < 0 || t->regionY() < 0 || int64_t(t->regionX()) + t->width() > page->width() ||
                int64_t(t->regionY()) + t->height() > page->height())
                __builtin_trap();
        }
    }
    cache.clear();
    brio::resetLogOnce();
    return 0;
}
