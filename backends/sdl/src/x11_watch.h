// A window destroyed from outside (a window manager's kill, xdotool windowclose) shows itself
// only as X errors on the next requests that name it. Xlib's default answer ends the process on
// the spot, from inside a request, while the game's threads still run; here such an error marks
// the window lost, and the run loop ends as if the window had been closed. Kept apart from the
// platform because Xlib's macros (None, Bool) collide with ordinary names.
#pragma once

struct SDL_Window;

namespace brio::x11 {

// Watches the window's errors when SDL runs it on X11; does nothing otherwise.
void watchWindow(SDL_Window* window);
// After the window is destroyed: the server's answers to the last requests are read while the
// watch still stands (X errors arrive late, at the next read, which SDL's own closing does).
void settle();
// An error named the window since the watch began.
bool windowLost();
// The connection to the X server is gone: `handler` finishes what must be whole, then the
// process ends with status 0 (Xlib allows no return from there).
void setDisplayLostHandler(void (*handler)());

} // namespace brio::x11
