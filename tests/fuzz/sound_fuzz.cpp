// The sound header reader (WAV and Ogg Vorbis), fed anything: it must never crash nor read past
// the input, and a sound it accepts is one the game may decode: a rate in bounds, at most the
// longest sound, and for a WAV its frames inside the bytes given.
#include "brio/audio.h"
#include "brio/base.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so that the address sanitizer sees any read past it.
    const std::vector<unsigned char> bytes(data, data + size);
    brio::SoundHeader h;
    std::string why;
    if (!brio::readSoundHeader(bytes.data(), bytes.size(), h, why)) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    if (h.rate < brio::kMinSoundRate || h.rate > brio::kMaxSoundRate || h.channels < 1 || h.channels > 2 ||
        h.seconds() > brio::kMaxSoundSeconds ||
        (h.format != brio::SoundHeader::kVorbis &&
         h.frames * uint64_t(h.channels) * uint64_t(h.bits / 8) > size))
        __builtin_trap();
    return 0;
}
