/*
 * Tests the sound facade through a backend that records what it is told, then checks the WAV and
 * Ogg header readers on byte images built in memory. In the facade tests a call goes to the Audio
 * singleton, which assigns an id, looks up the file and hands the request to the recorder, and the
 * test then compares both sides. The singleton, the search paths and the log settings are shared
 * by the whole process, so the fixture installs them before each test and puts them back
 * afterwards. The header tests need none of that: small builders emit the bytes, and tables pair
 * each input with a fragment of the expected refusal.
 */
#include "brio/audio.h"
#include "brio/base.h"
#include "brio/director.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using brio::Audio;
using brio::MusicState;
using brio::RecordingAudio;

namespace {

// Process-wide, so SetUp sets it back to zero for each test.
int g_audioLogs = 0;
// Filtering on the tag keeps messages from other parts of the engine, such as file lookup, out of
// the count.
void countAudioLogs(brio::LogLevel, std::string_view tag, std::string_view) {
    if (tag == "audio") ++g_audioLogs;
}

// Records like the test recorder and also keeps the paths the facade resolved.
class PathRecorder : public RecordingAudio {
  public:
    // One entry per play call, in call order; an empty string stands for a name with no file
    // behind it.
    std::vector<std::string> effectPaths, musicPaths;
    void playEffect(unsigned id, const std::string& name, const std::string& path, bool loop, float pitch,
                    float pan, float gain) override {
        // The base call has to stay: the tests read effects, started() and playing() from the base
        // recorder as well as these paths.
        effectPaths.push_back(path);
        RecordingAudio::playEffect(id, name, path, loop, pitch, pan, gain);
    }
    // Counts only, so a test can tell one reopening from several.
    void reopen() override { ++reopened; }
    int reopened = 0;
    void playMusic(const std::string& name, const std::string& path, bool loop) override {
        musicPaths.push_back(path);
        RecordingAudio::playMusic(name, path, loop);
    }
};

// Gives each test a fresh recorder and a temporary folder with three known files, and restores the
// process-wide settings afterwards.
class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("brio-audio-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // The recorder decodes nothing, so the names only have to resolve; four bytes will do,
        // even for the .ogg file.
        for (const char* f : {"tap.wav", "brush.wav", "music.ogg"})
            std::ofstream(dir_ / f) << "RIFF";
        brio::FileUtils::instance().setSearchPaths({dir_.string()});
        auto rec = std::make_unique<PathRecorder>();
        // The raw pointer is taken before the move, because rec is null once the facade owns the
        // recorder.
        rec_ = rec.get();
        Audio::instance().setBackend(std::move(rec));
        g_audioLogs = 0;
        // Messages that are logged once would otherwise stay silent if the same name had been
        // reported earlier in this process, and the count would depend on test order.
        brio::resetLogOnce();
        brio::setLogQuiet(true);
        brio::setLogSink(countAudioLogs);
    }
    void TearDown() override {
        // The facade gives up its recorder here, so rec_ must not be used from this point on.
        Audio::instance().setBackend(nullptr);
        brio::FileUtils::instance().setSearchPaths({});
        brio::setLogSink(nullptr);
        brio::setLogQuiet(false);
        fs::remove_all(dir_);
    }
    Audio& audio() { return Audio::instance(); }
    fs::path dir_;
    // Not owned: it points into the backend held by the facade and is valid from SetUp until
    // TearDown replaces that backend.
    PathRecorder* rec_ = nullptr;
};

// Even rounds ask for the missing file and odd ones for tap.wav, 25 of each. A set of 50 ids
// therefore shows that failed lookups also use up an id of their own.
TEST_F(AudioTest, EffectIdsAreDistinctAndNeverZero) {
    std::set<unsigned> ids;
    for (int i = 0; i < 50; ++i)
        ids.insert(audio().playEffect(i % 2 ? "tap.wav" : "missing.wav"));
    EXPECT_EQ(ids.size(), 50u);
    EXPECT_EQ(ids.count(0), 0u);
    ASSERT_EQ(rec_->effects.size(), 50u);
    for (const auto& e : rec_->effects)
        EXPECT_TRUE(ids.count(e.id)) << "the backend sees the id the game got";
}

