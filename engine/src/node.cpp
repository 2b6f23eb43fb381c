#include "brio/node.h"

#include "brio/director.h"
#include "brio/resources.h"
#include "core_internal.h"

#include <algorithm>
#include <cmath>

namespace brio {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Arrival stamps keep children of equal z in the order they were added.
uint32_t g_arrival = 0;

// What one frame's visit collected: a node and its node-to-target transform. Drawing happens
// after the walk so that global z can reorder across the whole tree. Game thread only.
struct DrawCommand {
    Node* node;
    Affine toTarget;
    float globalZ;
    uint32_t seq;
};
std::vector<DrawCommand> g_commands;
bool g_collecting = false;

Director& director() {
    return Director::instance();
}

// Retained copy of a child list, for walks whose callbacks may add or remove children.
std::vector<Ptr<Node>> snapshot(const std::vector<Node*>& kids) {
    return {kids.begin(), kids.end()};
}

// The order by global z depends only on the sequence of global z values in visiting order, so
// the screen's tree (the outermost one) keeps the last order it found and sorts again only when
// that sequence changed: a black band of high global z then costs a comparison a frame, not a sort.
std::vector<float> g_lastZ;
std::vector<uint32_t> g_lastOrder;
std::vector<DrawCommand> g_scratch;

void sortByGlobalZ(size_t start, size_t end) {
    const auto first = g_commands.begin() + std::ptrdiff_t(start),
               last = g_commands.begin() + std::ptrdiff_t(end);
    const bool outermost = start == 0;
    if (outermost && g_lastZ.size() == end &&
        std::equal(g_lastZ.begin(), g_lastZ.end(), first, last,
                   [](float z, const DrawCommand& c) { return z == c.globalZ; })) {
        g_scratch.assign(first, last);
        for (size_t i = 0; i < end; ++i)
            g_commands[i] = g_scratch[g_lastOrder[i]];
        return;
    }
    if (outermost) {
        g_lastZ.resize(end);
        for (size_t i = 0; i < end; ++i)
            g_lastZ[i] = g_commands[i].globalZ;
    }
    // A tree whose nodes come and go every frame (a shampoo's floating bubbles) changes that
    // sequence every frame; with a few global z values only (the band's and everyone else's), one
    // pass a value puts the commands in order, each value's in the walk's order as the sort would.
    constexpr size_t kFewValues = 4;
    float values[kFewValues];
    size_t count = 0;
    bool few = true;
    for (auto c = first; c != last && few; ++c)
        if (std::isnan(c->globalZ)) {
            few = false; // equal to nothing, not even itself: the sort's order for it
        } else if (std::find(values, values + count, c->globalZ) == values + count) {
            few = count < kFewValues;
            if (!few) break;
            // Kept in ascending order as they come.
            size_t at = count++;
            for (; at > 0 && values[at - 1] > c->globalZ; --at)
                values[at] = values[at - 1];
            values[at] = c->globalZ;
        }
    if (few) {
        g_scratch.assign(first, last);
        auto out = first;
        for (size_t v = 0; v < count; ++v)
            out = std::copy_if(g_scratch.begin(), g_scratch.end(), out,
                               [&](const DrawCommand& c) { return c.globalZ == values[v]; });
    } else {
        std::sort(first, last, [](const DrawCommand& x, const DrawCommand& y) {
            return x.globalZ != y.globalZ ? x.globalZ < y.globalZ : x.seq < y.seq;
        });
    }
    if (outermost) {
        g_lastOrder.resize(end);
        for (size_t i = 0; i < end; ++i)
            g_lastOrder[i] = g_commands[i].seq;
    }
}

} // namespace

namespace detail {

void drawTree(Node* root, Renderer& r, const Affine& parentToTarget) {
    const size_t start = g_commands.size();
    const bool outer = g_collecting;
    g_collecting = true;
    root->visit(r, parentToTarget, true);
    // A visit from inside a draw (a render target showing its sprite) is a tree of its own, drawn
    // on the spot at this point of the order.
    g_collecting = false;

    const size_t end = g_commands.size();
    // The walk's order stands when no global z goes down along it (one z for all, or the black
    // band's higher one only at the end): nothing to sort, however many nodes came or went.
    bool unsorted = false;
    for (size_t i = start + 1; i < end && !unsorted; ++i)
        unsorted = g_commands[i].globalZ < g_commands[i - 1].globalZ;
    if (unsorted) sortByGlobalZ(start, end);
    // By index and by copy: a draw may itself draw a tree (into a render target), which appends.
    for (size_t i = start; i < end; ++i) {
        const DrawCommand c = g_commands[i];
        c.node->draw(r, c.toTarget);
    }
    g_commands.resize(start);
    g_collecting = outer;
}

} // namespace detail

