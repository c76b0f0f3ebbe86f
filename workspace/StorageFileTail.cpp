/*
 * When made, it copies the file's bytes from a position to its end. restore() truncates the file
 * at that position, writes the bytes back and checks that the size matches the original.
 */
#include "workspace/StorageFileTail.h"

StorageFileTail::StorageFileTail (const juce::File& fileToKeep, juce::int64 position)
    : file (fileToKeep)
{
    existed = file.existsAsFile();

    if (! existed)
    {
        // With no file there, it is valid only when nothing else, such as a folder, stands at the
        // path; restore then deletes whatever was written.
        valid = ! file.exists();
        return;
    }

    originalSize = file.getSize();
    // A position past the end keeps nothing: a size of 100 and a position of 150 give a start of
    // 100.
    start = juce::jlimit<juce::int64> (0, originalSize, position);

    juce::FileInputStream input (file);

    if (input.failedToOpen() || ! input.setPosition (start))
        return;

    const auto numBytes = (size_t) (originalSize - start);
    bytes.setSize (numBytes, false);
    valid = numBytes == 0 || input.read (bytes.getData(), numBytes) == (int) numBytes;
}

bool StorageFileTail::restore() const
{
    if (! valid)
        return false;

    if (! existed)
        return file.deleteFile();

    {
        // Unbuffered, so that a short write shows at once.
        juce::FileOutputStream output (file, 0);

        if (output.failedToOpen() || ! output.setPosition (start) || output.truncate().failed())
            return false;

        if (bytes.getSize() > 0 && ! output.write (bytes.getData(), bytes.getSize()))
            return false;

        output.flush();

        if (output.getStatus().failed())
            return false;
    }

    return file.getSize() == originalSize;
}
