#include "screens/SceneRouter.h"

#include "morning/BrushView.h"
#include "morning/SleepingView.h"
#include "screens/LevelScreen.h"
#include "screens/MainScreen.h"

brio::Ptr<brio::Scene> createSceneFor(int sceneId) {
    switch (sceneId) {
    // 0 MainScreen, 1 SleepingView, 2 BrushView, 3 HandSpa, 4 LegSpa, 5 BackSpa, 6 hairSalon,
    // 7 SpaView, 8 MakeupView, 9 DressupView, 10 PhotoShoot, 20 LevelScreen.
    case 0:
        return MainScreen::createScene();
    case 1:
        return SleepingView::createScene();
    case 2:
        return BrushView::createScene();
    case 20:
        return LevelScreen::createScene();
    default:
        return nullptr;
    }
}

const std::vector<std::string>& artFamiliesFor(int sceneId) {
    // One line a screen: its scene id and the families of art/atlases.txt it shows.
    static const std::vector<std::pair<int, std::vector<std::string>>> kFamilies = {
        {0, {"buttons", "backdrop", "menu"}},
        {1, {"buttons", "morning", "particles"}},
        {2, {"buttons", "morning", "particles"}},
        {20, {"buttons", "backdrop", "map"}},
    };
    static const std::vector<std::string> kNone;
    for (const auto& [id, families] : kFamilies)
        if (id == sceneId) return families;
    return kNone;
}
