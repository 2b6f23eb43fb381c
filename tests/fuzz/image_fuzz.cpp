// The image codec, fed anything under a ".png" name: it must never crash nor take more than an
// image of the largest side allows, and what it decodes is a whole RGBA image of that size.
#include "brio/base.h"
#include "brio_sdl/image_codec.h"

#include "ScratchFile.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brio::setLogQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
