#include "brio/director.h"

#include "brio/audio.h"

#include "brio/resources.h"
#include "core_internal.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>

namespace brio {

// ---- View --------------------------------------------------------------------------------------

namespace {

// How design units land on a surface of `surface` pixels: pixel = design * scale + offset
// (both with y up from the bottom-left).
struct Fit {
    float sx = 1, sy = 1, ox = 0, oy = 0;
};

Fit fitFor(Size design, Size surface, ResolutionPolicy policy) {
    Fit f;
    if (design.width <= 0 || design.height <= 0 || surface.width <= 0 || surface.height <= 0) return f;
    f.sx = surface.width / design.width;
    f.sy = surface.height / design.height;
    if (policy == ResolutionPolicy::ExactFit) return f;
    const float s = policy == ResolutionPolicy::ShowAll ? std::min(f.sx, f.sy) : std::max(f.sx, f.sy);
    f.sx = f.sy = s;
    f.ox = (surface.width - design.width * s) * 0.5f;
    f.oy = (surface.height - design.height * s) * 0.5f;
    return f;
}

Size effectiveDesign(Size design, Size frame) {
    return (design.width > 0 && design.height > 0) ? design : frame;
}

} // namespace

Vec2 View::viewToDesign(Vec2 px) const {
    const Fit f = fitFor(effectiveDesign(design_, frame_), frame_, policy_);
    const float yUp = frame_.height - px.y;
    return {(px.x - f.ox) / f.sx, (yUp - f.oy) / f.sy};
}

Vec2 View::designToView(Vec2 d) const {
    const Fit f = fitFor(effectiveDesign(design_, frame_), frame_, policy_);
    return {d.x * f.sx + f.ox, frame_.height - (d.y * f.sy + f.oy)};
}

// ---- Director ----------------------------------------------------------------------------------

namespace {
Director* g_director = nullptr;
bool g_directorLive = false;
} // namespace

namespace detail {
Director* liveDirector() {
    return g_directorLive ? g_director : nullptr;
}
} // namespace detail

struct Director::Posted {
    std::mutex mutex;
    std::vector<std::function<void()>> queue;
    std::vector<std::function<void()>> running; // swapped in each frame; keeps its capacity
    int loopDepth = 0;
    bool purgePending = false;
};

namespace {
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

// ---- frame rate and fixed step -----------------------------------------------------------------

void FrameRateMeter::frameDrawn(double at, double workMs) {
    // A clock that went back (another clock was put in) starts the count again.
    if (!drawn_.empty() && at < drawn_.back().at) drawn_.clear();
    drawn_.push_back({at, workMs});
    while (drawn_.size() > 2 && at - drawn_.front().at > window_)
        drawn_.pop_front();
}

double FrameRateMeter::fps() const {
    if (drawn_.size() < 2) return 0;
    const double span = drawn_.back().at - drawn_.front().at;
    return span > 0 ? double(drawn_.size() - 1) / span : 0;
}

double FrameRateMeter::frameMs() const {
    if (drawn_.empty()) return 0;
    double sum = 0;
    for (const Drawn& d : drawn_)
        sum += d.workMs;
    return sum / double(drawn_.size());
}

int FixedStep::due(double now) {
    if (!started_) {
        started_ = true;
        last_ = now;
        pending_ = step_; // the first frame at once
    }
    if (now > last_) pending_ += now - last_;
    last_ = now;
    pending_ = std::min(pending_, maxCatchUp_ * step_);
    // A hair of tolerance: a clock that ticks exactly once a step must give one frame a tick,
    // whatever the rounding of the sum.
    const int frames = int((pending_ + step_ * 1e-6) / step_);
    pending_ = std::max(0.0, pending_ - frames * step_);
    return frames;
}

Director& Director::instance() {
    if (!g_director) {
        g_director = new Director;
        g_directorLive = true;
    }
    return *g_director;
}

void Director::resetInstance() {
    Director* d = g_director;
    if (!d) return;
    delete d; // the destructor clears g_director
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()), actions_(std::make_unique<ActionManager>()),
      events_(std::make_unique<EventDispatcher>()), posted_(std::make_unique<Posted>()) {
    // Actions advance as the first entry of every scheduler tick: they share its time scale and its
    // pause, and an action run from a scheduled function gets its first step on the next frame.
    ActionManager* am = actions_.get();
    scheduler_->schedule([am](float dt) { am->update(dt); }, am, "brio.actions", 0, -1, 0, false);
}

Director::~Director() {
    // Scenes leave while every service still works, so their nodes clean up properly.
    ended_ = true;
    posted_->purgePending = true;
    setNextScene();
    {
        std::lock_guard lock(posted_->mutex);
        posted_->queue.clear();
    }
    overlay = nullptr;
    // From here on nodes released by the services must not call back into them.
    g_directorLive = false;
    events_.reset();
    actions_.reset();
    scheduler_.reset();
    renderer_.reset();
    if (g_director == this) g_director = nullptr;
}

Size Director::winSize() const {
    if (!view_) return {0, 0};
    return effectiveDesign(view_->designSize(), view_->frameSize());
}

void Director::setRenderDevice(RenderDevice* dev) {
    if (renderer_) renderer_->flush();
    renderer_ = dev ? std::make_unique<Renderer>(dev) : nullptr;
}

// -- scenes --

void Director::runWithScene(Scene* s) {
    if (!s) return;
    if (!stack_.empty()) {
        replaceScene(s);
        return;
    }
    pushScene(s);
}

void Director::replaceScene(Scene* s) {
    if (!s) return;
    if (stack_.empty()) {
        pushScene(s);
        return;
    }
    stack_.back() = s;
    next_ = s;
    sendCleanupToOld_ = true;
}

void Director::pushScene(Scene* s) {
    if (!s) return;
    stack_.emplace_back(s);
    next_ = s;
    sendCleanupToOld_ = false;
}

void Director::popScene() {
    if (stack_.size() <= 1) {
        end(); // nothing left to show
        return;
    }
    stack_.pop_back();
    next_ = stack_.back();
    sendCleanupToOld_ = true;
}

// Applies the pending scene change, or (once ended) takes every scene down.
void Director::setNextScene() {
    if (posted_->purgePending) {
        posted_->purgePending = false;
        Ptr<Scene> old = std::move(running_);
        std::vector<Ptr<Scene>> stack = std::move(stack_);
        stack_.clear();
        next_ = nullptr;
        if (old) {
            if (old->isRunning()) old->onExit();
            old->cleanup();
            std::erase_if(stack, [&](const Ptr<Scene>& s) { return s.get() == old.get(); });
            old = nullptr;
        }
        // From the top down; covered scenes have had their onExit already.
        while (!stack.empty()) {
            stack.back()->cleanup();
            stack.pop_back();
        }
        return;
    }
    if (!next_) return;
    Ptr<Scene> next = std::move(next_);
    next_ = nullptr;
    if (next == running_) return; // e.g. pushed and popped again before the frame
    Ptr<Scene> old = std::move(running_);
    bool gone = false;
    if (old) {
        // A scene still on the stack is only covered; otherwise it is gone for good.
        const bool kept = std::find(stack_.begin(), stack_.end(), old) != stack_.end();
        if (old->isRunning()) old->onExit();
        if (!kept) old->cleanup();
        gone = !kept;
        old = nullptr; // released (destroyed unless someone else holds it) before the next enters
    }
    running_ = next;
    running_->onEnter();
    // What the scene that went used and no scene uses now leaves memory with it.
    if (gone) {
        TextureCache::instance().releaseUnused();
        Audio::instance().releaseUnused();
    }
}

void Director::pause() {
    paused_ = true;
}

void Director::resume() {
    paused_ = false;
}

void Director::end() {
    ended_ = true;
    posted_->purgePending = true;
    // Inside a frame the scenes go when the frame is over; outside one, at the next frame boundary
    // (a touch handler may be running in one of them right now).
}

// -- the frame --

void Director::runOnGameThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard lock(posted_->mutex);
    posted_->queue.push_back(std::move(fn));
}

double Director::wallNow() const {
    return wallClock_ ? wallClock_() : steadySeconds();
}

void Director::setWallClock(std::function<double()> clock) {
    wallClock_ = std::move(clock);
    meter_.reset();
}

void Director::mainLoop(float dt, bool draw) {
    const double start = wallNow();
    Posted& p = *posted_;

    if (ended_) {
        setNextScene(); // the purge, when end() came between frames
        return;
    }
    ++p.loopDepth;

    {
        std::lock_guard lock(p.mutex);
        p.running.swap(p.queue);
    }
    for (auto& fn : p.running) {
        fn();
        fn = nullptr;
    }
    p.running.clear();

    if (RenderDevice* dev = renderer_ ? renderer_->device() : nullptr) dev->stats = {};
    setNextScene();

    if (!paused_ && !ended_) {
        time_ += dt;
        scheduler_->update(dt);
    }
    ++frames_;

    const bool drawn = draw && renderer_ && !ended_;
    if (drawn) {
        // The figures describe what the player sees: this frame's own work and that of the
        // frames it caught up, and the pace of drawn frames.
        const double beforeDraw = wallNow();
        workMs_ += (beforeDraw - start) * 1000.0;
        stats_.fps = meter_.fps(); // the overlay drawn now shows the figures up to the last frame
        drawScene();
        const double end = wallNow();
        meter_.frameDrawn(end, workMs_ + (end - beforeDraw) * 1000.0);
        workMs_ = 0;
        stats_.fps = meter_.fps();
        stats_.frameMs = meter_.frameMs();
    } else {
        workMs_ += (wallNow() - start) * 1000.0;
    }
    if (RenderDevice* dev = renderer_ ? renderer_->device() : nullptr) {
        stats_.drawCalls = dev->stats.drawCalls;
        stats_.quads = dev->stats.quads;
    }

    --p.loopDepth;
    if (ended_ && p.loopDepth == 0) setNextScene();
}

void Director::drawFrame() {
    if (!renderer_ || ended_) return;
    if (RenderDevice* dev = renderer_->device()) dev->stats = {};
    drawScene();
}

void Director::drawScene() {
    Renderer& r = *renderer_;
    RenderDevice* dev = r.device();
    dev->setTarget(nullptr);
    Size surface{float(dev->targetWidth()), float(dev->targetHeight())};
    if ((surface.width <= 0 || surface.height <= 0) && view_) surface = view_->frameSize();
    const Size design = winSize();
    const Fit f = view_ ? fitFor(design, surface, view_->policy()) : Fit{};
    r.setProjection(f.sx, f.sy);
    dev->clear({0, 0, 0, 255});
    if (running_) {
        // The projection scales design units to pixels; a letterbox offset goes in as design units.
        Affine root;
        root.tx = f.ox / f.sx;
        root.ty = f.oy / f.sy;
        detail::drawTree(running_.get(), r, root);
    }
    if (overlay) overlay(r);
    r.flush();
    dev->present();
}

void Director::visitInto(Node* node, Renderer& r) {
    if (!node) return;
    // The node's position in its parent's space is taken as a place on the target.
    detail::drawTree(node, r, Affine{});
}

// ---- Application -------------------------------------------------------------------------------

namespace {
Application* g_application = nullptr;
GLContextAttrs g_glAttrs;
} // namespace

Application::Application() {
    g_application = this;
}

Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

Application* Application::instance() {
    return g_application;
}

void Application::setGLContextAttrs(const GLContextAttrs& a) {
    g_glAttrs = a;
}

GLContextAttrs Application::glContextAttrs() {
    return g_glAttrs;
}

// ---- FileUtils ---------------------------------------------------------------------------------

FileUtils& FileUtils::instance() {
    static FileUtils f;
    return f;
}

void FileUtils::setWritablePath(std::string dir) {
    if (dir.empty()) {
        writable_ = "./";
        return;
    }
    writable_ = std::move(dir);
    if (writable_.back() != '/') writable_.push_back('/');
}

void FileUtils::setSearchPaths(std::vector<std::string> dirs) {
    search_ = std::move(dirs);
    ++generation_;
}

bool FileUtils::exists(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

namespace {
void notServed(const std::string& path, const std::string& why) {
    logOnce("file " + path, LogLevel::Warn, "files", "'" + path + "' " + why + "; not read");
}
} // namespace

// Only a regular file is read from a folder, and a symlink only when it leads to one inside the
// same folder: a user's art folder cannot make the game read a device, a pipe or a file elsewhere.
bool FileUtils::servable(const std::string& dir, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec || st.type() == fs::file_type::not_found) return false;
    if (st.type() == fs::file_type::regular) return true;
    if (st.type() != fs::file_type::symlink) {
        notServed(path, st.type() == fs::file_type::directory ? "is a directory" : "is not a regular file");
        return false;
    }
    const fs::path target = fs::canonical(path, ec);
    if (ec) {
        notServed(path, "is a symlink that leads nowhere (" + ec.message() + ")");
        return false;
    }
    const fs::path root = fs::canonical(dir, ec);
    if (ec) return false;
    const auto rel = target.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") {
        notServed(path, "is a symlink out of its folder (to " + target.string() + ")");
        return false;
    }
    if (!fs::is_regular_file(target, ec)) {
        notServed(path, "is a symlink to something that is not a regular file");
        return false;
    }
    return true;
}

std::string FileUtils::fullPath(const std::string& name) const {
    if (name.empty()) return {};
    std::vector<std::string> candidates{name};
    constexpr std::string_view mp3 = ".mp3";
    if (name.size() > mp3.size() && name.ends_with(mp3)) {
        const std::string stem = name.substr(0, name.size() - mp3.size());
        candidates.push_back(stem + ".ogg");
        candidates.push_back(stem + ".wav");
    }
    if (name.front() == '/') {
        for (const auto& c : candidates)
            if (exists(c)) return c;
        return {};
    }
    auto join = [](const std::string& dir, const std::string& file) {
        std::string p;
        p.reserve(dir.size() + 1 + file.size());
        p.append(dir);
        if (!p.empty() && p.back() != '/') p.push_back('/');
        p.append(file);
        return p;
    };
    if (search_.empty()) {
        for (const auto& c : candidates)
            if (exists(c)) return c;
        return {};
    }
    // The first folder that can serve the name wins, whichever of its forms it has.
    for (const auto& dir : search_)
        for (const auto& c : candidates)
            if (std::string p = join(dir, c); servable(dir, p)) return p;
    return {};
}

} // namespace brio
