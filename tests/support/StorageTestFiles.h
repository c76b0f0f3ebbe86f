#pragma once

#include "engine/model/Track.h"
#include "engine/storage/GroupStorageLayout.h"

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

/**
    Builds tracks in memory and group storage files from them, and patches the
    bytes of such files, for tests.

    Every stored value is exact and unique: sample index of channel c of the
    track with a given tag is ((tag x 8 + c) x 200000 + index) / 2^24, where
    channels 0 to 5 are the layers and 6 the unprocessed track, so a value read
    from the wrong track, channel or position shows. Tags run from 0 to 9 and
    lengths stay below 150000 (overview point k uses index 150000 + k).
*/
namespace StorageTestFiles
{
    constexpr int unprocessedChannel = GroupStorageLayout::unprocessedChannel;

    float sampleValue (int tag, int channel, juce::int64 index);
    float overviewValue (int tag, int channel, int point);

    /** An imported track with its samples (and, when processed, its six
        layers) and its overviews filled with the values above. */
    std::unique_ptr<Track> makeTrack (const juce::String& path, juce::int64 length, bool processed, int tag,
                                      double sampleRate = 44100.0);

    /** Writes every track's region and overviews, then the trailer; returns success. */
    bool writeGroupFile (const juce::File& file, const std::vector<Track*>& tracks, const juce::String& groupName,
                         const std::vector<int>& displayOrder, bool analysed);

    juce::MemoryBlock load (const juce::File& file);
    void save (const juce::File& file, const juce::MemoryBlock& bytes);

    template <typename Value>
    void put (juce::MemoryBlock& bytes, juce::int64 offset, Value value)
    {
        static_assert (std::is_trivially_copyable_v<Value>);
        bytes.copyFrom (&value, (int) offset, sizeof (Value));
    }

    template <typename Value>
    Value get (const juce::MemoryBlock& bytes, juce::int64 offset)
    {
        Value value {};
        bytes.copyTo (&value, (int) offset, sizeof (Value));
        return value;
    }

    /** Where record i of a file with numTracks tracks starts. */
    juce::int64 recordStart (const juce::MemoryBlock& bytes, int numTracks, int index);

    /** Recomputes the checksum after records were patched. */
    void updateChecksum (juce::MemoryBlock& bytes, int numTracks);
}
