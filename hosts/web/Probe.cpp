// What the browser test reads through the page: the running screen, whether a touch would reach
// it, a node's place on the canvas, a screen's member, a stored flag.
#include "core/Globals.h"
#include "scenekit/SceneBase.h"

#include "brio/director.h"
#include "brio/store.h"

#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Between two frames the director's running scene is the one on top (the pushed video screen too).
SceneBase* runningScreen() {
    brio::Scene* s = brio::Director::instance().runningScene();
    if (!s) return nullptr;
    for (brio::Node* c : s->children())
        if (auto* l = dynamic_cast<SceneBase*>(c)) return l;
    return nullptr;
}

const brio::Node* find(const brio::Node* n, const std::string& name) {
    if (n->name() == name) return n;
    for (const brio::Node* c : n->children())
        if (const brio::Node* f = find(c, name)) return f;
    return nullptr;
}

std::string gAnswer; // what the last probe returned, until the next

} // namespace

extern "C" {

// {"scene":"MainScreen","touch":true,"paused":false,"frames":123,"level":1}
EMSCRIPTEN_KEEPALIVE const char* lumivale_web_state() {
    auto& d = brio::Director::instance();
    SceneBase* screen = runningScreen();
    const bool touch = screen && screen->touchListener && d.events().isEnabled() &&
                       d.events().wouldReceiveTouch(screen->touchListener.get());
    gAnswer = std::string("{\"scene\":\"") + (screen ? screen->className() : "") +
              "\",\"touch\":" + (touch ? "true" : "false") +
              ",\"paused\":" + (d.isPaused() ? "true" : "false") +
              ",\"frames\":" + std::to_string(d.frames()) + ",\"level\":" + std::to_string(whichLevel) + "}";
    return gAnswer.c_str();
}

// The node of that name in the topmost screen: its centre in canvas pixels (top-left origin),
// its box's size on the canvas, tag, opacity and scale; "null" when there is none.
EMSCRIPTEN_KEEPALIVE const char* lumivale_web_node(const char* name) {
    brio::Scene* s = brio::Director::instance().runningScene();
    const brio::Node* n = s && name ? find(s, name) : nullptr;
    brio::View* view = brio::Director::instance().view();
    if (!n || !view) return "null";
    const brio::Rect box = n->worldBoundingBox();
    const brio::Vec2 c = view->designToView(box.center());
    // The box's size on the canvas, so that a test can see a circle drawn round (or squashed).
    const brio::Vec2 lo = view->designToView({box.origin.x, box.origin.y});
    const brio::Vec2 hi = view->designToView({box.origin.x + box.size.width, box.origin.y + box.size.height});
    char buf[320];
    std::snprintf(buf, sizeof buf,
                  "{\"x\":%.2f,\"y\":%.2f,\"w\":%.2f,\"h\":%.2f,\"tag\":%d,\"opacity\":%d,\"scaleX\":%.4f,"
                  "\"visible\":%s}",
                  double(c.x), double(c.y), double(std::fabs(hi.x - lo.x)), double(std::fabs(hi.y - lo.y)),
                  n->tag(), int(n->opacity()), double(n->scaleX()), n->isVisible() ? "true" : "false");
    gAnswer = buf;
    return gAnswer.c_str();
}

// A named member of the topmost screen (as a scenario's `member` check reads it) as a number;
// NaN when the screen has no such member.
EMSCRIPTEN_KEEPALIVE double lumivale_web_member(const char* name) {
    SceneBase* screen = runningScreen();
    const NamedValue* m = screen && name ? screen->member(name) : nullptr;
    return m ? m->number() : std::nan("");
}

// A stored flag: 1 true, 0 false, -1 absent.
EMSCRIPTEN_KEEPALIVE int lumivale_web_stored_bool(const char* key) {
    auto& store = brio::Store::instance();
    if (!key || !store.has(key)) return -1;
    return store.getBool(key) ? 1 : 0;
}
}
