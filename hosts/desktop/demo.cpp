// The engine on its own, without the game: a few sprites, actions, a particle glow and a sprite
// that goes where the mouse is pressed. Useful to tell an engine fault from a game fault.
#include "demo.h"

#include "brio/action.h"
#include "brio/director.h"
#include "brio/event.h"
#include "brio/node.h"
#include "brio/particle.h"

#include <cmath>

using namespace brio;

namespace {

// A soft disc or a rounded square drawn in code, so the demo needs no art pack.
Ptr<Texture> makeShape(int size, Color4B c, bool disc) {
    Renderer* r = Director::instance().renderer();
    if (!r || !r->device()) return nullptr;
    Image img;
    img.width = img.height = size;
    img.pixels.assign(size_t(size) * size * 4, 0);
    const float half = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - half, dy = y + 0.5f - half;
            float edge; // > 0 inside, in pixels from the border
            if (disc) {
                edge = half - std::sqrt(dx * dx + dy * dy);
            } else {
                const float qx = std::fabs(dx) - half * 0.6f, qy = std::fabs(dy) - half * 0.6f;
                const float ox = std::fmax(qx, 0.f), oy = std::fmax(qy, 0.f);
                edge = half * 0.35f - (std::sqrt(ox * ox + oy * oy) + std::fmin(std::fmax(qx, qy), 0.f));
            }
            const float a = std::fmin(std::fmax(edge, 0.f), 1.f);
            const float shade = disc ? 0.75f + 0.25f * (1 - (dx + dy) / (2 * half)) : 1.f;
            img.set(x, y,
                    {uint8_t(std::fmin(255.f, c.r * shade)), uint8_t(std::fmin(255.f, c.g * shade)),
                     uint8_t(std::fmin(255.f, c.b * shade)), uint8_t(c.a * a)});
        }
    return r->device()->createTexture(img);
}

Ptr<Sprite> shape(int size, Color4B c, bool disc, const char* name) {
    Ptr<Texture> t = makeShape(size, c, disc);
    Ptr<Sprite> s = t ? Sprite::createWithTexture(t.get(), name) : Sprite::create(name);
    s->setName(name);
    s->setAnchorPoint({0.5f, 0.5f});
    return s;
}

} // namespace

Ptr<Scene> createDemoScene() {
    Director& d = Director::instance();
    const Size win = d.winSize();
    Ptr<Scene> scene = Scene::create();
    scene->addChild(LayerColor::create({34, 28, 52, 255}, win.width, win.height).get(), -10);

    // A square that spins for ever and a disc that bounces across the screen and back.
    Ptr<Sprite> square = shape(128, {255, 150, 190, 255}, false, "spinner");
    square->setPosition(win.width * 0.25f, win.height * 0.7f);
    square->runAction(act::forever(act::rotateBy(3, 360)).get());
    scene->addChild(square.get(), 1);

    Ptr<Sprite> ball = shape(96, {120, 200, 255, 255}, true, "bouncer");
    ball->setPosition(win.width * 0.15f, win.height * 0.35f);
    ball->runAction(
        act::forever(act::sequence({act::jumpBy(1.6f, {win.width * 0.7f, 0}, win.height * 0.15f, 3),
                                    act::jumpBy(1.6f, {-win.width * 0.7f, 0}, win.height * 0.15f, 3)}))
            .get());
    scene->addChild(ball.get(), 1);

    Ptr<Sprite> pulse = shape(80, {255, 220, 110, 255}, true, "pulse");
    pulse->setPosition(win.width * 0.75f, win.height * 0.7f);
    pulse->runAction(act::forever(act::sequence({act::easeInOut(act::scaleTo(0.8f, 1.4f), 2),
                                                 act::easeInOut(act::scaleTo(0.8f, 1.0f), 2)}))
                         .get());
    scene->addChild(pulse.get(), 1);

    // A warm glow over the finger's sprite, following it.
    Ptr<Sprite> finger = shape(72, {150, 255, 170, 255}, true, "finger");
    finger->setPosition(win.width * 0.5f, win.height * 0.5f);
    scene->addChild(finger.get(), 3);
    Ptr<ParticleSystem> glow = ParticleSystem::createSun(200);
    glow->setName("glow");
    glow->setPosition(finger->position());
    glow->setPositionType(ParticleSystem::PositionType::Free);
    scene->addChild(glow.get(), 4);

    // Press anywhere: the sprite eases there; drag: it follows, and the glow with it.
    Ptr<TouchListener> touch = TouchListener::create();
    Sprite* f = finger.get();
    ParticleSystem* g = glow.get();
    touch->onBegan = [f, g](Touch* t, Event*) {
        f->stopAllActions();
        f->runAction(act::easeOut(act::moveTo(0.25f, t->location()), 2).get());
        g->setPosition(t->location());
        return true;
    };
    touch->onMoved = [f, g](Touch* t, Event*) {
        f->stopAllActions();
        f->setPosition(t->location());
        g->setPosition(t->location());
    };
    touch->onEnded = [f](Touch*, Event*) {
        f->runAction(act::sequence({act::scaleTo(0.08f, 1.3f), act::scaleTo(0.12f, 1.0f)}).get());
    };
    d.events().addListener(touch.get(), finger.get());
    return scene;
}
