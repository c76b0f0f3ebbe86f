#pragma once

#include "engine/storage/GroupStorageLayout.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <vector>

/**
    Reads a group storage file: parses its trailer once, at construction, and
    then serves the samples of one selected track at a time.

    A plain track is one channel; a processed track seven (the six layers, then
    the unprocessed track). Read as seven channels, a plain track lands in
    channel 6 with channels 0 to 5 silent; read as one channel, a processed
    track gives its first layer. Samples past the track's end, and past the end
    of the file, read as zeros.

    The base class's sample rate, channel count and length stay 0: callers select
    a track and ask for an explicit number of channels through readSamples,
    rather than using the reader as a general audio reader.

    Owned by whoever made it (the group's playback reader is owned by the group
    and reached by the read-ahead buffer through a weak reference). Used by one
    thread at a time; reads allocate nothing.
*/
class TarvolinFormatReader : public juce::AudioFormatReader
{
public:
    static constexpr const char* formatName = "VRK";

    /** Frames moved per pass through the read buffer. */
    static constexpr int framesPerPass = 96000;

    /** Takes ownership of the stream (which may be null: an invalid reader). */
    TarvolinFormatReader (juce::InputStream* stream, const juce::String& format = formatName);
    ~TarvolinFormatReader() override;

    /** True when the trailer was accepted. */
    bool isValid() const noexcept                       { return stored.isValid(); }

    /** Why the trailer was refused (none when valid). */
    GroupStorageLayout::LoadProblem getLoadProblem() const noexcept   { return stored.problem; }

    //==============================================================================
    /** Selects the track that reads serve; an index without a record makes the
        reads fail with silence. */
    void setCurrentTrack (int index) noexcept           { currentTrack = index; }
    int getCurrentTrack() const noexcept                { return currentTrack; }

    /** Reads numSamples of the current track from startSampleInFile into the
        destinations (float data). Returns false, with the destinations zeroed,
        when there is no stream or the current track has no record. */
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** The same read with float destinations. */
    bool readFloatSamples (float* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                           juce::int64 startSampleInFile, int numSamples);

    /** Reads the current track's overview blocks into seven arrays of 16384
        floats: layers 1 to 6 and the unprocessed overview for a processed track,
        only destination 6 for a plain one; the rest is zero. Returns false
        without a stream or a record. */
    bool readTrackOverviews (float* const* destinations);

    void readMaxLevels (juce::int64, juce::int64, juce::Range<float>*, int) override {}

    //==============================================================================
    int getNumRecords() const noexcept                              { return (int) stored.records.size(); }
    const std::vector<TrackRecord>& getRecords() const noexcept     { return stored.records; }
    const std::vector<int>& getDisplayOrder() const noexcept        { return stored.displayOrder; }
    const juce::StringArray& getTrackNames() const noexcept         { return stored.trackNames; }
    const juce::String& getGroupName() const noexcept               { return stored.groupName; }
    bool isAnalysed() const noexcept                                { return stored.analysed; }
    float getFileVersion() const noexcept                           { return stored.version; }

    /** True when the file stores metadata (versions above 1.2). */
    bool hasMetadata() const noexcept                               { return stored.hasMetadata; }

    /** Track index's metadata; an empty table (keys ignoring case) when the file has none. */
    juce::StringPairArray getMetadata (int index) const;

private:
    const TrackRecord* getCurrentRecord() const noexcept;

    GroupStorageLayout::StoredGroup stored;
    int currentTrack = 0;
    std::vector<float> readBuffer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TarvolinFormatReader)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvolinFormatReader)
};
