/*
 * Makes an in-place change of a storage file undoable. The constructor copies every byte from
 * changeStart to the end, along with the file size and a hash of up to 4096 bytes before
 * changeStart. For a journalled change it writes these into a synced journal before the caller
 * writes anything. commit syncs the file and removes the journal; rollBack or the destructor
 * writes the kept end back, truncates to the old size and syncs. recover checks a leftover
 * journal's checksum, lengths and fingerprint against the file, then either puts the old end back
 * or discards the journal.
 */
#include "engine/storage/StorageFileChange.h"
#include "engine/files/DurableFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // The journal: magic, change start, original size, fingerprint, count of
    // kept bytes, the kept bytes, and a checksum over all of it.
    constexpr char journalMagic[8] = { 'T', 'V', 'J', 'O', 'U', 'R', 'N', '1' };
    // After the 8-byte magic come four little-endian 64-bit fields (change start, original size,
    // fingerprint, kept-byte count), so the kept bytes begin at offset 40.
    constexpr size_t journalHeaderSize = 8 + 4 * 8;
    constexpr size_t journalChecksumSize = 8;

    // The bytes just before the change identify the file the journal is for.
    constexpr juce::int64 fingerprintBytes = 4096;

    // FNV-1a over the bytes; the hash parameter would let a hash continue across pieces, but each
    // call here starts from the seed.
    std::uint64_t hashBytes (const void* data, size_t size, std::uint64_t hash = 0xcbf29ce484222325ULL)
    {
        const auto* bytes = static_cast<const std::uint8_t*> (data);

        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 0x100000001b3ULL;

        return hash;
    }

    void putU64 (std::uint8_t* destination, std::uint64_t value)
    {
        for (int i = 0; i < 8; ++i)
            destination[i] = (std::uint8_t) (value >> (8 * i));
    }

    std::uint64_t getU64 (const std::uint8_t* source)
    {
        std::uint64_t value = 0;

        for (int i = 0; i < 8; ++i)
            value |= (std::uint64_t) source[i] << (8 * i);

        return value;
    }

    /** Reads size bytes at position; false when the file has fewer. */
    bool readAt (int fd, juce::int64 position, void* destination, size_t size)
    {
        auto* bytes = static_cast<char*> (destination);

        while (size > 0)
        {
            // pread leaves the descriptor's offset alone; a short read carries on from where it
            // stopped, and a return of 0 (end of file) fails.
            const auto got = ::pread (fd, bytes, size, (off_t) position);

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
                return false;

            bytes += got;
            size -= (size_t) got;
            position += got;
        }

        return true;
    }

    struct ReadOnlyFile
    {
        explicit ReadOnlyFile (const juce::File& file)
            : fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC)) {}

        ~ReadOnlyFile()     { if (fd >= 0) ::close (fd); }

        juce::int64 getSize() const
        {
            struct stat info {};
            return fd >= 0 && ::fstat (fd, &info) == 0 ? (juce::int64) info.st_size : -1;
        }

        int fd;
    };

    bool computeFingerprint (int fd, juce::int64 changeStart, std::uint64_t& fingerprint)
    {
        // Hashes the bytes just before changeStart, at most 4096: changeStart 1000 hashes bytes 0
        // to 999, and changeStart 0 hashes an empty range, giving the seed.
        const auto start = juce::jmax<juce::int64> (0, changeStart - fingerprintBytes);
        juce::HeapBlock<char> bytes ((size_t) (changeStart - start));

        if (! readAt (fd, start, bytes.get(), (size_t) (changeStart - start)))
            return false;

        fingerprint = hashBytes (bytes.get(), (size_t) (changeStart - start));
        return true;
    }

    /** Puts size and end back at changeStart and syncs. */
    bool putBack (RawFileWriter& writer, juce::int64 changeStart, const void* end, size_t endSize, juce::int64 size)
    {
        // An empty kept end (a change at the old end of the file) skips the write; the truncate
        // then drops anything the change wrote past the old size.
        return (endSize == 0 || writer.writeAt (changeStart, end, endSize))
            && writer.truncate (size)
            && writer.sync();
    }
}

