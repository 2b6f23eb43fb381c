/*
 * Delivers touches and key presses to listeners that are each tied to a scene node, the node drawn
 * on top being asked first. The dispatcher holds references to its registered listeners, and for
 * every new touch or key it ranks the active ones by walking the running scene in drawing order. A
 * touch has to start with Began, where handlers may claim it; later phases go to the claimers
 * alone, without a new ranking. Handlers may change registrations while they run, so dispatch
 * works on copies that hold references and asks again whether a listener is active before calling
 * it.
 */
#include "brio/event.h"

#include "brio/director.h"
#include "core_internal.h"

#include <algorithm>
#include <unordered_map>

namespace brio {

// ---- Touch -------------------------------------------------------------------------------------

namespace {
// Converted at each call with the view's present frame and policy, so a touch stores view points
// only. Without a view the point passes through unchanged.
Vec2 toDesign(Vec2 viewPoint) {
    const View* v = Director::instance().view();
    return v ? v->viewToDesign(viewPoint) : viewPoint;
}
} // namespace

Vec2 Touch::location() const {
    return toDesign(locationInView);
}
Vec2 Touch::previousLocation() const {
    return toDesign(previousInView);
}
Vec2 Touch::startLocation() const {
    return toDesign(startInView);
}

// ---- EventDispatcher ---------------------------------------------------------------------------

EventDispatcher::~EventDispatcher() {
    // A listener can outlive the dispatcher if someone else holds it; clearing both fields leaves
    // it unregistered and without a stale node pointer.
    for (const auto& l : listeners_) {
        l->registered_ = false;
        l->node_ = nullptr;
    }
}

void EventDispatcher::addListener(EventListener* l, Node* node) {
    if (!l) return;
    if (!node) {
        log(LogLevel::Warn, "events", "addListener: a listener needs a node; not added");
        return;
    }
    if (l->registered_) {
        log(LogLevel::Warn, "events", "addListener: the listener is already registered; not added again");
        return;
    }
    l->node_ = node;
    l->registered_ = true;
    listeners_.emplace_back(l);
}

void EventDispatcher::removeListener(EventListener* l) {
    if (!l || !l->registered_) return;
    // Cleared before the erase, which may drop the last reference and destroy the listener.
    l->registered_ = false;
    l->node_ = nullptr;
    // Erasing releases it; a dispatch in progress holds its own reference.
    std::erase_if(listeners_, [l](const Ptr<EventListener>& p) { return p.get() == l; });
}

void EventDispatcher::removeListenersFor(Node* node) {
    if (!node) return;
    bool any = false;
    for (const auto& l : listeners_) {
        if (l->node_ != node) continue;
        l->registered_ = false;
        l->node_ = nullptr;
        any = true;
    }
    // The cleared flag doubles as the mark for removal, so one pass drops all of the node's
    // listeners.
    if (any) std::erase_if(listeners_, [](const Ptr<EventListener>& p) { return !p->registered_; });
}

std::vector<EventListener*> EventDispatcher::listenersFor(const Node* node) const {
    std::vector<EventListener*> out;
    for (const auto& l : listeners_)
        if (l->node_ == node) out.push_back(l.get());
    return out;
}

bool EventDispatcher::active(const EventListener* l) const {
    if (!l->registered_ || !l->enabled_ || !l->node_) return false;
    const Node* n = l->node_;
    if (!n->running_ || n->paused_) return false;
    const Scene* running = Director::instance().runningScene();
    // Nodes of a covered scene fail here, as do nodes detached from the running scene.
    return running && n->scene() == running;
}

// Ranks active listeners topmost first. With nodes A (global z 0, index 5), B (0, 2) and C (1, 0),
// the result is C, A, B. The pointers are raw, so callers take references before running any
// handler.
std::vector<EventListener*> EventDispatcher::ordered() const {
    std::vector<EventListener*> out;
    Scene* scene = Director::instance().runningScene();
    if (!scene || listeners_.empty()) return out;

    // Where each node is drawn: global z first, then the walk's order. The last drawn is on top.
    struct Place {
        float globalZ;
        uint32_t index;
    };
    std::unordered_map<const Node*, Place> places;
    uint32_t index = 0;
    auto record = [&](Node* n) { places[n] = {n->globalZOrder(), index++}; };
    detail::forEachInDrawOrder(scene, record);

    std::vector<std::pair<Place, EventListener*>> ranked;
    for (const auto& l : listeners_) {
        if (!active(l.get())) continue;
        auto it = places.find(l->node_);
        if (it != places.end()) ranked.push_back({it->second, l.get()});
    }
    // Several listeners on one node keep their order of registration (stable sort).
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) {
        if (x.first.globalZ != y.first.globalZ) return x.first.globalZ > y.first.globalZ;
        return x.first.index > y.first.index;
    });
    out.reserve(ranked.size());
    for (const auto& r : ranked)
        out.push_back(r.second);
    return out;
}

