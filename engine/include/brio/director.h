// The director: the running scene and its stack, the frame loop, the view and its design
// resolution, and the engine-wide services (scheduler, actions, events, renderer).
#pragma once

#include "brio/action.h"
#include "brio/base.h"
#include "brio/event.h"
#include "brio/node.h"
#include "brio/render.h"
#include "brio/scheduler.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brio {

// How the design area maps onto the window. ExactFit stretches it over the whole window.
enum class ResolutionPolicy { ExactFit, ShowAll, NoBorder };

// The view: the device frame in pixels and the design resolution laid over it.
class View {
  public:
    explicit View(std::string name, Size framePixels) : name_(std::move(name)), frame_(framePixels) {}
    const std::string& name() const { return name_; }
    Size frameSize() const { return frame_; }
    void setFrameSize(Size s) { frame_ = s; }
    void setDesignResolution(Size design, ResolutionPolicy p) {
        design_ = design;
        policy_ = p;
    }
    Size designSize() const { return design_; }
    ResolutionPolicy policy() const { return policy_; }
    // View pixels (origin top-left) <-> design units (origin bottom-left).
    Vec2 viewToDesign(Vec2 px) const;
    Vec2 designToView(Vec2 d) const;

  private:
    std::string name_;
    Size frame_;
    Size design_{0, 0};
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
};

struct FrameStats {
    double frameMs = 0; // wall time of a drawn frame's update and draw, the mean over the window
    double fps = 0;     // frames drawn per wall-clock second over the window
    int drawCalls = 0;  // device calls of the last frame
    int quads = 0;
};

// Frames per second as the player sees them: the frames that were drawn within the last stretch
// of wall time. Frames that only advance the game (catching up after a stall, or a tool stepping
// without a renderer) show nothing new, so they do not count.
class FrameRateMeter {
  public:
    explicit FrameRateMeter(double windowSeconds = 1.0) : window_(windowSeconds) {}
    // A frame was drawn at wall time `at` (seconds, any origin); `workMs` is what its update and
    // draw took, the frames it caught up included.
    void frameDrawn(double at, double workMs);
    double fps() const;     // 0 until two frames were drawn
    double frameMs() const; // 0 before the first frame
    void reset() { drawn_.clear(); }

  private:
    struct Drawn {
        double at, workMs;
    };
    double window_;
    std::deque<Drawn> drawn_;
};

// The fixed step of a frame loop on the wall clock: how many frames of `step` seconds are due at
// wall time `now`. After a stall at most `maxCatchUp` frames are due (the rest of the time is
// let go), so a long pause never turns into a burst of game time.
class FixedStep {
  public:
    explicit FixedStep(double step = 1.0 / 60, int maxCatchUp = 5) : step_(step), maxCatchUp_(maxCatchUp) {}
    double step() const { return step_; }
    int due(double now);
    // Seconds from the last `due` call until the next frame is due.
    double untilNext() const { return pending_ >= step_ ? 0.0 : step_ - pending_; }

  private:
    double step_;
    int maxCatchUp_;
    bool started_ = false;
    double last_ = 0, pending_ = 0;
};

class Director {
  public:
    static Director& instance();
    // Tears everything down and builds a fresh director (a new process, in the scenario runner).
    static void resetInstance();

    void setView(std::unique_ptr<View> v) { view_ = std::move(v); }
    View* view() const { return view_.get(); }
    // Design units; the design resolution once set, else the frame size.
    Size winSize() const;
    Vec2 visibleOrigin() const { return {0, 0}; }

    void setRenderDevice(RenderDevice* dev); // not owned; nullptr = renderer off
    Renderer* renderer() { return renderer_.get(); }

    void runWithScene(Scene* s);
    void replaceScene(Scene* s); // takes effect at the start of the next frame, no transition
    void pushScene(Scene* s);    // the scene below is paused (onExit) until it is on top again
    void popScene();
    Scene* runningScene() const { return running_.get(); }
    // The scene that will be running after the pending change (for code that asks right after
    // replaceScene/pushScene).
    Scene* nextScene() const { return next_.get(); }
    int sceneDepth() const { return int(stack_.size()); }
    const std::vector<Ptr<Scene>>& sceneStack() const { return stack_; }

