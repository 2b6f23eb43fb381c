// The host activity on the phone: each call reaches a static "()V" method of the Java class
// through JNI, on the calling thread. A missing class or method, or a method that throws, is
// logged and the call returns as if it had worked.
#pragma once

#include "bridge/HostActivity.h"

class JniHostActivity : public HostActivity {
  public:
    void callStaticVoid(const char* classPath, const char* method) override;
};
