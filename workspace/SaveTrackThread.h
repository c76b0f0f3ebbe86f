#pragma once

#include "JobControl.h"
#include "engine/Group.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The progress-window job that saves a group in place: it rewrites the
    trailer of the storage file the group works on and lets playback reread
    the file. Despite its name it saves the whole group.

    The job is one short write, so its window has no Cancel button. A trailer
    that cannot be written leaves the file as it was.

    Made, run (runThread) and deleted by the caller on the message thread;
    save() runs on the job's own thread meanwhile, or directly in tests, and
    holds the process-wide group-saving lock for its whole run. The group is
    held by a weak reference.
*/
class SaveTrackThread : public juce::ThreadWithProgressWindow
{
public:
    explicit SaveTrackThread (Group& group);

    void run() override;

    /** The whole job; returns (and keeps) its outcome. */
    JobOutcome save (const JobControl& control);

    JobOutcome getOutcome() const noexcept                  { return outcome; }

    /** Why the save failed (empty otherwise): for the caller to show. */
    const juce::String& getFailureMessage() const noexcept  { return failureMessage; }

private:
    juce::WeakReference<Group> group;
    std::atomic<JobOutcome> outcome { JobOutcome::notRun };
    juce::String failureMessage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveTrackThread)
};
