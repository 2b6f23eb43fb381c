// Panels whose items show a page at a time, turned by a previous and a next arrow.
//
// PanelPages is the paging itself, over any list of sprites: the page table (which items, at which
// opacity, and which extras each page shows), the two arrows made from a PageArrowsLayout, how a
// page's items appear (at once, or growing to their full size), and one turnAt(point) for the
// scene's touch handler. PagedToolPanel joins it to a ToolPanel: the panel, the arrows and the
// items are made in that drawing order, and the pages page the panel's items and extras.
//
// A scene holds one as a member and exposes `pages.pager.page` under its own name (`panelPage`);
// the arrows carry the scene's member names (`panelLeftArrow`, `panelRightArrow`, ...).
//
// Contract:
// - turnAt(point) takes a point of the scene layer; when it lies on a usable arrow the arrow
//   bounces, the page turns, the new page is shown and onShow runs; true then, and the touch
//   should go no further.
// - showPage(p) stops every item's actions (unless PageAppear::keepActions), hides every item
//   (scale 0; not drawn at all with PageAppear::drawOnlyShown) and every extra, then shows page
//   p's rows.
// - settle() stops every item's actions and puts the shown page's items at their full size: a
//   scene that stops the items' actions for a reason of its own (a tap on a tool) calls it rather
//   than stopAllActions, so that a page's grow cut short does not leave its items half grown.
#pragma once

#include "scenekit/Helpers.h"
#include "scenekit/Pager.h"
#include "scenekit/ToolPanel.h"

#include <functional>
#include <span>
#include <vector>

class SceneBase;

// Where the two arrows stand and how they look. Both are made from `image`; the previous one
// (made first) is mirrored as the flags say.
struct PageArrowsLayout {
    const char* image = "Next.png";
    const char* previousName = "panelLeftArrow";
    const char* nextName = "panelRightArrow";
    // In the space of the arrows' parent; with `besidePanelTop` (a PagedToolPanel only), offsets
    // from the bottom panel's top-left corner (previous) and top-right corner (next), x inwards.
    LPPoint previousAt{brio::Vec2{}}, nextAt{brio::Vec2{}};
    bool besidePanelTop = false;
    int z = 0;
    bool previousFlippedX = true, previousFlippedY = false;
    PagerRules rules{};
};

// One page: the items it shows (with their opacities) and the extras beside them.
struct PanelPage {
    std::vector<ShownItem> items;
    std::vector<int> extras;
};

enum class PageEase { None, ElasticIn, ElasticOut };

// How a page's items come into view.
struct PageAppear {
    float grow = 0; // seconds to grow from 0 to full size; 0: at full size at once
    PageEase ease = PageEase::None;
    float period = 0.3f;        // of the elastic ease
    bool drawOnlyShown = false; // other pages' items are not drawn at all (each would break a batch)
    // The items' own actions go on across a page turn (a tool put back fading into its place
    // would otherwise stay hidden); only with grow 0, since a grow needs the old one stopped.
    bool keepActions = false;
};

class PanelPages {
  public:
    // Makes the arrows in `arrowParent` (a node of `scene`) and attaches the pager at page 0.
    void build(brio::Node& scene, brio::Node* arrowParent, const PageArrowsLayout& arrows,
               std::vector<PanelPage> pages, const PageAppear& appear = {});
    // The sprites the page table's item numbers (and extra numbers) index, none of them null;
    // `fullScale` is each item's size when shown (1 for the items it does not reach). Rows that
    // name an item or extra beyond the lists are passed over.
    void setItems(std::vector<brio::Sprite*> items, std::vector<float> fullScale = {},
                  std::vector<brio::Sprite*> extras = {});
    // A new page table, for a panel whose pages change with what it shows; the page is kept when it
    // still exists. Nothing is shown until showPage.
    void setPages(std::vector<PanelPage> pages);

    // The tap on a usable arrow: see the contract above.
    bool turnAt(brio::Vec2 scenePoint);
    // Shows page p (clamped to the table), then runs onShow.
    void showPage(int p);
    void showPage() { showPage(pager.page); }
    // Every item's actions stopped, the shown page's items at their full size.
    void settle();

    // Whether item i is on page p.
    bool isOnPage(int item, int p) const;
    int page() const { return pager.page; }
    int pageCount() const { return int(pages_.size()); }

    Pager pager;
    // What the scene resets when a page is shown (the washing of the hair, a canvas).
    std::function<void()> onShow;

  private:
    float fullScaleOf(int item) const;

    brio::Node* scene_ = nullptr;
    brio::Node* arrowParent_ = nullptr;
    std::vector<PanelPage> pages_;
    PageAppear appear_;
    std::vector<brio::Sprite*> items_;
    std::vector<float> fullScale_;
    std::vector<brio::Sprite*> extras_;
};

class PagedToolPanel {
  public:
    // The panel, the arrows (children of the panel with `besidePanelTop`, else of the layer), the
    // items, the extras, and the page table over them; page 0 is not shown yet.
    void build(SceneBase& scene, const PanelLayout& layout, std::span<const ToolEntry> tools,
               const PageArrowsLayout& arrows, std::vector<PanelPage> pages, const PageAppear& appear = {},
               std::span<const PanelExtra> extras = {});

    bool turnAt(brio::Vec2 scenePoint) { return pages.turnAt(scenePoint); }
    void showPage(int p) { pages.showPage(p); }
    void showPage() { pages.showPage(); }
    void settle() { pages.settle(); }
    int page() const { return pages.page(); }

    ToolPanel tools; // bottomPanel, panelItems[i], panelExtras[i], useItems[i]; currentTool
    PanelPages pages;
};
