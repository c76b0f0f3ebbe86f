/*
 * Wraps fsync, rename and errno text: syncPath opens a file or folder only to fsync it, renameOver
 * refuses folder targets and cross-folder moves before renaming and then syncs the folder, and the
 * describe functions turn errno values into phrases that follow "because".
 */
#include "engine/files/DurableFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace DurableFiles
{
namespace
{
    bool syncPath (const juce::File& file, int flags, int* errorNumber)
    {
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), flags | O_CLOEXEC);

        if (fd < 0)
        {
            if (errorNumber != nullptr)
                *errorNumber = errno;

            return false;
        }

        // The errno of a failed fsync is kept here, before close can overwrite it.
        const bool synced = ::fsync (fd) == 0;

        if (! synced && errorNumber != nullptr)
            *errorNumber = errno;

        ::close (fd);
        return synced;
    }
}

bool syncFile (const juce::File& file, int* errorNumber)
{
    return syncPath (file, O_RDONLY, errorNumber);
}

bool syncFolder (const juce::File& folder, int* errorNumber)
{
    return syncPath (folder, O_RDONLY | O_DIRECTORY, errorNumber);
}

bool renameOver (const juce::File& source, const juce::File& target, int* errorNumber)
{
    auto fail = [errorNumber] (int error)
    {
        if (errorNumber != nullptr)
            *errorNumber = error;

        return false;
    };

    // rename() would take an empty folder's place without a word.
    if (target.isDirectory())
        return fail (EISDIR);

    // Comparing parent folders is stricter than asking for one device: two folders on one disk are
    // refused too, so only one folder needs syncing afterwards.
    if (source.getParentDirectory() != target.getParentDirectory())
        return fail (EXDEV);

    if (std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return fail (errno);

    // The new name is only safe once the folder's entry is on the disk.
    int error = 0;

    if (! syncFolder (target.getParentDirectory(), &error))
        return fail (error);

    return true;
}

juce::String describeError (int errorNumber)
{
    switch (errorNumber)
    {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:     return "the disk is full";
        case EACCES:
        case EPERM:
        case EROFS:     return "the file is write-protected";
        case EISDIR:    return "a folder of that name stands there";
        case ENOENT:    return "its folder does not exist";
        // Zero, as from a writer that kept no error number, gets a generic phrase rather than the
        // system's text for success.
        case 0:         return "the file could not be written";
        default:        break;
    }

    const juce::String text (std::strerror (errorNumber));
    // Only the first letter is lowered, so the system's own sentence reads on after "because" with
    // the rest of its wording untouched.
    return text.substring (0, 1).toLowerCase() + text.substring (1);
}

juce::String describeCreationError (int errorNumber)
{
    if (errorNumber == EACCES || errorNumber == EPERM || errorNumber == EROFS)
        return "the folder is write-protected";

    return describeError (errorNumber);
}
}