// ---- Node --------------------------------------------------------------------------------------

Node::Node() = default;

Node::~Node() {
    for (Node* c : children_) {
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
    if (Director* d = detail::liveDirector()) {
        d->actions().removeAll(this);
        d->scheduler().unscheduleAll(this);
        d->events().removeListenersFor(this);
    }
}

Ptr<Node> Node::create() {
    return make<Node>();
}

void Node::addChild(Node* child, int z, int tag) {
    if (!child || child == this) return;
    if (child->parent_) {
        log(LogLevel::Warn, "node", "addChild: the node already has a parent; not added");
        return;
    }
    child->retain();
    child->parent_ = this;
    child->z_ = z;
    child->arrival_ = ++g_arrival;
    if (tag != -1) child->tag_ = tag;
    if (childrenSorted_ && !children_.empty() && children_.back()->z_ > z) childrenSorted_ = false;
    children_.push_back(child);
    if (running_ && !child->running_) child->onEnter();
}

void Node::addChild(Node* child, int z, const std::string& name) {
    if (child && !child->parent_ && child != this) child->setName(name);
    addChild(child, z, -1);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    Ptr<Node> hold(child); // alive through its own onExit and cleanup
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return; // removed meanwhile by its own callbacks
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<Node*> kids;
    kids.swap(children_);
    childrenSorted_ = true;
    for (Node* c : kids) {
        if (c->running_) c->onExit();
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
        c->release();
    }
}

const std::vector<Node*>& Node::children() const {
    sortChildren();
    return children_;
}

void Node::sortChildren() const {
    if (childrenSorted_) return;
    std::sort(children_.begin(), children_.end(), [](const Node* x, const Node* y) {
        return x->z_ != y->z_ ? x->z_ < y->z_ : x->arrival_ < y->arrival_;
    });
    childrenSorted_ = true;
}

Node* Node::childByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::childByName(std::string_view name) const {
    for (Node* c : children()) // the first in drawing order when names repeat
        if (c->name_ == name) return c;
    return nullptr;
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this || child->z_ == z) return;
    child->z_ = z;
    child->arrival_ = ++g_arrival; // counts as arriving at its new z
    childrenSorted_ = false;
}

void Node::setLocalZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        z_ = z;
}

Scene* Node::scene() const {
    const Node* n = this;
    while (n->parent_)
        n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// -- geometry --

Affine Node::nodeToParent() const {
    if (transformDirty_) {
        const float rad = rotation_ * (kPi / 180.0f);
        const float cs = std::cos(rad), sn = std::sin(rad);
        const Vec2 ap = anchorPointInPoints();
        // Clockwise rotation with y up: (x, y) -> (x cos + y sin, -x sin + y cos).
        Affine m;
        m.a = cs * scaleX_;
        m.b = -sn * scaleX_;
        m.c = sn * scaleY_;
        m.d = cs * scaleY_;
        const Vec2 pos = ignoreAnchor_ ? position_ + ap : position_;
        m.tx = pos.x - (m.a * ap.x + m.c * ap.y);
        m.ty = pos.y - (m.b * ap.x + m.d * ap.y);
        cachedToParent_ = m;
        transformDirty_ = false;
    }
    return cachedToParent_;
}

Affine Node::nodeToWorld() const {
    Affine m = nodeToParent();
    for (const Node* p = parent_; p; p = p->parent_)
        m = p->nodeToParent() * m;
    return m;
}

Affine Node::worldToNode() const {
    return nodeToWorld().inverse();
}

Rect Node::boundingBox() const {
    return nodeToParent().applyToRect({0, 0, size_.width, size_.height});
}

Rect Node::worldBoundingBox() const {
    return nodeToWorld().applyToRect({0, 0, size_.width, size_.height});
}

// -- actions and scheduling --

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    director().actions().add(action, this, !running_ || paused_);
    return action;
}

