#include "scenekit/Pager.h"

#include <algorithm>

void Pager::attach(brio::Sprite* previous, brio::Sprite* next, const PagerSpec& spec) {
    previousArrow = previous;
    nextArrow = next;
    spec_ = spec;
    spec_.pages = std::max(1, spec.pages);
    setPage(0);
}

PageTurn Pager::arrowAt(brio::Vec2 point) const {
    auto usable = [&](brio::Sprite* arrow) {
        return arrow && arrow->opacity() == kOpacityUsable && arrow->boundingBox().contains(point) &&
               !(spec_.ignoreWhileBouncing && arrow->numberOfRunningActions() > 0);
    };
    if (usable(nextArrow)) return PageTurn::Next;
    if (usable(previousArrow)) return PageTurn::Previous;
    return PageTurn::None;
}

bool Pager::turn(PageTurn which) {
    brio::Sprite* arrow = which == PageTurn::Next       ? nextArrow
                          : which == PageTurn::Previous ? previousArrow
                                                        : nullptr;
    if (!arrow) return false;
    TapButton();
    arrow->runAction(bounce(spec_.bounceScale, spec_.bounceTime));
    const int step = which == PageTurn::Next ? 1 : -1;
    if (spec_.ends == PageEnds::Wrap)
        setPage((page + step + spec_.pages) % spec_.pages);
    else
        setPage(page + step);
    return true;
}

void Pager::setPage(int p) {
    page = std::clamp(p, 0, spec_.pages - 1);
    updateArrows();
}

void Pager::setPageCount(int pages) {
    spec_.pages = std::max(1, pages);
    setPage(page);
}

void Pager::updateArrows() {
    if (spec_.ends == PageEnds::Wrap) return;
    if (previousArrow) previousArrow->setOpacity(page == 0 ? kOpacityArrowOff : kOpacityUsable);
    if (nextArrow) nextArrow->setOpacity(page == spec_.pages - 1 ? kOpacityArrowOff : kOpacityUsable);
}