//==============================================================================
juce::File StorageFileChange::getJournalFile (const juce::File& storageFile)
{
    return storageFile.getSiblingFile ("." + storageFile.getFileName() + ".tarvolin-journal");
}

StorageFileChange::StorageFileChange (const juce::File& fileToChange, juce::int64 start, bool withJournal)
    : file (fileToChange), changeStart (start), journalled (withJournal)
{
    // Checked before the writer opens, since opening creates a missing file; an unjournalled
    // change of a file it created deletes the file on rollback.
    createdFile = ! file.exists();
    writer = std::make_unique<RawFileWriter> (file);

    if (! writer->isOpen())
    {
        fail (writer->describeError());
        return;
    }

    const ReadOnlyFile input (file);
    originalSize = input.getSize();

    if (originalSize < 0)
    {
        fail ("the file cannot be read");
        return;
    }

    if (changeStart < 0)
    {
        fail ("the file is shorter than the tracks it should hold");
        return;
    }

    // A trailer may be written past the end, after regions still to come.
    changeStart = juce::jmin (changeStart, originalSize);

    // After the clamp above, a start past the end keeps no bytes, only the size: start 5000 in a
    // 3000-byte file keeps nothing, and rollBack truncates back to 3000.
    originalEnd.setSize ((size_t) (originalSize - changeStart));

    if (! readAt (input.fd, changeStart, originalEnd.getData(), originalEnd.getSize())
        || ! computeFingerprint (input.fd, changeStart, fingerprint))
    {
        fail ("the file cannot be read");
        return;
    }

    // writeJournal records its own problem; ready stays false, so commit, rollBack and the
    // destructor all leave the file alone.
    if (journalled && ! writeJournal())
        return;

    ready = true;
}

StorageFileChange::~StorageFileChange()
{
    if (ready && ! finished)
        rollBack();
}

bool StorageFileChange::fail (const juce::String& why)
{
    // Only the first reason is kept; reasons from later failures are dropped.
    if (problem.isEmpty())
        problem = why;

    return false;
}

bool StorageFileChange::writeJournal()
{
    const auto journal = getJournalFile (file);

    // The journal is a 40-byte header, then the kept bytes, then an 8-byte hash of everything
    // before it: 3000 kept bytes make a 3048-byte journal.
    juce::MemoryBlock bytes (journalHeaderSize + originalEnd.getSize() + journalChecksumSize);
    auto* data = static_cast<std::uint8_t*> (bytes.getData());
    std::memcpy (data, journalMagic, sizeof (journalMagic));
    putU64 (data + 8, (std::uint64_t) changeStart);
    putU64 (data + 16, (std::uint64_t) originalSize);
    putU64 (data + 24, fingerprint);
    putU64 (data + 32, (std::uint64_t) originalEnd.getSize());
    originalEnd.copyTo (data + journalHeaderSize, 0, originalEnd.getSize());
    const auto checksumPosition = bytes.getSize() - journalChecksumSize;
    putU64 (data + checksumPosition, hashBytes (data, checksumPosition));

    // A journal left over by an earlier change is replaced: it was put back
    // when the file was opened, or had not yet taken effect.
    journal.deleteFile();
    RawFileWriter out (journal);
    int folderError = 0;

    // The folder is synced as well, so the journal's directory entry survives a crash along with
    // its contents.
    if (out.writeAt (0, bytes.getData(), bytes.getSize()) && out.sync()
        && DurableFiles::syncFolder (journal.getParentDirectory(), &folderError))
        return true;

    // The writer's error is preferred, with the folder sync's error as the fallback; permission
    // and read-only errors get their own wording.
    const auto error = out.getErrorNumber() != 0 ? out.getErrorNumber() : folderError;
    journal.deleteFile();

    if (error == EACCES || error == EPERM || error == EROFS)
        return fail ("its folder is write-protected, so the change could not be made safely");

    return fail (DurableFiles::describeError (error));
}

