/*
 * Keeps a row of tools as pairs of sprites under one index: the item on the panel and the image
 * carried by the finger. A touch goes through itemAt to find a tool, take to hide its item, follow
 * to move the image and putBack to send it home. currentTool links these calls, and an item's
 * opacity tells whether it can be picked. Items may be children of the panel or of the scene, so
 * points are converted between the two spaces.
 */
#include "scenekit/ToolPanel.h"

#include "scenekit/SceneBase.h"

#include <brio/action.h>

using namespace brio::act;

void ToolPanel::build(SceneBase& scene, const PanelLayout& layout, std::span<const ToolEntry> tools,
                      const std::function<void()>& beforeItems) {
    // The scene, the layout and the panel sprite must all be set before itemParent is asked below.
    scene_ = &scene;
    layout_ = layout;
    bottomPanel = named(createSprite(&scene, layout.image, layout.position.get(), unsigned(layout.z), 1, 1),
                        "bottomPanel");
    bottomPanel->setAnchorPoint(layout.anchor);
    if (beforeItems) beforeItems();
    brio::Node* parent = itemParent();
    for (const ToolEntry& tool : tools) {
        // The size before the append is the tool's index. useItems gets an entry for each tool,
        // null if need be, so both lists stay in step.
        const int i = int(panelItems.size());
        panelItems.emplace_back(
            named(createSprite(parent, tool.panelImage, tool.home.get(), unsigned(layout.itemZ), 1, 1),
                  memberName("panelItems", i)));
        // A panel whose tools are selected by a tap and not carried has no use images.
        useItems.emplace_back(*tool.useImage ? named(createSprite(&scene, tool.useImage, kParkingPosition,
                                                                  unsigned(layout.useZ), 1, 1),
                                                     memberName("useItems", i))
                                             : nullptr);
    }
}

void ToolPanel::addExtras(std::span<const PanelExtra> extras) {
    brio::Node* parent = itemParent();
    for (const PanelExtra& extra : extras) {
        const int i = int(panelExtras.size());
        panelExtras.emplace_back(
            named(createSprite(parent, extra.image, extra.position.get(), unsigned(extra.z), 1, 1),
                  memberName("panelExtras", i)));
    }
}

brio::Node* ToolPanel::itemParent() const {
    if (layout_.itemsOnPanel) return bottomPanel;
    return scene_;
}

brio::Vec2 ToolPanel::toItemSpace(brio::Vec2 layerPoint) const {
    return convertPoint(scene_, itemParent(), layerPoint);
}

brio::Vec2 ToolPanel::homeInLayer(int tool) const {
    // Read from the item's present position, so a tool flies to where its item is now.
    brio::Sprite* panelItem = item(tool);
    return panelItem ? convertPoint(itemParent(), scene_, panelItem->position()) : kParkingPosition;
}

int ToolPanel::itemAt(brio::Vec2 layerPoint) const {
    const brio::Vec2 p = toItemSpace(layerPoint);
    for (int i = 0; i < size(); ++i) {
        brio::Sprite* panelItem = item(i);
        // The opacity must match exactly, so dimmed and hidden items are passed over. Where boxes
        // overlap, the lower index wins.
        if (panelItem && panelItem->opacity() == kOpacityUsable && panelItem->boundingBox().contains(p))
            return i;
    }
    return kNoTool;
}

void ToolPanel::take(int tool, brio::Vec2 at) {
    currentTool = tool;
    if (brio::Sprite* panelItem = item(tool)) panelItem->setOpacity(kOpacityHidden);
    follow(at);
}

void ToolPanel::follow(brio::Vec2 at) {
    brio::Sprite* useItem = held();
    if (!useItem) return;
    useItem->setPosition(at);
    // Set again on each move, so a different order given to the held image lasts only until the
    // next one.
    useItem->setLocalZOrder(layout_.useZ);
}

bool ToolPanel::putBack(const PutBack& how) {
    if (currentTool == kNoTool) return false;
    if (how.hold > 0 && scene_) scene_->holdTouchOff(how.hold);
    const brio::Vec2 home = homeInLayer(currentTool);
    if (brio::Sprite* useItem = held()) {
        // An action still running on the image could move it against the flight home.
        useItem->stopAllActions();
        useItem->runAction(sequence({moveTo(how.fly, home), place(kParkingPosition)}));
    }
    // The item stays hidden until the delay is over, then the fade of zero length makes it usable
    // in one go. Without restoreItem it remains hidden.
    if (brio::Sprite* panelItem = item(currentTool); panelItem && how.restoreItem)
        panelItem->runAction(sequence({delay(how.reappear), fadeTo(0, kOpacityUsable)}));
    // The hand counts as empty while the image is still flying, so a second putBack returns false.
    currentTool = kNoTool;
    return true;
}

void ToolPanel::hideAll() {
    for (auto& panelItem : panelItems)
        panelItem->setScale(0);
    // Extras get their full opacity back here, while items keep theirs for show to retain or
    // replace.
    for (auto& extra : panelExtras) {
        extra->setScale(0);
        extra->setOpacity(kOpacityUsable);
    }
}

void ToolPanel::show(std::span<const ShownItem> items, std::span<const int> extras) {
    hideAll();
    for (const ShownItem& row : items) {
        brio::Sprite* panelItem = item(row.item);
        if (!panelItem) continue;
        panelItem->setScale(1);
        // With kKeepOpacity an item comes back as it was left, so one that was dimmed is still
        // dimmed and cannot be picked.
        if (row.opacity != ShownItem::kKeepOpacity) panelItem->setOpacity(uint8_t(row.opacity));
    }
    for (int k : extras)
        if (brio::Sprite* extra = at(panelExtras, k)) extra->setScale(1);
}

void ToolPanel::setOpacity(int i, uint8_t opacity) {
    if (brio::Sprite* panelItem = item(i)) panelItem->setOpacity(opacity);
}

void ToolPanel::handOver(brio::Node* timer, float wait, int from, int to) {
    if (!timer) return;
    // The wait runs on the given node, but the call uses this panel, which must still exist by
    // then. Both opacities change in the same call, so the two tools swap together.
    timer->runAction(sequence({delay(wait), call([this, from, to] {
                                   setOpacity(from, kOpacityDimmed);
                                   setOpacity(to, kOpacityUsable);
                               })}));
}
