/*
 * Gives native code a usable JNIEnv on whichever thread asks, and turns Java failures into a log
 * line and a null or false result. Loading stores the VM and, when one can be found, an app class
 * loader in process-wide atomics; later look-ups read them from other threads. The environment is
 * fetched per call, since a JNIEnv belongs to one thread. Class and method look-ups pass through
 * the same exception handling, which clears what is pending before making further JNI calls.
 */
#include "JavaEnv.h"

#include <brio/base.h>

#include <pthread.h>

#include <atomic>
#include <string>

namespace {

constexpr jint kVersion = JNI_VERSION_1_6;
constexpr const char* kTag = "jni";
// The name a natively started thread carries in the VM while it is attached.
constexpr const char* kAttachedThreadName = "lumivale-native";

std::atomic<JavaVM*> g_vm{nullptr};
// A global reference to the app's class loader and its loadClass method; set before the game
// starts and only read afterwards.
std::atomic<jobject> g_loader{nullptr};
// Belongs with g_loader: a look-up uses the pair only when both are non-null, and otherwise falls
// back to FindClass.
std::atomic<jmethodID> g_loadClass{nullptr};

pthread_key_t g_detachKey;
pthread_once_t g_detachKeyOnce = PTHREAD_ONCE_INIT;

void detachThread(void* vm) {
    static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

void makeDetachKey() {
    pthread_key_create(&g_detachKey, &detachThread);
}

// The thread-exit destructor of the key detaches the thread the VM would otherwise keep alive.
void detachAtThreadExit(JavaVM* vm) {
    // Many threads may attach at once, but the key must be created only once for the process.
    pthread_once(&g_detachKeyOnce, &makeDetachKey);
    // The stored value must be non-null, because pthread skips the destructor for a null one; the
    // VM pointer also gives detachThread what it needs.
    pthread_setspecific(g_detachKey, vm);
}

// Android's jni.h declares the first parameter as JNIEnv**, the desktop JDK's as void**, hence the
// two branches.
jint attach(JavaVM* vm, JNIEnv** env, JavaVMAttachArgs* args) {
#ifdef __ANDROID__
    return vm->AttachCurrentThread(env, args);
#else
    return vm->AttachCurrentThread(reinterpret_cast<void**>(env), args);
#endif
}

// What an exception says of itself (its toString), with nothing left pending.
std::string describe(JNIEnv* env, jthrowable thrown) {
    std::string text = "(no description)";
    jclass cls = env->GetObjectClass(thrown);
    jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
    jstring str = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
    // Covers both a failed method look-up and a toString that itself throws; either way the
    // placeholder text stays.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    } else if (str) {
        if (const char* chars = env->GetStringUTFChars(str, nullptr)) {
            text = chars;
            env->ReleaseStringUTFChars(str, chars);
        } else {
            env->ExceptionClear(); // out of memory
        }
    }
    if (str) env->DeleteLocalRef(str);
    if (cls) env->DeleteLocalRef(cls);
    return text;
}

// The class loader of `hostClassPath`, else the calling thread's context class loader; a local
// reference, or nullptr (look-ups then go through FindClass).
jobject appClassLoader(JNIEnv* env, const char* hostClassPath) {
    jobject loader = nullptr;
    if (jclass host = env->FindClass(hostClassPath)) {
        jclass classClass = env->GetObjectClass(host);
        jmethodID getLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
        if (getLoader) loader = env->CallObjectMethod(host, getLoader);
        JavaEnv::catchException(env, "Class.getClassLoader");
        env->DeleteLocalRef(classClass);
        env->DeleteLocalRef(host);
    } else {
        // A failed FindClass leaves an exception pending, which must go before the fallback below
        // makes more JNI calls.
        env->ExceptionClear();
        brio::log(brio::LogLevel::Info, kTag,
                  std::string("no ") + hostClassPath + " at load; using the context class loader");
    }
    if (loader) return loader;

    jclass threadClass = env->FindClass("java/lang/Thread");
    jmethodID currentThread =
        threadClass ? env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;") : nullptr;
    jmethodID getContext =
        threadClass ? env->GetMethodID(threadClass, "getContextClassLoader", "()Ljava/lang/ClassLoader;")
                    : nullptr;
    if (currentThread && getContext) {
        jobject thread = env->CallStaticObjectMethod(threadClass, currentThread);
        if (thread) {
            loader = env->CallObjectMethod(thread, getContext);
            env->DeleteLocalRef(thread);
        }
    }
    // One check here serves the whole fallback, including a failed look-up of Thread or its
    // methods.
    JavaEnv::catchException(env, "Thread.getContextClassLoader");
    if (threadClass) env->DeleteLocalRef(threadClass);
    return loader;
}

} // namespace

