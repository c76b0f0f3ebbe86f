/*
 * Moves audio between plain audio files and a group's storage file for benchmarks and tests.
 * Import reads an audio file in blocks into a new track's sample buffer, then writes samples,
 * overview and trailer inside one storage change that is either committed or rolled back. The read
 * and render paths each open their own reader on the storage file through openReader, select the
 * track, and walk it in blocks of blockSize samples into a caller's vector. Export hands every
 * active track to the program's exporter and places the written files only after all tracks have
 * gone through.
 */
#include "BenchGroupFiles.h"

#include "engine/export/ExportFileNaming.h"
#include "engine/export/TrackExporter.h"
#include "engine/files/FilePaths.h"
#include "engine/playback/RenderLaw.h"
#include "engine/storage/GroupStorageLayout.h"
#include "engine/storage/TarvolinFormatReader.h"

namespace BenchGroupFiles
{
namespace
{
    // Samples per block for every read loop here, 1,048,576. A track of 2,500,000 samples is read
    // as two full blocks and one of 402,848.
    constexpr int blockSize = 1 << 20;

    // Returns a reader positioned on trackIndex, or null when the storage file does not parse or
    // the index is outside its records. Each call opens a fresh stream, so separate readers never
    // share a position.
    std::unique_ptr<TarvolinFormatReader> openReader (const Group& group, int trackIndex)
    {
        auto reader = std::make_unique<TarvolinFormatReader> (fileFromPath (group.getStoragePath()).createInputStream().release());

        if (! reader->isValid() || ! juce::isPositiveAndBelow (trackIndex, reader->getNumRecords()))
            return {};

        // The reader reads from its current track, so the later readFloatSamples calls depend on
        // this selection.
        reader->setCurrentTrack (trackIndex);
        return reader;
    }
}

bool importAudioFile (Group& group, const juce::File& file, DrumType type, juce::String& error)
{
    // The track takes its length from the file itself; the separate format reader below supplies
    // the samples.
    auto newTrack = std::make_unique<Track> (file.getFullPathName(), 1);
    const auto length = newTrack->getLength();

    // A zero or negative length means the file could not be taken as a track, and nothing has
    // touched the group yet.
    if (length <= 0)
    {
        error = "cannot import " + file.getFullPathName();
        return false;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        error = "cannot read " + file.getFullPathName();
        return false;
    }

    // The raw pointer stays valid after ownership moves to the group. The index is looked up
    // afterwards because the group decides where the track goes.
    auto* track = newTrack.get();
    group.insertTrack (std::move (newTrack), type, 1);
    const auto index = group.indexOfTrack (track);

    track->allocateSampleBuffer (length);
    juce::AudioBuffer<float> block (1, blockSize);

    // Only the first channel of the file is read, block by block, straight into the track's buffer
    // at the same offset.
    for (juce::int64 start = 0; start < length; start += blockSize)
    {
        const auto n = (int) std::min<juce::int64> (blockSize, length - start);
        reader->read (&block, 0, n, start, true, false);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, track->getSamples() + start);
    }

    track->computeOverview();

    // As the track-writing job does: one change of the storage file, synced
    // once when it is the user's file.
    const auto path = group.getStoragePath();
    juce::String problem;
    // Every write happens inside one storage change that starts at the track's region. Each step
    // runs only if all the steps before it succeeded.
    bool written = group.beginStorageChange (group.getTrackRegionOffset (index, false), problem);
    written = written && group.writeTrackSamples (path, index, index, 0, length)
                      && group.writeTrackOverviews (path, index, index);
    // The imported flag reflects only the sample and overview writes, and it is set before the
    // trailer is written.
    track->setImported (written);
    written = written && group.writeStorageTrailer (path);
    // A failure at any step rolls the change back. The rollback's own result is ignored, and the
    // import still reports failure.
    written = written ? group.commitStorageChange (problem) : (group.rollBackStorageChange (problem), false);
    // The track's buffers are freed whether or not the write went through.
    track->freeLayerBuffers();

    if (! written)
        error = "cannot write " + file.getFullPathName() + " into " + path + (problem.isEmpty() ? "" : ": " + problem);

