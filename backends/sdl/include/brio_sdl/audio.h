// Music and sound effects through SDL_mixer.
#pragma once

#include "brio/audio.h"

#include <functional>
#include <memory>
#include <thread>
#include <vector>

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

// SdlAudio opened on a thread of its own, so that the first frame does not wait for the sound
// device (a sound server to reach, or drivers tried one after another on a machine without one,
// a tenth of a second). Until it is open the calls that set the music, the volumes and the pauses
// are kept and then made in order, so the music starts as asked once the device is there; effects
// started before that play nothing. The device is taken over on the game thread, at the first call
// after it opened or at the next frame (through the director). Make it after SDL's video is up:
// SDL's subsystems are not started from two threads at once.
class LateAudio : public AudioBackend {
  public:
    LateAudio();
    ~LateAudio() override;
    bool isOpen(); // the device is open and taken over
    // Waits for the opener thread and takes the device over (for tests, and where the device must
    // be there now).
    void waitUntilOpen();
    bool isMusicPlaying(); // as SdlAudio's, once taken over; false before

    void playMusic(const std::string& name, const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float v) override;
    void playEffect(unsigned id, const std::string& name, const std::string& path, bool loop, float pitch,
                    float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float v) override;
    void shutdown() override;
    void reopen() override;

  private:
    struct Opening;
    SdlAudio* ready(); // the device once it is open (taken over now if it just opened), else nullptr
    void call(std::function<void(SdlAudio&)> fn);
    std::shared_ptr<Opening> opening_;
    std::unique_ptr<SdlAudio> audio_;
    std::vector<std::function<void(SdlAudio&)>> kept_;
    std::thread opener_;
};

} // namespace brio
