#pragma once

#include <juce_core/juce_core.h>

/**
    The end of a group storage file, from a given position on, kept so that a
    write that fails or is cancelled half-way can be undone.

    Every write into a storage file starts where its trailer begins: a track's
    region is appended over the old trailer, and a new trailer replaces it.
    Until the new trailer is complete the file has none, so a job keeps the old
    one here first and puts it back when it cannot finish: restore() cuts the
    file back to the position and writes the kept bytes again, or deletes the
    file when there was none.

    Made and used by one job thread; holds no stream between calls.
*/
class StorageFileTail
{
public:
    /** Keeps the bytes of file from position (at most the file's size) to its end. */
    StorageFileTail (const juce::File& file, juce::int64 position);

    /** False when the file could not be read (or a folder stands at its path):
        then nothing may be written into it, since nothing could be undone. */
    bool isValid() const noexcept                   { return valid; }

    /** Puts the file back as it was when this was made; returns true when it is. */
    bool restore() const;

private:
    juce::File file;
    bool valid = false, existed = false;
    juce::int64 start = 0, originalSize = 0;
    juce::MemoryBlock bytes;

    JUCE_DECLARE_NON_COPYABLE (StorageFileTail)
};
