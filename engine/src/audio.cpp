// The audio facade and the recording backend.
#include "brio/audio.h"

#include "brio/base.h"
#include "brio/director.h"
#include "core_internal.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace brio {

namespace {

constexpr const char* kTag = "audio";

float clampVolume(float v) {
    if (!(v >= 0)) return 0; // NaN too
    return std::min(v, 1.0f);
}

std::string volumeText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

// The file behind a sound name; "" (logged once per name) when there is none, so the backend
// plays nothing but the game's bookkeeping goes on.
// Resolved once a name: a sound played again (every tap) does not search the folders again.
// Cleared when the search paths change.
std::string resolve(const std::string& name, const char* what) {
    static std::unordered_map<std::string, std::string> resolved;
    static uint64_t generation = 0;
    if (generation != FileUtils::instance().searchGeneration()) {
        resolved.clear();
        generation = FileUtils::instance().searchGeneration();
    }
    auto it = resolved.find(name);
    if (it == resolved.end())
        it =
            resolved.emplace(name, name.empty() ? std::string() : FileUtils::instance().fullPath(name)).first;
    const std::string& path = it->second;
    if (path.empty())
        logOnce(std::string("audio missing ") + name, LogLevel::Warn, kTag,
                std::string("no file for ") + what + " '" + name + "'; playing nothing");
    return path;
}

} // namespace

// ---- RecordingAudio ---------------------------------------------------------------------------

namespace {
// The director's clock; 0 while there is no director (a recorder used during teardown does not
// bring one back to life).
double now() {
    const Director* d = detail::liveDirector();
    return d ? d->time() : 0;
}
} // namespace

void RecordingAudio::playMusic(const std::string& name, const std::string&, bool) {
    musicState = MusicState::Playing;
    musicName = name;
    events.push_back({now(), "music play " + name});
}

void RecordingAudio::stopMusic() {
    musicState = MusicState::Stopped;
    events.push_back({now(), "music stop"});
}

void RecordingAudio::pauseMusic() {
    if (musicState == MusicState::Playing) musicState = MusicState::Paused;
    events.push_back({now(), "music pause"});
}

void RecordingAudio::resumeMusic() {
    if (musicState == MusicState::Paused) musicState = MusicState::Playing;
    events.push_back({now(), "music resume"});
}

void RecordingAudio::setMusicVolume(float v) {
    musicVolume = v;
    events.push_back({now(), "music volume " + volumeText(v)});
}

void RecordingAudio::playEffect(unsigned id, const std::string& name, const std::string&, bool loop, float,
                                float, float) {
    double t = now();
    effects.push_back({id, name, loop, t, false});
    events.push_back({t, "effect play " + name + " #" + std::to_string(id)});
}

void RecordingAudio::stopEffect(unsigned id) {
    for (auto& e : effects)
        if (e.id == id) e.stopped = true;
    events.push_back({now(), "effect stop #" + std::to_string(id)});
}

void RecordingAudio::stopAllEffects() {
    for (auto& e : effects)
        e.stopped = true;
    events.push_back({now(), "effect stop all"});
}

void RecordingAudio::pauseAllEffects() {
    effectsPaused = true;
    events.push_back({now(), "effect pause all"});
}

void RecordingAudio::resumeAllEffects() {
    effectsPaused = false;
    events.push_back({now(), "effect resume all"});
}

void RecordingAudio::setEffectsVolume(float v) {
    effectsVolume = v;
    events.push_back({now(), "effect volume " + volumeText(v)});
}

int RecordingAudio::started(const std::string& name) const {
    return int(
        std::count_if(effects.begin(), effects.end(), [&](const EffectRecord& e) { return e.name == name; }));
}

bool RecordingAudio::playing(const std::string& name) const {
    return std::any_of(effects.begin(), effects.end(),
                       [&](const EffectRecord& e) { return e.name == name && !e.stopped; });
}

// ---- Audio ------------------------------------------------------------------------------------

Audio& Audio::instance() {
    static Audio audio;
    return audio;
}

Audio::Audio() : backend_(std::make_unique<RecordingAudio>()) {}

// A new backend is a fresh start: its music is stopped and its volumes are full, so the facade
// starts over with it.
void Audio::setBackend(std::unique_ptr<AudioBackend> b) {
    if (backend_ && !ended_) backend_->shutdown();
    backend_ = b ? std::move(b) : std::make_unique<RecordingAudio>();
    ended_ = false;
    musicVolume_ = effectsVolume_ = 1;
    musicState_ = MusicState::Stopped;
    nextId_ = 1; // ids of the old backend mean nothing to the new one; a new game numbers from 1 again
}

void Audio::end() {
    if (ended_) return;
    ended_ = true;
    musicState_ = MusicState::Stopped;
    backend_->shutdown();
}

void Audio::wake() {
    if (!ended_) return;
    backend_->reopen();
    ended_ = false;
    musicVolume_ = effectsVolume_ = 1;
    musicState_ = MusicState::Stopped;
}

void Audio::playBackgroundMusic(const std::string& file, bool loop) {
    wake();
    std::string path = resolve(file, "music");
    backend_->playMusic(file, path, loop);
    musicState_ = MusicState::Playing;
}

void Audio::stopBackgroundMusic() {
    if (ended_) return;
    backend_->stopMusic();
    musicState_ = MusicState::Stopped;
}

void Audio::pauseBackgroundMusic() {
    if (ended_) return;
    backend_->pauseMusic();
    if (musicState_ == MusicState::Playing) musicState_ = MusicState::Paused;
}

void Audio::resumeBackgroundMusic() {
    if (ended_) return;
    backend_->resumeMusic();
    if (musicState_ == MusicState::Paused) musicState_ = MusicState::Playing;
}

void Audio::setBackgroundMusicVolume(float v) {
    if (ended_) return;
    musicVolume_ = clampVolume(v);
    backend_->setMusicVolume(musicVolume_);
}

unsigned Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1; // after 2^32 effects; 0 stays "no effect"
    wake();
    std::string path = resolve(file, "sound effect");
    backend_->playEffect(id, file, path, loop, pitch, pan, gain);
    return id;
}

void Audio::stopEffect(unsigned id) {
    if (ended_ || id == 0) return;
    backend_->stopEffect(id);
}

void Audio::stopAllEffects() {
    if (ended_) return;
    backend_->stopAllEffects();
}

void Audio::pauseAllEffects() {
    if (ended_) return;
    backend_->pauseAllEffects();
}

void Audio::resumeAllEffects() {
    if (ended_) return;
    backend_->resumeAllEffects();
}

void Audio::setEffectsVolume(float v) {
    if (ended_) return;
    effectsVolume_ = clampVolume(v);
    backend_->setEffectsVolume(effectsVolume_);
}

} // namespace brio
