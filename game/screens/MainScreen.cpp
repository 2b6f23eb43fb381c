/*
 * Builds the menu's sprites and their looping actions, then gives each tap to the first sprite
 * whose box contains it. The sprite members are filled before touch registration is scheduled,
 * because the handlers use them without a null check. The play button's opacity is the shared
 * lock: touches and the back key do nothing unless it is kOpacityUsable. A press that calls the
 * host dims it and a fade brings it back, while Play leaves it dimmed until the scene changes. The
 * title has a second lock in its own opacity, and the sound button takes neither.
 */
#include "screens/MainScreen.h"

#include "app/GameApplication.h"
#include "bridge/BridgeClass.h"
#include "core/Globals.h"
#include "scenekit/Navigation.h"
#include "scenekit/SceneCapture.h"

#include <brio/action.h>
#include <brio/audio.h>
#include <brio/particle.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using brio::Vec2;
using namespace brio::act;

std::string soundImage(int music) {
    char name[32];
    std::snprintf(name, sizeof name, "Setting_Sound_%d.png", music);
    return name;
}

// The round buttons breathe, alternately squeezed across and along.
brio::Ptr<brio::Action> breathe(bool acrossFirst) {
    // With acrossFirst the sprite goes to 0.9 x 1.0, then to 1.0 x 0.9, half a second each way;
    // otherwise the two halves swap, so neighbours given opposite flags move in opposition.
    const Vec2 across{0.9f, 1.0f}, along{1.0f, 0.9f};
    const Vec2 a = acrossFirst ? across : along, b = acrossFirst ? along : across;
    return forever(sequence({scaleTo(0.5f, a.x, a.y), scaleTo(0.5f, b.x, b.y)}));
}

// A glitter layer twinkles at its own random pace.
brio::Ptr<brio::Action> twinkle() {
    // Both values are fade times in seconds, from 0.5 to 1.2, not opacities. They are drawn once
    // per call and then repeat, so two layers drift out of step.
    const float dim = 0.5f + 0.7f * brio::random01();
    const float bright = 0.5f + 0.7f * brio::random01();
    return forever(sequence({fadeTo(dim, 200), fadeIn(bright)}));
}

// The two star trails round the title, in the title's own space.
const std::vector<Vec2> kLoopRoundTitle{{246, 67}, {18, 67}, {18, 174}, {475, 174}, {475, 67}, {246, 67}};
const std::vector<Vec2> kArcOverTitle{{132, 197}, {173, 250}, {250, 277}, {327, 250}, {370, 197}};

// Play, below and left of the column of round buttons; held sideways the column reaches down to
// Sound (398), so Play stands clear below it.
const LPPoint kPlayPosition{Vec2{904, 250}, Vec2{648, 421}};

} // namespace

MainScreen::MainScreen()
    : GameScene({.level = 0, .touchDelay = 2.0f, .touchScope = TouchScope::Dispatcher}) {}

bool MainScreen::init() {
    // Every visit to the menu starts the day again.
    whichLevel = 1;
    if (!initScene()) return false;
    addBackground("PhotoShootBkg3.png");
    named(createSprite(this, "MS_Girls.png", {405, 368.38f}, 0, 1, 1), "girls");
    buildTitleAndPlay();
    named(createSprite(this, "MS_Gilter_1.png", screenCenter(), 0, 1, 1), "glitter1")->runAction(twinkle());
    named(createSprite(this, "MS_Gilter_2.png", {364, 292.73f}, 0, 1, 1), "glitter2")->runAction(twinkle());
    buildSideButtons();
    scheduleTouchRegister();
    return true;
}

// Each sprite runs two actions side by side, which works because the jump changes only the
// position and the loop only scale and rotation. The random pause is drawn once per visit: the
// title pulses for 3.2 s and then rests 5 to 8 s, the same rest in every round.
void MainScreen::buildTitleAndPlay() {
    // Both drop in from off screen while they already pulse.
    title = named(createSprite(this, "Ms_title.png", {60, 1866}, 1, 1, 1), "title");
    title->runAction(elasticOut(jumpTo(0.8f, {402, 200}, 50, 1), 0.8f));
    title->runAction(forever(sequence({scaleTo(1.0f, 1.0f), scaleTo(1.0f, 1.2f), scaleTo(1.0f, 0.9f),
                                       scaleTo(0.2f, 1.0f), delay(5.0f + 3.0f * brio::random01())})));
    playButton = named(createSprite(this, "MS_play.png", {373, -1222}, 7, 1, 1), "playButton");
    playButton->runAction(elasticOut(jumpTo(0.8f, kPlayPosition.get(), 50, 1), 0.8f));
    playButton->runAction(forever(sequence({scaleTo(0.2f, 1.1f), scaleTo(0.2f, 1.0f), scaleTo(0.2f, 1.1f),
                                            scaleTo(0.2f, 1.0f), rotateTo(0.2f, -15), rotateTo(0.2f, 15),
                                            rotateTo(0.2f, 0), delay(5.0f + 3.0f * brio::random01())})));
}

