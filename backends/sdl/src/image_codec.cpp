// PNG decoding and encoding through SDL_image.
#include "brio_sdl/image_codec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace brio {

namespace {
constexpr const char* kTag = "image";

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Larger than any image the game draws needs, however it is compressed; checked before a byte
// is read, so that a huge or sparse file costs nothing.
constexpr long kMaxFileBytes = 64L << 20;

uint32_t be32(const unsigned char* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

bool readFile(const std::string& path, std::vector<unsigned char>& out, std::string& why) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        why = "cannot open it";
        return false;
    }
    struct stat st {};
    if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        why = "it is not a regular file";
        return false;
    }
    if (st.st_size > kMaxFileBytes) {
        std::fclose(f);
        why = "it is " + std::to_string(st.st_size >> 20) + " MB, more than any image may be (" +
              std::to_string(kMaxFileBytes >> 20) + " MB)";
        return false;
    }
    out.clear();
    out.reserve(size_t(st.st_size));
    unsigned char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        out.insert(out.end(), buf, buf + n);
        if (long(out.size()) > kMaxFileBytes) {
            std::fclose(f);
            why = "it is larger than any image may be";
            return false;
        }
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) why = "it cannot be read";
    return !failed;
}

// A PNG whose chunks are whole and sound up to its end. The decoder reads past the end of a file
// as if the last bytes came again, so that a chunk cut short loops for ever; and it allocates
// the size the header states before it reads a pixel. Both are checked here, first.
bool checkPng(const std::vector<unsigned char>& b, uint32_t& w, uint32_t& h, std::string& why) {
    if (b.size() < 8 || std::memcmp(b.data(), kSignature, 8) != 0) {
        why = "it is no PNG file";
        return false;
    }
    size_t at = 8;
    bool first = true;
    while (true) {
        if (b.size() - at < 12) {
            why = "it is cut short";
            return false;
        }
        const uint32_t length = be32(&b[at]);
        if (length > b.size() - at - 12) {
            why = "it is cut short";
            return false;
        }
        const unsigned char* type = &b[at + 4];
        if (brio::crc32(type, size_t(length) + 4) != be32(&b[at + 8 + length])) {
            why = "a chunk is damaged";
            return false;
        }
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) {
                why = "it has no image header";
                return false;
            }
            w = be32(&b[at + 8]);
            h = be32(&b[at + 12]);
            // Sixteen bits a channel doubles what the decoder holds, for nothing the screen shows.
            const unsigned depth = b[at + 16];
            if (depth > 8) {
                why = "it has " + std::to_string(depth) + " bits a channel (at most 8 are drawn)";
                return false;
            }
            first = false;
        }
        at += 12 + size_t(length);
        if (std::memcmp(type, "IEND", 4) == 0) return true;
    }
}
} // namespace

// Reads the file and checks it as a drawable PNG of at most `maxSide` pixels a side; a refusal is
// logged once per file.
static bool readCheckedPng(const std::string& path, int maxSide, std::vector<unsigned char>& bytes,
                           uint32_t& w, uint32_t& h) {
    std::string why;
    if (!readFile(path, bytes, why) || !checkPng(bytes, w, h, why)) {
        logOnce("image load " + path, LogLevel::Warn, kTag, "'" + path + "' not loaded: " + why);
        return false;
    }
    if (w == 0 || h == 0 || w > uint32_t(maxSide) || h > uint32_t(maxSide)) {
        logOnce("image load " + path, LogLevel::Warn, kTag,
                "'" + path + "' is " + std::to_string(w) + "x" + std::to_string(h) + ", more than " +
                    std::to_string(maxSide) + " pixels a side; not loaded");
        return false;
    }
    return true;
}

bool SdlImageCodec::readSize(const std::string& path, int& w, int& h) {
    // Nothing is drawn: the size is all that is wanted, and the header chunk has it. Only that
    // chunk is read and checked, so that a size costs no more than a glance at the file; a file
    // whose pixels are damaged is refused when it is decoded for drawing.
    std::vector<unsigned char> head(33);
    FILE* f = std::fopen(path.c_str(), "rb");
    const bool read = f && std::fread(head.data(), 1, head.size(), f) == head.size();
    if (f) std::fclose(f);
    std::string why = read ? "" : "it is cut short";
    uint32_t pw = 0, ph = 0;
    if (read) {
        // The header alone as a file of its own: the chunk checks stop at the missing end chunk.
        checkPng(head, pw, ph, why);
        if (why == "it is cut short" && pw > 0) why.clear();
    }
    if (!why.empty()) {
        logOnce("image load " + path, LogLevel::Warn, kTag, "'" + path + "' not loaded: " + why);
        return false;
    }
    if (pw == 0 || ph == 0 || pw > uint32_t(kMaxSide) || ph > uint32_t(kMaxSide)) {
        logOnce("image load " + path, LogLevel::Warn, kTag,
                "'" + path + "' is " + std::to_string(pw) + "x" + std::to_string(ph) + ", more than " +
                    std::to_string(kMaxSide) + " pixels a side; not loaded");
        return false;
    }
    w = int(pw);
    h = int(ph);
    return true;
}

bool imageFromSurface(SDL_Surface* surface, Image& out) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 4);
    SDL_LockSurface(rgba);
    const size_t row = size_t(out.width) * 4;
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.pixels[size_t(y) * row],
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch), row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool SdlImageCodec::load(const std::string& path, Image& out) {
    // A thread SDL did not make (the texture cache's decoder) gives SDL's per-thread state (its
    // error text, which is read before this returns) back after each image: SDL frees it only
    // for its own threads.
    struct ThreadState {
        ~ThreadState() {
            if (std::this_thread::get_id() != main) SDL_TLSCleanup();
        }
        std::thread::id main;
    } threadState{owner_};
    // The game names PNG files only. SDL_image would decode any format by its content, and only
    // a PNG's size is checked before decoding, so anything else is refused unread.
    std::vector<unsigned char> bytes;
    uint32_t w = 0, h = 0;
    if (!readCheckedPng(path, kMaxSide, bytes, w, h)) return false;
    SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SDL_Surface* loaded = memory ? IMG_LoadPNG_RW(memory) : nullptr;
    if (memory) SDL_RWclose(memory);
    if (!loaded) {
        logOnce("image load " + path, LogLevel::Warn, kTag,
                "cannot decode '" + path + "': " + IMG_GetError());
        return false;
    }
    // Paletted, grey, colour-keyed and 24-bit files all come out as straight RGBA bytes.
    Image img;
    const bool converted = imageFromSurface(loaded, img);
    SDL_FreeSurface(loaded);
    if (!converted) {
        logOnce("image load " + path, LogLevel::Warn, kTag,
                "cannot convert '" + path + "': " + SDL_GetError());
        return false;
    }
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
