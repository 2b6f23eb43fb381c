/*
 * Makes nodes, plays effects and picks layout values for the screens. Orientation is read from the
 * window at each call, so a value fetched earlier does not follow a later change of shape. The
 * node makers return a raw pointer while the parent's reference keeps the node alive, so callers
 * must not use it once the node has been removed and released. playSFX and loopSFX share the one
 * id in SFX, whereas effects from playSound are left to run out by themselves.
 */
#include "scenekit/Helpers.h"

#include "core/Globals.h"

#include <brio/audio.h>
#include <brio/director.h>

#include <cstdio>

bool isLandscape() {
    const brio::Size win = brio::Director::instance().winSize();
    return win.width > win.height;
}

brio::Vec2 screenCenter() {
    return LP(brio::Vec2{512, 384}, brio::Vec2{384, 512});
}

brio::Size designSize() {
    return isLandscape() ? brio::Size(1024, 768) : brio::Size(768, 1024);
}

std::string memberName(const char* list, int index) {
    return std::string(list) + "[" + std::to_string(index) + "]";
}

std::string memberName(const char* list, int index, int index2) {
    return memberName(list, index) + "[" + std::to_string(index2) + "]";
}

std::string imageName(const char* format, int n) {
    // Longer names are cut to 95 characters, since snprintf keeps one byte for the terminator.
    char name[96];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

brio::Vec2 convertPoint(const brio::Node* from, const brio::Node* to, brio::Vec2 point) {
    // A null node on either side means no conversion: the point comes back as it was given.
    if (from == to || !from || !to) return point;
    return to->toNodeSpace(from->toWorldSpace(point));
}

brio::Sprite* createSprite(brio::Node* parent, const std::string& file, brio::Vec2 position, unsigned z,
                           float scaleX, float scaleY) {
    brio::Ptr<brio::Sprite> sprite = brio::Sprite::create(file);
    if (parent) parent->addChild(sprite, int(z));
    sprite->setPosition(position);
    sprite->setScale(scaleX, scaleY);
    // Without a parent nobody would own it; such a call is a mistake of the caller.
    return parent ? sprite.get() : nullptr;
}

brio::ProgressBar* addProgressBar(brio::Node* parent, const std::string& file, int z, std::string name) {
    brio::Ptr<brio::ProgressBar> bar = brio::ProgressBar::create(brio::Sprite::create(file).get());
    bar->setName(std::move(name));
    parent->addChild(bar, z);
    return bar.get();
}

brio::ProgressBar* addGaugeBar(brio::Node* parent, const std::string& file, int z, std::string name,
                               float midpointX) {
    brio::ProgressBar* bar = addProgressBar(parent, file, z, std::move(name));
    // The size is read once, so the frame must already have its final size here.
    const brio::Size frame = parent->contentSize();
    bar->setPosition(frame.width / 2, frame.height / 2);
    bar->setMidpoint({midpointX, 0});
    // Rate 0 across and 1 upwards: only the height follows the percentage, and the midpoint's y of
    // 0 holds the bottom edge in place.
    bar->setBarChangeRate({0, 1});
    bar->setPercentage(0);
    return bar;
}

unsigned playSound(const std::string& file) {
    return brio::Audio::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void playSFX(const std::string& file) {
    auto& audio = brio::Audio::instance();
    // The stop comes before the test for an empty name, because playSFX("") is how a loop is
    // ended.
    audio.stopEffect(SFX);
    if (file.empty()) return;
    SFX = audio.playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void loopSFX(const std::string& file) {
    // Nothing is stopped here and the old id is overwritten, so a loop still running must be ended
    // with playSFX("") before another is started.
    SFX = brio::Audio::instance().playEffect(file, true, 1.0f, 0.0f, 1.0f);
}

brio::Ptr<brio::Action> bounce(float low, float each, float high) {
    return brio::act::sequence({brio::act::scaleTo(each, low), brio::act::scaleTo(each, high)});
}

brio::Ptr<brio::Action> pulse(float low, float each, float high) {
    return brio::act::forever(bounce(low, each, high));
}

void playPickUpSound() {
    playSound("Tap Button.mp3");
}

void playButtonSound() {
    playSound("buttonup.mp3");
}

brio::ParticleSystem* setParticle(brio::Node* parent, brio::Vec2 position, bool phaseComplete) {
    brio::Ptr<brio::ParticleSystem> particle;
    if (phaseComplete) {
        playSound("Sparkle9.mp3");
        particle = brio::ParticleSystem::create("PhaseCompleteParticle.plist");
        particle->setName("phaseCompleteParticle");
        parent->addChild(particle, 1000);
        // Upside down and above the top edge, so the stars fall across the whole screen.
        particle->setScaleY(-1.0f);
        // Both heights are 120 above the design's top edge: 888 - 768 in landscape and 1144 - 1024
        // in portrait.
        particle->setPosition(LP(brio::Vec2{512, 888}, brio::Vec2{384, 1144}));
    } else {
        char sound[32];
        // The remainder is 0 to 2, so the name is one of Sparkle1.mp3, Sparkle2.mp3 and
        // Sparkle3.mp3.
        std::snprintf(sound, sizeof sound, "Sparkle%u.mp3", 1 + brio::random32() % 3);
        playSound(sound);
        particle = brio::ParticleSystem::create("ToolCompleteParticle.plist");
        particle->setName("toolCompleteParticle");
        parent->addChild(particle, 1000);
        particle->setPosition(position);
    }
    return particle.get();
}

brio::LayerColor* addBlackBand(brio::Layer* layer) {
    brio::Ptr<brio::LayerColor> band = brio::LayerColor::create(brio::Color4B{0, 0, 0, 255});
    band->setName("blackPart");
    layer->addChild(band);
    band->setGlobalZOrder(10000);
    // Makes the position below refer to the anchor point, which is set to the band's inner edge.
    band->setIgnoreAnchorForPosition(false);
    // Scaling works outwards from the anchor, so the inner edge stays at the y given below while
    // the band doubles in size away from the picture: downwards from 122 in landscape, upwards
    // from 902 or 1149 in portrait.
    band->setScale(2.0f);
    if (isLandscape()) {
        band->setAnchorPoint({0.5f, 1.0f});
        band->setPosition(512, 122);
    } else {
        band->setAnchorPoint({0.5f, 0.0f});
        band->setPosition(384, squeezeForTallScreens ? 1149 : 902);
    }
    return band.get();
}
