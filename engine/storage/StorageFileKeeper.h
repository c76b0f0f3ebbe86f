#pragma once

#include "engine/files/AdvisoryFileLock.h"
#include "engine/files/FileIdentity.h"
#include "engine/storage/StorageFileChange.h"

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

/**
    What a group keeps of the files it works on, so that it is their only
    writer and never writes over what it did not expect:

    - the locks on its storage file and, after an analysis moved it onto a new
      working file, on the user's file it came from; another program (or
      another group of this one) cannot open them meanwhile;
    - the storage file as the group last read or wrote it (which file, how
      large), checked before every change in place: a file replaced, removed,
      or grown or shrunk behind the group's back is refused, not overwritten;
    - the change in place under way (StorageFileChange), at most one.

    A keeper for reading only (the source of an import) takes no lock beyond
    opening and refuses every change.

    Owned by its group and used on the thread that uses the group: the message
    thread, or a job's thread while the message thread waits.
*/
class StorageFileKeeper
{
public:
    explicit StorageFileKeeper (bool writable);
    ~StorageFileKeeper();

    enum class Opening
    {
        opened,
        openInAnotherProgram,
        openInThisProgram,
        unfinishedChange        // a change cut short could not be put back (see problem)
    };

    /** Before a file is loaded: locks it (a keeper for reading only lets go
        again after this), puts back a change that a stopped run left half
        done, and removes its dead temporaries. A file that cannot be opened is
        left to the loader. */
    Opening open (const juce::File& file, juce::String& problem);

    /** Keeps the locks on exactly these files (the user's file may be none or
        the storage file itself) and notes the storage file as it is now. */
    void follow (const juce::File& storageFile, const juce::File& userFile);

    /** Notes the storage file as it is now, after the group wrote it. */
    void noteWritten (const juce::File& storageFile);

    /** Takes over a lock (e.g. of a file that has just taken the storage file's
        place); follow() keeps it when it is on one of the group's files. */
    void adopt (std::unique_ptr<AdvisoryFileLock> lock);

    bool holdsLockOn (const juce::File& file) const;

    /** Begins a change of storageFile from changeStart on, after checking that
        the keeper holds its lock and that it is the file the group last saw,
        and putting back any change left half done. journalled: the file must
        survive a crash (it is the user's). On refusal, problem says why in
        words that follow "because". */
    bool beginChange (const juce::File& storageFile, juce::int64 changeStart, bool journalled, juce::String& problem);

    bool isChanging() const noexcept                { return change != nullptr; }

    /** Ends the change; see StorageFileChange::commit and rollBack. */
    bool commitChange (juce::String& problem);
    bool rollBackChange (juce::String& problem);

    /** Rolls back a change under way and lets go of every lock. */
    void releaseAll();

private:
    bool ensureLockOn (const juce::File& file, juce::String& problem);

    bool writable;
    std::vector<std::unique_ptr<AdvisoryFileLock>> locks;
    juce::File seenFile;
    FileIdentity seen;
    std::unique_ptr<StorageFileChange> change;

    JUCE_DECLARE_NON_COPYABLE (StorageFileKeeper)
};
