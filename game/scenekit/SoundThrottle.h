// The rub sounds of tools that work while they move: a sound starts again only once its interval
// since the last start has passed, so a rub plays as one steady sound and not as a start every
// frame. The intervals are here, in one place: each is about the length of its sound.
#pragma once

#include <string>

namespace rubInterval {
inline constexpr float kSoap = 0.52f;      // "cream put.mp3": the soap raising a bubble
inline constexpr float kCream = 1.1f;      // "wax liquid rub.mp3": a cream or a mask brushed on
inline constexpr float kMask = 0.87f;      // "applying_mask.mp3"
inline constexpr float kTowel = 0.79f;     // "towel RUB.mp3": the spas' towel
inline constexpr float kHairTowel = 0.75f; // "towel RUB.mp3" over hair: the salon's towel and blowers
inline constexpr float kShower = 1.1f;     // "Shower.mp3" started again while the shower moves
inline constexpr float kPowder = 1.0f;     // "flour pour.mp3": powder rubbed in by hand
} // namespace rubInterval

// A scene holds one for its tools' rub sounds (one at a time, as they share the SFX channel).
// The time is the director's, which the scenario runner steps exactly.
class SoundThrottle {
  public:
    // Starts `sound` with playSFX unless the previous start is less than `interval` seconds ago.
    // True when it started.
    bool play(const std::string& sound, float interval);
    // The next play starts at once (a new tool's first rub).
    void reset() { readyAt_ = 0; }

  private:
    double readyAt_ = 0;
};
