/*
 * Thin wrapper over one descriptor: every call fails at once when the opening failed, and fail()
 * keeps only the first error number, falling back to EIO.
 */
#include "engine/files/RawFileWriter.h"
#include "engine/files/DurableFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RawFileWriter::RawFileWriter (const juce::File& file, Opening opening)
{
    const auto flags = O_WRONLY | O_CLOEXEC | (opening == Opening::existingOrNew ? O_CREAT : 0);
    fd = ::open (file.getFullPathName().toRawUTF8(), flags, 0644);

    if (fd < 0)
        errorNumber = errno;
}

RawFileWriter::~RawFileWriter()
{
    if (fd >= 0)
        ::close (fd);
}

bool RawFileWriter::fail()
{
    // Only the first failure is kept; later failures leave it as it is even when errno has changed
    // since.
    if (errorNumber == 0)
        errorNumber = errno != 0 ? errno : EIO;

    return false;
}

bool RawFileWriter::writeAt (juce::int64 position, const void* data, size_t numBytes)
{
    if (fd < 0 || position < 0)
        return fail();

    auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        // pwrite writes at position without moving the descriptor's offset, so writes may come in
        // any order.
        const auto written = ::pwrite (fd, bytes, numBytes, (off_t) position);

        if (written < 0 && errno == EINTR)
            continue;

        // A write that stops short at the disk's end says why on the next try.
        if (written <= 0)
            return fail();

        // A partial write moves all three on, e.g. 4096 bytes asked and 1000 written leave 3096 to
        // write at position plus 1000.
        bytes += written;
        numBytes -= (size_t) written;
        position += written;
    }

    return true;
}

bool RawFileWriter::truncate (juce::int64 length)
{
    if (fd < 0 || ::ftruncate (fd, (off_t) length) != 0)
        return fail();

    return true;
}

bool RawFileWriter::sync()
{
    if (fd < 0 || ::fsync (fd) != 0)
        return fail();

    return true;
}

juce::int64 RawFileWriter::getSize() const
{
    struct stat info {};

    // -1 also when the file never opened.
    if (fd < 0 || ::fstat (fd, &info) != 0)
        return -1;

    return (juce::int64) info.st_size;
}

juce::String RawFileWriter::describeError() const
{
    return DurableFiles::describeError (errorNumber);
}
