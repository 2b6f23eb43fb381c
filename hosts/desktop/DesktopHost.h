// The desktop stand-in for the phone's host activity: a banner strip, a full-screen advertisement,
// a rewarded video with a countdown, toasts for sharing and the store links, and the exit dialog.
// Everything it reports back to the game comes from its own thread, as it does on the phone;
// its overlays are drawn over the game and take the mouse and the keys first while they show.
#pragma once

#include "HostTimers.h"
#include "bridge/HostActivity.h"

#include <brio/base.h>
#include <brio/event.h>
#include <brio/render.h>

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

struct DesktopHostSettings {
    bool bannerFill = true;
    double bannerDelay = 0.5; // from the first request until the banner is there
    bool adFill = true;       // false: full-screen advertisements never load
    double adDelay = 1.0;
    double adLength = 3.0; // the full-screen advertisement closes itself after this
    bool videoFill = true; // false: rewarded videos never load
    double videoDelay = 1.5;
    double videoLength = 5.0;
    bool videoCloseEarly = false; // the viewer gives up half-way: closed, never completed
    double toastLength = 3.0;
};

// What the host calls in the game. native() gives the game's own exported callbacks.
struct DesktopHostCallbacks {
    std::function<void()> fullScreenAdLoaded;
    std::function<void()> rewardedVideoLoaded;
    std::function<void(bool)> rewardedVideoCompleted;
    std::function<void(bool)> rewardedVideoClosed;
    std::function<void()> backOnKeyBack;
    static DesktopHostCallbacks native();
};

// A box in view pixels: (x, y) is the top-left corner, y grows downwards (as mouse positions do).
struct HostBox {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(brio::Vec2 p) const {
        return w > 0 && h > 0 && p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
    brio::Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

class DesktopHost : public HostActivity {
  public:
    DesktopHost(DesktopHostSettings settings, DesktopHostCallbacks callbacks, HostTimers& timers);
    ~DesktopHost() override;

    // From the game's thread; the work is done on the host's thread.
    void callStaticVoid(const char* classPath, const char* method) override;

    // The window's size in view pixels; the overlays are laid out in it.
    void setViewSize(brio::Size viewPixels);

    // Input from the window (view pixels). True when the host took it: the game must not see it.
    // A touch that began on an overlay stays with the host until it ends, and one that began in
    // the game stays with the game.
    bool touch(brio::EventDispatcher::Phase phase, brio::Vec2 viewPoint);
    bool key(brio::KeyCode key, bool pressed);

    // A toast of the host's own (the mute key, say).
    void showToast(std::string text) { toast(std::move(text), false); }

    // Draws whatever is showing into the renderer's current target (the screen), over the game.
    void draw(brio::Renderer& r);

    // What is on screen now.
    struct State {
        bool banner = false;
        bool fullScreenAd = false;
        double adLeft = 0; // seconds until it closes itself
        bool video = false;
        double videoLeft = 0; // seconds until the reward
        bool exitDialog = false;
        std::string toast; // "" when none
    };
    State state() const;

    struct Layout {
        HostBox banner, toast, adClose, videoClose, videoBar, dialog, yes, no;
        bool landscape = false;
    };
    Layout layout() const;

  private:
    enum class Button { None, Banner, AdClose, VideoClose, Yes, No };
    void handle(const std::string& method);
    void toast(std::string text, bool print);
    void finishVideo(uint64_t session, bool completed);
    void closeFullScreenAd(uint64_t session);
    void press(Button b);                // a click, on the game's thread
    Button buttonAt(brio::Vec2 p) const; // under the lock
    bool modalShowing() const;           // under the lock
    Layout layoutLocked() const;
    void logOnceUnknown(const std::string& method);

    const DesktopHostSettings settings_;
    const DesktopHostCallbacks callbacks_;
    HostTimers& timers_;

    mutable std::mutex mutex_;
    brio::Size view_{768, 1024};
    // banner
    bool bannerRequested_ = false, bannerLoaded_ = false, bannerWanted_ = false;
    // full-screen advertisement
    uint64_t adRequest_ = 0;
    bool adLoaded_ = false;
    bool adShowing_ = false;
    uint64_t adSession_ = 0, adTimer_ = 0;
    double adEnds_ = 0;
    // rewarded video
    uint64_t videoRequest_ = 0;
    bool videoLoaded_ = false;
    bool videoShowing_ = false;
    uint64_t videoSession_ = 0, videoTimer_ = 0;
    double videoStarted_ = 0, videoEnds_ = 0;
    // exit dialog
    bool dialog_ = false;
    // toast
    std::string toast_;
    double toastEnds_ = 0;
    // input
    enum class Owner { None, Host, Game } touchOwner_ = Owner::None;
    Button pressed_ = Button::None;
    std::set<std::string> unknown_;
};
