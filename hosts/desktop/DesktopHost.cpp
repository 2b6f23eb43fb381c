/*
 * Plays the part of the phone's ad and dialog host. Named calls from the game are queued on the
 * timers and carried out in handle(), which changes the state behind mutex_ and posts further
 * timers for loading and closing. The window's input goes through touch() and key(), which find
 * the topmost overlay's button under the lock and run press() after releasing it. draw() copies
 * the state and layout first and paints from the copies. mutex_ is not recursive, so a method that
 * locks must not be called with the lock held, and the game's callbacks run without it.
 */
#include "DesktopHost.h"

#include "bridge/NativeCallbacks.h"

#include "brio/director.h"
#include "brio/resources.h"
#include "brio/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using brio::Vec2;
using Phase = brio::EventDispatcher::Phase;

// Each entry forwards to one of the game's exported functions. A set built by hand may leave
// entries empty, since every call below tests its entry first.
DesktopHostCallbacks DesktopHostCallbacks::native() {
    DesktopHostCallbacks c;
    c.fullScreenAdLoaded = [] { callCheckFullScreenAdStatus(); };
    c.rewardedVideoLoaded = [] { callCheckRewardedVideoAdStatus(); };
    c.rewardedVideoCompleted = [](bool v) { callSetRewardedVideoCompleted(v); };
    c.rewardedVideoClosed = [](bool v) { callSetRewardedVideoClosed(v); };
    c.backOnKeyBack = [] { callBackOnKeyBack(); };
    return c;
}

// The timers are kept by reference and the posted work captures this, so the timers must stay
// alive while the host is in use, and none of that work may run once the host is gone.
DesktopHost::DesktopHost(DesktopHostSettings settings, DesktopHostCallbacks callbacks, HostTimers& timers)
    : settings_(settings), callbacks_(std::move(callbacks)), timers_(timers) {}

DesktopHost::~DesktopHost() = default;

void DesktopHost::callStaticVoid(const char* classPath, const char* method) {
    (void)classPath; // one activity class on the desktop
    // Copied into a string because the work runs later, when the caller's pointer may no longer be
    // valid. A null method becomes an empty name, which handle() treats as an unknown one.
    std::string name = method ? method : "";
    // As on the phone, the call only hands the work over; the game never waits for it.
    timers_.post(0, [this, name] { handle(name); });
}

