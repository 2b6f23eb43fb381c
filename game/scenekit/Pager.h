// Page arrows: a previous and a next arrow that turn the pages of a panel. At the ends the pages
// either wrap around, or stop there with that arrow dimmed (kOpacityArrowOff), when it does nothing.
// A scene holds one per paged panel, its arrows named with the scene's member names, and exposes
// `page` under the scene's name for it (`panelPage`, `nailPage`, `itemPage`).
#pragma once

#include "scenekit/Helpers.h"

#include <brio/node.h>

enum class PageEnds { Wrap, Stop };
enum class PageTurn { None, Previous, Next };

struct PagerRules {
    int pages = 1;
    PageEnds ends = PageEnds::Stop;
    float bounceScale = 0.9f;         // the arrow's bounce when it is tapped
    float bounceTime = 0.2f;          // each way
    bool ignoreWhileBouncing = false; // a second tap during the bounce does nothing
};

class Pager {
  public:
    void attach(brio::Sprite* previous, brio::Sprite* next, const PagerRules& rules);

    // Which usable arrow contains `point`, given in the space of the arrows' parent.
    PageTurn arrowAt(brio::Vec2 point) const;
    // The tap on an arrow: the button sound, its bounce and the new page. False for PageTurn::None.
    bool turn(PageTurn which);
    // Shows page p (clamped), dimming the arrows at the ends when the pages stop there.
    void setPage(int p);
    // A panel whose page count changes with what it shows (items of a category).
    void setPageCount(int pages);
    int pageCount() const { return rules_.pages; }

    brio::Sprite* previousArrow = nullptr;
    brio::Sprite* nextArrow = nullptr;
    int page = 0;

  private:
    void updateArrows();
    PagerRules rules_;
};
