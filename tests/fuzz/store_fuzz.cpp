// The store file reader, fed anything: it must never crash, every value it keeps must be one a
// store could have written (a bool is 0 or 1, an int is an integer in range), and what it kept
// must come back exactly when the store writes it and reads it again.
#include "brio/base.h"
#include "brio/store.h"

#include "ScratchFile.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brio::setLogQuiet(true);
    brio::Store::instance().setWriteMode(brio::Store::WriteMode::Immediate);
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

    // Round trip: the values kept, written by the store and read back, are the same values.
    static const std::string path = writeScratch("store", ".store", nullptr, 0);
    if (path.empty()) return 0;
    brio::Store& store = brio::Store::instance();
    ::unlink((path + ".round").c_str()); // an empty store, whatever the last input left
    store.open(path + ".round");
    std::vector<brio::Store::Entry> entries;
    for (const auto& [key, v] : values)
        entries.push_back({key, v.type, v.number, false});
    store.setAll(entries);
    if (!store.flush()) __builtin_trap();
    std::vector<std::pair<std::string, brio::Store::Value>> back;
    if (!brio::Store::readFile(path + ".round", back, &problem) || !problem.empty()) __builtin_trap();
    if (back.size() != values.size()) __builtin_trap();
    for (size_t i = 0; i < back.size(); ++i) {
        const auto& [k0, v0] = values[i];
        const auto& [k1, v1] = back[i];
        const bool same = std::isnan(v0.number) ? std::isnan(v1.number) : v0.number == v1.number;
        if (k0 != k1 || v0.type != v1.type || !same) __builtin_trap();
    }
    store.close();
    return 0;
}
