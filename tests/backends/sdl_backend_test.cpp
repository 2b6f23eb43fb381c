// The desktop backend: input routing, the window (on SDL's offscreen driver) and its SDL_mixer
// audio (on SDL's dummy audio driver).
#include "brio/brio.h"
#include "brio_headless/headless_platform.h"
#include "brio_sdl/audio.h"
#include "brio_sdl/image_codec.h"
#include "brio_sdl/input.h"
#include "brio_sdl/platform.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// gcc says so with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define BRIO_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRIO_TEST_LSAN 1
#endif
#endif
#ifdef BRIO_TEST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

using namespace brio;
using Phase = EventDispatcher::Phase;

namespace {

// A scene that writes what reached it into `game`, one line a callback: "began 10,20", ...
Ptr<Scene> journalingScene(std::vector<std::string>& game) {
    Ptr<Scene> scene = Scene::create();
    Ptr<TouchListener> t = TouchListener::create();
    auto at = [](Touch* touch) {
        return std::to_string(int(touch->locationInView.x)) + "," +
               std::to_string(int(touch->locationInView.y));
    };
    t->onBegan = [&game, at](Touch* touch, Event*) {
        game.push_back("began " + at(touch));
        return true;
    };
    t->onMoved = [&game, at](Touch* touch, Event*) { game.push_back("moved " + at(touch)); };
    t->onEnded = [&game, at](Touch* touch, Event*) { game.push_back("ended " + at(touch)); };
    t->onCancelled = [&game, at](Touch* touch, Event*) { game.push_back("cancelled " + at(touch)); };
    Director::instance().events().addListener(t, scene);
    Ptr<KeyListener> k = KeyListener::create();
    k->onPressed = [&game](KeyCode c, Event*) { game.push_back("press " + std::to_string(int(c))); };
    k->onReleased = [&game](KeyCode c, Event*) { game.push_back("release " + std::to_string(int(c))); };
    Director::instance().events().addListener(k, scene);
    return scene;
}

// What the game saw, one line a callback.
class InputRouting : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessPlatform::Options o;
        o.width = 100;
        o.height = 50;
        platform_ = std::make_unique<HeadlessPlatform>(o);
        Director::instance().runWithScene(journalingScene(game_));
        platform_->step(1);
        router_.setWindowSize({100, 50}, {100, 50});
    }
    void TearDown() override { platform_.reset(); }

    std::unique_ptr<HeadlessPlatform> platform_;
    InputRouter router_;
    std::vector<std::string> game_;
};

TEST_F(InputRouting, MouseIsOneFingerWhileTheButtonIsHeld) {
    router_.mouseMove({5, 5}); // hovering is no touch
    router_.mouseUp({5, 5});   // nor a release without a press
    router_.mouseDown({10, 20});
    router_.mouseMove({12, 22});
    router_.mouseUp({14, 24});
    router_.mouseMove({30, 30});
    EXPECT_EQ(game_, (std::vector<std::string>{"began 10,20", "moved 12,22", "ended 14,24"}));
    EXPECT_FALSE(router_.fingerDown());
}

TEST_F(InputRouting, ResizedWindowPointsAreScaledToFramePixels) {
    router_.setWindowSize({200, 150}, {100, 50});
    router_.mouseDown({200, 150});
    router_.mouseUp({50, 30});
    EXPECT_EQ(game_, (std::vector<std::string>{"began 100,50", "ended 25,10"}));
}

TEST_F(InputRouting, LostMouseCancelsTheHeldFingerAtItsLastPlace) {
    router_.cancelTouch(); // nothing held: nothing to cancel
    router_.mouseDown({10, 10});
    router_.mouseMove({20, 10});
    router_.cancelTouch();
    router_.mouseUp({20, 10});
    EXPECT_EQ(game_, (std::vector<std::string>{"began 10,10", "moved 20,10", "cancelled 20,10"}));
}

TEST_F(InputRouting, HostFilterKeepsTheTouchesItTakes) {
    std::vector<std::string> host;
    // The host takes touches that begin in its banner along the top 10 pixels.
    router_.touchFilter = [&](Phase phase, Vec2 p) {
        host.push_back(std::to_string(int(phase)) + "@" + std::to_string(int(p.y)));
        return phase == Phase::Began && p.y < 10;
    };
    router_.mouseDown({50, 5});
    router_.mouseMove({50, 30}); // dragged out of the banner: still the host's
    router_.mouseUp({50, 30});
    EXPECT_TRUE(game_.empty());
    EXPECT_EQ(host, (std::vector<std::string>{"0@5", "1@30", "2@30"}));
    host.clear();
    router_.mouseDown({50, 30});
    router_.mouseMove({50, 5}); // the game's touch stays the game's
    router_.mouseUp({50, 5});
    EXPECT_EQ(host, (std::vector<std::string>{"0@30"}));
    EXPECT_EQ(game_, (std::vector<std::string>{"began 50,30", "moved 50,5", "ended 50,5"}));
}

