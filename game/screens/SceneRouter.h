// Scene ids to screens.
#pragma once

#include "scenekit/SceneId.h"

#include <brio/node.h>

// A new scene for the id, ready for replaceScene; null for an id without a screen.
brio::Ptr<brio::Scene> createSceneFor(SceneId sceneId);
