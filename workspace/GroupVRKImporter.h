#pragma once

#include "JobControl.h"
#include "engine/Group.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The progress-window job that takes one track over from another group's
    storage file: it reads the track's samples (and its six layers when it is
    processed) from the source group's file, and appends them, with the
    track's overviews and a new trailer, to the destination group's file. Only
    then does the copy join the destination group, so a refusal, a failure or
    a cancel leaves the destination group and its file as they were.

    The caller detaches the destination from playback, and makes, runs
    (runThread) and deletes the job on the message thread; importTrack() runs
    on the job's own thread meanwhile, or directly in tests. Both groups are
    held by weak references.
*/
class GroupVRKImporter : public juce::ThreadWithProgressWindow
{
public:
    GroupVRKImporter (Group& sourceGroup, Group& destinationGroup, int trackIndex, const juce::String& title);

    void run() override;

    /** The whole job; returns (and keeps) its outcome. */
    JobOutcome importTrack (const JobControl& control);

    JobOutcome getOutcome() const noexcept                  { return outcome; }

    /** Why the import failed (empty otherwise): for the caller to show. */
    const juce::String& getFailureMessage() const noexcept  { return failureMessage; }

    /** The new track in the destination group once imported, else empty. */
    juce::WeakReference<Track> getImportedTrack() const     { return importedTrack; }

    /** Samples (or frames) read and written per piece. */
    static constexpr juce::int64 pieceSize = 1 << 21;

private:
    JobOutcome finish (JobOutcome result, const juce::String& why = {});
    bool readTrack (const juce::File& sourceFile, Track& sourceTrack, const JobControl&, bool& cancelled);

    juce::WeakReference<Group> source, destination;
    int trackIndex;
    std::atomic<JobOutcome> outcome { JobOutcome::notRun };
    juce::String failureMessage;
    juce::WeakReference<Track> importedTrack;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupVRKImporter)
};
