#include "scenekit/ToolLocks.h"

#include <brio/director.h>
#include <brio/store.h>

#include <cstdio>

std::string ToolLockRules::keyFor(int n) const {
    const bool shared = sharedAbove > 0 && sharedKeyFormat && n > sharedAbove;
    char key[64];
    // With sharedAbove 5, lock 7 uses the shared format with number 2.
    std::snprintf(key, sizeof key, shared ? sharedKeyFormat : keyFormat, shared ? n - sharedAbove : n);
    return key;
}

int ToolLockRules::numberOf(int category, int item) const {
    if (lockNumber) return lockNumber(category, item);
    // With lockedItems {4, 9}, item 9 has lock 2 and item 5 falls through to 0, meaning free.
    for (size_t i = 0; i < lockedItems.size(); ++i)
        if (lockedItems[i] == item) return int(i) + 1;
    return 0;
}

brio::Sprite* createLockBadge(brio::Node* item, int n, bool locked) {
    brio::Sprite* badge = createSprite(item, "VideoLock.png", {item->contentSize().width / 2, 20}, 0, 1, 1);
    badge->setName(memberName("toolLocks", n));
    badge->setVisible(locked);
    return badge;
}

bool isToolLocked(const ToolLockRules& rules, int n) {
    return brio::Store::instance().getBool(rules.keyFor(n), false);
}

namespace {
// Watches the store after an unlock until its write has ended, and tells the player once when it
// failed: the item stays open while the game runs and the store writes it as soon as it can, but
// a relaunch before that would find it locked again.
void watchUnlockSaved() {
    static const int watcher = 0;
    static bool told = false;
    auto& scheduler = brio::Director::instance().scheduler();
    scheduler.schedule(
        [&scheduler](float) {
            const auto state = brio::Store::instance().saveState();
            if (state == brio::Store::SaveState::Pending) return;
            scheduler.unschedule("unlockSaved", &watcher);
            if (state == brio::Store::SaveState::Failed && !told) BridgeClass::unlockNotSaved();
            told = state == brio::Store::SaveState::Failed;
        },
        &watcher, "unlockSaved", 0, -1, 0, false);
}
} // namespace

void unlockTool(const ToolLockRules& rules, int n) {
    auto& store = brio::Store::instance();
    store.setBool(rules.keyFor(n), false);
    store.flush();
    watchUnlockSaved();
}
