/*
 * Builds tracks whose samples and overviews follow a formula of tag, channel and index, writes
 * them as group storage files, and helps patch those files' bytes. makeTrack fills a Track,
 * writeGroupFile lays out every track's samples and overviews before the trailer, and recordStart
 * and updateChecksum find records and re-sum them after a patch.
 */
#include "StorageTestFiles.h"

namespace StorageTestFiles
{
float sampleValue (int tag, int channel, juce::int64 index)
{
    // Tag 1, channel 6, index 10 gives (14 × 200000 + 10) / 2^24 = 2800010 / 16777216. The largest
    // numerator, tag 9 and channel 6 at overview index 150000 + k, stays below 2^24 as long as k
    // stays under the header's limits, so every value fits a float's significand exactly.
    return (float) ((tag * 8 + channel) * 200000 + index) / 16777216.0f;
}

float overviewValue (int tag, int channel, int point)
{
    return sampleValue (tag, channel, 150000 + point);
}

std::unique_ptr<Track> makeTrack (const juce::String& path, juce::int64 length, bool processed, int tag, double sampleRate)
{
    TrackRecord record;
    record.length = length;
    record.sampleRate = sampleRate;
    record.bitsPerSample = 24;
    // Integer division: a length below overviewSize gives a step of 0.
    record.overviewStep = (std::uint32_t) (length / Track::overviewSize);
    record.numSourceChannels = 1;
    record.processed = processed ? 1 : 0;

    auto track = std::make_unique<Track> (path, record, juce::StringPairArray());
    track->setImported (true);
    track->allocateLayerBuffers (length);
    track->allocateOverviewBuffers();

    for (juce::int64 i = 0; i < length; ++i)
    {
        track->getSamples()[i] = sampleValue (tag, unprocessedChannel, i);

        if (processed)
            for (int layer = 0; layer < Track::numStoredLayers; ++layer)
                track->getLayer (layer)[i] = sampleValue (tag, layer, i);
    }

    for (int k = 0; k < Track::overviewSize; ++k)
    {
        track->getOverview()[k] = overviewValue (tag, unprocessedChannel, k);

        for (int layer = 0; layer < Track::numStoredLayers; ++layer)
            track->getLayerOverview (layer)[k] = overviewValue (tag, layer, k);
    }

    return track;
}

bool writeGroupFile (const juce::File& file, const std::vector<Track*>& tracks, const juce::String& groupName,
                     const std::vector<int>& displayOrder, bool analysed)
{
    using namespace GroupStorageLayout;

    for (int i = 0; i < (int) tracks.size(); ++i)
    {
        auto& track = *tracks[(size_t) i];
        const auto regionStart = getRegionOffset (tracks, i, false);

        // Each track's samples start at its region offset, and its overviews end where
        // getRegionOffset with true points. The first failure returns false and leaves a partial
        // file.
        if (! writeTrackSamples (file, track, regionStart, 0, track.getLength()))
            return false;

        if (! writeTrackOverviews (file, track, getRegionOffset (tracks, i, true) - getOverviewBlocksSize (track.getRecord())))
            return false;
    }

    return writeStorageTrailer (file, tracks, groupName, displayOrder, analysed);
}

juce::MemoryBlock load (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

void save (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.replaceWithData (bytes.getData(), bytes.getSize());

    if (bytes.isEmpty())
        file.create();   // replaceWithData deletes the file instead
}

juce::int64 recordStart (const juce::MemoryBlock& bytes, int numTracks, int index)
{
    // The records end 24 bytes before the end of the file: with 2 tracks, record 0 starts at size
    // - 24 - 2 × TrackRecord::size.
    return (juce::int64) bytes.getSize() - 24 - (juce::int64) TrackRecord::size * (numTracks - index);
}

void updateChecksum (juce::MemoryBlock& bytes, int numTracks)
{
    std::vector<TrackRecord::Bytes> records ((size_t) numTracks);

    for (int i = 0; i < numTracks; ++i)
        bytes.copyTo (records[(size_t) i].data(), (int) recordStart (bytes, numTracks, i), TrackRecord::size);

    // The checksum over all records is stored 20 bytes before the end of the file.
    put (bytes, (juce::int64) bytes.getSize() - 20, GroupStorageLayout::computeChecksum (records));
}
}
