// A chain of washing tools in a level's panel: a first tool (the soap, a cream or mask brush) over
// the checkpoints, then the shower that rinses them, then the towel that dries them. Each tool of
// the chain is usable in turn: when one has done its part the sound stops, a small sparkle
// bursts, the tool goes home, input rests for a second, and 0.6 s later the tool dims and the
// next one lights up. When the towel has dried the last drop the chain is done and the level
// goes on as it likes (the next step, the page again).
//
// A level describes each of its chains with one WashChainRow in a table, holds one WashChain and
// calls it from its touch handlers:
//   - taken(row, tool, at)       when a tool of the chain is taken (the shower starts its water);
//   - moved(row, tool, at, area) on every move of the finger with a tool of the chain in the hand;
//     it returns the link that this move completed, so that the level can add its own end to it.
//     At the towel's end (WashLink::Towel) the chain only stops the sound and hides what is
//     wiped: the sparkle, the put-back and what comes next are the level's (Steps::finish);
//   - released()                 from the level's put-back (the water stops).
//
// What is rinsed and what is wiped are parts of the level (the cream, the mask, the dust), named
// in the row by numbers the level gives; the level's `parts` function hands over their sprites.
// Each drop rinses a little off the first sprite of the rinsed part; at the shower's end every
// sprite of it hides. The towel fades every sprite of the wiped part by wipeStep a drop.
#pragma once

#include "scenekit/Checkpoints.h"
#include "scenekit/SoundThrottle.h"
#include "scenekit/ToolPanel.h"
#include "scenekit/Washing.h"

#include <functional>
#include <span>
#include <vector>

class SceneBase;

// What the first tool of a chain does to the checkpoints.
enum class FirstTool {
    Lather, // raises a bubble on each checkpoint its image covers (the soap)
    Rub,    // marks each checkpoint the level's stroke reaches (a brush over a scrub canvas)
};

// No part of the level: nothing is rinsed or wiped.
inline constexpr int kNoPart = -1;

struct WashChainRow {
    int first = kNoTool, shower = kNoTool, towel = kNoTool; // tool numbers of the panel
    FirstTool how = FirstTool::Lather;
    const char* rubSound = "cream put.mp3"; // the first tool's rub ...
    float rubEvery = rubInterval::kSoap;    // ... and its interval
    int rinses = kNoPart;                   // the shower fades it drop by drop and hides it when done
    int wipes = kNoPart;                    // the towel fades it by wipeStep a drop and hides it when done
    int wipeStep = 0;
    const char* towelSound = "towel RUB.mp3";
    float towelEvery = rubInterval::kTowel;
    // While the shower moves its sound starts again this often (0: it loops from the take on).
    float showerSoundEvery = 0;
};

// Which link of the chain a move completed.
enum class WashLink { None, First, Shower, Towel };

// The table's row whose chain holds `tool`, or null.
const WashChainRow* chainOf(std::span<const WashChainRow> rows, int tool);

class WashChain {
  public:
    // The level's sprites of a part (what a row's `rinses` or `wipes` names).
    using Parts = std::function<std::vector<brio::Sprite*>(int part)>;

    // `putBack` is the level's own put-back of the tool in the hand (it calls released()).
    void attach(SceneBase& scene, ToolPanel& panel, Checkpoints& checkpoints, SoundThrottle& sounds,
                WaterSpray& spray, std::function<void()> putBack, Parts parts = {});

    // A tool was taken; at is the tool image's position.
    void taken(const WashChainRow& row, int tool, brio::Vec2 at);
    // The tool in the hand moved to `at` (its image's position); `area` is what the first tool
    // covers now (its image's box for the soap, the stroke's stamp for a brush).
    WashLink moved(const WashChainRow& row, int tool, brio::Vec2 at, const brio::Rect& area);
    // The tool went home (from the level's put-back).
    void released();
    // Ends the first or the shower's link by hand (a level with a rinse of its own rule).
    void handOver(const WashChainRow& row, WashLink done);

    // Input rests this long after a link; the next tool lights up this much later.
    static constexpr float kRest = 1.0f, kHandOverDelay = 0.6f;

  private:
    std::vector<brio::Sprite*> partSprites(int part) const;

    SceneBase* scene_ = nullptr;
    ToolPanel* panel_ = nullptr;
    Checkpoints* checkpoints_ = nullptr;
    SoundThrottle* sounds_ = nullptr;
    WaterSpray* spray_ = nullptr;
    std::function<void()> putBack_;
    Parts parts_;
};
