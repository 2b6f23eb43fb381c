// Items that stay locked until the player watches a rewarded video to its end. A scene with such
// items derives from LockableScene<Itself> instead of GameScene<Itself, LevelScene> and names, in its
// ToolLockRules, where its lock flags are stored and which item has which lock number.
//
// Lock number n >= 1 is locked while the persistent bool under the scene's key for n is true
// (absent = false); lock number 0 is never locked, since its key is never written.
#pragma once

#include "bridge/BridgeClass.h"
#include "core/PersistentKeys.h"
#include "scenekit/LevelScene.h"
#include "scenekit/Navigation.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

struct ToolLockRules {
    // printf-style key of lock n: the scene's row of kLockedScenes,
    // lockedSceneKeys(LockedScene::HandSpa).keyFormat = "HandSpa_%d".
    const char* keyFormat = "";
    // Lock numbers above `sharedAbove` (when > 0) are another scene's locks: stored under
    // `sharedKeyFormat` with n - sharedAbove, so unlocking one frees it in both scenes.
    int sharedAbove = 0;
    const char* sharedKeyFormat = nullptr;
    // Scenes with one list of items: the lockable items in lock order; item lockedItems[i] has
    // lock number i + 1, every other item 0.
    std::vector<int> lockedItems;
    // Scenes with categories of items: the lock number of (category, item), 0 for a free item.
    // When set, it is used instead of lockedItems.
    int (*lockNumber)(int category, int item) = nullptr;

    // The persistent key of lock n.
    std::string keyFor(int n) const;
    // The lock number of an item (the category only counts when lockNumber is set).
    int numberOf(int category, int item) const;
};

// The badge of a lockable item: a child of `item`, centred near its bottom edge, visible exactly
// when `locked`.
brio::Sprite* createLockBadge(brio::Node* item, int n, bool locked);
// Whether lock n is locked now (reads the store, which the host may write from its own thread).
bool isToolLocked(const ToolLockRules& rules, int n);
// Frees lock n for good: the flag is stored false and flushed at once, so an unlock the player
// paid for with a video survives the app being killed right after.
void unlockTool(const ToolLockRules& rules, int n);

// The scene pattern with tool locks. Derived is the scene class itself. A scene whose Next button
// skips the full-screen advertisement after it offered videos overrides nextShowsAd() to return
// showAdOnNext.
template <class Derived> class LockableScene : public GameScene<Derived, LevelScene> {
  public:
    LockableScene(SceneTraits traits, ToolLockRules rules)
        : GameScene<Derived, LevelScene>(traits), rules_(std::move(rules)) {
        this->expose("pendingLock", pendingLock);
        this->expose("showAdOnNext", showAdOnNext);
    }

    // Adds the badge of lock n to `item` (while the scene builds its panel, in item order).
    void addToolLock(brio::Node* item, int n) {
        const bool locked = checkIsToolLock(n);
        toolLocks[n] = createLockBadge(item, n, locked);
        if (locked) showAdOnNext = false; // a scene that offered videos shows no advertisement on Next
    }
    bool checkIsToolLock(int n) const { return isToolLocked(rules_, n); }
    int getToolNo(int category, int item) const { return rules_.numberOf(category, item); }

    // The tap on an item with lock number n, after the scene's tap sound. When it is locked, the
    // rewarded-video screen is pushed and its outcome polled once the scene runs again; the
    // scene must then not use the item and returns false from onTouchesBegan. False when the item
    // is free to use.
    bool offerVideoForLock(int n) {
        if (!checkIsToolLock(n)) return false;
        pushRewardedVideoScreen();
        pendingLock = n;
        checkForVideoCompletion();
        return true;
    }

    // The poll, every frame while a video is pending: a completed video frees the item tapped
    // last; a closed one leaves it locked. The status keys are reset by the next request, not here.
    void updateCheckForVideo() {
        if (BridgeClass::checkRewardedVideoCompleted()) {
            this->unschedule(kPollKey);
            if (brio::Sprite* badge = lockBadge(pendingLock)) badge->setOpacity(0);
            unlockTool(rules_, pendingLock);
        } else if (BridgeClass::checkRewardedVideoClosed()) {
            this->unschedule(kPollKey);
        }
    }
    void checkForVideoCompletion() {
        this->schedule([this](float) { updateCheckForVideo(); }, kPollKey, 0);
    }
    bool isPollingForVideo() const { return this->isScheduled(kPollKey); }

    brio::Sprite* lockBadge(int n) const {
        auto it = toolLocks.find(n);
        return it == toolLocks.end() ? nullptr : it->second;
    }
    const ToolLockRules& lockRules() const { return rules_; }

    std::map<int, brio::Sprite*> toolLocks; // by lock number; owned by their items
    int pendingLock = 0;                    // the lock whose video is being watched
    bool showAdOnNext = true;               // false once a locked item's badge was shown

  private:
    static constexpr const char* kPollKey = "updateCheckForVideo";
    ToolLockRules rules_;
};
