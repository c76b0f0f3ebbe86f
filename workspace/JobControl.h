#pragma once

#include <functional>

/** How a long job ended. */
enum class JobOutcome
{
    notRun,
    completed,
    refused,     // its checks turned the work down; the reasons are in the problem list
    failed,      // a read or write failed; what it had changed was put back
    cancelled    // the user stopped it; what it had changed was put back
};

/**
    What the work of a progress-window job reports and asks while it runs: its
    progress (0 to 1) and whether it should stop.

    A job's run() hands in its window's progress value and its thread's exit
    flag; tests hand in their own, so the work runs without a display. Both
    are called on the thread that does the work.
*/
struct JobControl
{
    std::function<void (double)> onProgress;
    std::function<bool()> shouldStop;

    void setProgress (double progress) const    { if (onProgress != nullptr) onProgress (progress); }
    bool stopRequested() const                  { return shouldStop != nullptr && shouldStop(); }
};