void MainScreen::buildSideButtons() {
    struct Button {
        brio::Sprite** member;
        const char* name;
        std::string image;
        Vec2 landscape, portrait;
        bool acrossFirst;
    };
    // Neighbours stand 105 apart in both orientations (713, 608, 503, 398 in landscape) and
    // alternate their first squeeze. The sound image is chosen from Music here, so the button
    // shows the current setting from the start. A new row also needs its own branch in
    // onTouchesBegan.
    const Button buttons[] = {
        {&moreAppsButton, "moreAppsButton", "Setting_MoreApps.png", {969, 713}, {713, 969}, true},
        {&rateUsButton, "rateUsButton", "Setting_rateus.png", {969, 608}, {713, 864}, false},
        {&shareButton, "shareButton", "Setting_Share.png", {969, 503}, {713, 759}, true},
        {&soundButton, "soundButton", soundImage(Music), {969, 398}, {713, 654}, false},
    };
    for (const Button& b : buttons) {
        *b.member = named(createSprite(this, b.image, LP(b.landscape, b.portrait), 5, 1, 1), b.name);
        (*b.member)->runAction(breathe(b.acrossFirst));
    }
}

bool MainScreen::onTouchesBegan(brio::Touch*, brio::Event*) {
    if (playButton->opacity() != kOpacityUsable) return true;
    auto hit = [this](brio::Sprite* s) { return s->boundingBox().contains(touchPoint); };

    if (hit(playButton)) {
        playButtonSound();
        playButton->setOpacity(kOpacityPressed); // left for good
        setParticle(this, playButton->position(), false);
        // The scene changes only at the end of the sequence, 0.2 + 0.2 + 0.6 = 1.0 s after the
        // tap.
        playButton->runAction(sequence({scaleTo(0.2f, 0.8f), scaleTo(0.2f, 1.0f), rotateBy(0.6f, 360),
                                        call([] { goToScene(SceneId::LevelMap, true); })}));
    } else if (hit(moreAppsButton)) {
        pressSideButton(moreAppsButton);
        BridgeClass::moreApps();
    } else if (hit(rateUsButton)) {
        pressSideButton(rateUsButton);
        BridgeClass::rateUs();
    } else if (hit(shareButton)) {
        pressSideButton(shareButton);
        // The picture is taken without the tall-screen squeeze of this layer.
        const float sx = scaleX(), sy = scaleY();
        setScale(1.0f);
        captureRunningScene();
        setScale(sx, sy);
        BridgeClass::shareImage();
    } else if (hit(soundButton)) {
        toggleSound();
    } else if (hit(title) && title->opacity() == kOpacityUsable) {
        // Only the title is locked here, so the other buttons still answer while the stars fly.
        title->setOpacity(kOpacityPressed);
        playSound("Sparkle9.mp3");
        title->runAction(fadeIn(3.0f)); // re-arms the title once its trails are over
        startStarTrails();
    }
    return true;
}

void MainScreen::pressSideButton(brio::Sprite* button) {
    playButtonSound();
    // The lock is the play button's opacity, whichever button was pressed; the fade ends the
    // block.
    playButton->setOpacity(kOpacityPressed);
    playButton->runAction(fadeIn(1.0f));
    button->runAction(bounce());
}

void MainScreen::toggleSound() {
    soundButton->runAction(bounce());
    auto& audio = brio::Audio::instance();
    // Switched off, the music keeps playing, only silently.
    const float volume = Music == 1 ? kNearSilentVolume : 1.0f;
    Music = Music == 1 ? 0 : 1;
    audio.setBackgroundMusicVolume(volume);
    audio.setEffectsVolume(volume);
    soundButton->setImage(soundImage(Music));
    // Played last, so that the click already has the new effects volume.
    playButtonSound();
}

void MainScreen::startStarTrails() {
    const std::vector<Vec2>* paths[] = {&kLoopRoundTitle, &kArcOverTitle};
    for (int i = 0; i < 2; ++i) {
        const std::vector<Vec2>* path = paths[i];
        brio::Ptr<brio::ParticleSystem> stars = brio::ParticleSystem::createSun(100);
        stars->setName(memberName("starTrails", i));
        // As a child of the title, the emitter takes path points in the title's space and follows
        // its pulse.
        title->addChild(stars, 1000);
        stars->setPosition(path->front());
        stars->setPosVar({5, 5});
        stars->setLifeVar(2.0f);
        // Emission lasts as long as the 3.0 s run along the path, so stars are given off right up
        // to its last point.
        stars->setDuration(3.0f);
        stars->setStartSpinVar(180);
        stars->setEndSpinVar(180);
        const brio::Color4F white{1, 1, 1, 1};
        stars->setStartColor(white);
        stars->setStartColorVar(white);
        stars->setEndColor(white);
        stars->setEndColorVar(white);
        stars->setTextureImage("star1.png");
        // Each tap on the title adds two new emitters, which would pile up under it if they did
        // not remove themselves.
        stars->setAutoRemoveOnFinish(true);
        stars->runAction(cardinalSplineTo(3.0f, *path, 1));
    }
}

void MainScreen::onKeyReleased(brio::KeyCode key, brio::Event*) {
    if (key != brio::KeyCode::Back) return;
    if (playButton->opacity() != kOpacityUsable) return;
    // Dimming the button makes a second Back within the next second do nothing; the fade then arms
    // the menu again for a player who stays.
    playButton->setOpacity(kOpacityPressed);
    playButton->runAction(fadeIn(1.0f));
    BridgeClass::exitGameAdPopup();
}
