#include "brio/base.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_set>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brio {

// ---- Affine ------------------------------------------------------------------------------------

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) {
        // A collapsed transform (a node at scale 0) has no inverse. Send every point far outside
        // any content rectangle so that nothing ever hits a collapsed node.
        return {0, 0, 0, 0, -1e9f, -1e9f};
    }
    const float inv = 1.0f / det;
    Affine r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

Rect Affine::applyToRect(const Rect& rc) const {
    const Vec2 p[4] = {apply({rc.minX(), rc.minY()}), apply({rc.maxX(), rc.minY()}),
                       apply({rc.maxX(), rc.maxY()}), apply({rc.minX(), rc.maxY()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// ---- logging -----------------------------------------------------------------------------------

namespace {

struct LogState {
    std::mutex mutex;
    std::unordered_set<std::string> onceKeys;
    std::atomic<LogSink> sink{nullptr};
    std::atomic<bool> quiet{false};
};

LogState& logState() {
    static LogState* s = new LogState; // never destroyed: logging may happen during static teardown
    return *s;
}

char levelChar(LogLevel l) {
    switch (l) {
    case LogLevel::Debug:
        return 'D';
    case LogLevel::Info:
        return 'I';
    case LogLevel::Warn:
        return 'W';
    case LogLevel::Error:
        return 'E';
    }
    return '?';
}

} // namespace

void log(LogLevel level, std::string_view tag, std::string_view message) {
    LogState& s = logState();
    if (!s.quiet.load(std::memory_order_relaxed)) {
        std::lock_guard lock(s.mutex);
        std::fprintf(stderr, "[%c] %.*s: %.*s\n", levelChar(level), int(tag.size()), tag.data(),
                     int(message.size()), message.data());
    }
    // Outside the lock: a sink may log again.
    if (LogSink sink = s.sink.load()) sink(level, tag, message);
}

void logOnce(std::string_view key, LogLevel level, std::string_view tag, std::string_view message) {
    LogState& s = logState();
    {
        std::lock_guard lock(s.mutex);
        if (!s.onceKeys.emplace(key).second) return;
    }
    log(level, tag, message);
}

void setLogSink(LogSink sink) {
    logState().sink.store(sink);
}

void setLogQuiet(bool quiet) {
    logState().quiet.store(quiet);
}

void resetLogOnce() {
    LogState& s = logState();
    std::lock_guard lock(s.mutex);
    s.onceKeys.clear();
}

// ---- random ------------------------------------------------------------------------------------
// PCG32 (XSH-RR output, 64-bit state). Only the game thread draws from it, so it has no lock.

namespace {

constexpr uint64_t kPcgMultiplier = 6364136223846793005ull;
constexpr uint64_t kPcgIncrement = 1442695040888963407ull;

uint64_t seededState(uint32_t seed) {
    uint64_t state = 0;
    state = state * kPcgMultiplier + kPcgIncrement;
    state += seed;
    state = state * kPcgMultiplier + kPcgIncrement;
    return state;
}

uint64_t g_rngState = seededState(1);

} // namespace

void seedRandom(uint32_t seed) {
    g_rngState = seededState(seed);
}

uint32_t random32() {
    const uint64_t old = g_rngState;
    g_rngState = old * kPcgMultiplier + kPcgIncrement;
    const auto xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    const auto rot = uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float random01() {
    return float(double(random32()) / 4294967295.0);
}

uint32_t crc32(const void* data, size_t size) {
    static constexpr auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void returnLargeBlocksToTheSystem() {
#if defined(__GLIBC__)
    // glibc raises its mapping threshold after every large free, so that later large blocks come
    // from the heap and stay with the process; a fixed threshold keeps them mapped.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

void firstFrameShown() {
    static const bool wanted = [] {
        const char* v = std::getenv("BRIO_FIRST_FRAME_CLOCK");
        return v && *v;
    }();
    if (!wanted) return;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    std::printf("first-frame-clock %lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace brio
