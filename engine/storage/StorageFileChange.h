#pragma once

#include "engine/files/RawFileWriter.h"

#include <juce_core/juce_core.h>
#include <memory>

/**
    One change of a group storage file in place: a track's region appended, a
    trailer rewritten. Every such change writes from one position to the end
    of the file and leaves everything before it alone, so the bytes from there
    on are all it takes to put the file back.

    Beginning a change keeps those bytes (in the user's file: the old trailer,
    a few kilobytes), and for a file that must survive a crash writes them,
    with the old length, into a journal beside the file (".NAME.tarvolin-
    journal"), synced to the disk before anything in the file changes. Then
    the caller writes. commit() syncs the file once and removes the journal;
    rollBack() puts the old end back. A journal found when the file is next
    opened (recover) means the program stopped half-way: the old end is put
    back before anything reads the file. So the file is always the version
    before the change or the one after it, never a mix.

    A working file that no user relies on (a group never saved) is changed
    without a journal and without syncing: a failed write is still undone.

    The owner (the group) holds the file's lock; one thread uses the change,
    and the file, until it is committed or rolled back.
*/
class StorageFileChange
{
public:
    /** Begins a change from changeStart on (a start beyond the file's end
        keeps nothing but its size). The file is created when missing. See
        isReady and getProblem. */
    StorageFileChange (const juce::File& file, juce::int64 changeStart, bool journalled);

    /** Rolls back a change that was neither committed nor rolled back. */
    ~StorageFileChange();

    /** True when the change began: the file can be written and its end is kept. */
    bool isReady() const noexcept                   { return ready; }

    /** Why the change could not begin, commit or roll back, in words that
        follow "because" ("the file is write-protected", "the disk is full"). */
    const juce::String& getProblem() const noexcept { return problem; }

    /** Makes the written change durable (when journalled) and ends the change. */
    bool commit();

    /** Puts the file back as it was when the change began and ends the change.
        When that fails, a journalled change keeps its journal, and the file is
        put back when it is next opened. */
    bool rollBack();

    const juce::File& getFile() const noexcept      { return file; }

    /** The journal of a storage file. */
    static juce::File getJournalFile (const juce::File& storageFile);

    enum class Recovery
    {
        nothingToDo,        // no journal
        putBack,            // a change that was cut short is undone
        leftoverRemoved,    // the journal was incomplete or not this file's: nothing had changed
        failed              // the file could not be put back (see problem); the journal stays
    };

    /** Undoes a change that was cut short, as its journal says, and removes the
        journal. The caller holds the file's lock. */
    static Recovery recover (const juce::File& storageFile, juce::String& problem);

private:
    bool fail (const juce::String& why);
    bool writeJournal();

    juce::File file;
    juce::int64 changeStart = 0, originalSize = 0;
    juce::MemoryBlock originalEnd;
    std::uint64_t fingerprint = 0;
    bool journalled = false, createdFile = false, ready = false, finished = false;
    std::unique_ptr<RawFileWriter> writer;
    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE (StorageFileChange)
};
