#include "workspace/GroupVRKWriter.h"
#include "engine/files/FilePaths.h"
#include "engine/files/TarvolinProblemReport.h"
#include "engine/model/DecodedLength.h"
#include "engine/model/SampleRates.h"
#include "engine/model/SourceFiles.h"
#include "engine/storage/GroupStorageLayout.h"
#include "workspace/StorageChangeText.h"

#include <cmath>

GroupVRKWriter::GroupVRKWriter (Group& groupToWrite, Track& trackToWrite)
    : title ("Calculating Waveforms for " + trackToWrite.getPath()),
      group (&groupToWrite),
      track (&trackToWrite)
{
}

bool GroupVRKWriter::isSupportedSampleRate (double rate) noexcept
{
    return ::isSupportedSampleRate (rate);
}

double GroupVRKWriter::getTruncatedDuration (juce::int64 length, double sampleRate) noexcept
{
    if (sampleRate <= 0.0)
        return 0.0;

    return (double) (juce::int64) ((double) length / sampleRate * 100.0) * 0.01;
}

//==============================================================================
JobOutcome GroupVRKWriter::run (const JobControl& control)
{
    failureMessage = {};
    cancelledWhileReading = false;

    auto* targetGroup = group.get();
    auto* targetTrack = track.get();

    if (targetGroup == nullptr || targetTrack == nullptr || targetGroup->indexOfTrack (targetTrack) < 0)
    {
        failureMessage = "The track is no longer part of its group.";
        outcome = JobOutcome::failed;
        return outcome;
    }

    auto ending = Ending::refused;

    if (readSourceTrack (control))
        ending = writeIntoStorageFile (*targetGroup, *targetTrack, control);
    else if (cancelledWhileReading)
        ending = Ending::cancelled;

    targetTrack->setImported (ending == Ending::written);
    targetTrack->freeLayerBuffers();
    targetTrack->sendChangeMessage();

    switch (ending)
    {
        case Ending::written:   outcome = JobOutcome::completed; break;
        case Ending::refused:   outcome = JobOutcome::refused; break;
        case Ending::failed:    outcome = JobOutcome::failed; break;
        case Ending::cancelled: outcome = JobOutcome::cancelled; break;
    }

    return outcome;
}

bool GroupVRKWriter::readSourceTrack (const JobControl& control)
{
    auto* targetGroup = group.get();
    auto* targetTrack = track.get();

    if (targetGroup == nullptr || targetTrack == nullptr)
        return false;

    const auto& path = targetTrack->getPath();

    // The file was readable when the track was made; its reasons are listed
    // when it no longer is, rather than the track dropped without a word.
    const auto reader = createSourceReader (path);

    if (reader == nullptr)
        return false;

    const bool rightChannel = targetTrack->getSourceChannel() == 2;
    const auto rate = reader->sampleRate;
    const auto groupRate = targetGroup->getSampleRate();

    if (groupRate > 0.0 && rate != groupRate)
    {
        TarvolinProblemReport::addProblem (path, TarvolinProblemReport::differentSampleRate);
        return false;
    }

    // Reported by the import itself.
    if (! isSupportedSampleRate (rate))
        return false;

    // Before anything is allocated by it: a compressed stream's real length,
    // and whether this machine can hold the track.
    const bool counted = DecodedLength::isCounted (*reader);
    const auto measured = measureSourceLength (*reader, path, control.forStage (0.0, counted ? 0.25 : 0.0));

    if (measured.ending == SourceLength::Ending::cancelled)
    {
        cancelledWhileReading = true;
        return false;
    }

    if (measured.ending == SourceLength::Ending::tooLong)
        return false;

    const auto length = measured.samples;
    const auto duration = getTruncatedDuration (length, rate);

    if (duration > 600.0)
        TarvolinProblemReport::addProblem (path + " (" + juce::String (duration) + "secs)",
                                           TarvolinProblemReport::longTracksWarning);
    else if (duration < 30.0)
        TarvolinProblemReport::addProblem (path + " (" + juce::String (duration) + "secs)",
                                           TarvolinProblemReport::shortTracksWarning);

    const auto overviewStep = getOverviewStep (length);

    if (overviewStep == 0)
    {
        TarvolinProblemReport::addProblem (path, TarvolinProblemReport::tooShortToAnalyse);
        return false;
    }

    // What is written is what this reader gives; the record says the same.
    auto& record = targetTrack->getRecord();
    record.length = length;
    record.overviewStep = overviewStep;
    record.sampleRate = rate;
    record.bitsPerSample = (std::uint32_t) reader->bitsPerSample;

    auto& metadata = targetTrack->getMetadata();
    metadata = reader->metadataValues;
    metadata.setIgnoresCase (true);

    targetTrack->allocateSampleBuffer (length);

    // A counted stream was read once already: its reading takes the second
    // quarter of the bar.
    const auto readingStage = control.forStage (counted ? 0.25 : 0.0, 0.5);

    for (juce::int64 start = 0; start < length; start += readBlockSize)
    {
        const auto numSamples = (int) juce::jmin<juce::int64> (readBlockSize, length - start);
        float* destination = targetTrack->getSamples() + start;
        juce::AudioBuffer<float> block (&destination, 1, numSamples);

        if (! reader->read (&block, 0, numSamples, start, ! rightChannel, rightChannel))
        {
            TarvolinProblemReport::addProblem (path, TarvolinProblemReport::unreadableFile);
            return false;
        }

        readingStage.setProgress ((double) (start + numSamples) / (double) length);

        if (control.stopRequested())
        {
            cancelledWhileReading = true;
            return false;
        }
    }

    targetGroup->setNeedsAnalysis (true);
    return true;
}

