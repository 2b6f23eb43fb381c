/*
 * Turns Xlib's process-wide error callbacks into a flag to poll: watchWindow clears it and
 * installs the handlers, onError sets it, and settle flushes out late errors before forgetting the
 * display.
 */
#include "x11_watch.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <SDL_syswm.h>

namespace brio::x11 {

namespace {

std::atomic<bool> gLost{false};
void (*gDisplayLost)() = nullptr;

#if BRIO_HAVE_X11
XErrorHandler gSdlHandler = nullptr;
Display* gDisplay = nullptr;

int onError(Display* display, XErrorEvent* e) {
    // Once the window is gone, every later request about it (GLX's included) fails too.
    if (e->error_code == BadWindow || e->error_code == BadDrawable || gLost.load()) {
        gLost = true;
        return 0;
    }
    return gSdlHandler ? gSdlHandler(display, e) : 0;
}

int onIOError(Display*) {
    if (gDisplayLost) gDisplayLost();
    // Skips atexit handlers and static destructors, so none of them runs against the dead
    // connection.
    std::_Exit(0);
}
#endif

} // namespace

void watchWindow(SDL_Window* window) {
    gLost = false;
#if BRIO_HAVE_X11
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo fails unless the caller has filled in the version.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    gDisplay = info.info.x11.display;
    const XErrorHandler previous = XSetErrorHandler(onError);
    // On a second watch Xlib hands back onError itself; storing that would make onError call
    // itself without end.
    if (previous != onError) gSdlHandler = previous;
    XSetIOErrorHandler(onIOError);
#else
    (void)window;
#endif
}

void settle() {
#if BRIO_HAVE_X11
    if (gDisplay) XSync(gDisplay, False);
    // A repeated settle then does nothing, rather than syncing a display that SDL may have closed.
    gDisplay = nullptr;
#endif
}

bool windowLost() {
    return gLost.load();
}

void setDisplayLostHandler(void (*handler)()) {
    gDisplayLost = handler;
}

} // namespace brio::x11