// Names are compared exactly, including their mixed capitals. Each branch locks for itself instead
// of one lock at the top, because toast() and logOnceUnknown() take mutex_ themselves.
void DesktopHost::handle(const std::string& method) {
    if (method == "requestBannerAd") {
        std::lock_guard lock(mutex_);
        // The banner is loaded once and then stays loaded, so repeated requests change nothing.
        // Loading and wanting are separate flags: showBannerAd may come before the delay is over,
        // and the banner then appears as soon as it is loaded.
        if (bannerRequested_ || !settings_.bannerFill) return;
        bannerRequested_ = true;
        // Posted with the lock held, which relies on post() not running the work inside the call:
        // the work takes the same lock.
        timers_.post(settings_.bannerDelay, [this] {
            std::lock_guard lock(mutex_);
            bannerLoaded_ = true;
        });
    } else if (method == "showBannerAd") {
        std::lock_guard lock(mutex_);
        bannerWanted_ = true;
    } else if (method == "requestNewInterstitial") {
        std::lock_guard lock(mutex_);
        // The number tells a late timer whether it is still current. With a delay of 1.0 s,
        // request 1 at 0 s and request 2 at 0.4 s, the timer at 1.0 s finds 1 against 2 and stops,
        // and the one at 1.4 s reports the load.
        const uint64_t request = ++adRequest_;
        // A new request also discards an advertisement that was loaded but not yet shown.
        adLoaded_ = false;
        if (!settings_.adFill) return; // no advertiser today: the game's time-out goes on without one
        timers_.post(settings_.adDelay, [this, request] {
            {
                std::lock_guard lock(mutex_);
                if (request != adRequest_) return; // a newer request took its place
                adLoaded_ = true;
            }
            // Called after the inner block has released the lock, so the game may call state() or
            // another locking method from its callback without a deadlock.
            if (callbacks_.fullScreenAdLoaded) callbacks_.fullScreenAdLoaded();
        });
    } else if (method == "ShowFullScreenAd") {
        std::lock_guard lock(mutex_);
        if (!adLoaded_ || adShowing_) {
            brio::logOnce("host:ad-not-loaded", brio::LogLevel::Info, "host",
                          "ShowFullScreenAd without a loaded advertisement: nothing shown");
            return;
        }
        // One load pays for one showing: after this the game has to request again before
        // ShowFullScreenAd does anything.
        adLoaded_ = false;
        adShowing_ = true;
        // The session number ties the closing timer to this showing, so a timer left over from an
        // advertisement closed by hand cannot close the next one.
        const uint64_t session = ++adSession_;
        adEnds_ = timers_.now() + settings_.adLength;
        adTimer_ = timers_.post(settings_.adLength, [this, session] { closeFullScreenAd(session); });
    } else if (method == "requestNewRewardedVideo") {
        std::lock_guard lock(mutex_);
        const uint64_t request = ++videoRequest_;
        videoLoaded_ = false;
        if (!settings_.videoFill) return;
        timers_.post(settings_.videoDelay, [this, request] {
            {
                std::lock_guard lock(mutex_);
                if (request != videoRequest_) return;
                videoLoaded_ = true;
            }
            if (callbacks_.rewardedVideoLoaded) callbacks_.rewardedVideoLoaded();
        });
    } else if (method == "ShowRewardedVideo") {
        std::lock_guard lock(mutex_);
        if (!videoLoaded_ || videoShowing_) {
            brio::logOnce("host:video-not-loaded", brio::LogLevel::Info, "host",
                          "ShowRewardedVideo without a loaded video: nothing shown");
            return;
        }
        // The same scheme as for the full-screen advertisement: the load is used up, and a session
        // number marks this showing.
        videoLoaded_ = false;
        videoShowing_ = true;
        const uint64_t session = ++videoSession_;
        videoStarted_ = timers_.now();
        // The end stays at the full length even when the viewer gives up half-way. With 5 s the
        // video then closes after 2.5 s, while the countdown still reads 3 and the bar is half
        // full.
        videoEnds_ = videoStarted_ + settings_.videoLength;
        const bool giveUp = settings_.videoCloseEarly;
        const double runFor = giveUp ? settings_.videoLength * 0.5 : settings_.videoLength;
        videoTimer_ = timers_.post(runFor, [this, session, giveUp] { finishVideo(session, !giveUp); });
    } else if (method == "openShare") {
        // No lock is taken here, since toast() locks. The text is also printed, so that the path
        // can be copied from the console.
        const std::string path = brio::FileUtils::instance().writablePath() + "imageNameToSave.png";
        if (brio::FileUtils::exists(path))
            toast("Picture saved to " + path, true);
        else
            toast("Nothing to share: no picture at " + path, true);
    } else if (method == "moreApps") {
        toast("More apps: the store page would open here", false);
    } else if (method == "RateUs") {
        toast("Rate us: the rating page would open here", false);
    } else if (method == "levelComingSoon") {
        toast("This level is coming soon", false);
    } else if (method == "unlockNotSaved") {
        toast("The unlock could not be saved (is the disk full?): it stays open until the game is closed, "
              "and is saved as soon as there is room",
              true);
    } else if (method == "exitGameAdPopup") {
        // Only raises the dialog; the answer comes later through press(), from a click or a key.
        std::lock_guard lock(mutex_);
        dialog_ = true;
    } else {
        logOnceUnknown(method);
    }
}

void DesktopHost::logOnceUnknown(const std::string& method) {
    std::lock_guard lock(mutex_);
    // insert() reports false in second when the name is already in the set, so each unknown name
    // is logged once per host.
    if (!unknown_.insert(method).second) return;
    brio::log(brio::LogLevel::Warn, "host", "no host method \"" + method + "\": ignored");
}

void DesktopHost::toast(std::string text, bool print) {
    if (print) {
        // The text goes through "%s" so that a percent sign in a path is printed as it is.
        // Printing comes before the lock, so a slow console does not hold up the game's thread.
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    }
    std::lock_guard lock(mutex_);
    // There is one toast at a time: a new text replaces the old one and starts its time afresh.
    toast_ = std::move(text);
    toastEnds_ = timers_.now() + settings_.toastLength;
}

