/*
 * Looks up the class and method afresh on each call, so no JNI reference is kept between calls or
 * shared between threads.
 */
#include "JniHostActivity.h"

#include "JavaEnv.h"

#include <string>

void JniHostActivity::callStaticVoid(const char* classPath, const char* method) {
    JNIEnv* env = JavaEnv::current();
    if (!env) return;
    jclass cls = nullptr;
    jmethodID id = nullptr;
    if (!JavaEnv::findStaticMethod(env, classPath, method, "()V", cls, id)) return;
    env->CallStaticVoidMethod(cls, id);
    JavaEnv::catchException(env, (std::string("call ") + classPath + "." + method).c_str());
    env->DeleteLocalRef(cls);
}
