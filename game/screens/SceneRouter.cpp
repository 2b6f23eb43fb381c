#include "screens/SceneRouter.h"

#include "morning/BackSpa.h"
#include "morning/BrushView.h"
#include "morning/SleepingView.h"
#include "screens/LevelScreen.h"
#include "screens/MainScreen.h"

brio::Ptr<brio::Scene> createSceneFor(SceneId sceneId) {
    switch (sceneId) {
    case SceneId::MainMenu:
        return MainScreen::createScene();
    case SceneId::WakeUp:
        return SleepingView::createScene();
    case SceneId::ToothBrushing:
        return BrushView::createScene();
    case SceneId::BackSpa:
        return BackSpa::createScene();
    case SceneId::LevelMap:
        return LevelScreen::createScene();
    default:
        // The levels still to come (hand spa to photo shoot) have no screen yet.
        return nullptr;
    }
}
