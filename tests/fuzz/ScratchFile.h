// Readers that take a path get each input through one scratch file of the fuzzing process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// Writes the input to /tmp/lumivale-fuzz-NAME-PID.EXT and gives its path; "" when it cannot.
inline std::string writeScratch(const char* name, const char* ext, const uint8_t* data, size_t size) {
    static const std::string path =
        "/tmp/lumivale-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()) + ext;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok ? path : std::string();
}
