#pragma once

#include "engine/jobs/Job.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The progress window of every long job: the framework's modal progress
    window around a Job. It shows the job's title, a progress bar unless the
    job shows no progress, and a "Cancel" button only when the job can be
    cancelled; the job runs on the window's thread, reports its progress
    through its JobControl and stops when the window asks its thread to exit.

    Cancel only asks: the window waits for the job to stop itself and never
    kills the thread (a thread killed inside a wait the framework holds would
    take the whole program down), so every job must look at its stop often.

    Made on the caller's stack on the message thread; runModally() returns
    when the job has ended. The job's progress is kept apart from the
    window's own value, which the window's bar reads on the message thread
    without a lock: a timer on the message thread hands it over.
*/
class JobProgressWindow : public juce::ThreadWithProgressWindow
{
public:
    explicit JobProgressWindow (Job& job);

    /** Runs the job to its end in the modal window; returns its outcome
        (notRun when the thread could not start). */
    JobOutcome runModally();

    /** The outcome of the last run. */
    JobOutcome getOutcome() const noexcept           { return outcome; }

private:
    /** Copies the job's progress into the window, on the message thread. */
    class ProgressHandOver : public juce::Timer
    {
    public:
        explicit ProgressHandOver (JobProgressWindow& w) : window (w) {}
        void timerCallback() override   { window.setProgress (window.jobProgress.load()); }

    private:
        JobProgressWindow& window;
    };

    void run() override;

    Job& job;
    std::atomic<JobOutcome> outcome { JobOutcome::notRun };
    std::atomic<double> jobProgress { 0.0 };
    ProgressHandOver progressHandOver { *this };

    JUCE_DECLARE_NON_COPYABLE (JobProgressWindow)
};