    return written;
}

bool readTrackChannel (const Group& group, int trackIndex, int channel, std::vector<float>& output)
{
    auto reader = openReader (group, trackIndex);

    // Any channel from 0 to numProcessedChannels − 1 may be asked for. All channels are read for
    // each block, and only the requested one is copied out.
    if (reader == nullptr || ! juce::isPositiveAndBelow (channel, GroupStorageLayout::numProcessedChannels))
        return false;

    const auto length = reader->getRecords()[(size_t) trackIndex].length;
    // The output is sized and zeroed first, so a read that fails partway leaves the rest zero and
    // returns false.
    output.assign ((size_t) std::max<juce::int64> (0, length), 0.0f);
    juce::AudioBuffer<float> channels (GroupStorageLayout::numProcessedChannels, blockSize);

    for (juce::int64 start = 0; start < length; start += blockSize)
    {
        const auto n = (int) std::min<juce::int64> (blockSize, length - start);

        if (! reader->readFloatSamples (channels.getArrayOfWritePointers(), GroupStorageLayout::numProcessedChannels, 0, start, n))
            return false;

        std::copy (channels.getReadPointer (channel), channels.getReadPointer (channel) + n, output.begin() + start);
    }

    return true;
}

bool renderTrack (const Group& group, int trackIndex, float focus, float fine, std::vector<float>& output)
{
    auto reader = openReader (group, trackIndex);

    if (reader == nullptr)
        return false;

    const auto& record = reader->getRecords()[(size_t) trackIndex];
    const auto length = record.length;
    output.assign ((size_t) std::max<juce::int64> (0, length), 0.0f);

    // Each channel gets its own one-channel buffer because renderTrackBlock takes an array of
    // buffer pointers. readFloatSamples fills the same memory through the matching raw pointers in
    // destinations.
    std::array<juce::AudioBuffer<float>, GroupStorageLayout::numProcessedChannels> sources;
    std::array<const juce::AudioBuffer<float>*, GroupStorageLayout::numProcessedChannels> sourcePointers {};
    float* destinations[GroupStorageLayout::numProcessedChannels];

    for (size_t c = 0; c < sources.size(); ++c)
    {
        sources[c].setSize (1, blockSize);
        sourcePointers[c] = &sources[c];
        destinations[c] = sources[c].getWritePointer (0);
    }

    juce::AudioBuffer<float> scratch (1, blockSize), block (1, blockSize);

    for (juce::int64 start = 0; start < length; start += blockSize)
    {
        const auto n = (int) std::min<juce::int64> (blockSize, length - start);

        if (! reader->readFloatSamples (destinations, GroupStorageLayout::numProcessedChannels, 0, start, n))
            return false;

        // Cleared so that each block starts from silence. The last argument tells renderTrackBlock
        // whether the record is unprocessed.
        block.clear();
        renderTrackBlock (block, sourcePointers, scratch, 0, n, focus, fine, record.processed == 0);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, output.begin() + start);
    }

    return true;
}

bool exportGroup (const Group& group, const juce::File& folder, juce::String& error)
{
    TrackExporter exporter (fileFromPath (group.getStoragePath()), {});

    if (! exporter.canRead())
    {
        error = "cannot read " + group.getStoragePath();
        return false;
    }

    for (int i = 0; i < group.getNumTracks(); ++i)
    {
        const auto* track = group.getTrack (i).get();

        // Missing and removed tracks are passed over without counting as an error.
        if (track == nullptr || track->isRemoved())
            continue;

        const auto outcome = exporter.writeTrack (i, *track, getExportFile (folder.getFullPathName(), *track),
                                                  ! track->isProcessed());

        // A skipped track aborts the export just as a failed one does, with the exporter's
        // problems joined into the error.
        if (outcome == TrackExporter::Outcome::failed || outcome == TrackExporter::Outcome::skipped)
        {
            error = exporter.getProblems().joinIntoString ("\n");
            return false;
        }
    }

    // As the export job does: the files written take their places at the end.
    if (! exporter.placeWrittenFiles())
    {
        error = exporter.getProblems().joinIntoString ("\n");
        return false;
    }

    return true;
}
}
