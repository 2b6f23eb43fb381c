/*
 * Keeps the page number between 0 and the page count less one, and reflects it in the arrows'
 * opacity when the pages stop at the ends. That opacity also decides taps: arrowAt passes over an
 * arrow that is not at kOpacityUsable, and its answer is what turn expects.
 */
#include "scenekit/Pager.h"

#include <algorithm>

void Pager::attach(brio::Sprite* previous, brio::Sprite* next, const PagerRules& rules) {
    previousArrow = previous;
    nextArrow = next;
    rules_ = rules;
    rules_.pages = std::max(1, rules.pages);
    setPage(0);
}

PageTurn Pager::arrowAt(brio::Vec2 point) const {
    auto usable = [&](brio::Sprite* arrow) {
        return arrow && arrow->opacity() == kOpacityUsable && arrow->boundingBox().contains(point) &&
               !(rules_.ignoreWhileBouncing && arrow->numberOfRunningActions() > 0);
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
    playButtonSound();
    arrow->runAction(bounce(rules_.bounceScale, rules_.bounceTime));
    const int step = which == PageTurn::Next ? 1 : -1;
    // Adding the count keeps the remainder from going negative: from page 0 of 3, previous gives
    // (0 - 1 + 3) % 3 = 2.
    if (rules_.ends == PageEnds::Wrap)
        setPage((page + step + rules_.pages) % rules_.pages);
    else
        setPage(page + step);
    return true;
}

void Pager::setPage(int p) {
    page = std::clamp(p, 0, rules_.pages - 1);
    updateArrows();
}

void Pager::setPageCount(int pages) {
    rules_.pages = std::max(1, pages);
    setPage(page);
}

void Pager::updateArrows() {
    // Wrapping pages have no end, so the arrows' opacity is left alone.
    if (rules_.ends == PageEnds::Wrap) return;
    // With a single page both tests hold and both arrows are dimmed.
    if (previousArrow) previousArrow->setOpacity(page == 0 ? kOpacityArrowOff : kOpacityUsable);
    if (nextArrow) nextArrow->setOpacity(page == rules_.pages - 1 ? kOpacityArrowOff : kOpacityUsable);
}
