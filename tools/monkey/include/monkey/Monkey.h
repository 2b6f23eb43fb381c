// The monkey: seeded random touches, drags, back keys, backgrounds, foregrounds and host
// callbacks over every screen the game has, written as scenario files and played by the scenario
// runner, with the game's invariants checked after every frame and every line. A failure is
// reported with its seed and the scenario file that replays it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace monkey {

struct Options {
    uint32_t seed = 1;
    long events = 10000;      // input events in all, over as many files as it takes
    int eventsPerFile = 250;  // each file is a fresh game (a device's first launch)
    std::string outDir = "."; // where a failing file is written
    std::vector<std::string> artDirs;
    // A folder of hostile files (one of each kind a user's art folder may hold) searched first.
    bool hostileArt = true;
};

// A screen the router makes: its scene id and the class of its layer.
struct Screen {
    int id;
    std::string className;
};

// Every screen the router makes, one id per class, found by asking it for ids 0 to 99 in a
// launched game: a level that lands in the router is covered without a change here.
std::vector<Screen> discoverScreens(const std::vector<std::string>& artDirs);

// The text of file `index` of a run: the same seed and index give the same file.
std::string generateFile(uint32_t seed, int index, int events, const std::vector<Screen>& screens,
                         long* eventsWritten = nullptr);

// What is wrong with the running game now ("" when nothing): more than one scene on the stack
// unless the video screen is on top; the store file unreadable or damaged; a node at a position,
// scale or rotation that is no number or far out of any screen; an item seen unlocked since the
// game launched that is locked again.
std::string frameInvariant();
std::string lineInvariant();
// Forgets the items seen unlocked: a new file's game.
void resetUnlockWatch();

// Runs the whole monkey; prints a summary (or the failure, its seed and its replay file) to out.
// Returns 0 when nothing failed.
int run(const Options& options, std::ostream& out);
// Replays one file with the invariants checked. Returns the runner's exit status.
int replay(const std::string& file, const std::vector<std::string>& artDirs, std::ostream& out);

int monkeyMain(int argc, char** argv);

} // namespace monkey
