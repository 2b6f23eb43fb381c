// Touch and key events: one-by-one touch listeners and keyboard listeners, registered with
// scene-graph priority (the node drawn on top is asked first) and removed with their node.
#pragma once

#include "brio/base.h"

#include <functional>
#include <vector>

namespace brio {

class Node;

class Touch {
  public:
    int id = 0;
    // Where the finger is: in view pixels (origin top-left of the window) ...
    Vec2 locationInView;
    Vec2 previousInView;
    Vec2 startInView;
    // ... and the same point in design units, origin bottom-left (the "GL" space of the scene).
    Vec2 location() const;
    Vec2 previousLocation() const;
    Vec2 startLocation() const;
};

class Event {
  public:
    bool stopped = false;
    void stopPropagation() { stopped = true; }
};

enum class KeyCode { Unknown, Back, Menu, F3, F9, Space, Enter, Other };

class EventListener : public Ref {
  public:
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* node() const { return node_; }

  protected:
    friend class EventDispatcher;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr; // not retained; the node removes its listeners when cleaned up
};

class TouchListener : public EventListener {
  public:
    static Ptr<TouchListener> create() { return make<TouchListener>(); }
    // Returns whether the touch is claimed. Only a claiming listener gets its moves and end.
    std::function<bool(Touch*, Event*)> onBegan;
    std::function<void(Touch*, Event*)> onMoved;
    std::function<void(Touch*, Event*)> onEnded;
    std::function<void(Touch*, Event*)> onCancelled;
    // When set, a claimed touch is not offered to listeners below.
    bool swallow = false;
};

class KeyListener : public EventListener {
  public:
    static Ptr<KeyListener> create() { return make<KeyListener>(); }
    std::function<void(KeyCode, Event*)> onPressed;
    std::function<void(KeyCode, Event*)> onReleased;
};

class EventDispatcher {
  public:
    ~EventDispatcher();
    void addListener(EventListener* l, Node* node); // scene-graph priority
    void removeListener(EventListener* l);
    void removeListenersFor(Node* node);
    // Off: no listener gets anything (keys included) until switched on again.
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    // Called by the platform with the single finger (view pixels).
    enum class Phase { Began, Moved, Ended, Cancelled };
    void dispatchTouch(Phase phase, Vec2 viewPoint);
    void dispatchKey(KeyCode key, bool pressed);
    // Whether a touch that begins now would reach this listener.
    bool wouldReceiveTouch(const TouchListener* l) const;
    // The listeners of a node, for dumps and tests.
    std::vector<EventListener*> listenersFor(const Node* node) const;

  private:
    // A listener counts only when its node is running (in the running scene and not paused).
    bool active(const EventListener* l) const;
    std::vector<EventListener*> ordered() const; // top-drawn node first
    std::vector<Ptr<EventListener>> listeners_;
    std::vector<Ptr<TouchListener>> claimed_;
    Touch touch_;
    bool enabled_ = true;
    bool touchDown_ = false;
};

} // namespace brio
