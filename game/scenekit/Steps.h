// The steps of a level that runs in a fixed order: the current step, the tools each step offers
// in the panel, and the end of a step (the small sparkle, the tool in the hand back in the panel
// by the level's own put-back, a hold of input, and the next step's panel after its delay). A
// scene holds one and exposes `step` under its name for it (`step`, `panelStep`).
//
// A step ends once: while the next step's panel is still to come, a second finish (a tool of the
// finished step taken again in that moment and doing its part once more) changes nothing.
#pragma once

#include "scenekit/ToolPanel.h"

#include <functional>
#include <vector>

class SceneBase;

// What the panel offers in one step.
struct StepOffer {
    std::vector<ShownItem> items;
    std::vector<int> extras;
};

// How a step ends.
struct StepEnd {
    bool sparkle = true; // the small sparkle at the screen centre
    bool putBack = true; // the tool in the hand goes home
    float hold = 0;      // then input is held off this long (0: no extra hold)
    float delay = 1.0f;  // the step number moves on at once, the panel is rebuilt this much later
};

class Steps {
  public:
    // `rebuild` is the scene's own panel rebuild (it calls offer() and resets what it owns);
    // `putBack` the scene's put-back of the tool in the hand (without one, the panel's).
    void attach(SceneBase& scene, ToolPanel& panel, std::vector<StepOffer> offers,
                std::function<void()> rebuild, std::function<void()> putBack = {});

    // Shows the tools of the current step.
    void offer();
    // Ends the current step as `end` says, unless it has ended and its next panel is to come.
    void finish(const StepEnd& end);

    int step = 0;

  private:
    void rebuild();

    SceneBase* scene_ = nullptr;
    ToolPanel* panel_ = nullptr;
    std::vector<StepOffer> offers_;
    std::function<void()> rebuild_, putBack_;
    bool ending_ = false; // finished; the next step's panel is still to come
};
