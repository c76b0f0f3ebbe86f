#pragma once

#include "app/ArrivalOrder.h"

/**
    Ctrl+C (SIGINT) and a polite kill (SIGTERM) ask the program to close as
    its window's close button would: every unsaved group asks first.

    The handler only notes when the request arrived; the message thread
    carries it out once the program is free (OutsideRequests). It replaces the
    framework's own Ctrl+C handler, which would end the message loop at once,
    after which no question can be asked.

    Threads: install, getWaitingRequest and takeRequest on the message
    thread; the handler runs on whichever thread the signal reaches.
*/
namespace QuitSignals
{
    /** Catches SIGINT and SIGTERM from now on (after the framework has set
        up its own handler). */
    void install();

    /** The arrival number of the request that waits, 0 when none does.
        Signals that arrive while one waits join it. */
    ArrivalOrder::Number getWaitingRequest();

    /** Takes the waiting request: true when there was one. */
    bool takeRequest();
}
