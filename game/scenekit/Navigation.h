// Leaving a screen, as the kit and the levels ask for it. The kit declares it and the screens
// implement it (screens/Navigation.cpp) with the loading and rewarded-video screens, so that the
// kit needs nothing of them.
#pragma once

#include "scenekit/SceneId.h"

// Replaces the running scene with the loading screen on its way to `id`; `showAd` asks for a
// full-screen advertisement on the way.
void goToScene(SceneId id, bool showAd);

// Puts the rewarded-video screen over the running scene; it pops itself when the video is over
// or cannot be had, and the scene underneath goes on where it was.
void pushRewardedVideoScreen();
