#pragma once

#include "JobControl.h"
#include "engine/Group.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The progress-window job that writes a newly added track into its group's
    storage file: it reads the track's channel from its audio file, checks it,
    computes its overview and appends its samples, its overview and a new
    trailer to the file.

    The caller has inserted the track into the group, detached the group from
    playback, and makes, runs (runThread) and deletes the job on the message
    thread; write() runs on the job's own thread meanwhile, or directly in
    tests. Group and track are held by weak references.

    A refused track stays in the group, not imported, with its reasons in the
    problem list; the caller removes it. A write that fails or is cancelled
    leaves the storage file exactly as it was and the track not imported.
*/
class GroupVRKWriter : public juce::ThreadWithProgressWindow
{
public:
    GroupVRKWriter (Group& group, Track& track);

    void run() override;

    /** The whole job; returns (and keeps) its outcome. */
    JobOutcome write (const JobControl& control);

    /** The first pass: checks the source and reads its channel into the
        track's samples buffer. Returns false when the track is refused. */
    bool readSourceTrack (const JobControl& control);

    JobOutcome getOutcome() const noexcept              { return outcome; }

    /** Why a write failed (empty otherwise): for the caller to show. */
    const juce::String& getFailureMessage() const noexcept { return failureMessage; }

    /** The sample rates a track may have. */
    static bool isSupportedSampleRate (double rate) noexcept;

    /** The duration d (seconds, truncated to hundredths) of length samples. */
    static double getTruncatedDuration (juce::int64 length, double sampleRate) noexcept;

    /** Samples read per block, and written per piece. */
    static constexpr int readBlockSize = 16384;
    static constexpr juce::int64 writePieceSize = 1 << 21;

private:
    enum class Ending { written, refused, failed, cancelled };

    Ending writeIntoStorageFile (Group&, Track&, const JobControl&);

    juce::WeakReference<Group> group;
    juce::WeakReference<Track> track;
    bool cancelledWhileReading = false;
    std::atomic<JobOutcome> outcome { JobOutcome::notRun };
    juce::String failureMessage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupVRKWriter)
};
