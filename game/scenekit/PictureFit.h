// A level's picture is drawn for the portrait screen. In landscape it is fitted to the wider,
// lower screen: scaled about the portrait point `from`, which goes to the landscape point `to`.
// In portrait every place stays as drawn. Positions, boxes and sprite scales of the picture go
// through one fit, so that what the player aims at stays where it is drawn.
#pragma once

#include "scenekit/Helpers.h"

struct PictureFit {
    float scale = 1;
    brio::Vec2 from{}, to{};

    brio::Vec2 place(brio::Vec2 portrait) const {
        return isLandscape() ? to + (portrait - from) * scale : portrait;
    }
    brio::Rect place(const brio::Rect& portrait) const {
        const brio::Vec2 origin = place(portrait.origin);
        const float k = scaleNow();
        return {origin.x, origin.y, portrait.size.width * k, portrait.size.height * k};
    }
    // The sprites' scale in the current orientation.
    float scaleNow() const { return isLandscape() ? scale : 1.0f; }
};
