package org.lumivale.game;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.Objects;
import java.util.stream.Stream;

/**
 * Loads liblumivale.so the way the phone does, runs the game headless on this thread and checks
 * the bridge both ways: what the game calls in AppActivity, and what each native callback leaves
 * in the store, called from this thread and from a thread of the host's own. Prints one line per
 * check and exits with 1 when any failed.
 */
public final class BridgeCheck {
    private BridgeCheck() {}

    static final String HOST_CLASS = "org/lumivale/game/AppActivity";
    /** The name the library gives a native thread it attaches to the VM. */
    static final String ATTACHED_THREAD = "lumivale-native";

    private static int failures = 0;

    static synchronized void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures++;
    }

    static void expect(Object expected, Object actual, String what) {
        boolean ok = Objects.equals(expected, actual);
        check(ok, ok ? what : what + ": expected " + expected + ", got " + actual);
    }

    /** A stored value in the game's memory and in the store file, which a flush has written. */
    static void expectStored(String key, String expected, String after) {
        expect(expected, HeadlessGame.storeValue(key), after + ": " + key + " in the game");
        expect(expected, HeadlessGame.storeFileValue(key), after + ": " + key + " in the store file");
    }

    static List<String> methods(List<AppActivity.Call> calls) {
        List<String> out = new ArrayList<>();
        for (AppActivity.Call c : calls) out.add(c.method);
        return out;
    }

    static List<String> threads(List<AppActivity.Call> calls) {
        List<String> out = new ArrayList<>();
        for (AppActivity.Call c : calls) out.add(c.thread);
        return out;
    }

    static boolean threadAlive(String name) {
        for (Thread t : Thread.getAllStackTraces().keySet())
            if (t.getName().equals(name) && t.isAlive()) return true;
        return false;
    }

    /** Runs on a new Java thread and waits for it; the game keeps stepping frames meanwhile. */
    static void onHostThread(String name, Runnable body) throws InterruptedException {
        Thread t = new Thread(() -> {
            try {
                body.run();
            } catch (Throwable e) {
                e.printStackTrace();
                check(false, name + " threw " + e);
            }
        }, name);
        t.start();
        while (t.isAlive()) HeadlessGame.step(1);
        t.join();
    }

    static void stepChecked(int frames, String what) {
        try {
            HeadlessGame.step(frames);
            check(true, what + ": no Java exception reaches the game's caller");
        } catch (Throwable e) {
            check(false, what + ": " + e + " came out of the frame");
        }
    }

    public static void main(String[] args) {
        String artDir = args.length > 0 ? args[0] : "";
        System.loadLibrary("lumivale");
        check(HeadlessGame.applicationCreated(), "loading the library runs the start hook");
        Path dir = null;
        try {
            dir = Files.createTempDirectory("lumivale-jni");
            HeadlessGame.setup(dir.toString(), artDir);
            launch();
            callbacks("main thread", false, 0.75f);
            callbacks("host thread", true, 1.5f);
            failingHost();
            manyCallsInOneFrame();
            nativeThreads();
            keyBack();
        } catch (Throwable e) {
            e.printStackTrace();
            check(false, "the run ended with " + e);
        } finally {
            HeadlessGame.teardown();
            if (dir != null) deleteTree(dir);
        }
        System.out.println(failures == 0 ? "all checks passed" : failures + " check(s) failed");
        System.exit(failures == 0 ? 0 : 1);
    }

    static void launch() {
        HeadlessGame.launch();
        expectStored("isFirstLoad", "bool true", "launch");
        expectStored("AdScaleRatio", "float 1", "launch");

        // The loading screen hands over to the main menu 3 s after launch, asking for the banner.
        int mark = AppActivity.callCount();
        HeadlessGame.step(170);
        expect(List.of(), methods(AppActivity.callsSince(mark)), "no host call in the first 2.8 s");
        HeadlessGame.step(30);
        List<AppActivity.Call> calls = AppActivity.callsSince(mark);
        expect(List.of("requestBannerAd", "showBannerAd"), methods(calls), "banner calls by 3.3 s");
        String game = Thread.currentThread().getName();
        expect(List.of(game, game), threads(calls), "banner calls come on the game's thread");
    }

    /**
     * Every callback but the back key, on this thread or on a thread of the host's own; the game
     * first resets the status keys itself by asking for an advertisement and a video.
     */
    static void callbacks(String where, boolean ownThread, float ratio) throws InterruptedException {
        int mark = AppActivity.callCount();
        for (String call : List.of("requestFullScreenAd", "requestRewardedVideo", "showRewardedVideo"))
            check(HeadlessGame.callBridge(call), where + ": the game knows " + call);
        HeadlessGame.step(1);
        expect(List.of("requestNewInterstitial", "requestNewRewardedVideo", "ShowRewardedVideo"),
               methods(AppActivity.callsSince(mark)), where + ": requests reach the host");
        for (String key : List.of("FullScreenAdStatus", "RewardedVideoAdStatus", "isVideoCompleted", "isVideoClosed"))
            expectStored(key, "bool false", where + ": after the requests");

        final boolean firstRound = !ownThread;
        Runnable body = () -> {
            AppActivity.callCheckFullScreenAdStatus();
            expectStored("FullScreenAdStatus", "bool true", where + ": callCheckFullScreenAdStatus");
            AppActivity.callCheckRewardedVideoAdStatus();
            expectStored("RewardedVideoAdStatus", "bool true", where + ": callCheckRewardedVideoAdStatus");

            AppActivity.callSetRewardedVideoCompleted(false);
            expectStored("isVideoCompleted", "bool false", where + ": callSetRewardedVideoCompleted(false)");
            AppActivity.callSetRewardedVideoCompleted(true);
            expectStored("isVideoCompleted", "bool true", where + ": callSetRewardedVideoCompleted(true)");
            AppActivity.callSetRewardedVideoClosed(false);
            expectStored("isVideoClosed", "bool false", where + ": callSetRewardedVideoClosed(false)");
            AppActivity.callSetRewardedVideoClosed(true);
            expectStored("isVideoClosed", "bool true", where + ": callSetRewardedVideoClosed(true)");

            AppActivity.callScaleMyView(ratio);
            expectStored("AdScaleRatio", "float " + ratio, where + ": callScaleMyView(" + ratio + ")");

            if (firstRound) {
                AppActivity.callSetAppType(2);
                expect(false, HeadlessGame.isAmazonApp(), where + ": callSetAppType(2) leaves isAmazonApp");
                AppActivity.callSetAppType(1);
                expect(true, HeadlessGame.isAmazonApp(), where + ": callSetAppType(1) sets isAmazonApp");
            } else {
                AppActivity.callSetAppType(0);
                expect(true, HeadlessGame.isAmazonApp(), where + ": isAmazonApp stays set after callSetAppType(0)");
            }
        };
        if (ownThread)
            onHostThread("host-callbacks", body);
        else
            body.run();
        check(!HeadlessGame.hasEnded(), where + ": the game runs on after the callbacks");
    }

    /** A method the host does not have and one that throws, in one frame with a working call after them. */
    static void failingHost() {
        HeadlessGame.takeLog();
        int mark = AppActivity.callCount();
        long frames = HeadlessGame.frames();
        for (String call : List.of("moreApps", "rateUs", "exitGameAdPopup")) HeadlessGame.callBridge(call);
        stepChecked(1, "missing and throwing host methods");
        expect(List.of("RateUs", "exitGameAdPopup"), methods(AppActivity.callsSince(mark)),
               "the call after a missing and a throwing method still reaches the host");
        String log = HeadlessGame.takeLog();
        check(log.contains("moreApps"), "the missing method is logged: " + log.trim());
        check(log.contains("IllegalStateException: the store page cannot be opened"),
              "the host's exception is logged with its text");

        HeadlessGame.step(10);
        expect(frames + 11, HeadlessGame.frames(), "frames keep running afterwards");
        check(!HeadlessGame.hasEnded(), "the game has not ended");

        // The same failures again: nothing was left broken by the first ones.
        mark = AppActivity.callCount();
        for (String call : List.of("moreApps", "rateUs", "requestBannerAd")) HeadlessGame.callBridge(call);
        stepChecked(1, "the same failures a second time");
        expect(List.of("RateUs", "requestBannerAd"), methods(AppActivity.callsSince(mark)),
               "a second round of failures leaves the bridge working");
    }

    /**
     * Many host calls inside one native frame, as a busy frame of the game makes them: each call
     * gives its class reference (and a throwing method its exception) back at once, so nothing
     * piles up in the frame; -Xcheck:jni reports a pile of local references, which fails the test.
     */
    static void manyCallsInOneFrame() {
        HeadlessGame.takeLog();
        int mark = AppActivity.callCount();
        List<String> expected = new ArrayList<>();
        for (int i = 0; i < 40; i++) {
            for (String call : List.of("requestBannerAd", "moreApps", "rateUs")) HeadlessGame.callBridge(call);
            expected.add("requestBannerAd");
            expected.add("RateUs");
        }
        stepChecked(1, "120 host calls in one frame");
        expect(expected, methods(AppActivity.callsSince(mark)), "every call of the busy frame reaches the host");
        check(!HeadlessGame.hasEnded(), "the game runs on after the busy frame");
    }

    /**
     * The host called from threads the VM has never seen: each is attached for the call, finds the
     * host class although it belongs to the app's class loader, and is detached when it ends.
     */
    static void nativeThreads() throws InterruptedException {
        HeadlessGame.takeLog();
        int mark = AppActivity.callCount();
        HeadlessGame.callHost(HOST_CLASS, "showBannerAd", true);
        HeadlessGame.callHost(HOST_CLASS, "RateUs", true);
        HeadlessGame.callHost(HOST_CLASS, "requestBannerAd", true);
        List<AppActivity.Call> calls = AppActivity.callsSince(mark);
        expect(List.of("showBannerAd", "RateUs", "requestBannerAd"), methods(calls),
               "calls from new native threads reach the host, one that throws among them");
        expect(List.of(ATTACHED_THREAD, ATTACHED_THREAD, ATTACHED_THREAD), threads(calls),
               "each native thread is attached under its name");
        check(!threadAlive(ATTACHED_THREAD), "the attached threads are detached when they end");

        mark = AppActivity.callCount();
        HeadlessGame.callHost(HOST_CLASS, "showBannerAd", false);
        onHostThread("host-worker", () -> HeadlessGame.callHost(HOST_CLASS, "showBannerAd", false));
        expect(List.of(Thread.currentThread().getName(), "host-worker"), threads(AppActivity.callsSince(mark)),
               "Java threads call the host as themselves");

        mark = AppActivity.callCount();
        String missing = "org/lumivale/game/NoSuchActivity";
        HeadlessGame.callHost(missing, "showBannerAd", false);
        HeadlessGame.callHost(missing, "showBannerAd", true);
        expect(List.of(), methods(AppActivity.callsSince(mark)), "a missing host class calls nothing");
        check(HeadlessGame.takeLog().contains(missing), "the missing host class is logged");
        stepChecked(5, "after a missing host class");
        check(!HeadlessGame.hasEnded(), "the game runs on after a missing host class");
    }

    /** The host's exit dialog closes the game: the quit waits for the game's next frame. */
    static void keyBack() throws InterruptedException {
        expect(-1, HeadlessGame.exitCode(), "no exit before the back key");
        Thread host = new Thread(AppActivity::callBackOnKeyBack, "host-exit-dialog");
        host.start();
        host.join();
        check(!HeadlessGame.hasEnded(), "callBackOnKeyBack leaves the engine running until the next frame");
        expect(-1, HeadlessGame.exitCode(), "callBackOnKeyBack does not exit on the host's thread");

        HeadlessGame.step(1);
        check(HeadlessGame.hasEnded(), "the next frame ends the engine");
        expect(0, HeadlessGame.exitCode(), "the process exits with 0");
        check(HeadlessGame.exitedOnGameThread(), "the exit runs on the game's thread");
        long frames = HeadlessGame.frames();
        HeadlessGame.step(5);
        expect(frames, HeadlessGame.frames(), "an ended engine runs no more frames");
    }

    static void deleteTree(Path dir) {
        try (Stream<Path> paths = Files.walk(dir)) {
            paths.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        } catch (IOException e) {
            System.out.println("could not remove " + dir + ": " + e);
        }
    }
}