void DesktopHost::finishVideo(uint64_t session, bool completed) {
    {
        std::lock_guard lock(mutex_);
        // press() may have closed this video just before its timer ran, and another may have
        // started since; the flag catches the first case and the session number the second.
        if (!videoShowing_ || session != videoSession_) return; // closed already
        videoShowing_ = false;
    }
    // The reward is reported before the closing, so the game already knows the result when it
    // hears that the video is gone. A video given up half-way reports only the closing.
    if (completed && callbacks_.rewardedVideoCompleted) callbacks_.rewardedVideoCompleted(true);
    if (callbacks_.rewardedVideoClosed) callbacks_.rewardedVideoClosed(true);
}

// Only the timer comes here; the button closes the advertisement in press(). Neither way reports
// anything to the game.
void DesktopHost::closeFullScreenAd(uint64_t session) {
    std::lock_guard lock(mutex_);
    if (adShowing_ && session == adSession_) adShowing_ = false;
}

void DesktopHost::setViewSize(brio::Size viewPixels) {
    std::lock_guard lock(mutex_);
    // A size with a zero or negative side is ignored and the last good one kept, so the layout
    // always has a real area to work in.
    if (viewPixels.width > 0 && viewPixels.height > 0) view_ = viewPixels;
}

// ---- layout ------------------------------------------------------------------------------------

DesktopHost::Layout DesktopHost::layout() const {
    std::lock_guard lock(mutex_);
    return layoutLocked();
}

// The caller must hold mutex_. buttonAt() and draw() use this form because they need the layout
// together with other state under one lock.
DesktopHost::Layout DesktopHost::layoutLocked() const {
    Layout l;
    const float W = view_.width, H = view_.height;
    const float m = std::min(W, H);
    // A square view counts as portrait.
    l.landscape = W > H;
    // The banner sits in the black band the game leaves for it: along the bottom in landscape,
    // along the top in portrait.
    {
        // In landscape at H = 768 the band is 122 high and the banner 97.6, starting at y = 646 +
        // 12.2 = 658.2. In portrait at 768 x 1024 the band is 104.4 high and the banner 83.5 high
        // and 534.5 wide.
        const float bandH = l.landscape ? H * 122.f / 768.f : H * (1024.f - 919.6f) / 1024.f;
        const float h = bandH * 0.8f;
        const float w = std::min(W * 0.9f, h * 6.4f);
        const float bandTop = l.landscape ? H - bandH : 0.f;
        l.banner = {(W - w) * 0.5f, bandTop + (bandH - h) * 0.5f, w, h};
    }
    {
        const float h = m * 0.07f;
        const float w = W * 0.9f;
        // Keeps the toast clear of the banner: at H = 768 in landscape it starts at 537.6, above
        // the banner's 658.2; at H = 1024 in portrait it starts at 143.4, below the band's 104.4.
        const float y = l.landscape ? H * 0.70f : H * 0.14f;
        l.toast = {(W - w) * 0.5f, y, w, h};
    }
    {
        const float s = m * 0.1f;
        const float margin = s * 0.35f;
        l.adClose = {W - s - margin, margin, s, s};
        // Both close buttons share one box. When both overlays show, buttonAt() gives the click to
        // the video, which is drawn on top.
        l.videoClose = l.adClose;
        const float barH = m * 0.02f;
        l.videoBar = {W * 0.08f, H - barH - m * 0.06f, W * 0.84f, barH};
    }
    {
        // At 768 x 1024 the dialog is 576 x 403.2 with its corner at (96, 310.4). Its buttons are
        // 195.8 wide and start at x = 153.6 and 418.6, the same distance from either edge.
        const float w = std::min(W * 0.8f, m * 0.75f);
        const float h = w * 0.7f;
        l.dialog = {(W - w) * 0.5f, (H - h) * 0.5f, w, h};
        const float bw = w * 0.34f, bh = h * 0.2f;
        const float by = l.dialog.y + h - bh - h * 0.08f;
        l.yes = {l.dialog.x + w * 0.1f, by, bw, bh};
        l.no = {l.dialog.x + w - w * 0.1f - bw, by, bw, bh};
    }
    return l;
}

// ---- state and input ---------------------------------------------------------------------------

DesktopHost::State DesktopHost::state() const {
    // Returns a copy, so that draw() can work from it without holding the lock.
    std::lock_guard lock(mutex_);
    State s;
    const double now = timers_.now();
    s.banner = bannerLoaded_ && bannerWanted_;
    s.fullScreenAd = adShowing_;
    // Held at zero because the closing timer may run a little after the end time has passed.
    s.adLeft = adShowing_ ? std::max(0.0, adEnds_ - now) : 0;
    s.video = videoShowing_;
    s.videoLeft = videoShowing_ ? std::max(0.0, videoEnds_ - now) : 0;
    s.exitDialog = dialog_;
    // No timer removes a toast: its text stays in toast_ and is just not reported once its time is
    // over.
    if (now < toastEnds_) s.toast = toast_;
    return s;
}

