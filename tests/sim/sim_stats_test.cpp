// `--stats`: one line per scene shown, its frames following the play, its draw figures only when
// the file runs with the renderer.
#include "sim/Runner.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SceneLine {
    long frames = 0;
    double worst = 0, p99 = 0, fps = 0;
    std::string drawCalls, overdraw;
};

// Runs the command line on a scenario given as standard input; the stats lines by scene, and
// every stats line in `order`.
std::map<std::string, SceneLine> runStats(std::vector<std::string> args, const std::string& input,
                                          std::vector<std::string>& order, int& code) {
    std::istringstream in(input);
    std::ostringstream printed;
    std::streambuf* oldIn = std::cin.rdbuf(in.rdbuf());
    std::streambuf* oldOut = std::cout.rdbuf(printed.rdbuf());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    code = sim::runnerMain(int(argv.size()), argv.data());
    std::cin.rdbuf(oldIn);
    std::cout.rdbuf(oldOut);

    static const std::regex form(R"(stats (\S+) frames=(\d+) worst_ms=(\d+\.\d+) p99_ms=(\d+\.\d+) )"
                                 R"(draw_calls_max=(\d+|-) overdraw_max=(\d+\.\d+|-) fps=(\d+))");
    std::map<std::string, SceneLine> scenes;
    std::istringstream lines(printed.str());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("stats ", 0) != 0) continue;
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, form)) << line;
        if (m.empty()) continue;
        order.push_back(m[1]);
        scenes[m[1]] = {std::stol(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[7]), m[5], m[6]};
    }
    return scenes;
}

// The menu shows from the frame `until` stops at; two seconds more are 120 frames after it.
const char* kMenuPlay = "launch\nuntil scene MainScreen timeout 8\nwait 2\n";

TEST(SimStats, OneLinePerSceneShownWithItsFrames) {
    std::vector<std::string> order;
    int code = -1;
    auto scenes = runStats({"lumivale-sim", "--stats", "-"}, kMenuPlay, order, code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(order, (std::vector<std::string>{"LoadingScreen", "MainScreen"}));
    const SceneLine& menu = scenes["MainScreen"];
    EXPECT_EQ(menu.frames, 121);
    EXPECT_GT(scenes["LoadingScreen"].frames, 60); // the launch's loading screen shows for seconds
    for (const auto& [name, s] : scenes) {
        EXPECT_LE(s.p99, s.worst) << name;
        EXPECT_GT(s.fps, 0) << name;
        // Nothing is drawn with the renderer off.
        EXPECT_EQ(s.drawCalls, "-") << name;
        EXPECT_EQ(s.overdraw, "-") << name;
    }
}

TEST(SimStats, WithTheRendererEveryFrameIsDrawnAndCounted) {
    std::vector<std::string> order;
    int code = -1;
    auto scenes = runStats({"lumivale-sim", "--render", "--stats", "-"}, kMenuPlay, order, code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(scenes["MainScreen"].frames, 121);
    for (const auto& [name, s] : scenes) {
        EXPECT_GT(std::stoi(s.drawCalls), 0) << name;
        // A full-screen picture at the least, and far from a hundred screens of pixels.
        const double overdraw = std::stod(s.overdraw);
        EXPECT_GE(overdraw, 1.0) << name;
        EXPECT_LT(overdraw, 10.0) << name;
    }
    // The menu draws its buttons over its picture: more calls than the loading screen's.
    EXPECT_GT(std::stoi(scenes["MainScreen"].drawCalls), std::stoi(scenes["LoadingScreen"].drawCalls));
}

TEST(SimStats, AFailedCheckStillPrintsTheStats) {
    std::vector<std::string> order;
    int code = -1;
    auto scenes = runStats({"lumivale-sim", "--stats", "-"},
                           std::string(kMenuPlay) + "expect scene LevelScreen\n", order, code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(scenes["MainScreen"].frames, 121);
}

} // namespace
