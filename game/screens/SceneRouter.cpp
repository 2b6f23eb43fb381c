#include "screens/SceneRouter.h"

#include "hairsalon/HairSalon.h"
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
    case 6:
        return hairSalon::createScene();
    case 20:
        return LevelScreen::createScene();
    default:
        return nullptr;
    }
}
