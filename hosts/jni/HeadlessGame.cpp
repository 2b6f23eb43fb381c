// Desktop and test only; the phone's library is built without this file. The native methods of
// org.lumivale.game.HeadlessGame run the game inside a desktop JVM the way the engine's Android
// glue runs it on the phone, but headless: the renderer off, the simulated clock of 1/60 s a frame
// stepped by the caller, the process exit recorded instead of taken. A Java test drives the real
// bridge with them and reads back what the game did.
#include "app/StartHook.h"
#include "bridge/BridgeClass.h"
#include "bridge/HostActivity.h"
#include "core/Globals.h"

#include <brio/base.h>
#include <brio/director.h>
#include <brio/store.h>
#include <brio_headless/headless_platform.h>

#include <jni.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#define HEADLESS_NATIVE(name) Java_org_lumivale_game_HeadlessGame_##name

namespace {

constexpr const char* kStoreFile = "lumivale.store";

std::unique_ptr<brio::HeadlessPlatform> g_platform;

std::mutex g_threadMutex;
std::thread::id g_gameThread; // the thread that last launched or stepped the game

std::atomic<int> g_exitCode{-1};
std::atomic<bool> g_exitOnGameThread{false};

std::mutex g_logMutex;
std::string g_log;

void captureLog(brio::LogLevel, std::string_view tag, std::string_view message) {
    std::lock_guard lock(g_logMutex);
    g_log.append(tag).append(": ").append(message).append("\n");
}

void markGameThread() {
    std::lock_guard lock(g_threadMutex);
    g_gameThread = std::this_thread::get_id();
}

bool onGameThread() {
    std::lock_guard lock(g_threadMutex);
    return g_gameThread == std::this_thread::get_id();
}

void recordExit(int code) {
    g_exitOnGameThread.store(onGameThread());
    g_exitCode.store(code);
}

std::string text(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) return {};
    std::string out = chars;
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

// "bool true", "int 3", "float 0.75" or "absent".
std::string describe(const brio::Store::Value& v) {
    char buf[64];
    switch (v.type) {
    case 'b':
        return v.number != 0 ? "bool true" : "bool false";
    case 'i':
        std::snprintf(buf, sizeof buf, "int %.0f", v.number);
        return buf;
    case 'f':
        std::snprintf(buf, sizeof buf, "float %g", v.number);
        return buf;
    default:
        return "absent";
    }
}

struct BridgeCall {
    const char* name;
    void (*fn)();
};

// The game's calls to the host that no screen of the headless run reaches on its own.
constexpr BridgeCall kBridgeCalls[] = {
    {"requestBannerAd", &BridgeClass::requestBannerAd},
    {"showBannerAd", &BridgeClass::showBannerAd},
    {"requestFullScreenAd", &BridgeClass::requestFullScreenAd},
    {"showFullScreenAd", &BridgeClass::showFullScreenAd},
    {"requestRewardedVideo", &BridgeClass::requestRewardedVideo},
    {"showRewardedVideo", &BridgeClass::showRewardedVideo},
    {"shareImage", &BridgeClass::shareImage},
    {"moreApps", &BridgeClass::moreApps},
    {"rateUs", &BridgeClass::rateUs},
    {"exitGameAdPopup", &BridgeClass::exitGameAdPopup},
    {"levelComingSoon", &BridgeClass::levelComingSoon},
};

} // namespace

