// The audio facade and the recording backend.
#include "brio/audio.h"

#include "brio/base.h"
#include "brio/director.h"
#include "core_internal.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace brio {

namespace {

constexpr const char* kTag = "audio";

float clampVolume(float v) {
    if (!(v >= 0)) return 0; // NaN too
    return std::min(v, 1.0f);
}

// With %g a level of 0.5 reads "0.5" and full volume reads "1", with no trailing zeros in the
// recorded events.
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
    // The cache lives as long as the process and has no lock, so calls must not overlap across
    // threads.
    static std::unordered_map<std::string, std::string> resolved;
    static uint64_t generation = 0;
    // The check comes before the lookup, so a path found under older search folders is never
    // returned after they change.
    if (generation != FileUtils::instance().searchGeneration()) {
        resolved.clear();
        generation = FileUtils::instance().searchGeneration();
    }
    auto it = resolved.find(name);
    if (it == resolved.end())
        it =
            resolved.emplace(name, name.empty() ? std::string() : FileUtils::instance().fullPath(name)).first;
    const std::string& path = it->second;
    // An empty result is cached like any other, so a missing file is not searched for on each play
    // either. The log key holds only the name: the same name missing first as music and then as an
    // effect warns once, with the wording of the first.
    if (path.empty())
        logOnce(std::string("audio missing ") + name, LogLevel::Warn, kTag,
                std::string("no file for ") + what + " '" + name + "'; playing nothing");
    return path;
}

} // namespace

// ---- sound headers ------------------------------------------------------------------------------

namespace {
// Built byte by byte, so neither the host's byte order nor the alignment of b matters: 44 AC 00 00
// (hex) gives 0xAC44, or 44100. Each byte is widened to unsigned first, because shifting a
// promoted int by 24 could run into the sign bit.
uint32_t le32(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
unsigned le16(const unsigned char* b) {
    return unsigned(b[0]) | unsigned(b[1]) << 8;
}
uint64_t le64(const unsigned char* b) {
    return uint64_t(le32(b)) | uint64_t(le32(b + 4)) << 32;
}

// Channels and rate, the bounds every sound keeps whatever its container.
bool inBounds(const SoundHeader& h, std::string& why) {
    if (h.channels < 1 || h.channels > 2) {
        why = "it has " + std::to_string(h.channels) + " channels (the game plays one or two)";
        return false;
    }
    // Tested before the length, so that seconds() is asked only once the rate is known to be in
    // range.
    if (h.rate < kMinSoundRate || h.rate > kMaxSoundRate) {
        why = "its rate of " + std::to_string(h.rate) + " Hz is outside " +
              std::to_string(kMinSoundRate / 1000) + " to " + std::to_string(kMaxSoundRate / 1000) + " kHz";
        return false;
    }
    if (h.seconds() > kMaxSoundSeconds) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "it lasts %.0f s, more than the %.0f s a sound may", h.seconds(),
                      kMaxSoundSeconds);
        why = buf;
        return false;
    }
    return true;
}
} // namespace

