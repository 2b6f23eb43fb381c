/*
 * Keeps all the design thumbnails in one layer parked above the screen, slides that layer in and
 * answers taps on it. Paging creates and removes nothing: a thumbnail off the current page has
 * scale 0, and hit tests skip it. Taps arrive in the coordinates of the layer's parent and are
 * converted first. build() must run before the strip can do anything; until then the queries
 * answer false, 0 or null.
 */
#include "nailspa/NailArtLayer.h"

#include <brio/action.h>

using brio::Vec2;
using namespace brio::act;

namespace {

// Thumbnails 1, 4, 7, 10 stand left of the strip's centre, 2, 5, 8 on it, 3, 6, 9 right of it.
constexpr float kSlotSpacing = 140;

} // namespace

void NailArtLayer::build(brio::Node* scene, int z, const NailArtLayout& layout,
                         const std::function<void(brio::Sprite*, int)>& addLock) {
    brio::Ptr<brio::Layer> layer = brio::Layer::create();
    nailLayer = named(layer.get(), "nailLayer");
    scene->addChild(layer, z);
    nailLayer->setPosition(0, kClosedY);

    const Vec2 centre = layout.panel.get();
    nailPanel = named(createSprite(nailLayer, "HS_NailPanel.png", centre, 0, 1, 1), "nailPanel");
    brio::Sprite* next =
        named(createSprite(nailLayer, "Next.png", layout.nextArrow.get(), 0, 1, 1), "nextPageArrow");
    brio::Sprite* previous =
        named(createSprite(nailLayer, "Next.png", layout.previousArrow.get(), 0, 1, 1), "prevPageArrow");
    previous->setFlippedX(true);

    for (int design = 1; design <= kDesigns; ++design) {
        const int slot = (design - 1) % kPerPage;
        const Vec2 at = centre + Vec2{kSlotSpacing * float(slot - 1), 0};
        // Pages share the same three places, so designs 4 to 10 start at scale 0 to keep them from
        // covering the first page.
        const float scale = design <= kPerPage ? kThumbScale : 0.0f;
        brio::Sprite* t =
            createSprite(nailLayer, imageName("HS_NailThumb%d.png", design), at, 0, scale, scale);
        nailThumbs.emplace_back(named(t, memberName("nailThumbs", design - 1)));
    }
    // thumb() reads nailThumbs, so the badges come after the list is filled; an empty addLock
    // leaves the strip without badges.
    for (int design = 1; design <= kDesigns; ++design)
        if (addLock) addLock(thumb(design), design);

    pager.attach(previous, next, {.pages = kPages, .ends = PageEnds::Stop, .ignoreWhileBouncing = true});
}

void NailArtLayer::open() {
    if (!nailLayer) return;
    nailLayer->runAction(elasticOut(moveTo(0.5f, {0, 0}), 0.5f));
}

bool NailArtLayer::isOpen() const {
    // The exact comparison relies on open() ending its move at y 0; a closed strip waits at
    // kClosedY.
    return nailLayer && nailLayer->position().y == 0;
}

bool NailArtLayer::turnPageAt(Vec2 scenePoint) {
    if (!nailLayer) return false;
    const PageTurn which = pager.arrowAt(convertPoint(nailLayer->parent(), nailLayer, scenePoint));
    if (!pager.turn(which)) return false;
    showPage();
    return true;
}

int NailArtLayer::designAt(Vec2 scenePoint) const {
    if (!nailLayer) return 0;
    const Vec2 p = convertPoint(nailLayer->parent(), nailLayer, scenePoint);
    for (int design = 1; design <= kDesigns; ++design) {
        brio::Sprite* t = thumb(design);
        // Hidden thumbnails stand exactly where shown ones do, so without the scale test design 1
        // would answer for design 4.
        if (t && t->scaleX() > 0 && t->boundingBox().contains(p)) return design;
    }
    return 0;
}

void NailArtLayer::pressDesign(int design) {
    if (brio::Sprite* t = thumb(design)) t->runAction(bounce(0.9f, 0.2f, kThumbScale));
}

void NailArtLayer::showPage() {
    for (auto& t : nailThumbs) {
        // A grow or bounce still running would overwrite the zero scale on a later frame.
        t->stopAllActions();
        t->setScale(0);
    }
    // Page 3 starts at 3 * 3 + 1 = 10, and the kDesigns bound leaves that last page with one
    // thumbnail.
    const int first = pager.page * kPerPage + 1;
    for (int design = first; design < first + kPerPage && design <= kDesigns; ++design)
        if (brio::Sprite* t = thumb(design)) t->runAction(elasticIn(scaleTo(0.2f, kThumbScale), 0.2f));
}

brio::Sprite* NailArtLayer::thumb(int design) const {
    return design >= 1 && design <= int(nailThumbs.size()) ? nailThumbs[size_t(design - 1)].get() : nullptr;
}
