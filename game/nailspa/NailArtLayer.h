// The strip of nail designs that slides down over a spa scene once its nails are clean: ten
// design thumbnails, three to a page, with a previous-page and a next-page arrow. A tap on a
// thumbnail tells the scene which design was chosen; the scene paints its own nail overlays and
// decides about locks. The hand spa and the leg spa each hold one.
#pragma once

#include "scenekit/Helpers.h"
#include "scenekit/Pager.h"

#include <brio/node.h>

#include <functional>

// Where the strip and its arrows stand in the nail layer.
struct NailArtLayout {
    LPPoint panel;
    LPPoint previousArrow;
    LPPoint nextArrow;
};

class NailArtLayer {
  public:
    static constexpr int kDesigns = 10;
    static constexpr int kPerPage = 3;
    static constexpr int kPages = (kDesigns + kPerPage - 1) / kPerPage;
    static constexpr float kThumbScale = 1.2f;
    static constexpr float kClosedY = 1300; // above the screen in both orientations

    // The layer (closed) as a child of `scene` at `z`, the strip, the arrows and the thumbnails;
    // `addLock(thumbnail, number)` puts the scene's lock badge on a thumbnail, for every design
    // number in increasing order.
    void build(brio::Node* scene, int z, const NailArtLayout& layout,
               const std::function<void(brio::Sprite*, int design)>& addLock);

    // Slides the strip in (0.5 s, elastic); it stays open.
    void open();
    // At rest on the screen: only then does it take touches.
    bool isOpen() const;

    // A tap on a usable arrow (not while it bounces) turns the page; true when it did.
    bool turnPageAt(brio::Vec2 scenePoint);
    // The design (1..10) of the shown thumbnail under the point, or 0.
    int designAt(brio::Vec2 scenePoint) const;
    // The chosen thumbnail's bounce.
    void pressDesign(int design);
    // Shows the thumbnails of the current page (the arrows follow the page).
    void showPage();

    brio::Sprite* thumb(int design) const;

    brio::Layer* nailLayer = nullptr;
    brio::Sprite* nailPanel = nullptr;
    Pager pager;           // previousArrow = prevPageArrow, nextArrow = nextPageArrow; page = nailPage
    SpriteList nailThumbs; // [0] is design 1
};
