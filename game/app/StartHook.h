// The native start hook: the platform glue calls it once when the library is loaded (on the
// phone, with the Java environment; elsewhere with nullptr). It creates the one GameApplication.
#pragma once

extern "C" void lumivale_app_init(void* javaEnv);

class GameApplication;
// The application object the hook created (nullptr before the first call).
GameApplication* currentGameApplication();
// Destroys the application object (the end of a process in the scenario runner).
void destroyGameApplication();
