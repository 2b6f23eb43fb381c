// The texture cache.
#include "brio/resources.h"

#include "brio/director.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace brio {

namespace {
constexpr const char* kTag = "textures";
constexpr const char* kAtlasIndex = "atlases.txt";
// Steps and cache keys of pages start with this, which no image name does.
constexpr char kPageMark = '@';

void missing(const std::string& name, const std::string& why) {
    logOnce("texture " + name, LogLevel::Warn, kTag, "image '" + name + "': " + why);
}

std::string join(const std::string& dir, const std::string& file) {
    std::string p = dir;
    if (!p.empty() && p.back() != '/') p.push_back('/');
    p.append(file);
    return p;
}

std::string placeKey(const std::string& dir, const std::string& page, int x, int y) {
    return kPageMark + join(dir, page) + ' ' + std::to_string(x) + ' ' + std::to_string(y);
}

RenderDevice* currentDevice() {
    Renderer* r = Director::instance().renderer();
    return r ? r->device() : nullptr;
}

// The copies of an image in the search folders after the one at `served`, in search order: a
// damaged image in the user's folder falls back to the default pack's.
std::vector<std::string> laterCopies(const std::string& name, const std::string& served) {
    std::vector<std::string> copies;
    if (name.empty() || name.front() == '/') return copies;
    bool after = false;
    for (const std::string& dir : FileUtils::instance().searchPaths()) {
        const std::string p = join(dir, name);
        if (after && FileUtils::exists(p)) copies.push_back(p);
        if (p == served) after = true;
    }
    return copies;
}
} // namespace

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

void TextureCache::indexAtlases() {
    const std::vector<std::string>& paths = FileUtils::instance().searchPaths();
    if (indexed_ && paths == indexedPaths_) return;
    indexed_ = true;
    indexedPaths_ = paths;
    regions_.clear();
    pages_.clear();
    places_.clear();
    families_.clear();
    for (const std::string& dir : paths) {
        std::ifstream in(join(dir, kAtlasIndex));
        if (!in) continue;
        std::string line, family, page;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            std::string first;
            words >> first;
            bool ok = true;
            if (first == "family") {
                ok = bool(words >> family);
                page.clear();
            } else if (first == "page") {
                Page p;
                ok = bool(words >> page >> p.w >> p.h) && !family.empty() && p.w > 0 && p.h > 0;
                if (ok) {
                    const std::string key = kPageMark + join(dir, page);
                    pages_[key] = p;
                    families_[family].push_back(key);
                }
            } else if (first == "alone") {
                std::string image;
                ok = bool(words >> image) && !family.empty();
                if (ok) families_[family].push_back(image);
            } else {
                Region r;
                r.dir = dir;
                r.page = page;
                r.shared = first == "shared";
                std::string image = first;
                if (r.shared) ok = bool(words >> image);
                ok = ok && bool(words >> r.x >> r.y >> r.w >> r.h) && !page.empty() && r.w > 0 && r.h > 0;
                // A name that an earlier folder's index already has is that folder's.
                if (ok && regions_.emplace(image, r).second && r.shared) {
                    Place& place = places_[placeKey(dir, page, r.x, r.y)];
                    place.w = std::max(place.w, r.w);
                    place.h = std::max(place.h, r.h);
                }
            }
            if (!ok) {
                logOnce("atlas index " + dir, LogLevel::Warn, kTag,
                        join(dir, kAtlasIndex) + ":" + std::to_string(lineNo) + ": not understood; skipped");
            }
        }
    }
}

Texture* TextureCache::loadFile(const std::string& key, const std::string& imageName, const std::string& path,
                                int knownW, int knownH, bool report) {
    auto fail = [&](const std::string& why) -> Texture* {
        if (report) missing(imageName, why);
        return nullptr;
    };
    RenderDevice* dev = currentDevice();
    ImageCodec* codec = imageCodec();
    Ptr<Texture> tex;
    if (!dev || !dev->drawsPixels()) {
        // Nothing is drawn: the size is all that is needed, and the header has it.
        int w = knownW, h = knownH;
        if (w <= 0 || h <= 0) {
            if (!codec) return fail("no image codec to read " + path);
            if (!codec->readSize(path, w, h) || w <= 0 || h <= 0) return fail("cannot decode " + path);
        }
        tex = make<Texture>(dev, w, h, false);
    } else {
        if (!codec) return fail("no image codec to decode " + path);
        Image img;
        if (!codec->load(path, img) || !img.valid()) return fail("cannot decode " + path);
        tex = dev->createTexture(img);
        if (!tex) return fail("the device could not create a texture");
    }
    tex->name = imageName;
    Texture* raw = tex.get();
    textures_[key] = std::move(tex);
    return raw;
}

Texture* TextureCache::pageTexture(const std::string& dir, const std::string& page) {
    const std::string key = kPageMark + join(dir, page);
    RenderDevice* dev = currentDevice();
    if (auto it = textures_.find(key); it != textures_.end()) {
        if (!dev || it->second->device() == dev) return it->second.get();
        textures_.erase(it);
    }
    const auto p = pages_.find(key);
    return loadFile(key, page, join(dir, page), p != pages_.end() ? p->second.w : 0,
                    p != pages_.end() ? p->second.h : 0);
}

