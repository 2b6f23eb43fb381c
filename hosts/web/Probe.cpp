// What the browser test reads and does through the page: the running screen, whether a touch
// would reach it, a node's place on the canvas, a stored flag, and a small screen with one
// lockable item (the levels built so far have no locked tools) to watch a rewarded video for.
#include "app/Globals.h"
#include "scenekit/Helpers.h"
#include "scenekit/ToolLocks.h"

#include "brio/director.h"
#include "brio/store.h"

#include <emscripten.h>

#include <cstdio>
#include <string>

namespace {

// A panel of two items; the second is lock 1 of the hand spa, the store's real key, so what the
// video frees is what the hand spa will find.
class WebLockProbe : public LockableScene<WebLockProbe> {
  public:
    WebLockProbe()
        : LockableScene({.level = 0, .touchDelay = 0.1f, .touchScope = TouchScope::Listener},
                        {.keyFormat = "HandSpa_%d", .lockedItems = {1}}) {}
    const char* className() const override { return "WebLockProbe"; }

    bool init() override {
        if (!initScene()) return false;
        addBackground("PhotoShootBkg3.png");
        const brio::Vec2 c = screenCenter();
        for (int i = 0; i < 2; ++i) {
            brio::Sprite* item =
                named(createSprite(this, "Level3.png", {c.x + (i ? 170.f : -170.f), c.y}, 1, 0.4f, 0.4f),
                      memberName("panelItems", i));
            if (int n = getToolNo(0, i)) addToolLock(item, n);
        }
        scheduleTouchRegister();
        return true;
    }

    bool onTouchesBegan(brio::Touch*, brio::Event*) override {
        for (brio::Node* c : children()) {
            if (c->name().rfind("panelItems", 0) != 0 || !c->boundingBox().contains(touchPoint)) continue;
            const int i = c->name() == memberName("panelItems", 1) ? 1 : 0;
            TapItem();
            if (offerVideoForLock(getToolNo(0, i))) return false;
            ++used;
            return true;
        }
        return true;
    }

    int used = 0;
};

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
// tag, opacity and scale; "null" when there is none.
EMSCRIPTEN_KEEPALIVE const char* lumivale_web_node(const char* name) {
    brio::Scene* s = brio::Director::instance().runningScene();
    const brio::Node* n = s && name ? find(s, name) : nullptr;
    brio::View* view = brio::Director::instance().view();
    if (!n || !view) return "null";
    const brio::Vec2 c = view->designToView(n->worldBoundingBox().center());
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "{\"x\":%.2f,\"y\":%.2f,\"tag\":%d,\"opacity\":%d,\"scaleX\":%.4f,\"visible\":%s}",
                  double(c.x), double(c.y), n->tag(), int(n->opacity()), double(n->scaleX()),
                  n->isVisible() ? "true" : "false");
    gAnswer = buf;
    return gAnswer.c_str();
}

// A stored flag: 1 true, 0 false, -1 absent.
EMSCRIPTEN_KEEPALIVE int lumivale_web_stored_bool(const char* key) {
    auto& store = brio::Store::instance();
    if (!key || !store.has(key)) return -1;
    return store.getBool(key) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void lumivale_web_show_lock_probe() {
    brio::Director::instance().replaceScene(WebLockProbe::createScene());
}
}
