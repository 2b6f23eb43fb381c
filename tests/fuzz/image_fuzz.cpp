// The image codec, fed anything under a ".png" name: it must never crash nor take more than an
// image of the largest side allows, and what it decodes is a whole RGBA image of that size.
// Every other input has its chunks' check sums made right first, so that mutations get past the
// codec's check of them into the decoder itself.
#include "brio/base.h"
#include "brio_sdl/image_codec.h"

#include "ScratchFile.h"

#include <string>
#include <vector>

namespace {

uint32_t be32(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

// The chunks after the signature, each with the check sum of its type and data.
std::vector<uint8_t> withSoundChecksums(const uint8_t* data, size_t size) {
    std::vector<uint8_t> b(data, data + size);
    size_t at = 8;
    while (b.size() >= at + 12) {
        const uint32_t length = be32(&b[at]);
        if (length > b.size() - at - 12) break;
        const uint32_t crc = brio::crc32(&b[at + 4], size_t(length) + 4);
        for (int i = 0; i < 4; ++i)
            b[at + 8 + length + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
        at += 12 + size_t(length);
    }
    return b;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brio::setLogQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> fixed;
    if (size > 8 && data[size - 1] % 2 == 0) {
        fixed = withSoundChecksums(data, size);
        data = fixed.data();
    }
    const std::string path = writeScratch("image", ".png", data, size);
    if (path.empty()) return 0;
    brio::SdlImageCodec codec;
    brio::Image img;
    if (!codec.load(path, img)) return 0;
    if (img.width <= 0 || img.height <= 0 || img.width > brio::SdlImageCodec::kMaxSide ||
        img.height > brio::SdlImageCodec::kMaxSide ||
        img.pixels.size() != size_t(img.width) * size_t(img.height) * 4)
        __builtin_trap();
    brio::resetLogOnce(); // one log line a path: keep the set small over millions of inputs
    return 0;
}
