// Audio: background music and sound effects. The engine resolves names through FileUtils and
// hands the work to a backend (SDL_mixer on the desktop, a recorder in tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brio {

enum class MusicState { Stopped, Playing, Paused };

// What a sound file's header says, read before anything of it is decoded.
struct SoundHeader {
    static constexpr int kVorbis = 0x10000; // an Ogg Vorbis file; the others are WAV codings
    int format = 0;                         // WAV: 1 integer PCM, 3 float, 6 A-law, 7 mu-law; or kVorbis
    int channels = 0, rate = 0, bits = 0;
    uint64_t frames = 0; // sample frames in the data the file really holds
    double seconds() const { return rate > 0 ? double(frames) / rate : 0; }
};
// Bounds of a sound the game plays: a rate of 8 to 96 kHz and at most three minutes, so that no
// file, however small, decodes to more than a few tens of megabytes.
constexpr int kMinSoundRate = 8000, kMaxSoundRate = 96000;
constexpr double kMaxSoundSeconds = 180;
// Reads the header of a RIFF WAVE file held in memory; false, with the reason in `why`, when it
// is no WAV of a kind the game plays or is outside the bounds above.
bool readWavHeader(const unsigned char* data, size_t size, SoundHeader& out, std::string& why);
// The same for an Ogg Vorbis file: the rate and channels from its identification header, the
// length from the position of its last page.
bool readOggHeader(const unsigned char* data, size_t size, SoundHeader& out, std::string& why);
// A WAV or an Ogg Vorbis file, by its first bytes; anything else is refused.
bool readSoundHeader(const unsigned char* data, size_t size, SoundHeader& out, std::string& why);

// What a backend does. `path` is the resolved file ("" when no file was found: play nothing,
// but keep the id and the bookkeeping). Effect ids are never 0.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& name, const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual void playEffect(unsigned id, const std::string& name, const std::string& path, bool loop,
                            float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float v) = 0;
    virtual void shutdown() {}
    // Drops the decoded effects that no channel plays now (they load again when played): called
    // when a screen has replaced another, so that a level's sounds leave with it.
    virtual void releaseUnused() {}
    // Opens the device again after shutdown (a new application object in the same process).
    virtual void reopen() {}
};

// Keeps everything that was started and stopped, for tests and the scenario runner.
class RecordingAudio : public AudioBackend {
  public:
    struct EffectRecord {
        unsigned id;
        std::string name;
        bool loop;
        double time;          // Director time when started
        bool stopped = false; // by id, by stop-all
    };
    struct EventRecord {
        double time;
        std::string what; // "music play NAME", "effect play NAME #ID", "effect stop #ID", ...
    };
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

    MusicState musicState = MusicState::Stopped;
    std::string musicName;
    float musicVolume = 1, effectsVolume = 1;
    bool effectsPaused = false;
    std::vector<EffectRecord> effects;
    std::vector<EventRecord> events;
    int started(const std::string& name) const;
    bool playing(const std::string& name) const; // started and not stopped since
};

// The engine's audio facade (one per process).
class Audio {
  public:
    static Audio& instance();
    void setBackend(std::unique_ptr<AudioBackend> b); // nullptr = silent recorder
    AudioBackend* backend() const { return backend_.get(); }
    // Shuts the backend down; later calls do nothing until something is played again, which
    // reopens it (a new application object after the old one ended the audio).
    void end();

    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void setBackgroundMusicVolume(float v);
    float backgroundMusicVolume() const { return musicVolume_; }
    MusicState musicState() const { return musicState_; }

    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1, float pan = 0,
                        float gain = 1);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float v);
    float effectsVolume() const { return effectsVolume_; }
    // The backend's releaseUnused.
    void releaseUnused();

  private:
    Audio();
    void wake(); // after end(): reopens the backend with full volumes
    std::unique_ptr<AudioBackend> backend_;
    unsigned nextId_ = 1;
    float musicVolume_ = 1, effectsVolume_ = 1;
    MusicState musicState_ = MusicState::Stopped;
    bool ended_ = false;
};

} // namespace brio
