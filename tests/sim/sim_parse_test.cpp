// The scenario runner's contract at its edges: files it must refuse before running anything, the
// exit codes and the failure lines, and a store that outlives one file when the files share a
// writable directory.
#include "core/Globals.h"
#include "sim/Runner.h"
#include "sim/Script.h"
#include "sim/ScriptedHost.h"

#include <brio/director.h>
#include <brio/node.h>
#include <brio/store.h>
#include <brio_sdl/image_codec.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// What a run of the scenario runner leaves to judge. The code is 0 when no check failed, 1 when
// one did and 2 when a file was refused or could not be read; the text holds the failure lines and
// ends with the count of checks. Most cases below hand scenario text to run, which plays it inside
// the test process, and compare these two.
struct Result {
    int code;
    std::string out;
};

// Each call builds a runner of its own that prints into a string, so one call's output never mixes
// with another's. Pictures go to the test's temporary folder unless a scenario gives a full path.
Result run(std::vector<sim::ScenarioSource> files) {
    sim::RunnerOptions options;
    options.shotsDir = testing::TempDir();
    std::ostringstream out;
    sim::Runner runner(options, out);
    int code = runner.run(files);
    return {code, out.str()};
}

// The shorthand for one file. The true says its text could be read; false stands for a file that
// could not.
Result run(const std::string& name, const std::string& text) {
    return run({{name, text, true}});
}

// Trailing newlines are cut first, since otherwise the last newline found would be the final one
// and the answer empty. "a\nb\n" gives "b", and text without a newline comes back whole.
std::string lastLine(const std::string& out) {
    std::string s = out;
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

struct Malformed {
    const char* text;
    int line;          // where the runner must point
    const char* words; // part of the reason
};

// Each file has checks before its bad line that would fail if they ran.
const Malformed kMalformed[] = {
    {"launch\nexpect depth == 7\ntapp 10,10\n", 3, "unknown command 'tapp'"},
    {"launch\nexpect depth == 7\nwait 1.5s\n", 3, "malformed number '1.5s'"},
    {"launch\nexpect depth == 7\nframes 2.5\n", 3, "malformed number"},
    {"launch\nexpect depth == 7\nexpect node background colour == 3\n", 3, "unknown property 'colour'"},
    {"launch\nexpect depth == 7\nexpect node \"a.png#1 x == 3\n", 3, "unterminated quote"},
    {"launch\nexpect depth == 7\ntap @\"a.png\"#x\n", 3, "bad node reference"},
    {"launch\nexpect depth == 7\nexpect exists menuButton/\n", 3, "bad node reference"},
    {"launch\nexpect depth == 7\nexpect exists menu#2\n", 3, "bad node reference"},
    {"launch\nexpect depth == 7\ntap 10;20\n", 3, "malformed point"},
    {"launch\nexpect depth == 7\nexpect global noSuchGlobal == 1\n", 3, "unknown global"},
    {"launch\nexpect depth == 7\nexpect host requestBanner == 1\n", 3, "unknown host method"},
    {"launch\nexpect depth == 7\ncallback callNothing\n", 3, "unknown callback"},
    {"launch\nexpect depth == 7\ncallback callSetAppType\n", 3, "expected: callback NAME ARG"},
    {"launch\nexpect depth == 7\nexpect depth ~ 1\n", 3, "unknown comparison '~'"},
    {"launch\nexpect depth == 7\nexpect node background image < \"a.png\"\n", 3, "== or !="},
    {"launch\nexpect depth == 7\nexpect music loud\n", 3, "expected playing, paused or stopped"},
    {"launch\nexpect depth == 7\nhost video complete\n", 3, "host video complete|close S"},
    {"launch\nexpect depth == 7\nkey home\n", 3, "unknown key 'home'"},
    {"launch\nexpect depth == 7\nexpect touch maybe\n", 3, "expected true or false"},
    {"# a comment\n\nstore HandSpa_1 int 1.5\nlaunch\n", 3, "malformed number"},
    {"window 768\nlaunch\n", 1, "expected: window W H"},
    {"wait 1\nlaunch\n", 1, "'wait' before launch"},
    {"launch\nexpect depth == 7\nexpect pixel 10,10 r == 0\n", 3, "need the renderer"},
    // A time beyond any run would overflow its count of frames.
    {"launch\nexpect depth == 7\nwait 1000000000000000000000000000000000000000000000000000\n", 3,
     "time out of range"},
    {"launch\nexpect depth == 7\nuntil depth == 9 timeout 1000001\n", 3, "time out of range"},
    // A point beyond any screen, whose pixel would be no integer.
    {"render\nlaunch\nexpect depth == 7\nexpect pixel 100000000000000000000000000000000000000000,10 r == 0\n",
     4, "point out of range"},
    {"launch\nexpect depth == 7\ntap @background+2000000,0\n", 3, "point out of range"},
    // The renderer cannot make a window this large; without it the size is only numbers.
    {"window 14000 14000\nrender\nlaunch\nexpect depth == 7\n", 1, "at most 8192 pixels"},
    {"window 768 9000\nlaunch\nexpect depth == 7\nshot a.png\n", 1, "at most 8192 pixels"},
    // The walk to a level launches the game itself, to one of the ten levels.
    {"level 0\nexpect depth == 7\n", 1, "level N, with N from 1 to 10, not '0'"},
    {"level 11\nexpect depth == 7\n", 1, "not '11'"},
    {"level two\nexpect depth == 7\n", 1, "not 'two'"},
    {"level\nexpect depth == 7\n", 1, "expected: level N"},
    // Opacities by name are the kit's names only.
    {"launch\nexpect depth == 7\nexpect node menuButton opacity == faint\n", 3, "unknown opacity 'faint'"},
    {"launch\nexpect depth == 7\nexpect node menuButton x == usable\n", 3, "malformed number 'usable'"},
};

// Parsing covers the whole file before its first command runs. In most rows a depth check that
// cannot hold stands before the bad line, so a runner that executed while it read would print that
// failure and count it.
TEST(SimParse, MalformedFilesExitWithTwoBeforeAnythingRuns) {
    for (const Malformed& m : kMalformed) {
        SCOPED_TRACE(m.text);
        Result r = run("bad.scn", m.text);
        EXPECT_EQ(r.code, 2);
        const std::string where = "bad.scn:" + std::to_string(m.line) + ": ";
        // Position 0, not just somewhere: the complaint must be the first thing printed.
        EXPECT_EQ(r.out.find(where), 0u) << r.out;
        EXPECT_NE(r.out.find(m.words), std::string::npos) << r.out;
        // Not one line of the file ran: the failing depth check never printed.
        EXPECT_EQ(r.out.find("-- actual"), std::string::npos) << r.out;
        // Both counts are zero, so the check before the bad line was neither passed nor failed; a
        // refusal shows in the exit code alone.
        EXPECT_EQ(lastLine(r.out), "0 passed, 0 failed");
    }
}

struct PointCase {
    const char* text;
    bool isRef;
    // The steps of a reference from the outer node to the inner one. A quoted picture name without
    // a # number gets index 0.
    std::vector<std::pair<std::string, int>> steps; // text, index (-1: a name)
    float x, y;                                     // the point, or the offset of a reference
};

// Quotes protect the signs that otherwise end a name. In @"A b-c+1,2.png"#2+5,-3 the first plus,
// the minus and the first comma belong to the picture's name, 2 is its index, and only +5,-3 is
// the offset.
TEST(SimParse, PointsAndReferences) {
    const PointCase cases[] = {
        {"10.5,-2", false, {}, 10.5f, -2},
        {"@menuButton", true, {{"menuButton", -1}}, 0, 0},
        {"@panelItems[3]+12,-4.5", true, {{"panelItems[3]", -1}}, 12, -4.5f},
        {"@panelItems[3]-12,4", true, {{"panelItems[3]", -1}}, -12, 4},
        {"@\"Setting_Next.png\"", true, {{"Setting_Next.png", 0}}, 0, 0},
        {"@\"A b-c+1,2.png\"#2+5,-3", true, {{"A b-c+1,2.png", 2}}, 5, -3},
        {"@bottomPanel/panelItems[0]/\"HS_Lock.png\"#1",
         true,
         {{"bottomPanel", -1}, {"panelItems[0]", -1}, {"HS_Lock.png", 1}},
         0,
         0},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.text);
        sim::Script script;
        std::string error;
        // The point is parsed as part of a tap line after launch, so it is found in the second
        // parsed line.
        ASSERT_TRUE(sim::parseScript("p.scn", std::string("launch\ntap ") + c.text + "\n", script, error))
            << error;
        ASSERT_EQ(script.lines.size(), 2u);
        const sim::Point& p = script.lines[1].points.at(0);
        EXPECT_EQ(p.isRef, c.isRef);
        // An ASSERT, because the loop below indexes both lists by the same count.
        ASSERT_EQ(p.ref.steps.size(), c.steps.size());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(p.ref.steps[i].text, c.steps[i].first);
            EXPECT_EQ(p.ref.steps[i].image, c.steps[i].second >= 0);
            // A step that is a plain name has no index to compare.
            if (c.steps[i].second >= 0) {
                EXPECT_EQ(p.ref.steps[i].index, c.steps[i].second);
            }
        }
        // The table's x and y serve both forms: the place itself for a plain point, the shift from
        // the node for a reference.
        const brio::Vec2 v = c.isRef ? p.offset : p.at;
        EXPECT_FLOAT_EQ(v.x, c.x);
        EXPECT_FLOAT_EQ(v.y, c.y);
    }
}

