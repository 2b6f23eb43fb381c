// Progress bars (bar type): a sprite revealed from a midpoint along a direction.
#pragma once

#include "brio/node.h"

namespace brio {

class ProgressBar : public Node {
  public:
    static Ptr<ProgressBar> create(Sprite* sprite);
    const char* className() const override { return "ProgressBar"; }
    // Where the bar grows from, 0..1 in the sprite's space ((0, 0.5) with rate (1, 0) = left to right).
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    Vec2 midpoint() const { return midpoint_; }
    // Which axes change with the percentage: (1, 0) horizontal only, (0, 1) vertical only.
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    Vec2 barChangeRate() const { return rate_; }
    void setPercentage(float p); // clamped to 0..100
    float percentage() const { return percent_; }
    Sprite* sprite() const { return sprite_.get(); }
    // The part of the content rectangle that shows now (node space).
    Rect visibleRect() const;
    void draw(Renderer& r, const Affine& nodeToTarget) override;
    void setOpacity(uint8_t o) override;
    void setColor(Color3B c) override;
    ProgressBar();

  private:
    Ptr<Sprite> sprite_;
    Vec2 midpoint_{0, 0.5f};
    Vec2 rate_{1, 0};
    float percent_ = 0;
};

} // namespace brio
