// Particle systems: the ".plist" description, emission, motion and drawing.
#include "brio/particle.h"

#include "brio/director.h"
#include "brio/resources.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace brio {

namespace {

constexpr const char* kTag = "particles";
constexpr float kPi = 3.14159265358979f;
// A description asking for more than this is damaged or hostile; it is held to the limit.
constexpr int kMaxParticles = 100000;

// Stretches random01 so that 0 gives -1, 0.5 gives 0 and 1 gives 1. Every variance below is
// multiplied by this, so a value spreads to both sides of its base: 20 with a variance of 5 lands
// between 15 and 25.
float rand11() {
    return random01() * 2 - 1;
}

// A NaN fails both comparisons and comes back unchanged, so callers that go on to an integer need
// their own guard, as toByte has.
float clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}
// Rounds to the nearest byte and saturates outside 0 to 1: 0.5 becomes 127.5 + 0.5, so 128. The
// clamping matters because particle colours are stepped each frame and may drift slightly past
// their range.
uint8_t toByte(float v) {
    if (!(v > 0)) return 0; // NaN included: converting it to an integer is undefined
    if (v >= 1) return 255;
    return uint8_t(v * 255 + 0.5f);
}

// Applies the matrix without its translation. Use it for differences and edge vectors; a point
// such as a particle's centre needs apply() instead.
Vec2 linear(const Affine& m, Vec2 v) {
    return {m.a * v.x + m.c * v.y, m.b * v.x + m.d * v.y};
}

// The GL enum numbers that descriptions use for blend factors.
constexpr std::pair<long, BlendFactor> kGlBlendFactors[] = {
    {0, BlendFactor::Zero},         {1, BlendFactor::One},
    {0x300, BlendFactor::SrcColor}, {0x301, BlendFactor::OneMinusSrcColor},
    {0x302, BlendFactor::SrcAlpha}, {0x303, BlendFactor::OneMinusSrcAlpha},
    {0x304, BlendFactor::DstAlpha}, {0x305, BlendFactor::OneMinusDstAlpha},
    {0x306, BlendFactor::DstColor}, {0x307, BlendFactor::OneMinusDstColor},
};

// Compares as doubles, so a fractional number matches no entry rather than being truncated onto
// one: 770 (0x302) is SrcAlpha, 770.5 is unknown. On false, out is left untouched and must not be
// read.
bool blendFactorFromGl(double n, BlendFactor& out) {
    for (auto [gl, factor] : kGlBlendFactors)
        if (double(gl) == n) {
            out = factor;
            return true;
        }
    return false;
}

// One value of the property list's top dictionary: a number (real, integer, true, false, or a
// string holding a number) and/or a string.
struct PlistValue {
    bool isNumber = false;
    double number = 0;
    std::string text;
};

