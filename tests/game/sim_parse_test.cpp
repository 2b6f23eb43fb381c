// The scenario runner's contract at its edges: files it must refuse before running anything, the
// exit codes and the failure lines, and a store that outlives one file when the files share a
// writable directory.
#include "sim/Runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

// What one run gives back: the exit code and all the text the runner printed, copied out so that
// both outlive the runner.
struct Result {
    // 0 when every check held, 1 when a check failed, 2 when a file was refused or could not be
    // read, even if the other files passed.
    int code;
    std::string out;
};

// Takes all the files in one call to one runner, in the order given, so tests can look at what one
// file leaves for the next and at totals over several.
Result run(std::vector<sim::ScenarioSource> files) {
    sim::RunnerOptions options;
    options.defaultArtDir = LUMIVALE_DEFAULT_ART_DIR;
    options.shotsDir = testing::TempDir();
    // Declared before the runner, which writes to this stream and so must not outlive it.
    std::ostringstream out;
    sim::Runner runner(options, out);
    int code = runner.run(files);
    return {code, out.str()};
}

// Shorthand for a single file. The true marks the text as read; false stands for a file that could
// not be read.
Result run(const std::string& name, const std::string& text) { return run({{name, text, true}}); }

// The last line of the output, where the pass and fail totals stand. Trailing newlines go first,
// or the search for the last newline would find the final one and leave nothing: "a\nb\n" gives
// "b". Text without a newline comes back whole, and empty text stays empty.
std::string lastLine(const std::string& out) {
    std::string s = out;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

struct Malformed {
    const char* text;
    // Counted from 1, with comments and blank lines included: the case that opens with a comment
    // and an empty line has its bad line at 3.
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
};

// Each text goes through a run of its own, so one refusal cannot hide another.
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
        // The totals are printed even after a refusal, and the checks in the refused file count
        // neither as passed nor as failed.
        EXPECT_EQ(lastLine(r.out), "0 passed, 0 failed");
    }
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

TEST(SimParse, UnreadableFileAndBadFileDoNotStopTheOthers) {
    Result r = run({{"missing.scn", "", false},
                    {"bad.scn", "launch\nexplode\n", true},
                    {"good.scn", "launch\nframes 1\nexpect depth == 1\n", true}});
    // One refused or unreadable file is enough for 2, although the good file passes.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("missing.scn: cannot read"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bad.scn:2: unknown command 'explode'"), std::string::npos) << r.out;
    // Only the good file's single check is counted; the two other files add nothing to the
    // failures.
    EXPECT_EQ(lastLine(r.out), "1 passed, 0 failed");
}

// A failed check does not end the file: the lines after it still run, and each failure repeats its
// source line followed by what was found.
TEST(SimRun, FailuresNameTheLineAndWhatWasFound) {
    Result r = run("f.scn", "launch\nframes 1\nexpect depth == 3\nexpect depth == 1\n"
                            "expect node nobody x == 1\nuntil member sceneId == 55 timeout 0.5\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("f.scn:3: expect depth == 3 -- actual: 1\n"), std::string::npos) << r.out;
    // A node that is not there fails the check when it runs; it is no reason to refuse the file.
    EXPECT_NE(r.out.find("f.scn:5: expect node nobody x == 1 -- actual: no node nobody\n"), std::string::npos)
        << r.out;
    // An until that runs out of time also reports the last value and how long it waited.
    EXPECT_NE(r.out.find("f.scn:6: until member sceneId == 55 timeout 0.5 -- actual: 0 (after 0.5 s)\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(lastLine(r.out), "1 passed, 3 failed");
}

TEST(SimRun, UntilAdvancesExactlyToTheFirstFrameThatHolds) {
    // 0.5 s is 30 frames: the first frame at which the time check holds.
    Result r = run("u.scn", "launch\nuntil time >= 0.5\nexpect time == 0.5\nwait 0.1\nexpect time == 0.6\n");
    EXPECT_EQ(r.code, 0) << r.out;
    // The until and the two expects. One frame too many would put the time near 0.517 and fail the
    // first expect; the wait of 0.1 s adds 6 frames, which makes 36, or 0.6 s.
    EXPECT_EQ(lastLine(r.out), "3 passed, 0 failed");
}

// The relaunch separates three lifetimes: the global falls back to false, AdScaleRatio reads 1
// again although 2.5 was stored, and FullScreenAdStatus keeps its value.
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

TEST(SimRun, PersistedDirectoryCarriesTheStoreToTheNextFile) {
    std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "sim-persist-test";
    // A run that broke off earlier may have left its store here, and its values could make the
    // checks pass or fail wrongly. Removing a directory that does not exist is no error.
    std::filesystem::remove_all(dir);
    // Put in front of the first two scripts only. The third has no such line and so must find
    // neither value.
    const std::string persist = "persist \"" + dir.string() + "\"\n";
    Result r = run({{"first.scn", persist + "launch\nframes 1\ncallback callCheckFullScreenAdStatus\n", true},
                    {"second.scn",
                     persist + "store Extra int 4\nlaunch\nexpect store FullScreenAdStatus == true\n"
                               "expect store isFirstLoad == true\nexpect store Extra == 4\n",
                     true},
                    {"third.scn", "launch\nexpect store Extra absent\nexpect store FullScreenAdStatus absent\n", true}});
    EXPECT_EQ(r.code, 0) << r.out;
    // Three checks from the second file and two from the third; the first only writes.
    EXPECT_EQ(lastLine(r.out), "5 passed, 0 failed") << r.out;
    // Reached even when the expectations above fail, since EXPECT does not leave the test.
    std::filesystem::remove_all(dir);
}

} // namespace
