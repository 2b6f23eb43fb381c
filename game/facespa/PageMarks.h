// The face spa's page strip: one mark a panel page, between the page arrows, so that a player
// sees which pages are still to do (a dot) and which are done (a star), and which page is shown
// (the ring round its mark). Its sprites are the scene's `pageStrip`, `pageMarks[i]` and
// `pageHere`.
#pragma once

#include "scenekit/Helpers.h"

#include <brio/node.h>

#include <functional>

class PageMarks {
  public:
    // The strip centred at `centre` of `parent` (the bottom panel), `pages` marks in a row.
    void create(brio::Node* parent, brio::Vec2 centre, int pages, int z);
    // Marks the page shown and the pages done (`done(p)`); a mark that turns into a star pops.
    void update(int shown, const std::function<bool(int)>& done);

    brio::Sprite* pageStrip = nullptr;
    brio::Sprite* pageHere = nullptr;
    SpriteList pageMarks;
};
