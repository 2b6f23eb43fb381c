// The names of the persistent store's keys, in one place: the flags of the locked items per scene
// (seeded on the first launch, read by each scene's lock rules), the first-launch mark, the
// advertisement and video status the host's callbacks write, and the banner's scale.
#pragma once

#include <array>
#include <string_view>

// The scenes with items locked behind a rewarded video, in the order of the table below. The
// screens' table (screens/SceneRouter.cpp) names each scene's row; the first launch seeds the
// rows of the screens that name one.
enum class LockedScene { HandSpa, LegSpa, HairSalon, SpaView, MakeupView, DressupView };

struct LockedSceneKeys {
    const char* keyFormat; // printf-style key of lock n
    int count;             // locks 1..count start locked on a fresh install
};

inline constexpr std::array<LockedSceneKeys, 6> kLockedScenes{{
    {"HandSpa_%d", 4},
    {"LegSpa_%d", 4},
    {"hairSalon_%d", 6},
    {"SpaView_%d", 2},
    {"MakeupView_%d", 28},
    {"DressupView_%d", 11},
}};

constexpr const LockedSceneKeys& lockedSceneKeys(LockedScene scene) {
    return kLockedScenes[size_t(scene)];
}
static_assert(std::string_view(lockedSceneKeys(LockedScene::DressupView).keyFormat) == "DressupView_%d",
              "the enum follows the table");

// The most locks a scene has.
constexpr int maxLockCount() {
    int most = 0;
    for (const LockedSceneKeys& s : kLockedScenes)
        if (s.count > most) most = s.count;
    return most;
}

// Set once the first launch has seeded the locks.
inline constexpr const char* kFirstLoadKey = "isFirstLoad";
// Written true by the host's callbacks when an interstitial / a rewarded video is ready; cleared
// by the next request.
inline constexpr const char* kFullScreenAdStatusKey = "FullScreenAdStatus";
inline constexpr const char* kRewardedVideoAdStatusKey = "RewardedVideoAdStatus";
// The outcome of the rewarded video being shown.
inline constexpr const char* kVideoCompletedKey = "isVideoCompleted";
inline constexpr const char* kVideoClosedKey = "isVideoClosed";
// The banner's scale, from the host (1 at every start).
inline constexpr const char* kAdScaleRatioKey = "AdScaleRatio";
