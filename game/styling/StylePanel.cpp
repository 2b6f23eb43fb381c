/*
 * Builds and runs two paged panels: category tools on one layer, the chosen category's items on
 * another. buildCategories must run before buildItems, because it stores the scene and layout that
 * buildItems reads. Choosing a category sets currentCategory, resets the item pager and redraws
 * the item page, which also slides the layer in; an arrow tap turns its pager and redraws that
 * page. Scale carries visibility: a redraw stops the sprites' actions, sets them to scale 0 and
 * grows those of the current page, and the hit tests pass over sprites that are hidden or still
 * moving.
 */
#include "styling/StylePanel.h"

#include "scenekit/SceneBase.h"

#include <brio/action.h>

#include <cstdio>

using brio::Vec2;
using namespace brio::act;

namespace {

constexpr int kToolsPerPage = 2;
// Tools pop in on their page, items on theirs; the item panel slides in once.
constexpr float kToolPopTime = 0.2f, kToolPopPeriod = 0.2f;
constexpr float kItemPopTime = 0.8f, kItemPopPeriod = 0.8f;
constexpr float kSlideTime = 1.0f, kSlidePeriod = 1.0f;
constexpr float kBounceTime = 0.2f;

// The scene holds the layer as its child, so the returned pointer is not the caller's to free.
// Null means that creation failed, and the side is then left unbuilt.
brio::Layer* addLayer(brio::Node* scene, const char* name, Vec2 at) {
    brio::Ptr<brio::Layer> layer = brio::Layer::create();
    if (!layer) return nullptr;
    scene->addChild(layer, 0);
    layer->setPosition(at);
    return named(layer.get(), name);
}

// For category 3, item 7 the format receives 3 and 7 when itemImageByCategory is set, and 7 alone
// otherwise; a one-number format given both would print the category. Names longer than 95
// characters are cut.
std::string itemImage(const StyleCategory& c, int d, int i) {
    char name[96];
    if (c.itemImageByCategory)
        std::snprintf(name, sizeof name, c.itemImage, d, i);
    else
        std::snprintf(name, sizeof name, c.itemImage, i);
    return name;
}

// Both ends of a side's panel: the first and the last entry of page p.
struct PageRange {
    int first, last;
};
PageRange pageRange(int page, int perPage, int count) {
    const int first = page * perPage + 1;
    return {first, std::min(count, first + perPage - 1)};
}

// A null node counts as not idle, so the hit tests also pass over sprites that could not be
// created.
bool idle(const brio::Node* node) {
    return node && node->numberOfRunningActions() == 0;
}

// Where a side's layer stands when it is in place.
Vec2 placeOf(const PanelSideLayout& side) {
    if (!isLandscape()) return {};
    return layerPositionFor(side.landscape.scale, side.landscape.from, side.landscape.to);
}

} // namespace

PanelSideLayout sidePanel(SidePanelNames names, const char* layerName, const char* panelName, LPPoint at,
                          bool mirrored, float arrowDx, Vec2 start, LandscapeFit landscape) {
    const bool tools = names == SidePanelNames::Tool;
    return {.layerName = layerName,
            .layerStart = start,
            .landscape = landscape,
            .panelName = panelName,
            .panelImage = "DV_Panel.png",
            .panelAt = at,
            .panelFlippedX = mirrored,
            .arrowImage = "DV_nextbtn.png",
            .nextArrowName = tools ? "toolNextArrow" : "itemNextArrow",
            .prevArrowName = tools ? "toolPrevArrow" : "itemPrevArrow",
            .nextArrowAt = {arrowDx, -325},
            .prevArrowAt = {arrowDx, 335},
            .arrowsFromPanel = true,
            .prevFlippedY = true};
}

