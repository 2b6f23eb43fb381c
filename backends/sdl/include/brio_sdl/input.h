// Desktop input without SDL types: the mouse as the single finger, the keys the game knows, and
// the host's first look at both (a desktop host puts its dialogs above the game this way).
#pragma once

#include "brio/base.h"
#include "brio/event.h"

#include <cstdint>
#include <functional>

namespace brio {

// The engine's key for an SDL keycode (an SDL_Keycode): Escape, Backspace and the phone's back
// button are all the back key, F3 the stats key.
KeyCode keyForSdlKeycode(int32_t sdlKeycode);

class InputRouter {
  public:
    // Asked before the game. Returning true takes the event: when a touch's Began is taken, its
    // moves and its end go to the filter as well and never reach the game; a touch the game got
    // stays the game's to the end.
    std::function<bool(EventDispatcher::Phase phase, Vec2 viewPoint)> touchFilter;
    std::function<bool(KeyCode key, bool pressed)> keyFilter;
    // Told of every event that reaches the game, as it goes (a recorder of the play listens).
    std::function<void(EventDispatcher::Phase phase, Vec2 viewPoint)> onGameTouch;
    std::function<void(KeyCode key, bool pressed)> onGameKey;

    // Window points are scaled to view pixels when the window is shown at another size than the
    // frame (a resized window).
    void setWindowSize(Size window, Size frame);
    Vec2 toView(Vec2 windowPoint) const;

    // The left mouse button and the motion while it is held.
    void mouseDown(Vec2 windowPoint);
    void mouseMove(Vec2 windowPoint); // ignored while no button is held
    void mouseUp(Vec2 windowPoint);
    void cancelTouch(); // the window lost the mouse (minimised): a held finger is cancelled
    void key(KeyCode key, bool pressed);
    bool fingerDown() const { return down_; }

  private:
    void send(EventDispatcher::Phase phase, Vec2 viewPoint);
    Size window_{1, 1}, frame_{1, 1};
    Vec2 last_;
    bool down_ = false;
    bool hostOwnsTouch_ = false;
};

} // namespace brio
