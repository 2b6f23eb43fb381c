// Brio: the small 2D scene-graph engine the game runs on.
// Basic value types, intrusive reference counting, logging and the one random source.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace brio {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

// (x, y) is the lower-left corner, y grows upwards.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    float midX() const { return origin.x + size.width * 0.5f; }
    float midY() const { return origin.y + size.height * 0.5f; }
    Vec2 center() const { return {midX(), midY()}; }
    bool empty() const { return size.width <= 0 || size.height <= 0; }
    // Inclusive edges; an empty rectangle (a node at scale 0) contains nothing.
    bool contains(Vec2 p) const {
        return !empty() && p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    bool intersects(const Rect& o) const {
        return !empty() && !o.empty() &&
               !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
    }
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
};
struct Color4B {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color4B&) const = default;
};
struct Color4F {
    float r = 0, g = 0, b = 0, a = 0;
};

// Blend factors as the GPU sees them; the pair (src, dst) is a node's blend function.
enum class BlendFactor : uint8_t {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstColor,
    OneMinusDstColor,
    DstAlpha,
    OneMinusDstAlpha,
};
struct BlendFunc {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    constexpr bool operator==(const BlendFunc&) const = default;
    static constexpr BlendFunc premultiplied() { return {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}; }
    static constexpr BlendFunc alpha() { return {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha}; }
    static constexpr BlendFunc additive() { return {BlendFactor::SrcAlpha, BlendFactor::One}; }
    // Draws nothing and takes the source's alpha out of the destination: an eraser.
    static constexpr BlendFunc erase() { return {BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha}; }
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this ∘ o: apply o first, then this.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine inverse() const;
    Rect applyToRect(const Rect& r) const; // the axis-aligned box around the transformed corners
};

// ---- reference counting ----------------------------------------------------------------------
// Engine objects (nodes, actions, textures, listeners) are counted. A parent, an action manager or
// a Ptr holds a reference; the game keeps plain pointers to nodes that their parents own.
class Ref {
  public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;
    void retain() { ++refs_; }
    void release() {
        if (--refs_ == 0) delete this;
    }
    int refCount() const { return refs_; }

  private:
    int refs_ = 0;
};

template <class T> class Ptr {
  public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    Ptr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    Ptr(const Ptr& o) : Ptr(o.p_) {}
    Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U> Ptr(const Ptr<U>& o) : Ptr(static_cast<T*>(o.get())) {}
    ~Ptr() {
        if (p_) p_->release();
    }
    Ptr& operator=(Ptr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

  private:
    T* p_ = nullptr;
};

// Creates a counted object; the returned Ptr holds the first reference.
template <class T, class... A> Ptr<T> make(A&&... a) {
    return Ptr<T>(new T(std::forward<A>(a)...));
}

// ---- logging ---------------------------------------------------------------------------------
enum class LogLevel { Debug, Info, Warn, Error };
void log(LogLevel level, std::string_view tag, std::string_view message);
// Logs the message only the first time this key is seen in the process (missing files, damaged data).
void logOnce(std::string_view key, LogLevel level, std::string_view tag, std::string_view message);
// A sink for tests: every logged line also goes here while set (nullptr restores stderr only).
using LogSink = void (*)(LogLevel, std::string_view tag, std::string_view message);
void setLogSink(LogSink sink);
void setLogQuiet(bool quiet); // no stderr output (the scenario runner keeps its output clean)
void resetLogOnce();          // forget the once-keys (a fresh game in the same process)

// Large blocks (decoded images, textures kept by a software GL driver) from mappings of their
// own, which go back to the system when freed: memory then follows the screen, instead of keeping
// the high-water mark of the day. Called once by a platform; does nothing where the C library
// has no such setting.
void returnLargeBlocksToTheSystem();

// Launch timing from outside: with BRIO_FIRST_FRAME_CLOCK set (not empty) in the environment, the first call
// prints "first-frame-clock NS" (CLOCK_MONOTONIC in nanoseconds, the clock a measuring script
// reads before it execs the program) and ends the process on the spot, so that the teardown is
// not part of the figure and the data folder is left as it was. Without the variable it does
// nothing. A platform calls it once its first frame is on the screen.
void firstFrameShown();

// The CRC-32 of PNG and zip (polynomial 0xEDB88320), for files that must detect damage.
uint32_t crc32(const void* data, size_t size);

// ---- the one random source ------------------------------------------------------------------
// 32-bit values from one seedable generator, so that a run with the same seed repeats exactly.
void seedRandom(uint32_t seed);
uint32_t random32();
float random01(); // random32() / 4294967295, in [0, 1]

} // namespace brio
