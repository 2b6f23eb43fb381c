// Music and sound effects through SDL_mixer.
#pragma once

#include "brio/audio.h"

#include <memory>

namespace brio {

// Opens the audio device on construction. When it cannot be opened (no sound card, a broken
// driver) this is logged once and everything plays nothing; nothing ever fails.
class SdlAudio : public AudioBackend {
  public:
    SdlAudio();
    ~SdlAudio() override;
    bool isOpen() const;

    void playMusic(const std::string& name, const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float v) override;
    // pitch is ignored; pan -1 (left) .. 1 (right); gain 0..1 on top of the effects volume.
    void playEffect(unsigned id, const std::string& name, const std::string& path, bool loop, float pitch,
                    float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float v) override;
    void shutdown() override;
    void reopen() override;
    void releaseUnused() override;

    bool isMusicPlaying() const;             // playing and not paused
    bool isEffectPlaying(unsigned id) const; // still sounding on its channel
    size_t decodedEffects() const;           // effects held decoded in memory

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace brio
