#include "screens/SceneRouter.h"

#include "backspa/BackSpa.h"
#include "facespa/SpaView.h"
#include "hairsalon/HairSalon.h"
#include "morning/BrushView.h"
#include "morning/SleepingView.h"
#include "nailspa/HandSpa.h"
#include "nailspa/LegSpa.h"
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
    case SceneId::HandSpa:
        return HandSpa::createScene();
    case SceneId::LegSpa:
        return LegSpa::createScene();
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
        // An id that names no screen.
        return nullptr;
    }
}

const std::vector<std::string>& artFamiliesFor(SceneId sceneId) {
    // One line a screen: its scene and the families of art/atlases.txt it shows.
    static const std::vector<std::pair<SceneId, std::vector<std::string>>> kFamilies = {
        {SceneId::MainMenu, {"buttons", "backdrop", "menu"}},
        {SceneId::WakeUp, {"buttons", "morning", "wakeup", "clock", "particles"}},
        {SceneId::ToothBrushing, {"buttons", "morning", "brushing", "particles"}},
        {SceneId::HandSpa,
         {"buttons", "morning", "spatools", "nailtools", "hands", "handnails", "clock", "particles"}},
        {SceneId::LegSpa, {"buttons", "morning", "spatools", "nailtools", "leg", "clock", "particles"}},
        {SceneId::BackSpa, {"buttons", "backspa", "spatools", "clock", "particles"}},
        {SceneId::FaceSpa, {"buttons", "morning", "brushing", "spatools", "facespa", "particles"}},
        // The salon's steamer is the face spa's panel image.
        {SceneId::HairSalon,
         {"buttons", "morning", "brushing", "spatools", "facespa", "hairsalon", "particles"}},
        // The photo backgrounds are one of four: loaded as shown. The look's pages have a place
        // for each worn item, written as she puts it on; the close-up shows no body below the neck.
        {SceneId::Makeup, {"buttons", "morning", "makeupbg", "lookhead", "styling", "particles"}},
        {SceneId::DressUp,
         {"buttons", "morning", "dressupbg", "lookhead", "lookwear", "styling", "particles"}},
        {SceneId::PhotoShoot, {"buttons", "morning", "lookhead", "lookwear", "particles"}},
        {SceneId::LevelMap, {"buttons", "backdrop", "map"}},
    };
    static const std::vector<std::string> kNone;
    for (const auto& [id, families] : kFamilies)
        if (id == sceneId) return families;
    return kNone;
}
