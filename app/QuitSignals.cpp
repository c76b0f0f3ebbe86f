#include "app/QuitSignals.h"

#include <atomic>
#include <csignal>

namespace
{
    std::atomic<bool> quitRequested { false };
    static_assert (std::atomic<bool>::is_always_lock_free, "the signal handler may only touch a lock-free flag");

    extern "C" void raiseQuitRequest (int)
    {
        quitRequested.store (true);
    }
}

void QuitSignals::install()
{
    struct sigaction action {};
    action.sa_handler = raiseQuitRequest;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
}

bool QuitSignals::takeRequest()
{
    return quitRequested.exchange (false);
}
