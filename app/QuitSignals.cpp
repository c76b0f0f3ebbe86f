/*
 * Notes SIGINT and SIGTERM as one atomic arrival number, which the message thread reads and
 * clears.
 */
#include "app/QuitSignals.h"

#include <atomic>
#include <csignal>

namespace
{
    std::atomic<ArrivalOrder::Number> waitingRequest { 0 };
    static_assert (std::atomic<ArrivalOrder::Number>::is_always_lock_free, "the signal handler may only touch lock-free atomics");

    extern "C" void noteQuitRequest (int)
    {
        ArrivalOrder::Number none = 0;
        // The exchange succeeds only when nothing waits, so a later signal keeps the earlier
        // signal's number.
        waitingRequest.compare_exchange_strong (none, ArrivalOrder::next());
    }
}

void QuitSignals::install()
{
    struct sigaction action {};
    action.sa_handler = noteQuitRequest;
    sigemptyset (&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupts instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;

    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
}

ArrivalOrder::Number QuitSignals::getWaitingRequest()
{
    return waitingRequest.load();
}

bool QuitSignals::takeRequest()
{
    return waitingRequest.exchange (0) != 0;
}
