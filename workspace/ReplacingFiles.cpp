/*
 * Replaces a file with another in one rename, and falls back to a synced copy beside the target
 * when the two files lie on different file systems. replace() syncs the replacement and tries
 * rename(). On EXDEV only, copyInto() writes a hidden temporary beside the target, which is then
 * renamed over it. sync() flushes a file, or a folder's entries, and describe() turns errno into
 * the words put in why.
 */
#include "workspace/ReplacingFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    // A folder is opened with O_DIRECTORY so that fsync makes its entries, and with them a
    // finished rename, durable.
    bool sync (const juce::File& fileOrFolder, bool isFolder)
    {
        const auto fd = ::open (fileOrFolder.getFullPathName().toRawUTF8(),
                                (isFolder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);

        if (fd < 0)
            return false;

        const bool synced = ::fsync (fd) == 0;
        ::close (fd);
        return synced;
    }

    bool renameOver (const juce::File& source, const juce::File& target)
    {
        // On POSIX, rename replaces an existing target in one step and fails with EXDEV across
        // file systems; replace() relies on both.
        return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    }

    juce::String describe (int errorNumber)
    {
        switch (errorNumber)
        {
            case ENOSPC:
            case EDQUOT:
            case EFBIG:     return "the disk is full";
            case EACCES:
            case EPERM:
            case EROFS:     return "the folder is write-protected";
            default:        return juce::String (std::strerror (errorNumber)).toLowerCase();
        }
    }

    /** Copies source into the new file copy; false (with errno kept) when
        any of it did not arrive. */
    bool copyInto (const juce::File& source, const juce::File& copy, int& errorNumber)
    {
        juce::FileInputStream input (source);

        if (input.failedToOpen())
        {
            errorNumber = EIO;
            return false;
        }

        const auto total = input.getTotalLength();

        {
            juce::FileOutputStream output (copy);

            if (output.failedToOpen())
            {
                errorNumber = errno != 0 ? errno : EACCES;
                return false;
            }

            // Cleared so that a value left by earlier calls is not blamed for a short write.
            errno = 0;

            if (output.writeFromInputStream (input, total) != total || ! output.getStatus().wasOk())
            {
                errorNumber = errno != 0 ? errno : ENOSPC;
                return false;
            }

            output.flush();

            if (output.getStatus().failed())
            {
                errorNumber = errno != 0 ? errno : ENOSPC;
                return false;
            }
        }

        // Checked after the stream's scope has closed it, so the size seen is what reached the
        // file, and synced before it may be renamed.
        if (copy.getSize() != total || ! sync (copy, false))
        {
            errorNumber = errno != 0 ? errno : EIO;
            return false;
        }

        return true;
    }
}

bool ReplacingFiles::replace (const juce::File& replacement, const juce::File& target, juce::String& why)
{
    if (target.isDirectory())
    {
        why = "a folder has that name";
        return false;
    }

    if (! replacement.existsAsFile())
    {
        why = "the new file is missing";
        return false;
    }

    // Synced first, so the target never names a file whose data is not yet on disk.
    if (! sync (replacement, false))
    {
        why = describe (errno);
        return false;
    }

    const auto folder = target.getParentDirectory();

    if (renameOver (replacement, target))
    {
        sync (folder, true);
        // The replacement's own folder is synced too, so the removal of its old entry is durable.
        sync (replacement.getParentDirectory(), true);
        return true;
    }

    // Only a cross-device rename has a fallback; any other failure leaves both files where they
    // were.
    if (errno != EXDEV)
    {
        why = describe (errno);
        return false;
    }

    // Another file system: a complete copy beside the target takes its place.
    juce::TemporaryFile beside (target, juce::TemporaryFile::useHiddenFile);
    int errorNumber = 0;

    if (! copyInto (replacement, beside.getFile(), errorNumber))
    {
        why = describe (errorNumber);
        return false;
    }

    if (! renameOver (beside.getFile(), target))
    {
        why = describe (errno);
        return false;
    }

    sync (folder, true);
    // Removed only after the rename has succeeded, so any earlier failure leaves the replacement
    // in place.
    replacement.deleteFile();
    return true;
}