// Walks the chunks from offset 12 until the data chunk, taking the coding from the format chunk on
// the way, then checks the coding and counts the frames. On failure why says what is wrong and out
// may be partly filled, so use out only after true.
bool readWavHeader(const unsigned char* data, size_t size, SoundHeader& out, std::string& why) {
    out = SoundHeader{};
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        why = "it is no WAV file (the game plays WAV sounds)";
        return false;
    }
    bool haveFormat = false;
    unsigned blockAlign = 0;
    size_t at = 12;
    while (true) {
        // at never exceeds size (it is clamped at the end of the loop), so this unsigned
        // subtraction cannot wrap. Fewer than 8 bytes cannot hold a chunk's id and length, which
        // ends the search.
        if (size - at < 8) {
            why = haveFormat ? "it has no sound data" : "it has no format chunk";
            return false;
        }
        const unsigned char* id = data + at;
        const size_t left = size - at - 8;
        const size_t length = le32(data + at + 4);
        const unsigned char* body = data + at + 8;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            // The 16 bytes must be both declared and present before the fixed fields below are
            // read.
            if (length < 16 || length > left) {
                why = "its format chunk is cut short";
                return false;
            }
            out.format = int(le16(body));
            out.channels = int(le16(body + 2));
            // Capped before the conversion, so that a rate above the int range stays a large
            // positive number instead of turning negative.
            out.rate = int(le32(body + 4) > uint32_t(INT32_MAX) ? INT32_MAX : le32(body + 4));
            blockAlign = le16(body + 12);
            out.bits = int(le16(body + 14));
            if (out.format == 0xFFFE) { // the extensible form names its coding in a sub-format
                if (length < 40) {
                    why = "its extended format chunk is cut short";
                    return false;
                }
                // The sub-format identifier starts at byte 24 of the chunk and its first two bytes
                // are the ordinary coding number, so the checks below treat both forms alike.
                out.format = int(le16(body + 24));
            }
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!haveFormat) {
                why = "its sound data comes before its format";
                return false;
            }
            // Leaves at on the data chunk's header, where the frame count below reads its length.
            // The data length is not tested against the file here, so a recording cut short still
            // loads.
            break;
        }
        if (length > left) {
            why = "a chunk is cut short";
            return false;
        }
        // Chunks are padded to an even length and the pad byte is not counted in length: a 5-byte
        // chunk advances at by 8 + 5 + 1 = 14. If the last chunk lacks its pad byte, at would land
        // one past the end, hence the clamp.
        at += 8 + length + (length & 1);
        if (at > size) at = size;
    }
    const bool plain = out.format == 1 || out.format == 3 || out.format == 6 || out.format == 7;
    if (!plain) {
        why = "its coding " + std::to_string(out.format) + " is not plain PCM, float, A-law or mu-law";
        return false;
    }
    const bool bitsOk =
        (out.format == 1 && (out.bits == 8 || out.bits == 16 || out.bits == 24 || out.bits == 32)) ||
        (out.format == 3 && (out.bits == 32 || out.bits == 64)) || (out.format >= 6 && out.bits == 8);
    // Samples must be packed without padding: 16-bit stereo needs blocks of 2 * 2 = 4 bytes. Zero
    // channels with zero-byte blocks would pass this test.
    if (!bitsOk || blockAlign != unsigned(out.channels) * unsigned(out.bits / 8)) {
        why = "its format (" + std::to_string(out.channels) + " channels of " + std::to_string(out.bits) +
              " bits, blocks of " + std::to_string(blockAlign) + " bytes) is not one the game plays";
        return false;
    }
    // Must come before the division below: it rejects zero channels, the one case left in which
    // blockAlign can be 0. frames is still 0 here, so the length gets its real test in the second
    // call.
    if (!inBounds(out, why)) return false;
    // The data the file really holds: a length past its end counts what is there.
    const size_t declared = le32(data + at + 4), held = size - at - 8;
    // Whole frames only: with 1000 bytes declared, 402 held and 4-byte blocks, 402 / 4 gives 100
    // frames and the last 2 bytes are dropped.
    out.frames = uint64_t(std::min(declared, held) / blockAlign);
    return inBounds(out, why);
    return true;
}