// Values closer than a small slack count as equal, and the strict comparisons keep to the same
// rule: 1.0004 equals 1, so 1.0005 is not greater than 1 and 0.9995 is not less. The rows put the
// slack between 0.0005 and 0.002.
TEST(SimParse, ComparisonsAllowForRounding) {
    struct Case {
        double actual;
        sim::Op op;
        double expected;
        bool holds;
    };
    const Case cases[] = {
        {1.0004, sim::Op::Eq, 1, true},  {1.002, sim::Op::Eq, 1, false}, {1.0004, sim::Op::Ne, 1, false},
        {0.9995, sim::Op::Lt, 1, false}, {0.99, sim::Op::Lt, 1, true},   {1.0004, sim::Op::Le, 1, true},
        {1.0005, sim::Op::Gt, 1, false}, {1.01, sim::Op::Gt, 1, true},   {0.9995, sim::Op::Ge, 1, true},
        {0.99, sim::Op::Ge, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::compare(c.actual, c.op, c.expected), c.holds)
            << c.actual << ' ' << sim::opText(c.op) << ' ' << c.expected;
}

TEST(SimParse, WellFormedLinesOfEveryKindAreAccepted) {
    // Not launched far enough to matter: the file must parse, then every check simply runs.
    const char* text = R"(# every form of line the runner reads
window 1024 768
seed 7
store "HandSpa_1" bool false
store Score int -3
store Ratio float 2.5
host interstitial after 0.5
host rewarded never
host video complete 1.5
host video close 2
host video none
host exit cancel
launch
wait 0.05
frames 2
until depth >= 1 timeout 1
tap 10,10
down @background
move @background+10,-5.5
move @background-3,4
up @"LoadingTextDot.png"#1
cancel 1,1
drag @background @"LoadingTextDot.png"#2+1,1 3
path 1,1 2,2 3,3
key back
background
foreground
callback callSetAppType 2
callback callScaleMyView 1.25
callback callSetRewardedVideoClosed false
print background
expect scene LoadingScreen
expect depth == 1
expect global Music == 1
expect global isIphone5 == true
expect member sceneId != 100
expect store Score == -3
expect store Nothing absent
expect node background/nothing x == 0
expect node "LoadingTextDot.png"#0 opacity >= 0
expect exists "LoadingTextDot.png"#2
expect missing "LoadingTextDot.png"#3
expect count "LoadingTextDot.png" == 3
expect host requestBannerAd >= 0
expect sound "tap.mp3" == 0
expect playing "tap.mp3" false
expect music playing
expect volume effects <= 1
expect touch false
expect file "lumivale.store" true
expect time > 0
)";
    Result r = run("forms.scn", text);
    // Checks may hold or not on this screen; what matters is that the file was run, not refused.
    EXPECT_NE(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("forms.scn:31: background class="), std::string::npos) << r.out;
}