TEST_F(InputRouting, HostFilterSeesKeysFirst) {
    router_.keyFilter = [](KeyCode k, bool) { return k == KeyCode::Back; };
    router_.key(KeyCode::Back, true);
    router_.key(KeyCode::Back, false);
    router_.key(KeyCode::F3, true);
    router_.key(KeyCode::Unknown, true);
    EXPECT_EQ(game_, (std::vector<std::string>{"press " + std::to_string(int(KeyCode::F3))}));
}

// SDL's keycode of a key that types a character is that character; the others are their scancode
// with bit 30 set.
TEST(SdlKeys, EscapeBackspaceAndThePhonesBackButtonAreAllTheBackKey) {
    constexpr int32_t kByScancode = 1 << 30;
    struct Case {
        const char* what;
        int32_t sdl;
        KeyCode key;
    };
    const Case cases[] = {
        {"Escape", '\x1B', KeyCode::Back},
        {"Backspace", '\b', KeyCode::Back},
        {"AC Back", kByScancode | 270, KeyCode::Back},
        {"F3", kByScancode | 60, KeyCode::F3},
        {"Return", '\r', KeyCode::Enter},
        {"Space", ' ', KeyCode::Space},
        {"a letter", 'b', KeyCode::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyForSdlKeycode(c.sdl), c.key) << c.what;
}

// PNG out and back in with no video subsystem (the renderer-off runs decode their art this way):
// the same size and the same straight-alpha bytes, half-transparent colours included.
TEST(SdlImageCodec, PngRoundTripKeepsStraightAlpha) {
    HeadlessPlatform platform; // renderer off
    const auto dir = std::filesystem::temp_directory_path() / ("brio-codec-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Image img;
    img.width = 7;
    img.height = 3;
    img.pixels.resize(7 * 3 * 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            img.set(x, y, {uint8_t(x * 36), uint8_t(y * 120), 200, uint8_t(x * 40 + 10)});
    const std::string path = (dir / "round.png").string();
    SdlImageCodec codec;
    ASSERT_TRUE(codec.savePng(path, img));
    Image back;
    ASSERT_TRUE(codec.load(path, back));
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, img.pixels);

    // Failures leave the output alone and say so.
    const std::string damaged = (dir / "damaged.png").string();
    FILE* f = std::fopen(damaged.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("\x89PNG not really", f);
    std::fclose(f);
    for (const std::string& bad : {damaged, (dir / "missing.png").string()}) {
        Image out = img;
        EXPECT_FALSE(codec.load(bad, out)) << bad;
        EXPECT_EQ(out.pixels, img.pixels) << bad;
    }
    EXPECT_FALSE(codec.savePng((dir / "empty.png").string(), Image{}));
    EXPECT_FALSE(codec.savePng((dir / "no-such-dir" / "x.png").string(), img));
    std::filesystem::remove_all(dir);
}

// A PNG states its size before its pixels, and decoding allocates that size first: a file that
// states more than an image may have is refused before that, the limit itself is not.
TEST(SdlImageCodec, RefusesAPngOfMoreThanTheLargestSide) {
    HeadlessPlatform platform; // renderer off
    const auto dir =
        std::filesystem::temp_directory_path() / ("brio-codec-max-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SdlImageCodec codec;
    struct Case {
        int width, height;
        bool loads;
    };
    const Case cases[] = {
        {SdlImageCodec::kMaxSide, 2, true},
        {SdlImageCodec::kMaxSide + 1, 2, false},
        {2, SdlImageCodec::kMaxSide + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Image img;
        img.width = c.width;
        img.height = c.height;
        img.pixels.assign(size_t(c.width) * c.height * 4, 200);
        const std::string path =
            (dir / (std::to_string(c.width) + "x" + std::to_string(c.height) + ".png")).string();
        ASSERT_TRUE(codec.savePng(path, img));
        Image back;
        EXPECT_EQ(codec.load(path, back), c.loads);
        EXPECT_EQ(back.valid(), c.loads);
        if (c.loads) {
            EXPECT_EQ(back.width, c.width);
        }
    }
    std::filesystem::remove_all(dir);
}

// The image library decodes by content, whatever the name says, and only a PNG's stated size is
// checked before decoding: anything else under a ".png" name is refused unread, the small BMP as
// well as the header that claims 30000x30000 pixels (3.4 GB once decoded). So is a PNG whose
// chunks are not whole and sound up to its end.
TEST(SdlImageCodec, RefusesEveryFormatButPngWhateverTheName) {
    HeadlessPlatform platform; // renderer off
    const auto dir =
        std::filesystem::temp_directory_path() / ("brio-codec-kind-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto le = [](std::vector<uint8_t>& b, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    auto bmp = [&](uint32_t w, uint32_t h, size_t pixelBytes) {
        std::vector<uint8_t> b = {'B', 'M'};
        le(b, uint32_t(54 + pixelBytes), 4);
        le(b, 0, 4);
        le(b, 54, 4);
        le(b, 40, 4);
        le(b, w, 4);
        le(b, h, 4);
        le(b, 1, 2);
        le(b, 32, 2);
        le(b, 0, 4);
        le(b, uint32_t(pixelBytes), 4);
        le(b, 2835, 4);
        le(b, 2835, 4);
        le(b, 0, 4);
        le(b, 0, 4);
        b.resize(54 + pixelBytes, 0x7f);
        return b;
    };
    // A PNG of chunks; a chunk's length may claim more than follows (`claimed`), its CRC may be off.
    struct Chunk {
        const char* type;
        std::vector<uint8_t> data;
        uint32_t claimed = 0;
        bool goodCrc = true;
    };
    auto png = [](std::vector<Chunk> chunks) {
        std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        auto be = [&](uint32_t v) {
            for (int i = 3; i >= 0; --i)
                b.push_back(uint8_t(v >> (8 * i)));
        };
        for (const Chunk& c : chunks) {
            be(c.claimed ? c.claimed : uint32_t(c.data.size()));
            std::vector<uint8_t> typed(c.type, c.type + 4);
            typed.insert(typed.end(), c.data.begin(), c.data.end());
            b.insert(b.end(), typed.begin(), typed.end());
            be(brio::crc32(typed.data(), typed.size()) ^ (c.goodCrc ? 0u : 1u));
        }
        return b;
    };
    const std::vector<uint8_t> header2x2 = {0, 0, 0, 2, 0, 0, 0, 2, 8, 6, 0, 0, 0};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        // The decoder reads past the end of a file as if its last bytes came again: a chunk cut
        // short (a colour chunk claiming 65286 bytes, with a bad check sum) looped for ever.
        {"a PNG whose chunk runs past its end",
         png({{"IHDR", header2x2}, {"bKGD", std::vector<uint8_t>(800, 7), 65286, false}})},
        {"a PNG with a damaged chunk", png({{"IHDR", header2x2}, {"bKGD", {0, 1, 0, 2, 0, 3}, 0, false}})},
        {"a PNG without its end", png({{"IHDR", header2x2}})},
        {"a BMP header claiming 30000x30000", bmp(30000, 30000, 16)},
        {"a whole 2x2 BMP", bmp(2, 2, 16)},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"an empty file", {}},
    };
    SdlImageCodec codec;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (dir / "LoadingScreen.png").string();
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!c.bytes.empty()) std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        Image out;
        EXPECT_FALSE(codec.load(path, out));
        EXPECT_FALSE(out.valid());
    }
    std::filesystem::remove_all(dir);
}

// A damaged image in the user's folder would leave its sprite without a size (and a button
// without a size can never be tapped): the next folder's image of that name is used instead,
// logged once. An image damaged everywhere is still missing.
TEST(TextureCache, ADamagedImageFallsBackToTheNextFolderWithThatName) {
    HeadlessPlatform platform; // renderer off: textures carry their sizes
    const auto dir = std::filesystem::temp_directory_path() / ("brio-fallback-" + std::to_string(::getpid()));
    const auto user = dir / "user", pack = dir / "pack";
    std::filesystem::create_directories(user);
    std::filesystem::create_directories(pack);
    SdlImageCodec codec;
    Image img;
    img.width = 40;
    img.height = 30;
    img.pixels.assign(40 * 30 * 4, 255);
    auto damage = [](const std::filesystem::path& p) {
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fputs("\x89PNG\r\n\x1a\n damaged", f);
        std::fclose(f);
    };
    ASSERT_TRUE(codec.savePng((pack / "Button.png").string(), img));
    damage(user / "Button.png");
    damage(user / "Broken.png");
    damage(pack / "Broken.png");

    std::vector<std::string> lines;
    static std::vector<std::string>* sink;
    sink = &lines;
    setLogQuiet(true);
    setLogSink([](LogLevel, std::string_view tag, std::string_view m) {
        if (tag == "textures") sink->emplace_back(m);
    });
    resetLogOnce();
    FileUtils::instance().setSearchPaths({user.string(), pack.string()});
    TextureCache::instance().clear();

    int w = 0, h = 0;
    ASSERT_TRUE(TextureCache::instance().imageSize("Button.png", w, h));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find((pack / "Button.png").string()), std::string::npos) << lines[0];
    EXPECT_FALSE(TextureCache::instance().imageSize("Broken.png", w, h));

    TextureCache::instance().clear();
    FileUtils::instance().setSearchPaths({});
    setLogSink(nullptr);
    setLogQuiet(false);
    std::filesystem::remove_all(dir);
}

