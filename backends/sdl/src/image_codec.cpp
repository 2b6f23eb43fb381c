// PNG decoding and encoding through SDL_image.
#include "brio_sdl/image_codec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace brio {

namespace {
constexpr const char* kTag = "image";

// The size a PNG file states in its header; false when it is no PNG (or too short to say).
bool pngSize(const std::string& path, uint32_t& w, uint32_t& h) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char b[24];
    const bool read = std::fread(b, 1, sizeof b, f) == sizeof b;
    std::fclose(f);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!read || std::memcmp(b, kSignature, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
    auto be32 = [&](int at) {
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
               uint32_t(b[at + 3]);
    };
    w = be32(16);
    h = be32(20);
    return true;
}
} // namespace

bool SdlImageCodec::readSize(const std::string& path, int& w, int& h) {
    uint32_t pw = 0, ph = 0;
    if (!pngSize(path, pw, ph)) return ImageCodec::readSize(path, w, h);
    if (pw == 0 || ph == 0 || pw > uint32_t(kMaxSide) || ph > uint32_t(kMaxSide)) {
        Image refused; // refused and logged as a load would be
        return load(path, refused);
    }
    w = int(pw);
    h = int(ph);
    return true;
}

bool SdlImageCodec::load(const std::string& path, Image& out) {
    if (uint32_t w = 0, h = 0; pngSize(path, w, h) && (w > uint32_t(kMaxSide) || h > uint32_t(kMaxSide))) {
        logOnce("image load " + path, LogLevel::Warn, kTag,
                "'" + path + "' is " + std::to_string(w) + "x" + std::to_string(h) + ", more than " +
                    std::to_string(kMaxSide) + " pixels a side; not loaded");
        return false;
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        logOnce("image load " + path, LogLevel::Warn, kTag,
                "cannot decode '" + path + "': " + IMG_GetError());
        return false;
    }
    // Paletted, grey, colour-keyed and 24-bit files all come out as straight RGBA bytes.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        logOnce("image load " + path, LogLevel::Warn, kTag,
                "cannot convert '" + path + "': " + SDL_GetError());
        return false;
    }
    Image img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.pixels.resize(size_t(img.width) * img.height * 4);
    SDL_LockSurface(rgba);
    const size_t row = size_t(img.width) * 4;
    for (int y = 0; y < img.height; ++y)
        std::memcpy(&img.pixels[y * row], static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                    row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    if (!img.valid()) {
        logOnce("image load " + path, LogLevel::Warn, kTag, "'" + path + "' has no pixels");
        return false;
    }
    out = std::move(img);
    return true;
}

bool SdlImageCodec::savePng(const std::string& path, const Image& img) {
    if (!img.valid()) {
        logOnce("image save " + path, LogLevel::Warn, kTag, "no image to save as '" + path + "'");
        return false;
    }
    // SDL only reads the pixels here, the const_cast is for its C signature.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(img.pixels.data()), img.width, img.height, 32,
                                           img.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        logOnce("image save " + path, LogLevel::Warn, kTag,
                std::string("cannot wrap the image: ") + SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok)
        logOnce("image save " + path, LogLevel::Warn, kTag, "cannot write '" + path + "': " + IMG_GetError());
    return ok;
}

} // namespace brio