// `level N` stands for the walk from launch to the level's card: its lines carry the line of
// `level N`, the map is paged once per level after the first, and it ends on the level's scene.
TEST(SimParse, LevelStandsForTheWalkToItsCard) {
    sim::Script script;
    std::string error;
    ASSERT_TRUE(sim::parseScript("l.scn", "# the third level\nhost interstitial after 0.5\nlevel 3\nwait 1\n",
                                 script, error))
        << error;
    ASSERT_GE(script.lines.size(), 4u);
    EXPECT_EQ(script.lines[1].cmd, sim::Cmd::Launch);
    int arrows = 0;
    for (size_t i = 1; i + 1 < script.lines.size(); ++i) {
        EXPECT_EQ(script.lines[i].number, 3);
        EXPECT_EQ(script.lines[i].text.rfind("level 3 (", 0), 0u) << script.lines[i].text;
        arrows += script.lines[i].text == "level 3 (tap @nextArrow)";
    }
    EXPECT_EQ(arrows, 2);
    const sim::Line& last = script.lines[script.lines.size() - 2];
    EXPECT_EQ(last.cmd, sim::Cmd::Until);
    EXPECT_EQ(last.check.kind, sim::CheckKind::Scene);
    EXPECT_EQ(last.check.name, "HandSpa");
    EXPECT_EQ(script.lines.back().number, 4);
}

