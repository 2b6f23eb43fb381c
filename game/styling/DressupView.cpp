#include "styling/DressupView.h"

#include "styling/StylingLocks.h"

using brio::Vec2;

namespace {

// Dresses: odd ones at the top of the item panel, even ones below. The others: items 1, 4, 7 at
// the top, 2, 5, 8 and 10 in the middle, 3, 6, 9 at the bottom. Items and category tools stand
// across their panel's middle, so that the cards stay inside its borders.
constexpr Vec2 kDressTop{0, 100}, kDressBottom{0, -100};
const ItemSlots kDressSlots{kDressTop,    kDressBottom, kDressTop,    kDressBottom, kDressTop,
                            kDressBottom, kDressTop,    kDressBottom, kDressTop,    kDressBottom};
constexpr Vec2 kTop{0, 140}, kMiddle{0, 0}, kBottom{0, -140};
const ItemSlots kSlots{kTop, kMiddle, kBottom, kTop, kMiddle, kBottom, kTop, kMiddle, kBottom, kMiddle};

// The side panels and their arrows are 716 high: in landscape they are drawn at 0.75, between
// the black band and the top edge, their arrows clear of Menu and Next.
constexpr float kLandscapeScale = 0.75f;

constexpr const char* kWearItems = "DV_SidePanel%d_Item%d.png";

// What she wears: shown and bounced at full size; the shoes' sparkle is where the shoes are.
constexpr StyleCategory wear(LookElement element, const char* tool, Vec2 slot, const ItemSlots& slots,
                             int perPage, Vec2 sparkle, bool sparkleAtShoes = false) {
    return {.element = element,
            .toolImage = tool,
            .toolSlot = slot,
            .toolScale = 1,
            .toolBounceLow = 0.9f,
            .toolBounceHigh = 1,
            .itemImage = kWearItems,
            .itemImageByCategory = true,
            .itemSlots = &slots,
            .itemsPerPage = perPage,
            .itemScale = 1,
            .itemBounceLow = 0.9f,
            .sparkleAt = sparkle,
            .sparkleAtElement = sparkleAtShoes};
}

// Tool slots from the category panel; the hair tool (the makeup scene's, larger) is shown at 0.7.
const StyleCategory kCategories[] = {
    {.element = LookElement::Hair,
     .toolImage = "MV_panel_tools_1.png",
     .toolSlot = {0, 100},
     .toolScale = 0.7f,
     .toolBounceLow = 0.65f,
     .toolBounceHigh = 0.7f,
     .itemImage = "MV_panelItem_1_%d.png",
     .itemImageByCategory = false,
     .itemSlots = &kSlots,
     .itemsPerPage = 3,
     .itemScale = 0.9f,
     .itemBounceLow = 0.8f,
     .sparkleAt = {363, 900}},
    wear(LookElement::Dress, "DV_Panel_item_2.png", {0, -100}, kDressSlots, 2, {389, 545}),
    wear(LookElement::Bracelet, "DV_Panel_item_5.png", {0, 100}, kSlots, 3, {224, 542}),
    wear(LookElement::Bag, "DV_Panel_item_3.png", {0, -100}, kSlots, 3, {573, 665}),
    wear(LookElement::Shoes, "DV_Panel_item_4.png", {0, 0}, kSlots, 3, {}, true),
};

const StylingSceneLayout kLayout{
    .background = "DV_Bg.png",
    .arrangement = Arrangement::FullFigure,
    .panel =
        {
            .tools = sidePanel(SidePanelNames::Tool, "categoryLayer", "categoryPanel",
                               {Vec2{80, 384}, Vec2{80, 512}}, true, -10, {},
                               {.scale = kLandscapeScale, .from = {80, 384}, .to = {80, 390}}),
            // Off screen to the right until a category is chosen.
            .items = sidePanel(SidePanelNames::Item, "itemLayer", "itemPanel",
                               {Vec2{944, 384}, Vec2{688, 512}}, false, 10, {1300, 0},
                               {.scale = kLandscapeScale, .from = {944, 384}, .to = {944, 390}}),
            .toolSlotsFromPanel = true,
            .categories = kCategories,
        },
    .menuAt = {Vec2{55, 713}, Vec2{55, 969}},
    .nextAt = {Vec2{969, 713}, Vec2{713, 969}},
};

} // namespace

DressupView::DressupView()
    : StylingScene({.level = 9, .touchDelay = 2.0f, .touchScope = TouchScope::Listener},
                   {.keyFormat = kDressupLockKey,
                    .sharedAbove = kSharedLocksAbove,
                    .sharedKeyFormat = kMakeupLockKey,
                    .lockNumber = dressupLockNumber},
                   kLayout) {}
