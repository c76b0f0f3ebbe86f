#include "workspace/SaveAsTrackThread.h"
#include "engine/storage/TarvolinFormatReader.h"
#include "workspace/GroupSaveLock.h"
#include "workspace/StorageChangeText.h"
#include "engine/files/DurableFiles.h"
#include "engine/files/ReplacementFile.h"
#include "engine/storage/StorageFileChange.h"

#include <cerrno>
#include <cstring>

SaveAsTrackThread::SaveAsTrackThread (Group& groupToSave, const juce::File& source, const juce::File& target,
                                      const Group* replacing)
    : group (&groupToSave),
      replacedGroup (const_cast<Group*> (replacing)),
      sourceFile (source),
      targetFile (target)
{
}

JobOutcome SaveAsTrackThread::fail (const juce::String& why)
{
    failureMessage = "The group could not be saved as " + targetFile.getFullPathName() + ". " + why;
    outcome = JobOutcome::failed;
    return JobOutcome::failed;
}

//==============================================================================
JobOutcome SaveAsTrackThread::run (const JobControl& control)
{
    const juce::ScopedLock saving (getGroupSaveLock());
    failureMessage = {};

    auto* target = group.get();

    if (target == nullptr)
        return fail ("The group is no longer open.");

    if (control.stopRequested())
        return outcome = JobOutcome::cancelled;

    outcome = targetFile == sourceFile ? saveOntoItsOwnFile (*target, control)
                                       : saveByCopying (*target, control);
    return outcome;
}

JobOutcome SaveAsTrackThread::saveOntoItsOwnFile (Group& target, const JobControl& control)
{
    const auto numTracks = target.getNumTracks();
    const auto regionEnd = numTracks > 0 ? target.getTrackRegionOffset (numTracks - 1, true) : 0;
    const bool wasModified = target.isModified();
    juce::String problem;

    auto failUnchanged = [&] (const juce::String& what)
    {
        target.setModified (wasModified);
        return fail (what);
    };

    if (! target.beginStorageChange (regionEnd, problem))
        return failUnchanged (StorageChangeText::refused (problem));

    if (! target.writeStorageTrailer (targetFile.getFullPathName()))
    {
        problem = StorageChangeText::lastWriteFailure();
        juce::String rollBackProblem;
        return failUnchanged (StorageChangeText::failed (problem, target.rollBackStorageChange (rollBackProblem)));
    }

    if (! target.commitStorageChange (problem))
        return failUnchanged (StorageChangeText::failed (problem, true));

    control.setProgress (1.0);
    moveGroupOntoTarget (target, {});
    return JobOutcome::completed;
}

