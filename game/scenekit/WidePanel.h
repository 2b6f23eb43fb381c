// A bottom panel drawn for portrait's 768-wide screen, spanning the wider landscape screen: there
// the panel is the wide image (the landscape layer shows from x -128 to 1152), and the places on
// it spread about the middle by the layers' squeeze, so that the tools stand as far apart on the
// screen as in portrait.
#pragma once

#include "scenekit/Helpers.h"

namespace widePanel {
inline constexpr const char* kLandscapeImage = "BottomPanelWide.png";
inline constexpr const char* kPortraitImage = "BottomPanel.png";
inline constexpr float kWideShift = 640 - 384; // the wide panel's middle, less the narrow one's
inline constexpr float kSqueeze = 0.8f;

inline const char* image() {
    return LP(kLandscapeImage, kPortraitImage);
}
// A place on the panel (in the panel's space) drawn for portrait, and where it goes on the wide
// panel, `lift` higher.
constexpr LPPoint place(brio::Vec2 portrait, float lift = 0) {
    return {brio::Vec2{384 + kWideShift + (portrait.x - 384) / kSqueeze, portrait.y + lift}, portrait};
}
} // namespace widePanel