// Accepts the text only when all of it, apart from surrounding blanks, is one finite number: "
// 12.5 " passes, "12px" and "inf" do not. On failure out keeps its value.
bool parseNumber(const char* s, double& out) {
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r')
        ++s;
    // strtod consumes nothing from an empty string and leaves end on the terminator, which the
    // check below would take for a good zero.
    if (!*s) return false;
    char* end = nullptr;
    double v = std::strtod(s, &end);
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    if (*end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Elements of any other kind (an array, a nested dictionary) come back with neither a number nor
// text, and the loader then ignores them. Only a string element fills text, so a file name must be
// given as one.
PlistValue readValue(const pugi::xml_node& n) {
    PlistValue v;
    std::string_view kind = n.name();
    if (kind == "true" || kind == "false") {
        v.isNumber = true;
        v.number = kind == "true" ? 1 : 0;
    } else if (kind == "real" || kind == "integer") {
        v.isNumber = parseNumber(n.child_value(), v.number);
    } else if (kind == "string") {
        v.text = n.child_value();
        v.isNumber = parseNumber(v.text.c_str(), v.number);
    }
    return v;
}

using FloatSetter = std::function<void(ParticleConfig&, float)>;

// Maps each numeric key to the field it sets. The table is built on the first call and shared
// afterwards; its string_view keys point at literals, which live as long as the program. Most
// setters store the value as given, because boundDescription checks the ranges once the whole file
// is read. Two spellings of the acceleration variances lead to the same field, so the later one in
// a file wins. maxRadius is the starting radius and minRadius the final one.
const std::unordered_map<std::string_view, FloatSetter>& floatKeys() {
    using C = ParticleConfig;
    static const std::unordered_map<std::string_view, FloatSetter> keys = {
        {"emitterType", [](C& c, float v) { c.mode = v >= 0.5f ? C::Radius : C::Gravity; }},
        {"maxParticles",
         [](C& c, float v) { c.totalParticles = int(std::clamp(v, 0.0f, float(kMaxParticles))); }},
        {"duration", [](C& c, float v) { c.duration = v; }},
        {"emissionRate", [](C& c, float v) { c.emissionRate = std::max(0.0f, v); }},
        {"particleLifespan", [](C& c, float v) { c.life = v; }},
        {"particleLifespanVariance", [](C& c, float v) { c.lifeVar = v; }},
        {"angle", [](C& c, float v) { c.angle = v; }},
        {"angleVariance", [](C& c, float v) { c.angleVar = v; }},
        {"speed", [](C& c, float v) { c.speed = v; }},
        {"speedVariance", [](C& c, float v) { c.speedVar = v; }},
        {"gravityx", [](C& c, float v) { c.gravity.x = v; }},
        {"gravityy", [](C& c, float v) { c.gravity.y = v; }},
        {"sourcePositionVariancex", [](C& c, float v) { c.posVar.x = v; }},
        {"sourcePositionVariancey", [](C& c, float v) { c.posVar.y = v; }},
        {"startParticleSize", [](C& c, float v) { c.startSize = v; }},
        {"startParticleSizeVariance", [](C& c, float v) { c.startSizeVar = v; }},
        {"finishParticleSize", [](C& c, float v) { c.endSize = v; }},
        {"finishParticleSizeVariance", [](C& c, float v) { c.endSizeVar = v; }},
        {"rotationStart", [](C& c, float v) { c.startSpin = v; }},
        {"rotationStartVariance", [](C& c, float v) { c.startSpinVar = v; }},
        {"rotationEnd", [](C& c, float v) { c.endSpin = v; }},
        {"rotationEndVariance", [](C& c, float v) { c.endSpinVar = v; }},
        {"startColorRed", [](C& c, float v) { c.startColor.r = v; }},
        {"startColorGreen", [](C& c, float v) { c.startColor.g = v; }},
        {"startColorBlue", [](C& c, float v) { c.startColor.b = v; }},
        {"startColorAlpha", [](C& c, float v) { c.startColor.a = v; }},
        {"startColorVarianceRed", [](C& c, float v) { c.startColorVar.r = v; }},
        {"startColorVarianceGreen", [](C& c, float v) { c.startColorVar.g = v; }},
        {"startColorVarianceBlue", [](C& c, float v) { c.startColorVar.b = v; }},
        {"startColorVarianceAlpha", [](C& c, float v) { c.startColorVar.a = v; }},
        {"finishColorRed", [](C& c, float v) { c.endColor.r = v; }},
        {"finishColorGreen", [](C& c, float v) { c.endColor.g = v; }},
        {"finishColorBlue", [](C& c, float v) { c.endColor.b = v; }},
        {"finishColorAlpha", [](C& c, float v) { c.endColor.a = v; }},
        {"finishColorVarianceRed", [](C& c, float v) { c.endColorVar.r = v; }},
        {"finishColorVarianceGreen", [](C& c, float v) { c.endColorVar.g = v; }},
        {"finishColorVarianceBlue", [](C& c, float v) { c.endColorVar.b = v; }},
        {"finishColorVarianceAlpha", [](C& c, float v) { c.endColorVar.a = v; }},
        {"radialAcceleration", [](C& c, float v) { c.radialAccel = v; }},
        {"radialAccelVariance", [](C& c, float v) { c.radialAccelVar = v; }},
        {"radialAccelerationVariance", [](C& c, float v) { c.radialAccelVar = v; }},
        {"tangentialAcceleration", [](C& c, float v) { c.tangentialAccel = v; }},
        {"tangentialAccelVariance", [](C& c, float v) { c.tangentialAccelVar = v; }},
        {"tangentialAccelerationVariance", [](C& c, float v) { c.tangentialAccelVar = v; }},
        {"maxRadius", [](C& c, float v) { c.startRadius = v; }},
        {"maxRadiusVariance", [](C& c, float v) { c.startRadiusVar = v; }},
        {"minRadius", [](C& c, float v) { c.endRadius = v; }},
        {"minRadiusVariance", [](C& c, float v) { c.endRadiusVar = v; }},
        {"rotatePerSecond", [](C& c, float v) { c.rotatePerSecond = v; }},
        {"rotatePerSecondVariance", [](C& c, float v) { c.rotatePerSecondVar = v; }},
    };
    return keys;
}

// What a description may ask for. Within these a system's work per frame stays bounded (the
// particles alive at once, each drawn at a bounded size) and its particles stay near the screen;
// the shipped descriptions are far inside them.
constexpr int kMaxDescribedParticles = 2000;
constexpr float kMaxSize = 256;
constexpr float kMaxLife = 60;
constexpr float kMaxRate = 10000;
constexpr float kMaxDistance = 10000; // speeds, accelerations, radii, spreads
constexpr float kMaxDegrees = 36000;
// Particles alive at once times the area of the largest: about twenty screens' worth of pixels.
constexpr float kMaxDrawnArea = 16e6f;

// Pairs a field with its allowed range. The accessor returns a reference, so one function serves
// to read the value, to write it back and to fetch the same field from a default config.
struct Bound {
    float& (*field)(ParticleConfig&);
    float lo, hi;
};

// A lambda without captures converts to the plain function pointer that Bound holds, and the
// expression may reach into a member, as startColor.r does.
#define BRIO_FIELD(expr) [](ParticleConfig& c) -> float& { return c.expr; }
// Two lower limits of -1 are there for special values: a negative duration never ends, and an
// endSize of exactly -1 means the particle keeps its starting size. A new numeric field needs a
// row here as well as in floatKeys, or its value goes unchecked. The particle count is an integer
// and is limited separately.
const Bound kBounds[] = {
    {BRIO_FIELD(duration), -1, 3600},
    {BRIO_FIELD(emissionRate), 0, kMaxRate},
    {BRIO_FIELD(life), 0, kMaxLife},
    {BRIO_FIELD(lifeVar), 0, kMaxLife},
    {BRIO_FIELD(angle), -kMaxDegrees, kMaxDegrees},
    {BRIO_FIELD(angleVar), -kMaxDegrees, kMaxDegrees},
    {BRIO_FIELD(startSize), 0, kMaxSize},
    {BRIO_FIELD(startSizeVar), 0, kMaxSize},
    {BRIO_FIELD(endSize), -1, kMaxSize},
    {BRIO_FIELD(endSizeVar), 0, kMaxSize},
    {BRIO_FIELD(startSpin), -kMaxDegrees, kMaxDegrees},
    {BRIO_FIELD(startSpinVar), -kMaxDegrees, kMaxDegrees},
    {BRIO_FIELD(endSpin), -kMaxDegrees, kMaxDegrees},
    {BRIO_FIELD(endSpinVar), -kMaxDegrees, kMaxDegrees},
    {BRIO_FIELD(startColor.r), 0, 1},
    {BRIO_FIELD(startColor.g), 0, 1},
    {BRIO_FIELD(startColor.b), 0, 1},
    {BRIO_FIELD(startColor.a), 0, 1},
    {BRIO_FIELD(startColorVar.r), 0, 1},
    {BRIO_FIELD(startColorVar.g), 0, 1},
    {BRIO_FIELD(startColorVar.b), 0, 1},
    {BRIO_FIELD(startColorVar.a), 0, 1},
    {BRIO_FIELD(endColor.r), 0, 1},
    {BRIO_FIELD(endColor.g), 0, 1},
    {BRIO_FIELD(endColor.b), 0, 1},
    {BRIO_FIELD(endColor.a), 0, 1},
    {BRIO_FIELD(endColorVar.r), 0, 1},
    {BRIO_FIELD(endColorVar.g), 0, 1},
    {BRIO_FIELD(endColorVar.b), 0, 1},
    {BRIO_FIELD(endColorVar.a), 0, 1},
    {BRIO_FIELD(posVar.x), -kMaxDistance, kMaxDistance},
    {BRIO_FIELD(posVar.y), -kMaxDistance, kMaxDistance},
    {BRIO_FIELD(gravity.x), -kMaxDistance, kMaxDistance},
    {BRIO_FIELD(gravity.y), -kMaxDistance, kMaxDistance},
    {BRIO_FIELD(speed), -kMaxDistance, kMaxDistance},
    {BRIO_FIELD(speedVar), -kMaxDistance, kMaxDistance},
    {BRIO_FIELD(radialAccel), -kMaxDistance, kMaxDistance},
    {BRIO_FIELD(radialAccelVar), -kMaxDistance, kMaxDistance},
    {BRIO_FIELD(tangentialAccel), -kMaxDistance, kMaxDistance},
    {BRIO_FIELD(tangentialAccelVar), -kMaxDistance, kMaxDistance},
    {BRIO_FIELD(startRadius), -kMaxDistance, kMaxDistance},
    {BRIO_FIELD(startRadiusVar), -kMaxDistance, kMaxDistance},
    {BRIO_FIELD(endRadius), -kMaxDistance, kMaxDistance},
    {BRIO_FIELD(endRadiusVar), -kMaxDistance, kMaxDistance},
    {BRIO_FIELD(rotatePerSecond), -kMaxDegrees, kMaxDegrees},
    {BRIO_FIELD(rotatePerSecondVar), -kMaxDegrees, kMaxDegrees},
};
#undef BRIO_FIELD

// Holds a read description to the bounds above; a value that is no number at all (an infinity,
// or a finite double beyond float) takes the default. Returns how many values were changed.
int boundDescription(ParticleConfig& c) {
    ParticleConfig defaults;
    defaults.emissionRate = 0; // a description's rate is implied unless it gives one
    int changed = 0;
    for (const Bound& b : kBounds) {
        float& v = b.field(c);
        // The finiteness test has to come first, since clamp would hand a NaN straight through. A
        // NaN also differs from any replacement, so it is counted as changed.
        const float want = std::isfinite(v) ? std::clamp(v, b.lo, b.hi) : b.field(defaults);
        if (want != v) {
            v = want;
            ++changed;
        }
    }
    // The sizes are already clamped here, which the area limit relies on. Largest size 64 allows
    // 16e6 / 4096 = 3906 particles, so the plain limit of 2000 holds; largest size 200 allows 16e6
    // / 40000 = 400. The area starts to decide at a size of about 89.
    int most = kMaxDescribedParticles;
    const float largest = std::max(c.startSize + c.startSizeVar, c.endSize + c.endSizeVar);
    if (largest > 0) most = std::min(most, std::max(1, int(kMaxDrawnArea / (largest * largest))));
    if (c.totalParticles > most) {
        c.totalParticles = most;
        ++changed;
    }
    return changed;
}

// A soft white dot, for systems that have no image of their own (the sun, or a description
// whose image is missing).
Ptr<Texture> makeGlowTexture(RenderDevice* dev) {
    constexpr int n = 32;
    Image img;
    img.width = img.height = n;
    img.pixels.resize(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Samples pixel centres and maps them to -1..1, which keeps the dot symmetric: column
            // 0 gives -0.96875 and column 31 gives 0.96875.
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            // Brightness falls from 1 at the centre to 0 at the rim; the corners lie beyond the
            // rim and would be negative without the clamp. Squaring it below makes the edge fade
            // out softly: halfway out, alpha is a quarter.
            float f = clamp01(1 - std::sqrt(dx * dx + dy * dy));
            img.set(x, y, {255, 255, 255, uint8_t(std::lround(f * f * 255))});
        }
    Ptr<Texture> t = dev ? dev->createTexture(img) : nullptr;
    // Without a device, or when it makes no texture, a texture object of the same size stands in,
    // so the function does not return null.
    if (!t) t = make<Texture>(nullptr, n, n, false);
    t->name = "<glow>";
    return t;
}

} // namespace

// ---- the .plist file ----------------------------------------------------------------------------

bool ParticleConfig::loadPlist(const std::string& path) {
    // Both failures return before any field is written, so the config is then unchanged. After
    // that point the method returns true, and keys that are absent, unknown or not numeric leave
    // their fields as they were.
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_file(path.c_str());
    if (!res) {
        logOnce("plist parse " + path, LogLevel::Warn, kTag,
                "cannot read particle description " + path + ": " + res.description());
        return false;
    }
    // Accepts a dictionary inside the plist element or directly at the top of the document.
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) dict = doc.child("dict");
    if (!dict) {
        logOnce("plist parse " + path, LogLevel::Warn, kTag,
                "particle description " + path + " has no dictionary");
        return false;
    }
    // The designer's rate is implied: as many particles a second as live at once over one life.
    emissionRate = 0;
    const auto& keys = floatKeys();
    bool blendSrcSet = false, blendDstSet = false;
    // Factors are gathered in a copy of the current blend, so a file that names only one of them,
    // or names one that is unknown, keeps the existing value of the other.
    BlendFunc b = blend;
    // A dictionary is a flat run of key and value elements, so the loop steps from key to key and
    // takes the sibling right after each. pugixml drops whitespace-only text and comments by
    // default, so that sibling is the value element itself.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        pugi::xml_node valueNode = k.next_sibling();
        // A key followed directly by another key has no value. Skipping it stops the second key
        // from being read as the value of the first.
        if (!valueNode || std::string_view(valueNode.name()) == "key") continue;
        std::string_view name = k.child_value();
        PlistValue v = readValue(valueNode);
        if (name == "textureFileName") {
            textureFile = v.text;
        } else if (name == "textureImageData") {
            if (!v.text.empty())
                logOnce("plist image data " + path, LogLevel::Info, kTag,
                        "embedded image data in " + path + " is not used; the image file is loaded instead");
        } else if (name == "blendFuncSource" || name == "blendFuncDestination") {
            BlendFactor f;
            if (!v.isNumber || !blendFactorFromGl(v.number, f)) {
                logOnce("plist blend " + path, LogLevel::Warn, kTag,
                        "unknown blend factor in " + path + "; keeping the default");
                continue;
            }
            if (name == "blendFuncSource") {
                b.src = f;
                blendSrcSet = true;
            } else {
                b.dst = f;
                blendDstSet = true;
            }
        } else if (auto it = keys.find(name); it != keys.end() && v.isNumber) {
            it->second(*this, float(v.number));
        }
    }
    if (blendSrcSet || blendDstSet) blend = b;
    // Runs after the whole dictionary is read, because the limit on the particle count depends on
    // the final sizes, whatever order the keys came in.
    if (int changed = boundDescription(*this))
        logOnce("plist bounds " + path, LogLevel::Warn, kTag,
                "particle description " + path + ": " + std::to_string(changed) +
                    " values out of range were held to what a particle system can draw");
    return true;
}

