// The texture cache.
#include "brio/resources.h"

#include "brio/director.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_set>
#include <vector>

namespace brio {

namespace {
constexpr const char* kTag = "textures";
constexpr const char* kAtlasIndex = "atlases.txt";
// Steps and cache keys of pages start with this, which no image name does.
constexpr char kPageMark = '@';
// Bounds of what an atlas index may say: the generator's pages are far smaller, and a page larger
// than this could not be a texture anywhere.
constexpr int kMaxPageSide = 8192;
constexpr uintmax_t kMaxIndexBytes = 1 << 20;

// A file name inside its folder: no absolute path, no step up.
bool insideName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    for (const auto& part : std::filesystem::path(name))
        if (part == "..") return false;
    return true;
}

// The log key is the image name, so repeated requests for the same missing image do not flood the
// log.
void missing(const std::string& name, const std::string& why) {
    logOnce("texture " + name, LogLevel::Warn, kTag, "image '" + name + "': " + why);
}

// Joins "pack" and "a.png" into "pack/a.png", adding no second slash; an empty folder gives the
// file name alone. Results are compared as plain text with served paths and used in cache keys, so
// the exact form matters.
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
        if (after && FileUtils::servable(dir, p)) copies.push_back(p);
        if (p == served) after = true;
    }
    return copies;
}
} // namespace

// Image files turned into pixels on a thread of their own, one at a time in the order queued. The
// game thread takes the pixels by file path; a path it needs before its turn is taken off the
// queue and decoded by the game thread itself.
class TextureCache::Decoder {
  public:
    ~Decoder() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void queue(const std::string& path, ImageCodec* codec) {
        {
            std::lock_guard lock(mutex_);
            if (path == busy_) dropBusy_ = false; // wanted again
            if (path == busy_ || done_.count(path) ||
                std::any_of(queue_.begin(), queue_.end(), [&](const Job& j) { return j.path == path; }))
                return;
            queue_.push_back({path, codec});
        }
        if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
        wake_.notify_all();
    }

    enum class State { Unknown, Waiting, Ready };
    State state(const std::string& path) {
        std::lock_guard lock(mutex_);
        if (done_.count(path)) return State::Ready;
        if (path == busy_ ||
            std::any_of(queue_.begin(), queue_.end(), [&](const Job& j) { return j.path == path; }))
            return State::Waiting;
        return State::Unknown;
    }

    // The decoded pixels of `path`, if it was queued (waiting for a decode under way), and the
    // cells of them that show; false when it was not queued or did not decode, and the caller
    // decodes it itself.
    bool take(const std::string& path, Image& out, std::unique_ptr<Texture>& cells) {
        std::unique_lock lock(mutex_);
        const auto queued =
            std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.path == path; });
        if (queued != queue_.end()) {
            queue_.erase(queued); // not begun: decoded by the caller now, rather than after the rest
            return false;
        }
        doneChanged_.wait(lock, [&] { return busy_ != path; });
        const auto it = done_.find(path);
        if (it == done_.end()) return false;
        const bool ok = it->second.ok;
        out = std::move(it->second.image);
        cells = std::move(it->second.cells);
        done_.erase(it);
        return ok;
    }

    // Drops what is queued and what is decoded but not taken. `settle`: waits for the decode
    // under way too (its codec may be about to go); else that one is dropped when it ends.
    void drop(bool settle) {
        std::unique_lock lock(mutex_);
        queue_.clear();
        done_.clear();
        if (settle)
            doneChanged_.wait(lock, [&] { return busy_.empty(); });
        else
            dropBusy_ = !busy_.empty();
    }

  private:
    struct Job {
        std::string path;
        ImageCodec* codec;
    };
    struct Result {
        Image image;
        bool ok = false;
        // A texture of no device that holds only what the cells of the image are: which show,
        // which are opaque.
        std::unique_ptr<Texture> cells;
    };

    void work() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            Job job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = job.path;
            lock.unlock();
            Result r;
            r.ok = job.codec->load(job.path, r.image) && r.image.valid();
            if (r.ok) {
                r.cells = std::make_unique<Texture>(nullptr, r.image.width, r.image.height, false);
                r.cells->findShowingCells(r.image);
                r.cells->findOpaqueCells(r.image);
            }
            lock.lock();
            if (!dropBusy_) done_[job.path] = std::move(r);
            dropBusy_ = false;
            busy_.clear();
            doneChanged_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, doneChanged_;
    std::deque<Job> queue_;
    std::string busy_; // the path being decoded now
    std::unordered_map<std::string, Result> done_;
    bool dropBusy_ = false; // the decode under way is not wanted any more
    bool stop_ = false;
    std::thread thread_;
};

