// The free helpers every screen uses: sprites, sounds, the completion sparkle, the black band,
// and the landscape / portrait choice of layout values.
#pragma once

#include <brio/node.h>
#include <brio/particle.h>

#include <string>
#include <vector>

// Landscape exactly when the window is wider than tall; a square window is portrait.
bool isLandscape();
// The landscape value or the portrait value, by the same test.
template <class T> T LP(const T& landscape, const T& portrait) {
    return isLandscape() ? landscape : portrait;
}
inline brio::Vec2 LP(brio::Vec2 landscape, brio::Vec2 portrait) {
    return isLandscape() ? landscape : portrait;
}
// (512, 384) in landscape, (384, 512) in portrait.
brio::Vec2 screenCenter();
// The design size of the current orientation: 1024 x 768 or 768 x 1024.
brio::Size designSize();

// Where a sprite that is not in use waits.
inline constexpr brio::Vec2 kParkingPosition{100000, 100000};

// Node names of list members: "panelItems[3]", "dirtyNails[1][4]".
std::string memberName(const char* list, int index);
std::string memberName(const char* list, int index, int index2);
// Gives a node its member name and hands it back.
template <class N> N* named(N* node, std::string name) {
    if (node) node->setName(std::move(name));
    return node;
}

// Sprite lists: each sprite is retained by the list and released with it.
using SpriteList = std::vector<brio::Ptr<brio::Sprite>>;

// A sprite from `file`, added to `parent` with z-order `z`, placed at `position` (parent space) and
// scaled; anchor, opacity and rotation stay at their defaults. The parent owns it.
brio::Sprite* createSprite(brio::Node* parent, const std::string& file, brio::Vec2 position, unsigned z,
                           float scaleX, float scaleY);

// One effect, once, at pitch 1, pan 0, gain 1; overlaps freely. Returns the effect id.
unsigned playSound(const std::string& file);
// Stops the effect last started here (its id is in SFX), then plays `file` the same way and keeps
// its id in SFX. An empty name only stops.
void playSFX(const std::string& file);
// Picking up a tool.
void TapItem();
// Pressing a button.
void TapButton();

// The completion sparkle. With phaseComplete, the big shower that falls from above the top edge
// (position unused); otherwise the small burst of a finished tool at `position` in parent space.
brio::ParticleSystem* setParticle(brio::Node* parent, brio::Vec2 position, bool phaseComplete);

// The opaque black band that hides what the layer's squeeze uncovers: along the bottom edge in
// landscape, along the top edge in portrait; drawn over everything.
brio::LayerColor* AddBlackPartAtBottom(brio::Layer* layer);
