#include "workspace/SaveTrackThread.h"
#include "engine/files/FilePaths.h"
#include "workspace/GroupSaveLock.h"
#include "workspace/StorageFileTail.h"

SaveTrackThread::SaveTrackThread (Group& groupToSave)
    : title ("Saving Track " + groupToSave.getStoragePath()),
      group (&groupToSave)
{
}

JobOutcome SaveTrackThread::run (const JobControl& control)
{
    const juce::ScopedLock saving (getGroupSaveLock());
    failureMessage = {};

    auto* target = group.get();

    if (target == nullptr)
    {
        failureMessage = "The group is no longer open.";
        outcome = JobOutcome::failed;
        return outcome;
    }

    const auto path = target->getStoragePath();
    const auto file = fileFromPath (path);

    // The trailer is rewritten after the last region: keep the old one, so that
    // a write that stops half-way (a full disk) does not leave the user's file
    // without one.
    const auto numTracks = target->getNumTracks();
    const StorageFileTail tail (file, numTracks > 0 ? target->getTrackRegionOffset (numTracks - 1, true) : 0);

    auto fail = [&] (const juce::String& why)
    {
        failureMessage = "The group could not be saved into " + path + ". " + why;
        outcome = JobOutcome::failed;
        return JobOutcome::failed;
    };

    if (! tail.isValid())
        return fail ("The file cannot be read.");

    if (! target->writeStorageTrailer (path))
    {
        if (! tail.restore())
            return fail ("The disk may be full or write-protected, and the file could not be put back as it was.");

        return fail ("The disk may be full or write-protected.");
    }

    control.setProgress (1.0);
    target->openStorageReader (true);
    target->setHasStorageFile (true);

    outcome = JobOutcome::completed;
    return outcome;
}
