// Music and sound effects through SDL_mixer.
#include "brio_sdl/audio.h"

#include "brio/audio.h"
#include "brio/base.h"
#include "brio/director.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#if __has_include(<unistd.h>)
#include <fcntl.h>
#include <unistd.h>
#define BRIO_QUIET_STDERR 1
#endif

namespace brio {

namespace {
constexpr const char* kTag = "sdl-audio";
constexpr int kChannels = 32;

// No sound the game plays comes near this: three minutes of 96 kHz stereo floats is 138 MB,
// but the pack's are well under a megabyte, and a file is refused before it is read.
constexpr long long kMaxSoundFileBytes = 64LL << 20;

// Reads a sound file whole when it is a regular file of a sane size; false with the reason.
bool readSoundFile(const std::string& path, std::vector<unsigned char>& out, std::string& why) {
    SDL_RWops* f = SDL_RWFromFile(path.c_str(), "rb");
    if (!f) {
        why = SDL_GetError();
        return false;
    }
    const Sint64 size = SDL_RWsize(f);
    if (size < 0 || size > kMaxSoundFileBytes) {
        SDL_RWclose(f);
        why = size < 0 ? "its size cannot be read" : "it is larger than any sound may be";
        return false;
    }
    out.resize(size_t(size));
    const bool ok = size == 0 || SDL_RWread(f, out.data(), 1, out.size()) == out.size();
    SDL_RWclose(f);
    if (!ok) why = "it cannot be read";
    return ok;
}

// A WAV or Ogg file, whose header is read for its rate and length (music of another kind streams
// as it is).
bool isChecked(const std::vector<unsigned char>& b) {
    return b.size() >= 4 && (std::memcmp(b.data(), "RIFF", 4) == 0 || std::memcmp(b.data(), "OggS", 4) == 0);
}

int mixVolume(float v) {
    return int(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

// While it lives, the process's standard error goes nowhere: ALSA's library prints its own lines
// there for every device it fails to open, which on a machine without a sound card is all of
// them. What matters is said once, in the log.
class QuietStderr {
  public:
    QuietStderr() {
#ifdef BRIO_QUIET_STDERR
        std::fflush(stderr);
        saved_ = dup(2);
        const int nowhere = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && nowhere >= 0) dup2(nowhere, 2);
        if (nowhere >= 0) close(nowhere);
#endif
    }
    ~QuietStderr() {
#ifdef BRIO_QUIET_STDERR
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

// Opens the device with the drivers SDL picks; true when it worked.
bool openDevice(std::string& why) {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}
} // namespace

struct SdlAudio::Impl {
    bool open = false;
    bool subsystem = false;
    Mix_Music* music = nullptr;
    std::unordered_map<std::string, Mix_Chunk*> chunks; // by path; nullptr = could not be loaded
    // Which effect started last on each channel, and its own gain. A channel that finished is
    // reused by a later effect, so an old id never stops a newer sound.
    std::vector<unsigned> owner = std::vector<unsigned>(kChannels, 0);
    std::vector<float> gain = std::vector<float>(kChannels, 1);
    float effectsVolume = 1;

    int channelOf(unsigned id) const {
        for (int c = 0; c < int(owner.size()); ++c)
            if (owner[c] == id) return c;
        return -1;
    }

    Mix_Chunk* chunk(const std::string& path) {
        auto it = chunks.find(path);
        if (it != chunks.end()) return it->second;
        // An effect is decoded whole into memory, so its header is checked first: a tiny file
        // that declares a rate of 1 Hz would otherwise become hundreds of megabytes. An MP3 says
        // its length nowhere short of decoding it, so effects are WAV or Ogg Vorbis.
        std::vector<unsigned char> bytes;
        std::string why;
        SoundHeader header;
        Mix_Chunk* c = nullptr;
        if (readSoundFile(path, bytes, why) && readSoundHeader(bytes.data(), bytes.size(), header, why)) {
            c = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
            if (!c) why = Mix_GetError();
        }
        if (!c) logOnce("sound " + path, LogLevel::Warn, kTag, "cannot load '" + path + "': " + why);
        chunks.emplace(path, c);
        return c;
    }

    void freeMusic() {
        if (!music) return;
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        music = nullptr;
    }
};

SdlAudio::SdlAudio() : impl_(std::make_unique<Impl>()) {
    reopen();
}

void SdlAudio::reopen() {
    Impl& m = *impl_;
    if (m.open) return;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    std::string why;
    if (!openDevice(why)) {
        // No sound device: the game plays on in silence, through SDL's driver that plays nothing
        // (sounds still start, end and report as they would).
        const char* driver = SDL_GetHint(SDL_HINT_AUDIODRIVER);
        const bool wasDummy = driver && SDL_strcasecmp(driver, "dummy") == 0;
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        const bool dummy = !wasDummy && openDevice(why);
        if (!dummy) {
            logOnce("sdl audio open", LogLevel::Warn, kTag, "no audio, playing nothing: " + why);
            return;
        }
        logOnce("sdl audio open", LogLevel::Warn, kTag,
                "no sound device (" + why + "): playing in silence through SDL's dummy audio driver");
    }
    m.subsystem = true;
    m.open = true;
    Mix_AllocateChannels(kChannels);
}

SdlAudio::~SdlAudio() {
    shutdown();
}

bool SdlAudio::isOpen() const {
    return impl_->open;
}

void SdlAudio::shutdown() {
    Impl& m = *impl_;
    if (m.open) {
        Mix_HaltChannel(-1);
        m.freeMusic();
        for (auto& [path, c] : m.chunks)
            if (c) Mix_FreeChunk(c);
        m.chunks.clear();
        Mix_CloseAudio();
        Mix_Quit();
        m.open = false;
    }
    if (m.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m.subsystem = false;
}

void SdlAudio::releaseUnused() {
    Impl& m = *impl_;
    if (!m.open) return;
    // A channel that is paused still holds its chunk, as one that plays does.
    std::vector<Mix_Chunk*> sounding;
    for (int ch = 0; ch < kChannels; ++ch)
        if (Mix_Playing(ch)) sounding.push_back(Mix_GetChunk(ch));
    for (auto it = m.chunks.begin(); it != m.chunks.end();) {
        Mix_Chunk* c = it->second;
        // A file that could not be loaded stays remembered, so that it is not read (and
        // reported) again.
        if (!c || std::find(sounding.begin(), sounding.end(), c) != sounding.end()) {
            ++it;
            continue;
        }
        Mix_FreeChunk(c);
        it = m.chunks.erase(it);
    }
}

size_t SdlAudio::decodedEffects() const {
    return size_t(
        std::count_if(impl_->chunks.begin(), impl_->chunks.end(), [](auto& e) { return e.second; }));
}

void SdlAudio::playMusic(const std::string& name, const std::string& path, bool loop) {
    Impl& m = *impl_;
    if (!m.open) return;
    m.freeMusic();
    if (path.empty()) return;
    // Music streams from its file; a WAV's header is still checked, for its rate and length.
    std::vector<unsigned char> bytes;
    std::string why;
    SoundHeader header;
    if (!readSoundFile(path, bytes, why) ||
        (isChecked(bytes) && !readSoundHeader(bytes.data(), bytes.size(), header, why))) {
        logOnce("music " + path, LogLevel::Warn, kTag,
                "cannot load music '" + name + "' from '" + path + "': " + why);
        return;
    }
    m.music = Mix_LoadMUS(path.c_str());
    if (!m.music) {
        logOnce("music " + path, LogLevel::Warn, kTag,
                "cannot load music '" + name + "' from '" + path + "': " + Mix_GetError());
        return;
    }
    if (Mix_PlayMusic(m.music, loop ? -1 : 1) != 0)
        logOnce("music play " + path, LogLevel::Warn, kTag, "cannot play '" + name + "': " + Mix_GetError());
}

void SdlAudio::stopMusic() {
    if (impl_->open) impl_->freeMusic();
}

void SdlAudio::pauseMusic() {
    if (impl_->open) Mix_PauseMusic();
}

void SdlAudio::resumeMusic() {
    if (impl_->open) Mix_ResumeMusic();
}

void SdlAudio::setMusicVolume(float v) {
    if (impl_->open) Mix_VolumeMusic(mixVolume(v));
}

void SdlAudio::playEffect(unsigned id, const std::string& name, const std::string& path, bool loop,
                          float pitch, float pan, float gain) {
    (void)pitch; // SDL_mixer has no pitch; effects play at their own
    Impl& m = *impl_;
    if (!m.open || path.empty()) return;
    Mix_Chunk* c = m.chunk(path);
    if (!c) return;
    const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) {
        logOnce("effect channels", LogLevel::Info, kTag,
                "no free channel for '" + name + "': " + Mix_GetError());
        return;
    }
    m.owner[ch] = id;
    m.gain[ch] = std::clamp(gain, 0.0f, 1.0f);
    Mix_Volume(ch, mixVolume(m.gain[ch] * m.effectsVolume));
    // Equal loudness in the middle, the far side fading out towards either end.
    const float p = std::clamp(pan, -1.0f, 1.0f);
    const Uint8 left = Uint8(std::lround(255 * std::min(1.0f, 1 - p)));
    const Uint8 right = Uint8(std::lround(255 * std::min(1.0f, 1 + p)));
    Mix_SetPanning(ch, left, right);
}

void SdlAudio::stopEffect(unsigned id) {
    Impl& m = *impl_;
    if (!m.open || id == 0) return;
    const int ch = m.channelOf(id);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    m.owner[ch] = 0;
}

void SdlAudio::stopAllEffects() {
    Impl& m = *impl_;
    if (!m.open) return;
    Mix_HaltChannel(-1);
    std::fill(m.owner.begin(), m.owner.end(), 0u);
}

void SdlAudio::pauseAllEffects() {
    if (impl_->open) Mix_Pause(-1);
}

void SdlAudio::resumeAllEffects() {
    if (impl_->open) Mix_Resume(-1);
}

void SdlAudio::setEffectsVolume(float v) {
    Impl& m = *impl_;
    m.effectsVolume = std::clamp(v, 0.0f, 1.0f);
    if (!m.open) return;
    for (int ch = 0; ch < kChannels; ++ch)
        Mix_Volume(ch, mixVolume(m.gain[ch] * m.effectsVolume));
}

bool SdlAudio::isMusicPlaying() const {
    return impl_->open && Mix_PlayingMusic() && !Mix_PausedMusic();
}

bool SdlAudio::isEffectPlaying(unsigned id) const {
    const Impl& m = *impl_;
    if (!m.open || id == 0) return false;
    const int ch = m.channelOf(id);
    return ch >= 0 && Mix_Playing(ch);
}

// ---- LateAudio ----------------------------------------------------------------------------------

struct LateAudio::Opening {
    std::mutex mutex;
    std::unique_ptr<SdlAudio> audio; // set by the opener thread when the device is open (or not)
    bool done = false;
    LateAudio* owner = nullptr; // the game thread's; cleared when the owner goes
};

LateAudio::LateAudio() : opening_(std::make_shared<Opening>()) {
    opening_->owner = this;
    opener_ = std::thread([opening = opening_] {
        auto audio = std::make_unique<SdlAudio>();
        {
            std::lock_guard lock(opening->mutex);
            opening->audio = std::move(audio);
            opening->done = true;
        }
        // Taken over at the next frame even if nothing calls the audio before it.
        Director::instance().runOnGameThread([weak = std::weak_ptr<Opening>(opening)] {
            if (auto o = weak.lock(); o && o->owner) o->owner->ready();
        });
        SDL_TLSCleanup(); // SDL's per-thread state (its error text) of a thread it did not make
    });
}

LateAudio::~LateAudio() {
    if (opener_.joinable()) opener_.join();
    opening_->owner = nullptr;
}

SdlAudio* LateAudio::ready() {
    if (audio_) return audio_.get();
    {
        std::lock_guard lock(opening_->mutex);
        if (!opening_->done) return nullptr;
        audio_ = std::move(opening_->audio);
    }
    if (opener_.joinable()) opener_.join();
    for (auto& fn : kept_)
        fn(*audio_);
    kept_.clear();
    return audio_.get();
}

void LateAudio::call(std::function<void(SdlAudio&)> fn) {
    if (SdlAudio* a = ready())
        fn(*a);
    else
        kept_.push_back(std::move(fn));
}

bool LateAudio::isOpen() {
    SdlAudio* a = ready();
    return a && a->isOpen();
}

void LateAudio::waitUntilOpen() {
    if (opener_.joinable()) opener_.join();
    ready();
}

bool LateAudio::isMusicPlaying() {
    SdlAudio* a = ready();
    return a && a->isMusicPlaying();
}

void LateAudio::playMusic(const std::string& name, const std::string& path, bool loop) {
    call([name, path, loop](SdlAudio& a) { a.playMusic(name, path, loop); });
}
void LateAudio::stopMusic() {
    call([](SdlAudio& a) { a.stopMusic(); });
}
void LateAudio::pauseMusic() {
    call([](SdlAudio& a) { a.pauseMusic(); });
}
void LateAudio::resumeMusic() {
    call([](SdlAudio& a) { a.resumeMusic(); });
}
void LateAudio::setMusicVolume(float v) {
    call([v](SdlAudio& a) { a.setMusicVolume(v); });
}
void LateAudio::playEffect(unsigned id, const std::string& name, const std::string& path, bool loop,
                           float pitch, float pan, float gain) {
    // An effect is of its moment: one asked for before the device is there is not played late.
    if (SdlAudio* a = ready()) a->playEffect(id, name, path, loop, pitch, pan, gain);
}
void LateAudio::stopEffect(unsigned id) {
    if (SdlAudio* a = ready()) a->stopEffect(id);
}
void LateAudio::stopAllEffects() {
    if (SdlAudio* a = ready()) a->stopAllEffects();
}
void LateAudio::pauseAllEffects() {
    call([](SdlAudio& a) { a.pauseAllEffects(); });
}
void LateAudio::resumeAllEffects() {
    call([](SdlAudio& a) { a.resumeAllEffects(); });
}
void LateAudio::setEffectsVolume(float v) {
    call([v](SdlAudio& a) { a.setEffectsVolume(v); });
}
void LateAudio::shutdown() {
    call([](SdlAudio& a) { a.shutdown(); });
}
void LateAudio::reopen() {
    call([](SdlAudio& a) { a.reopen(); });
}

} // namespace brio