void Node::stopAllActions() {
    director().actions().removeAll(this);
}

void Node::stopAction(Action* action) {
    if (action) director().actions().remove(action);
}

void Node::stopActionByTag(int tag) {
    director().actions().removeByTag(tag, this);
}

int Node::numberOfRunningActions() const {
    return director().actions().count(this);
}

namespace {
const std::string kUpdateKey = "brio.update";
}

void Node::scheduleUpdate() {
    Scheduler& s = director().scheduler();
    if (s.isScheduled(kUpdateKey, this)) return;
    s.schedule([this](float dt) { update(dt); }, this, kUpdateKey, 0, -1, 0, !running_ || paused_);
}

void Node::unscheduleUpdate() {
    director().scheduler().unschedule(kUpdateKey, this);
}

void Node::schedule(std::function<void(float)> fn, const std::string& key, float interval, int repeat,
                    float delay) {
    director().scheduler().schedule(std::move(fn), this, key, interval, repeat, delay, !running_ || paused_);
}

void Node::scheduleOnce(std::function<void(float)> fn, const std::string& key, float delay) {
    director().scheduler().schedule(std::move(fn), this, key, 0, 0, delay, !running_ || paused_);
}

void Node::unschedule(const std::string& key) {
    director().scheduler().unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return director().scheduler().isScheduled(key, this);
}

void Node::unscheduleAll() {
    director().scheduler().unscheduleAll(this);
}

void Node::pause() {
    paused_ = true;
    director().actions().pause(this);
    director().scheduler().pauseTarget(this);
}

void Node::resume() {
    paused_ = false;
    if (!running_) return; // a node outside the running scene stays stopped until onEnter
    director().actions().resume(this);
    director().scheduler().resumeTarget(this);
}

// -- life in a running scene --

void Node::onEnter() {
    running_ = true;
    resume();
    if (children_.empty()) return;
    for (const Ptr<Node>& c : snapshot(children()))
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    if (!children_.empty()) {
        for (const Ptr<Node>& c : snapshot(children()))
            if (c->parent_ == this && c->running_) c->onExit();
    }
    running_ = false;
    director().actions().pause(this);
    director().scheduler().pauseTarget(this);
}

void Node::cleanup() {
    Director& d = director();
    d.actions().removeAll(this);
    d.scheduler().unscheduleAll(this);
    d.events().removeListenersFor(this);
    if (children_.empty()) return;
    for (const Ptr<Node>& c : snapshot(children()))
        if (c->parent_ == this) c->cleanup();
}

// -- drawing --

void Node::visit(Renderer& r, const Affine& parentToTarget, bool parentDirty) {
    (void)parentDirty; // transforms are cached per node; the walk multiplies them in as it goes
    if (!visible_) return;
    if (!g_collecting) {
        // Visited on its own (not through the director): collect and draw this subtree now.
        detail::drawTree(this, r, parentToTarget);
        return;
    }
    const Affine toTarget = parentToTarget * nodeToParent();
    sortChildren();
    size_t i = 0;
    const size_t n = std::min(children_.size(), visitedChildren_);
    // A hidden child is passed over here, without the call: a pool of waiting sprites costs
    // next to nothing.
    for (; i < n && children_[i]->z_ < 0; ++i)
        if (children_[i]->visible_) children_[i]->visit(r, toTarget, false);
    g_commands.push_back({this, toTarget, globalZ_, uint32_t(g_commands.size())});
    for (; i < n; ++i)
        if (children_[i]->visible_) children_[i]->visit(r, toTarget, false);
}

// ---- Sprite ------------------------------------------------------------------------------------

Sprite::Sprite() {
    anchor_ = {0.5f, 0.5f};
}

namespace {

// Without a device the cache still gives a texture that carries the image's size, so headless
// runs lay out and find nodes by image just the same.
bool loadImage(Sprite& s, const std::string& name) {
    Texture* tex = TextureCache::instance().get(name, s.texture());
    if (!tex) return false;
    s.setTexture(tex, name);
    return true;
}

} // namespace

Ptr<Sprite> Sprite::create(const std::string& imageName) {
    Ptr<Sprite> s = make<Sprite>();
    loadImage(*s, imageName); // the texture cache logs a missing image once; the sprite stays empty
    return s;
}

