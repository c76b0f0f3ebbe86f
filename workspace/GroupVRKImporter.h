#pragma once

#include "engine/jobs/Job.h"
#include "engine/model/Group.h"

/**
    The job that takes one track over from another group's storage file: it reads the track's samples (and its six layers when it is
    processed) from the source group's file, and appends them, with the
    track's overviews and a new trailer, to the destination group's file. Only
    then does the copy join the destination group, so a refusal, a failure or
    a cancel leaves the destination group and its file as they were. The
    writes are one journalled change of the destination's file
    (Group::beginStorageChange), which after a crash opens as the version
    before the track or the one with it.

    The caller detaches the destination from playback, and makes the job on
    its stack, runs it (UserPrompts::runJob, a window with the caller's title
    and a Cancel button) and deletes it on the message thread; run() executes
    on the job's own thread meanwhile, or in place in tests. Both groups are
    held by weak references.
*/
class GroupVRKImporter : public Job
{
public:
    GroupVRKImporter (Group& sourceGroup, Group& destinationGroup, int trackIndex, const juce::String& title);

    juce::String getTitle() const override                  { return title; }

    /** importTrack. */
    JobOutcome run (const JobControl& control) override     { return importTrack (control); }

    /** The whole job; returns (and keeps) its outcome. */
    JobOutcome importTrack (const JobControl& control);

    JobOutcome getOutcome() const noexcept                  { return outcome; }

    /** Why the import failed (empty otherwise): for the caller to show. */
    juce::String getFailureMessage() const override         { return failureMessage; }

    /** The new track in the destination group once imported, else empty. */
    juce::WeakReference<Track> getImportedTrack() const     { return importedTrack; }

private:
    JobOutcome finish (JobOutcome result, const juce::String& why = {});
    bool isStoredAs (const Track& sourceTrack, const juce::String& storagePath) const;

    juce::String title;
    juce::WeakReference<Group> source, destination;
    int trackIndex;
    std::atomic<JobOutcome> outcome { JobOutcome::notRun };
    juce::String failureMessage;
    juce::WeakReference<Track> importedTrack;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupVRKImporter)
};
