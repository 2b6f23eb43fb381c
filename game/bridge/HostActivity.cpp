#include "bridge/HostActivity.h"

#include <atomic>
#include <cstdlib>

namespace {

void exitProcess(int code) {
    std::exit(code);
}

// Set by the platform before launch; read on whichever thread calls the host.
std::atomic<HostActivity*> g_host{nullptr};
std::atomic<ProcessExitFn> g_exit{&exitProcess};

} // namespace

void setHostActivity(HostActivity* host) {
    g_host.store(host);
}

HostActivity* hostActivity() {
    return g_host.load();
}

void setProcessExit(ProcessExitFn fn) {
    g_exit.store(fn ? fn : &exitProcess);
}

ProcessExitFn processExit() {
    return g_exit.load();
}