// ---- the system ---------------------------------------------------------------------------------

ParticleSystem::ParticleSystem() {
    particles_.reserve(size_t(cfg_.totalParticles));
}

// The config is taken as given except for its particle count, which setTotalParticles limits; the
// bounds for descriptions are applied by loadPlist only. An image that cannot be loaded leaves the
// texture unset, and draw then falls back to the glow.
Ptr<ParticleSystem> ParticleSystem::createWithConfig(const ParticleConfig& c) {
    auto ps = make<ParticleSystem>();
    ps->cfg_ = c;
    ps->setTotalParticles(c.totalParticles);
    if (!c.textureFile.empty()) ps->setTextureImage(c.textureFile);
    return ps;
}

namespace {
// Descriptions as read, by name: a system made again from the same file (a sparkle per finished
// step) neither looks the file up nor parses it again. Cleared when the search paths change.
struct ParsedPlist {
    // Stays false for a missing or unreadable file. Such entries are cached too, so a bad name is
    // not looked up again on each creation.
    bool ok = false;
    ParticleConfig config;
    std::string image; // the texture's name as found: in the search paths or beside the file
};
std::unordered_map<std::string, ParsedPlist> g_plists;
uint64_t g_plistGeneration = 0;

// The reference stays valid while other descriptions are added, since unordered_map does not move
// its elements on a rehash. A call after the search paths changed clears the map and ends it, so
// use the result at once and do not store it.
const ParsedPlist& parsedPlist(const std::string& plistName) {
    const uint64_t generation = FileUtils::instance().searchGeneration();
    if (generation != g_plistGeneration) {
        g_plists.clear();
        g_plistGeneration = generation;
    }
    if (auto it = g_plists.find(plistName); it != g_plists.end()) return it->second;
    ParsedPlist p;
    const std::string path = FileUtils::instance().fullPath(plistName);
    if (path.empty())
        logOnce("plist missing " + plistName, LogLevel::Warn, kTag,
                "particle description '" + plistName + "' not found; the system emits nothing");
    else
        p.ok = p.config.loadPlist(path);
    if (p.ok) {
        // The image is named relative to the .plist file: the search paths first, then the
        // file's own folder.
        p.image = p.config.textureFile;
        // Cleared so that createWithConfig does not load the image by its unresolved name;
        // create() sets the resolved one afterwards.
        p.config.textureFile.clear();
        // For "fx/star.plist" naming "dot.png", an image not found through the search paths
        // becomes "fx/dot.png". A description name without a slash has no folder to try, and the
        // image name stays as written.
        const size_t slash = plistName.rfind('/');
        if (!p.image.empty() && FileUtils::instance().fullPath(p.image).empty() && slash != std::string::npos)
            p.image = plistName.substr(0, slash + 1) + p.image;
    }
    return g_plists.emplace(plistName, std::move(p)).first->second;
}
} // namespace

