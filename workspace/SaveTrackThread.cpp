/*
 * Saves a group in place as one journalled storage change: it begins the change at the end of the
 * last track's region, writes the trailer, commits, and then reopens the reader. Every failure
 * goes through one local helper, which builds the whole message and restores the modified flag.
 */
#include "workspace/SaveTrackThread.h"
#include "workspace/GroupSaveLock.h"
#include "workspace/StorageChangeText.h"

SaveTrackThread::SaveTrackThread (Group& groupToSave)
    : title ("Saving Track " + groupToSave.getStoragePath()),
      group (&groupToSave)
{
}

JobOutcome SaveTrackThread::run (const JobControl& control)
{
    const juce::ScopedLock saving (getGroupSaveLock());
    // Cleared so that a second run never reports the message of an earlier one.
    failureMessage = {};

    auto* target = group.get();

    if (target == nullptr)
    {
        failureMessage = "The group is no longer open.";
        outcome = JobOutcome::failed;
        return outcome;
    }

    const auto path = target->getStoragePath();
    const auto numTracks = target->getNumTracks();
    const auto regionEnd = numTracks > 0 ? target->getTrackRegionOffset (numTracks - 1, true) : 0;
    const bool wasModified = target->isModified();
    juce::String problem;

    // Each failure path puts the modified flag back as it was before the save, so the group still
    // counts as unsaved, and builds the whole message from the ending it is given.
    auto fail = [&] (const juce::String& what)
    {
        target->setModified (wasModified);
        failureMessage = StorageChangeText::notSaved (path, what);
        outcome = JobOutcome::failed;
        return JobOutcome::failed;
    };

    // The new trailer replaces the old one in place; until it is whole and on
    // the disk the old one is kept in a journal beside the file.
    if (! target->beginStorageChange (regionEnd, problem))
        return fail (StorageChangeText::refused (problem));

    if (! target->writeStorageTrailer (path))
    {
        problem = StorageChangeText::lastWriteFailure();
        juce::String rollBackProblem;
        // The ending depends on whether the rollback put the old trailer back.
        return fail (StorageChangeText::failed (problem, target->rollBackStorageChange (rollBackProblem)));
    }

    if (! target->commitStorageChange (problem))
        return fail (StorageChangeText::failed (problem, true));

    control.setProgress (1.0);
    target->openStorageReader (true);
    target->setHasStorageFile (true);

    outcome = JobOutcome::completed;
    return outcome;
}