TEST_F(AudioTest, PlayingMeansStartedAndNotStoppedSince) {
    unsigned first = audio().playEffect("brush.wav", true);
    unsigned second = audio().playEffect("brush.wav");
    audio().playEffect("tap.wav");
    EXPECT_TRUE(rec_->playing("brush.wav"));
    EXPECT_EQ(rec_->started("brush.wav"), 2);
    EXPECT_FALSE(rec_->playing("never.wav"));

    audio().stopEffect(first);
    EXPECT_TRUE(rec_->playing("brush.wav")) << "the second one still plays";
    audio().stopEffect(second);
    EXPECT_FALSE(rec_->playing("brush.wav"));
    EXPECT_TRUE(rec_->playing("tap.wav")) << "stopping by id touches only that effect";

    audio().stopEffect(0); // the game's "no effect yet"
    EXPECT_TRUE(rec_->playing("tap.wav"));

    // Both earlier brushes are stopped by now, so this third one gives stopAllEffects a brush as
    // well as the tap to silence.
    audio().playEffect("brush.wav");
    audio().stopAllEffects();
    EXPECT_FALSE(rec_->playing("tap.wav"));
    EXPECT_FALSE(rec_->playing("brush.wav"));
    EXPECT_EQ(rec_->started("brush.wav"), 3) << "stopping does not forget what was started";
    // Entries stay in start order even after being stopped, so index 0 is still the looping brush
    // and index 1 the one played without a loop.
    EXPECT_TRUE(rec_->effects[0].loop);
    EXPECT_FALSE(rec_->effects[1].loop);
}

// The id, the start count and the playing state follow the request, not the file, so game logic
// behaves the same when a sound is absent.
TEST_F(AudioTest, AMissingFilePlaysNothingButKeepsTheBookkeeping) {
    unsigned id = audio().playEffect("gone.mp3");
    audio().playEffect("gone.mp3");
    audio().playEffect("tap.wav");
    EXPECT_NE(id, 0u);
    ASSERT_EQ(rec_->effectPaths.size(), 3u);
    EXPECT_EQ(rec_->effectPaths[0], "") << "the backend is told there is no file";
    EXPECT_EQ(rec_->effectPaths[2], (dir_ / "tap.wav").string());
    EXPECT_EQ(rec_->started("gone.mp3"), 2);
    EXPECT_TRUE(rec_->playing("gone.mp3"));
    EXPECT_EQ(g_audioLogs, 1) << "a missing sound is logged once, not every time";

    audio().playBackgroundMusic("music.mp3"); // served by music.ogg
    ASSERT_EQ(rec_->musicPaths.size(), 1u);
    EXPECT_EQ(rec_->musicPaths[0], (dir_ / "music.ogg").string());
}

TEST_F(AudioTest, MusicStateFollowsPlayPauseResumeStop) {
    // A pointer to member lets the table hold the calls without arguments; playing takes a name,
    // so it is done before the loop.
    struct Step {
        void (Audio::*call)();
        MusicState after;
    };
    EXPECT_EQ(audio().musicState(), MusicState::Stopped);
    audio().pauseBackgroundMusic();
    EXPECT_EQ(audio().musicState(), MusicState::Stopped) << "nothing to pause";
    audio().playBackgroundMusic("music.mp3", true);
    EXPECT_EQ(audio().musicState(), MusicState::Playing);
    EXPECT_EQ(rec_->musicName, "music.mp3");
    // The steps build on each other, so their order matters: each starts in the state the one
    // before left. The repeated pause shows that pausing twice changes nothing, and the last
    // resume that stopped music does not start again.
    const Step steps[] = {
        {&Audio::resumeBackgroundMusic, MusicState::Playing},
        {&Audio::pauseBackgroundMusic, MusicState::Paused},
        {&Audio::pauseBackgroundMusic, MusicState::Paused},
        {&Audio::resumeBackgroundMusic, MusicState::Playing},
        {&Audio::stopBackgroundMusic, MusicState::Stopped},
        {&Audio::resumeBackgroundMusic, MusicState::Stopped},
    };
    for (const Step& s : steps) {
        (audio().*s.call)();
        EXPECT_EQ(audio().musicState(), s.after);
        EXPECT_EQ(rec_->musicState, s.after) << "the recorder agrees with the facade";
    }
}