// Returns a system even when the description cannot be used, so a caller can add it to the tree
// without a check.
Ptr<ParticleSystem> ParticleSystem::create(const std::string& plistName) {
    const ParsedPlist& parsed = parsedPlist(plistName);
    if (!parsed.ok) {
        auto ps = make<ParticleSystem>();
        // With a total of 0, update() emits nothing even if start() is called on this system
        // later.
        ps->setTotalParticles(0);
        ps->active_ = false;
        return ps;
    }
    auto ps = createWithConfig(parsed.config);
    if (!parsed.image.empty()) {
        ps->setTextureImage(parsed.image);
        // The cached config carries an empty image name, so the resolved one is recorded on this
        // system's own copy.
        ps->cfg_.textureFile = parsed.image;
    }
    return ps;
}

// An endless glow built in code. With no rate given and a life of 1, update() emits totalParticles
// a second. The angle variance of 360 sends particles in every direction, the end size of -1 keeps
// each at its starting size, and alpha runs from 1 to 0, so they fade rather than shrink.
Ptr<ParticleSystem> ParticleSystem::createSun(int totalParticles) {
    ParticleConfig c;
    c.mode = ParticleConfig::Gravity;
    c.totalParticles = totalParticles;
    c.duration = -1;
    c.emissionRate = 0; // follows the total and the life
    c.life = 1;
    c.lifeVar = 0.5f;
    c.angle = 90;
    c.angleVar = 360;
    c.speed = 20;
    c.speedVar = 5;
    c.gravity = {0, 15}; // the glow drifts upwards
    c.radialAccel = 0;
    c.tangentialAccel = 0;
    c.posVar = {0, 0};
    c.startSize = 30;
    c.startSizeVar = 10;
    c.endSize = -1;
    c.startColor = {1.0f, 0.55f, 0.2f, 1.0f};
    c.startColorVar = {0, 0.1f, 0.05f, 0};
    c.endColor = {1.0f, 0.3f, 0.05f, 0.0f};
    c.endColorVar = {};
    c.blend = BlendFunc::additive();
    return createWithConfig(c);
}

