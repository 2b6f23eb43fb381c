// The one narrow door between the game and the host activity that surrounds it (the Android
// activity on the phone, a stand-in on the desktop, a scripted host in the scenario runner).
#pragma once

#include <string>

// Every host method the game calls is static, takes no arguments and returns nothing.
class HostActivity {
  public:
    virtual ~HostActivity() = default;
    // Calls the static method `method` (signature "()V") of the class `classPath`
    // (slash-separated). Returns at once; a missing method does nothing.
    virtual void callStaticVoid(const char* classPath, const char* method) = 0;
    // Whether every picture and sound of the game can be read. A web page draws its first frames
    // from a small first package and fetches the rest after them; every other host has it all
    // from the start.
    virtual bool artReady() { return true; }
};

// The host in use (not owned). With none set, every call does nothing.
void setHostActivity(HostActivity* host);
HostActivity* hostActivity();

// How the game process ends when the host asks it to quit. The default calls std::exit(code);
// the scenario runner and tests put their own here, since they outlive one game.
using ProcessExitFn = void (*)(int code);
void setProcessExit(ProcessExitFn fn);
ProcessExitFn processExit();
