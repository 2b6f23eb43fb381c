#include "screens/SceneRouter.h"

#include "facespa/SpaView.h"
#include "hairsalon/HairSalon.h"
#include "morning/BackSpa.h"
#include "morning/BrushView.h"
#include "morning/SleepingView.h"
#include "screens/LevelScreen.h"
#include "screens/MainScreen.h"
#include "styling/DressupView.h"
#include "styling/MakeupView.h"
#include "styling/PhotoShoot.h"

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
    case SceneId::HairSalon:
        return hairSalon::createScene();
    case SceneId::FaceSpa:
        return SpaView::createScene();
    case SceneId::Makeup:
        return MakeupView::createScene();
    case SceneId::DressUp:
        return DressupView::createScene();
    case SceneId::PhotoShoot:
        return PhotoShoot::createScene();
    case SceneId::LevelMap:
        return LevelScreen::createScene();
    default:
        // The levels still to come (the hand and leg spas) have no screen yet.
        return nullptr;
    }
}