// Keeps the count between 0 and the hard limit and reserves room for it, so emission up to the
// total does not reallocate.
void ParticleSystem::setTotalParticles(int n) {
    if (n > kMaxParticles) {
        logOnce("particles too many", LogLevel::Warn, kTag,
                "particle system asked for " + std::to_string(n) + " particles; limited to " +
                    std::to_string(kMaxParticles));
        n = kMaxParticles;
    }
    n = std::max(0, n);
    cfg_.totalParticles = n;
    // New particles are appended and update() keeps their order, so lowering the total drops the
    // youngest ones.
    if (particles_.size() > size_t(n)) particles_.resize(size_t(n));
    particles_.reserve(size_t(n));
}

// On failure the current texture stays in place.
bool ParticleSystem::setTextureImage(const std::string& imageName) {
    Texture* t = TextureCache::instance().get(imageName);
    if (!t) return false;
    tex_ = t;
    return true;
}

// Restarts the emission clock but leaves living particles alone; reset() is the one that also
// clears them.
void ParticleSystem::start() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
}

// Ends emission only. Particles already alive go on moving and fading in update() until their time
// runs out.
void ParticleSystem::stop() {
    active_ = false;
    emitCounter_ = 0;
}

void ParticleSystem::reset() {
    particles_.clear();
    start();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Comes after the base call because scheduleUpdate registers the callback paused while the
    // node is not running. Entering again is harmless, as a callback already scheduled is left as
    // it is, and one removed by cleanup is put back.
    scheduleUpdate();
}

