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
#include "styling/LookReset.h"
#include "styling/MakeupView.h"
#include "styling/PhotoShoot.h"

#include <array>

// One row a screen: its id, the class name its layer reports, how it is made, and the families of
// art/atlases.txt it shows (loaded by the loading screen while it waits). A new level is a row.
std::span<const ScreenRow> screenRows() {
    static const std::array<ScreenRow, 12> kRows{{
        {SceneId::MainMenu, "MainScreen", &MainScreen::createScene, {"buttons", "backdrop", "menu"}},
        {SceneId::WakeUp,
         "SleepingView",
         &SleepingView::createScene,
         {"buttons", "morning", "wakeup", "clock", "particles"}},
        {SceneId::ToothBrushing,
         "BrushView",
         &BrushView::createScene,
         {"buttons", "morning", "brushing", "particles"}},
        {SceneId::HandSpa,
         "HandSpa",
         &HandSpa::createScene,
         {"buttons", "morning", "spatools", "nailtools", "hands", "clock", "particles"},
         LockedScene::HandSpa},
        {SceneId::LegSpa,
         "LegSpa",
         &LegSpa::createScene,
         {"buttons", "morning", "spatools", "nailtools", "leg", "clock", "particles"},
         LockedScene::LegSpa},
        {SceneId::BackSpa,
         "BackSpa",
         &BackSpa::createScene,
         {"buttons", "backspa", "spatools", "clock", "particles"}},
        // The salon's steamer is the face spa's panel image. A visit to the salon starts part of
        // the look afresh (the styling screens own the look; the salon knows nothing of it).
        {SceneId::HairSalon,
         "hairSalon",
         +[] {
             startLookAfterSalon();
             return hairSalon::createScene();
         },
         {"buttons", "morning", "brushing", "spatools", "facespa", "hairsalon", "particles"},
         LockedScene::HairSalon},
        {SceneId::FaceSpa,
         "SpaView",
         &SpaView::createScene,
         {"buttons", "morning", "brushing", "spatools", "facespa", "particles"},
         LockedScene::SpaView},
        // The photo backgrounds are one of four: loaded as shown. The look's pages have a place
        // for each worn item, written as she puts it on; the close-up shows no body below the neck.
        {SceneId::Makeup,
         "MakeupView",
         &MakeupView::createScene,
         {"buttons", "morning", "makeupbg", "lookhead", "styling", "particles"},
         LockedScene::MakeupView},
        {SceneId::DressUp,
         "DressupView",
         &DressupView::createScene,
         {"buttons", "morning", "dressupbg", "lookhead", "lookwear", "styling", "particles"},
         LockedScene::DressupView},
        {SceneId::PhotoShoot,
         "PhotoShoot",
         &PhotoShoot::createScene,
         {"buttons", "morning", "lookhead", "lookwear", "particles"}},
        {SceneId::LevelMap, "LevelScreen", &LevelScreen::createScene, {"buttons", "backdrop", "map"}},
    }};
    return kRows;
}

const ScreenRow* screenRowFor(SceneId sceneId) {
    for (const ScreenRow& row : screenRows())
        if (row.id == sceneId) return &row;
    return nullptr;
}

brio::Ptr<brio::Scene> createSceneFor(SceneId sceneId) {
    const ScreenRow* row = screenRowFor(sceneId);
    return row ? row->create() : nullptr;
}

const std::vector<std::string>& artFamiliesFor(SceneId sceneId) {
    static const std::vector<std::string> kNone;
    const ScreenRow* row = screenRowFor(sceneId);
    return row ? row->artFamilies : kNone;
}

const char* sceneNameFor(SceneId sceneId) {
    const ScreenRow* row = screenRowFor(sceneId);
    return row ? row->sceneName : nullptr;
}