TEST_F(AudioTest, VolumesAreKeptClampedAndPassedOn) {
    // A value just above zero has to arrive exactly as given, neither rounded to zero nor raised,
    // hence the exact comparisons below.
    audio().setBackgroundMusicVolume(1.17549435e-38f);
    audio().setEffectsVolume(0.5f);
    EXPECT_EQ(audio().backgroundMusicVolume(), 1.17549435e-38f);
    EXPECT_EQ(rec_->musicVolume, 1.17549435e-38f);
    EXPECT_EQ(audio().effectsVolume(), 0.5f);
    EXPECT_EQ(rec_->effectsVolume, 0.5f);
    // Out of range on both sides: 3 comes back as 1 and -1 as 0.
    audio().setBackgroundMusicVolume(3);
    audio().setEffectsVolume(-1);
    EXPECT_EQ(audio().backgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio().effectsVolume(), 0.0f);
}

TEST_F(AudioTest, EventsCarryTheDirectorsTime) {
    auto& director = brio::Director::instance();
    // Some frames run first so that a time stamp left at zero would not match by accident.
    for (int i = 0; i < 30; ++i)
        director.mainLoop(1 / 60.f, false);
    // No frame runs after this, so every event below must carry exactly this value.
    const double t = director.time();
    audio().playBackgroundMusic("music.mp3");
    unsigned id = audio().playEffect("tap.wav");
    audio().pauseAllEffects();
    EXPECT_TRUE(rec_->effectsPaused);
    audio().resumeAllEffects();
    EXPECT_FALSE(rec_->effectsPaused);
    audio().stopEffect(id);
    ASSERT_EQ(rec_->effects.size(), 1u);
    EXPECT_EQ(rec_->effects[0].time, t);
    // Music play, effect play, pause, resume and effect stop make five, which puts the stop at
    // index 4.
    ASSERT_EQ(rec_->events.size(), 5u);
    for (const auto& e : rec_->events)
        EXPECT_EQ(e.time, t) << e.what;
    EXPECT_EQ(rec_->events[0].what, "music play music.mp3");
    EXPECT_EQ(rec_->events[1].what, "effect play tap.wav #" + std::to_string(id));
    EXPECT_EQ(rec_->events[4].what, "effect stop #" + std::to_string(id));
}

// Ending the audio (the application object going away) silences everything; a new application
// object in the same process plays again, and its first sound reopens the device.
TEST_F(AudioTest, AfterEndOnlyANewSoundReopensTheBackend) {
    audio().playBackgroundMusic("music.mp3");
    audio().setEffectsVolume(0.2f);
    audio().end();
    EXPECT_EQ(audio().musicState(), MusicState::Stopped);
    // Counted after end(), so whatever ending itself records does not matter; the four calls that
    // follow must add nothing.
    const size_t events = rec_->events.size();
    audio().setEffectsVolume(0.1f);
    audio().stopAllEffects();
    audio().pauseBackgroundMusic();
    audio().stopEffect(3);
    EXPECT_EQ(rec_->events.size(), events);
    EXPECT_EQ(rec_->reopened, 0);

    EXPECT_NE(audio().playEffect("tap.wav"), 0u);
    EXPECT_EQ(rec_->reopened, 1);
    EXPECT_EQ(rec_->started("tap.wav"), 1);
    // Neither the 0.2 set before the end nor the 0.1 set after it survives; the reopened audio
    // starts at full volume.
    EXPECT_FLOAT_EQ(audio().effectsVolume(), 1.0f);
    audio().playBackgroundMusic("music.mp3");
    // The effect has already reopened the device, so the music finds it open and the count stays
    // at 1.
    EXPECT_EQ(rec_->reopened, 1);
    EXPECT_EQ(audio().musicState(), MusicState::Playing);
}

} // namespace

