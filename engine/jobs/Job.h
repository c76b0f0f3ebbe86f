#pragma once

#include <juce_core/juce_core.h>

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
    What the work of a long job reports and asks while it runs: its progress
    (0 to 1) and whether it should stop.

    A progress window hands in its progress value and its thread's exit flag;
    tests hand in their own, so the work runs without a display. Both are
    called on the thread that does the work.
*/
struct JobControl
{
    std::function<void (double)> onProgress;
    std::function<bool()> shouldStop;

    void setProgress (double progress) const    { if (onProgress != nullptr) onProgress (progress); }
    bool stopRequested() const                  { return shouldStop != nullptr && shouldStop(); }

    /** The control of one stage of the work: the stage's own progress (0 to 1)
        is reported as start + (end - start) x progress, reaching end exactly;
        it stops when this control stops. */
    JobControl forStage (double start, double end) const
    {
        return { [outer = *this, start, end] (double progress)
                 {
                     outer.setProgress (progress >= 1.0 ? end : start + (end - start) * progress);
                 },
                 [outer = *this] { return outer.stopRequested(); } };
    }
};

/**
    One long operation: writing or importing a track, saving a group, an
    analysis, an export, opening a group.

    The caller makes it on its own stack, hands it to UserPrompts::runJob (a
    progress window in the program, in place in tests) and reads its outcome
    and failure message afterwards. run() is called once, on the thread that
    does the work, while the caller waits; the title and the cancel flag are
    read on the caller's thread before it starts.
*/
class Job
{
public:
    virtual ~Job() = default;

    /** The progress window's title. */
    virtual juce::String getTitle() const = 0;

    /** False for short jobs whose window shows no Cancel button. */
    virtual bool canCancel() const                      { return true; }

    /** False for jobs whose window shows no progress bar: their work cannot
        tell how far it has come. */
    virtual bool showsProgress() const                  { return true; }

    /** Does the work; returns (and keeps) its outcome. */
    virtual JobOutcome run (const JobControl& control) = 0;

    /** Why the job failed (empty otherwise): for the caller to show. */
    virtual juce::String getFailureMessage() const      { return {}; }
};