Ptr<Sprite> Sprite::createWithTexture(Texture* tex, const std::string& imageName) {
    Ptr<Sprite> s = make<Sprite>();
    s->setTexture(tex, imageName);
    return s;
}

Ptr<Sprite> Sprite::createWithTexture(Texture* tex, Rect rectInPixels, const std::string& imageName) {
    Ptr<Sprite> s = make<Sprite>();
    s->setTexture(tex, imageName);
    s->setTextureRect(rectInPixels);
    return s;
}

bool Sprite::setImage(const std::string& imageName) {
    return loadImage(*this, imageName); // changes nothing when the image is missing
}

void Sprite::setTexture(Texture* tex, const std::string& imageName) {
    tex_ = tex;
    image_ = (imageName.empty() && tex) ? tex->name : imageName;
    if (tex) {
        texRect_ = {0, 0, float(tex->width()), float(tex->height())};
        setContentSize({float(tex->width()), float(tex->height())});
    } else {
        texRect_ = {};
        setContentSize({0, 0});
    }
}

void Sprite::setTextureRect(Rect rectInPixels) {
    texRect_ = rectInPixels;
    setContentSize(rectInPixels.size);
}

namespace {

void quadCorners(const Affine& m, Size s, const Renderer& r, Vec2 out[4]) {
    const Vec2 local[4] = {{0, 0}, {s.width, 0}, {s.width, s.height}, {0, s.height}};
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = m.apply(local[i]);
        out[i] = {p.x * r.projX(), p.y * r.projY()};
    }
}

} // namespace

void Sprite::draw(Renderer& r, const Affine& nodeToTarget) {
    if (!tex_ || opacity_ == 0 || size_.width <= 0 || size_.height <= 0) return;
    const float tw = float(tex_->width()), th = float(tex_->height());
    if (tw <= 0 || th <= 0) return;
    Vec2 corners[4];
    quadCorners(nodeToTarget, size_, r, corners);
    if (r.culled(corners)) return; // scaled to nothing or parked off the target
    float uv[4] = {texRect_.minX() / tw, texRect_.minY() / th, texRect_.maxX() / tw, texRect_.maxY() / th};
    if (flipX_) std::swap(uv[0], uv[2]);
    if (flipY_) std::swap(uv[1], uv[3]);
    r.quad(tex_.get(), blend_, corners, uv, {color_.r, color_.g, color_.b, opacity_});
}

// ---- Layer, LayerColor, Scene, SpriteBatchNode -------------------------------------------------

Layer::Layer() {
    anchor_ = {0.5f, 0.5f};
    ignoreAnchor_ = true;
}

Ptr<Layer> Layer::create() {
    Ptr<Layer> l = make<Layer>();
    l->init();
    return l;
}

bool Layer::init() {
    setContentSize(director().winSize());
    return true;
}

Ptr<LayerColor> LayerColor::create(Color4B c, float w, float h) {
    Ptr<LayerColor> l = make<LayerColor>();
    l->init();
    l->setContentSize({w, h});
    l->color_ = {c.r, c.g, c.b};
    l->opacity_ = c.a;
    return l;
}

Ptr<LayerColor> LayerColor::create(Color4B c) {
    const Size s = Director::instance().winSize();
    return create(c, s.width, s.height);
}

void LayerColor::draw(Renderer& r, const Affine& nodeToTarget) {
    if (opacity_ == 0 || size_.width <= 0 || size_.height <= 0) return;
    Texture* white = r.whiteTexture();
    if (!white) return;
    Vec2 corners[4];
    quadCorners(nodeToTarget, size_, r, corners);
    const float uv[4] = {0, 0, 1, 1};
    r.quad(white, blend, corners, uv, {color_.r, color_.g, color_.b, opacity_});
}

Scene::Scene() {
    anchor_ = {0.5f, 0.5f};
    ignoreAnchor_ = true;
    size_ = Director::instance().winSize();
}

Ptr<Scene> Scene::create() {
    return make<Scene>();
}

Ptr<SpriteBatchNode> SpriteBatchNode::create(const std::string& imageName) {
    Ptr<SpriteBatchNode> b = make<SpriteBatchNode>();
    b->tex_ = TextureCache::instance().get(imageName);
    return b;
}

} // namespace brio
