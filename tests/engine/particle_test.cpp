/*
 * Tests the particle system from description file to drawn quads. Descriptions are written as
 * property lists into a scratch folder, then either loaded straight into a ParticleConfig or
 * turned into a ParticleSystem by name. Systems join the fixture's scene and advance in fixed
 * steps of 1/60 s, through the director's loop or by direct update calls, so particle counts can
 * be predicted from rate, life and duration. For drawing, a recording device stands in for a real
 * one and its stored vertices are measured. Log lines are counted in a global that the fixture
 * zeroes before each test, together with the log-once memory, the random seed and the search
 * paths.
 */
#include "brio/director.h"
#include "brio/particle.h"
#include "brio/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

namespace fs = std::filesystem;
using brio::BlendFactor;
using brio::ParticleConfig;
using brio::ParticleSystem;

namespace {

int g_particleLogs = 0;
// Counts by tag alone, whatever the level or text, so a test that expects one line fails if the
// particle code logs anything else. The count is a global because a free function has no object to
// keep it in.
void countParticleLogs(brio::LogLevel, std::string_view tag, std::string_view) {
    if (tag == "particles") ++g_particleLogs;
}

// Wraps bare key and value pairs in a complete property list, so a test spells out just the
// entries it cares about. The entries go in unescaped and must already be valid XML.
std::string plist(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>\n" +
           entries + "</dict></plist>\n";
}

class ParticleTest : public ::testing::Test {
  protected:
    // The order matters in places: the director is reset before a scene is run on it, and the
    // folder exists before it becomes the search path. Setting the search paths also makes
    // descriptions be read anew, so one test's files do not linger into the next. The fixed seed
    // makes the random spread repeatable.
    void SetUp() override {
        brio::Director::resetInstance();
        // The process id keeps test processes that run at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("brio-particles-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        brio::FileUtils::instance().setSearchPaths({dir_.string()});
        brio::seedRandom(7);
        g_particleLogs = 0;
        // Messages that are logged once would otherwise stay silent after the first test that
        // caused them, and later counts would be 0 instead of 1.
        brio::resetLogOnce();
        brio::setLogQuiet(true);
        brio::setLogSink(countParticleLogs);
        scene_ = brio::Scene::create();
        // Makes this the running scene, which is what lets frames() advance a system added to it.
        brio::Director::instance().runWithScene(scene_);
    }
    // Runs even when an ASSERT has ended the test body early. The fixture drops its scene before
    // the director is reset, and the global log and search settings are put back for tests outside
    // this fixture.
    void TearDown() override {
        scene_ = nullptr;
        brio::Director::resetInstance();
        brio::FileUtils::instance().setSearchPaths({});
        brio::setLogSink(nullptr);
        brio::setLogQuiet(false);
        fs::remove_all(dir_);
    }
    // Writes or overwrites a file in the scratch folder and returns its full path. The stream is a
    // temporary, so the file is flushed and closed before the path is returned. Callers that load
    // by name through the search path ignore the result.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }
    // Advances the whole engine by n fixed steps, so n frames are n/60 s: 30 frames are half a
    // second, whatever the real clock says.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            brio::Director::instance().mainLoop(1 / 60.f);
    }
    fs::path dir_;
    brio::Ptr<brio::Scene> scene_;
};