void JavaEnv::setVM(JavaVM* vm, JNIEnv* loadingEnv, const char* hostClassPath) {
    g_vm.store(vm);
    // Without an environment the VM is still recorded, so threads can attach, but class look-ups
    // go through FindClass.
    if (!loadingEnv) return;
    jobject loader = appClassLoader(loadingEnv, hostClassPath);
    if (!loader) return;
    jclass loaderClass = loadingEnv->GetObjectClass(loader);
    jmethodID loadClass =
        loadingEnv->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    if (!catchException(loadingEnv, "ClassLoader.loadClass") && loadClass) {
        // The method is stored before the loader, and findClass reads the loader first, so a
        // thread that sees the new loader also sees its method.
        g_loadClass.store(loadClass);
        // The local reference ends with this native call and is valid on this thread only; the
        // global one can be used from other threads until clearVM deletes it.
        g_loader.store(loadingEnv->NewGlobalRef(loader));
    }
    loadingEnv->DeleteLocalRef(loaderClass);
    loadingEnv->DeleteLocalRef(loader);
}

void JavaEnv::clearVM() {
    jobject loader = g_loader.exchange(nullptr);
    // The VM pointer is cleared last because current() needs it to obtain the environment that
    // deletes the reference.
    if (loader)
        if (JNIEnv* env = current()) env->DeleteGlobalRef(loader);
    g_loadClass.store(nullptr);
    g_vm.store(nullptr);
}

JavaVM* JavaEnv::vm() {
    return g_vm.load();
}

JNIEnv* JavaEnv::current() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), kVersion);
    // A thread the VM already knows returns here without touching the detach key, so a thread Java
    // started is never detached by this code.
    if (got == JNI_OK) return env;
    if (got != JNI_EDETACHED) {
        brio::logOnce("jni GetEnv", brio::LogLevel::Error, kTag, "GetEnv failed: " + std::to_string(got));
        return nullptr;
    }
    JavaVMAttachArgs args{kVersion, const_cast<char*>(kAttachedThreadName), nullptr};
    if (attach(vm, &env, &args) != JNI_OK || !env) {
        brio::logOnce("jni attach", brio::LogLevel::Error, kTag, "AttachCurrentThread failed");
        return nullptr;
    }
    detachAtThreadExit(vm);
    return env;
}

bool JavaEnv::catchException(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return false;
    jthrowable thrown = env->ExceptionOccurred();
    // Cleared before describe runs, since calling toString with an exception pending is not
    // allowed in JNI.
    env->ExceptionClear();
    const std::string text = thrown ? describe(env, thrown) : "(no description)";
    if (thrown) env->DeleteLocalRef(thrown);
    brio::logOnce(std::string("jni exception ") + what, brio::LogLevel::Warn, kTag,
                  std::string(what) + ": " + text);
    return true;
}

jclass JavaEnv::findClass(JNIEnv* env, const char* classPath) {
    const std::string what = std::string("class ") + classPath;
    jobject loader = g_loader.load();
    jmethodID loadClass = g_loadClass.load();
    jclass cls = nullptr;
    if (loader && loadClass) {
        // loadClass expects dots where FindClass expects slashes: "java/lang/Thread" becomes
        // "java.lang.Thread".
        std::string binaryName = classPath;
        for (char& c : binaryName)
            if (c == '/') c = '.';
        jstring name = env->NewStringUTF(binaryName.c_str());
        if (catchException(env, what.c_str()) || !name) return nullptr;
        cls = static_cast<jclass>(env->CallObjectMethod(loader, loadClass, name));
        env->DeleteLocalRef(name);
    } else {
        cls = env->FindClass(classPath);
    }
    if (catchException(env, what.c_str())) {
        if (cls) env->DeleteLocalRef(cls);
        return nullptr;
    }
    if (!cls) brio::logOnce("jni " + what, brio::LogLevel::Warn, kTag, "no " + what);
    return cls;
}

bool JavaEnv::findStaticMethod(JNIEnv* env, const char* classPath, const char* name, const char* signature,
                               jclass& cls, jmethodID& method) {
    cls = findClass(env, classPath);
    method = nullptr;
    if (!cls) return false;
    method = env->GetStaticMethodID(cls, name, signature);
    const std::string what = std::string("static method ") + classPath + "." + name + signature;
    const bool threw = catchException(env, what.c_str());
    // A thrown failure was already logged by catchException, so only a null method without an
    // exception is logged here.
    if (threw || !method) {
        if (!threw) brio::logOnce("jni " + what, brio::LogLevel::Warn, kTag, "no " + what);
        env->DeleteLocalRef(cls);
        cls = nullptr;
        method = nullptr;
        return false;
    }
    return true;
}
