// Scene ids to screens: one row a screen, from which the router, the loading screen's preloading
// and the scenario runner's `level N` are derived.
#pragma once

#include "core/PersistentKeys.h"
#include "scenekit/SceneId.h"

#include <brio/node.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

struct ScreenRow {
    SceneId id;
    const char* sceneName;                 // the class name of its layer, as `until scene` reads it
    brio::Ptr<brio::Scene> (*create)();    // a new scene, ready for replaceScene
    std::vector<std::string> artFamilies;  // atlases of the pack the screen shows
    std::optional<LockedScene> locks = {}; // its items locked behind a rewarded video, if any
};

// Every screen's row, the menu first, then the ten levels in their order, then the map.
std::span<const ScreenRow> screenRows();

// The row of an id; null for an id without a screen.
const ScreenRow* screenRowFor(SceneId sceneId);

// A new scene for the id, ready for replaceScene; null for an id without a screen.
brio::Ptr<brio::Scene> createSceneFor(SceneId sceneId);

// The art families (atlases of the pack) that the screen of the id shows, for the loading screen
// to load while it waits; empty for an id without a screen.
const std::vector<std::string>& artFamiliesFor(SceneId sceneId);

// The class name of the id's layer; null for an id without a screen.
const char* sceneNameFor(SceneId sceneId);