// These overlays block the game. The banner and toasts do not: the banner takes only touches on
// itself, and a toast takes none.
bool DesktopHost::modalShowing() const {
    return adShowing_ || videoShowing_ || dialog_;
}

DesktopHost::Button DesktopHost::buttonAt(Vec2 p) const {
    // The locked form is needed here, as touch() already holds mutex_.
    const Layout l = layoutLocked();
    // The topmost overlay decides: the dialog, then the video, then the advertisement.
    if (dialog_) {
        if (l.yes.contains(p)) return Button::Yes;
        if (l.no.contains(p)) return Button::No;
        return Button::None;
    }
    if (videoShowing_) return l.videoClose.contains(p) ? Button::VideoClose : Button::None;
    if (adShowing_) return l.adClose.contains(p) ? Button::AdClose : Button::None;
    // Only with no overlay above it: the banner is hidden under them.
    if (bannerLoaded_ && bannerWanted_ && l.banner.contains(p)) return Button::Banner;
    return Button::None;
}

bool DesktopHost::touch(Phase phase, Vec2 p) {
    Button fire = Button::None;
    bool taken = false;
    {
        std::lock_guard lock(mutex_);
        if (phase == Phase::Began) {
            // With an overlay up, a touch beside its buttons gives None but still belongs to the
            // host, so it does nothing and does not reach the game underneath.
            const Button b = buttonAt(p);
            if (modalShowing() || b != Button::None) {
                touchOwner_ = Owner::Host;
                pressed_ = b;
            } else {
                touchOwner_ = Owner::Game;
            }
            return touchOwner_ == Owner::Host;
        }
        // Moves and the end follow the owner chosen at the start, even if an overlay has appeared
        // or closed in between.
        taken = touchOwner_ == Owner::Host;
        if (phase == Phase::Ended || phase == Phase::Cancelled) {
            // A click counts only if the same button is under the finger at the release. Pressing
            // Yes and releasing on No does nothing, nor does releasing on an advertisement that
            // closed itself meanwhile; a cancelled touch never clicks.
            if (taken && phase == Phase::Ended && pressed_ != Button::None && buttonAt(p) == pressed_)
                fire = pressed_;
            pressed_ = Button::None;
            touchOwner_ = Owner::None;
        }
    }
    // press() locks mutex_ again, so it has to wait until the block above has released it.
    if (fire != Button::None) press(fire);
    return taken;
}

bool DesktopHost::key(brio::KeyCode k, bool pressed) {
    Button fire = Button::None;
    {
        std::lock_guard lock(mutex_);
        // The stats key is the window's own, whatever is showing.
        if (!modalShowing() || k == brio::KeyCode::F3) return false;
        // The back key answers the topmost overlay, on release as the game's own keys do.
        if (!pressed) {
            // Back answers No to the dialog and closes a video or an advertisement. Enter works
            // for the dialog alone, as Yes.
            if (dialog_) {
                if (k == brio::KeyCode::Back) fire = Button::No;
                if (k == brio::KeyCode::Enter) fire = Button::Yes;
            } else if (videoShowing_) {
                if (k == brio::KeyCode::Back) fire = Button::VideoClose;
            } else if (adShowing_) {
                if (k == brio::KeyCode::Back) fire = Button::AdClose;
            }
        }
    }
    if (fire != Button::None) press(fire);
    return true; // nothing reaches the game while an overlay is up
}

