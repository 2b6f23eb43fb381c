// Render targets: an off-screen texture of any size that nodes are drawn into, read back and
// saved as PNG. Shown on screen through its own sprite.
#pragma once

#include "brio/node.h"

#include <string>

namespace brio {

class RenderTarget : public Node {
  public:
    // w, h in design units; the texture has the same number of pixels.
    static Ptr<RenderTarget> create(int w, int h);
    const char* className() const override { return "RenderTarget"; }
    void clear(Color4B c); // begins, clears, ends
    void begin();          // later visits draw into the target
    void beginWithClear(Color4B c);
    void end();
    void drawNode(Node* n); // visits n into the target, between begin and end
    Image readImage();      // first row at the top; transparent when the renderer is off
    bool savePng(const std::string& path);
    Sprite* sprite() const { return sprite_.get(); }
    Texture* texture() const { return tex_.get(); }
    int pixelWidth() const { return w_; }
    int pixelHeight() const { return h_; }
    void visit(Renderer& r, const Affine& parentToTarget, bool parentDirty) override;
    // Shows the texture through sprite(), unless the sprite was given a parent of its own.
    void draw(Renderer& r, const Affine& nodeToTarget) override;
    RenderTarget();

  private:
    Ptr<Texture> tex_;
    Ptr<Sprite> sprite_;
    Texture* previous_ = nullptr;
    float prevProjX_ = 1, prevProjY_ = 1;
    int w_ = 0, h_ = 0;
    bool began_ = false;
};

} // namespace brio
