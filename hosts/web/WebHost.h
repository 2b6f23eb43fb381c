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
    // The page starts the game with its first art package (the loading screen's) and says when
    // the second, everything else, has landed in the file system.
    bool artReady() override { return artReady_; }
    void setArtReady() { artReady_ = true; }

  private:
    bool artReady_ = false;
};