// The lock was free between finding the button and coming here, so a timer may have closed the
// overlay. The cases that stop a timer or report to the game therefore test their flag again.
void DesktopHost::press(Button b) {
    std::lock_guard lock(mutex_);
    switch (b) {
    case Button::None:
        break;
    case Button::Banner:
        // Written directly instead of through toast(), which would lock mutex_ a second time.
        toast_ = "Banner: the advertiser's page would open here";
        toastEnds_ = timers_.now() + settings_.toastLength;
        break;
    case Button::AdClose:
        if (adShowing_) {
            adShowing_ = false;
            // If the timer's work has already started and is waiting for the lock, cancelling may
            // come too late; closeFullScreenAd() then finds the flag down and does nothing.
            timers_.cancel(adTimer_);
        }
        break;
    case Button::VideoClose:
        if (videoShowing_) {
            // Closed before the end: no reward, and the player is told why the item stays locked.
            // The report comes from the host's thread.
            videoShowing_ = false;
            timers_.cancel(videoTimer_);
            toast_ = "Video closed early: the item stays locked";
            toastEnds_ = timers_.now() + settings_.toastLength;
            // Posting also moves the callback out from under the lock that press() holds.
            timers_.post(0, [this] {
                if (callbacks_.rewardedVideoClosed) callbacks_.rewardedVideoClosed(true);
            });
        }
        break;
    case Button::Yes:
        if (dialog_) {
            // The dialog comes down before the game hears of the answer, so it no longer blocks
            // input by then.
            dialog_ = false;
            timers_.post(0, [this] {
                if (callbacks_.backOnKeyBack) callbacks_.backOnKeyBack();
            });
        }
        break;
    case Button::No:
        // Staying in the game needs no report.
        dialog_ = false;
        break;
    }
}

// ---- drawing -----------------------------------------------------------------------------------

namespace {

// The margins come off both sides: with dx at a fifth of the width, three fifths are left.
HostBox inset(const HostBox& b, float dx, float dy) {
    return {b.x + dx, b.y + dy, b.w - 2 * dx, b.h - 2 * dy};
}

// Draws boxes given in view pixels into the current target, whatever its pixel size.
class Painter {
  public:
    // Finds how many target pixels one view pixel covers: a 400 x 800 view on an 800 x 1600 target
    // gives 2 both ways. Without a device the view's own size is used. The floor of 1 avoids
    // dividing by zero.
    Painter(brio::Renderer& r, brio::Size view) : r_(r) {
        brio::RenderDevice* dev = r.device();
        tw_ = dev ? float(dev->targetWidth()) : view.width;
        th_ = dev ? float(dev->targetHeight()) : view.height;
        sx_ = tw_ / std::max(1.f, view.width);
        sy_ = th_ / std::max(1.f, view.height);
    }
    // The smaller factor is used for text heights, so letters do not outgrow their box when the
    // two directions scale differently.
    float scale() const { return std::min(sx_, sy_); }

    void fill(const HostBox& b, brio::Color4B c) { quad(nullptr, b, c); }

    // The image stretched over the box; false (and nothing drawn) when the pack lacks it.
    bool image(const std::string& name, const HostBox& b, brio::Color4B tint = {255, 255, 255, 255}) {
        brio::Texture* t = brio::TextureCache::instance().get(name);
        if (!t) return false;
        quad(t, b, tint);
        return true;
    }

    // The image as large as fits in the box, keeping its proportions, centred.
    bool fitted(const std::string& name, const HostBox& b) {
        brio::Texture* t = brio::TextureCache::instance().get(name);
        // An image with no size is treated as missing, since the next line divides by its width
        // and height.
        if (!t || t->width() <= 0 || t->height() <= 0) return false;
        // A 200 x 100 image in a 300 x 300 box gets k = min(1.5, 3) = 1.5, so it is drawn 300 x
        // 150 with 75 free above and below.
        const float k = std::min(b.w / float(t->width()), b.h / float(t->height()));
        const float w = float(t->width()) * k, h = float(t->height()) * k;
        quad(t, {b.x + (b.w - w) * 0.5f, b.y + (b.h - h) * 0.5f, w, h}, {255, 255, 255, 255});
        return true;
    }

    // A line of text on a dark strip just large enough for it, its top-left corner at (x, y).
    void label(const std::string& s, float x, float y, float height) {
        const float pad = height * 0.3f;
        // textWidth() is given target pixels and answers in them; dividing by sx_ brings the width
        // back to view pixels, which boxes use.
        const float w = brio::textWidth(s, height * scale()) / sx_;
        const HostBox strip{x, y, w + 2 * pad, height + 2 * pad};
        fill(strip, {0, 0, 0, 160});
        text(s, inset(strip, pad, pad), height, {255, 255, 255, 255});
    }

