// The desktop app's --stats: what a drawn frame counts, and the lines it prints.
#include "DesktopStats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Feeds hand-made frames to a DesktopStats that writes to a temporary file, then checks the
// figures it keeps for each screen or the text it printed. A frame lists its milliseconds, whether
// it was drawn, the screen's name, draw calls and overdraw. The order of frames matters, since
// time from an undrawn frame carries into a later one.
std::string readAll(FILE* f) {
    // Writing left the position at the end, and C requires a reposition between writing and
    // reading one stream.
    std::rewind(f);
    std::string out;
    char buf[512];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    return out;
}

struct StatsFile : ::testing::Test {
    FILE* out = std::tmpfile();
    void TearDown() override { std::fclose(out); }
};

TEST_F(StatsFile, ACaughtUpFrameCountsInTheDrawnFrameAfterIt) {
    DesktopStats s(out);
    s.frame({1.0, true, "MainScreen", 4, 1.5});
    s.frame({2.0, false, "MainScreen", 0, 0}); // stepped only, after a stall
    s.frame({3.0, true, "MainScreen", 6, 2.0});
    ASSERT_EQ(s.scenes().size(), 1u);
    const auto& ms = s.scenes()[0].ms;
    ASSERT_EQ(ms.size(), 2u);
    EXPECT_DOUBLE_EQ(ms[0], 1.0);
    // The undrawn frame's 2.0 ms plus the 3.0 ms of the drawn one after it.
    EXPECT_DOUBLE_EQ(ms[1], 5.0);
    EXPECT_EQ(s.scenes()[0].drawCallsMax, 6);
    EXPECT_DOUBLE_EQ(s.scenes()[0].overdrawMax, 2.0);
}

TEST_F(StatsFile, EachChangeOfScreenIsSaidOnceAndEachScreenHasItsLine) {
    DesktopStats s(out);
    s.frame({5.0, true, "", 0, 0}); // before the first screen: not counted
    // LoadingScreen: 1, 2, 3, 10 ms; median 2.5, worst and p99 10. MainScreen: one frame.
    for (double ms : {1.0, 2.0, 3.0})
        s.frame({ms, true, "LoadingScreen", 3, 1.0});
    s.frame({7.0, true, "MainScreen", 8, 2.5});
    s.frame({10.0, true, "LoadingScreen", 3, 1.0});
    s.print();
    // The unnamed frame still takes number 1, so LoadingScreen starts at 2. Its fps is frames over
    // total time, 4 / 16 ms = 250, not 1000 / median = 400.
    EXPECT_EQ(readAll(out), "scene LoadingScreen frame=2\n"
                            "scene MainScreen frame=5\n"
                            "scene LoadingScreen frame=6\n"
                            "stats LoadingScreen frames=4 worst_ms=10.0000 p99_ms=10.0000 median_ms=2.5000 "
                            "draw_calls_max=3 overdraw_max=1.00 fps=250\n"
                            "stats MainScreen frames=1 worst_ms=7.0000 p99_ms=7.0000 median_ms=7.0000 "
                            "draw_calls_max=8 overdraw_max=2.50 fps=143\n");
}

} // namespace
