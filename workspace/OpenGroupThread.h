#pragma once

#include "engine/model/Group.h"
#include "engine/jobs/Job.h"

#include <memory>

class TarvolinWorkspace;

/**
    The job that loads a group from its storage file while a progress window
    ("Loading Group <path>") shows. It only loads: from its own copy of the
    path, without any lock, into a group that nobody else sees yet. The
    workspace adds the group on the message thread once the job is over
    (TarvolinWorkspace::openGroupWithProgress), and a cancelled job's group is
    discarded with the job.

    Loading reads only the file's trailer and overviews, so it is short, its
    window has no progress bar, and Cancel takes effect when it ends.

    Made, run through UserPrompts::runJob and destroyed on the message thread;
    run() on the job's thread.
*/
class OpenGroupThread : public Job
{
public:
    /** The path is copied in its absolute form; the workspace gives the group
        its thread, transport, pool and user folder. */
    OpenGroupThread (const juce::String& path, TarvolinWorkspace& workspace);
    ~OpenGroupThread() override;

    juce::String getTitle() const override;
    bool showsProgress() const override                     { return false; }
    JobOutcome run (const JobControl& control) override;
    juce::String getFailureMessage() const override         { return failureMessage; }

    /** The group loaded by a completed run, handed over once. */
    std::unique_ptr<Group> takeGroup();

    /** What the user is told about a file that did not load as a group. */
    static juce::String getUnreadableMessage (const juce::String& path);

private:
    const juce::String path;
    TarvolinWorkspace& workspace;
    std::unique_ptr<Group> group;
    juce::String failureMessage;
    JobOutcome outcome = JobOutcome::notRun;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGroupThread)
};