// A short mono 16-bit WAV of a square wave.
void writeWav(const std::string& path) {
    const uint32_t rate = 22050, samples = rate / 4;
    std::vector<uint8_t> data;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            data.push_back(uint8_t(v >> (8 * i)));
    };
    data.insert(data.end(), {'R', 'I', 'F', 'F'});
    put(36 + samples * 2, 4);
    data.insert(data.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    data.insert(data.end(), {'d', 'a', 't', 'a'});
    put(samples * 2, 4);
    for (uint32_t i = 0; i < samples; ++i)
        put((i / 50) % 2 ? 0x2000 : 0xE000, 2);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

class SdlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("brio-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        wav_ = (dir_ / "tone.wav").string();
        writeWav(wav_);
        audio_ = std::make_unique<SdlAudio>();
        if (!audio_->isOpen()) GTEST_SKIP() << "no audio device (run with SDL_AUDIODRIVER=dummy)";
    }
    void TearDown() override {
        audio_.reset();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
    std::string wav_;
    std::unique_ptr<SdlAudio> audio_;
};

TEST_F(SdlAudioTest, EffectsStopByTheirOwnId) {
    audio_->playEffect(1, "a", wav_, true, 1, -1, 1);
    audio_->playEffect(2, "b", wav_, true, 1, 1, 0.5f);
    EXPECT_TRUE(audio_->isEffectPlaying(1));
    EXPECT_TRUE(audio_->isEffectPlaying(2));
    audio_->stopEffect(1);
    EXPECT_FALSE(audio_->isEffectPlaying(1));
    EXPECT_TRUE(audio_->isEffectPlaying(2));
    // The freed channel goes to a newer effect, which the old id must leave alone.
    audio_->playEffect(3, "c", wav_, true, 1, 0, 1);
    audio_->stopEffect(1);
    EXPECT_TRUE(audio_->isEffectPlaying(3));
    audio_->stopAllEffects();
    EXPECT_FALSE(audio_->isEffectPlaying(2));
    EXPECT_FALSE(audio_->isEffectPlaying(3));
}

TEST_F(SdlAudioTest, MissingOrDamagedFilesPlayNothing) {
    const std::string damaged = (dir_ / "damaged.wav").string();
    FILE* f = std::fopen(damaged.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("RIFF nonsense", f);
    std::fclose(f);
    // 2 KB that say 1 Hz: converted to the device's rate it would be 350 MB.
    const std::string slow = (dir_ / "slow.wav").string();
    writeWav(slow);
    {
        std::fstream w(slow, std::ios::in | std::ios::out | std::ios::binary);
        const char oneHertz[4] = {1, 0, 0, 0};
        w.seekp(24);
        w.write(oneHertz, 4);
    }
    std::filesystem::resize_file(slow, 2044);
    for (const std::string& path : {std::string(), (dir_ / "nothing.ogg").string(), damaged, slow}) {
        audio_->playEffect(7, "x", path, true, 1, 0, 1);
        EXPECT_FALSE(audio_->isEffectPlaying(7)) << path;
        audio_->playMusic("m", path, true);
        EXPECT_FALSE(audio_->isMusicPlaying()) << path;
    }
}

// A replaced screen's sounds leave memory with it; what still sounds (a button's click across the
// change, a paused loop) stays, and a freed sound plays again when asked for.
TEST_F(SdlAudioTest, ReleasingUnusedEffectsKeepsWhatStillSounds) {
    const std::string other = (dir_ / "other.wav").string(), paused = (dir_ / "paused.wav").string();
    writeWav(other);
    writeWav(paused);
    audio_->playEffect(1, "tone", wav_, true, 1, 0, 1);
    audio_->playEffect(2, "other", other, true, 1, 0, 1);
    audio_->playEffect(3, "paused", paused, true, 1, 0, 1);
    audio_->stopEffect(2);
    Mix_Pause(Mix_GroupNewer(-1)); // the newest channel: the one "paused" plays on
    EXPECT_EQ(audio_->decodedEffects(), 3u);
    audio_->releaseUnused();
    EXPECT_EQ(audio_->decodedEffects(), 2u);
    EXPECT_TRUE(audio_->isEffectPlaying(1));
    audio_->stopAllEffects();
    audio_->releaseUnused();
    EXPECT_EQ(audio_->decodedEffects(), 0u);
    audio_->playEffect(4, "other", other, true, 1, 0, 1);
    EXPECT_TRUE(audio_->isEffectPlaying(4));
    EXPECT_EQ(audio_->decodedEffects(), 1u);
}

TEST_F(SdlAudioTest, MusicPausesResumesAndStops) {
    audio_->playMusic("tone", wav_, true);
    EXPECT_TRUE(audio_->isMusicPlaying());
    audio_->pauseMusic();
    EXPECT_FALSE(audio_->isMusicPlaying());
    audio_->resumeMusic();
    EXPECT_TRUE(audio_->isMusicPlaying());
    audio_->stopMusic();
    EXPECT_FALSE(audio_->isMusicPlaying());
}

// The device opened on a thread of its own: what was asked of the music before it opened is done
// once it is, in order (a pause and a resume leave it playing, a stop leaves it stopped).
TEST(LateAudio, TheMusicAskedForBeforeTheDeviceOpenedPlaysOnceItIs) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("brio-late-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string wav = (dir / "tone.wav").string();
    writeWav(wav);
    struct Case {
        const char* what;
        std::vector<std::function<void(LateAudio&)>> before;
        bool playing;
    };
    const std::vector<Case> cases = {
        {"played", {[&](LateAudio& a) { a.playMusic("tone", wav, true); }}, true},
        {"paused and resumed",
         {[&](LateAudio& a) { a.playMusic("tone", wav, true); }, [](LateAudio& a) { a.pauseMusic(); },
          [](LateAudio& a) { a.resumeMusic(); }},
         true},
        {"paused",
         {[&](LateAudio& a) { a.playMusic("tone", wav, true); }, [](LateAudio& a) { a.pauseMusic(); }},
         false},
        {"stopped",
         {[&](LateAudio& a) { a.playMusic("tone", wav, true); }, [](LateAudio& a) { a.stopMusic(); }},
         false},
    };
    for (const Case& c : cases) {
        LateAudio audio;
        for (const auto& fn : c.before)
            fn(audio);
        audio.waitUntilOpen();
        if (!audio.isOpen()) GTEST_SKIP() << "no audio device (run with SDL_AUDIODRIVER=dummy)";
        EXPECT_EQ(audio.isMusicPlaying(), c.playing) << c.what;
    }
    std::filesystem::remove_all(dir);
}

} // namespace

void untrackDriver(bool on) {
#ifdef BRIO_TEST_LSAN
    if (on)
        __lsan_disable();
    else
        __lsan_enable();
#else
    (void)on;
#endif
}

// A real SdlPlatform window on SDL's offscreen driver (asked for by name, so it is not taken for
// a machine without a display).
class SdlWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Director::resetInstance();
        SdlPlatform::Options o;
        o.width = 600;
        o.height = 1000;
        o.resizable = true;
        o.vsync = false;
        o.oneInputAFrame = oneInputAFrame();
        SdlPlatformError why = SdlPlatformError::NoWindow;
        // The window's GL driver keeps allocations for the life of the process, which the leak
        // checker of the sanitizer build would report; they are not ours.
        untrackDriver(true);
        platform_ = SdlPlatform::create(o, &why);
        untrackDriver(false);
        ASSERT_TRUE(platform_) << "no offscreen window";
        EXPECT_EQ(why, SdlPlatformError::None);
        Director::instance().runWithScene(journalingScene(game_));
        Director::instance().mainLoop(1 / 60.f, false);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // the window's own opening events
    }
    void TearDown() override {
        platform_.reset();
        Director::resetInstance();
        unsetenv("SDL_VIDEODRIVER");
    }
    virtual bool oneInputAFrame() const { return false; }
    void push(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(platform_->window());
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = SDL_GetWindowID(platform_->window());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    std::unique_ptr<SdlPlatform> platform_;
    std::vector<std::string> game_;
};

