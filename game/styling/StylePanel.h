// The two panels of the makeup and dress-up scenes: the category tools, two to a page, and the item
// panel that slides in once a category is chosen and shows that category's ten items a page at a
// time. Both scenes build it from a StylePanelLayout; what differs between them is in those tables.
// Node names are the scenes' member names: `categoryTools[d - 1]` (category d), `items[d - 1][i - 1]`
// (item i of category d), `toolNextArrow`, `toolPrevArrow`, `itemLayer`, `itemPanel`,
// `itemNextArrow`, `itemPrevArrow`.
#pragma once

#include "scenekit/Helpers.h"
#include "scenekit/PagedToolPanel.h"
#include "styling/Look.h"

#include <brio/node.h>

#include <array>
#include <span>
#include <vector>

class SceneBase;

inline constexpr int kItemsPerCategory = 10;
using ItemSlots = std::array<brio::Vec2, kItemsPerCategory>; // item i's slot, from the item panel

struct StyleCategory {
    LookElement element;
    const char* toolImage;
    brio::Vec2 toolSlot;                 // on the category side (from its panel when toolSlotsFromPanel)
    float toolScale;                     // when its page is shown
    float toolBounceLow, toolBounceHigh; // its bounce when it is chosen
    const char* itemImage; // "%d_%d" (category, item) when itemImageByCategory, else "%d" (item)
    bool itemImageByCategory;
    const ItemSlots* itemSlots;
    int itemsPerPage;
    float itemScale;     // shown
    float itemBounceLow; // tapped: down to this and back to itemScale
    // changeCharacterItem's small sparkle: at sparkleAt, or where the element's sprite stands; and
    // a second one when hasSecondSparkle.
    brio::Vec2 sparkleAt;
    bool sparkleAtElement = false;
    bool hasSecondSparkle = false;
    brio::Vec2 secondSparkle{};
};

// Landscape is 646 units high above the black band: the portrait layout of a side does not fit
// there. The side's layer is then scaled about the design centre and placed so that its point
// `from` lands on `to` of the screen.
struct LandscapeFit {
    float scale = 1;
    brio::Vec2 from{}, to{};
};

// One side: the tools' (category) side or the items' side, in a full-screen layer of its own.
struct PanelSideLayout {
    const char* layerName = "";
    brio::Vec2 layerStart{}; // where it waits before it slides in; {} = it is in place from the start
    LandscapeFit landscape{};
    const char* panelName = "";
    const char* panelImage = "";
    const char* landscapePanelImage = nullptr; // another image in landscape (a wider tray)
    LPPoint panelAt{brio::Vec2{}};
    brio::Vec2 panelAnchor{0.5f, 0.5f};
    bool panelFlippedX = false;
    const char* arrowImage = "";
    const char* nextArrowName = "";
    const char* prevArrowName = "";
    LPPoint nextArrowAt{brio::Vec2{}}, prevArrowAt{brio::Vec2{}};
    bool arrowsFromPanel = false; // arrow positions are offsets from the panel's
    bool prevFlippedX = false, prevFlippedY = false;
};

// The tall side panel ("DV_Panel.png") of both scenes: its arrows "DV_nextbtn.png" 325 below and
// 335 above its centre, `arrowDx` to the side, the upper one pointing up. Mirrored on the left of
// the screen. Its layer waits at `start` until it slides in; `names` is "tool" or "item".
enum class SidePanelNames { Tool, Item };
PanelSideLayout sidePanel(SidePanelNames names, const char* layerName, const char* panelName, LPPoint at,
                          bool mirrored, float arrowDx, brio::Vec2 start, LandscapeFit landscape);

struct StylePanelLayout {
    PanelSideLayout tools, items;
    bool toolSlotsFromPanel = false;
    float toolStartScale = 0; // the first page's tools at creation; 0: their toolScale
    std::span<const StyleCategory> categories;
};

class StylePanel {
  public:
    // The category side, the tools of page 0 shown.
    void buildCategories(SceneBase& scene, const StylePanelLayout& setup);
    // The item side, off screen until a category is chosen, every item hidden.
    void buildItems();
    int categories() const { return int(setup_.categories.size()); }
    const StyleCategory& category(int d) const { return setup_.categories[size_t(d - 1)]; }
    brio::Sprite* item(int d, int i) const;

    // A tap on a usable page arrow (the tools' first): the button sound, its bounce, its page
    // turned and shown. False when the touch is on none.
    bool turnArrowAt(brio::Vec2 scenePoint);
    // The category tool under the touch (shown, not bouncing), 0 for none.
    int categoryAt(brio::Vec2 scenePoint) const;
    // Chooses category d: the tool bounces and its items show from page 0.
    void chooseCategory(int d);
    // The shown item of the current category under the touch (not bouncing), 0 for none.
    int itemAt(brio::Vec2 scenePoint) const;
    // The tapped item's bounce.
    void bounceItem(int i);

    // The category tools of toolPages' page.
    void showToolPage();
    // Slides the item panel in (the first time) and shows itemPages' page of the current category.
    void showItemPage();

    std::vector<brio::Sprite*> categoryTools; // [d - 1]
    brio::Layer* categoryLayer = nullptr;
    brio::Sprite* categoryPanel = nullptr;
    brio::Layer* itemLayer = nullptr;
    brio::Sprite* itemPanel = nullptr;
    // The pages of each side; the item side's page table is the current category's.
    PanelPages toolPages, itemPages;
    int currentCategory = 0;

  private:
    struct Side {
        brio::Layer* layer = nullptr;
        brio::Sprite* panel = nullptr;
    };
    Side buildSide(const PanelSideLayout& side, PanelPages& pages, std::vector<PanelPage> table,
                   const PageAppear& appear);
    brio::Vec2 inSpaceOf(const brio::Node* node, brio::Vec2 scenePoint) const;

    SceneBase* scene_ = nullptr;
    brio::Vec2 itemLayerOpen_{}; // where the item layer stands once it has slid in
    StylePanelLayout setup_;
    std::vector<std::array<brio::Sprite*, kItemsPerCategory>> items_;
};
