#include "workspace/SaveAsTrackThread.h"
#include "engine/storage/TarvolinFormatReader.h"
#include "workspace/GroupSaveLock.h"
#include "workspace/StorageFileTail.h"

SaveAsTrackThread::SaveAsTrackThread (Group& groupToSave, const juce::File& source, const juce::File& target)
    : group (&groupToSave),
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
    const StorageFileTail tail (targetFile, numTracks > 0 ? target.getTrackRegionOffset (numTracks - 1, true) : 0);

    if (! tail.isValid())
        return fail ("The file cannot be read.");

    if (! target.writeStorageTrailer (targetFile.getFullPathName()))
    {
        if (! tail.restore())
            return fail ("The disk may be full or write-protected, and the file could not be put back as it was.");

        return fail ("The disk may be full or write-protected.");
    }

    control.setProgress (1.0);
    moveGroupOntoTarget (target);
    return JobOutcome::completed;
}

JobOutcome SaveAsTrackThread::saveByCopying (Group& target, const JobControl& control)
{
    const auto numTracks = target.getNumTracks();
    const auto regionEnd = numTracks > 0 ? target.getTrackRegionOffset (numTracks - 1, true) : 0;

    // Made beside the target, so that it can take the target's place in one
    // rename; deleted with this object unless it did.
    juce::TemporaryFile copy (targetFile, juce::TemporaryFile::useHiddenFile);

    {
        std::unique_ptr<juce::InputStream> input;
        juce::int64 total = 0;

        // A group whose tracks hold no samples yet may have no file at all.
        if (sourceFile.existsAsFile() || regionEnd > 0)
        {
            input = sourceFile.createInputStream();

            if (input == nullptr)
                return fail ("Its working file " + sourceFile.getFullPathName() + " cannot be read.");

            total = input->getTotalLength();

            if (total < regionEnd)
                return fail ("Its working file " + sourceFile.getFullPathName() + " is shorter than its tracks.");
        }

        // Unbuffered, so that every write says whether all of it reached the file.
        juce::FileOutputStream output (copy.getFile(), 0);

        if (output.failedToOpen())
            return fail ("The file cannot be created there.");

        if (input != nullptr)
        {
            const auto copied = copyStream (*input, output, total, control);

            if (copied == JobOutcome::cancelled)
                return JobOutcome::cancelled;

            if (copied != JobOutcome::completed)
                return fail ("The copy could not be completed. The disk may be full.");
        }

        output.flush();

        if (output.getStatus().failed())
            return fail ("The copy could not be completed. The disk may be full.");

        if (copy.getFile().getSize() != total)
            return fail ("The copy is not as large as the working file.");
    }

    // The trailer writer clears the modified flag; until the group has moved
    // onto the copy, nothing is saved.
    const bool wasModified = target.isModified();

    auto undo = [&] (JobOutcome result, const juce::String& why)
    {
        target.setModified (wasModified);
        return result == JobOutcome::cancelled ? JobOutcome::cancelled : fail (why);
    };

    if (control.stopRequested())
        return JobOutcome::cancelled;

    if (! target.writeStorageTrailer (copy.getFile().getFullPathName()))
        return undo (JobOutcome::failed, "The disk may be full.");

    {
        TarvolinFormatReader check (copy.getFile().createInputStream().release());

        if (! check.isValid() || check.getNumRecords() != numTracks)
            return undo (JobOutcome::failed, "The copy does not read back.");
    }

    if (control.stopRequested())
        return undo (JobOutcome::cancelled, {});

    if (! copy.overwriteTargetFileWithTemporary())
        return undo (JobOutcome::failed, "The file cannot be replaced.");

    // The chosen file now holds the group: only now may the working file go.
    const bool deleteWorkingFile = target.isNeverSaved();
    moveGroupOntoTarget (target);

    if (deleteWorkingFile)
        sourceFile.deleteFile();

    control.setProgress (1.0);
    return JobOutcome::completed;
}

void SaveAsTrackThread::moveGroupOntoTarget (Group& target)
{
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

        if (! output.write (buffer.get(), (size_t) got))
            return JobOutcome::failed;

        output.flush();
        copied += got;
        control.setProgress ((double) copied / (double) total);

        if (control.stopRequested())
            return JobOutcome::cancelled;
    }

    return JobOutcome::completed;
}
