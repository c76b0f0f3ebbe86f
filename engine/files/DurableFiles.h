#pragma once

#include <juce_core/juce_core.h>

/**
    What it takes for a written file to survive a crash or a power cut, and to
    replace another file in one step: syncing a file's data and a folder's
    entries to the disk, and renaming a finished file over its target.

    A file is synced once, when it is complete and something is about to rely
    on it (a rename over the user's file, the removal of a journal), never
    piece by piece: a sync waits for the disk.

    Plain functions; any thread.
*/
namespace DurableFiles
{
    /** Waits until the file's data has reached the disk; false when it could
        not (errorNumber, when given, receives errno). */
    bool syncFile (const juce::File& file, int* errorNumber = nullptr);

    /** Waits until the folder's entries (a file created, renamed or removed in
        it) have reached the disk. */
    bool syncFolder (const juce::File& folder, int* errorNumber = nullptr);

    /** Renames source over target in one step and syncs their folder: target
        then names either the file it named before or source, whatever happens.
        Both must be in one folder. A folder standing at target is refused
        (EISDIR) rather than replaced. */
    bool renameOver (const juce::File& source, const juce::File& target, int* errorNumber = nullptr);

    /** What an error of a write or a rename means for the user, in words that
        follow "because": "the disk is full", "the file is write-protected", or
        the system's own words. */
    juce::String describeError (int errorNumber);

    /** The same for a file that could not be made in a folder: a protection
        is the folder's ("the folder is write-protected"). */
    juce::String describeCreationError (int errorNumber);
}
