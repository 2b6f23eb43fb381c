#include "scenekit/ToolLocks.h"

#include <brio/store.h>

#include <cstdio>

std::string ToolLockRules::keyFor(int n) const {
    const bool shared = sharedAbove > 0 && sharedKeyFormat && n > sharedAbove;
    char key[64];
    std::snprintf(key, sizeof key, shared ? sharedKeyFormat : keyFormat, shared ? n - sharedAbove : n);
    return key;
}

int ToolLockRules::numberOf(int category, int item) const {
    if (lockNumber) return lockNumber(category, item);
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

void unlockTool(const ToolLockRules& rules, int n) {
    auto& store = brio::Store::instance();
    store.setBool(rules.keyFor(n), false);
    store.flush();
}
