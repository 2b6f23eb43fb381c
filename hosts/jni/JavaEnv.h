// The Java side as the native code sees it: the one JavaVM of the process, the calling thread's
// JNIEnv, and class and static-method look-ups that never leave a Java exception pending.
//
// Any thread may call in. A thread the VM does not know (one the engine or a library started) is
// attached on its first call and detached again when it exits.
#pragma once

#include <jni.h>

class JavaEnv {
  public:
    // Kept from JNI_OnLoad, which runs with the class loader of the app: classes are later looked
    // up through that loader, because a natively attached thread only sees the system's classes.
    // `hostClassPath` (slash-separated) names a class of the app whose loader is taken; when it
    // is missing, the loading thread's context class loader is used instead.
    static void setVM(JavaVM* vm, JNIEnv* loadingEnv, const char* hostClassPath);
    static void clearVM(); // JNI_OnUnload
    static JavaVM* vm();

    // The calling thread's environment; nullptr without a VM or when attaching fails (logged once).
    static JNIEnv* current();

    // When a Java exception is pending: logs it (once per `what`) with its text, clears it and
    // returns true.
    static bool catchException(JNIEnv* env, const char* what);

    // The class `classPath` (slash-separated) as a local reference the caller deletes, or nullptr
    // (the failure is logged once, nothing stays pending).
    static jclass findClass(JNIEnv* env, const char* classPath);

    // A static method of `classPath` with the JNI signature `signature`. True with `cls` a local
    // reference the caller deletes; false with nothing to delete and the failure logged once.
    static bool findStaticMethod(JNIEnv* env, const char* classPath, const char* name, const char* signature,
                                 jclass& cls, jmethodID& method);
};