// Each value differs from its neighbours, so a key stored in the wrong field shows up. The list
// also mixes in an unknown key and an embedded image, neither of which may make the load fail.
TEST_F(ParticleTest, ADesignerDescriptionFillsTheConfig) {
    const std::string path = write("sparkle.plist", plist(R"(
        <key>emitterType</key><real>1</real>
        <key>maxParticles</key><integer>250</integer>
        <key>duration</key><real>0.75</real>
        <key>particleLifespan</key><real>1.5</real>
        <key>particleLifespanVariance</key><real>0.25</real>
        <key>angle</key><real>270</real>
        <key>angleVariance</key><real>15</real>
        <key>speed</key><real>120</real>
        <key>gravityx</key><real>-3</real>
        <key>gravityy</key><real>-400.5</real>
        <key>sourcePositionVariancex</key><real>40</real>
        <key>sourcePositionVariancey</key><string>8</string>
        <key>startParticleSize</key><real>32</real>
        <key>finishParticleSize</key><real>-1</real>
        <key>rotationEndVariance</key><real>180</real>
        <key>startColorRed</key><real>0.5</real>
        <key>startColorAlpha</key><real>0.75</real>
        <key>finishColorVarianceBlue</key><real>0.125</real>
        <key>radialAcceleration</key><real>-10</real>
        <key>tangentialAccelVariance</key><real>6</real>
        <key>maxRadius</key><real>100</real>
        <key>minRadius</key><real>5</real>
        <key>rotatePerSecond</key><real>90</real>
        <key>blendFuncSource</key><integer>770</integer>
        <key>blendFuncDestination</key><integer>1</integer>
        <key>textureFileName</key><string>star.png</string>
        <key>textureImageData</key><string>H4sIAAAAAAAAA+3BMQEAAADCoPVPbQ0PoAAAAAAAAAAAAAAAAAAAAAAA</string>
        <key>someFutureKey</key><true/>
    )"));
    ParticleConfig c;
    ASSERT_TRUE(c.loadPlist(path));
    EXPECT_EQ(c.mode, ParticleConfig::Radius);
    EXPECT_EQ(c.totalParticles, 250);
    EXPECT_FLOAT_EQ(c.duration, 0.75f);
    EXPECT_FLOAT_EQ(c.life, 1.5f);
    EXPECT_FLOAT_EQ(c.lifeVar, 0.25f);
    EXPECT_FLOAT_EQ(c.angle, 270);
    EXPECT_FLOAT_EQ(c.angleVar, 15);
    EXPECT_FLOAT_EQ(c.speed, 120);
    EXPECT_FLOAT_EQ(c.gravity.x, -3);
    EXPECT_FLOAT_EQ(c.gravity.y, -400.5f);
    EXPECT_FLOAT_EQ(c.posVar.x, 40);
    EXPECT_FLOAT_EQ(c.posVar.y, 8) << "numbers written as strings are read too";
    EXPECT_FLOAT_EQ(c.startSize, 32);
    // A negative size is kept as written and not raised to zero.
    EXPECT_FLOAT_EQ(c.endSize, -1);
    EXPECT_FLOAT_EQ(c.endSpinVar, 180);
    EXPECT_FLOAT_EQ(c.startColor.r, 0.5f);
    EXPECT_FLOAT_EQ(c.startColor.a, 0.75f);
    EXPECT_FLOAT_EQ(c.endColorVar.b, 0.125f);
    EXPECT_FLOAT_EQ(c.radialAccel, -10);
    EXPECT_FLOAT_EQ(c.tangentialAccelVar, 6);
    // The file's maxRadius becomes the start radius and its minRadius the end radius.
    EXPECT_FLOAT_EQ(c.startRadius, 100);
    EXPECT_FLOAT_EQ(c.endRadius, 5);
    EXPECT_FLOAT_EQ(c.rotatePerSecond, 90);
    // The file gives blend factors as decimal GL numbers: 770 is 0x302, source alpha, and 1 is
    // one.
    EXPECT_EQ(c.blend.src, BlendFactor::SrcAlpha);
    EXPECT_EQ(c.blend.dst, BlendFactor::One);
    EXPECT_EQ(c.textureFile, "star.png");
    // The field stays 0 when the file gives no rate. Here 250 particles over a life of 1.5 s would
    // come to about 167 a second.
    EXPECT_EQ(c.emissionRate, 0) << "the designer's rate follows from the total and the life";
    // Keys the file does not give keep their defaults.
    const ParticleConfig d;
    // Compared with a fresh config and not with literals, so the test still holds if the defaults
    // change.
    EXPECT_EQ(c.speedVar, d.speedVar);
    EXPECT_EQ(c.startColor.g, d.startColor.g);
    EXPECT_EQ(c.endColor.a, d.endColor.a);
    EXPECT_EQ(c.rotatePerSecondVar, d.rotatePerSecondVar);
    EXPECT_EQ(g_particleLogs, 1) << "the unused embedded image is mentioned once";
}

TEST_F(ParticleTest, GlBlendNumbersMapToBlendFactors) {
    const std::pair<int, BlendFactor> table[] = {
        {0, BlendFactor::Zero},         {1, BlendFactor::One},
        {0x300, BlendFactor::SrcColor}, {0x301, BlendFactor::OneMinusSrcColor},
        {0x302, BlendFactor::SrcAlpha}, {0x303, BlendFactor::OneMinusSrcAlpha},
        {0x304, BlendFactor::DstAlpha}, {0x305, BlendFactor::OneMinusDstAlpha},
        {0x306, BlendFactor::DstColor}, {0x307, BlendFactor::OneMinusDstColor},
    };
    // The same file name is rewritten on each turn. That works because loadPlist reads the file
    // every time, unlike ParticleSystem::create, which remembers what it read.
    for (auto [gl, factor] : table) {
        SCOPED_TRACE(gl);
        const std::string path = write("blend.plist", plist("<key>blendFuncDestination</key><integer>" +
                                                            std::to_string(gl) + "</integer>"));
        ParticleConfig c;
        ASSERT_TRUE(c.loadPlist(path));
        EXPECT_EQ(c.blend.dst, factor);
        // Just the destination is given, so the source must stay at its default: the two halves
        // are read independently.
        EXPECT_EQ(c.blend.src, ParticleConfig{}.blend.src);
    }
    ParticleConfig c;
    ASSERT_TRUE(c.loadPlist(write("odd.plist", plist("<key>blendFuncSource</key><integer>9999</integer>"))));
    EXPECT_EQ(c.blend, ParticleConfig{}.blend) << "an unknown number keeps the default";
}

// Separates two kinds of damage. Text that does not parse, or has no dictionary at its root, fails
// the load; a bad entry inside a sound dictionary is skipped and the rest is still read.
TEST_F(ParticleTest, DamagedDescriptionsAreRejectedOrReadAsFarAsTheyGo) {
    struct Case {
        const char* what;
        std::string text;
        bool readable;
    };
    const Case cases[] = {
        {"garbage", "\x89PNG not xml at all <<<", false},
        {"cut short", plist("<key>maxParticles</key><integer>50</integer>").substr(0, 200), false},
        {"no dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>", false},
        {"empty", "", false},
        {"a value that is not a number",
         plist("<key>maxParticles</key><real>lots</real><key>particleLifespan</key><real>2</real>"), true},
        {"a key without a value", plist("<key>angle</key><key>particleLifespan</key><real>2</real>"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleConfig cfg;
        EXPECT_EQ(cfg.loadPlist(write("damaged.plist", c.text)), c.readable);
        // Both readable cases end with a good life of 2. Finding it proves that reading went on
        // past the bad entry, and that a key with no value did not swallow the key after it.
        if (c.readable) {
            EXPECT_EQ(cfg.totalParticles, ParticleConfig{}.totalParticles);
            EXPECT_EQ(cfg.angle, ParticleConfig{}.angle);
            EXPECT_FLOAT_EQ(cfg.life, 2);
        }
    }
    ParticleConfig cfg;
    EXPECT_FALSE(cfg.loadPlist((dir_ / "absent.plist").string()));
}

// Creation by name never returns null for these files; the caller gets a system with nothing to
// emit, so game code can add it to a scene without a check.
TEST_F(ParticleTest, AMissingOrDamagedDescriptionGivesASystemThatEmitsNothing) {
    write("broken.plist", "<plist><dict><key>maxParticles</key>");
    for (const char* name : {"nowhere.plist", "broken.plist"}) {
        SCOPED_TRACE(name);
        g_particleLogs = 0;
        auto ps = ParticleSystem::create(name);
        // The second request is there for the log count: it must not add another line for the same
        // name.
        auto again = ParticleSystem::create(name);
        ASSERT_TRUE(ps);
        scene_->addChild(ps);
        frames(60);
        EXPECT_EQ(ps->particleCount(), 0);
        EXPECT_EQ(g_particleLogs, 1) << "logged once, however often it is asked for";
    }
}

TEST_F(ParticleTest, ADescriptionByNameEmitsFromTheScene) {
    write("rain.plist", plist(R"(
        <key>maxParticles</key><integer>30</integer>
        <key>duration</key><real>-1</real>
        <key>particleLifespan</key><real>1</real>
        <key>speed</key><real>50</real>
    )"));
    auto ps = ParticleSystem::create("rain.plist");
    scene_->addChild(ps);
    // 30 particles over a life of 1 s make 30 a second, so half a second gives about 15, between
    // the two limits checked below.
    frames(30);
    EXPECT_GT(ps->particleCount(), 10);
    EXPECT_LE(ps->particleCount(), 30);
    EXPECT_TRUE(ps->isActive());
}

// A config whose counts can be worked out by hand. An angle variance of 180 sends particles in all
// directions, a duration of -1 never ends, and a rate of 0 leaves the rate to follow from total
// and life.
ParticleConfig steadyConfig(int total, float life, float rate, float duration) {
    ParticleConfig c;
    c.totalParticles = total;
    c.life = life;
    c.emissionRate = rate;
    c.duration = duration;
    c.speed = 100;
    c.angleVar = 180;
    return c;
}

// At 1000 a second about 16.7 particles are due each step, so the limit of 20 is reached by the
// second frame. The 2 s run is well short of the 5 s life, so the count is held by the limit and
// not by deaths.
TEST_F(ParticleTest, TheCountNeverExceedsTheTotal) {
    auto ps = ParticleSystem::createWithConfig(steadyConfig(20, 5, 1000, -1));
    scene_->addChild(ps);
    int most = 0;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        most = std::max(most, ps->particleCount());
        ASSERT_LE(ps->particleCount(), 20);
    }
    EXPECT_EQ(most, 20) << "a fast emitter fills up to the total";

    // Lowering the total drops surplus live particles at once, before another frame runs. The ten
    // frames after it show that the system also does not refill past the new total.
    ps->setTotalParticles(5);
    EXPECT_LE(ps->particleCount(), 5);
    frames(10);
    EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(ParticleTest, EmissionFollowsTheRate) {
    // 30 a second for 1 s, lives long enough that none die.
    auto ps = ParticleSystem::createWithConfig(steadyConfig(1000, 10, 30, -1));
    scene_->addChild(ps);
    // 61 frames are about 1.02 s, which at 30 a second is 30.5 particles; the tolerance of 1
    // covers how the fraction is carried.
    frames(61);
    EXPECT_NEAR(ps->particleCount(), 30, 1);
}

// Times run from the first frame: 50 frames are 0.83 s, still inside the duration of 1 s, and 65
// are 1.08 s, just past it. Particles born in the last half second are then still alive. By frame
// 101, at 1.68 s, the last of them has passed its 0.5 s life.
TEST_F(ParticleTest, AfterItsDurationASystemStopsAndItsParticlesDie) {
    struct Case {
        bool autoRemove;
    };
    for (Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.autoRemove);
        auto ps = ParticleSystem::createWithConfig(steadyConfig(100, 0.5f, 60, 1.0f));
        ps->setAutoRemoveOnFinish(c.autoRemove);
        scene_->addChild(ps);
        frames(50);
        EXPECT_TRUE(ps->isActive());
        frames(15); // past 1 s
        EXPECT_FALSE(ps->isActive());
        EXPECT_GT(ps->particleCount(), 0) << "live particles finish their lives";
        const int left = ps->particleCount();
        frames(1);
        EXPECT_LE(ps->particleCount(), left) << "nothing new is emitted";
        frames(35); // every life of 0.5 s has ended
        EXPECT_EQ(ps->particleCount(), 0);
        // Gives the system a little time after its last particle to take itself out of the scene.
        frames(2);
        // One check serves both cases: the parent is gone exactly when automatic removal was asked
        // for. The local pointer keeps the system alive after it has left the scene, so it can
        // still be asked.
        EXPECT_EQ(ps->parent() == nullptr, c.autoRemove);
        ps->removeFromParent();
    }
}

// The life of 10 s far outlasts the 1.5 s that pass before the reset, so any change in the count
// comes from stop, start or reset and not from particles dying.
TEST_F(ParticleTest, StopStartAndReset) {
    auto ps = ParticleSystem::createWithConfig(steadyConfig(100, 10, 60, -1));
    scene_->addChild(ps);
    frames(30);
    const int before = ps->particleCount();
    ASSERT_GT(before, 0);
    ps->stop();
    frames(30);
    EXPECT_EQ(ps->particleCount(), before) << "stopped: no new particles, the live ones stay";
    ps->start();
    frames(30);
    EXPECT_GT(ps->particleCount(), before);
    ps->reset();
    // Reset clears the live particles immediately, without waiting for a frame, and leaves the
    // system emitting.
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isActive());
    frames(10);
    EXPECT_GT(ps->particleCount(), 0);
}

TEST_F(ParticleTest, TheSunPresetGlowsAdditivelyAndRuns) {
    auto sun = ParticleSystem::createSun(100);
    EXPECT_EQ(sun->config().totalParticles, 100);
    EXPECT_EQ(sun->config().duration, -1);
    EXPECT_EQ(sun->config().blend, brio::BlendFunc::additive());
    EXPECT_GT(sun->config().startColor.r, sun->config().startColor.b) << "warm";
    scene_->addChild(sun);
    frames(120);
    EXPECT_GT(sun->particleCount(), 50);
    EXPECT_LE(sun->particleCount(), 100);
}

// Keeps the vertices of every draw call.
class CaptureDevice : public brio::RenderDevice {
  public:
    std::vector<brio::Vertex> verts;
    bool drawsPixels() const override { return false; }
    // The texture is handed a pointer to this device, so textures made here must be released
    // before the device is destroyed.
    brio::Ptr<brio::Texture> createTexture(const brio::Image& img) override {
        return brio::make<brio::Texture>(this, img.width, img.height, false);
    }
    brio::Ptr<brio::Texture> createTarget(int w, int h) override {
        return brio::make<brio::Texture>(this, w, h, true);
    }
    void destroyTexture(brio::Texture&) override {}
    void setTarget(brio::Texture*) override {}
    brio::Texture* target() const override { return nullptr; }
    int targetWidth() const override { return 1024; }
    int targetHeight() const override { return 768; }
    void clear(brio::Color4B) override {}
    void drawQuads(brio::Texture*, brio::BlendFunc, const brio::Vertex* v, int quads) override {
        ++stats.drawCalls;
        stats.quads += quads;
        // The vertices are copied, so they can be read after the flush whatever the renderer does
        // with its own buffer.
        verts.insert(verts.end(), v, v + 4 * quads);
    }
    bool readPixels(brio::Image&) override { return false; }
    void present() override {}
    // The centre of quad i.
    brio::Vec2 centre(int i) const {
        const brio::Vertex* q = &verts[size_t(i) * 4];
        return {(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
    }
};

TEST_F(ParticleTest, ParticlesDrawAsOneBatch) {
    CaptureDevice dev;
    brio::Renderer renderer(&dev);
    auto ps = ParticleSystem::createWithConfig(steadyConfig(1000, 1, 0, -1));
    scene_->addChild(ps);
    // Calling update directly advances just this system, without the director's loop. A rate of 0
    // with 1000 particles and a life of 1 s works out at 1000 a second, so after 2 s the system is
    // close to full.
    for (int i = 0; i < 120; ++i)
        ps->update(1 / 60.f);
    ASSERT_GT(ps->particleCount(), 900);

    int drawn = 0;
    for (int i = 0; i < 3; ++i) {
        ps->update(1 / 60.f);
        drawn += ps->particleCount();
        // The system is a direct child of the scene, so its transform to the parent is all that is
        // needed to place it.
        ps->draw(renderer, ps->nodeToParent());
        renderer.flush();
    }
    // One call for each flush, although every flush carries more than 900 quads; the quad total
    // shows that no live particle was left out.
    EXPECT_EQ(dev.stats.drawCalls, 3);
    EXPECT_EQ(dev.stats.quads, drawn);
    ps->removeFromParent(); // its texture goes back to the device while the device is alive
}

// A description within the old caps could still stall drawing for minutes: every particle as
// large as the screen, alive for ever, emitted without end. What a description asks for is held
// to bounds that keep a frame's drawing bounded, logged once; what is no number takes the default.
TEST_F(ParticleTest, AHostileDescriptionIsHeldToWhatCanBeDrawn) {
    const std::string path = write("hostile.plist", plist(R"(
        <key>maxParticles</key><integer>100000</integer>
        <key>startParticleSize</key><real>3000</real>
        <key>startParticleSizeVariance</key><real>3000</real>
        <key>finishParticleSize</key><real>3000</real>
        <key>particleLifespan</key><real>1e30</real>
        <key>emissionRate</key><real>1e30</real>
        <key>duration</key><real>1e38</real>
        <key>speed</key><real>1e39</real>
        <key>startColorRed</key><real>-1e300</real>
        <key>startColorGreen</key><real>7</real>
        <key>gravityy</key><string>-1e300</string>
    )"));
    ParticleConfig c;
    ASSERT_TRUE(c.loadPlist(path));
    // Many entries here are out of bounds, yet the file as a whole causes a single line.
    EXPECT_EQ(g_particleLogs, 1);
    const ParticleConfig defaults;
    EXPECT_LE(c.life, 60);
    EXPECT_LE(c.emissionRate, 10000);
    EXPECT_EQ(c.speed, defaults.speed) << "beyond a float: no number";
    EXPECT_EQ(c.startColor.r, defaults.startColor.r) << "beyond a float: no number";
    EXPECT_EQ(c.startColor.g, 1);
    EXPECT_EQ(c.gravity.y, defaults.gravity.y);
    // The largest size a particle can be born with is the start size plus its full variance, so
    // the bounds must hold for the sum and not for each part alone.
    const float largest = c.startSize + c.startSizeVar;
    EXPECT_LE(largest, 512);
    // Size and count are bounded together. With particles of 512 a side, 16 million units of area
    // leave room for 61 of them, not the 100000 the file asks for.
    EXPECT_LE(float(c.totalParticles) * largest * largest, 16e6f);
    EXPECT_GE(c.totalParticles, 1);

    // Drawn: the pixels a frame covers stay within the bound, however long the system runs.
    CaptureDevice dev;
    brio::Renderer renderer(&dev);
    auto ps = ParticleSystem::createWithConfig(c);
    scene_->addChild(ps);
    for (int i = 0; i < 240; ++i)
        ps->update(1 / 60.f);
    ps->draw(renderer, ps->nodeToParent());
    renderer.flush();
    double area = 0;
    for (size_t q = 0; q + 3 < dev.verts.size(); q += 4) {
        // Width and height come from opposite corners. The product is made in double, and its
        // absolute value taken so that a flipped quad cannot cancel another's area.
        const float w = dev.verts[q + 2].x - dev.verts[q].x, h = dev.verts[q + 2].y - dev.verts[q].y;
        area += std::abs(double(w) * h);
    }
    EXPECT_GT(dev.stats.quads, 0);
    // The 1 per cent allows for rounding in the float corners.
    EXPECT_LE(area, 16e6 * 1.01);
    // The scene also holds the system and outlives the local device, so letting the local pointer
    // go would not be enough.
    ps->removeFromParent();

    // The shipped descriptions are inside every bound: none of them is changed or logged.
    g_particleLogs = 0;
    // Each entry in the folder is loaded, so anything there that is not a readable description
    // fails the test, and a missing folder throws.
    for (const auto& e : fs::directory_iterator(fs::path(LUMIVALE_SOURCE_DIR) / "art" / "particles")) {
        ParticleConfig shipped;
        EXPECT_TRUE(shipped.loadPlist(e.path().string())) << e.path();
    }
    EXPECT_EQ(g_particleLogs, 0);
}

// A colour that is no number (set in code, where no description's bounds apply) draws as no
// colour, never as the undefined conversion of NaN to a byte.
TEST_F(ParticleTest, AColourThatIsNoNumberDrawsAsNone) {
    CaptureDevice dev;
    brio::Renderer renderer(&dev);
    ParticleConfig c = steadyConfig(50, 5, 1000, -1);
    c.startColor = {std::numeric_limits<float>::quiet_NaN(), 1, 1, 1};
    c.endColor = {1, 1, 1, 1};
    auto ps = ParticleSystem::createWithConfig(c);
    scene_->addChild(ps);
    for (int i = 0; i < 30; ++i)
        ps->update(1 / 60.f);
    ps->draw(renderer, ps->nodeToParent());
    renderer.flush();
    ASSERT_GT(dev.verts.size(), 0u);
    for (const brio::Vertex& v : dev.verts) {
        EXPECT_EQ(v.r, 0);
        EXPECT_EQ(v.g, 255);
        EXPECT_EQ(v.a, 255);
    }
    ps->removeFromParent();
}

// Particles are born with the node at x = 100, then the node moves to 300 before the draw. With
// two pixels to a unit, free particles stay centred at 200 pixels and grouped ones are found at
// 600.
TEST_F(ParticleTest, FreeParticlesStayWhereTheyWereBornGroupedOnesMoveWithTheNode) {
    using PT = ParticleSystem::PositionType;
    for (PT type : {PT::Free, PT::Grouped}) {
        SCOPED_TRACE(int(type));
        CaptureDevice dev;
        brio::Renderer renderer(&dev);
        renderer.setProjection(2, 2); // two pixels a design unit
        ParticleConfig c = steadyConfig(10, 10, 60, -1);
        // With no speed of their own, the particles can change place only through the node's move.
        c.speed = 0;
        c.startSize = 4;
        auto ps = ParticleSystem::createWithConfig(c);
        ps->setPositionType(type);
        ps->setPosition(100, 50);
        scene_->addChild(ps);
        for (int i = 0; i < 10; ++i)
            ps->update(1 / 60.f);
        ASSERT_GT(ps->particleCount(), 0);
        ps->setPosition(300, 50);
        ps->draw(renderer, ps->nodeToParent());
        renderer.flush();
        ASSERT_EQ(dev.verts.size(), size_t(ps->particleCount()) * 4);
        const float bornX = type == PT::Free ? 100 : 300;
        for (int i = 0; i < ps->particleCount(); ++i) {
            EXPECT_NEAR(dev.centre(i).x, bornX * 2, 1e-3);
            EXPECT_NEAR(dev.centre(i).y, 50 * 2, 1e-3);
        }
        // Opposite corners of a particle of size 4 are 8 pixels apart in x.
        EXPECT_NEAR(dev.verts[2].x - dev.verts[0].x, 4 * 2, 1e-3) << "size in design units, drawn in pixels";
        ps->removeFromParent();
    }
}

} // namespace

// A description is read once: systems made from it again share what was read (a file changed
// meanwhile is not looked at); new search paths read it anew.
TEST_F(ParticleTest, ADescriptionIsReadOnceUntilTheFoldersChange) {
    write("spark.plist", plist("<key>maxParticles</key><integer>10</integer>"));
    EXPECT_EQ(ParticleSystem::create("spark.plist")->config().totalParticles, 10);
    write("spark.plist", plist("<key>maxParticles</key><integer>20</integer>"));
    EXPECT_EQ(ParticleSystem::create("spark.plist")->config().totalParticles, 10);
    // The same folder is set again, which shows that the call itself discards what was read, even
    // when the list of paths is unchanged.
    brio::FileUtils::instance().setSearchPaths({dir_.string()});
    EXPECT_EQ(ParticleSystem::create("spark.plist")->config().totalParticles, 20);
    // A description that was missing is looked for again in the new folders too.
    EXPECT_EQ(ParticleSystem::create("later.plist")->config().totalParticles, 0);
    write("later.plist", plist("<key>maxParticles</key><integer>5</integer>"));
    brio::FileUtils::instance().setSearchPaths({dir_.string()});
    EXPECT_EQ(ParticleSystem::create("later.plist")->config().totalParticles, 5);
}
