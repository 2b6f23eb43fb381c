/*
 * Keeps sprites and their home positions in two lists with matching indexes, and uses tags to
 * record which ones a tool has passed. The lather and drop looks are endless actions on the same
 * sprites, so each change of look stops the running action first.
 */
#include "scenekit/Checkpoints.h"

#include <brio/action.h>

#include <algorithm>

using namespace brio::act;

void Checkpoints::create(brio::Node* parent, std::span<const brio::Vec2> points, const CheckpointLook& look,
                         const char* name) {
    look_ = look;
    for (const brio::Vec2& home : points) {
        // Numbering continues from the sprites already there, so a second call appends; look_ then
        // holds the newer look for all of them.
        const int i = int(sprites.size());
        brio::Sprite* s =
            named(createSprite(parent, look.image, home, unsigned(look.z), look.scale, look.scale),
                  memberName(name, i));
        s->setOpacity(look.opacity);
        s->setTag(look.tag);
        sprites.emplace_back(s);
        homes.push_back(home);
    }
}

int Checkpoints::mark(const brio::Rect& box, int tag, const std::function<bool(brio::Sprite&)>& eligible) {
    int marked = 0;
    for (auto& s : sprites) {
        if (!s->boundingBox().intersects(box)) continue;
        if (eligible && !eligible(*s)) continue;
        s->setTag(tag);
        // Counts a sprite that already had the tag too, unless `eligible` turns it down.
        ++marked;
    }
    return marked;
}

bool Checkpoints::allTagged(int tag) const {
    // With no sprites this is true, as is noneWithOpacity().
    return std::all_of(sprites.begin(), sprites.end(), [tag](const auto& s) { return s->tag() == tag; });
}

bool Checkpoints::noneWithOpacity(uint8_t opacity) const {
    return std::none_of(sprites.begin(), sprites.end(),
                        [opacity](const auto& s) { return s->opacity() == opacity; });
}

void Checkpoints::reset() {
    for (int i = 0; i < size(); ++i) {
        brio::Sprite* s = at(i);
        s->stopAllActions();
        s->setPosition(homes[size_t(i)]);
        s->setTag(kCheckpointFresh);
        s->setOpacity(kOpacityHidden);
        // An even sprite's pulse lasts 0.3 + 0.6 = 0.9 s, an odd one's 0.6 + 0.9 = 1.5 s.
        const bool even = i % 2 == 0;
        s->runAction(
            forever(sequence({scaleTo(even ? 0.3f : 0.6f, 0.95f), scaleTo(even ? 0.6f : 0.9f, 1.0f)})));
    }
}

void Checkpoints::raiseBubble(int i) {
    brio::Sprite* s = at(i);
    if (!s) return;
    // Tag and position stay as they were; only the look and the action change.
    s->stopAllActions();
    s->setOpacity(kOpacityUsable);
    s->setScale(1);
    s->setImage(look_.image);
    const float grow = 0.5f + 0.4f * brio::random01();
    const float shrink = 0.5f + 0.4f * brio::random01();
    s->runAction(forever(sequence({scaleTo(grow, 0.9f), scaleTo(shrink, 1.0f)})));
}

void Checkpoints::turnIntoDrop(int i) {
    brio::Sprite* s = at(i);
    if (!s) return;
    s->stopAllActions();
    s->setImage("Drop.png");
    s->setTag(kCheckpointWet);
    // A stopped trickle can leave the sprite below its home, and the relative moves below would
    // keep that offset.
    s->setPosition(homes[size_t(i)]);
    s->setOpacity(kOpacityUsable);
    s->setScale(1);
    // The moves add up to -5 - 5 + 10 = 0, so the drop never drifts. It shrinks to nothing before
    // the jump back up, which hides the jump, and grows again in the next round.
    s->runAction(
        forever(sequence({spawn({scaleTo(1.0f, 1.0f), moveBy(1.0f, {0, -5})}),
                          spawn({scaleTo(1.0f, 0.0f), moveBy(1.0f, {0, -5})}), moveBy(0, {0, 10})})));
}
