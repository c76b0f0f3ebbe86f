#include "ui/dialogs/JobProgressWindow.h"

JobProgressWindow::JobProgressWindow (Job& jobToRun)
    // A time-out of -1: the window waits for the job however long it takes.
    : juce::ThreadWithProgressWindow (jobToRun.getTitle(), jobToRun.showsProgress(), jobToRun.canCancel(), -1, "Cancel"),
      job (jobToRun)
{
}

JobOutcome JobProgressWindow::runModally()
{
    outcome = JobOutcome::notRun;
    jobProgress = 0.0;
    setProgress (0.0);
    progressHandOver.startTimer (30);
    runThread();
    progressHandOver.stopTimer();
    return outcome;
}

void JobProgressWindow::run()
{
    outcome = job.run ({ [this] (double value) { jobProgress = value; },
                         [this] { return threadShouldExit(); } });
}