// The player drags the window's corner: the frame follows (the view, the screen drawn, the
// mouse's mapping) and the host is told the new size.
TEST_F(SdlWindow, AResizedWindowTakesTheFrameAlong) {
    Size told;
    platform_->onResize = [&](Size f) { told = f; };
    SDL_SetWindowSize(platform_->window(), 450, 750);
    platform_->pumpEvents();
    EXPECT_EQ(platform_->frameSize(), (Size{450, 750}));
    EXPECT_EQ(Director::instance().view()->frameSize(), (Size{450, 750}));
    EXPECT_EQ(platform_->device().targetWidth(), 450);
    EXPECT_EQ(platform_->device().targetHeight(), 750);
    EXPECT_EQ(told, (Size{450, 750}));
    push(SDL_MOUSEBUTTONDOWN, 225, 375);
    push(SDL_MOUSEBUTTONUP, 225, 375);
    platform_->pumpEvents();
    EXPECT_EQ(game_, (std::vector<std::string>{"began 225,375", "ended 225,375"}))
        << "points of the new frame";
}

// While SDL's video comes up the platform changes two environment variables for a faster start
// (the compose table, the session bus); afterwards each is as it was, set or not, for whatever
// the process starts later.
TEST(SdlWindowStart, TheEnvironmentIsAsItWasOnceTheWindowIsUp) {
    struct Case {
        const char* compose; // nullptr: not set
        const char* bus;
    };
    const Case cases[] = {{nullptr, nullptr},
                          {"/home/me/.XCompose", nullptr},
                          {nullptr, "unix:path=/nowhere"},
                          {"/home/me/.XCompose", "unix:path=/nowhere"}};
    auto put = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    auto read = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto composeWas = read("XCOMPOSEFILE"), busWas = read("DBUS_SESSION_BUS_ADDRESS");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    for (const Case& c : cases) {
        put("XCOMPOSEFILE", c.compose);
        put("DBUS_SESSION_BUS_ADDRESS", c.bus);
        Director::resetInstance();
        SdlPlatform::Options o;
        o.width = 64;
        o.height = 64;
        o.vsync = false;
        untrackDriver(true);
        std::unique_ptr<SdlPlatform> platform = SdlPlatform::create(o);
        untrackDriver(false);
        ASSERT_TRUE(platform) << "no offscreen window";
        EXPECT_EQ(read("XCOMPOSEFILE"), c.compose ? std::optional<std::string>(c.compose) : std::nullopt);
        EXPECT_EQ(read("DBUS_SESSION_BUS_ADDRESS"), c.bus ? std::optional<std::string>(c.bus) : std::nullopt);
        platform.reset();
        Director::resetInstance();
    }
    unsetenv("SDL_VIDEODRIVER");
    put("XCOMPOSEFILE", composeWas ? composeWas->c_str() : nullptr);
    put("DBUS_SESSION_BUS_ADDRESS", busWas ? busWas->c_str() : nullptr);
}