TEST(SimParse, NamedOpacitiesAreTheKitsValues) {
    struct Case {
        const char* word;
        double value;
    };
    const Case cases[] = {{"dimmed", 100}, {"usable", 255}, {"pressed", 254}, {"used", 254}, {"37", 37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        sim::Script script;
        std::string error;
        const std::string text = std::string("launch\nuntil node panelItems[2] opacity >= ") + c.word +
                                 "\nexpect node panelItems[2] opacity != " + c.word + "\n";
        ASSERT_TRUE(sim::parseScript("o.scn", text, script, error)) << error;
        ASSERT_EQ(script.lines.size(), 3u);
        EXPECT_EQ(script.lines[1].check.value.number, c.value);
        EXPECT_EQ(script.lines[1].check.op, sim::Op::Ge);
        EXPECT_EQ(script.lines[2].check.value.number, c.value);
    }
}

// What editors on other systems leave in a file: a byte-order mark before the first line, and a
// window too large for the renderer is fine while the renderer is off.
TEST(SimParse, AByteOrderMarkIsNoCommand) {
    // The escape \xBF ends only because "l" is no hexadecimal digit; a word starting with a to f
    // here would be swallowed into it.
    Result r = run("bom.scn", "\xEF\xBB\xBFlaunch\nframes 1\nexpect depth == 1\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(lastLine(r.out), "1 passed, 0 failed");
    // The same size is refused in the table above when the file turns the renderer on. Here no
    // line draws anything, so the size is accepted.
    r = run("big.scn", "window 14000 14000\nlaunch\nframes 1\nexpect depth == 1\n");
    EXPECT_EQ(r.code, 0) << r.out;
}

// The unreadable and the malformed file come first, so the good one runs only if neither ends the
// whole run. Its check is counted as passed, yet the exit code stays 2.
TEST(SimParse, UnreadableFileAndBadFileDoNotStopTheOthers) {
    Result r = run({{"missing.scn", "", false},
                    {"bad.scn", "launch\nexplode\n", true},
                    {"good.scn", "launch\nframes 1\nexpect depth == 1\n", true}});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("missing.scn: cannot read"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bad.scn:2: unknown command 'explode'"), std::string::npos) << r.out;
    EXPECT_EQ(lastLine(r.out), "1 passed, 0 failed");
}

TEST(SimRun, FailuresNameTheLineAndWhatWasFound) {
    Result r = run("f.scn", "launch\nframes 1\nexpect depth == 3\nexpect depth == 1\n"
                            "expect node nobody x == 1\nuntil member sceneId == 55 timeout 0.5\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("f.scn:3: expect depth == 3 -- actual: 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("f.scn:5: expect node nobody x == 1 -- actual: no node nobody\n"), std::string::npos)
        << r.out;
    // A timed out until counts as a failed check and also says how long it waited.
    EXPECT_NE(r.out.find("f.scn:6: until member sceneId == 55 timeout 0.5 -- actual: 0 (after 0.5 s)\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(lastLine(r.out), "1 passed, 3 failed");
}

// The walk played: the first level and the last (nine pages of the map) are reached, with the
// card's level chosen; a named opacity is checked and reported by its number.
TEST(SimRun, LevelWalksToTheLevelsScene) {
    Result r = run("w.scn", "host interstitial after 0.5\nlevel 1\nexpect global whichLevel == 1\n"
                            "until touch true timeout 3\nexpect node menuButton opacity == usable\n"
                            "expect node menuButton opacity == dimmed\n");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("w.scn:6: expect node menuButton opacity == dimmed -- actual: 255\n"),
              std::string::npos)
        << r.out;
    // launch, the menu, the map, the level's scene, then four checks of which one fails.
    EXPECT_EQ(lastLine(r.out), "6 passed, 1 failed");
    r = run("w.scn", "level 10\nexpect scene PhotoShoot\nexpect global whichLevel == 10\n");
    EXPECT_EQ(r.code, 0) << r.out;
}

// An until that holds is counted as a passed check too, which is why three are expected. The wait
// of 0.1 s then adds six frames and brings the clock to 0.6.
TEST(SimRun, UntilAdvancesExactlyToTheFirstFrameThatHolds) {
    // 0.5 s is 30 frames: the first frame at which the time check holds.
    Result r = run("u.scn", "launch\nuntil time >= 0.5\nexpect time == 0.5\nwait 0.1\nexpect time == 0.6\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(lastLine(r.out), "3 passed, 0 failed");
}

// Time is counted in frames of a sixtieth of a second. A drag takes one frame more than its number
// of steps, 5 for 4 steps and 21 when none is given; a path takes one per point, and a short wait
// still takes a whole frame.
TEST(SimRun, InputLinesTakeTheirFrames) {
    struct Case {
        const char* line;
        int frames;
    };
    const Case cases[] = {
        {"tap 10,10", 1},
        {"down 10,10", 1},
        {"move 10,10", 1},
        {"up 10,10", 1},
        {"cancel 10,10", 1},
        {"drag 10,10 50,50", 21},
        {"drag 10,10 50,50 4", 5},
        {"path 1,1 2,2 3,3", 3},
        {"key back", 0},
        {"wait 0.01", 1},
        {"wait 1", 60},
        {"frames 0", 0},
        {"background", 0},
        {"callback callSetAppType 1", 0},
    };
    // One game: each line, then the time it must have brought the clock to.
    std::string text = "launch\n";
    int frames = 0;
    for (const Case& c : cases) {
        // The lines share one game, so the frames add up. After the first drag the total is 5 + 21
        // = 26, and the clock must read 26/60, about 0.433333.
        frames += c.frames;
        text += std::string(c.line) + "\nexpect time == " + std::to_string(frames / 60.0) + "\n";
    }
    Result r = run("t.scn", text);
    EXPECT_EQ(r.code, 0) << r.out;
    // Each row adds exactly one check, so the passes must equal the number of rows.
    EXPECT_EQ(lastLine(r.out), std::to_string(std::size(cases)) + " passed, 0 failed");
}

// Shows what outlives a relaunch. The global isAmazonApp falls back to false, the stored
// FullScreenAdStatus stays true, and AdScaleRatio reads 1 again although 2.5 was stored before.
TEST(SimRun, CallbacksWriteTheStoreAsALaterLaunchReadsIt) {
    Result r = run("c.scn", R"(launch
frames 1
expect store FullScreenAdStatus absent
callback callCheckFullScreenAdStatus
expect store FullScreenAdStatus == true
callback callScaleMyView 2.5
expect store AdScaleRatio == 2.5
callback callSetAppType 1
expect global isAmazonApp == true
relaunch
expect global isAmazonApp == false
expect store AdScaleRatio == 1
expect store FullScreenAdStatus == true
)");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(lastLine(r.out), "7 passed, 0 failed");
}

// The callback makes the game quit, so the depth check after it, which would fail, is never run or
// counted. The two passes both come from the second file, which gets a game and a clock of its
// own.
TEST(SimRun, AGameThatQuitStopsOnlyItsOwnFile) {
    Result r =
        run({{"quits.scn", "launch\nframes 1\ncallback callBackOnKeyBack\nexpect depth == 9\n", true},
             {"after.scn", "window 1024 768\nlaunch\nframes 1\nexpect depth == 1\nexpect time > 0\n", true}});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("exited"), std::string::npos) << r.out;
    EXPECT_EQ(lastLine(r.out), "2 passed, 0 failed") << r.out;
}

TEST(SimRun, PersistedDirectoryCarriesTheStoreToTheNextFile) {
    std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "sim-persist-test";
    std::filesystem::remove_all(dir);
    // Quoted, so that a temporary path with spaces in it still reads as one word.
    const std::string persist = "persist \"" + dir.string() + "\"\n";
    // The second file's own store line adds to what the first left behind and does not replace it.
    // The third has no persist line and must start with none of it. Three checks in the second and
    // two in the third make the five passes.
    Result r = run(
        {{"first.scn", persist + "launch\nframes 1\ncallback callCheckFullScreenAdStatus\n", true},
         {"second.scn",
          persist + "store Extra int 4\nlaunch\nexpect store FullScreenAdStatus == true\n"
                    "expect store isFirstLoad == true\nexpect store Extra == 4\n",
          true},
         {"third.scn", "launch\nexpect store Extra absent\nexpect store FullScreenAdStatus absent\n", true}});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(lastLine(r.out), "5 passed, 0 failed") << r.out;
    std::filesystem::remove_all(dir);
}

TEST(SimRun, DumpAndShotWriteTheStateAndTheScreenAtTheDesignSize) {
    // A small landscape window: the shot still comes out at the design size, 1024 x 768.
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "sim-dump-test";
    // Clears what an earlier run left, so the files read below can only come from this one.
    std::filesystem::remove_all(dir);
    const std::string dump = (dir / "state.json").string();
    Result r = run("d.scn", "render\nwindow 512 384\nlaunch\nwait 0.5\ncallback callCheckFullScreenAdStatus\n"
                            "dump \"" +
                                dump + "\"\nshot \"" + (dir / "screen.png").string() + "\"\n");
    // An ASSERT, since what follows reads files that only a successful run has written.
    ASSERT_EQ(r.code, 0) << r.out;

    std::ifstream f(dump);
    std::string json((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The last part's box shows the squeeze. The sprite is 200 wide around x 487, from 387 to 587;
    // drawn in to 0.8 about the centre 512 its left edge is 512 - 125 * 0.8 = 412 and its width
    // 160. The height is untouched: 256 - 30 = 226.
    for (const char* part :
         {"{\"time\":0.5,\"frame\":30,\"orientation\":\"landscape\",\"scene\":\"LoadingScreen\"",
          "\"depth\":1,", "\"whichLevel\":1", "\"members\":{\"sceneId\":0,", "\"FullScreenAdStatus\":true",
          "\"audio\":{\"music\":\"playing\"", "\"tree\":{\"name\":\"\",\"class\":\"Scene\"",
          "\"name\":\"loadingDots[2]\"", "\"host\":[],", "\"touch\":false,",
          // Every field of a node, its box on screen through the layer's sideways squeeze included.
          "{\"name\":\"loadingText\",\"class\":\"Sprite\",\"image\":\"LoadingText.png\",\"x\":487,\"y\":256,"
          "\"z\":0,\"anchor\":[0.5,0.5],\"scaleX\":1,\"scaleY\":1,\"rotation\":0,\"opacity\":255,"
          "\"colour\":[255,255,255],\"tag\":-1,\"visible\":true,\"actions\":0,\"width\":200,\"height\":60,"
          "\"box\":{\"x\":412,\"y\":226,\"width\":160,\"height\":60},\"children\":[]}"})
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json.substr(0, 600);

    brio::SdlImageCodec codec;
    brio::Image shot;
    ASSERT_TRUE(codec.load((dir / "screen.png").string(), shot));
    EXPECT_EQ(shot.width, 1024);
    EXPECT_EQ(shot.height, 768);
    // The band along the bottom edge is opaque black; above it the loading picture shows, squeezed
    // sideways to 0.8 about the centre: screen (100, 700) is the picture's (145, 344) from its top left
    // (it is 1320 square and centred).
    EXPECT_EQ(shot.at(512, 760).r, 0);
    // Rows count from the top, so row 760 lies 8 above the bottom edge, inside the band.
    EXPECT_EQ(shot.at(512, 760).a, 255);
    brio::Image art;
    ASSERT_TRUE(codec.load(sim::builtInArtDir() + "/LoadingScreen.png", art));
    // The picture coordinates below were worked out for this size and would point elsewhere in any
    // other.
    ASSERT_EQ(art.width, 1320);
    // Screen height 700 is row 68 of the shot. In the picture, whose centre is at 660, x is 660 +
    // (100 - 512) / 0.8 = 145 and y is 660 - (700 - 384) = 344.
    const brio::Color4B seen = shot.at(100, 768 - 700), drawn = art.at(145, 344);
    // The slack leaves room for the blending of neighbouring pixels when the picture is scaled.
    EXPECT_NEAR(seen.r, drawn.r, 12);
    EXPECT_NEAR(seen.g, drawn.g, 12);
    EXPECT_NEAR(seen.b, drawn.b, 12);
    EXPECT_EQ(seen.a, 255);
    std::filesystem::remove_all(dir);
}

TEST(SimRun, TheSameFileAndSeedPlayTheSameGame) {
    // The menu's glitter twinkles at a random pace; everything else follows the clock.
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "sim-seed-test";
    std::filesystem::remove_all(dir);
    // Plays one fixed scenario as far as the menu and beyond, and returns its state dump. It waits
    // until the game accepts touches before it taps, and the seed is the only thing in the
    // scenario that can change its course.
    auto play = [&](int seed, const char* name) {
        const std::string path = (dir / name).string();
        Result r =
            run("s.scn", "seed " + std::to_string(seed) +
                             "\nhost interstitial after 0.3\nlaunch\nuntil scene MainScreen\nuntil touch "
                             "true\ntap @playButton\nwait 3\ndump \"" +
                             path + "\"\n");
        EXPECT_EQ(r.code, 0) << r.out;
        std::ifstream f(path);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    const std::string first = play(5, "a.json"), again = play(5, "b.json"), other = play(6, "c.json");
    // Without a dump the first two strings would both be empty and so equal, and the next check
    // would prove nothing.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, again);
    // Another seed must show in the dump; otherwise the equality above could come from a dump that
    // holds nothing random.
    EXPECT_NE(first, other);
    std::filesystem::remove_all(dir);
}

// The command line: --shots says where pictures go, "-" reads the file from standard input, and
// a bad option or no file at all is refused.
TEST(SimRun, CommandLineTakesAShotsFolderAndStandardInput) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "sim-cli-test";
    std::filesystem::remove_all(dir);
    // Calls the runner's entry point in this process with the standard streams pointed at strings.
    // The old buffers go back before it returns, because the string streams die with the call. The
    // arguments are taken by value, so argv can point into strings that may be written to.
    auto main = [](std::vector<std::string> args, const std::string& input, std::string& out) {
        std::istringstream in(input);
        std::ostringstream printed, errors;
        std::streambuf* oldIn = std::cin.rdbuf(in.rdbuf());
        std::streambuf* oldOut = std::cout.rdbuf(printed.rdbuf());
        std::streambuf* oldErr = std::cerr.rdbuf(errors.rdbuf());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        const int code = sim::runnerMain(int(argv.size()), argv.data());
        std::cin.rdbuf(oldIn);
        std::cout.rdbuf(oldOut);
        std::cerr.rdbuf(oldErr);
        out = printed.str();
        return code;
    };
    std::string out;
    // The wait brings the clock to 0.1, so the check for 0.2 fails and the code is 1. In the
    // failure line the input goes by the name "-".
    EXPECT_EQ(main({"lumivale-sim", "--shots", dir.string(), "-"},
                   "render\nlaunch\nwait 0.1\nshot \"loading.png\"\nexpect time == 0.2\n", out),
              1);
    EXPECT_NE(out.find("-:5: expect time == 0.2 -- actual: 0.1\n"), std::string::npos) << out;
    EXPECT_EQ(lastLine(out), "0 passed, 1 failed");
    // The scenario gave a bare file name, so the picture belongs in the folder named by --shots.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "loading.png"));

    // No file at all, an option without its value, and an option the runner does not know.
    const std::vector<std::vector<std::string>> refused = {
        {"lumivale-sim"}, {"lumivale-sim", "--shots"}, {"lumivale-sim", "--no-such-option", "a.scn"}};
    for (const auto& args : refused)
        EXPECT_EQ(main(args, "", out), 2) << args.back();

    // A directory is no scenario: it cannot be read, rather than a file of nothing that passed.
    std::filesystem::create_directories(dir / "folder.scn");
    EXPECT_EQ(main({"lumivale-sim", (dir / "folder.scn").string()}, "", out), 2);
    EXPECT_NE(out.find("folder.scn: cannot read the file"), std::string::npos) << out;
    EXPECT_EQ(lastLine(out), "0 passed, 0 failed");
    std::filesystem::remove_all(dir);
}

// With the renderer on, Ctrl-C and SIGTERM end the runner as they end any program: the video
// library's own handlers, which would turn them into events nobody reads, are not installed.
TEST(SimRun, InterruptAndTerminateEndARunWithTheRenderer) {
    // Each signal is sent to a forked child, since a runner that dies as it should would take the
    // test program with it.
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        // Whatever is still buffered would be copied into the child by the fork and could be
        // printed a second time.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            ::close(pipeFds[0]);
            const std::filesystem::path file =
                std::filesystem::path(testing::TempDir()) / ("signal-" + std::to_string(::getpid()) + ".scn");
            // The unnamed stream closes at the end of this statement, so the file is complete
            // before the runner opens it. The long wait keeps the game running until the signal
            // arrives.
            std::ofstream(file) << "render\nlaunch\nframes 1\nprint background\nwait 20000\n";
            std::string a0 = "lumivale-sim", a1 = file.string();
            char* argv[] = {a0.data(), a1.data(), nullptr};
            // Ends the child at once if the runner ever returns, so it does not go on as a second
            // copy of the test program, running the remaining tests and exit handlers.
            std::_Exit(sim::runnerMain(2, argv));
        }
        ::close(pipeFds[1]);
        // Once the file has printed, the renderer is up; then the signal comes.
        std::string seen;
        char buf[256];
        // A pipe may hand the text over in pieces, so it is collected until the word is there. A
        // read of 0 means the child has closed its end, and the assertion after the loop then
        // shows what had come.
        while (seen.find("background") == std::string::npos) {
            const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
            if (n <= 0) break;
            seen.append(buf, size_t(n));
        }
        ASSERT_NE(seen.find("background"), std::string::npos) << seen;
        ::kill(child, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(pipeFds[0]);
        // The child must have been ended by the signal itself. A handler that caught it and exited
        // in good order would show as an exit code instead.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
            << (WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status)) : "another signal");
    }
}

// The host's callbacks come from a thread of the host's own, one job at a time, and each has run
// when the game's side goes on.
TEST(HostThread, RunsEachJobOnItsOwnThreadAndWaitsForIt) {
    // The counters are plain variables without a lock: run returns only after its job has
    // finished, so the test and the host's thread never touch them at the same time.
    sim::HostThread host;
    std::thread::id first, second;
    int runs = 0;
    host.run([&] {
        first = std::this_thread::get_id();
        ++runs;
    });
    EXPECT_EQ(runs, 1);
    host.run([&] {
        second = std::this_thread::get_id();
        ++runs;
    });
    EXPECT_EQ(runs, 2);
    // A runner that simply called the job in place would pass the counts above but fail here.
    EXPECT_NE(first, std::this_thread::get_id());
    EXPECT_EQ(first, second) << "one host thread for the whole run";
}

// The scripted host on its own: each answer comes when it is due, from the settings in force when
// the game asked.
class ScriptedHostTest : public testing::Test {
  protected:
    void SetUp() override {
        // ctest runs each case as its own process, side by side: each needs a folder of its own.
        dir = std::filesystem::path(testing::TempDir()) /
              (std::string("sim-host-test-") + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The store is one object for the whole process, so each test opens it on a file in its
        // own folder, and TearDown closes it before that folder goes.
        brio::Store::instance().open((dir / "store").string());
    }
    void TearDown() override {
        brio::Store::instance().close();
        std::filesystem::remove_all(dir);
    }
    void call(const char* method) { host.callStaticVoid(AppActivityClassName, method); }
    // A key never written reads as false, just like one stored as false.
    bool stored(const char* key) { return brio::Store::instance().getBool(key, false); }

    std::filesystem::path dir;
    // Declared before the host, which reads its time from this variable: a test sets it and then
    // calls, and the call is recorded with that time. runDue is given its own time and does not
    // move it.
    double clock = 0;
    sim::ScriptedHost host{clock};
};

TEST_F(ScriptedHostTest, AnswersComeWhenDueAndFollowTheSettingsOfTheirRequest) {
    // Asked at 1.0, the advertisement is due at 1.5 and the video at 3.0.
    clock = 1.0;
    host.settings.interstitialAfter = 0.5;
    host.settings.rewardedAfter = 2;
    call("requestNewInterstitial");
    call("requestNewRewardedVideo");
    // A change of settings is for later requests only.
    host.settings.interstitialAfter = -1;
    host.settings.rewardedAfter = -1;
    call("requestNewInterstitial");

    host.runDue(1.49);
    EXPECT_FALSE(stored("FullScreenAdStatus"));
    // A job is due at its exact time, not only after it.
    host.runDue(1.5);
    EXPECT_TRUE(stored("FullScreenAdStatus"));
    EXPECT_FALSE(stored("RewardedVideoAdStatus"));
    host.runDue(3.0);
    EXPECT_TRUE(stored("RewardedVideoAdStatus"));
    EXPECT_FALSE(host.hasPending());

    // Calls are recorded in the order they came, whether or not an answer follows, hence three
    // entries and two requests for the advertisement.
    ASSERT_EQ(host.calls().size(), 3u);
    EXPECT_EQ(host.calls()[1].method, "requestNewRewardedVideo");
    EXPECT_DOUBLE_EQ(host.calls()[1].time, 1.0);
    EXPECT_EQ(host.count(sim::hostMethodIndex("requestNewInterstitial")), 2);
}

// Each round shows a video at 10 that ends 4 s later, so 13.9 is too early and 14 is on time. With
// None the video never reports an end, and both keys stay unwritten.
TEST_F(ScriptedHostTest, VideoEndings) {
    struct Case {
        sim::VideoMode mode;
        bool completed, closed;
    };
    const Case cases[] = {
        {sim::VideoMode::Complete, true, true},
        {sim::VideoMode::Close, false, true},
        {sim::VideoMode::None, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // Each round begins with an empty store file. The keys written by the round before would
        // otherwise still read true.
        brio::Store::instance().close();
        std::filesystem::remove(dir / "store");
        brio::Store::instance().open((dir / "store").string());
        host.reset();
        clock = 10;
        host.settings.video = c.mode;
        host.settings.videoAfter = 4;
        call("ShowRewardedVideo");
        host.runDue(13.9);
        EXPECT_FALSE(stored("isVideoClosed"));
        host.runDue(14);
        EXPECT_EQ(stored("isVideoCompleted"), c.completed);
        EXPECT_EQ(stored("isVideoClosed"), c.closed);
    }
}

TEST_F(ScriptedHostTest, CallsToAnotherClassAreNotTheHostActivitys) {
    // A delay of 0 would make an answer due at once, so a request wrongly taken for the host's own
    // would be seen waiting in the queue.
    host.settings.interstitialAfter = 0;
    host.callStaticVoid("org/other/Activity", "requestNewInterstitial");
    EXPECT_TRUE(host.calls().empty());
    EXPECT_FALSE(host.hasPending());
}

} // namespace

// A scenario is often someone else's: what it writes stays in its own folder or the shots
// folder, whatever `..` and symlinks say, unless the runner is told --allow-paths. A line that
// would write elsewhere is named with FILE:LINE and the file does not run.
TEST(SimRun, WritesStayInTheScenariosFolderOrTheShotsFolder) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testing::TempDir()) / "sim-places-test";
    fs::remove_all(root);
    const fs::path scenarios = root / "scenarios", shots = root / "shots", outside = root / "elsewhere";
    for (const fs::path& d : {scenarios, shots, outside})
        fs::create_directories(d);
    fs::create_symlink(outside, shots / "link-out");
    const std::string file = (scenarios / "w.scn").string();
    struct Case {
        const char* what;
        std::string line;
        bool refused;
        fs::path made; // what the line writes when it runs ("" = nothing to look for)
    };
    const Case cases[] = {
        {"a dump up and out of the shots folder", "dump ../escape.json", true, {}},
        {"an absolute dump elsewhere", "dump \"" + (outside / "x.json").string() + "\"", true, {}},
        {"a shot through a symlink out of the folder", "shot link-out/p.png", true, {}},
        {"a persist into another folder", "persist \"" + (outside / "device").string() + "\"", true, {}},
        {"a dump in a new folder of the shots folder", "dump new/deeper/state.json", false,
         shots / "new" / "deeper" / "state.json"},
        {"a dump beside the scenario", "dump \"" + (scenarios / "beside.json").string() + "\"", false,
         scenarios / "beside.json"},
        {"a persist below the shots folder", "persist kept-device", false,
         shots / "kept-device" / "lumivale.store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool allow : {false, true}) {
            sim::RunnerOptions options;
            options.shotsDir = shots.string();
            options.allowPaths = allow;
            std::ostringstream out;
            sim::Runner runner(options, out);
            const bool before = c.line.rfind("persist", 0) == 0; // a persist comes before the launch
            const std::string text = before ? c.line + "\nlaunch\nexpect time == 0\n"
                                            : "launch\nexpect time == 0\n" + c.line + "\n";
            const int code = runner.run({{file, text, true}});
            if (c.refused && !allow) {
                EXPECT_EQ(code, 2) << out.str();
                EXPECT_NE(out.str().find(file + (before ? ":1: " : ":3: ") + c.line + " -- refused"),
                          std::string::npos)
                    << out.str();
                EXPECT_EQ(runner.passed(), 0) << "nothing of a refused file runs";
            } else {
                EXPECT_EQ(code, 0) << out.str();
                if (!c.made.empty()) {
                    EXPECT_TRUE(fs::exists(c.made)) << c.made;
                }
            }
        }
        EXPECT_TRUE(fs::is_empty(outside) || c.refused) << "nothing written outside before --allow-paths";
        fs::remove_all(outside);
        fs::create_directories(outside);
    }
    fs::remove_all(root);
}

// Files that are no scenario to run: each is refused with exit 2 and a reason, quickly, and
// never hangs on a pipe or reads a device for ever.
TEST(SimRun, ScenarioFilesAreRegularFilesOfASaneSizeWithSomethingToRun) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "sim-files-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "pipe.scn").c_str(), 0644), 0);
    std::ofstream(dir / "empty.scn").flush();
    std::ofstream(dir / "comments.scn") << "# nothing but a comment\n\n";
    {
        std::ofstream big(dir / "big.scn");
        big.seekp(sim::kMaxScenarioBytes + 1);
        big << '\n';
    }
    struct Case {
        std::string name;
        const char* words;
    };
    const Case cases[] = {
        {"/dev/zero", "not a regular file"},
        {(dir / "pipe.scn").string(), "not a regular file"},
        {(dir / "big.scn").string(), "more than a scenario may be"},
        {(dir / "missing.scn").string(), "No such file"},
        {(dir / "empty.scn").string(), "no lines to run"},
        {(dir / "comments.scn").string(), "no lines to run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ScenarioSource s;
        s.name = c.name;
        s.readable = sim::readScenario(c.name, s.text, s.why);
        EXPECT_LE(s.text.size(), size_t(sim::kMaxScenarioBytes));
        Result r = run({s});
        EXPECT_EQ(r.code, 2) << r.out;
        EXPECT_NE(r.out.find(c.words), std::string::npos) << r.out;
    }
    fs::remove_all(dir);
}

// A launch whose store cannot be written (its folder cannot be made: a file is in the way) fails
// its line, rather than a run that seems to keep a device's life and keeps nothing.
TEST(SimRun, APersistFolderThatCannotHoldTheStoreFailsTheLaunch) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "sim-unwritable-test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "a-file") << "in the way";
    Result r = run("u.scn", "persist \"" + (dir / "a-file" / "device").string() + "\"\nlaunch\n");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("u.scn:2: launch -- actual: the store cannot be written in"), std::string::npos)
        << r.out;
    std::filesystem::remove_all(dir);
}