JobOutcome SaveAsTrackThread::saveByCopying (Group& target, const JobControl& control)
{
    const auto numTracks = target.getNumTracks();
    const auto regionEnd = numTracks > 0 ? target.getTrackRegionOffset (numTracks - 1, true) : 0;
    const auto unchanged = targetFile.existsAsFile() ? " " + targetFile.getFileName() + " is unchanged."
                                                     : juce::String (" Nothing was saved.");

    // rename() would put the copy in an empty folder's place.
    if (targetFile.isDirectory())
        return fail ("A folder of that name stands there. Nothing was saved.");

    if (! targetFile.getParentDirectory().isDirectory())
        return fail ("Its folder does not exist. Nothing was saved.");

    // Another program, or another group, working on the chosen file would go on
    // writing into the copy that replaces it. The group's own lock (a user's
    // file it keeps after an analysis) is held for this save, and so is the
    // lock of the group a compaction replaces: that group goes once its file
    // is replaced, and writes nothing meanwhile.
    std::unique_ptr<AdvisoryFileLock> targetLock;

    const auto* replaced = replacedGroup.get();

    if (targetFile.existsAsFile() && ! target.holdsLockOn (targetFile)
        && (replaced == nullptr || ! replaced->holdsLockOn (targetFile)))
    {
        AdvisoryFileLock::Result result;
        targetLock = AdvisoryFileLock::acquire (targetFile, result);

        if (result == AdvisoryFileLock::Result::heldByAnotherProgram)
            return fail ("The file is open in another program." + unchanged);

        if (result == AdvisoryFileLock::Result::heldByThisProgram)
            return fail ("The file is open in another group." + unchanged);
    }

    // What a stopped run left of the chosen file: a change cut short is put
    // back (it could still be the only version), dead copies go.
    if (targetFile.existsAsFile())
    {
        juce::String problem;

        if (StorageFileChange::recover (targetFile, problem) == StorageFileChange::Recovery::failed)
            return fail ("It holds a change that was cut short and could not be put back (" + problem + ")." + unchanged);
    }

    ReplacementFile::removeLeftovers (targetFile);

    // Made beside the target, so that it can take the target's place in one
    // rename; deleted with this object unless it did.
    ReplacementFile copy (targetFile);

    // Renaming over it needs only the folder's permission; the user's own
    // protection of the file counts as it does for a save in place.
    if (copy.isTargetWriteProtected())
    {
        failureMessage = StorageChangeText::notSaved (targetFile.getFullPathName(),
                                                      StorageChangeText::refused (DurableFiles::describeError (copy.getErrorNumber())));
        return JobOutcome::failed;
    }

    if (! copy.isValid())
        return fail ("The file cannot be created there: " + DurableFiles::describeCreationError (copy.getErrorNumber()) + "."
                     + unchanged);

    {
        std::unique_ptr<juce::InputStream> input;
        juce::int64 total = 0;

        // A group whose tracks hold no samples yet may have no file at all.
        if (sourceFile.existsAsFile() || regionEnd > 0)
        {
            input = sourceFile.createInputStream();

            if (input == nullptr)
                return fail ("Its working file " + sourceFile.getFullPathName() + " cannot be read." + unchanged);

            total = input->getTotalLength();

            if (total < regionEnd)
                return fail ("Its working file " + sourceFile.getFullPathName() + " is shorter than its tracks."
                             + unchanged);
        }

        // Unbuffered, so that every write says whether all of it reached the file.
        juce::FileOutputStream output (copy.getFile(), 0);

        if (output.failedToOpen())
            return fail ("The file cannot be created there." + unchanged);

        if (input != nullptr)
        {
            const auto copied = copyStream (*input, output, total, control);

            if (copied == JobOutcome::cancelled)
                return JobOutcome::cancelled;

            if (copied != JobOutcome::completed)
                return fail ("The copy could not be completed: " + DurableFiles::describeError (getWriteError (output))
                             + "." + unchanged);
        }

        if (copy.getFile().getSize() != total)
            return fail ("The copy is not as large as the working file." + unchanged);
    }

    // The trailer writer clears the modified flag; until the group has moved
    // onto the copy, nothing is saved.
    const bool wasModified = target.isModified();

    auto undo = [&] (JobOutcome result, const juce::String& why)
    {
        target.setModified (wasModified);
        return result == JobOutcome::cancelled ? JobOutcome::cancelled : fail (why + unchanged);
    };

    if (control.stopRequested())
        return JobOutcome::cancelled;

    if (! target.writeStorageTrailer (copy.getFile().getFullPathName()))
        return undo (JobOutcome::failed, "The copy could not be completed: " + StorageChangeText::lastWriteFailure() + ".");

    {
        TarvolinFormatReader check (copy.getFile().createInputStream().release());

        if (! check.isValid() || check.getNumRecords() != target.getNumStoredTracks())
            return undo (JobOutcome::failed, "The copy does not read back.");
    }

    if (control.stopRequested())
        return undo (JobOutcome::cancelled, {});

    // Synced, then renamed over the chosen file and the folder synced: the
    // chosen file is the old one or the whole copy, whatever happens.
    if (! copy.replaceTarget())
        return undo (JobOutcome::failed, "The file cannot be replaced: " + DurableFiles::describeError (copy.getErrorNumber())
                                             + ".");

    // The chosen file now holds the group: only now may the working file go.
    const bool deleteWorkingFile = target.isNeverSaved();
    targetLock.reset();
    moveGroupOntoTarget (target, copy.takeLock());

    if (deleteWorkingFile)
        sourceFile.deleteFile();

    control.setProgress (1.0);
    return JobOutcome::completed;
}

int SaveAsTrackThread::getWriteError (const juce::FileOutputStream& output)
{
    // The stream keeps the system's words only; a short write gave none.
    const auto message = output.getStatus().getErrorMessage();

    for (auto error : { ENOSPC, EDQUOT, EFBIG, EACCES, EROFS, EIO })
        if (message == juce::String (std::strerror (error)))
            return error;

    return ENOSPC;
}

void SaveAsTrackThread::moveGroupOntoTarget (Group& target, std::unique_ptr<AdvisoryFileLock> lock)
{
    target.adoptFileLock (std::move (lock));
    target.setStoragePath (targetFile.getFullPathName());
    target.setSavedFolder (targetFile.getParentDirectory().getFullPathName());
    target.setFileName (target.getStoragePath());
    target.openStorageReader (true);
    target.setHasStorageFile (true);
}

//==============================================================================
JobOutcome SaveAsTrackThread::copyStream (juce::InputStream& input, juce::OutputStream& output, juce::int64 total,
                                          const JobControl& control)
{
    juce::HeapBlock<char> buffer ((size_t) copyBlockSize);
    juce::int64 copied = 0;

    while (copied < total)
    {
        const auto wanted = (int) juce::jmin<juce::int64> (copyBlockSize, total - copied);
        const auto got = input.read (buffer.get(), wanted);

        // Nothing more to read while bytes remain: the file shrank or cannot
        // be read. Trying again would never end.
        if (got <= 0)
            return JobOutcome::failed;

        // No flush: the copy is synced once, when it is whole.
        if (! output.write (buffer.get(), (size_t) got))
            return JobOutcome::failed;

        copied += got;
        control.setProgress ((double) copied / (double) total);

        if (control.stopRequested())
            return JobOutcome::cancelled;
    }

    return JobOutcome::completed;
}
