// The gauge of a tool that works by being held over her face for a while (the steamer, the
// powders): it stands beside the tool and fills while the hold counts, empties when the tool
// leaves her face, and ends with a star over the tool when the hold is complete. Its sprites are
// the scene's `holdGauge`, `holdBar` and `holdDone`.
#pragma once

#include "scenekit/Helpers.h"

#include <brio/node.h>
#include <brio/progress.h>

class HoldGauge {
  public:
    void create(brio::Node* layer, int z);

    // The hold starts to count: the gauge stands beside `tool` and fills from empty over `seconds`.
    void fill(const brio::Sprite& tool, float seconds);
    // The tool moved while the hold counts: the gauge goes with it.
    void follow(const brio::Sprite& tool);
    // The tool left her face (or her hand): the gauge empties and goes.
    void drop();
    // The hold is complete: the gauge full, a star pops over the tool, then both go.
    void complete(const brio::Sprite& tool);

    brio::Sprite* holdGauge = nullptr;
    brio::ProgressBar* holdBar = nullptr;
    brio::Sprite* holdDone = nullptr;

  private:
    bool filling_ = false;
};
