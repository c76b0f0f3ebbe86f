#pragma once

#include "engine/jobs/Job.h"
#include "engine/model/Group.h"

/**
    The job that saves a group in place: it rewrites the
    trailer of the storage file the group works on and lets playback reread
    the file. Despite its name it saves the whole group.

    Its window is titled "Saving Track " and the group's storage path. The job
    is one short write, so the window has no Cancel button.

    The rewrite is one journalled change of the file (Group::beginStorageChange):
    after a crash at any moment the file opens as the version before the save
    or the one after it. A save that is refused (the file is held by another
    program, was changed behind the group's back, or cannot be written) or
    fails (a full disk) leaves the file as it was, and its message says so.

    Made on the caller's stack, run (UserPrompts::runJob) and deleted on the
    message thread; run() executes on the job's own thread meanwhile, or in
    place in tests, and holds the process-wide group-saving lock for its whole
    run. The group is held by a weak reference.
*/
class SaveTrackThread : public Job
{
public:
    explicit SaveTrackThread (Group& group);

    juce::String getTitle() const override                  { return title; }
    bool canCancel() const override                         { return false; }

    /** The whole job; returns (and keeps) its outcome. */
    JobOutcome run (const JobControl& control) override;

    JobOutcome getOutcome() const noexcept                  { return outcome; }

    /** Why the save failed (empty otherwise): for the caller to show. */
    juce::String getFailureMessage() const override         { return failureMessage; }

private:
    juce::String title;
    juce::WeakReference<Group> group;
    std::atomic<JobOutcome> outcome { JobOutcome::notRun };
    juce::String failureMessage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveTrackThread)
};