bool EventDispatcher::wouldReceiveTouch(const TouchListener* l) const {
    return enabled_ && l && active(l);
}

void EventDispatcher::dispatchTouch(Phase phase, Vec2 viewPoint) {
    if (phase == Phase::Began) {
        // Runs before the enabled check, so the old touch is closed even while the dispatcher is
        // off.
        if (touchDown_) dispatchTouch(Phase::Cancelled, touch_.locationInView); // a lost end: close it
        if (!enabled_) return;
        touch_.id = 0;
        touch_.locationInView = touch_.previousInView = touch_.startInView = viewPoint;
        touchDown_ = true;
        claimed_.clear();

        // Held for the whole dispatch: a handler may remove listeners (its own included).
        std::vector<Ptr<EventListener>> offered;
        for (EventListener* l : ordered())
            offered.emplace_back(l);
        for (const auto& l : offered) {
            auto* tl = dynamic_cast<TouchListener*>(l.get());
            if (!tl || !tl->onBegan || !active(tl)) continue;
            Event ev;
            if (!enabled_) break; // a handler switched the dispatcher off
            const bool claimed = tl->onBegan(&touch_, &ev);
            if (claimed) claimed_.emplace_back(tl);
            // Swallowing counts only together with a claim; a claim without it lets nodes further
            // down claim the same touch too.
            if ((claimed && tl->swallow) || ev.stopped) break;
        }
        return;
    }

    if (!touchDown_) return; // a move or end without a beginning
    touch_.previousInView = touch_.locationInView;
    touch_.locationInView = viewPoint;
    const bool ends = phase == Phase::Ended || phase == Phase::Cancelled;
    // The claimers of this touch; ending clears them first so that a handler may begin anew.
    std::vector<Ptr<TouchListener>> claimers = claimed_;
    if (ends) {
        claimed_.clear();
        touchDown_ = false;
    }
    // Tested after the bookkeeping: a touch that ends while the dispatcher is off is still
    // forgotten, though no handler hears of it.
    if (!enabled_) return;
    for (const auto& tl : claimers) {
        if (!active(tl.get())) continue;
        Event ev;
        switch (phase) {
        case Phase::Moved:
            if (tl->onMoved) tl->onMoved(&touch_, &ev);
            break;
        case Phase::Ended:
            if (tl->onEnded) tl->onEnded(&touch_, &ev);
            break;
        case Phase::Cancelled:
            if (tl->onCancelled) tl->onCancelled(&touch_, &ev);
            break;
        case Phase::Began:
            break;
        }
        if (ev.stopped || !enabled_) break;
    }
}

// Keys have no claiming: press and release are each ranked afresh and go down the order until a
// handler stops the event.
void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!enabled_) return;
    std::vector<Ptr<EventListener>> offered;
    for (EventListener* l : ordered())
        offered.emplace_back(l);
    for (const auto& l : offered) {
        auto* kl = dynamic_cast<KeyListener*>(l.get());
        if (!kl || !active(kl)) continue;
        Event ev;
        if (pressed && kl->onPressed) kl->onPressed(key, &ev);
        if (!pressed && kl->onReleased) kl->onReleased(key, &ev);
        if (ev.stopped || !enabled_) break;
    }
}

} // namespace brio