    // Pause: scheduler and actions stop (events still arrive); resume: go on.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double animationInterval() const { return interval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool displayStats() const { return displayStats_; }

    // Ends the engine: releases the scenes and stops the main loop at the next frame boundary.
    void end();
    bool hasEnded() const { return ended_; }

    // One frame: apply a pending scene change, advance scheduler and actions by dt, draw
    // (when a renderer is set and draw is true), present.
    void mainLoop(float dt, bool draw = true);
    // Draws the running scene as it is now onto the screen, without advancing time: what the
    // last frame showed. Tools that only look at the screen now and then (the scenario runner)
    // step frames without drawing and call this before they read pixels.
    void drawFrame();
    // Draws `node` as it is now into the current target (render targets use this).
    void visitInto(Node* node, Renderer& r);
    // Time since the director started running, frames included (sum of the dts).
    double time() const { return time_; }
    uint64_t frames() const { return frames_; }
    FrameStats& stats() { return stats_; }
    // The wall clock the stats are measured with, in seconds (default: the steady clock). Tests
    // put a clock of their own here; null restores the default.
    void setWallClock(std::function<double()> clock);

    Scheduler& scheduler() { return *scheduler_; }
    ActionManager& actions() { return *actions_; }
    EventDispatcher& events() { return *events_; }

    // Hooks for the platform layer: something to draw on top of the scene (the stats overlay,
    // a desktop host's banner), called after the scene is drawn.
    std::function<void(Renderer&)> overlay;

    // Runs fn on the game's thread at the start of the next frame. Safe from any thread: this is
    // how another thread (a host's callback) hands work to the game.
    void runOnGameThread(std::function<void()> fn);

    ~Director();

  private:
    Director();
    void setNextScene();
    void drawScene();
    double wallNow() const;
    std::unique_ptr<View> view_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<EventDispatcher> events_;
    std::unique_ptr<Renderer> renderer_;
    std::vector<Ptr<Scene>> stack_;
    Ptr<Scene> running_;
    Ptr<Scene> next_;
    bool sendCleanupToOld_ = false;
    bool paused_ = false;
    bool ended_ = false;
    bool displayStats_ = false;
    double interval_ = 1.0 / 60;
    double time_ = 0;
    uint64_t frames_ = 0;
    FrameStats stats_;
    FrameRateMeter meter_;
    std::function<double()> wallClock_;
    double workMs_ = 0; // update time of the frames since the last one drawn
    struct Posted;
    std::unique_ptr<Posted> posted_;
};

// The application object: the platform calls these; a game derives from it.
struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, samples = 0;
};

class Application {
  public:
    Application();
    virtual ~Application();
    static Application* instance();
    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    static void setGLContextAttrs(const GLContextAttrs& a);
    static GLContextAttrs glContextAttrs();
};

// File locations: the app's writable directory and where resources are searched.
class FileUtils {
  public:
    static FileUtils& instance();
    void setWritablePath(std::string dir); // with or without a trailing slash
    // Always ends with '/'.
    const std::string& writablePath() const { return writable_; }
    // Folders searched in order for a resource name (user art first, then the default pack).
    void setSearchPaths(std::vector<std::string> dirs);
    const std::vector<std::string>& searchPaths() const { return search_; }
    // Changes with every setSearchPaths: what was resolved through the old folders is stale.
    uint64_t searchGeneration() const { return generation_; }
    // The full path of a resource, "" when it is in no folder. A name ending in ".mp3" may be
    // served by a file of the same stem ending in ".ogg" or ".wav".
    std::string fullPath(const std::string& name) const;
    static bool exists(const std::string& path);
    // Whether `path`, in folder `dir`, may be read: a regular file, or a symlink that leads to one
    // inside `dir`. Anything else there (a directory, a pipe, a loop, a link out) is logged once.
    static bool servable(const std::string& dir, const std::string& path);

  private:
    std::string writable_ = "./";
    std::vector<std::string> search_;
    uint64_t generation_ = 0;
};

} // namespace brio