// A sound's file is looked up once: played again, the name is not searched for again; new search
// paths are searched anew, so a folder that now serves the name (or no longer does) is seen.
TEST_F(AudioTest, ASoundsFileIsFoundOnceUntilTheFoldersChange) {
    // The miss is remembered too: late.wav appears right after this, yet the second play still
    // gets an empty path.
    audio().playEffect("late.mp3");
    std::ofstream(dir_ / "late.wav") << "RIFF";
    audio().playEffect("late.mp3");
    audio().playEffect("tap.mp3");
    std::ofstream(dir_ / "tap.ogg") << "OggS"; // .ogg comes before .wav for an .mp3 name
    audio().playEffect("tap.mp3");
    // The same folder is set again; the call alone drops the remembered results, even though the
    // list has not changed.
    brio::FileUtils::instance().setSearchPaths({dir_.string()});
    audio().playEffect("late.mp3");
    audio().playEffect("tap.mp3");
    // Entries follow the six plays: late twice without a file, tap twice from the .wav, then both
    // names looked up afresh.
    const std::vector<std::string> expected = {"",
                                               "",
                                               (dir_ / "tap.wav").string(),
                                               (dir_ / "tap.wav").string(),
                                               (dir_ / "late.wav").string(),
                                               (dir_ / "tap.ogg").string()};
    EXPECT_EQ(rec_->effectPaths, expected);
}

namespace {
// A WAV file's bytes: the header's fields as given, then `dataBytes` bytes of silence (the data
// chunk may declare more than it holds).
struct Wav {
    // The defaults give 22050 * 1 * 16 / 8 = 44100 bytes a second, so 4410 data bytes last a tenth
    // of a second.
    unsigned format = 1, channels = 1, rate = 22050, bits = 16;
    unsigned blockAlign = 0;                 // 0: channels * bits / 8
    uint32_t dataBytes = 4410, declared = 0; // declared 0: dataBytes
    bool dataFirst = false;
    std::vector<unsigned char> bytes() const {
        std::vector<unsigned char> b;
        // Writes the low n bytes of v, lowest first, as RIFF wants: 22050 is 0x5622 and becomes 22
        // 56 00 00 for n = 4. n must not exceed 4, since shifting a 32-bit value by 32 is
        // undefined.
        auto put = [&](uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                b.push_back((unsigned char)(v >> (8 * i)));
        };
        // Copies exactly four characters without the ending zero; that is why "fmt " needs its
        // space.
        auto tag = [&](const char* t) {
            for (int i = 0; i < 4; ++i)
                b.push_back((unsigned char)t[i]);
        };
        auto fmt = [&] {
            tag("fmt ");
            put(16, 4);
            put(format, 2);
            put(channels, 2);
            put(rate, 4);
            put(rate * channels * bits / 8, 4);
            // A nonzero blockAlign replaces the computed size, which lets a case state one that
            // contradicts its channels and bits. Stereo with 32 bits computes to 2 * 32 / 8 = 8.
            put(blockAlign ? blockAlign : channels * bits / 8, 2);
            put(bits, 2);
        };
        auto data = [&] {
            tag("data");
            put(declared ? declared : dataBytes, 4);
            // The bytes really held follow dataBytes, whatever size was declared just above.
            b.resize(b.size() + dataBytes, 0);
        };
        tag("RIFF");
        // The RIFF size is left at zero; the accepted cases show that the reader does not depend
        // on it.
        put(0, 4);
        tag("WAVE");
        if (dataFirst) {
            data();
            fmt();
        } else {
            fmt();
            data();
        }
        return b;
    }
};
} // namespace