Texture* TextureCache::sharedRegion(const std::string& imageName, const Region& r, const std::string& path,
                                    const Texture* replacing) {
    // Only into a page that is held: one that no screen loaded is not made for a single image.
    const auto held = textures_.find(kPageMark + join(r.dir, r.page));
    if (held == textures_.end()) return nullptr;
    Texture* page = held->second.get();
    RenderDevice* dev = currentDevice();
    if (dev && page->device() != dev) return nullptr;
    Place& place = places_[placeKey(r.dir, r.page, r.x, r.y)];
    if (auto it = textures_.find(place.image); it != textures_.end() && it->second->page() == page) {
        // The cache holds it once, and a sprite changing over from it once more.
        const int holders = it->second->refCount() - 1 - (it->second.get() == replacing ? 1 : 0);
        if (holders > 0) return nullptr; // shown somewhere: this image takes its own file
        textures_.erase(it);
    }
    place.image.clear();
    int w = r.w, h = r.h;
    if (dev && dev->drawsPixels()) {
        ImageCodec* codec = imageCodec();
        Image img;
        if (!codec || !codec->load(path, img) || !img.valid() || img.width > place.w || img.height > place.h)
            return nullptr;
        // The whole place is written, so that nothing of the image before shows at the edges.
        Image fill;
        fill.width = place.w;
        fill.height = place.h;
        fill.pixels.assign(size_t(place.w) * place.h * 4, 0);
        for (int row = 0; row < img.height; ++row)
            std::copy_n(&img.pixels[size_t(row) * img.width * 4], size_t(img.width) * 4,
                        &fill.pixels[size_t(row) * place.w * 4]);
        if (!dev->updateTexture(*page, r.x, r.y, fill)) return nullptr;
        w = img.width;
        h = img.height;
    }
    Ptr<Texture> region = Texture::makeRegion(page, r.x, r.y, w, h);
    region->name = imageName;
    textures_[imageName] = region;
    place.image = imageName;
    return region.get();
}

Texture* TextureCache::get(const std::string& imageName, const Texture* replacing) {
    RenderDevice* dev = currentDevice();
    // Other folders may serve a name differently: what was found through the old ones goes.
    if (indexed_ && FileUtils::instance().searchPaths() != indexedPaths_) clear();
    if (auto it = textures_.find(imageName); it != textures_.end()) {
        // A texture made before the device came (or for another device) is made again for this one.
        if (!dev || it->second->device() == dev) return it->second.get();
        textures_.erase(it);
    }
    if (imageName.empty() || imageName[0] == kPageMark) {
        missing(imageName, "no name given");
        return nullptr;
    }
    const std::string path = FileUtils::instance().fullPath(imageName);
    indexAtlases();
    const auto r = regions_.find(imageName);
    // The folder that serves the name has it on a page. A pack may leave out the own files of the
    // images it draws from its pages (the web page does, to halve its download): a name that no
    // folder has as a file is then still found on its page. A shared place is written from the
    // image's own file, so it needs that file.
    const bool onPage = r != regions_.end() &&
                        (path.empty() ? !r->second.shared : path == join(r->second.dir, imageName));
    if (path.empty() && !onPage) {
        missing(imageName, "not found in any search path");
        return nullptr;
    }
    if (onPage) {
        if (r->second.shared) {
            if (Texture* t = sharedRegion(imageName, r->second, path, replacing)) return t;
            return loadFile(imageName, imageName, path, 0, 0);
        }
        // The folder that serves the name has it on a page: a region of the page.
        if (Texture* page = pageTexture(r->second.dir, r->second.page)) {
            Ptr<Texture> region =
                Texture::makeRegion(page, r->second.x, r->second.y, r->second.w, r->second.h);
            region->name = imageName;
            Texture* raw = region.get();
            textures_[imageName] = std::move(region);
            return raw;
        }
        // A page that cannot be loaded leaves the image's own file.
    }
    if (path.empty()) {
        missing(imageName, "its atlas page cannot be loaded and it has no file of its own");
        return nullptr;
    }
    if (Texture* t = loadFile(imageName, imageName, path, 0, 0, false)) return t;
    for (const std::string& copy : laterCopies(imageName, path))
        if (Texture* t = loadFile(imageName, imageName, copy, 0, 0, false)) {
            logOnce("texture " + imageName, LogLevel::Warn, kTag,
                    "image '" + imageName + "': cannot decode " + path + "; using " + copy);
            return t;
        }
    return loadFile(imageName, imageName, path, 0, 0, true); // logs why
}

bool TextureCache::imageSize(const std::string& imageName, int& w, int& h) {
    Texture* t = get(imageName);
    if (!t) return false;
    w = t->width();
    h = t->height();
    return true;
}

void TextureCache::clear() {
    textures_.clear();
    places_.clear();
    indexed_ = false;
}

void TextureCache::releaseUnused() {
    // Regions first: each holds its page, which is free only once its regions are gone.
    for (bool pages : {false, true}) {
        for (auto it = textures_.begin(); it != textures_.end();) {
            const bool isPage = !it->first.empty() && it->first[0] == kPageMark;
            if (isPage == pages && it->second->refCount() == 1)
                it = textures_.erase(it);
            else
                ++it;
        }
    }
}

std::vector<std::string> TextureCache::preloadSteps(const std::string& family) {
    indexAtlases();
    auto it = families_.find(family);
    return it != families_.end() ? it->second : std::vector<std::string>{};
}

void TextureCache::preload(const std::string& step) {
    if (step.empty()) return;
    if (step[0] != kPageMark) {
        get(step);
        return;
    }
    const std::string path = step.substr(1);
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return;
    pageTexture(path.substr(0, slash), path.substr(slash + 1));
}

} // namespace brio