void ParticleSystem::emit() {
    Particle p;
    p.timeToLive = std::max(0.0f, cfg_.life + cfg_.lifeVar * rand11());
    // A variance larger than the life can bring the time to zero or below. Such a particle is
    // dropped, which also keeps the division below valid. The caller still subtracts its interval,
    // so the emission loop moves on.
    if (p.timeToLive <= 0) return;
    const float invLife = 1 / p.timeToLive;

    p.pos = {cfg_.sourcePosition.x + cfg_.posVar.x * rand11(),
             cfg_.sourcePosition.y + cfg_.posVar.y * rand11()};
    // Records where the node is at birth, in the space the particle is to stay fixed in: the world
    // for Free, the parent for Relative. Grouped particles move with the node and need no such
    // point. draw() compares this with the node's place at that time.
    switch (posType_) {
    case PositionType::Free:
        p.startPos = nodeToWorld().apply({0, 0});
        break;
    case PositionType::Relative:
        p.startPos = position_;
        break;
    case PositionType::Grouped:
        p.startPos = {};
        break;
    }

    // Both ends are clamped before the rate is worked out, so the straight line between them stays
    // within 0 to 1.
    auto colour = [](Color4F base, Color4F var) {
        return Color4F{clamp01(base.r + var.r * rand11()), clamp01(base.g + var.g * rand11()),
                       clamp01(base.b + var.b * rand11()), clamp01(base.a + var.a * rand11())};
    };
    Color4F start = colour(cfg_.startColor, cfg_.startColorVar);
    Color4F end = colour(cfg_.endColor, cfg_.endColorVar);
    p.color = start;
    // Changes are stored per second: alpha going from 1 to 0 over a life of 2 seconds gives -0.5.
    p.deltaColor = {(end.r - start.r) * invLife, (end.g - start.g) * invLife, (end.b - start.b) * invLife,
                    (end.a - start.a) * invLife};

    p.size = std::max(0.0f, cfg_.startSize + cfg_.startSizeVar * rand11());
    // Exactly -1 copies the size drawn just above, variance included, which makes deltaSize 0.
    float endSize = cfg_.endSize == -1 ? p.size : std::max(0.0f, cfg_.endSize + cfg_.endSizeVar * rand11());
    p.deltaSize = (endSize - p.size) * invLife;

    p.rotation = cfg_.startSpin + cfg_.startSpinVar * rand11();
    float endSpin = cfg_.endSpin + cfg_.endSpinVar * rand11();
    p.deltaRotation = (endSpin - p.rotation) * invLife;

    // In radians from here on. Gravity mode uses it as the direction of flight, Radius mode as the
    // starting place on the circle.
    float a = (cfg_.angle + cfg_.angleVar * rand11()) * kPi / 180;
    if (cfg_.mode == ParticleConfig::Gravity) {
        float s = cfg_.speed + cfg_.speedVar * rand11();
        // An angle of 90 with speed 20 gives a velocity of about (0, 20), straight up.
        p.dir = {std::cos(a) * s, std::sin(a) * s};
        p.radialAccel = cfg_.radialAccel + cfg_.radialAccelVar * rand11();
        p.tangentialAccel = cfg_.tangentialAccel + cfg_.tangentialAccelVar * rand11();
        p.angle = p.degreesPerSecond = p.radius = p.deltaRadius = 0;
    } else {
        p.radius = cfg_.startRadius + cfg_.startRadiusVar * rand11();
        float endRadius = cfg_.endRadius + cfg_.endRadiusVar * rand11();
        p.deltaRadius = (endRadius - p.radius) * invLife;
        p.angle = a;
        // Holds radians per second in spite of its name, because update() adds it directly to the
        // angle, which is in radians.
        p.degreesPerSecond = (cfg_.rotatePerSecond + cfg_.rotatePerSecondVar * rand11()) * kPi / 180;
        p.dir = {};
        p.radialAccel = p.tangentialAccel = 0;
    }
    particles_.push_back(p);
}

