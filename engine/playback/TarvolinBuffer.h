#pragma once

#include "engine/storage/TarvolinFormatReader.h"

#include <juce_core/juce_core.h>
#include <array>
#include <vector>

/**
    The read-ahead ring between a group's storage file and the audio callback:
    up to 96000 samples of the playback track in seven channels (six layers,
    then the unprocessed track), at consecutive track positions wrapped into the
    loop range.

    Owned by its Group. Three threads meet here:
    - the read-ahead thread calls useTimeSlice, which reads from the reader;
    - the audio thread calls read, which copies buffered samples out;
    - the group calls setTrack and setLoopRange (from the audio callback, the
      message thread or a job) and setReader (never from the audio thread).

    The lock guards the positions, counters, track, loop and reader. Sample data
    is written by the fill outside the lock, only after the buffered samples, and
    committed under it; a reset (track, loop, jump, reader) starts a new
    generation, so a fill that began before it never commits stale samples. The
    fill holds a second lock for its whole slice, which setReader takes too: the
    reader is never replaced while a fill is using it.
*/
class TarvolinBuffer : public juce::TimeSliceClient
{
public:
    static constexpr int capacity = 96000;
    static constexpr int numChannels = GroupStorageLayout::numProcessedChannels;
    static constexpr int maxSamplesPerSlice = 4096;

    /** The thread is not owned; it is woken when the ring runs low. */
    explicit TarvolinBuffer (juce::TimeSliceThread& readAheadThread);
    ~TarvolinBuffer() override;

    /** Reads from this reader from now on (none: silence), emptying the ring.
        Waits for a fill in progress; never call it on the audio thread.
        Returns true when a reader is set. */
    bool setReader (TarvolinFormatReader* newReader);

    /** Points the ring at another track of the reader, emptying it. Returns false,
        changing nothing, without a reader or for an index without a record. */
    bool setTrack (int index);

    /** Sets the loop range (end exclusive), emptying the ring; returns false,
        changing nothing, when the range is the current one. */
    bool setLoopRange (juce::int64 start, juce::int64 end);

    /** Reads ahead; returns the milliseconds until it wants to be called again. */
    int useTimeSlice() override;

    /** Copies numSamples buffered samples from track position position into the
        seven destinations and returns numSamples; when fewer are buffered, or
        position is not where the ring stands (which empties it), zeroes the
        destinations and returns 0. Allocates nothing. */
    int read (float* const* destinations, juce::int64 position, int numSamples);

    //==============================================================================
    juce::int64 getNumBufferedSamples() const;
    juce::int64 getReadPosition() const;
    int getTrack() const;

    /** Reads that found too few samples. */
    juce::uint64 getNumMisses() const;

    juce::TimeSliceThread& getThread() noexcept     { return thread; }

private:
    void resetLocked() noexcept;
    juce::int64 wrapIntoLoop (juce::int64 offsetFromLoopStart) const noexcept;

    juce::int64 readIndex = 0, readPosition = 0, fill = 0;
    int track = 0;
    juce::uint64 misses = 0, generation = 0;
    juce::int64 loopStart = 0, loopEnd = 0;
    std::array<std::vector<float>, numChannels> ring;
    juce::WeakReference<TarvolinFormatReader> reader;
    juce::TimeSliceThread& thread;
    juce::CriticalSection lock, fillLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvolinBuffer)
};
