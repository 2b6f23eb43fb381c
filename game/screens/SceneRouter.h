// Scene ids to screens: 0 main menu, 1..10 the levels, 20 the level map.
#pragma once

#include <brio/node.h>

// Where a screen goes when the one it leads to does not exist.
constexpr int kLevelMapSceneId = 20;

// A new scene for the id, ready for replaceScene; null for an id without a screen.
brio::Ptr<brio::Scene> createSceneFor(int sceneId);