// A sound is judged by its header before anything is decoded: a small file that states a rate of
// 1 Hz once became a 352 MB buffer, since everything is converted to the device's 44.1 kHz.
TEST(WavHeader, RateFormatAndLengthAreBoundedBeforeDecoding) {
    struct Case {
        const char* what;
        Wav wav;
        const char* refusal; // nullptr: accepted
    };
    // Starts from the valid default and applies one change, so a refusal can be traced to the
    // fields the case names.
    auto with = [](auto change) {
        Wav w;
        change(w);
        return w;
    };
    // Lengths come from the data: 8000 * 181 bytes at 8000 bytes a second make 181 s, which is
    // refused. The hour-long case declares 158760000 bytes but holds 4410, and is accepted because
    // only the held bytes count.
    const Case cases[] = {
        {"a tenth of a second of 22 kHz mono", Wav{}, nullptr},
        {"stereo float at 96 kHz",
         with([](Wav& w) { w.format = 3, w.channels = 2, w.rate = 96000, w.bits = 32; }), nullptr},
        {"a rate of 1 Hz", with([](Wav& w) { w.rate = 1; }), "rate of 1 Hz"},
        {"a rate of 7999 Hz", with([](Wav& w) { w.rate = 7999; }), "rate of 7999 Hz"},
        {"a rate of 192 kHz", with([](Wav& w) { w.rate = 192000; }), "rate of 192000 Hz"},
        {"three minutes and a second",
         with([](Wav& w) { w.rate = 8000, w.bits = 8, w.dataBytes = 8000 * 181; }), "lasts 181 s"},
        {"an hour declared, a tenth of a second held", with([](Wav& w) { w.declared = 22050u * 2 * 3600; }),
         nullptr},
        {"compressed (MS ADPCM)", with([](Wav& w) { w.format = 2, w.bits = 4; }), "coding 2"},
        {"three channels", with([](Wav& w) { w.channels = 3; }), "3 channels"},
        {"blocks that do not match", with([](Wav& w) { w.blockAlign = 7; }), "blocks of 7 bytes"},
        {"data before its format", with([](Wav& w) { w.dataFirst = true; }), "before its format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = c.wav.bytes();
        brio::SoundHeader h;
        std::string why;
        const bool ok = brio::readWavHeader(bytes.data(), bytes.size(), h, why);
        EXPECT_EQ(ok, c.refusal == nullptr) << why;
        if (c.refusal)
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        else
            EXPECT_LE(h.seconds(), brio::kMaxSoundSeconds);
    }
    // Cut short anywhere in the header: refused, never read past the end.
    const auto whole = Wav{}.bytes();
    // 12 bytes of RIFF and WAVE, 24 of format chunk and 8 of data chunk header make 44, so each n
    // here ends inside the header.
    for (size_t n = 0; n < 44; ++n) {
        brio::SoundHeader h;
        std::string why;
        EXPECT_FALSE(brio::readWavHeader(whole.data(), n, h, why)) << n;
    }
}

namespace {
// An Ogg Vorbis file's pages as far as its header goes: the identification page, then a page that
// says how many sample frames have passed (granule -1: none ends on it).
std::vector<unsigned char> ogg(const char* codec, int channels, uint32_t rate,
                               std::vector<uint64_t> granules) {
    std::vector<unsigned char> b;
    // Appends one page: 27 header bytes, a table with a single segment length, then the packet.
    // One length byte can only describe a packet shorter than 255 bytes; those built here have 30
    // and 40.
    auto page = [&](uint64_t granule, const std::vector<unsigned char>& packet) {
        for (char c : std::string("OggS"))
            b.push_back((unsigned char)c);
        b.push_back(0);
        b.push_back(0);
        // The granule takes eight bytes, lowest first; it is 64 bits wide, so the largest shift,
        // 56, is still defined.
        for (int i = 0; i < 8; ++i)
            b.push_back((unsigned char)(granule >> (8 * i)));
        b.resize(b.size() + 12, 0); // serial, sequence, check sum
        b.push_back(1);
        b.push_back((unsigned char)packet.size());
        b.insert(b.end(), packet.begin(), packet.end());
    };
    std::vector<unsigned char> id = {1};
    for (const char* c = codec; *c; ++c)
        id.push_back((unsigned char)*c);
    // The type byte and "vorbis" fill seven bytes exactly. A shorter name such as "Opus" is
    // padded, so channels and rate stay at the same offsets and only the name differs.
    id.resize(7, 0);
    id.insert(id.end(), {0, 0, 0, 0, (unsigned char)channels});
    for (int i = 0; i < 4; ++i)
        id.push_back((unsigned char)(rate >> (8 * i)));
    // The fields after the rate stay zero; 30 bytes is the full length of a Vorbis identification
    // packet.
    id.resize(30, 0);
    page(0, id);
    for (uint64_t g : granules)
        page(g, std::vector<unsigned char>(40, 7));
    return b;
}
} // namespace

TEST(OggHeader, RateChannelsAndLengthFromItsPages) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* refusal; // nullptr: accepted
    };
    // All bits set is -1 when read as signed, the granule of a page on which no packet ends.
    const uint64_t none = ~uint64_t(0);
    // Length is the last usable granule divided by the rate: 88200 / 44100 gives 2 s, and 26460000
    // / 44100 gives the refused 600 s. A final page without a granule falls back to the one before
    // it; with no usable granule at all the file is refused.
    const Case cases[] = {
        {"two seconds of 44.1 kHz stereo", ogg("vorbis", 2, 44100, {44100, 88200}), nullptr},
        {"the last page says nothing, the one before does", ogg("vorbis", 1, 22050, {22050, none}), nullptr},
        {"a rate of 1 Hz", ogg("vorbis", 1, 1, {10}), "rate of 1 Hz"},
        {"ten minutes", ogg("vorbis", 2, 44100, {44100ull * 600}), "lasts 600 s"},
        {"six channels", ogg("vorbis", 6, 44100, {100}), "6 channels"},
        {"no page with a length", ogg("vorbis", 2, 44100, {none}), "says its length"},
        {"Opus, not Vorbis", ogg("Opus", 2, 48000, {480}), "no Ogg Vorbis file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        brio::SoundHeader h;
        std::string why;
        const bool ok = brio::readSoundHeader(c.bytes.data(), c.bytes.size(), h, why);
        EXPECT_EQ(ok, c.refusal == nullptr) << why;
        if (c.refusal) {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        } else {
            EXPECT_EQ(h.format, brio::SoundHeader::kVorbis);
        }
    }
    // The identification page is 28 + 30 = 58 bytes long, so these cuts end within it or at most
    // one byte into the next page, before any length can be read.
    for (size_t n = 0; n < 60; ++n) {
        const auto whole = ogg("vorbis", 2, 44100, {44100});
        brio::SoundHeader h;
        std::string why;
        EXPECT_FALSE(brio::readSoundHeader(whole.data(), n, h, why)) << n;
    }
    const std::string mp3 = "ID3\x03\x00\x00\x00\x00\x00\x00\xFF\xFB\x90\x44";
    brio::SoundHeader h;
    std::string why;
    EXPECT_FALSE(
        brio::readSoundHeader(reinterpret_cast<const unsigned char*>(mp3.data()), mp3.size(), h, why));
    EXPECT_NE(why.find("neither a WAV nor an Ogg Vorbis"), std::string::npos);
}
