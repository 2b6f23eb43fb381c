/*
 * Builds the two paged panels of a styling scene from a layout table, answers which tool or item a
 * touch hits, and shows the result of the choice. buildCategories comes first, because it stores
 * the scene and the layout that buildItems and the touch methods read. After that a touch runs
 * from categoryAt to chooseCategory, which points the item side at that category's sprites, and
 * then from itemAt to bounceItem. Categories and items are numbered from 1, with 0 for none, while
 * the vectors behind them count from 0.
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

brio::Layer* addLayer(brio::Node* scene, const char* name, Vec2 at) {
    brio::Ptr<brio::Layer> layer = brio::Layer::create();
    scene->addChild(layer, 0);
    layer->setPosition(at);
    return named(layer.get(), name);
}

// The format must match itemImageByCategory, since it gets either two numbers or one: category 3,
// item 7 turns "MV_panelItem_%d_%d.png" into "MV_panelItem_3_7.png". A name over 95 characters is
// cut short.
std::string itemImage(const StyleCategory& c, int d, int i) {
    char name[96];
    if (c.itemImageByCategory)
        std::snprintf(name, sizeof name, c.itemImage, d, i);
    else
        std::snprintf(name, sizeof name, c.itemImage, i);
    return name;
}

// `count` entries, `perPage` to a page, entry k (from 0) as item first + k of the table.
std::vector<PanelPage> pagesOf(int count, int perPage, int first = 0) {
    // Rounds up so that a partly filled last page still counts: 10 items at 3 to a page make 4
    // pages, the last with one item. perPage must be above 0.
    std::vector<PanelPage> pages(size_t((count + perPage - 1) / perPage));
    for (int k = 0; k < count; ++k)
        pages[size_t(k / perPage)].items.push_back({first + k});
    return pages;
}
// The item side pages every category's items in one list, category d's from (d - 1) * 10.
int itemIndex(int d, int i) {
    // Item 1 of category 3 is entry 20. This holds only while buildItems appends its sprites
    // category by category, ten for each.
    return (d - 1) * kItemsPerCategory + (i - 1);
}

constexpr PageAppear kToolAppear{.grow = kToolPopTime, .ease = PageEase::ElasticIn, .period = kToolPopPeriod};
constexpr PageAppear kItemAppear{
    .grow = kItemPopTime, .ease = PageEase::ElasticOut, .period = kItemPopPeriod};

// A null node counts as not idle, so hit tests can pass a missing sprite straight in. One that is
// still popping or bouncing takes no touch.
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
            .nextArrowAt = {Vec2{arrowDx, -325}},
            .prevArrowAt = {Vec2{arrowDx, 335}},
            .arrowsFromPanel = true,
            .prevFlippedY = true};
}

StylePanel::Side StylePanel::buildSide(const PanelSideLayout& side, PanelPages& pages,
                                       std::vector<PanelPage> table, const PageAppear& appear) {
    Side built;
    // layerStart is an offset from the final place, not a position of its own, so an empty one
    // leaves the side in place at once.
    built.layer = addLayer(scene_, side.layerName, placeOf(side) + side.layerStart);
    // placeOf worked out the position for this same scale; changing one without the other moves
    // the side off its target.
    if (isLandscape()) built.layer->setScale(side.landscape.scale);
    const Vec2 panelAt = side.panelAt.get();
    const char* image =
        isLandscape() && side.landscapePanelImage ? side.landscapePanelImage : side.panelImage;
    built.panel = named(createSprite(built.layer, image, panelAt, 0, 1, 1), side.panelName);
    built.panel->setAnchorPoint(side.panelAnchor);
    built.panel->setFlippedX(side.panelFlippedX);
    // With arrowsFromPanel the arrows follow the panel: a panel at y 590 with a next arrow offset
    // of -325 puts that arrow at y 265.
    const Vec2 base = side.arrowsFromPanel ? panelAt : Vec2{};
    const PageArrowsLayout arrows{.image = side.arrowImage,
                                  .previousName = side.prevArrowName,
                                  .nextName = side.nextArrowName,
                                  .previousAt = {base + side.prevArrowAt.get()},
                                  .nextAt = {base + side.nextArrowAt.get()},
                                  .previousFlippedX = side.prevFlippedX,
                                  .previousFlippedY = side.prevFlippedY,
                                  .rules = {.ends = PageEnds::Stop, .ignoreWhileBouncing = true}};
    pages.build(*scene_, built.layer, arrows, std::move(table), appear);
    return built;
}

void StylePanel::buildCategories(SceneBase& scene, const StylePanelLayout& setup) {
    scene_ = &scene;
    // The layout is copied, but its categories are a span, so the table they point to must outlive
    // this panel. categories() and category() read it from here on.
    setup_ = setup;
    const int count = categories();
    const Side tools = buildSide(setup.tools, toolPages, pagesOf(count, kToolsPerPage), kToolAppear);
    categoryLayer = tools.layer;
    categoryPanel = tools.panel;
    const Vec2 toolBase = setup.toolSlotsFromPanel ? setup.tools.panelAt.get() : Vec2{};
    std::vector<float> toolScales;
    for (int d = 1; d <= count; ++d) {
        const StyleCategory& c = category(d);
        // Only the first page's tools start visible. The others start at scale 0, which also keeps
        // categoryAt from finding them until their page is shown.
        const float start =
            d <= kToolsPerPage ? (setup.toolStartScale > 0 ? setup.toolStartScale : c.toolScale) : 0;
        brio::Sprite* tool = createSprite(categoryLayer, c.toolImage, toolBase + c.toolSlot, 0, start, start);
        if (!setup.toolSlotsFromPanel) tool->setAnchorPoint({0.5f, 0});
        categoryTools.push_back(named(tool, memberName("categoryTools", d - 1)));
        toolScales.push_back(c.toolScale);
    }
    toolPages.setItems(categoryTools, toolScales);
}

void StylePanel::buildItems() {
    const int count = categories();
    // Until a category is chosen the item side pages the first one's items (it is off screen).
    const Side items = buildSide(setup_.items, itemPages, pagesOf(kItemsPerCategory, 3), kItemAppear);
    itemLayer = items.layer;
    // Kept as the target of the slide and as the test in showItemPage for whether it is still
    // needed.
    itemLayerOpen_ = placeOf(setup_.items);
    itemPanel = items.panel;
    const Vec2 itemBase = setup_.items.panelAt.get();
    items_.assign(size_t(count), {});
    std::vector<brio::Sprite*> all;
    std::vector<float> scales;
    for (int d = 1; d <= count; ++d) {
        const StyleCategory& c = category(d);
        for (int i = 1; i <= kItemsPerCategory; ++i) {
            brio::Sprite* s = createSprite(itemLayer, itemImage(c, d, i), kParkingPosition, 0, 0, 0);
            s->setPosition(itemBase + (*c.itemSlots)[size_t(i - 1)]);
            items_[size_t(d - 1)][size_t(i - 1)] = named(s, memberName("items", d - 1, i - 1));
            // The order of this flat list is what itemIndex relies on; scales runs parallel to it.
            all.push_back(s);
            scales.push_back(c.itemScale);
        }
    }
    itemPages.setItems(std::move(all), std::move(scales));
}

// Numbers out of range give null, which both itemAt and bounceItem allow for.
brio::Sprite* StylePanel::item(int d, int i) const {
    if (d < 1 || d > categories() || i < 1 || i > kItemsPerCategory) return nullptr;
    return items_[size_t(d - 1)][size_t(i - 1)];
}

// A bounding box is in the space of the node's parent, and the side layers may be moved or scaled,
// so the touch is converted before it is compared.
Vec2 StylePanel::inSpaceOf(const brio::Node* node, Vec2 scenePoint) const {
    return node ? convertPoint(scene_, node->parent(), scenePoint) : scenePoint;
}

bool StylePanel::turnArrowAt(Vec2 scenePoint) {
    // The item arrows are tried only when no tool arrow took the touch, so one tap turns at most
    // one page.
    return toolPages.turnAt(scenePoint) || itemPages.turnAt(scenePoint);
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
    categoryTools[size_t(d - 1)]->runAction(bounce(c.toolBounceLow, kBounceTime, c.toolBounceHigh));
    // Replaces the page table with this category's entries: category 3 at three to a page gets 20
    // to 22, 23 to 25, 26 to 28 and 29. Going back to page 0 keeps the page reached in the
    // previous category from carrying over.
    itemPages.setPages(pagesOf(kItemsPerCategory, c.itemsPerPage, itemIndex(d, 1)));
    itemPages.pager.setPage(0);
    showItemPage();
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
    const StyleCategory& c = category(currentCategory);
    if (brio::Sprite* s = item(currentCategory, i))
        s->runAction(bounce(c.itemBounceLow, kBounceTime, c.itemScale));
}

void StylePanel::showToolPage() {
    toolPages.showPage();
}

void StylePanel::showItemPage() {
    if (currentCategory == 0) return;
    // Only x is compared, so a side that is to slide in needs a layerStart with a horizontal part.
    // Once the layer has arrived, later calls just show the page.
    if (itemLayer->position().x != itemLayerOpen_.x) {
        itemLayer->stopAllActions();
        // Touches are held off for as long as the slide lasts, so nothing is tapped while the
        // panel is moving.
        scene_->holdTouchOff(kSlideTime);
        itemLayer->runAction(elasticInOut(moveTo(kSlideTime, itemLayerOpen_), kSlidePeriod));
        playSound("object in.mp3");
    }
    itemPages.showPage();
}