// Emits first, then ages and moves every particle, so one born in this call takes a full step of
// dt before it is drawn. Expired particles are dropped in the same pass.
void ParticleSystem::update(float dt) {
    if (dt < 0) dt = 0;
    if (active_) {
        // Without an explicit rate, the system is meant to hold its total in a steady state: 50
        // particles with a life of 2 seconds give 25 a second.
        float rate = cfg_.emissionRate > 0 ? cfg_.emissionRate
                                           : (cfg_.life > 0 ? float(cfg_.totalParticles) / cfg_.life : 0);
        if (rate > 0 && cfg_.totalParticles > 0) {
            const float every = 1 / rate;
            emitCounter_ += dt;
            // Time left over is carried to the next frame, so the rate does not depend on the
            // frame length. At 25 a second the interval is 0.04: a dt of 0.1 emits two particles
            // and keeps 0.02.
            while (emitCounter_ >= every && particles_.size() < size_t(cfg_.totalParticles)) {
                emit();
                emitCounter_ -= every;
            }
            // A full system does not save up particles for a burst later.
            emitCounter_ = std::min(emitCounter_, every);
        }
        elapsed_ += dt;
        // Tested after emission, so a duration of 0 still emits during one update. A negative
        // duration never stops by itself.
        if (cfg_.duration >= 0 && elapsed_ >= cfg_.duration) stop();
    }

    // Stable compaction: the drawing order of the survivors stays as it was.
    size_t alive = 0;
    const bool gravity = cfg_.mode == ParticleConfig::Gravity;
    for (size_t i = 0; i < particles_.size(); ++i) {
        // Works on a copy and writes it back at alive, which never runs ahead of i, so no particle
        // is overwritten before it has been read.
        Particle p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) continue;
        if (gravity) {
            Vec2 radial;
            float len = p.pos.length();
            // At the origin there is no outward direction, and dividing by a length of 0 would
            // spoil the position for the rest of the particle's life.
            if (len > 0) radial = p.pos * (1 / len);
            // The outward direction turned a quarter counterclockwise: (1, 0) becomes (0, 1).
            Vec2 tangential{-radial.y, radial.x};
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + cfg_.gravity;
            // Velocity is updated before position, so this frame's acceleration already counts in
            // this frame's movement.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position is computed afresh from angle and radius around the node's origin, so
            // the one set in emit() has no influence in this mode.
            p.pos = {std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius};
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        particles_[alive++] = p;
    }
    particles_.resize(alive);

    if (!active_ && particles_.empty() && autoRemove_ && parent_) {
        // Removed at the start of the next frame rather than from inside this update, which the
        // scheduler is running.
        Ptr<ParticleSystem> self(this);
        // The captured pointer keeps the system alive until the task runs. The conditions are
        // tested again there because start() may have been called in between. If several frames
        // queue a task, the later ones do nothing, since removeFromParent ignores a node without a
        // parent.
        Director::instance().runOnGameThread([self] {
            if (!self->active_ && self->particles_.empty() && self->autoRemove_) self->removeFromParent(true);
        });
    }
}

