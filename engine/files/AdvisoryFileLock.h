#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <sys/types.h>

/**
    An exclusive advisory lock (flock) on one file, held for as long as this
    object lives: the way one program tells another, and one group another,
    that the file is being worked on.

    The lock belongs to the file itself, not to its name: after the file is
    renamed, the lock is still on it (isOn tells whether a path names the
    locked file). It is never handed to a program this one starts.

    A lock made by this program is also noted in a process-wide table, so a
    second attempt from this program is told apart from another program's.

    Made and released on any thread; one owner at a time.
*/
class AdvisoryFileLock
{
public:
    enum class Result
    {
        locked,
        heldByAnotherProgram,
        heldByThisProgram,
        cannotOpen          // the file is missing or cannot be read
    };

    enum class Creation
    {
        existingOnly,
        createIfMissing,
        createNew           // fails (cannotOpen) when a file of that name exists
    };

    /** Locks the file without waiting, made empty first as creation says.
        Returns the lock, or nothing with the reason in result. Where the file
        system has no locks, the file counts as locked. */
    static std::unique_ptr<AdvisoryFileLock> acquire (const juce::File& file, Result& result,
                                                      Creation creation = Creation::existingOnly);

    ~AdvisoryFileLock();

    /** True when path names the locked file now (the same file, not only the same name). */
    bool isOn (const juce::File& path) const;

    /** The name the file had when it was locked. */
    const juce::File& getFile() const noexcept      { return file; }

    /** True when a file is locked by anyone: another program, or this one. A
        missing file is not. */
    static bool isLocked (const juce::File& file);

    /** Removes the file when no one, this program included, holds a lock on
        it: a leftover of a run that ended. Returns true when it was removed. */
    static bool removeIfUnlocked (const juce::File& file);

private:
    AdvisoryFileLock (const juce::File&, int descriptor, dev_t, ino_t);

    juce::File file;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    bool fileSystemLocked = false;

    JUCE_DECLARE_NON_COPYABLE (AdvisoryFileLock)
};
