#include "app/StartHook.h"

#include "app/GameApplication.h"

#include <brio/base.h>

#include <memory>
#include <new>

namespace {

std::unique_ptr<GameApplication>& owner() {
    static std::unique_ptr<GameApplication> app;
    return app;
}

} // namespace

extern "C" void lumivale_app_init(void* javaEnv) {
    (void)javaEnv;
    brio::log(brio::LogLevel::Debug, "main", "lumivale_app_init: creating the application");
    // The old object is deleted only after the new one has been stored.
    std::unique_ptr<GameApplication> previous = std::move(owner());
    owner().reset(new (std::nothrow) GameApplication());
    previous.reset();
}

GameApplication* currentGameApplication() {
    return owner().get();
}

void destroyGameApplication() {
    owner().reset();
}