    // The words of `s` in lines no wider than `width` view pixels at a line height of `height`;
    // a word wider than that (a path) stands on a line of its own and is shrunk when drawn.
    std::vector<std::string> wrap(const std::string& s, float width, float height) const {
        // The same pixel height as in text(), so a line that fits here is not shrunk there.
        const float px = std::max(1.f, height * scale());
        std::vector<std::string> lines;
        std::string line;
        size_t at = 0;
        while (at < s.size()) {
            size_t end = s.find(' ', at);
            if (end == std::string::npos) end = s.size();
            const std::string word = s.substr(at, end - at);
            at = end + 1;
            const std::string longer = line.empty() ? word : line + " " + word;
            // The test for an empty line lets a word wider than the box start its line without an
            // empty line being pushed before it.
            if (!line.empty() && brio::textWidth(longer, px) / sx_ > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
        }
        // The last line is still pending when the words run out. An empty text gives no lines at
        // all.
        if (!line.empty()) lines.push_back(line);
        return lines;
    }

    // One line of text centred in the box, as tall as `height` view pixels at most and never
    // wider than the box.
    void text(const std::string& s, const HostBox& b, float height, brio::Color4B c) {
        if (s.empty()) return;
        float px = std::max(1.f, height * scale());
        const float maxW = b.w * sx_;
        const float w = brio::textWidth(s, px);
        // Text 300 wide in a box of 200 is set at two thirds of its height. The width is then
        // measured again for centring, since it need not shrink in exact proportion.
        if (w > maxW && w > 0) px *= maxW / w;
        const float tw = brio::textWidth(s, px);
        // The target's y grows upwards while the box's grows downwards, so the centre is measured
        // from the target's top edge.
        const float cx = (b.x + b.w * 0.5f) * sx_, cy = th_ - (b.y + b.h * 0.5f) * sy_;
        brio::drawText(r_, s, {cx - tw * 0.5f, cy - px * 0.5f}, px, c);
    }

  private:
    void quad(brio::Texture* t, const HostBox& b, brio::Color4B c) {
        const float x0 = b.x * sx_, x1 = (b.x + b.w) * sx_;
        // Flips the box for the target: at scale 1 on a target 1000 high, a box at y = 100 that is
        // 50 high runs from y0 = 850 to y1 = 900. The corners go round from the bottom left.
        const float y0 = th_ - (b.y + b.h) * sy_, y1 = th_ - b.y * sy_;
        const brio::Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        const float uv[4] = {0, 0, 1, 1};
        r_.quad(t, brio::BlendFunc::alpha(), corners, uv, c);
    }

    brio::Renderer& r_;
    float tw_, th_, sx_, sy_;
};

brio::Color4B pressedTint(bool pressed) {
    return pressed ? brio::Color4B{190, 190, 190, 255} : brio::Color4B{255, 255, 255, 255};
}

// The drawn X stands in when the image is missing, so an overlay can be closed by mouse either
// way.
void closeButton(Painter& p, const HostBox& b, bool pressed) {
    if (p.image("host_close.png", b, pressedTint(pressed))) return;
    p.fill(b, pressed ? brio::Color4B{120, 120, 120, 230} : brio::Color4B{70, 70, 70, 230});
    p.text("X", inset(b, b.w * 0.2f, b.h * 0.2f), b.h * 0.6f, {255, 255, 255, 255});
}

} // namespace

void DesktopHost::draw(brio::Renderer& r) {
    // Taken before the lock below, because state() locks mutex_ itself. No painting is done under
    // the lock, so the host's timers are not held up by it.
    const State s = state();
    Layout l;
    Button pressed;
    brio::Size view;
    double videoLength;
    {
        std::lock_guard lock(mutex_);
        l = layoutLocked();
        pressed = pressed_;
        view = view_;
        // Kept above zero because the progress bar divides by it, also before a first video has
        // set the two times.
        videoLength = std::max(0.001, videoEnds_ - videoStarted_);
    }
    const HostBox screen{0, 0, view.width, view.height};
    const float m = std::min(view.width, view.height);
    const brio::Color4B white{255, 255, 255, 255};
    Painter p(r, view);

    // The two full-screen overlays cover the banner, so it is skipped under them. Under the exit
    // dialog it is still drawn, and dimmed with the game.
    if (s.banner && !s.fullScreenAd && !s.video) {
        if (!p.image("host_banner.png", l.banner, pressedTint(pressed == Button::Banner))) {
            p.fill(l.banner, {250, 214, 92, 255});
            p.text("Lumivale spa supplies - tap to see", inset(l.banner, l.banner.w * 0.05f, 0),
                   l.banner.h * 0.4f, {60, 40, 70, 255});
        }
    }

    // The painting order from here on is the reverse of the order in buttonAt(): the
    // advertisement, then the video, then the dialog, so the overlay seen on top is the one that
    // takes the click.
    if (s.fullScreenAd) {
        p.fill(screen, {24, 18, 36, 255});
        if (!p.fitted("host_interstitial.png", inset(screen, view.width * 0.06f, view.height * 0.06f)))
            p.text("Advertisement", inset(screen, view.width * 0.1f, 0), m * 0.08f, white);
        p.label("Advertisement - closes in " + std::to_string(int(std::ceil(s.adLeft))) + " s", m * 0.04f,
                m * 0.04f, m * 0.03f);
        closeButton(p, l.adClose, pressed == Button::AdClose);
    }

    if (s.video) {
        p.fill(screen, {8, 8, 12, 255});
        if (!p.fitted("host_video.png", inset(screen, view.width * 0.05f, view.height * 0.12f)))
            p.text("Rewarded video", inset(screen, view.width * 0.1f, 0), m * 0.08f, white);
        // Rounded up, so 2.1 s left reads 3 and the reward text appears only when nothing is left.
        const int left = int(std::ceil(s.videoLeft));
        p.label(left > 0 ? "Reward in " + std::to_string(left) + " s" : "Reward earned", m * 0.04f, m * 0.04f,
                m * 0.03f);
        p.fill(l.videoBar, {70, 70, 80, 255});
        HostBox done = l.videoBar;
        // With 2 s left of 5 the bar is filled to 1 - 2/5 = 0.6 of its width.
        done.w *= float(std::clamp(1.0 - s.videoLeft / videoLength, 0.0, 1.0));
        p.fill(done, {255, 196, 64, 255});
        closeButton(p, l.videoClose, pressed == Button::VideoClose);
    }

    if (s.exitDialog) {
        p.fill(screen, {0, 0, 0, 150});
        if (!p.image("host_dialog.png", l.dialog)) p.fill(l.dialog, {252, 240, 246, 255});
        const HostBox& d = l.dialog;
        p.text("Leave Lumivale?", {d.x, d.y + d.h * 0.08f, d.w, d.h * 0.14f}, d.h * 0.1f, {90, 40, 90, 255});
        // The dialog carries an advertisement of its own, as the phone's does.
        const HostBox ad{d.x + d.w * 0.15f, d.y + d.h * 0.3f, d.w * 0.7f, d.h * 0.3f};
        if (!p.fitted("host_banner.png", ad)) {
            p.fill(ad, {250, 214, 92, 255});
            p.text("Advertisement", inset(ad, ad.w * 0.1f, 0), ad.h * 0.25f, {60, 40, 70, 255});
        }
        if (!p.image("host_yes.png", l.yes, pressedTint(pressed == Button::Yes))) {
            p.fill(l.yes, {96, 186, 110, 255});
            p.text("Yes", inset(l.yes, 0, l.yes.h * 0.2f), l.yes.h * 0.5f, white);
        }
        if (!p.image("host_no.png", l.no, pressedTint(pressed == Button::No))) {
            p.fill(l.no, {214, 92, 110, 255});
            p.text("No", inset(l.no, 0, l.no.h * 0.2f), l.no.h * 0.5f, white);
        }
    }

    // Drawn last, so it stays readable above every overlay.
    if (!s.toast.empty()) {
        // As many lines as the words need, so that a long path stays large enough to read.
        const float lineH = l.toast.h * 0.45f, pad = l.toast.h * 0.4f, gap = lineH * 1.3f;
        const std::vector<std::string> lines = p.wrap(s.toast, l.toast.w - 2 * pad, lineH);
        HostBox box = l.toast;
        // At 768 x 1024 a line is 24.2 high, lines are 31.4 apart and the padding is 21.5. Three
        // lines need 94.3 + 43.0 - 7.3 = 130.1, the last term being the gap after the final line.
        // The box grows equally up and down from its place in the layout.
        box.h = std::max(l.toast.h, float(lines.size()) * gap + 2 * pad - (gap - lineH));
        box.y = l.toast.y + (l.toast.h - box.h) * 0.5f;
        p.fill(box, {30, 30, 30, 210});
        for (size_t i = 0; i < lines.size(); ++i)
            p.text(lines[i], {box.x + pad, box.y + pad + float(i) * gap, box.w - 2 * pad, lineH}, lineH,
                   white);
    }
    r.flush();
}
