// The ids the loading screen routes by: the main menu, the ten levels of the day in their order,
// and the level map.
#pragma once

enum class SceneId : int {
    MainMenu = 0,
    WakeUp = 1,
    ToothBrushing = 2,
    HandSpa = 3,
    LegSpa = 4,
    BackSpa = 5,
    HairSalon = 6,
    FaceSpa = 7,
    Makeup = 8,
    DressUp = 9,
    PhotoShoot = 10,
    LevelMap = 20,
};

constexpr int kFirstLevel = 1, kLastLevel = 10;

// The scene of level 1..10 (the level number is the scene's id).
constexpr SceneId sceneOfLevel(int level) {
    return SceneId(level);
}

// The level number of a level's scene; 0 for the menu, the map and anything else.
constexpr int levelOfScene(SceneId id) {
    const int n = int(id);
    return n >= kFirstLevel && n <= kLastLevel ? n : 0;
}
