// The mouse as the single finger, and the host's first look at input.
#include "brio_sdl/input.h"

#include "brio/director.h"

namespace brio {

void InputRouter::setWindowSize(Size window, Size frame) {
    if (window.width > 0 && window.height > 0) window_ = window;
    if (frame.width > 0 && frame.height > 0) frame_ = frame;
}

Vec2 InputRouter::toView(Vec2 p) const {
    return {p.x * frame_.width / window_.width, p.y * frame_.height / window_.height};
}

void InputRouter::send(EventDispatcher::Phase phase, Vec2 viewPoint) {
    last_ = viewPoint;
    const bool began = phase == EventDispatcher::Phase::Began;
    if (began)
        hostOwnsTouch_ = touchFilter && touchFilter(phase, viewPoint);
    else if (hostOwnsTouch_ && touchFilter)
        touchFilter(phase, viewPoint);
    if (!hostOwnsTouch_) {
        if (onGameTouch) onGameTouch(phase, viewPoint);
        Director::instance().events().dispatchTouch(phase, viewPoint);
    }
    if (!began && phase != EventDispatcher::Phase::Moved) hostOwnsTouch_ = false;
}

void InputRouter::mouseDown(Vec2 windowPoint) {
    // A second press without a release in between (the release went to another window) ends
    // the first touch before the new one begins.
    if (down_) send(EventDispatcher::Phase::Ended, toView(windowPoint));
    down_ = true;
    send(EventDispatcher::Phase::Began, toView(windowPoint));
}

void InputRouter::mouseMove(Vec2 windowPoint) {
    if (down_) send(EventDispatcher::Phase::Moved, toView(windowPoint));
}

void InputRouter::mouseUp(Vec2 windowPoint) {
    if (!down_) return;
    down_ = false;
    send(EventDispatcher::Phase::Ended, toView(windowPoint));
}

void InputRouter::cancelTouch() {
    if (!down_) return;
    down_ = false;
    send(EventDispatcher::Phase::Cancelled, last_);
}

void InputRouter::key(KeyCode k, bool pressed) {
    if (k == KeyCode::Unknown) return;
    if (keyFilter && keyFilter(k, pressed)) return;
    if (onGameKey) onGameKey(k, pressed);
    Director::instance().events().dispatchKey(k, pressed);
}

} // namespace brio
