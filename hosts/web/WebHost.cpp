#include "WebHost.h"

#include "bridge/NativeCallbacks.h"

#include <emscripten.h>

// The page's host (lumivaleHost in shell.html) takes the call on a timer of its own, so the game
// never waits for it.
EM_JS(void, lumivale_page_host_call, (const char* method), {
    const name = UTF8ToString(method);
    setTimeout(
        function() { Module.lumivaleHost.call(name); }, 0);
});

void WebHost::callStaticVoid(const char* classPath, const char* method) {
    (void)classPath; // one activity class in the page
    lumivale_page_host_call(method ? method : "");
}

// The page's reports. Each runs from a page timer or a click, never inside a frame.
extern "C" {
EMSCRIPTEN_KEEPALIVE void lumivale_web_ad_loaded() {
    callCheckFullScreenAdStatus();
}
EMSCRIPTEN_KEEPALIVE void lumivale_web_video_loaded() {
    callCheckRewardedVideoAdStatus();
}
EMSCRIPTEN_KEEPALIVE void lumivale_web_video_completed(int completed) {
    callSetRewardedVideoCompleted(completed != 0);
}
EMSCRIPTEN_KEEPALIVE void lumivale_web_video_closed(int closed) {
    callSetRewardedVideoClosed(closed != 0);
}
EMSCRIPTEN_KEEPALIVE void lumivale_web_quit() {
    callBackOnKeyBack();
}
}
