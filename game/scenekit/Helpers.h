// The free helpers every screen uses: sprites, sounds, the completion sparkle, the black band,
// and the landscape / portrait choice of layout values.
#pragma once

#include <brio/action.h>
#include <brio/node.h>
#include <brio/particle.h>
#include <brio/progress.h>

#include <cstdint>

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

// A layout value that may differ between landscape and portrait.
struct LPPoint {
    brio::Vec2 landscape, portrait;
    constexpr LPPoint(brio::Vec2 both) : landscape(both), portrait(both) {}
    constexpr LPPoint(brio::Vec2 l, brio::Vec2 p) : landscape(l), portrait(p) {}
    brio::Vec2 get() const { return LP(landscape, portrait); }
};

// What a sprite's opacity says about a tool, a button or an arrow.
enum ItemOpacity : uint8_t {
    kOpacityHidden = 0,     // taken out of the panel, or not shown
    kOpacityDimmed = 100,   // offered, but not usable yet
    kOpacityArrowOff = 150, // a page arrow at the end of its pages
    kOpacityPressed = 254,  // looks usable; marks a pressed button or a used item
    kOpacityUsable = 255,
};

// Where a sprite that is not in use waits.
inline constexpr brio::Vec2 kParkingPosition{100000, 100000};

// Node names of list members: "panelItems[3]", "dirtyNails[1][4]".
std::string memberName(const char* list, int index);
std::string memberName(const char* list, int index, int index2);
// A numbered image name: imageName("HS_NailThumb%d.png", 3) is "HS_NailThumb3.png".
std::string imageName(const char* format, int n);
// The same point seen from another node's space (both in one scene).
brio::Vec2 convertPoint(const brio::Node* from, const brio::Node* to, brio::Vec2 point);

// Gives a node its member name and hands it back.
template <class N> N* named(N* node, std::string name) {
    if (node) node->setName(std::move(name));
    return node;
}

// Sprite lists: each sprite is retained by the list and released with it.
using SpriteList = std::vector<brio::Ptr<brio::Sprite>>;

// A sprite from `file`, added to `parent` with z-order `z`, placed at `position` (parent space) and
// scaled; anchor, opacity and rotation stay at their defaults. The parent owns it. Never null for
// a parent: a missing image gives an empty sprite (logged once), so callers use it unguarded.
brio::Sprite* createSprite(brio::Node* parent, const std::string& file, brio::Vec2 position, unsigned z,
                           float scaleX, float scaleY);

// A progress bar showing `file`, added to `parent` with z-order `z` and named `name`; the parent
// owns it. Neither a sprite nor a bar is ever null: a missing image gives an empty one.
brio::ProgressBar* addProgressBar(brio::Node* parent, const std::string& file, int z, std::string name);
// A gauge's bar: centred in its frame `parent`, empty, filling from the bottom up, growing out of
// `midpointX` (0 the left edge, 1 the right) across the bar.
brio::ProgressBar* addGaugeBar(brio::Node* parent, const std::string& file, int z, std::string name,
                               float midpointX);

// One effect, once, at pitch 1, pan 0, gain 1; overlaps freely. Returns the effect id.
unsigned playSound(const std::string& file);
// Stops the effect last started here (its id is in SFX), then plays `file` the same way and keeps
// its id in SFX. An empty name only stops.
void playSFX(const std::string& file);
// A tool's sound, looping while the tool works: like playSFX its id goes into SFX, so that the
// next playSFX (the playSFX("") of the touch's end) stops it.
void loopSFX(const std::string& file);

// Picking up a tool.
void playPickUpSound();
// Pressing a button.
void playButtonSound();

// Scale to `low` over `each` seconds and back to `high` over as long: once, or forever.
brio::Ptr<brio::Action> bounce(float low = 0.9f, float each = 0.2f, float high = 1.0f);
brio::Ptr<brio::Action> pulse(float low = 0.9f, float each = 0.2f, float high = 1.0f);

// The completion sparkle. With phaseComplete, the big shower that falls from above the top edge
// (position unused); otherwise the small burst of a finished tool at `position` in parent space.
// Never null (a particle description that cannot be read gives an empty system).
brio::ParticleSystem* setParticle(brio::Node* parent, brio::Vec2 position, bool phaseComplete);

// The opaque black band that hides what the layer's squeeze uncovers: along the bottom edge in
// landscape, along the top edge in portrait; drawn over everything.
brio::LayerColor* addBlackBand(brio::Layer* layer);