StylePanel::Side StylePanel::buildSide(const PanelSideLayout& side, Pager& pager, int pages) {
    Side built;
    // layerStart is added to the place of rest: a zero offset puts the side in place at once,
    // another keeps it that far away until it is moved.
    built.layer = addLayer(scene_, side.layerName, placeOf(side) + side.layerStart);
    if (!built.layer) return built;
    if (isLandscape()) built.layer->setScale(side.landscape.scale);
    const Vec2 panelAt = side.panelAt.get();
    built.panel = named(createSprite(built.layer, side.panelImage, panelAt, 0, 1, 1), side.panelName);
    if (built.panel) {
        built.panel->setAnchorPoint(side.panelAnchor);
        built.panel->setFlippedX(side.panelFlippedX);
    }
    // Arrow positions are offsets from the panel or points in the layer; a zero base lets the same
    // sum serve both.
    const Vec2 base = side.arrowsFromPanel ? panelAt : Vec2{};
    brio::Sprite* next = named(createSprite(built.layer, side.arrowImage, base + side.nextArrowAt, 0, 1, 1),
                               side.nextArrowName);
    brio::Sprite* prev = named(createSprite(built.layer, side.arrowImage, base + side.prevArrowAt, 0, 1, 1),
                               side.prevArrowName);
    // Both arrows share one image, so the flips are what make the previous one point the other
    // way.
    if (prev) {
        prev->setFlippedX(side.prevFlippedX);
        prev->setFlippedY(side.prevFlippedY);
    }
    pager.attach(prev, next, {.pages = pages, .ends = PageEnds::Stop, .ignoreWhileBouncing = true});
    return built;
}

void StylePanel::buildCategories(SceneBase& scene, const StylePanelLayout& setup) {
    scene_ = &scene;
    setup_ = setup;
    // categories() reads setup_, so the copy above has to come first.
    const int count = categories();
    const Side tools = buildSide(setup.tools, toolPager, pagesOf(count, kToolsPerPage));
    categoryLayer = tools.layer;
    if (!categoryLayer) return;
    categoryPanel = tools.panel;
    const Vec2 toolBase = setup.toolSlotsFromPanel ? setup.tools.panelAt.get() : Vec2{};
    for (int d = 1; d <= count; ++d) {
        const StyleCategory& c = category(d);
        // Tools 1 and 2 start at toolStartScale, or at their own toolScale when that is 0. Tool 3
        // and later ones start at 0 and stay hidden until BPNextPreviousManage shows their page.
        const float start =
            d <= kToolsPerPage ? (setup.toolStartScale > 0 ? setup.toolStartScale : c.toolScale) : 0;
        brio::Sprite* tool = createSprite(categoryLayer, c.toolImage, toolBase + c.toolSlot, 0, start, start);
        // With the anchor at the bottom centre, the slot marks the tool's foot and the tool grows
        // upwards from it.
        if (tool && !setup.toolSlotsFromPanel) tool->setAnchorPoint({0.5f, 0});
        // A null tool still takes its entry, because index d - 1 must keep matching category d.
        categoryTools.push_back(named(tool, memberName("categoryTools", d - 1)));
    }
}

void StylePanel::buildItems() {
    const int count = categories();
    // Three to a page gives (10 + 3 - 1) / 3 = 4 pages; this count lasts until chooseCategory sets
    // one from the category's own itemsPerPage.
    const Side items = buildSide(setup_.items, itemPager, pagesOf(kItemsPerCategory, 3));
    itemLayer = items.layer;
    if (!itemLayer) return;
    itemLayerOpen_ = placeOf(setup_.items);
    itemPanel = items.panel;
    const Vec2 itemBase = setup_.items.panelAt.get();
    items_.assign(size_t(count), {});
    for (int d = 1; d <= count; ++d) {
        const StyleCategory& c = category(d);
        for (int i = 1; i <= kItemsPerCategory; ++i) {
            // Scale 0 hides the item and makes itemAt pass it over until its page is shown.
            brio::Sprite* s = createSprite(itemLayer, itemImage(c, d, i), kParkingPosition, 0, 0, 0);
            if (s) s->setPosition(itemBase + (*c.itemSlots)[size_t(i - 1)]);
            items_[size_t(d - 1)][size_t(i - 1)] = named(s, memberName("items", d - 1, i - 1));
        }
    }
}

brio::Sprite* StylePanel::item(int d, int i) const {
    if (d < 1 || d > categories() || i < 1 || i > kItemsPerCategory) return nullptr;
    return items_[size_t(d - 1)][size_t(i - 1)];
}

// A bounding box is measured in the space of the node's parent, so the scene point is converted
// there first. That takes in the layer's offset and its landscape scale.
Vec2 StylePanel::inSpaceOf(const brio::Node* node, Vec2 scenePoint) const {
    return node ? convertPoint(scene_, node->parent(), scenePoint) : scenePoint;
}

