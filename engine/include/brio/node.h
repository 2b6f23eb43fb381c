// The scene graph: nodes, sprites, layers, solid-colour layers, scenes and batch nodes.
#pragma once

#include "brio/base.h"
#include "brio/render.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brio {

class Action;
class Scene;

// A node: position, anchor, content size, rotation (degrees, clockwise), scale, flip, opacity and
// tint (neither cascades to children), visibility, tag, name, z-order, children.
class Node : public Ref {
  public:
    Node();
    ~Node() override;
    static Ptr<Node> create();
    virtual const char* className() const { return "Node"; }

    // -- hierarchy --
    // Children are kept in z order; equal z keeps the order of arrival.
    void addChild(Node* child, int z = 0, int tag = -1);
    void addChild(Node* child, int z, const std::string& name);
    // Detaches from the parent. cleanup = stop its actions, schedules and listeners for good.
    void removeFromParent(bool cleanup = true);
    void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    Node* parent() const { return parent_; }
    const std::vector<Node*>& children() const; // sorted by z, stable
    Node* childByTag(int tag) const;
    Node* childByName(std::string_view name) const; // direct children only
    void reorderChild(Node* child, int z);
    Scene* scene() const; // the scene this node is in, or nullptr

    // -- geometry --
    // A setter that leaves the value as it was keeps the cached transform: code that sets the
    // same rotation or scale every frame does not make the transform be made again.
    void setPosition(Vec2 p) {
        if (!(position_ == p)) dirty();
        position_ = p;
    }
    void setPosition(float x, float y) { setPosition({x, y}); }
    void setPositionX(float x) { setPosition({x, position_.y}); }
    void setPositionY(float y) { setPosition({position_.x, y}); }
    Vec2 position() const { return position_; }
    void setAnchorPoint(Vec2 a) {
        anchor_ = a;
        dirty();
    }
    Vec2 anchorPoint() const { return anchor_; }
    Vec2 anchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    // When ignored (layers and scenes), position places the node's lower-left corner and the
    // anchor is only the centre of rotation and scale.
    void setIgnoreAnchorForPosition(bool ignore) {
        ignoreAnchor_ = ignore;
        dirty();
    }
    bool ignoresAnchorForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(Size s) {
        if (size_.width != s.width || size_.height != s.height) dirty();
        size_ = s;
    }
    Size contentSize() const { return size_; }
    void setRotation(float degrees) {
        if (rotation_ != degrees) dirty();
        rotation_ = degrees;
    }
    float rotation() const { return rotation_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy) {
        if (scaleX_ != sx || scaleY_ != sy) dirty();
        scaleX_ = sx;
        scaleY_ = sy;
    }
    void setScaleX(float s) { setScale(s, scaleY_); }
    void setScaleY(float s) { setScale(scaleX_, s); }
    float scale() const { return scaleX_; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool flippedX() const { return flipX_; }
    bool flippedY() const { return flipY_; }

    // Node space -> parent space.
    Affine nodeToParent() const;
    Affine nodeToWorld() const; // up to the root (the scene, whose space is design units on screen)
    Affine worldToNode() const;
    Vec2 toNodeSpace(Vec2 world) const { return worldToNode().apply(world); }
    Vec2 toWorldSpace(Vec2 local) const { return nodeToWorld().apply(local); }
    // The box around the transformed content rectangle, in the parent's space; empty at scale 0.
    Rect boundingBox() const;
    Rect worldBoundingBox() const; // the same, in world (screen design) space

    // -- appearance --
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t opacity() const { return opacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B color() const { return color_; }
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& name() const { return name_; }
    void setLocalZOrder(int z);
    int localZOrder() const { return z_; }
    // Nodes with a higher global z are drawn after everything of lower global z (default 0).
    void setGlobalZOrder(float z) { globalZ_ = z; }
    float globalZOrder() const { return globalZ_; }
    void setUserData(void* p) { userData_ = p; }
    void* userData() const { return userData_; }

    // -- actions and scheduling (see action.h, scheduler.h) --
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    int numberOfRunningActions() const;
    // Every frame: calls update(dt). Keyed per node; a second call changes nothing.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }
    // Named schedules on this node. interval 0 = every frame; repeat -1 = forever.
    void schedule(std::function<void(float)> fn, const std::string& key, float interval = 0, int repeat = -1,
                  float delay = 0);
    void scheduleOnce(std::function<void(float)> fn, const std::string& key, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAll(); // named schedules and update
    // Pauses/resumes this node's actions, schedules and listeners (not its children's).
    void pause();
    void resume();

    // -- life in a running scene --
    bool isRunning() const { return running_; }
    virtual void onEnter(); // now part of the running scene: resumes; children after
    virtual void onExit();  // leaving it (or covered by a pushed scene): pauses; children first
    virtual void cleanup(); // stops actions, schedules and listeners for good; children too

    // -- drawing --
    // Visits children of negative z, draws itself, visits the rest, with `parent` the transform
    // from the parent's space to the target's design space.
    virtual void visit(Renderer& r, const Affine& parentToTarget, bool parentDirty);
    // Only the first n children (in drawing order) are visited: a pool that keeps its waiting
    // members after its active ones costs nothing for them. The default visits all.
    void setVisitedChildren(size_t n) { visitedChildren_ = n; }
    virtual void draw(Renderer& r, const Affine& nodeToTarget) {
        (void)r;
        (void)nodeToTarget;
    }

  protected:
    void dirty() { transformDirty_ = true; }
    void sortChildren() const;

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_; // retained
    mutable bool childrenSorted_ = true;
    Vec2 position_;
    Vec2 anchor_{0, 0};
    Size size_;
    float rotation_ = 0, scaleX_ = 1, scaleY_ = 1;
    bool flipX_ = false, flipY_ = false;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    bool running_ = false;
    bool paused_ = false;
    uint8_t opacity_ = 255;
    Color3B color_;
    int tag_ = -1;
    int z_ = 0;
    uint32_t arrival_ = 0;
    size_t visitedChildren_ = SIZE_MAX;
    float globalZ_ = 0;
    std::string name_;
    void* userData_ = nullptr;
    mutable bool transformDirty_ = true;
    mutable Affine cachedToParent_;

    friend class Director;
    friend class EventDispatcher;
};

// A textured quad: a whole image, or a sub-rectangle of a texture.
class Sprite : public Node {
  public:
    // A missing or damaged image is logged once and gives an empty, invisible sprite.
    static Ptr<Sprite> create(const std::string& imageName);
    static Ptr<Sprite> createWithTexture(Texture* tex, const std::string& imageName = {});
    static Ptr<Sprite> createWithTexture(Texture* tex, Rect rectInPixels, const std::string& imageName = {});
    const char* className() const override { return "Sprite"; }
    // Swaps the image (and the content size); a missing image keeps the old one and is logged.
    bool setImage(const std::string& imageName);
    void setTexture(Texture* tex, const std::string& imageName = {});
    void setTextureRect(Rect rectInPixels); // sub-rectangle, first row at the top
    Texture* texture() const { return tex_.get(); }
    Rect textureRect() const { return texRect_; }
    const std::string& imageName() const { return image_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc blendFunc() const { return blend_; }
    void draw(Renderer& r, const Affine& nodeToTarget) override;

    Sprite();

  protected:
    Ptr<Texture> tex_;
    Rect texRect_;
    std::string image_;
    BlendFunc blend_ = BlendFunc::alpha();
};

// A layer covers the design area; anchor at its centre, anchor ignored for position.
class Layer : public Node {
  public:
    Layer();
    static Ptr<Layer> create();
    const char* className() const override { return "Layer"; }
    virtual bool init(); // sets the content size to the design size; true on success
};

// A solid-colour rectangle (alpha from the colour).
class LayerColor : public Layer {
  public:
    static Ptr<LayerColor> create(Color4B c, float w, float h);
    static Ptr<LayerColor> create(Color4B c); // the design size
    const char* className() const override { return "LayerColor"; }
    void draw(Renderer& r, const Affine& nodeToTarget) override;
    BlendFunc blend = BlendFunc::alpha();
};

// The root of a screen; the director runs one scene at a time (and keeps a stack for push/pop).
class Scene : public Node {
  public:
    Scene();
    static Ptr<Scene> create();
    const char* className() const override { return "Scene"; }
};

// Children share the batch node's texture; drawn as one batch.
class SpriteBatchNode : public Node {
  public:
    static Ptr<SpriteBatchNode> create(const std::string& imageName);
    const char* className() const override { return "SpriteBatchNode"; }
    Texture* texture() const { return tex_.get(); }

  protected:
    Ptr<Texture> tex_;
};

} // namespace brio
