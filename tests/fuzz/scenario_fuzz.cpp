// The scenario reader, fed anything: it must never crash, and a file it refuses is refused with
// "FILE:LINE: reason".
#include "sim/Script.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sim::Script script;
    std::string error;
    if (sim::parseScript("fuzz.scn", text, script, error)) {
        for (const sim::Line& l : script.lines)
            if (l.number < 1 || l.seconds > 1e6) __builtin_trap();
        return 0;
    }
    if (error.rfind("fuzz.scn:", 0) != 0 || error.size() <= 9) __builtin_trap();
    return 0;
}
