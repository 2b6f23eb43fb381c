/*
 * Pages through level cards that all stand at one spot, with every card but the shown one at scale
 * 0. currentCard counts from 0 and whichLevel from 1: init() turns the level into a card, and a
 * touch on the picture turns the card back into a level. Opacity doubles as input state: the Home
 * button's gates touches and the Back key, each arrow's gates its own press. Of the presses that
 * lower the Home button's opacity, only paging raises it again; the others end in a change of
 * scene.
 */
#include "screens/LevelScreen.h"

#include "core/Globals.h"
#include "scenekit/Navigation.h"

#include <brio/action.h>

#include <cstdio>

namespace {

using brio::Vec2;
using namespace brio::act;

const char* const kRedirectKey = "LevelRedirect";

// The card shown, and the arrows beside it. Held sideways the screen is only 646 high above the
// band: the card is drawn at 0.75 in the middle of that, its arrows close beside its edges.
const LPPoint kCardPosition{Vec2{512, 445}, Vec2{384, 480}};
float cardScale() {
    return LP(0.75f, 1.0f);
}
const LPPoint kNextArrowPosition{Vec2{852, 445}, Vec2{696, 512}};
const LPPoint kPreviousArrowPosition{Vec2{172, 445}, Vec2{72, 512}};

} // namespace

LevelScreen::LevelScreen()
    : GameScene({.level = 0, .touchDelay = 0.1f, .touchScope = TouchScope::Dispatcher}) {
    expose("currentCard", currentCard);
}

bool LevelScreen::init() {
    if (!initScene()) return false;
    addBackground("PhotoShootBkg3.png");

    for (int i = 0; i < kCards; ++i) {
        char image[32];
        std::snprintf(image, sizeof image, "Level%d.png", i + 1);
        brio::Sprite* card =
            named(createSprite(this, image, screenCenter(), 0, 1, 1), memberName("levelCards", i));
        card->setPosition(kCardPosition.get());
        card->setScale(0); // hidden until it is the card shown
        levelCards.emplace_back(card);
    }

    nextArrow = named(createSprite(this, "Setting_Next.png", kNextArrowPosition.get(), 0, 1, 1), "nextArrow");
    nextArrow->runAction(forever(sequence({scaleTo(0.5f, 1.0f, 1.0f), scaleTo(0.5f, 0.9f, 0.9f)})));
    previousArrow =
        named(createSprite(this, "Setting_Next.png", kPreviousArrowPosition.get(), 0, 1, 1), "previousArrow");
    previousArrow->setFlippedX(true);
    previousArrow->runAction(forever(sequence({scaleTo(0.5f, 1.0f, 0.9f), scaleTo(0.5f, 0.9f, 1.0f)})));
    homeButton = named(createSprite(this, "Setting_Home.png", LP(Vec2{55, 713}, Vec2{55, 969}), 0, 1, 1),
                       "homeButton");
    // Drawn once, when the screen is made, so the swing repeats unchanged: for random01 between 0
    // and 1 it reaches 1 to 5 degrees each way, in 1 to 2 s.
    const float left = 1 + 4 * brio::random01(), leftTime = 1 + brio::random01();
    const float right = 1 + 4 * brio::random01(), rightTime = 1 + brio::random01();
    homeButton->runAction(forever(sequence({rotateTo(leftTime, left), rotateTo(rightTime, -right)})));

    // Open on the card of the level the player is at.
    if (whichLevel != 0) currentCard = whichLevel - 1;
    // Null when whichLevel lies past the last card; the screen then opens with no card.
    if (brio::Sprite* card = shownCard()) card->setScale(cardScale());
    if (currentCard == 0) previousArrow->setOpacity(kOpacityArrowOff);
    if (currentCard >= kCards - 1) nextArrow->setOpacity(kOpacityArrowOff);

    scheduleTouchRegister();
    return true;
}

void LevelScreen::showCurrentCard() {
    for (const auto& card : levelCards) {
        // A card may still be growing; its scale action would otherwise bring it back after the
        // scale is set to 0.
        card->stopAllActions();
        card->setScale(0);
    }
    nextArrow->setOpacity(currentCard == kCards - 1 ? kOpacityArrowOff : kOpacityUsable);
    previousArrow->setOpacity(currentCard == 0 ? kOpacityArrowOff : kOpacityUsable);
    if (brio::Sprite* card = shownCard()) card->runAction(elasticOut(scaleTo(1.0f, cardScale()), 1.0f));
}

void LevelScreen::startChosenLevel() {
    goToScene(sceneOfLevel(whichLevel), false);
}

bool LevelScreen::onTouchesBegan(brio::Touch*, brio::Event*) {
    if (homeButton->opacity() != kOpacityUsable) return true;
    // No card is shown while whichLevel names no level.
    auto hit = [this](brio::Node* n) { return n && n->boundingBox().contains(touchPoint); };
    brio::Sprite* card = shownCard();

    // A dimmed arrow fails its test, so a touch on it falls through to the card test. That test
    // converts the point into the card's own space, so kCardPicture holds at scale 0.75 as at 1.
    if (hit(homeButton)) {
        playButtonSound();
        homeButton->setOpacity(kOpacityPressed);
        homeButton->runAction(
            sequence({scaleTo(0.2f, 0.9f), scaleTo(0.2f, 1.0f), call([this] { goHome(); })}));
    } else if (hit(nextArrow) && nextArrow->opacity() == kOpacityUsable) {
        page(nextArrow, +1);
    } else if (hit(previousArrow) && previousArrow->opacity() == kOpacityUsable) {
        page(previousArrow, -1);
    } else if (hit(card) && kCardPicture.contains(card->toNodeSpace(toWorldSpace(touchPoint)))) {
        homeButton->setOpacity(kOpacityPressed); // blocked from now on
        setParticle(this, card->position(), false);
        // Set before the delay, because startChosenLevel() reads whichLevel when it runs:
        // currentCard 3 starts level 4.
        whichLevel = currentCard + 1;
        scheduleOnce([this](float) { startChosenLevel(); }, kRedirectKey, 1.0f);
    }
    return true;
}

brio::Sprite* LevelScreen::shownCard() const {
    return currentCard >= 0 && currentCard < int(levelCards.size()) ? levelCards[size_t(currentCard)].get()
                                                                    : nullptr;
}

void LevelScreen::page(brio::Sprite* arrow, int step) {
    playButtonSound();
    // The touch and key handlers want exactly kOpacityUsable, so they refuse input until the fade
    // has ended.
    homeButton->setOpacity(kOpacityPressed);
    homeButton->runAction(fadeIn(1.0f));
    arrow->runAction(bounce());
    // Not checked against the ends: from a card in range, the arrow that would lead out is dimmed
    // and its press refused.
    currentCard += step;
    showCurrentCard();
}

void LevelScreen::goHome() {
    goToScene(SceneId::MainMenu, false);
}

void LevelScreen::onKeyReleased(brio::KeyCode key, brio::Event*) {
    if (key != brio::KeyCode::Back) return;
    if (homeButton->opacity() != kOpacityUsable) return;
    // Lowered first, so that a second Back before the scene changes does nothing.
    homeButton->setOpacity(kOpacityPressed);
    goHome();
}
