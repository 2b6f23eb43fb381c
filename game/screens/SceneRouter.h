// Scene ids to screens: 0 main menu, 1..10 the levels, 20 the level map.
#pragma once

#include <brio/node.h>

// A new scene for the id, ready for replaceScene; null for an id without a screen.
brio::Ptr<brio::Scene> createSceneFor(int sceneId);
