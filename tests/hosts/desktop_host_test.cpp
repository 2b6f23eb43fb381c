// The desktop host's advertisement, video and dialog flows, driven by a hand-turned clock: the
// host's timer queue is run here instead of on its thread, so nothing waits on the wall clock.
#include "DesktopHost.h"
#include "HostTimers.h"

#include "bridge/BridgeClass.h"
#include "bridge/HostActivity.h"
#include "core/Globals.h"

#include <brio/base.h>
#include <brio/director.h>
#include <brio/store.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using Phase = brio::EventDispatcher::Phase;
using Calls = std::vector<std::string>;

namespace {

// Fixture for the tests below. Callbacks are noted in `calls` as text, in the order they come, so
// a test can compare the whole sequence at once. `host` is declared last and so destroyed first,
// while the timers and the list its callbacks write to still exist.
class DesktopHostTest : public ::testing::Test {
  protected:
    double now = 0;
    // The clock is read through the lambda at each use, so changing `now` is enough to move the
    // queue's time.
    HostTimers timers{[this] { return now; }};
    Calls calls;
    std::unique_ptr<DesktopHost> host;

    void SetUp() override { make({}); }

    // Replaces the host, so a test that needs other settings calls this again after SetUp and
    // before it drives anything. The timer queue and `calls` are kept as they are.
    void make(DesktopHostSettings s) {
        DesktopHostCallbacks cb;
        cb.fullScreenAdLoaded = [this] { calls.push_back("adLoaded"); };
        cb.rewardedVideoLoaded = [this] { calls.push_back("videoLoaded"); };
        cb.rewardedVideoCompleted = [this](bool v) {
            calls.push_back(v ? "completed(true)" : "completed(false)");
        };
        cb.rewardedVideoClosed = [this](bool v) { calls.push_back(v ? "closed(true)" : "closed(false)"); };
        cb.backOnKeyBack = [this] { calls.push_back("keyBack"); };
        host = std::make_unique<DesktopHost>(s, cb, timers);
        // Portrait, with its middle at (384, 512), the point several tests touch.
        host->setViewSize({768, 1024});
    }
    // Enters the host by class and method name. The effect is queued, so a test must call
    // advance(), if only with 0, before it looks at the state.
    void call(const char* method) { host->callStaticVoid(AppActivityClassName, method); }
    // Moves the clock on and runs what the host's thread would have run by then.
    void advance(double seconds) {
        // The clock jumps first and the jobs run afterwards, so a job that was due on the way sees
        // the end time, not its own due time.
        now += seconds;
        timers.runDue();
    }
    // Press and release with no queue run between or after: what the host changes at once shows in
    // its state, while what it posts waits for the next advance().
    void tap(const HostBox& b) {
        host->touch(Phase::Began, b.center());
        host->touch(Phase::Ended, b.center());
    }
    void backKey() {
        host->key(brio::KeyCode::Back, true);
        host->key(brio::KeyCode::Back, false);
    }
    // A rewarded video that has loaded and is now playing.
    void startVideo() {
        call("requestNewRewardedVideo");
        // Long enough for the default load delay; the show request below needs a loaded video.
        advance(10);
        call("ShowRewardedVideo");
        // Runs the queued show without spending any of the video's time, so on return the whole
        // length is still to play.
        advance(0);
        ASSERT_TRUE(host->state().video);
        // Drops "videoLoaded", so that tests compare just what the ending reports.
        calls.clear();
    }
};

// Posts at 0, then runs the queue at 0.99 and 2.5. By 2.5 "a" and "b" (due at 1) and "c" (due at
// 2) have run in that order, and the job posted after "c" for the same time has added "d".
TEST(HostTimersTest, RunsDueJobsEarliestFirstAndTiesInPostingOrder) {
    double now = 0;
    HostTimers timers([&] { return now; });
    std::string order;
    timers.post(2, [&] { order += "c"; });
    timers.post(1, [&] { order += "a"; });
    timers.post(1, [&] { order += "b"; });
    // Due at 1.5, inside the second pass, so an "x" in the order would show that cancelling had
    // failed.
    const uint64_t dropped = timers.post(1.5, [&] { order += "x"; });
    timers.post(3, [&] { order += "late"; });
    timers.cancel(dropped);
    // A job that posts an immediate follow-up: it runs in the same pass, after the jobs already due.
    timers.post(2, [&] { timers.post(0, [&] { order += "d"; }); });

    now = 0.99;
    // The earliest job is due at 1, so nothing runs and the count returned is 0.
    EXPECT_EQ(timers.runDue(), 0);
    now = 2.5;
    timers.runDue();
    EXPECT_EQ(order, "abcd");
    // What remains is the job due at 3; the cancelled one must not be counted.
    EXPECT_EQ(timers.pending(), 1u);
}

TEST_F(DesktopHostTest, RewardedVideoReportsLoadedOnlyAfterItsDelayAndFromTheQueue) {
    call("requestNewRewardedVideo");
    EXPECT_TRUE(calls.empty()) << "the call returns before the host does anything";
    // Stops 0.01 s short of the delay, then passes it by 0.01 s, so the test does not hang on
    // exact equality of floating-point times.
    advance(DesktopHostSettings{}.videoDelay - 0.01);
    EXPECT_TRUE(calls.empty());
    advance(0.02);
    EXPECT_EQ(calls, Calls{"videoLoaded"});
}

// One way for a video to end. `how` is what the viewer does; with `viewerGivesUp` set the viewer
// just watches and the host itself closes the video.
struct VideoEnding {
    const char* name;
    bool viewerGivesUp; // the host setting that closes every video half-way
    enum { Watch, CloseButton, BackKey } how;
    Calls expected;
};

// GoogleTest finds this through the type's namespace and prints the case's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const VideoEnding& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds GetParam() to the existing fixture, which TEST_P needs.
class RewardedVideoEnding : public DesktopHostTest, public ::testing::WithParamInterface<VideoEnding> {};

TEST_P(RewardedVideoEnding, ReportsCompletionOnlyWhenWatchedToTheEnd) {
    const VideoEnding& c = GetParam();
    DesktopHostSettings s;
    s.videoCloseEarly = c.viewerGivesUp;
    // Must come before startVideo(), as it discards the host that SetUp made.
    make(s);
    startVideo();

    advance(1);
    // Exactly one second has gone, because startVideo() returns at the video's first moment.
    EXPECT_NEAR(host->state().videoLeft, s.videoLength - 1, 1e-6);
    if (c.how == VideoEnding::CloseButton) tap(host->layout().videoClose);
    if (c.how == VideoEnding::BackKey) backKey();
    if (c.how != VideoEnding::Watch) {
        EXPECT_FALSE(host->state().video) << "the overlay goes at once";
        EXPECT_TRUE(calls.empty()) << "the report comes from the host's queue, not the click";
    }
    // Well past the end: a video closed early must not report a completion later.
    advance(s.videoLength * 2);
    // The comparison covers order and absence too: watched gives completed, then closed; the early
    // endings give closed alone.
    EXPECT_EQ(calls, c.expected);
    EXPECT_FALSE(host->state().video);
}

// The last argument names each test after its case, so case names must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Endings, RewardedVideoEnding,
    ::testing::Values(VideoEnding{"watched", false, VideoEnding::Watch, {"completed(true)", "closed(true)"}},
                      VideoEnding{"closeButton", false, VideoEnding::CloseButton, {"closed(true)"}},
                      VideoEnding{"backKey", false, VideoEnding::BackKey, {"closed(true)"}},
                      VideoEnding{"viewerGivesUp", true, VideoEnding::Watch, {"closed(true)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// In portrait the video's cross stands over the banner's band: a tap on it closes the video early
// (no reward, and the player is told why), and the banner under it takes nothing.
TEST_F(DesktopHostTest, TheVideosCrossClosesItEarlyAndNeverReachesTheBannerUnderIt) {
    // Narrower than the fixture's default view, to bring the cross over the banner.
    host->setViewSize({600, 1000});
    // The banner goes up before the video, since startVideo() clears `calls` and leaves just the
    // video's reports to compare.
    call("requestBannerAd");
    call("showBannerAd");
    advance(DesktopHostSettings{}.bannerDelay + 0.01);
    ASSERT_TRUE(host->state().banner);
    startVideo();
    const DesktopHost::Layout l = host->layout();
    const brio::Vec2 cross = l.videoClose.center();
    // Checks the setup itself: if the layout changed so that the two no longer overlapped, the
    // rest would pass without testing anything.
    ASSERT_TRUE(l.banner.contains(cross)) << "the case that matters: the cross over the banner";

    advance(1);
    tap(l.videoClose);
    EXPECT_FALSE(host->state().video);
    EXPECT_EQ(host->state().toast, "Video closed early: the item stays locked");
    // Runs past the time at which the video would have ended by itself, so a completion still
    // waiting in the queue would show up here.
    advance(DesktopHostSettings{}.videoLength * 2);
    EXPECT_EQ(calls, Calls{"closed(true)"}) << "closed, never completed";
}

TEST_F(DesktopHostTest, VideoEndsExactlyAtItsLength) {
    startVideo();
    const double length = DesktopHostSettings{}.videoLength;
    advance(length - 0.05);
    EXPECT_TRUE(host->state().video);
    EXPECT_TRUE(calls.empty());
    advance(0.1);
    EXPECT_FALSE(host->state().video);
    // Both reports come in the same pass, the completion before the closing.
    EXPECT_EQ(calls, (Calls{"completed(true)", "closed(true)"}));
}

TEST_F(DesktopHostTest, WithoutFillNothingLoadsAndShowingShowsNothing) {
    DesktopHostSettings s;
    // With both fills off the requests go unanswered: no loaded callback comes, and the later show
    // calls open no overlay and report no closing either.
    s.adFill = false;
    s.videoFill = false;
    make(s);
    call("requestNewInterstitial");
    call("requestNewRewardedVideo");
    advance(60);
    call("ShowFullScreenAd");
    call("ShowRewardedVideo");
    advance(60);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(host->state().fullScreenAd);
    EXPECT_FALSE(host->state().video);
}

TEST_F(DesktopHostTest, FullScreenAdClosesItselfOrOnItsCloseButton) {
    const DesktopHostSettings s;
    call("requestNewInterstitial");
    advance(s.adDelay + 0.01);
    ASSERT_EQ(calls, Calls{"adLoaded"});
    call("ShowFullScreenAd");
    // Starts the advertisement at the present time, so 0.05 s is left after the next long step.
    advance(0);
    EXPECT_TRUE(host->state().fullScreenAd);
    // The host takes this touch, but it is not on the close button, so the advertisement stays up,
    // as the check after the long step confirms.
    EXPECT_TRUE(host->touch(Phase::Began, {384, 512})) << "the game gets no touch under the advertisement";
    host->touch(Phase::Ended, {384, 512});
    advance(s.adLength - 0.05);
    EXPECT_TRUE(host->state().fullScreenAd);
    EXPECT_NEAR(host->state().adLeft, 0.05, 1e-6);
    advance(0.1);
    EXPECT_FALSE(host->state().fullScreenAd);

    // Shown once per load: a second show without a new request shows nothing.
    call("ShowFullScreenAd");
    advance(0);
    EXPECT_FALSE(host->state().fullScreenAd);

    // A fresh request makes the advertisement available again, this time to be closed by hand
    // after half a second.
    call("requestNewInterstitial");
    advance(s.adDelay + 0.01);
    call("ShowFullScreenAd");
    advance(0.5);
    tap(host->layout().adClose);
    EXPECT_FALSE(host->state().fullScreenAd);
    // One entry for each load: neither way of closing the advertisement reports anything to the
    // game.
    EXPECT_EQ(calls, (Calls{"adLoaded", "adLoaded"}));
}

// One answer to the exit dialog: `quits` says whether the game must be asked to quit,
// `dialogStays` whether the dialog is still open afterwards.
struct DialogAnswer {
    const char* name;
    enum { TapYes, TapNo, BackKey, EnterKey, PressYesReleaseOutside } how;
    bool quits;
    bool dialogStays;
};

void PrintTo(const DialogAnswer& c, std::ostream* os) {
    *os << c.name;
}

class ExitDialog : public DesktopHostTest, public ::testing::WithParamInterface<DialogAnswer> {};

// "keyBack" is the quit request that Yes and Enter send. The Back key itself does not send it
// here: it closes the dialog just as No does.
TEST_P(ExitDialog, OnlyYesAsksTheGameToQuit) {
    const DialogAnswer& c = GetParam();
    call("exitGameAdPopup");
    // The dialog opens from the queue, so it has to run before the state and the buttons are
    // looked at.
    advance(0);
    ASSERT_TRUE(host->state().exitDialog);
    const DesktopHost::Layout l = host->layout();
    switch (c.how) {
    case DialogAnswer::TapYes:
        tap(l.yes);
        break;
    case DialogAnswer::TapNo:
        tap(l.no);
        break;
    case DialogAnswer::BackKey:
        backKey();
        break;
    case DialogAnswer::EnterKey:
        EXPECT_TRUE(host->key(brio::KeyCode::Enter, true));
        host->key(brio::KeyCode::Enter, false);
        break;
    // The release decides: pressing Yes and letting go at (5, 5) is no answer, so nothing is sent
    // and the dialog stays.
    case DialogAnswer::PressYesReleaseOutside:
        host->touch(Phase::Began, l.yes.center());
        host->touch(Phase::Moved, {5, 5});
        host->touch(Phase::Ended, {5, 5});
        break;
    }
    EXPECT_TRUE(calls.empty()) << "the quit comes from the host's queue";
    advance(0);
    EXPECT_EQ(calls, c.quits ? Calls{"keyBack"} : Calls{});
    EXPECT_EQ(host->state().exitDialog, c.dialogStays);
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitDialog,
                         ::testing::Values(DialogAnswer{"yes", DialogAnswer::TapYes, true, false},
                                           DialogAnswer{"no", DialogAnswer::TapNo, false, false},
                                           DialogAnswer{"backKey", DialogAnswer::BackKey, false, false},
                                           DialogAnswer{"enterKey", DialogAnswer::EnterKey, true, false},
                                           DialogAnswer{"yesDraggedOff", DialogAnswer::PressYesReleaseOutside,
                                                        false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// touch() and key() return true when the host keeps the input and false when it is left to the
// game. For a touch this is settled at Began, and the later phases follow it.
TEST_F(DesktopHostTest, InputReachesTheGameUnlessAnOverlayTakesIt) {
    const brio::Vec2 middle{384, 512};
    EXPECT_FALSE(host->touch(Phase::Began, middle));
    EXPECT_FALSE(host->key(brio::KeyCode::Back, false));

    // The banner takes only touches that begin on it, however often it is asked for.
    for (int i = 0; i < 3; ++i) {
        call("requestBannerAd");
        call("showBannerAd");
        advance(DesktopHostSettings{}.bannerDelay + 0.01);
    }
    ASSERT_TRUE(host->state().banner);
    const HostBox banner = host->layout().banner;
    EXPECT_TRUE(host->touch(Phase::Began, banner.center()));
    EXPECT_TRUE(host->touch(Phase::Ended, banner.center()));
    EXPECT_FALSE(host->touch(Phase::Began, middle));
    EXPECT_FALSE(host->touch(Phase::Ended, middle));

    // A drag that began in the game stays with the game when the dialog opens under it ...
    EXPECT_FALSE(host->touch(Phase::Began, middle));
    // Opened between Began and Moved, so the drag under way is tested against an overlay that was
    // not there when it started.
    call("exitGameAdPopup");
    advance(0);
    EXPECT_FALSE(host->touch(Phase::Moved, {390, 520}));
    EXPECT_FALSE(host->touch(Phase::Ended, {390, 520}));
    // ... and the next one is the dialog's, keys included.
    EXPECT_TRUE(host->touch(Phase::Began, middle));
    EXPECT_TRUE(host->touch(Phase::Ended, middle));
    EXPECT_TRUE(host->key(brio::KeyCode::Space, true));
    // Neither the touch in the middle nor Space answers the dialog; both are taken and it remains
    // open.
    EXPECT_TRUE(host->state().exitDialog);
}

TEST_F(DesktopHostTest, BannerSitsInTheBandTheGameLeavesFree) {
    host->setViewSize({768, 1024});
    const DesktopHost::Layout portrait = host->layout();
    EXPECT_FALSE(portrait.landscape);
    EXPECT_GE(portrait.banner.y, 0);
    // The bound works out at 1024 - 919.6 = 104.4 from the top, y growing downwards; the factor
    // 1024 / 1024 is 1 at this view height.
    EXPECT_LE(portrait.banner.y + portrait.banner.h, 1024 * (1024 - 919.6f) / 1024) << "top band";

    host->setViewSize({1024, 768});
    const DesktopHost::Layout landscape = host->layout();
    EXPECT_TRUE(landscape.landscape);
    // The banner has to lie between y = 768 - 122 = 646 and the bottom edge at 768.
    EXPECT_GE(landscape.banner.y, 768 - 122) << "bottom band";
    EXPECT_LE(landscape.banner.y + landscape.banner.h, 768);
    // A banner of no width would otherwise pass the position checks.
    EXPECT_GT(landscape.banner.w, 0);
}

TEST_F(DesktopHostTest, ShareAndStoreLinksShowAToastThatGoesByItself) {
    // The process id in the name keeps test runs at the same time out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("desktop_host_share_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto& files = brio::FileUtils::instance();
    // FileUtils is shared by the whole process, so the path is remembered here and put back at the
    // end.
    const std::string previous = files.writablePath();
    files.setWritablePath(dir.string());
    const std::string picture = files.writablePath() + "imageNameToSave.png";
    // The first case depends on there being no picture yet.
    std::filesystem::remove(picture);

    struct Case {
        const char* method;
        bool pictureSaved;
        std::string shows, never;
    };
    // The order matters: the second case creates the picture and it stays for those after it, so
    // the share without a picture has to come first.
    const Case cases[] = {{"openShare", false, picture, "saved"},
                          {"openShare", true, "saved to " + picture, "Nothing"},
                          {"moreApps", false, "More apps", "saved"},
                          {"RateUs", false, "Rate us", "saved"},
                          {"levelComingSoon", false, "level is coming soon", "saved"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + std::string(c.pictureSaved ? " with a picture" : ""));
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the host looks for it.
        if (c.pictureSaved) std::ofstream(picture) << "png";
        call(c.method);
        advance(0);
        const std::string toast = host->state().toast;
        EXPECT_NE(toast.find(c.shows), std::string::npos) << toast;
        EXPECT_EQ(toast.find(c.never), std::string::npos) << toast;
        // Lets the toast run out, so the next case cannot pass on the text of the one before.
        advance(DesktopHostSettings{}.toastLength + 0.01);
        EXPECT_EQ(host->state().toast, "");
    }
    EXPECT_TRUE(calls.empty()) << "nothing is reported back to the game";

    files.setWritablePath(previous);
    std::filesystem::remove_all(dir);
}

// A global, because the log sink below captures nothing.
std::vector<std::string> gLogged;

TEST_F(DesktopHostTest, UnknownMethodIsLoggedOnceAndDoesNothing) {
    gLogged.clear();
    // The message comes as a view, so it is copied into a string to outlive the call.
    brio::setLogSink(
        [](brio::LogLevel, std::string_view, std::string_view msg) { gLogged.emplace_back(msg); });
    call("openTheMoon");
    call("openTheMoon");
    advance(1);
    brio::setLogSink(nullptr);
    int mentions = 0;
    // Each line that mentions the name adds 1; other log lines do not disturb the count.
    for (const std::string& line : gLogged)
        mentions += line.find("openTheMoon") != std::string::npos;
    EXPECT_EQ(mentions, 1);
    EXPECT_TRUE(calls.empty());
    const DesktopHost::State s = host->state();
    EXPECT_FALSE(s.banner || s.fullScreenAd || s.video || s.exitDialog);
}

// The whole way round with the game's own bridge and callbacks: the status keys in the store are
// what the game's polls read.
TEST(DesktopHostStoreTest, RewardedVideoFlowWritesTheStatusKeysTheGameReads) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("desktop_host_store_" + std::to_string(::getpid())))
            .string();
    // A file left by an earlier process with the same id would bring old status values into the
    // test.
    std::remove(path.c_str());
    brio::Store& store = brio::Store::instance();
    store.open(path);

    // Both rounds share one store, so the second starts with the first one's answers in it: it
    // must see them replaced, completed going from true to false.
    for (bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "closed early");
        double now = 0;
        HostTimers timers([&] { return now; });
        // The game's own callbacks are used here, so the answers reach the store instead of a
        // list.
        DesktopHost host({}, DesktopHostCallbacks::native(), timers);
        host.setViewSize({1024, 768});
        // Sends the BridgeClass calls below to this host.
        setHostActivity(&host);

        BridgeClass::requestRewardedVideo();
        // In the second round this also shows that the first round's true has been cleared by the
        // time the request returns.
        EXPECT_FALSE(BridgeClass::checkRewardedVideoAdStatus());
        now += 10;
        timers.runDue();
        EXPECT_TRUE(BridgeClass::checkRewardedVideoAdStatus());

        BridgeClass::showRewardedVideo();
        now += 1;
        timers.runDue();
        ASSERT_TRUE(host.state().video);
        if (!watch) {
            host.touch(Phase::Began, host.layout().videoClose.center());
            host.touch(Phase::Ended, host.layout().videoClose.center());
        }
        now += 60;
        timers.runDue();
        EXPECT_TRUE(BridgeClass::checkRewardedVideoClosed());
        EXPECT_EQ(BridgeClass::checkRewardedVideoCompleted(), watch);
        // The host is local to this round, so the pointer to it must be withdrawn before it is
        // destroyed.
        setHostActivity(nullptr);
    }
    // Every callback's write is flushed: a later launch would see the last video's answer.
    std::vector<std::pair<std::string, brio::Store::Value>> onDisk;
    // Reads the file itself and not the open store, whose values in memory would prove nothing
    // about flushing.
    ASSERT_TRUE(brio::Store::readFile(path, onDisk));
    // -1 stands for a missing key, which the check below then tells apart from a stored false (0)
    // or true (1).
    double closedOnDisk = -1;
    for (const auto& [key, value] : onDisk)
        if (key == "isVideoClosed") closedOnDisk = value.number;
    EXPECT_EQ(closedOnDisk, 1);
    // The store is closed before its file is deleted, and later tests do not find it open on this
    // path.
    store.close();
    std::remove(path.c_str());
}

} // namespace