extern "C" {

// Whether the start hook ran when the library was loaded.
JNIEXPORT jboolean JNICALL HEADLESS_NATIVE(applicationCreated)(JNIEnv*, jclass) {
    return currentGameApplication() ? JNI_TRUE : JNI_FALSE;
}

// The writable directory (the store file goes there), the art folder ("" for none), a landscape
// frame of 1024 x 768 with the renderer off; the process exit is recorded from here on and every
// log line is kept for takeLog.
JNIEXPORT void JNICALL HEADLESS_NATIVE(setup)(JNIEnv* env, jclass, jstring writableDir, jstring artDir) {
    brio::setLogSink(&captureLog);
    auto& files = brio::FileUtils::instance();
    files.setWritablePath(text(env, writableDir));
    const std::string art = text(env, artDir);
    files.setSearchPaths(art.empty() ? std::vector<std::string>{} : std::vector<std::string>{art});
    brio::Store::instance().open(files.writablePath() + kStoreFile);
    g_exitCode.store(-1);
    g_exitOnGameThread.store(false);
    setProcessExit(&recordExit);
    g_platform = std::make_unique<brio::HeadlessPlatform>();
}

// What the engine's glue does once the surface is there: context attributes, then launch.
JNIEXPORT void JNICALL HEADLESS_NATIVE(launch)(JNIEnv*, jclass) {
    markGameThread();
    if (brio::Application* app = brio::Application::instance()) {
        app->initGLContextAttrs();
        app->applicationDidFinishLaunching();
    }
}

// `frames` frames of 1/60 s on the calling thread, which is the game's thread from now on.
JNIEXPORT void JNICALL HEADLESS_NATIVE(step)(JNIEnv*, jclass, jint frames) {
    markGameThread();
    if (g_platform) g_platform->step(frames);
}

// Frames the director has run (an ended director runs none).
JNIEXPORT jlong JNICALL HEADLESS_NATIVE(frames)(JNIEnv*, jclass) {
    return jlong(brio::Director::instance().frames());
}

JNIEXPORT jboolean JNICALL HEADLESS_NATIVE(hasEnded)(JNIEnv*, jclass) {
    return brio::Director::instance().hasEnded() ? JNI_TRUE : JNI_FALSE;
}

// A stored value as the game sees it now.
JNIEXPORT jstring JNICALL HEADLESS_NATIVE(storeValue)(JNIEnv* env, jclass, jstring key) {
    return env->NewStringUTF(describe(brio::Store::instance().peek(text(env, key))).c_str());
}

// A stored value as the next launch would read it from the file.
JNIEXPORT jstring JNICALL HEADLESS_NATIVE(storeFileValue)(JNIEnv* env, jclass, jstring key) {
    const std::string wanted = text(env, key);
    std::vector<std::pair<std::string, brio::Store::Value>> values;
    brio::Store::Value found;
    if (brio::Store::readFile(brio::Store::instance().path(), values))
        for (const auto& [k, v] : values)
            if (k == wanted) found = v;
    return env->NewStringUTF(describe(found).c_str());
}

JNIEXPORT jboolean JNICALL HEADLESS_NATIVE(isAmazonApp)(JNIEnv*, jclass) {
    return isAmazonApp ? JNI_TRUE : JNI_FALSE;
}

// Hands the BridgeClass function `name` to the game's thread for its next frame; false for a name
// it does not know.
JNIEXPORT jboolean JNICALL HEADLESS_NATIVE(callBridge)(JNIEnv* env, jclass, jstring name) {
    const std::string wanted = text(env, name);
    for (const BridgeCall& call : kBridgeCalls) {
        if (wanted == call.name) {
            brio::Director::instance().runOnGameThread(call.fn);
            return JNI_TRUE;
        }
    }
    return JNI_FALSE;
}

// Calls the installed host directly: on the calling thread, or on a thread of its own that the VM
// has never seen (joined before this returns).
JNIEXPORT void JNICALL HEADLESS_NATIVE(callHost)(JNIEnv* env, jclass, jstring classPath, jstring method,
                                                 jboolean onNewNativeThread) {
    const std::string cls = text(env, classPath);
    const std::string name = text(env, method);
    auto call = [cls, name] {
        if (HostActivity* host = hostActivity()) host->callStaticVoid(cls.c_str(), name.c_str());
    };
    if (onNewNativeThread) {
        std::thread t(call);
        t.join();
    } else {
        call();
    }
}

// The code the game asked the process to exit with, -1 while it has not.
JNIEXPORT jint JNICALL HEADLESS_NATIVE(exitCode)(JNIEnv*, jclass) {
    return g_exitCode.load();
}

JNIEXPORT jboolean JNICALL HEADLESS_NATIVE(exitedOnGameThread)(JNIEnv*, jclass) {
    return g_exitOnGameThread.load() ? JNI_TRUE : JNI_FALSE;
}

// The log lines since the last call, "tag: message" each.
JNIEXPORT jstring JNICALL HEADLESS_NATIVE(takeLog)(JNIEnv* env, jclass) {
    std::string lines;
    {
        std::lock_guard lock(g_logMutex);
        lines.swap(g_log);
    }
    return env->NewStringUTF(lines.c_str());
}

// The end of the game: the application, the platform and the director go; the store file stays.
JNIEXPORT void JNICALL HEADLESS_NATIVE(teardown)(JNIEnv*, jclass) {
    destroyGameApplication();
    g_platform.reset();
    brio::Store::instance().close();
    setProcessExit(nullptr);
    brio::setLogSink(nullptr);
}

} // extern "C"