namespace {
// What the decoder thread found of an image's cells, given to the texture made of it.
void takeCells(Texture& to, Texture& from) {
    to.cells = std::move(from.cells);
    to.cellsX = from.cellsX;
    to.cellsY = from.cellsY;
    to.opaqueCells = std::move(from.opaqueCells);
    to.opaqueSums = std::move(from.opaqueSums);
    to.opaqueX = from.opaqueX;
    to.opaqueY = from.opaqueY;
    to.opaqueEverywhere = from.opaqueEverywhere;
}
} // namespace

TextureCache::~TextureCache() = default;

bool TextureCache::fromUserFolder(const std::string& path) const {
    // The last folder searched is the default pack; the ones before it are the user's.
    const std::vector<std::string>& paths = FileUtils::instance().searchPaths();
    if (paths.size() < 2) return false;
    const std::string pack = join(paths.back(), "");
    return path.compare(0, pack.size(), pack) != 0;
}

int64_t TextureCache::userPixelsHeld() {
    int64_t sum = 0;
    for (auto it = userPixels_.begin(); it != userPixels_.end();) {
        if (!textures_.count(it->first)) {
            it = userPixels_.erase(it);
            continue;
        }
        sum += it->second;
        ++it;
    }
    return sum;
}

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
        const std::string indexPath = join(dir, kAtlasIndex);
        std::error_code ec;
        if (!FileUtils::servable(dir, indexPath)) continue;
        if (const auto size = std::filesystem::file_size(indexPath, ec); ec || size > kMaxIndexBytes) {
            logOnce("atlas index " + dir, LogLevel::Warn, kTag,
                    indexPath + ": larger than an atlas index can be (" + std::to_string(kMaxIndexBytes) +
                        " bytes); not read");
            continue;
        }
        std::ifstream in(indexPath);
        if (!in) continue;
        std::string line, family, page;
        Page current; // the size of the last page
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            std::string first;
            words >> first;
            bool ok = true;
            std::string why = "not understood";
            if (first == "family") {
                ok = bool(words >> family);
                page.clear();
            } else if (first == "page") {
                Page p;
                ok = bool(words >> page >> p.w >> p.h) && !family.empty();
                if (ok && !insideName(page)) {
                    ok = false;
                    why = "page '" + page + "' is not a file of this folder";
                } else if (ok && (p.w <= 0 || p.h <= 0 || p.w > kMaxPageSide || p.h > kMaxPageSide)) {
                    ok = false;
                    why = "page size " + std::to_string(p.w) + "x" + std::to_string(p.h) + " is not 1 to " +
                          std::to_string(kMaxPageSide) + " pixels a side";
                }
                const std::string key = kPageMark + join(dir, page);
                // Regions are checked against the size given here, so one page cannot have two.
                if (const auto seen = pages_.find(key);
                    ok && seen != pages_.end() && (seen->second.w != p.w || seen->second.h != p.h)) {
                    ok = false;
                    why = "page '" + page + "' was given as " + std::to_string(seen->second.w) + "x" +
                          std::to_string(seen->second.h) + " before";
                }
                if (!ok) page.clear(); // its images are not on any page
                if (ok) {
                    pages_[key] = p;
                    families_[family].push_back(key);
                    current = p;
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
                ok = ok && bool(words >> r.x >> r.y >> r.w >> r.h) && !page.empty();
                // Inside the page, in 64 bits so that no sum of large numbers wraps around.
                if (ok && (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || int64_t(r.x) + r.w > current.w ||
                           int64_t(r.y) + r.h > current.h)) {
                    ok = false;
                    why = "region " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
                          std::to_string(r.w) + " " + std::to_string(r.h) + " of '" + image +
                          "' is not inside its page '" + page + "' (" + std::to_string(current.w) + "x" +
                          std::to_string(current.h) + ")";
                }
                // A name that an earlier folder's index already has is that folder's.
                if (ok && regions_.emplace(image, r).second && r.shared) {
                    Place& place = places_[placeKey(dir, page, r.x, r.y)];
                    place.w = std::max(place.w, r.w);
                    place.h = std::max(place.h, r.h);
                }
            }
            if (!ok) {
                logOnce("atlas index " + dir, LogLevel::Warn, kTag,
                        indexPath + ":" + std::to_string(lineNo) + ": " + why + "; skipped");
            }
        }
    }
}