void ParticleSystem::draw(Renderer& r, const Affine& nodeToTarget) {
    if (particles_.empty() || !r.device()) return;
    // Made on the first draw that finds no texture, then kept by this system for later frames.
    if (!tex_) tex_ = makeGlowTexture(r.device());

    // Free and relative particles stay where they were born: their birth point, seen from where
    // the node is now, is a shift in the node's own space.
    Affine toNode;
    Vec2 here;
    bool shifted = posType_ != PositionType::Grouped;
    if (shifted) {
        const Affine m = posType_ == PositionType::Free ? nodeToWorld() : nodeToParent();
        // A zero determinant means the matrix has no inverse, which the shift below needs.
        if (m.a * m.d - m.b * m.c == 0) return; // scaled to nothing: no space to draw in
        toNode = m.inverse();
        here = {m.tx, m.ty};
    }

    // Description images are straight alpha; a source factor of One (written for premultiplied
    // images) would ignore the particles' fading alpha, so it becomes SrcAlpha here.
    BlendFunc blend = cfg_.blend;
    if (blend.src == BlendFactor::One) blend.src = BlendFactor::SrcAlpha;

    const float tint[3] = {color_.r / 255.0f, color_.g / 255.0f, color_.b / 255.0f};
    const float opacity = opacity_ / 255.0f;
    static const float uv[4] = {0, 0, 1, 1};
    // Design units of the target to its pixels.
    const Affine toPixels = Affine{r.projX(), 0, 0, r.projY(), 0, 0} * nodeToTarget;
    Texture* tex = tex_.get();
    for (const Particle& p : particles_) {
        // A particle that shrank to nothing is not drawn but still counts towards the total until
        // its life ends.
        if (p.size <= 0) continue;
        Vec2 c = p.pos;
        // If the node moved from x = 100 to x = 130 unscaled, a particle born at 100 is shifted by
        // -30 and so appears where it was. The shift is a difference of two points, so only the
        // linear part of the inverse applies.
        if (shifted) c += linear(toNode, p.startPos - here);
        float h = p.size * 0.5f;
        // Vectors from the centre to the middle of the right and top edges. Turning these two is
        // enough to rotate the whole quad.
        Vec2 ex{h, 0}, ey{0, h};
        if (p.rotation != 0) {
            float rad = p.rotation * kPi / 180, cs = std::cos(rad), sn = std::sin(rad);
            // At 90 degrees ex becomes (0, -h): the right edge points down.
            ex = {h * cs, -h * sn}; // clockwise, with y up
            ey = {h * sn, h * cs};
        }
        // The centre is a point and takes the full transform; the half edges are directions, and
        // adding the translation to them would displace the corners.
        Vec2 tc = toPixels.apply(c), tx = linear(toPixels, ex), ty = linear(toPixels, ey);
        // Starts at the minimum corner and goes round through the right side, the same order
        // quadCorners gives for sprites, so the texture coordinates match.
        const Vec2 corners[4] = {tc - tx - ty, tc + tx - ty, tc + tx + ty, tc - tx + ty};
        // The node's own colour and opacity are multiplied in only here, so changing them affects
        // particles already alive.
        Color4B col{toByte(p.color.r * tint[0]), toByte(p.color.g * tint[1]), toByte(p.color.b * tint[2]),
                    toByte(p.color.a * opacity)};
        r.quad(tex, blend, corners, uv, col);
    }
}

} // namespace brio