bool StorageFileChange::commit()
{
    if (! ready || finished)
        return false;

    if (journalled)
    {
        // The file must be on the disk before the journal goes; if the sync fails, the kept end is
        // put back while the journal still covers it.
        if (! writer->sync())
        {
            fail (writer->describeError());
            rollBack();
            return false;
        }

        // Once the journal is gone the change counts; the file is on the disk.
        // A journal that cannot be removed is emptied, so that it is taken
        // for one cut short and never puts the old end back.
        const auto journal = getJournalFile (file);

        if (! journal.deleteFile())
            RawFileWriter (journal, RawFileWriter::Opening::existingOnly).truncate (0);
    }

    finished = true;
    writer.reset();
    return true;
}

bool StorageFileChange::rollBack()
{
    if (! ready || finished)
        return false;

    // Set first, so a rollback that fails is not tried again by the destructor.
    finished = true;

    // An unjournalled file that this change created is deleted rather than truncated back to its
    // original size of 0.
    if (createdFile && ! journalled)
    {
        writer.reset();
        return file.deleteFile() || fail ("the file could not be removed");
    }

    if (! putBack (*writer, changeStart, originalEnd.getData(), originalEnd.getSize(), originalSize))
    {
        fail (writer->describeError());
        writer.reset();
        return false;
    }

    writer.reset();

    // The journal is removed only after putBack has synced, so a crash before this point still
    // finds a valid journal.
    if (journalled)
        getJournalFile (file).deleteFile();

    return true;
}

//==============================================================================
StorageFileChange::Recovery StorageFileChange::recover (const juce::File& storageFile, juce::String& problem)
{
    const auto journal = getJournalFile (storageFile);

    if (! journal.existsAsFile())
        return Recovery::nothingToDo;

    juce::MemoryBlock bytes;
    const bool readWhole = journal.loadFileAsData (bytes);
    const auto* data = static_cast<const std::uint8_t*> (bytes.getData());

    // A journal cut short was never complete, so the change had not begun.
    auto removeLeftover = [&]
    {
        journal.deleteFile();
        return Recovery::leftoverRemoved;
    };

    // A journal that cannot be read whole, is too short for the header and checksum, or has the
    // wrong magic is treated as one whose writing was cut short.
    if (! readWhole || bytes.getSize() < journalHeaderSize + journalChecksumSize
        || std::memcmp (data, journalMagic, sizeof (journalMagic)) != 0)
        return removeLeftover();

    const auto checksumPosition = bytes.getSize() - journalChecksumSize;
    const auto start = (juce::int64) getU64 (data + 8);
    const auto size = (juce::int64) getU64 (data + 16);
    const auto endSize = getU64 (data + 32);

    // The recorded count must match both the bytes present and size minus start: start 1000 and
    // size 4000 need an endSize of 3000 and a 3048-byte journal.
    if (getU64 (data + checksumPosition) != hashBytes (data, checksumPosition)
        || endSize != checksumPosition - journalHeaderSize
        || start < 0 || size < start || (std::uint64_t) (size - start) != endSize)
        return removeLeftover();

    // The regions before the change are never touched by it: when they differ,
    // the journal belongs to another file that once had this name.
    {
        const ReadOnlyFile input (storageFile);
        std::uint64_t current = 0;

        // A missing file, a file shorter than the change start, or one with different bytes before
        // it is not the file the journal was written for.
        if (input.getSize() < start || ! computeFingerprint (input.fd, start, current)
            || current != getU64 (data + 24))
            return removeLeftover();
    }

    RawFileWriter writer (storageFile, RawFileWriter::Opening::existingOnly);

    // Writes the kept bytes back at start, truncates to the old size and syncs; on failure the
    // journal stays for the next attempt.
    if (! putBack (writer, start, data + journalHeaderSize, (size_t) endSize, size))
    {
        problem = writer.describeError();
        return Recovery::failed;
    }

    journal.deleteFile();
    return Recovery::putBack;
}