TEST(SimRun, AnArtFolderThatIsNotThereIsRefused) {
    std::string arg0 = "lumivale-sim", art = "--art", dir = "/no/such/dir", file = "x.scn";
    std::vector<char*> argv = {arg0.data(), art.data(), dir.data(), file.data()};
    std::ostringstream errors;
    std::streambuf* oldErr = std::cerr.rdbuf(errors.rdbuf());
    const int code = sim::runnerMain(int(argv.size()), argv.data());
    std::cerr.rdbuf(oldErr);
    EXPECT_EQ(code, 2);
    EXPECT_NE(errors.str().find("--art /no/such/dir: no such folder"), std::string::npos) << errors.str();
}

// A fault that leaves a node at no number is exactly when a dump is read: it must still be JSON,
// which has no NaN nor infinity, so those are written as strings.
TEST(SimRun, TheDumpIsJsonWhenANodeIsAtNoNumber) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "sim-nan-test";
    fs::remove_all(dir);
    sim::RunnerOptions options;
    options.shotsDir = dir.string();
    bool planted = false;
    options.checkAfterLine = [&planted]() -> std::string {
        brio::Scene* scene = brio::Director::instance().runningScene();
        if (planted || !scene) return {};
        planted = true;
        auto n = brio::Node::create();
        n->setPosition({std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()});
        n->setRotation(-std::numeric_limits<float>::infinity());
        scene->addChild(n, 0, "lost");
        return {};
    };
    std::ostringstream out;
    sim::Runner runner(options, out);
    ASSERT_EQ(runner.run({{(dir / "n.scn").string(), "launch\nframes 1\ndump state.json\n", true}}), 0)
        << out.str();
    std::ifstream f(dir / "state.json");
    const std::string json((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(
        json.find("\"name\":\"lost\",\"class\":\"Node\",\"image\":\"\",\"x\":\"NaN\",\"y\":\"Infinity\""),
        std::string::npos)
        << json.substr(json.find("lost") == std::string::npos ? 0 : json.find("lost") - 20, 400);
    EXPECT_NE(json.find("\"rotation\":\"-Infinity\""), std::string::npos);
    for (const char* bare : {":nan", ":inf", ":-nan", ":-inf", ",nan", "[nan"})
        EXPECT_EQ(json.find(bare), std::string::npos) << bare;
    fs::remove_all(dir);
}