bool StylePanel::turnArrowAt(Vec2 scenePoint) {
    // Both arrows of a pager are children of the same layer, so the conversion made for the next
    // arrow serves the previous one too.
    const auto in = [&](const Pager& pager) { return pager.arrowAt(inSpaceOf(pager.nextArrow, scenePoint)); };
    if (const PageTurn turn = in(toolPager); turn != PageTurn::None) {
        toolPager.turn(turn);
        BPNextPreviousManage();
        return true;
    }
    if (const PageTurn turn = in(itemPager); turn != PageTurn::None) {
        itemPager.turn(turn);
        BottomPanelTouchManage();
        return true;
    }
    return false;
}

int StylePanel::categoryAt(Vec2 scenePoint) const {
    for (int d = 1; d <= categories(); ++d) {
        brio::Sprite* tool = categoryTools[size_t(d - 1)];
        if (!idle(tool) || tool->scaleX() <= 0.5f) continue;
        if (tool->boundingBox().contains(inSpaceOf(tool, scenePoint))) return d;
    }
    return 0;
}

void StylePanel::chooseCategory(int d) {
    const StyleCategory& c = category(d);
    currentCategory = d;
    if (brio::Sprite* tool = categoryTools[size_t(d - 1)])
        tool->runAction(bounce(c.toolBounceLow, kBounceTime, c.toolBounceHigh));
    itemPager.setPageCount(pagesOf(kItemsPerCategory, c.itemsPerPage));
    // The page goes back to 0 before the redraw reads it; otherwise a category would open on the
    // page left by the one before.
    itemPager.setPage(0);
    BottomPanelTouchManage();
}

int StylePanel::itemAt(Vec2 scenePoint) const {
    if (currentCategory == 0) return 0;
    for (int i = 1; i <= kItemsPerCategory; ++i) {
        brio::Sprite* s = item(currentCategory, i);
        if (idle(s) && s->scaleX() > 0 && s->boundingBox().contains(inSpaceOf(s, scenePoint))) return i;
    }
    return 0;
}

void StylePanel::bounceItem(int i) {
    // Needs a chosen category, since category(0) would look up index -1. An item number from
    // itemAt meets this: it is 0 while nothing is chosen.
    const StyleCategory& c = category(currentCategory);
    if (brio::Sprite* s = item(currentCategory, i))
        s->runAction(bounce(c.itemBounceLow, kBounceTime, c.itemScale));
}

void StylePanel::BPNextPreviousManage() {
    for (brio::Sprite* tool : categoryTools) {
        if (!tool) continue;
        // Stopped before the scale is reset, because a pop or bounce still running would go on
        // setting the scale and bring back a tool of the old page.
        tool->stopAllActions();
        tool->setScale(0);
    }
    const PageRange shown = pageRange(toolPager.page, kToolsPerPage, categories());
    for (int d = shown.first; d <= shown.last; ++d)
        if (brio::Sprite* tool = categoryTools[size_t(d - 1)])
            tool->runAction(elasticIn(scaleTo(kToolPopTime, category(d).toolScale), kToolPopPeriod));
}

void StylePanel::BottomPanelTouchManage() {
    if (currentCategory == 0) return;
    // The sideways distance decides whether to slide: once the layer stands at its open x, later
    // calls go straight to the items.
    if (itemLayer && itemLayer->position().x != itemLayerOpen_.x) {
        itemLayer->stopAllActions();
        scene_->HoldTouchOFF(kSlideTime);
        itemLayer->runAction(elasticInOut(moveTo(kSlideTime, itemLayerOpen_), kSlidePeriod));
        playSound("object in.mp3");
    }
    // The rows of all categories are cleared, not just the current one, since the items of the
    // category shown before have to vanish too.
    for (const auto& row : items_)
        for (brio::Sprite* s : row) {
            if (!s) continue;
            s->stopAllActions();
            s->setScale(0);
        }
    const StyleCategory& c = category(currentCategory);
    // Ten items at four to a page give 9..10 on page 2, so the last page may be short.
    const PageRange shown = pageRange(itemPager.page, c.itemsPerPage, kItemsPerCategory);
    for (int i = shown.first; i <= shown.last; ++i)
        if (brio::Sprite* s = item(currentCategory, i))
            s->runAction(elasticOut(scaleTo(kItemPopTime, c.itemScale), kItemPopPeriod));
}
