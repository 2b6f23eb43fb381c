// The host's mute in front of the sound backend: muted, every volume reaches the device as 0,
// while the volumes the game set are kept and come back when the mute is lifted. The game sees
// nothing of it (its own sound switch is another matter).
#pragma once

#include <brio/audio.h>

#include <memory>

class HostAudio : public brio::AudioBackend {
  public:
    HostAudio(std::unique_ptr<brio::AudioBackend> plays, bool muted)
        : plays_(std::move(plays)), muted_(muted) {
        apply();
    }
    void setMuted(bool m) {
        muted_ = m;
        apply();
    }
    bool muted() const { return muted_; }

    void playMusic(const std::string& name, const std::string& path, bool loop) override {
        plays_->playMusic(name, path, loop);
    }
    void stopMusic() override { plays_->stopMusic(); }
    void pauseMusic() override { plays_->pauseMusic(); }
    void resumeMusic() override { plays_->resumeMusic(); }
    void setMusicVolume(float v) override {
        music_ = v;
        apply();
    }
    void playEffect(unsigned id, const std::string& name, const std::string& path, bool loop, float pitch,
                    float pan, float gain) override {
        plays_->playEffect(id, name, path, loop, pitch, pan, gain);
    }
    void stopEffect(unsigned id) override { plays_->stopEffect(id); }
    void stopAllEffects() override { plays_->stopAllEffects(); }
    void pauseAllEffects() override { plays_->pauseAllEffects(); }
    void resumeAllEffects() override { plays_->resumeAllEffects(); }
    void setEffectsVolume(float v) override {
        effects_ = v;
        apply();
    }
    void shutdown() override { plays_->shutdown(); }
    void releaseUnused() override { plays_->releaseUnused(); }
    void reopen() override {
        plays_->reopen();
        apply();
    }

  private:
    void apply() {
        plays_->setMusicVolume(muted_ ? 0.f : music_);
        plays_->setEffectsVolume(muted_ ? 0.f : effects_);
    }
    std::unique_ptr<brio::AudioBackend> plays_;
    bool muted_;
    float music_ = 1, effects_ = 1;
};
