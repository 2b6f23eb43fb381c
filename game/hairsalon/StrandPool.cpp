/*
 * Active entries stay packed at the front of a list whose size is fixed by create, so `count`
 * alone separates them from parked ones. Until create has run the list is empty: add returns false
 * and remove does nothing. Both pass the new `count` to the holder, whose child order matches the
 * list.
 */
#include "hairsalon/StrandPool.h"

void StrandPool::create(brio::Node* layer, const char* image, int z, brio::Vec2 anchor, const char* name,
                        bool stopWhenParked) {
    stopWhenParked_ = stopWhenParked;
    brio::Ptr<brio::Node> holder = brio::Node::create();
    holder->setName(std::string(name) + "Pool");
    layer->addChild(holder, z);
    holder_ = holder.get();
    sprites.reserve(kCapacity);
    for (int i = 0; i < kCapacity; ++i) {
        brio::Sprite* sprite =
            named(createSprite(holder_, image, kParkingPosition, 0, 1, 1), memberName(name, i));
        sprite->setAnchorPoint(anchor);
        sprite->setTag(kParkedTag);
        sprite->setVisible(false); // parked far away and not drawn
        sprites.emplace_back(sprite);
    }
    holder_->setVisitedChildren(0);
}

bool StrandPool::add(brio::Vec2 at, int strand, brio::Ptr<brio::Action> life) {
    if (count >= int(sprites.size())) return false;
    brio::Sprite* sprite = entry(count);
    // A sprite parked without stopWhenParked_ still runs its old action, which would otherwise
    // play alongside `life`.
    sprite->stopAllActions();
    sprite->setScale(0);
    sprite->setTag(strand + kStrandTagBase);
    sprite->setPosition(at);
    sprite->setVisible(true);
    sprite->runAction(life);
    ++count;
    holder_->setVisitedChildren(size_t(count));
    return true;
}

void StrandPool::remove(int k) {
    if (count < 1) return;
    // Position and tag are saved before parking overwrites them, since the loop below hands them
    // down.
    brio::Sprite* last = entry(count - 1);
    brio::Vec2 position = last->position();
    int tag = last->tag();
    if (stopWhenParked_) last->stopAllActions();
    last->setPosition(kParkingPosition);
    last->setTag(kParkedTag);
    last->setVisible(false);
    --count;
    holder_->setVisitedChildren(size_t(count));
    // With four active and k = 1, entry 2 takes 3's saved state, entry 1 takes 2's, and 1's own is
    // dropped.
    for (int j = count - 1; j >= k; --j) {
        brio::Sprite* sprite = entry(j);
        const brio::Vec2 previousPosition = sprite->position();
        const int previousTag = sprite->tag();
        sprite->setPosition(position);
        sprite->setTag(tag);
        position = previousPosition;
        tag = previousTag;
    }
}

bool StrandPool::anyWithin(brio::Vec2 p, float radius) const {
    // Stopping at `count` keeps parked sprites out of the test.
    for (int k = 0; k < count; ++k)
        if (entry(k)->position().distance(p) < radius) return true;
    return false;
}
