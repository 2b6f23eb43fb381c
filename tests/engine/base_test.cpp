/*
 * Checks the base helpers: log lines and their once-keys, the seeded random numbers, affine
 * transforms and the CRC-32. The log tests swap the process-wide sink for one that collects into a
 * vector, and a LogCapture object holds that swap for as long as it lives. The other tests call
 * the functions directly and compare the results.
 */
#include "brio/base.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <thread>
#include <vector>

using namespace brio;

namespace {

// Points into the living LogCapture and is null otherwise, in which case collect drops the line.
std::vector<std::string>* g_lines = nullptr;

void collect(LogLevel, std::string_view tag, std::string_view message) {
    // Copies both views into a string of its own, since a view need not outlive the call.
    if (g_lines) g_lines->push_back(std::string(tag) + ": " + std::string(message));
}

// Routes log lines into a vector for the test's lifetime.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        // Set before the sink, so the first line already has somewhere to go. The destructor takes
        // the sink away first for the same reason. Captures must not be nested: the inner one
        // would leave the pointer null.
        g_lines = &lines;
        setLogSink(collect);
        setLogQuiet(true);
        resetLogOnce();
    }
    ~LogCapture() {
        setLogSink(nullptr);
        setLogQuiet(false);
        g_lines = nullptr;
    }
};

} // namespace

TEST(Log, OnceKeysAreForgottenOnlyOnReset) {
    LogCapture cap;
    log(LogLevel::Info, "t", "always");
    log(LogLevel::Info, "t", "always");
    // Three calls with one key give one line, whereas plain log repeats. With b.png that makes
    // four lines, and a.png again after the reset is the fifth.
    for (int i = 0; i < 3; ++i)
        logOnce("missing:a.png", LogLevel::Warn, "tex", "missing a.png");
    logOnce("missing:b.png", LogLevel::Warn, "tex", "missing b.png");
    EXPECT_EQ(cap.lines, (std::vector<std::string>{"t: always", "t: always", "tex: missing a.png",
                                                   "tex: missing b.png"}));
    resetLogOnce();
    logOnce("missing:a.png", LogLevel::Warn, "tex", "missing a.png");
    EXPECT_EQ(cap.lines.size(), 5u);
}

TEST(Log, OnceHoldsAcrossThreads) {
    LogCapture cap;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i)
                logOnce("shared", LogLevel::Warn, "x", "once");
        });
    for (auto& t : threads)
        t.join();
    // Of 800 calls from eight threads just one may write. The lines are read after the joins, when
    // no thread can still add to them.
    EXPECT_EQ(cap.lines, (std::vector<std::string>{"x: once"}));
}

TEST(Random, SeedRepeatsTheSequence) {
    seedRandom(7);
    std::vector<uint32_t> first;
    for (int i = 0; i < 100; ++i)
        first.push_back(random32());
    seedRandom(8);
    // Drawn before seeding with 7 again, as a draw in between would shift the repeated sequence.
    const uint32_t other = random32();
    seedRandom(7);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(random32(), first[size_t(i)]) << "draw " << i;
    EXPECT_NE(other, first[0]);

    // Uniform in [0, 1]: all ten tenths are hit in a thousand draws, the mean is near a half.
    int tenths[10] = {};
    double sum = 0;
    for (int i = 0; i < 1000; ++i) {
        const float r = random01();
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 1.0f);
        // r may be exactly 1, which gives 10, one past the array; min puts it into the last tenth.
        ++tenths[std::min(9, int(r * 10))];
        sum += r;
    }
    for (int n : tenths)
        EXPECT_GT(n, 50);
    EXPECT_NEAR(sum / 1000, 0.5, 0.05);
}

TEST(Affine, InverseUndoesTheTransform) {
    const float rad = 0.7f;
    const Affine rot{std::cos(rad), -std::sin(rad), std::sin(rad), std::cos(rad), 0, 0};
    // Uneven scales and a mirrored y, so the inverse has more to undo than a turn and a shift.
    const Affine m = Affine{1, 0, 0, 1, 30, -12} * rot * Affine{2.5f, 0, 0, -0.5f, 0, 0};
    const Affine inv = m.inverse();
    for (Vec2 p : {Vec2{0, 0}, Vec2{100, -40}, Vec2{-3.5f, 7}}) {
        const Vec2 back = inv.apply(m.apply(p));
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }
    // The box around a turned rectangle touches each of its corners' extremes.
    const Rect box = m.applyToRect({0, 0, 10, 10});
    // Start values far outside the box, so the first corner replaces all four.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (Vec2 corner : {Vec2{0, 0}, Vec2{10, 0}, Vec2{10, 10}, Vec2{0, 10}}) {
        const Vec2 q = m.apply(corner);
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    EXPECT_NEAR(box.minX(), x0, 1e-3);
    EXPECT_NEAR(box.maxX(), x1, 1e-3);
    EXPECT_NEAR(box.minY(), y0, 1e-3);
    EXPECT_NEAR(box.maxY(), y1, 1e-3);
    EXPECT_GT(box.size.width, 10) << "a turned square's box is wider than its side";

    const Affine collapsed{0, 0, 0, 1, 5, 5}; // scale 0 in x
    // Such a matrix has no true inverse, since many points land on (5, 5). What inverse() returns
    // must still send that point outside the rectangle, so a collapsed node is not hit.
    EXPECT_FALSE(Rect(0, 0, 10, 10).contains(collapsed.inverse().apply({5, 5})));
}

// The store and the PNG writer rely on the standard CRC-32; its check value and an empty input.
TEST(Crc32, MatchesTheStandardCheckValues) {
    EXPECT_EQ(brio::crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(brio::crc32("", 0), 0u);
}
