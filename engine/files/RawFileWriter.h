#pragma once

#include <juce_core/juce_core.h>

/**
    Writes bytes at given positions of one file through the system's own calls,
    and keeps the system's error number of the first failure.

    Unlike juce::FileOutputStream it never syncs behind the caller's back (its
    flush and truncate wait for the disk) and a short write is retried, so a
    failure always comes with its reason: a full disk, a write-protected file.

    Owned and used by one thread at a time; the file is closed with the writer.
*/
class RawFileWriter
{
public:
    enum class Opening { existingOrNew, existingOnly };

    explicit RawFileWriter (const juce::File& file, Opening opening = Opening::existingOrNew);
    ~RawFileWriter();

    bool isOpen() const noexcept                    { return fd >= 0; }

    /** Writes all numBytes at position; false (with the error kept) when not all of them reached the file. */
    bool writeAt (juce::int64 position, const void* data, size_t numBytes);

    /** Cuts or extends the file to length bytes. */
    bool truncate (juce::int64 length);

    /** Waits until everything written has reached the disk. */
    bool sync();

    /** The file's current size, or -1. */
    juce::int64 getSize() const;

    /** The error number of the first failure (the opening's included); 0 when none. */
    int getErrorNumber() const noexcept             { return errorNumber; }

    /** The first failure in the user's words (DurableFiles::describeError). */
    juce::String describeError() const;

private:
    bool fail();

    int fd = -1;
    int errorNumber = 0;

    JUCE_DECLARE_NON_COPYABLE (RawFileWriter)
};