class SdlWindowOneInput : public SdlWindow {
    bool oneInputAFrame() const override { return true; }
};

// Recording: one input event reaches the game each time events are read (before each frame),
// a run of moves is one move to the latest place, and nothing is lost.
TEST_F(SdlWindowOneInput, OneInputEventAFrameAndARunOfMovesIsOne) {
    push(SDL_MOUSEBUTTONDOWN, 10, 20);
    push(SDL_MOUSEMOTION, 11, 21);
    push(SDL_MOUSEMOTION, 12, 22);
    push(SDL_MOUSEMOTION, 13, 23);
    push(SDL_MOUSEBUTTONUP, 13, 23);
    std::vector<size_t> seen;
    for (int frame = 0; frame < 4; ++frame) {
        platform_->pumpEvents();
        seen.push_back(game_.size());
    }
    EXPECT_EQ(seen, (std::vector<size_t>{1, 2, 3, 3}));
    EXPECT_EQ(game_, (std::vector<std::string>{"began 10,20", "moved 13,23", "ended 13,23"}));
}

// A driver that finds no sound device (ALSA on a machine without a card, or no ALSA at all): the
// game plays on in silence through the dummy driver, with one line in the log instead of the
// driver library's own chatter.
TEST(SdlAudioFallback, NoSoundDevicePlaysSilenceAndSaysSoOnce) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::string previous = before ? before : "";
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CONFIG_PATH", "/nonexistent/alsa.conf", 1); // no card to be found, whatever the machine
    resetLogOnce();
    const std::filesystem::path err =
        std::filesystem::temp_directory_path() / ("audio_fallback_" + std::to_string(::getpid()) + ".txt");
    std::fflush(stderr);
    const int saved = dup(2);
    FILE* capture = std::fopen(err.c_str(), "w");
    ASSERT_NE(capture, nullptr);
    dup2(fileno(capture), 2);
    bool open = false;
    {
        SdlAudio audio;
        open = audio.isOpen();
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(capture);
    if (previous.empty())
        unsetenv("SDL_AUDIODRIVER");
    else
        setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    unsetenv("ALSA_CONFIG_PATH");
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);

    std::ifstream in(err);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    std::filesystem::remove(err);
    EXPECT_TRUE(open) << "the dummy driver takes over";
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "nothing said" : lines.back());
    EXPECT_NE(lines[0].find("dummy audio driver"), std::string::npos) << lines[0];
}

