#include "engine/storage/StorageFileKeeper.h"
#include "engine/files/ReplacementFile.h"

#include <algorithm>

StorageFileKeeper::StorageFileKeeper (bool canWrite)
    : writable (canWrite)
{
}

StorageFileKeeper::~StorageFileKeeper()
{
    releaseAll();
}

void StorageFileKeeper::releaseAll()
{
    change.reset();
    locks.clear();
}

StorageFileKeeper::Opening StorageFileKeeper::open (const juce::File& file, juce::String& problem)
{
    AdvisoryFileLock::Result result;
    auto lock = AdvisoryFileLock::acquire (file, result);

    if (writable && result == AdvisoryFileLock::Result::heldByAnotherProgram)
        return Opening::openInAnotherProgram;

    if (writable && result == AdvisoryFileLock::Result::heldByThisProgram)
        return Opening::openInThisProgram;

    // Only the lock's holder may put a file back: a reader that finds the
    // file locked reads it as it is.
    if (lock != nullptr)
    {
        if (StorageFileChange::recover (file, problem) == StorageFileChange::Recovery::failed)
            return Opening::unfinishedChange;

        ReplacementFile::removeLeftovers (file);

        if (writable)
            locks.push_back (std::move (lock));
    }

    seenFile = file;
    seen = FileIdentity::of (file);
    return Opening::opened;
}

void StorageFileKeeper::follow (const juce::File& storageFile, const juce::File& userFile)
{
    std::vector<std::unique_ptr<AdvisoryFileLock>> kept;

    for (const auto& wanted : { storageFile, userFile })
    {
        if (! writable || wanted == juce::File() || ! wanted.existsAsFile())
            continue;

        auto isOnWanted = [&wanted] (const std::unique_ptr<AdvisoryFileLock>& lock) { return lock->isOn (wanted); };

        if (std::any_of (kept.begin(), kept.end(), isOnWanted))
            continue;

        if (auto held = std::find_if (locks.begin(), locks.end(), isOnWanted); held != locks.end())
        {
            kept.push_back (std::move (*held));
            locks.erase (held);
            continue;
        }

        AdvisoryFileLock::Result result;

        if (auto lock = AdvisoryFileLock::acquire (wanted, result))
            kept.push_back (std::move (lock));
    }

    locks = std::move (kept);
    seenFile = storageFile;
    seen = FileIdentity::of (storageFile);
}

void StorageFileKeeper::noteWritten (const juce::File& storageFile)
{
    seenFile = storageFile;
    seen = FileIdentity::of (storageFile);

    // A working file comes into being with its first write.
    juce::String unused;

    if (writable && seen.exists)
        ensureLockOn (storageFile, unused);
}

void StorageFileKeeper::adopt (std::unique_ptr<AdvisoryFileLock> lock)
{
    if (writable && lock != nullptr)
        locks.push_back (std::move (lock));
}

bool StorageFileKeeper::holdsLockOn (const juce::File& file) const
{
    return std::any_of (locks.begin(), locks.end(), [&file] (const auto& lock) { return lock->isOn (file); });
}

bool StorageFileKeeper::ensureLockOn (const juce::File& file, juce::String& problem)
{
    if (holdsLockOn (file))
        return true;

    AdvisoryFileLock::Result result;
    auto lock = AdvisoryFileLock::acquire (file, result);

    switch (result)
    {
        case AdvisoryFileLock::Result::heldByAnotherProgram:
            problem = "the file is open in another program";
            return false;

        case AdvisoryFileLock::Result::heldByThisProgram:
            problem = "the file is open in another group";
            return false;

        case AdvisoryFileLock::Result::locked:
            locks.push_back (std::move (lock));
            return true;

        // Whatever keeps it from being read also keeps it from being written;
        // the change says which.
        case AdvisoryFileLock::Result::cannotOpen:
            return true;
    }

    return true;
}

//==============================================================================
bool StorageFileKeeper::beginChange (const juce::File& storageFile, juce::int64 changeStart, bool journalled,
                                     juce::String& problem)
{
    if (! writable)
    {
        problem = "the group was opened for reading only";
        return false;
    }

    if (change != nullptr)
    {
        problem = "another change of the file is under way";
        return false;
    }

    const bool known = storageFile == seenFile;
    const auto now = FileIdentity::of (storageFile);

    if (known && seen.exists && ! now.exists)
    {
        problem = "the file was moved or removed by another program since the group opened it";
        return false;
    }

    if (known && (seen.exists ? ! now.isSameFileAs (seen) : now.exists))
    {
        problem = "the file was replaced by another program since the group opened it";
        return false;
    }

    if (now.exists)
    {
        if (! ensureLockOn (storageFile, problem))
            return false;

        // A change that was cut short is undone first; then the file is the
        // one the group last saw, or someone else changed it.
        juce::String recoveryProblem;

        if (StorageFileChange::recover (storageFile, recoveryProblem) == StorageFileChange::Recovery::failed)
        {
            problem = "a change that was cut short could not be put back first (" + recoveryProblem + ")";
            return false;
        }

        if (known && FileIdentity::of (storageFile).size != seen.size)
        {
            problem = "the file was changed by another program since the group opened it";
            return false;
        }
    }

    change = std::make_unique<StorageFileChange> (storageFile, changeStart, journalled);

    if (! change->isReady())
    {
        problem = change->getProblem();
        change.reset();
        return false;
    }

    return true;
}

bool StorageFileKeeper::commitChange (juce::String& problem)
{
    if (change == nullptr)
        return false;

    const bool committed = change->commit();
    const auto file = change->getFile();

    if (! committed)
        problem = change->getProblem();

    change.reset();

    // A change that did not commit was rolled back: the file is the one last seen.
    if (committed)
        noteWritten (file);

    return committed;
}

bool StorageFileKeeper::rollBackChange (juce::String& problem)
{
    if (change == nullptr)
        return false;

    // Put back, the file is the one last seen; not put back, it is put back
    // before the next change (or when it is next opened) and is that one again.
    const bool putBack = change->rollBack();

    if (! putBack)
        problem = change->getProblem();

    change.reset();
    return putBack;
}
