// Host texts (toasts, labels, button captions) in the engine's small bitmap font.
#pragma once

#include "brio/base.h"
#include "brio/render.h"

#include <string>

// Width in target pixels of one line drawn `height` target pixels tall.
float hostTextWidth(const std::string& text, float height);
// One line with its lower-left corner at `bottomLeft` (target pixels, y up).
void drawHostText(brio::Renderer& r, const std::string& text, brio::Vec2 bottomLeft, float height,
                  brio::Color4B color);
