// The texture cache.
#include "brio/resources.h"

#include "brio/director.h"

#include <vector>

namespace brio {

namespace {
constexpr const char* kTag = "textures";

void missing(const std::string& name, const std::string& why) {
    logOnce("texture " + name, LogLevel::Warn, kTag, "image '" + name + "': " + why);
}

// The copies of an image in the search folders after the one at `served`, in search order: a
// damaged image in the user's folder falls back to the default pack's.
std::vector<std::string> laterCopies(const std::string& name, const std::string& served) {
    std::vector<std::string> copies;
    if (name.empty() || name.front() == '/') return copies;
    bool after = false;
    for (std::string dir : FileUtils::instance().searchPaths()) {
        if (!dir.empty() && dir.back() != '/') dir.push_back('/');
        const std::string p = dir + name;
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

Texture* TextureCache::get(const std::string& imageName) {
    Renderer* r = Director::instance().renderer();
    RenderDevice* dev = r ? r->device() : nullptr;
    if (auto it = textures_.find(imageName); it != textures_.end()) {
        // A texture made before the device came (or for another device) is made again for this one.
        if (!dev || it->second->device() == dev) return it->second.get();
        textures_.erase(it);
    }
    if (imageName.empty()) {
        missing(imageName, "no name given");
        return nullptr;
    }
    std::string path = FileUtils::instance().fullPath(imageName);
    if (path.empty()) {
        missing(imageName, "not found in any search path");
        return nullptr;
    }
    ImageCodec* codec = imageCodec();
    if (!codec) {
        missing(imageName, "no image codec to decode " + path);
        return nullptr;
    }
    Image img;
    if (!codec->load(path, img) || !img.valid()) {
        std::string damaged = path;
        path.clear();
        for (const std::string& copy : laterCopies(imageName, damaged))
            if (codec->load(copy, img) && img.valid()) {
                path = copy;
                break;
            }
        if (path.empty()) {
            missing(imageName, "cannot decode " + damaged);
            return nullptr;
        }
        logOnce("texture " + imageName, LogLevel::Warn, kTag,
                "image '" + imageName + "': cannot decode " + damaged + "; using " + path);
    }
    // Without a device the texture only carries the size, which is all a headless run needs.
    Ptr<Texture> tex = dev ? dev->createTexture(img) : make<Texture>(nullptr, img.width, img.height, false);
    if (!tex) {
        missing(imageName, "the device could not create a texture");
        return nullptr;
    }
    tex->name = imageName;
    Texture* raw = tex.get();
    textures_.emplace(imageName, std::move(tex));
    return raw;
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
}

} // namespace brio
