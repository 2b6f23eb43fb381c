// The store file reader, fed anything: it must never crash, and every value it keeps must be one
// a store could have written (a bool is 0 or 1, an int is an integer in range).
#include "brio/base.h"
#include "brio/store.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brio::setLogQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::pair<std::string, brio::Store::Value>> values;
    std::string problem;
    brio::Store::parseText(text, values, problem);
    for (const auto& [key, v] : values) {
        switch (v.type) {
        case 'b':
            if (v.number != 0 && v.number != 1) __builtin_trap();
            break;
        case 'i':
            if (v.number != std::trunc(v.number) || v.number < INT_MIN || v.number > INT_MAX)
                __builtin_trap();
            break;
        case 'f':
            break;
        default:
            __builtin_trap();
        }
    }
    return 0;
}
