// Scene ids to screens.
#pragma once

#include "scenekit/SceneId.h"

#include <brio/node.h>

#include <string>
#include <vector>

// A new scene for the id, ready for replaceScene; null for an id without a screen.
brio::Ptr<brio::Scene> createSceneFor(SceneId sceneId);

// The art families (atlases of the pack) that the screen of the id shows, for the loading screen
// to load while it waits; empty for an id without a screen.
const std::vector<std::string>& artFamiliesFor(SceneId sceneId);