Texture* TextureCache::loadFile(const std::string& key, const std::string& imageName, const std::string& path,
                                int knownW, int knownH, bool report) {
    lastFailure_.clear();
    auto fail = [&](const std::string& why) -> Texture* {
        if (report) missing(imageName, why);
        lastFailure_ = why;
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
        // Made by the device, which lets it go should the device end before the cache.
        Image sizeOnly;
        sizeOnly.width = w;
        sizeOnly.height = h;
        tex = dev ? dev->createTexture(sizeOnly) : make<Texture>(nullptr, w, h, false);
    } else {
        if (!codec) return fail("no image codec to decode " + path);
        // A user's folder shares one budget of decoded pixels, checked from the header before
        // anything is decoded: past it, the pack's image serves the name.
        const bool user = fromUserFolder(path);
        int64_t pixels = 0;
        if (user) {
            int w = 0, h = 0;
            if (!codec->readSize(path, w, h)) return fail("cannot decode " + path);
            pixels = int64_t(w) * h;
            const int64_t held = userPixelsHeld();
            if (held + pixels > kUserPixelBudget) {
                const std::string why = path + " (" + std::to_string(w) + "x" + std::to_string(h) +
                                        ") would take the art folder's images past " +
                                        std::to_string(kUserPixelBudget / 1000000) + " megapixels";
                logOnce("texture budget", LogLevel::Warn, kTag,
                        why + "; from here on, images past the budget come from the default pack");
                fail(why);
                lastFailure_.clear(); // said once for all of them
                return nullptr;
            }
        }
        Image img;
        std::unique_ptr<Texture> ahead; // the cells the decoder thread found
        const bool decodedAhead = decoder_ && !user && decoder_->take(path, img, ahead);
        if (!decodedAhead && !codec->load(path, img)) return fail("cannot decode " + path);
        if (!img.valid()) return fail("cannot decode " + path);
        if (user) userPixels_[key] = pixels;
        tex = dev->createTexture(img);
        if (!tex) return fail("the device could not create a texture");
        if (dev->drawsPiecesSeamlessly() && ahead) {
            takeCells(*tex, *ahead);
        } else if (dev->drawsPiecesSeamlessly()) {
            tex->findShowingCells(img);
            tex->findOpaqueCells(img);
        }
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
    if (p == pages_.end() || !FileUtils::servable(dir, join(dir, page))) return nullptr;
    Texture* t = loadFile(key, page, join(dir, page), p->second.w, p->second.h);
    // Its regions were checked against the size the index gives: a file of another size is not
    // that page.
    if (t && (t->width() != p->second.w || t->height() != p->second.h)) {
        logOnce("atlas page " + key, LogLevel::Warn, kTag,
                join(dir, page) + " is " + std::to_string(t->width()) + "x" + std::to_string(t->height()) +
                    ", not the " + std::to_string(p->second.w) + "x" + std::to_string(p->second.h) +
                    " its atlas index says; its images come from their own files");
        textures_.erase(key);
        return nullptr;
    }
    return t;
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
        page->rewriteOpaque(r.x, r.y, fill);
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
    const bool onPage =
        r != regions_.end() && (path.empty() ? !r->second.shared : path == join(r->second.dir, imageName));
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
    const std::string why = lastFailure_;
    for (const std::string& copy : laterCopies(imageName, path)) {
        if (Texture* t = loadFile(imageName, imageName, copy, 0, 0, false)) {
            if (!why.empty())
                logOnce("texture " + imageName, LogLevel::Warn, kTag,
                        "image '" + imageName + "': " + why + "; using " + copy);
            return t;
        }
    }
    return loadFile(imageName, imageName, path, 0, 0, true); // logs why
}

// Loads the image into the cache to learn its size; w and h stay untouched on failure.
bool TextureCache::imageSize(const std::string& imageName, int& w, int& h) {
    Texture* t = get(imageName);
    if (!t) return false;
    w = t->width();
    h = t->height();
    return true;
}

void TextureCache::clear() {
    if (decoder_) decoder_->drop(true);
    textures_.clear();
    userPixels_.clear();
    places_.clear();
    indexed_ = false;
}

void TextureCache::keep(const std::string& family) {
    if (std::find(keptFamilies_.begin(), keptFamilies_.end(), family) == keptFamilies_.end())
        keptFamilies_.push_back(family);
}

void TextureCache::releaseUnused() {
    if (decoder_) decoder_->drop(false); // what a screen that is gone had asked for
    std::unordered_set<std::string> kept;
    for (const std::string& family : keptFamilies_)
        if (const auto f = families_.find(family); f != families_.end())
            kept.insert(f->second.begin(), f->second.end());
    // Regions first: each holds its page, which is free only once its regions are gone.
    for (bool pages : {false, true}) {
        for (auto it = textures_.begin(); it != textures_.end();) {
            const bool isPage = !it->first.empty() && it->first[0] == kPageMark;
            if (isPage == pages && it->second->refCount() == 1 && !kept.count(it->first))
                it = textures_.erase(it);
            else
                ++it;
        }
    }
}

// Gives the page keys and image names to pass one by one to preload(), in index order; an unknown
// family gives an empty list.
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
    // "@pack/ui/p.png" splits into "pack/ui" and "p.png", which pageTexture() joins into the same
    // key, so its size is found in pages_.
    const std::string path = step.substr(1);
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return;
    pageTexture(path.substr(0, slash), path.substr(slash + 1));
}

std::string TextureCache::stepPath(const std::string& step) {
    if (step.empty()) return {};
    if (step[0] == kPageMark) return step.substr(1);
    indexAtlases();
    return FileUtils::instance().fullPath(step);
}

void TextureCache::decodeAhead(const std::string& step) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    (void)step; // no threads in this build: each image is decoded when it is first asked for
#else
    RenderDevice* dev = currentDevice();
    ImageCodec* codec = imageCodec();
    if ((dev && !dev->drawsPixels()) || !codec) return;
    if (holds(step)) return;
    const std::string path = stepPath(step);
    if (path.empty() || fromUserFolder(path)) return;
    if (!decoder_) decoder_ = std::make_unique<Decoder>();
    decoder_->queue(path, codec);
#endif
}

void TextureCache::stopDecoding() {
    if (decoder_) decoder_->drop(true);
}

bool TextureCache::preloadIfDecoded(const std::string& step) {
    if (decoder_ && !holds(step) && decoder_->state(stepPath(step)) == Decoder::State::Waiting) return false;
    preload(step);
    return true;
}

} // namespace brio
