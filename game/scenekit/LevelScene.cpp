/*
 * Handles the ways out of a level, by button or back key, and the show at its end. The Menu
 * button's opacity is the lock they share: input counts only at kOpacityUsable, and the first
 * press or back key lowers it to kOpacityPressed. Nothing here raises it again, so the scene is
 * left once.
 */
#include "scenekit/LevelScene.h"

#include "core/Globals.h"
#include "scenekit/Navigation.h"

#include <brio/action.h>

bool LevelScene::onTouchesBegan(brio::Touch*, brio::Event*) {
    handleMenuAndNext();
    return true;
}

void LevelScene::onKeyReleased(brio::KeyCode key, brio::Event*) {
    if (key != brio::KeyCode::Back) return;
    leaveByBackKey();
}

void LevelScene::addNavigationButtons(float nextScale) {
    menuButton =
        named(createSprite(this, "Setting_Menu.png", LP(brio::Vec2{55, 713}, brio::Vec2{55, 969}), 100, 1, 1),
              "menuButton");
    nextButton = named(createSprite(this, "Setting_Next.png", LP(brio::Vec2{969, 713}, brio::Vec2{713, 969}),
                                    100, nextScale, nextScale),
                       "nextButton");
}

bool LevelScene::handleMenuAndNext() {
    if (menuButton->opacity() != kOpacityUsable) return true; // being left
    // A press blocks the scene for good, and the button shrinks and grows before it acts.
    auto press = [this](brio::Sprite* button, void (LevelScene::*then)()) {
        playButtonSound();
        // Menu carries the mark even when Next was pressed, because its opacity is the one tested.
        menuButton->setOpacity(kOpacityPressed);
        button->runAction(brio::act::sequence({brio::act::scaleTo(0.2f, 0.9f), brio::act::scaleTo(0.2f, 1.0f),
                                               brio::act::call([this, then] { (this->*then)(); })}));
        return true;
    };
    if (menuButton->boundingBox().contains(touchPoint)) return press(menuButton, &LevelScene::goToLevelMap);
    // At scale 0 Next has an empty box and cannot be hit.
    if (nextButton->boundingBox().contains(touchPoint)) return press(nextButton, &LevelScene::goToNextLevel);
    return false;
}

void LevelScene::goToLevelMap() {
    goToScene(SceneId::LevelMap, true);
}

void LevelScene::goToNextLevel() {
    // The last level leaves remainder 0 in nextLevel and so leads to level 1. whichLevel is
    // updated first, since the scene is chosen from it.
    whichLevel = nextLevel();
    goToScene(sceneOfLevel(whichLevel), nextShowsAd());
}

void LevelScene::leaveByBackKey() {
    if (menuButton->opacity() != kOpacityUsable) return;
    menuButton->setOpacity(kOpacityPressed);
    goToLevelMap();
}

void LevelScene::pulseNextButton() {
    // If Next still has scale 0, the first step of the pulse grows it to 0.9, which also gives it
    // a box that can be hit.
    nextButton->runAction(pulse());
}

void LevelScene::showLevelComplete() {
    setParticle(this, screenCenter(), true);
    pulseNextButton();
}
