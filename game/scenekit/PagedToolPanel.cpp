/*
 * Shows one page of a sprite list at a time by scaling everything to 0 and then bringing back the
 * rows of the current page. The order is build, which makes the arrows and the pager, then
 * setItems, which supplies the sprites that the table's numbers index, then showPage. A tap enters
 * through turnAt, which lets the pager change the page number and then redraws. The number itself
 * is kept in the pager, and the sprite lists are raw pointers, so the sprites must outlive their
 * use here.
 */
#include "scenekit/PagedToolPanel.h"

#include "scenekit/SceneBase.h"

#include <brio/action.h>

#include <algorithm>

using brio::Vec2;
using namespace brio::act;

namespace {

brio::Sprite* arrowSprite(brio::Node* parent, const PageArrowsLayout& arrows, Vec2 at, const char* name) {
    return named(createSprite(parent, arrows.image, at, unsigned(arrows.z), 1, 1), name);
}

brio::Ptr<brio::Action> growTo(float scale, const PageAppear& appear) {
    brio::Ptr<brio::Action> grow = scaleTo(appear.grow, scale);
    switch (appear.ease) {
    case PageEase::None:
        break;
    case PageEase::ElasticIn:
        return elasticIn(grow, appear.period);
    case PageEase::ElasticOut:
        return elasticOut(grow, appear.period);
    }
    return grow;
}

} // namespace

void PanelPages::build(brio::Node& scene, brio::Node* arrowParent, const PageArrowsLayout& arrows,
                       std::vector<PanelPage> pages, const PageAppear& appear) {
    scene_ = &scene;
    arrowParent_ = arrowParent ? arrowParent : &scene;
    appear_ = appear;
    pages_ = std::move(pages);
    brio::Sprite* previous = arrowSprite(arrowParent_, arrows, arrows.previousAt.get(), arrows.previousName);
    brio::Sprite* next = arrowSprite(arrowParent_, arrows, arrows.nextAt.get(), arrows.nextName);
    previous->setFlippedX(arrows.previousFlippedX);
    previous->setFlippedY(arrows.previousFlippedY);
    PagerRules rules = arrows.rules;
    // The table's size replaces the count given in the rules. An empty table still counts as one
    // page, which keeps the pager's range valid.
    rules.pages = std::max(1, int(pages_.size()));
    pager.attach(previous, next, rules);
}

void PanelPages::setItems(std::vector<brio::Sprite*> items, std::vector<float> fullScale,
                          std::vector<brio::Sprite*> extras) {
    items_ = std::move(items);
    fullScale_ = std::move(fullScale);
    extras_ = std::move(extras);
}

void PanelPages::setPages(std::vector<PanelPage> pages) {
    pages_ = std::move(pages);
    // The pager clamps the current page to the new count: page 4 becomes page 1 when two pages are
    // left.
    pager.setPageCount(std::max(1, int(pages_.size())));
}

bool PanelPages::turnAt(Vec2 scenePoint) {
    // The arrows' boxes are in the space of their parent, which may be the panel rather than the
    // scene.
    const PageTurn turn = pager.arrowAt(convertPoint(scene_, arrowParent_, scenePoint));
    if (!pager.turn(turn)) return false;
    showPage();
    return true;
}

float PanelPages::fullScaleOf(int item) const {
    // An item beyond the end of the list has scale 1, so an empty list means scale 1 throughout.
    return item >= 0 && item < int(fullScale_.size()) ? fullScale_[size_t(item)] : 1.0f;
}

bool PanelPages::isOnPage(int item, int p) const {
    if (p < 0 || p >= int(pages_.size())) return false;
    const auto& rows = pages_[size_t(p)].items;
    return std::any_of(rows.begin(), rows.end(), [item](const ShownItem& row) { return row.item == item; });
}

void PanelPages::showPage(int p) {
    pager.setPage(p);
    // A grow still running would go on changing the scale after it is set to 0 below, so
    // keepActions counts only when grow is 0.
    const bool stop = !appear_.keepActions || appear_.grow > 0;
    for (brio::Sprite* item : items_) {
        if (stop) item->stopAllActions();
        item->setScale(0);
        if (appear_.drawOnlyShown) item->setVisible(false);
    }
    for (brio::Sprite* extra : extras_) {
        extra->setScale(0);
        // Extras are reset to full opacity on each showing, as their rows carry none; an item's
        // opacity comes from its row or is kept.
        extra->setOpacity(kOpacityUsable);
    }
    if (!pages_.empty()) {
        // Uses pager.page and not p, which may lie outside the table; setPage has already clamped
        // it.
        const PanelPage& shown = pages_[size_t(pager.page)];
        for (const ShownItem& row : shown.items) {
            if (row.item < 0 || row.item >= int(items_.size())) continue;
            brio::Sprite* item = items_[size_t(row.item)];
            // Undoes the hiding by drawOnlyShown.
            item->setVisible(true);
            if (row.opacity != ShownItem::kKeepOpacity) item->setOpacity(uint8_t(row.opacity));
            const float full = fullScaleOf(row.item);
            if (appear_.grow > 0)
                item->runAction(growTo(full, appear_));
            else
                item->setScale(full);
        }
        for (int k : shown.extras)
            if (k >= 0 && k < int(extras_.size())) extras_[size_t(k)]->setScale(1);
    }
    // Runs last, and for an empty table too. With a grow, the items have only been given their
    // actions by now and are not yet at full size.
    if (onShow) onShow();
}

void PanelPages::settle() {
    for (brio::Sprite* item : items_)
        item->stopAllActions();
    // Only the shown page's items get a scale below; those of other pages keep the one they have.
    if (pages_.empty()) return;
    for (const ShownItem& row : pages_[size_t(pager.page)].items)
        if (row.item >= 0 && row.item < int(items_.size()))
            items_[size_t(row.item)]->setScale(fullScaleOf(row.item));
}

void PagedToolPanel::build(SceneBase& scene, const PanelLayout& layout, std::span<const ToolEntry> entries,
                           const PageArrowsLayout& arrows, std::vector<PanelPage> table,
                           const PageAppear& appear, std::span<const PanelExtra> extras) {
    // The callback captures by reference and moves the table away, so it must run during this call
    // and no more than once.
    tools.build(scene, layout, entries, [&] {
        brio::Node* parent = &scene;
        PageArrowsLayout placed = arrows;
        if (arrows.besidePanelTop && tools.bottomPanel) {
            parent = tools.bottomPanel;
            const brio::Size size = tools.bottomPanel->contentSize();
            const Vec2 previous = arrows.previousAt.get(), next = arrows.nextAt.get();
            // With offsets (40, 10) for both arrows on a panel 800 wide and 150 high, previous
            // lands at (40, 160) and next at (760, 160). The orientation was already chosen by
            // get(), so one point serves for both.
            placed.previousAt = {Vec2{previous.x, size.height + previous.y}};
            placed.nextAt = {Vec2{size.width - next.x, size.height + next.y}};
        }
        pages.build(scene, parent, placed, std::move(table), appear);
    });
    // Extras must exist before the lists are gathered below, since the page table refers to them
    // by their place in panelExtras.
    tools.addExtras(extras);
    std::vector<brio::Sprite*> items, shownExtras;
    for (auto& item : tools.panelItems)
        items.push_back(item.get());
    for (auto& extra : tools.panelExtras)
        shownExtras.push_back(extra.get());
    pages.setItems(std::move(items), {}, std::move(shownExtras));
}
