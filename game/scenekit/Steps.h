// The steps of a level that runs in a fixed order: the current step, the tools each step offers
// in the panel, and the end of a step (the small sparkle, the tool back in the panel, a hold of
// input, and the next step's panel after its delay). A scene holds one and exposes `step` under
// its name for it (`step`, `panelStep`).
#pragma once

#include "scenekit/ToolPanel.h"

#include <functional>
#include <span>
#include <vector>

class SceneBase;

// What the panel offers in one step.
struct StepOffer {
    std::vector<ShownItem> items;
    std::vector<int> extras;
};

// How a step (or one tool of a step's chain) ends.
struct StepEnd {
    bool sparkle = true;         // the small sparkle at the screen centre
    bool putBack = true;         // the tool in the hand goes home
    PutBack how{};               // ... this way
    float hold = 0;              // then input is held off this long (0: no extra hold)
    bool advance = true;         // the step number goes up at once ...
    float delay = 1.0f;          // ... and the panel is rebuilt this much later (0: at once)
    brio::Node* timer = nullptr; // who runs the delay (default: the scene layer)
};

class Steps {
  public:
    // `rebuild` is the scene's own panel rebuild (it calls offer() and resets what it owns).
    void attach(SceneBase& scene, ToolPanel& panel, std::vector<StepOffer> offers,
                std::function<void()> rebuild);

    // Shows the tools of the current step.
    void offer();
    // Ends the current step as `end` says.
    void finish(const StepEnd& end);
    // Whether the step is the last one of the table.
    bool isLast() const { return step + 1 >= int(offers_.size()); }

    int step = 0;

  private:
    SceneBase* scene_ = nullptr;
    ToolPanel* panel_ = nullptr;
    std::vector<StepOffer> offers_;
    std::function<void()> rebuild_;
};