// ---- what a user's art folder may hold ---------------------------------------------------------

namespace {

// A PNG that is sound up to its end and says what its header says, with a few bytes of pixels
// that never decode: enough for every check made before decoding.
std::vector<uint8_t> pngHeaderOnly(uint32_t w, uint32_t h, uint8_t depth) {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto be = [&](uint32_t v) {
        for (int i = 3; i >= 0; --i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        be(uint32_t(data.size()));
        const size_t start = b.size();
        b.insert(b.end(), type, type + 4);
        b.insert(b.end(), data.begin(), data.end());
        be(crc32(&b[start], b.size() - start));
    };
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i)
            ihdr.push_back(uint8_t(v >> (8 * i)));
    ihdr.insert(ihdr.end(), {depth, 6, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", {0x78, 0x9C, 0x03, 0x00});
    chunk("IEND", {});
    return b;
}

void writeBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A user folder before the pack, with the renderer on (images are decoded), the textures' log kept.
class HostileArtFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessPlatform::Options o;
        o.render = true;
        o.width = 64;
        o.height = 64;
        platform_ = std::make_unique<HeadlessPlatform>(o);
        dir_ = std::filesystem::temp_directory_path() / ("brio-hostile-art-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        user_ = dir_ / "user";
        pack_ = dir_ / "pack";
        std::filesystem::create_directories(user_);
        std::filesystem::create_directories(pack_);
        lines_.clear();
        sink_ = &lines_;
        setLogQuiet(true);
        setLogSink([](LogLevel, std::string_view tag, std::string_view m) {
            if (tag == "textures" || tag == "files" || tag == "image") sink_->emplace_back(m);
        });
        resetLogOnce();
    }
    void TearDown() override {
        TextureCache::instance().clear();
        FileUtils::instance().setSearchPaths({});
        setLogSink(nullptr);
        setLogQuiet(false);
        std::filesystem::remove_all(dir_);
        platform_.reset();
    }
    void savePng(const std::filesystem::path& p, int w, int h) {
        Image img;
        img.width = w;
        img.height = h;
        img.pixels.assign(size_t(w) * h * 4, 180);
        ASSERT_TRUE(SdlImageCodec().savePng(p.string(), img));
    }
    void useFolders() {
        FileUtils::instance().setSearchPaths({user_.string(), pack_.string()});
        TextureCache::instance().clear();
    }
    // The size the cache gives an image; {0, 0} when it gives none.
    std::pair<int, int> sizeOf(const std::string& name) {
        Texture* t = TextureCache::instance().get(name);
        return t ? std::pair{t->width(), t->height()} : std::pair{0, 0};
    }
    bool logged(const std::string& words) const {
        for (const std::string& l : lines_)
            if (l.find(words) != std::string::npos) return true;
        return false;
    }
    std::string log() const {
        std::string all;
        for (const std::string& l : lines_)
            all += l + "\n";
        return all;
    }

    std::unique_ptr<HeadlessPlatform> platform_;
    std::filesystem::path dir_, user_, pack_;
    std::vector<std::string> lines_;
    static inline std::vector<std::string>* sink_ = nullptr;
};

} // namespace

// Regions that do not fit their page (the numbers of an index once made a 40 GB allocation, and
// near 2^31 a signed overflow) are skipped with the reason; their images come from their own files.
TEST_F(HostileArtFolder, AtlasRegionsOutsideTheirPageAreSkippedAndTheImagesOwnFilesServe) {
    savePng(user_ / "evil_page.png", 16, 16);
    savePng(user_ / "MS_Girls.png", 16, 16);
    savePng(user_ / "MS_Far.png", 12, 10);
    savePng(user_ / "MS_Fits.png", 8, 8);
    std::ofstream(user_ / "atlases.txt") << "family menu\n"
                                            "page evil_page.png 16 16\n"
                                            "shared MS_Girls.png 0 0 100000 100000\n"
                                            "MS_Far.png 2147483600 2147483600 100 100\n"
                                            "MS_Fits.png 8 8 8 8\n"
                                            "page ../../outside.png 16 16\n"
                                            "page huge.png 100000 16\n";
    useFolders();
    for (const std::string& step : TextureCache::instance().preloadSteps("menu"))
        TextureCache::instance().preload(step);
    EXPECT_EQ(sizeOf("MS_Girls.png"), (std::pair{16, 16}));
    EXPECT_EQ(sizeOf("MS_Far.png"), (std::pair{12, 10}));
    Texture* fits = TextureCache::instance().get("MS_Fits.png");
    ASSERT_NE(fits, nullptr);
    EXPECT_NE(fits->page(), nullptr) << "a region inside its page still comes from the page";
    EXPECT_EQ(TextureCache::instance().preloadSteps("menu").size(), 1u) << "only the sound page is loaded";
    EXPECT_TRUE(logged("is not inside its page 'evil_page.png' (16x16)")) << log();
}

// What is in an art folder under an image's name and is no regular file of that folder is not
// read: the pack's image serves, and the reason is logged once.
TEST_F(HostileArtFolder, OnlyRegularFilesOfTheFolderAreRead) {
    const char* names[] = {"Dir.png", "Fifo.png", "Loop.png", "Out.png", "Inside.png"};
    for (const char* n : names)
        savePng(pack_ / n, 10, 10);
    std::filesystem::create_directories(user_ / "Dir.png");
    ASSERT_EQ(::mkfifo((user_ / "Fifo.png").c_str(), 0644), 0);
    std::filesystem::create_symlink("Loop.png", user_ / "Loop.png");
    savePng(dir_ / "elsewhere.png", 20, 20);
    std::filesystem::create_symlink(dir_ / "elsewhere.png", user_ / "Out.png");
    savePng(user_ / "real.png", 30, 30);
    std::filesystem::create_symlink("real.png", user_ / "Inside.png");
    useFolders();
    EXPECT_EQ(sizeOf("Dir.png"), (std::pair{10, 10}));
    EXPECT_EQ(sizeOf("Fifo.png"), (std::pair{10, 10})) << "and the read did not block";
    EXPECT_EQ(sizeOf("Loop.png"), (std::pair{10, 10}));
    EXPECT_EQ(sizeOf("Out.png"), (std::pair{10, 10}));
    EXPECT_EQ(sizeOf("Inside.png"), (std::pair{30, 30})) << "a link inside the folder is followed";
    EXPECT_TRUE(logged("Dir.png' is a directory")) << log();
    EXPECT_TRUE(logged("Fifo.png' is not a regular file")) << log();
    EXPECT_TRUE(logged("Loop.png' is a symlink that leads nowhere")) << log();
    EXPECT_TRUE(logged("Out.png' is a symlink out of its folder")) << log();
}

// Images bounded by their header before a pixel is decoded: the folder's budget of decoded
// pixels, sixteen bits a channel, and a huge (sparse) file that is not read at all.
TEST_F(HostileArtFolder, ImagesPastTheBudgetOrTheBoundsComeFromThePack) {
    const char* names[] = {"Bomb.png", "Deep.png", "Sparse.png"};
    for (const char* n : names)
        savePng(pack_ / n, 10, 10);
    writeBytes(user_ / "Bomb.png", pngHeaderOnly(8000, 8100, 8)); // 64.8 megapixels
    writeBytes(user_ / "Deep.png", pngHeaderOnly(64, 64, 16));
    {
        std::vector<uint8_t> head = pngHeaderOnly(16, 16, 8);
        std::ofstream f(user_ / "Sparse.png", std::ios::binary);
        f.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
        f.seekp(std::streamoff(4) << 30); // 4 GB, of which nothing is on disk
        f.put(0);
    }
    useFolders();
    const auto start = std::chrono::steady_clock::now();
    for (const char* n : names)
        EXPECT_EQ(sizeOf(n), (std::pair{10, 10})) << n;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(logged("(8000x8100) would take the art folder's images past 64 megapixels")) << log();
    EXPECT_TRUE(logged("16 bits a channel")) << log();
    EXPECT_TRUE(logged("more than any image may be")) << log();
}
