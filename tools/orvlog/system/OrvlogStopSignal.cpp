#include "tools/orvlog/system/OrvlogStopSignal.h"

#include "platform/OrvPlatform.h"

#ifndef _WIN32
#include <signal.h>
#endif

namespace orvlog {

namespace {

// Lock-free, so that a signal handler may set it.
std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the stop flag");

#ifdef _WIN32

BOOL WINAPI OnConsoleControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            // The second one falls through to the default handler, which
            // ends the process.
            return g_stopRequested.exchange(true) ? FALSE : TRUE;
        default:
            // The window is closing or the session ends: the process is
            // ended when this returns, so main gets a moment to unsubscribe.
            g_stopRequested = true;
            Sleep(2000);
            return TRUE;
    }
}

#else

void OnSignal(int) { g_stopRequested = true; }

#endif

}  // namespace

const std::atomic<bool>* InstallStopHandler() {
#ifdef _WIN32
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#else
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // The default action comes back after the first signal: a second
    // Ctrl-C ends the process.
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
    return &g_stopRequested;
}

}  // namespace orvlog
