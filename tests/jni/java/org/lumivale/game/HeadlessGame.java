package org.lumivale.game;

/**
 * The desktop-only native methods of liblumivale.so that run the game headless in this JVM: the
 * renderer off, frames of 1/60 s stepped by the caller, the process exit recorded instead of taken.
 */
final class HeadlessGame {
    private HeadlessGame() {}

    /** Whether the start hook created the application object when the library was loaded. */
    static native boolean applicationCreated();

    /** The writable directory for the store file and the art folder ("" for none). */
    static native void setup(String writableDir, String artDir);

    static native void launch();

    /** Runs frames on the calling thread, which becomes the game's thread. */
    static native void step(int frames);

    static native long frames();

    static native boolean hasEnded();

    /** "bool true", "int 3", "float 0.75" or "absent": in the game's memory. */
    static native String storeValue(String key);

    /** The same, as the store file holds it. */
    static native String storeFileValue(String key);

    static native boolean isAmazonApp();

    /** Hands a BridgeClass function to the game's next frame; false for an unknown name. */
    static native boolean callBridge(String name);

    /** Calls the installed host directly, here or on a new native thread the VM has never seen. */
    static native void callHost(String classPath, String method, boolean onNewNativeThread);

    /** The exit code the game asked for, -1 while it has not. */
    static native int exitCode();

    static native boolean exitedOnGameThread();

    /** The native log lines since the last call. */
    static native String takeLog();

    static native void teardown();
}
