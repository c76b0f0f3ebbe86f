#include "workspace/GroupVRKImporter.h"
#include "engine/files/FilePaths.h"
#include "engine/files/TarvolinProblemReport.h"
#include "engine/storage/GroupStorageLayout.h"
#include "engine/storage/TarvolinFormatReader.h"
#include "workspace/StorageChangeText.h"

namespace
{
    /** Frees a track's sample and layer buffers when the job ends, whichever way. */
    struct BufferRelease
    {
        Track* track;
        ~BufferRelease()    { if (track != nullptr) track->freeLayerBuffers(); }
    };
}

GroupVRKImporter::GroupVRKImporter (Group& sourceGroup, Group& destinationGroup, int indexInSource,
                                    const juce::String& windowTitle)
    : title (windowTitle),
      source (&sourceGroup),
      destination (&destinationGroup),
      trackIndex (indexInSource)
{
}

JobOutcome GroupVRKImporter::finish (JobOutcome result, const juce::String& why)
{
    if (result == JobOutcome::failed && failureMessage.isEmpty())
        failureMessage = why;

    outcome = result;
    return result;
}

//==============================================================================
JobOutcome GroupVRKImporter::importTrack (const JobControl& control)
{
    failureMessage = {};
    importedTrack = nullptr;

    auto* from = source.get();
    auto* to = destination.get();

    if (from == nullptr || to == nullptr)
        return finish (JobOutcome::failed, "The group is no longer open.");

    auto* sourceTrack = from->getTrack (trackIndex).get();

    if (sourceTrack == nullptr)
    {
        to->setNeedsAnalysis (true);
        return finish (JobOutcome::refused);
    }

    const auto& name = sourceTrack->getPath();
    const auto destinationRate = to->getSampleRate();

    if (destinationRate > 0.0 && sourceTrack->getSampleRate() != destinationRate)
    {
        TarvolinProblemReport::addProblem (name, TarvolinProblemReport::differentSampleRate);
        return finish (JobOutcome::refused);
    }

    const BufferRelease releaseSource { sourceTrack };
    const auto read = isStoredAs (*sourceTrack, from->getStoragePath())
                          ? sourceTrack->readSourceSamples (trackIndex, from->getStoragePath(), control.forStage (0.0, 0.5))
                          : JobOutcome::failed;

    if (read != JobOutcome::completed)
        return finish (read == JobOutcome::cancelled ? JobOutcome::cancelled : JobOutcome::failed,
                       "The track " + name + " could not be read from the group file " + from->getStoragePath() + ".");

    auto newTrack = sourceTrack->copyIntoNewTrack();
    const BufferRelease releaseCopy { newTrack.get() };
    const bool processed = newTrack->isProcessed();
    const auto length = newTrack->getLength();

    // The copy's region goes where the destination's regions end, over the old
    // trailer, which is kept to be put back if the write does not complete.
    const auto destinationPath = to->getStoragePath();
    const auto file = fileFromPath (destinationPath);
    const auto numTracks = to->getNumTracks();
    const auto regionStart = numTracks > 0 ? to->getTrackRegionOffset (numTracks - 1, true) : 0;

    auto fail = [&] (const juce::String& what)
    {
        return finish (JobOutcome::failed, "The track " + name + " could not be written into the group file "
                                               + destinationPath + ": " + what);
    };

    // The copy's region and the new trailer go over the old trailer, which is
    // kept until the new one is whole (in a journal beside the user's file).
    juce::String problem;

    if (! to->beginStorageChange (regionStart, problem))
        return fail (StorageChangeText::refused (problem));

    if ((file.existsAsFile() ? file.getSize() : 0) < regionStart)
    {
        to->rollBackStorageChange (problem);
        return fail (StorageChangeText::refused ("the file does not hold the group's tracks"));
    }

    // A cancel that cannot be undone has become a failure.
    auto undo = [&] (JobOutcome result, const juce::String& why)
    {
        juce::String rollBackProblem;
        const bool putBack = to->rollBackStorageChange (rollBackProblem);

        if (result == JobOutcome::failed || ! putBack)
            return fail (StorageChangeText::failed (why.isNotEmpty() ? why : "it was cancelled", putBack));

        return finish (result);
    };

    for (juce::int64 start = 0; start < length; start += GroupStorageLayout::samplesPerPiece)
    {
        const auto count = juce::jmin<juce::int64> (GroupStorageLayout::samplesPerPiece, length - start);

        if (! GroupStorageLayout::writeTrackSamples (file, *newTrack, regionStart, start, count))
            return undo (JobOutcome::failed, StorageChangeText::lastWriteFailure());

        control.setProgress (juce::jmin (1.0, 0.5 + 0.5 * (double) (start + count) / (double) length));

        if (control.stopRequested())
            return undo (JobOutcome::cancelled, {});
    }

    const auto& record = newTrack->getRecord();
    const auto overviewOffset = regionStart + GroupStorageLayout::getRegionSize (record)
                                - GroupStorageLayout::getOverviewBlocksSize (record);

    if (! GroupStorageLayout::writeTrackOverviews (file, *newTrack, overviewOffset))
        return undo (JobOutcome::failed, StorageChangeText::lastWriteFailure());

    if (control.stopRequested())
        return undo (JobOutcome::cancelled, {});

    // The trailer the destination will have once the copy is in it: the
    // copy's samples are in the file now, and only written tracks are listed.
    std::vector<Track*> tracks;

    for (int i = 0; i < numTracks; ++i)
        tracks.push_back (to->getTrack (i).get());

    tracks.push_back (newTrack.get());
    newTrack->setImported (true);

    auto order = to->getDisplayOrder();

    if (std::find (order.begin(), order.end(), numTracks) == order.end())
        order.push_back (numTracks);

    const auto table = GroupStorageLayout::selectStoredTracks (tracks, order);

    if (! GroupStorageLayout::writeStorageTrailer (file, table.tracks, to->getName(), table.displayOrder,
                                                   to->isAnalysed() || processed))
        return undo (JobOutcome::failed, StorageChangeText::lastWriteFailure());

    if (! to->commitStorageChange (problem))
        return fail (StorageChangeText::failed (problem, true));

    // Written: the copy joins the destination, whose file now holds all of it.
    newTrack->freeLayerBuffers();
    auto* added = newTrack.get();
    const auto type = newTrack->getDrumType();
    const auto marker = newTrack->getImportMarker();
    to->insertTrack (std::move (newTrack), type, marker);

    if (processed)
        to->setAnalysed (true);

    to->setModified (false);
    to->openStorageReader (false);
    to->setNeedsAnalysis (true);
    importedTrack = added;

    return finish (JobOutcome::completed);
}

bool GroupVRKImporter::isStoredAs (const Track& track, const juce::String& storagePath) const
{
    // The stored record must be this track's: the source group's file may have
    // changed since the group was opened on it.
    const auto file = fileFromPath (storagePath);

    if (! file.existsAsFile())
        return false;

    TarvolinFormatReader reader (file.createInputStream().release());

    if (! reader.isValid() || ! juce::isPositiveAndBelow (trackIndex, reader.getNumRecords()))
        return false;

    const auto& stored = reader.getRecords()[(size_t) trackIndex];

    return reader.getTrackNames()[trackIndex] == track.getPath()
        && stored.length == track.getLength()
        && (stored.processed != 0) == track.isProcessed()
        && stored.length >= 0;
}
