// Which makeup and dress-up items are locked, by lock number. The dress-up scene's hair items are
// the makeup scene's: their numbers there are the makeup numbers above 100, stored under the
// makeup keys, so that a hair item unlocked in one scene is free in the other.
#pragma once

#include "core/PersistentKeys.h"

// Lock number of item `item` of category `category`; 0 for a free item.
int makeupLockNumber(int category, int item);
int dressupLockNumber(int category, int item);

inline constexpr int kSharedLocksAbove = 100;
inline constexpr const char* kMakeupLockKey = lockedSceneKeys(LockedScene::MakeupView).keyFormat;
inline constexpr const char* kDressupLockKey = lockedSceneKeys(LockedScene::DressupView).keyFormat;
