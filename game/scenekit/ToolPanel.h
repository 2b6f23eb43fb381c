// The tool panel of a level: the panel sprite at the bottom, the tools in it (each with its panel
// image, its home position and the image that follows the finger), and the decorations beside
// them. A scene holds one as a member; its sprites carry the scene's member names (`bottomPanel`,
// `panelItems[i]`, `panelExtras[i]`, `useItems[i]`) and `currentTool` is the tool in the hand.
//
// A tool is taken when a touch begins on its panel item while that item is at kOpacityUsable; its
// use image then follows the finger, and when the touch ends it flies home and the panel item
// reappears. Dimmed (kOpacityDimmed), taken (kOpacityHidden) and hidden (scale 0) items cannot be hit.
#pragma once

#include "scenekit/Helpers.h"

#include <brio/node.h>

#include <functional>
#include <span>
#include <string>

class SceneBase;

inline constexpr int kNoTool = -1;

struct ToolEntry {
    const char* panelImage = "";
    LPPoint home{brio::Vec2{}}; // in the panel's space (in the layer's when items are not on the panel)
    const char* useImage = "";  // "": the tool has no use item (useItems holds null for it)
    // Where the use image sits from the finger while the tool is held (the level adds it to the
    // touch point), so that the finger does not hide the tool or its working tip is under it.
    brio::Vec2 holdOffset{};
};

struct PanelExtra {
    const char* image = "";
    LPPoint position{brio::Vec2{}};
    int z = 0;
};

struct PanelLayout {
    const char* image = "BottomPanel.png";
    LPPoint position{brio::Vec2{512, 0}, brio::Vec2{384, 0}};
    brio::Vec2 anchor{0.5f, 0};
    int z = 8;
    int itemZ = 8;            // panel items and extras, in the panel (or the layer)
    int useZ = 10;            // use items, children of the layer
    bool itemsOnPanel = true; // false: items are children of the layer itself
};

// How a tool goes home when the touch ends.
struct PutBack {
    float fly = 0.5f;      // the use image flies to the panel item in this time, then parks
    float reappear = 0.5f; // the panel item shows again after this time
    float hold = 0.5f;     // input is held off this long (0: not at all)
    bool restoreItem = true;
};

// One row of a panel table: which item shows, and at which opacity (kKeepOpacity leaves it).
struct ShownItem {
    int item;
    int opacity = kKeepOpacity;
    static constexpr int kKeepOpacity = -1;
};

class ToolPanel {
  public:
    // Builds the panel and, for every tool in order, its panel item and its parked use item.
    // `beforeItems` runs between the panel and its items: what the scene sets on the panel then
    // (page arrows) is drawn after the panel and before the items.
    void build(SceneBase& scene, const PanelLayout& layout, std::span<const ToolEntry> tools,
               const std::function<void()>& beforeItems = {});
    // Decorations in the panel (bottles, boxes, a plate), in order.
    void addExtras(std::span<const PanelExtra> extras);

    // The first usable panel item under a point of the layer, or kNoTool.
    int itemAt(brio::Vec2 layerPoint) const;
    // The point of the layer in the space of the panel items.
    brio::Vec2 toItemSpace(brio::Vec2 layerPoint) const;
    // Where tool i's panel item is, in the layer's space.
    brio::Vec2 homeInLayer(int tool) const;

    // Takes tool i into the hand: its panel item empties, its use image goes to `at` (layer space).
    void take(int tool, brio::Vec2 at);
    // The tool in the hand follows the finger.
    void follow(brio::Vec2 at);
    // Puts the tool in the hand back; false when the hand was empty.
    bool putBack(const PutBack& how = {});

    // Every panel item at scale 0; every extra at scale 0 and opacity 255.
    void hideAll();
    // hideAll, then the rows at scale 1 with their opacities, and the extras at scale 1.
    void show(std::span<const ShownItem> items, std::span<const int> extras = {});
    // One item's opacity (a chain of tools lights the next one).
    void setOpacity(int item, uint8_t opacity);
    // After `delay` seconds on `timer`, item `from` dims and item `to` becomes usable.
    void handOver(brio::Node* timer, float delay, int from, int to);

    // What may be null: item(i) and use(i) for an i that is no tool (kNoTool among them), use(i)
    // for a tool without a use image (chosen by a tap, not carried), and so held() whenever the
    // hand is empty or holds such a tool: a caller checks held() before using it. The sprites of
    // the lists themselves are never null.
    brio::Sprite* item(int i) const { return at(panelItems, i); }
    brio::Sprite* use(int i) const { return at(useItems, i); }
    // The use image of the tool in the hand; null when the hand is empty or the tool has no use
    // image (a panel whose tools are chosen by a tap): callers check it.
    brio::Sprite* held() const { return use(currentTool); }
    int size() const { return int(panelItems.size()); }

    brio::Sprite* bottomPanel = nullptr;
    SpriteList panelItems;
    SpriteList panelExtras;
    SpriteList useItems;
    int currentTool = kNoTool;

  private:
    static brio::Sprite* at(const SpriteList& list, int i) {
        return i >= 0 && i < int(list.size()) ? list[size_t(i)].get() : nullptr;
    }
    brio::Node* itemParent() const;

    SceneBase* scene_ = nullptr;
    PanelLayout layout_;
};
