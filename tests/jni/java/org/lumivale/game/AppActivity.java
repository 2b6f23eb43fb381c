package org.lumivale.game;

import java.util.ArrayList;
import java.util.List;

/**
 * A stand-in for the phone's host activity, with the static methods the game calls and the native
 * callbacks the host makes. Each method records that it was called and on which thread. One
 * method the game calls, moreApps, is left out, and RateUs throws: the game must go on in both
 * cases.
 */
public final class AppActivity {
    private AppActivity() {}

    /** One call the game made into the host. */
    public static final class Call {
        public final String method;
        public final String thread;

        Call(String method, String thread) {
            this.method = method;
            this.thread = thread;
        }

        @Override
        public String toString() {
            return method + "@" + thread;
        }
    }

    private static final List<Call> calls = new ArrayList<>();

    private static synchronized void record(String method) {
        calls.add(new Call(method, Thread.currentThread().getName()));
    }

    /** How many calls have been recorded so far (a mark for callsSince). */
    public static synchronized int callCount() {
        return calls.size();
    }

    public static synchronized List<Call> callsSince(int mark) {
        return new ArrayList<>(calls.subList(mark, calls.size()));
    }

    public static void requestBannerAd() { record("requestBannerAd"); }
    public static void showBannerAd() { record("showBannerAd"); }
    public static void requestNewInterstitial() { record("requestNewInterstitial"); }
    public static void ShowFullScreenAd() { record("ShowFullScreenAd"); }
    public static void requestNewRewardedVideo() { record("requestNewRewardedVideo"); }
    public static void ShowRewardedVideo() { record("ShowRewardedVideo"); }
    public static void openShare() { record("openShare"); }
    public static void exitGameAdPopup() { record("exitGameAdPopup"); }

    public static void RateUs() {
        record("RateUs");
        throw new IllegalStateException("the store page cannot be opened");
    }

    // The callbacks, declared as the phone's activity declares them.
    public static native void callSetAppType(int type);
    public static native void callScaleMyView(float ratio);
    public static native void callCheckFullScreenAdStatus();
    public static native void callCheckRewardedVideoAdStatus();
    public static native void callSetRewardedVideoCompleted(boolean completed);
    public static native void callSetRewardedVideoClosed(boolean closed);
    public static native void callBackOnKeyBack();
}