GroupVRKWriter::Ending GroupVRKWriter::writeIntoStorageFile (Group& targetGroup, Track& targetTrack,
                                                             const JobControl& control)
{
    const auto path = targetGroup.getStoragePath();
    const auto file = fileFromPath (path);
    const auto index = targetGroup.indexOfTrack (&targetTrack);
    const auto regionStart = targetGroup.getTrackRegionOffset (index, false);
    const auto length = targetTrack.getLength();

    auto fail = [this, &path] (const juce::String& what)
    {
        failureMessage = "The track could not be written into the group file " + path + ": " + what;
        return Ending::failed;
    };

    // The new region goes where the regions before it end; a region written
    // after it would be overwritten, and a file shorter than the regions before
    // it does not hold them.
    for (int later = index + 1; later < targetGroup.getNumTracks(); ++later)
        if (targetGroup.isTrackImported (later))
            return fail (StorageChangeText::refused ("tracks after it are already written"));

    // The region and the new trailer go over the old trailer, which is kept
    // until the new one is whole (in a journal beside the user's file).
    juce::String problem;

    if (! targetGroup.beginStorageChange (juce::jmax<juce::int64> (0, regionStart), problem))
        return fail (StorageChangeText::refused (problem));

    if (regionStart < 0 || (file.existsAsFile() ? file.getSize() : 0) < regionStart)
    {
        targetGroup.rollBackStorageChange (problem);
        return fail (StorageChangeText::refused ("the file does not hold the tracks before it"));
    }

    // A cancel that cannot be undone has become a failure.
    auto undo = [&] (Ending ending, const juce::String& why)
    {
        juce::String rollBackProblem;
        const bool putBack = targetGroup.rollBackStorageChange (rollBackProblem);

        if (ending == Ending::failed || ! putBack)
        {
            fail (StorageChangeText::failed (why.isNotEmpty() ? why : "it was cancelled", putBack));
            return Ending::failed;
        }

        return ending;
    };

    targetTrack.allocateOverviewBuffers();
    targetTrack.computeOverview();

    for (juce::int64 start = 0; start < length; start += GroupStorageLayout::samplesPerPiece)
    {
        const auto count = juce::jmin<juce::int64> (GroupStorageLayout::samplesPerPiece, length - start);

        if (! targetGroup.writeTrackSamples (path, index, index, start, count))
            return undo (Ending::failed, StorageChangeText::lastWriteFailure());

        control.setProgress (juce::jmin (1.0, 0.5 + 0.5 * (double) (start + count) / (double) length));

        if (control.stopRequested())
            return undo (Ending::cancelled, {});
    }

    if (! targetGroup.writeTrackOverviews (path, index, index))
        return undo (Ending::failed, StorageChangeText::lastWriteFailure());

    if (control.stopRequested())
        return undo (Ending::cancelled, {});

    // Its samples are in the file now, so the new track table lists it; the
    // table lists no track still waiting for its write or refused by it.
    targetTrack.setImported (true);

    if (! targetGroup.writeStorageTrailer (path))
    {
        targetTrack.setImported (false);
        return undo (Ending::failed, StorageChangeText::lastWriteFailure());
    }

    if (! targetGroup.commitStorageChange (problem))
    {
        targetTrack.setImported (false);
        return fail (StorageChangeText::failed (problem, true));
    }

    return Ending::written;
}