bool readOggHeader(const unsigned char* data, size_t size, SoundHeader& out, std::string& why) {
    out = SoundHeader{};
    // The first page: its fixed header, its segment table, then the identification packet.
    constexpr size_t kPageHeader = 27;
    if (size < kPageHeader || std::memcmp(data, "OggS", 4) != 0) {
        why = "it is no Ogg file";
        return false;
    }
    // Byte 26 is the number of segments, and the table holds one byte for each, so a first page
    // with one segment has its packet at 27 + 1 = 28.
    const size_t body = kPageHeader + data[26];
    // The 16 bytes reach exactly to the end of the rate field, at offsets 12 to 15 of the packet.
    if (size < body + 16 || data[body] != 1 || std::memcmp(data + body + 1, "vorbis", 6) != 0) {
        why = "it is no Ogg Vorbis file (the game plays Vorbis)";
        return false;
    }
    out.format = SoundHeader::kVorbis;
    out.channels = data[body + 11];
    const uint32_t rate = le32(data + body + 12);
    out.rate = rate > uint32_t(INT32_MAX) ? INT32_MAX : int(rate);
    out.bits = 16; // what the decoder gives
    // The length: the granule position (sample frames so far) of the last page that has one.
    bool found = false;
    // Searches backwards, so the first usable page found is the last in the file. The size check
    // above guarantees at least 43 bytes, so size - 4 cannot wrap. The page at offset 0 is not
    // consulted.
    for (size_t at = size - 4; at > 0 && !found; --at) {
        // A match too close to the end to hold a full page header is skipped, which also keeps the
        // 8-byte read at offset 6 inside the data.
        if (std::memcmp(data + at, "OggS", 4) != 0 || size - at < kPageHeader) continue;
        const uint64_t granule = le64(data + at + 6);
        if (granule == ~uint64_t(0)) continue; // no packet ends on this page
        out.frames = granule;
        found = true;
    }
    if (!found) {
        why = "it has no page that says its length";
        return false;
    }
    return inBounds(out, why);
}

// Chooses by the first four bytes, not by a file name, so a sound with the wrong extension still
// reads correctly.
bool readSoundHeader(const unsigned char* data, size_t size, SoundHeader& out, std::string& why) {
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return readOggHeader(data, size, out, why);
    if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0) return readWavHeader(data, size, out, why);
    out = SoundHeader{};
    why = "it is neither a WAV nor an Ogg Vorbis file";
    return false;
}

// ---- RecordingAudio ---------------------------------------------------------------------------

namespace {
// The director's clock; 0 while there is no director (a recorder used during teardown does not
// bring one back to life).
double now() {
    const Director* d = detail::liveDirector();
    return d ? d->time() : 0;
}
} // namespace

// The path and loop flag are ignored, so music whose file is missing is recorded as playing just
// the same.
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
    // Only playing music can become paused; otherwise a later resume would start music that had
    // been stopped. The event is recorded either way, since it logs the call and not its outcome.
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
    // Read once, so the effect's record and its event carry the same time.
    double t = now();
    effects.push_back({id, name, loop, t, false});
    events.push_back({t, "effect play " + name + " #" + std::to_string(id)});
}

// Records are marked, not removed, so started() still counts them. An unknown id changes no record
// but still leaves an event.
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

// Counts every start, stopped or not: after two plays of a name and one stop, this gives 2 while
// playing() is still true.
int RecordingAudio::started(const std::string& name) const {
    return int(
        std::count_if(effects.begin(), effects.end(), [&](const EffectRecord& e) { return e.name == name; }));
}

// The recorder does not model a sound's length, so even an effect that does not loop counts as
// playing until a stop call marks it. Pausing does not change the answer.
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
    // After end() the old backend has already been shut down, so it is not shut down a second
    // time.
    if (backend_ && !ended_) backend_->shutdown();
    // Passing null brings back the recorder, so the other methods can use backend_ without a null
    // check.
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

// Undoes end() when something is next played. The volumes return to full, so levels set before
// end() must be set again. nextId_ keeps counting, so an id from before end() does not soon name a
// new effect.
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
    // Only the play calls wake an ended backend; stop, pause, resume and volume calls do nothing
    // until then.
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
    // The clamped value is both kept and sent, so facade and backend agree: 1.7 becomes 1, and a
    // negative level or NaN becomes 0.
    musicVolume_ = clampVolume(v);
    backend_->setMusicVolume(musicVolume_);
}

void Audio::releaseUnused() {
    if (!ended_ && backend_) backend_->releaseUnused();
}

unsigned Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // The id is taken before the file is resolved, so a missing sound still gets a nonzero id that
    // can be passed to stopEffect().
    unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1; // after 2^32 effects; 0 stays "no effect"
    wake();
    std::string path = resolve(file, "sound effect");
    backend_->playEffect(id, file, path, loop, pitch, pan, gain);
    return id;
}

void Audio::stopEffect(unsigned id) {
    // 0 is the "no effect" id, so a caller may pass a handle it never filled.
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
