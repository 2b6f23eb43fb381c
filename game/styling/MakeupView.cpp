#include "styling/MakeupView.h"

#include "styling/StylingLocks.h"

using brio::Vec2;

namespace {

// Items 1, 4, 7 and 10 at the top of the item panel, 2, 5, 8 in the middle, 3, 6, 9 at the bottom,
// each across the panel's middle, so that the cards stand inside its borders.
constexpr Vec2 kTop{0, 140}, kMiddle{0, 0}, kBottom{0, -140};
const ItemSlots kSlots{kTop, kMiddle, kBottom, kTop, kMiddle, kBottom, kTop, kMiddle, kBottom, kTop};

// Odd categories on the left of the bottom panel, even ones on the right; shown pages pop to 1.1.
constexpr Vec2 kLeft{284, 40}, kRight{484, 40};
constexpr Vec2 kSparkle{359, 581}, kLensSparkle{454, 627};

// The item panel and its arrows are 716 high: in landscape they are drawn at 0.55, between the
// bottom panel (up to y 342) and the top edge, the upper arrow whole below it.
constexpr LandscapeFit kLandscapeItems{.scale = 0.55f, .from = {80, 384}, .to = {80, 552}};

constexpr StyleCategory category(LookElement element, const char* tool, Vec2 slot) {
    return {.element = element,
            .toolImage = tool,
            .toolSlot = slot,
            .toolScale = 1.1f,
            .toolBounceLow = 0.9f,
            .toolBounceHigh = 1.0f,
            .itemImage = "MV_panelItem_%d_%d.png",
            .itemImageByCategory = true,
            .itemSlots = &kSlots,
            .itemsPerPage = 3,
            .itemScale = 0.9f,
            .itemBounceLow = 0.8f,
            .sparkleAt = kSparkle,
            .hasSecondSparkle = element == LookElement::EyeBall,
            .secondSparkle = kLensSparkle};
}

const StyleCategory kCategories[] = {
    category(LookElement::Hair, "MV_panel_tools_1.png", kLeft),
    category(LookElement::SunGlass, "MV_panel_tools_2.png", kRight),
    category(LookElement::Blush, "MV_panel_tools_3.png", kLeft),
    category(LookElement::Crown, "MV_panel_tools_4.png", kRight),
    category(LookElement::EyeBall, "MV_panel_tools_5.png", kLeft),
    category(LookElement::EyeLash, "MV_panel_tools_6.png", kRight),
    category(LookElement::EyeShadow, "MV_panel_tools_7.png", kLeft),
    category(LookElement::Lipstick, "MV_panel_tools_8.png", kRight),
    category(LookElement::Earing, "MV_panel_tools_9.png", kLeft),
    category(LookElement::Necklace, "MV_panel_tools_10.png", kRight),
};

const StylingSceneLayout kLayout{
    .background = "MV_BG.png",
    .arrangement = Arrangement::CloseUp,
    .panel =
        {
            // The portrait layout along the bottom edge; in landscape it stands in the middle on
            // the black band, so that the tools' names stand clear of it, and it is the wide tray
            // across the whole screen, its arrows 50 from the screen's edges (the layer is moved
            // 128 right there).
            .tools = {.layerName = "categoryLayer",
                      .landscape = {.scale = 1, .from = {384, 0}, .to = {512, 122}},
                      .panelName = "bottomPanel",
                      .panelImage = "BottomPanel.png",
                      .landscapePanelImage = "BottomPanelWide.png",
                      .panelAt = {Vec2{384, 0}},
                      .panelAnchor = {0.5f, 0},
                      .arrowImage = "Next.png",
                      .nextArrowName = "toolNextArrow",
                      .prevArrowName = "toolPrevArrow",
                      .nextArrowAt = {Vec2{962, 85}, Vec2{718, 85}},
                      .prevArrowAt = {Vec2{-194, 85}, Vec2{49, 85}},
                      .prevFlippedX = true},
            // Off screen to the left until a category is chosen; in portrait it stands high
            // enough that its lower arrow stays above the bottom panel.
            .items = sidePanel(SidePanelNames::Item, "itemLayer", "itemPanel", {Vec2{80, 384}, Vec2{80, 590}},
                               true, -10, {-1300, 0}, kLandscapeItems),
            .toolSlotsFromPanel = false,
            .toolStartScale = 1.0f,
            .categories = kCategories,
        },
    // Menu at the top right and Next below it.
    .menuAt = {Vec2{969, 713}, Vec2{713, 969}},
    .nextAt = {Vec2{969, 608}, Vec2{713, 864}},
};

} // namespace

MakeupView::MakeupView()
    : StylingScene({.level = 8, .touchDelay = 1.0f, .touchScope = TouchScope::Listener},
                   {.keyFormat = kMakeupLockKey, .lockNumber = makeupLockNumber}, kLayout) {}
