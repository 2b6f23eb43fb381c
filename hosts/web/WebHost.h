// The host activity of the web page. The page's own script plays the phone's activity: banner,
// full-screen advertisement, rewarded video with its countdown, the share as a download, toasts
// and the exit dialog are page elements over the game. A call from the game only queues the work
// on the page; the page reports back through the exported lumivale_web_* functions, from the
// browser's event loop, which is the thread the game runs on, between two frames.
#pragma once

#include "bridge/HostActivity.h"

class WebHost : public HostActivity {
  public:
    void callStaticVoid(const char* classPath, const char* method) override;
};
