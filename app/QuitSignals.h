#pragma once

/**
    Ctrl+C (SIGINT) and a polite kill (SIGTERM) ask the program to close as
    its window's close button would: every unsaved group asks first.

    The handler only raises a flag; the message thread takes it once no
    modal window is up. It replaces the framework's own Ctrl+C handler, which
    would end the message loop at once, after which no question can be
    asked.

    Threads: install and takeRequest on the message thread; the handler runs
    on whichever thread the signal reaches.
*/
namespace QuitSignals
{
    /** Catches SIGINT and SIGTERM from now on (after the framework has set
        up its own handler). */
    void install();

    /** True once for every time a signal arrived since the last call (signals
        that arrive together count once). */
    bool takeRequest();
}
