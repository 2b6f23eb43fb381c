// Sound that plays through another backend and is also written down, as the scenario runner's
// audio is: a recorded desktop play dumps the same effects and events as its replay.
#pragma once

#include <brio/audio.h>

#include <memory>

// Passes each call that plays, stops, pauses, resumes or sets a volume to the RecordingAudio base
// first and then, with the same arguments, to the backend it owns. The record therefore holds what
// the caller asked for, whatever the backend makes of it. The remaining calls reach the backend
// alone.
class JournaledAudio : public brio::RecordingAudio {
  public:
    // plays must not be null, as the forwarding methods use it unchecked.
    explicit JournaledAudio(std::unique_ptr<brio::AudioBackend> plays) : plays_(std::move(plays)) {}

    void playMusic(const std::string& name, const std::string& path, bool loop) override {
        // The base's name is needed here: a plain playMusic would call this override again without
        // end.
        RecordingAudio::playMusic(name, path, loop);
        plays_->playMusic(name, path, loop);
    }
    void stopMusic() override {
        RecordingAudio::stopMusic();
        plays_->stopMusic();
    }
    void pauseMusic() override {
        RecordingAudio::pauseMusic();
        plays_->pauseMusic();
    }
    void resumeMusic() override {
        RecordingAudio::resumeMusic();
        plays_->resumeMusic();
    }
    void setMusicVolume(float v) override {
        RecordingAudio::setMusicVolume(v);
        plays_->setMusicVolume(v);
    }
    void playEffect(unsigned id, const std::string& name, const std::string& path, bool loop, float pitch,
                    float pan, float gain) override {
        RecordingAudio::playEffect(id, name, path, loop, pitch, pan, gain);
        plays_->playEffect(id, name, path, loop, pitch, pan, gain);
    }
    void stopEffect(unsigned id) override {
        RecordingAudio::stopEffect(id);
        plays_->stopEffect(id);
    }
    void stopAllEffects() override {
        RecordingAudio::stopAllEffects();
        plays_->stopAllEffects();
    }
    void pauseAllEffects() override {
        RecordingAudio::pauseAllEffects();
        plays_->pauseAllEffects();
    }
    void resumeAllEffects() override {
        RecordingAudio::resumeAllEffects();
        plays_->resumeAllEffects();
    }
    void setEffectsVolume(float v) override {
        RecordingAudio::setEffectsVolume(v);
        plays_->setEffectsVolume(v);
    }
    // Nothing is recorded for this call or the two below, and the base's own versions do not run.
    void shutdown() override { plays_->shutdown(); }
    void releaseUnused() override { plays_->releaseUnused(); }
    void reopen() override { plays_->reopen(); }

  private:
    std::unique_ptr<brio::AudioBackend> plays_;
};
