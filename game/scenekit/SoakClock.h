// The clock of a timed wait (the nails soaking, the hot stones warming): it waits off the left
// edge, springs in, its hand turns once round, it goes back out and the wait is over. The scene
// holds one; its sprites carry the scene's member names `clock` and `clockHand`.
#pragma once

#include "scenekit/Helpers.h"

#include <functional>

struct SoakClockLayout {
    LPPoint away{brio::Vec2{}};   // where it waits, off the left edge (parent space)
    LPPoint shown{brio::Vec2{}};  // where it stands while the hand turns
    LPPoint exitBy{brio::Vec2{}}; // how far it moves to go back out
    int z = 4;
    float wait = 1.7f;         // from start() until it comes in
    float comeIn = 1.0f;       // the spring in ...
    float springPeriod = 1.0f; // ... and its period
    float turn = 6.0f;         // the hand's one turn
    float goOut = 1.0f;
};

class SoakClock {
  public:
    void create(brio::Node* parent, const SoakClockLayout& layout);
    // Runs the wait; `done` is called when the clock has gone back out.
    void start(std::function<void()> done);

    brio::Sprite* clock = nullptr;
    brio::Sprite* clockHand = nullptr;

  private:
    SoakClockLayout layout_;
};
