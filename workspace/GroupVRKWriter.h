#pragma once

#include "engine/jobs/Job.h"
#include "engine/model/Group.h"

/**
    The job that writes a newly added track into its group's storage file: it
    reads the track's channel from its audio file, checks it, computes its
    overview and appends its samples, its overview and a new trailer to the
    file. Its window is titled "Calculating Waveforms for " and the track's
    path, with a Cancel button.

    The caller has inserted the track into the group, detached the group from
    playback, and makes the job on its stack, runs it (UserPrompts::runJob)
    and deletes it on the message thread; run() executes on the job's own
    thread meanwhile, or in place in tests. Group and track are held by weak
    references.

    A refused track stays in the group, not imported, with its reasons in the
    problem list; the caller removes it. The samples, overview and new trailer
    are one journalled change of the storage file (Group::beginStorageChange):
    a write that fails or is cancelled leaves the file exactly as it was and
    the track not imported, and after a crash the user's file opens as the
    version before the track or the one with it. The trailer lists only the
    tracks written so far, never one still waiting or refused, so an import of
    several tracks leaves a file that opens after each of them.
*/
class GroupVRKWriter : public Job
{
public:
    GroupVRKWriter (Group& group, Track& track);

    juce::String getTitle() const override                  { return title; }

    /** The whole job; returns (and keeps) its outcome. */
    JobOutcome run (const JobControl& control) override;

    /** The first pass: checks the source and reads its channel into the
        track's samples buffer. Returns false when the track is refused. */
    bool readSourceTrack (const JobControl& control);

    JobOutcome getOutcome() const noexcept              { return outcome; }

    /** Why a write failed (empty otherwise): for the caller to show. */
    juce::String getFailureMessage() const override         { return failureMessage; }

    /** The sample rates a track may have. */
    static bool isSupportedSampleRate (double rate) noexcept;

    /** The duration d (seconds, truncated to hundredths) of length samples. */
    static double getTruncatedDuration (juce::int64 length, double sampleRate) noexcept;

    /** Samples read from the source per block (written per
        GroupStorageLayout::samplesPerPiece). */
    static constexpr int readBlockSize = 16384;

private:
    enum class Ending { written, refused, failed, cancelled };

    Ending writeIntoStorageFile (Group&, Track&, const JobControl&);

    juce::String title;
    juce::WeakReference<Group> group;
    juce::WeakReference<Track> track;
    bool cancelledWhileReading = false;
    std::atomic<JobOutcome> outcome { JobOutcome::notRun };
    juce::String failureMessage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupVRKWriter)
};
