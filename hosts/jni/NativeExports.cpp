// What the phone's Java side sees of the library: JNI_OnLoad, and the native methods of the host
// activity class with the names the VM looks up for them.
//
// The host activity is AppActivityClassName (org/lumivale/game/AppActivity). An Android project
// that moves the class builds the game with LUMIVALE_HOST_ACTIVITY_CLASS and this file with
// LUMIVALE_JNI_HOST_PREFIX set to match; JNI_OnLoad logs an error when the two disagree.
#include "JavaEnv.h"
#include "JniHostActivity.h"

#include "app/StartHook.h"
#include "bridge/HostActivity.h"
#include "bridge/NativeCallbacks.h"
#include "core/Globals.h"

#include <brio/base.h>

#include <jni.h>

#include <cstdio>
#include <string>

#ifdef __ANDROID__
#include <android/log.h>
#endif

#ifndef LUMIVALE_JNI_HOST_PREFIX
#define LUMIVALE_JNI_HOST_PREFIX Java_org_lumivale_game_AppActivity_
#endif
#define LUMIVALE_JNI_CAT2(a, b) a##b
#define LUMIVALE_JNI_CAT(a, b) LUMIVALE_JNI_CAT2(a, b)
#define LUMIVALE_JNI_STR2(a) #a
#define LUMIVALE_JNI_STR(a) LUMIVALE_JNI_STR2(a)
// The exported name of the host activity's native method `name`.
#define HOST_NATIVE(name) LUMIVALE_JNI_CAT(LUMIVALE_JNI_HOST_PREFIX, name)

namespace {

JniHostActivity g_host;

// The prefix the VM derives from a slash-separated class path: "Java_", the path with JNI's
// escapes, "_".
std::string jniPrefix(const char* classPath) {
    std::string out = "Java_";
    for (const char* p = classPath; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '/') {
            out += '_';
        } else if (c == '_') {
            out += "_1";
        } else if (c == ';') {
            out += "_2";
        } else if (c == '[') {
            out += "_3";
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += char(c);
        } else {
            // Not ASCII: the path would need UTF-16 escapes, which this check does not decode.
            char buf[8];
            std::snprintf(buf, sizeof buf, "_0%04x", unsigned(c));
            out += buf;
        }
    }
    return out + '_';
}

#ifdef __ANDROID__
void androidLog(brio::LogLevel level, std::string_view tag, std::string_view message) {
    int priority = ANDROID_LOG_DEBUG;
    switch (level) {
    case brio::LogLevel::Debug:
        priority = ANDROID_LOG_DEBUG;
        break;
    case brio::LogLevel::Info:
        priority = ANDROID_LOG_INFO;
        break;
    case brio::LogLevel::Warn:
        priority = ANDROID_LOG_WARN;
        break;
    case brio::LogLevel::Error:
        priority = ANDROID_LOG_ERROR;
        break;
    }
    const std::string t(tag);
    const std::string m(message);
    __android_log_write(priority, t.c_str(), m.c_str());
}
#endif

} // namespace

// Runs on the thread that loads the library (System.loadLibrary("lumivale")), which is where the
// start hook belongs: it creates the application object; the engine's glue launches it later.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
#ifdef __ANDROID__
    brio::setLogQuiet(true); // nobody reads stderr on the phone
    brio::setLogSink(&androidLog);
#endif
    JavaEnv::setVM(vm, env, AppActivityClassName);
    const std::string expected = jniPrefix(AppActivityClassName);
    if (expected != LUMIVALE_JNI_STR(LUMIVALE_JNI_HOST_PREFIX))
        brio::log(brio::LogLevel::Error, "jni",
                  "the native methods are exported as " LUMIVALE_JNI_STR(LUMIVALE_JNI_HOST_PREFIX) "* but " +
                      std::string(AppActivityClassName) + " needs " + expected + "*");
    setHostActivity(&g_host);
    lumivale_app_init(env);
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
    setHostActivity(nullptr);
    JavaEnv::clearVM();
}

// The host's reports. The host calls them on its own thread; each forwards to the game.

extern "C" JNIEXPORT void JNICALL HOST_NATIVE(callSetAppType)(JNIEnv*, jclass, jint type) {
    callSetAppType(type);
}

extern "C" JNIEXPORT void JNICALL HOST_NATIVE(callScaleMyView)(JNIEnv*, jclass, jfloat ratio) {
    callScaleMyView(ratio);
}

extern "C" JNIEXPORT void JNICALL HOST_NATIVE(callCheckFullScreenAdStatus)(JNIEnv*, jclass) {
    callCheckFullScreenAdStatus();
}

extern "C" JNIEXPORT void JNICALL HOST_NATIVE(callCheckRewardedVideoAdStatus)(JNIEnv*, jclass) {
    callCheckRewardedVideoAdStatus();
}

extern "C" JNIEXPORT void JNICALL HOST_NATIVE(callSetRewardedVideoCompleted)(JNIEnv*, jclass,
                                                                             jboolean completed) {
    callSetRewardedVideoCompleted(completed != JNI_FALSE);
}

extern "C" JNIEXPORT void JNICALL HOST_NATIVE(callSetRewardedVideoClosed)(JNIEnv*, jclass, jboolean closed) {
    callSetRewardedVideoClosed(closed != JNI_FALSE);
}

extern "C" JNIEXPORT void JNICALL HOST_NATIVE(callBackOnKeyBack)(JNIEnv*, jclass) {
    callBackOnKeyBack();
}
