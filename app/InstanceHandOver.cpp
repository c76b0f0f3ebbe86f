/*
 * Builds the meeting place of two starts and the sending side of a hand-over. The folder helpers
 * name the instance folder and make it the owner's alone. makeAddress turns the socket file into a
 * socket address. encodeRequest frames the paths, and SingleInstance reads them back with
 * decodeRequest, so both sides share one format. send opens the folder, connects without blocking,
 * writes the request, closes its writing side and then waits for the acknowledgement within one
 * deadline.
 */
#include "app/InstanceHandOver.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace
{
    // Written with its terminating zero, since sizeof counts it, so decoding compares those bytes
    // too and the first path starts right after that zero.
    const char requestTag[] = "tarvolin-open-files-1";

    /** A file handle closed when it goes. */
    struct Handle
    {
        explicit Handle (int fd) noexcept : value (fd) {}
        ~Handle()                                       { if (value >= 0) ::close (value); }
        Handle (const Handle&) = delete;
        Handle& operator= (const Handle&) = delete;
        int value;
    };

    // Loops because send may write less than asked. MSG_NOSIGNAL turns a listener that has closed
    // into an error return instead of a SIGPIPE that would end this start. A send that times out
    // under SO_SNDTIMEO also fails and ends the loop.
    bool writeAll (int fd, const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            const auto written = ::send (fd, bytes, size, MSG_NOSIGNAL);

            if (written < 0)
            {
                if (errno == EINTR)
                    continue;

                return false;
            }

            bytes += written;
            size -= (size_t) written;
        }

        return true;
    }

    /** Reads the acknowledgement, waiting until the deadline. */
    bool readAcknowledgement (int fd, juce::uint32 deadline)
    {
        std::string answer;

        // The three bytes may arrive in pieces, so collects until there are at least that many;
        // extra bytes then fail the exact comparison.
        while (answer.size() < std::strlen (InstanceHandOver::acknowledgement))
        {
            const auto now = juce::Time::getMillisecondCounter();

            if (now >= deadline)
                return false;

            pollfd waiting { fd, POLLIN, 0 };
            // Each wait gets only what is left, e.g. 600 ms when 9400 of 10000 have gone.
            const auto ready = ::poll (&waiting, 1, (int) (deadline - now));

            if (ready < 0 && errno == EINTR)
                continue;

            if (ready <= 0)
                return false;

            char buffer[16];
            const auto got = ::recv (fd, buffer, sizeof (buffer), 0);

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
                return false;

            answer.append (buffer, (size_t) got);
        }

        return answer == InstanceHandOver::acknowledgement;
    }
}

juce::File InstanceHandOver::getInstanceFolder (const juce::File& userFolder)
{
    return userFolder.getChildFile ("instance");
}

juce::File InstanceHandOver::getLockFile (const juce::File& userFolder)
{
    return getInstanceFolder (userFolder).getChildFile ("lock");
}

juce::File InstanceHandOver::getSocketFile (const juce::File& userFolder)
{
    return getInstanceFolder (userFolder).getChildFile ("socket");
}

bool InstanceHandOver::prepareInstanceFolder (const juce::File& userFolder, juce::String& error)
{
    const auto folder = getInstanceFolder (userFolder);
    const auto path = folder.getFullPathName();

    if (! userFolder.isDirectory() && ! userFolder.createDirectory().wasOk())
    {
        error = "cannot make the folder " + userFolder.getFullPathName();
        return false;
    }

    // mkdir's mode is reduced by the umask; EEXIST lets an existing folder go on to the checks
    // below.
    if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
    {
        error = "cannot make the folder " + path + ": " + juce::String (std::strerror (errno));
        return false;
    }

    struct stat info {};

    // lstat does not follow links, so a symbolic link at this path is refused instead of its
    // target being checked.
    if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
    {
        error = path + " is not a folder";
        return false;
    }

    if (info.st_uid != ::getuid())
    {
        error = path + " belongs to another user";
        return false;
    }

    // chmod runs only when the permission bits differ, e.g. for a folder that already existed as
    // 0755.
    if ((info.st_mode & 0777) != 0700 && ::chmod (path.toRawUTF8(), 0700) != 0)
    {
        error = "cannot limit " + path + " to its owner";
        return false;
    }

    return true;
}

sockaddr_un InstanceHandOver::makeAddress (const juce::File& socketFile, int folderHandle, socklen_t& length)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;

    auto path = socketFile.getFullPathName().toStdString();

    // The kernel resolves the folder through the open handle, whatever the
    // length of its own path.
    if (path.size() >= sizeof (address.sun_path))
        path = "/proc/self/fd/" + std::to_string (folderHandle) + "/" + socketFile.getFileName().toStdString();

    // Copies at most sizeof (sun_path) - 1 bytes, so the zeroed address keeps a terminating zero;
    // the length counts the family field, the path and that zero.
    std::memcpy (address.sun_path, path.c_str(), std::min (path.size(), sizeof (address.sun_path) - 1));
    length = (socklen_t) (offsetof (sockaddr_un, sun_path) + std::strlen (address.sun_path) + 1);
    return address;
}

juce::MemoryBlock InstanceHandOver::encodeRequest (const juce::StringArray& paths)
{
    juce::MemoryOutputStream out;
    out.write (requestTag, sizeof (requestTag));

    for (const auto& path : paths)
    {
        // Each path is followed by its zero: {"/a", "/bc"} adds "/a\0/bc\0", 7 bytes after the
        // tag.
        out.write (path.toRawUTF8(), path.getNumBytesAsUTF8());
        out.writeByte (0);
    }

    return out.getMemoryBlock();
}

bool InstanceHandOver::decodeRequest (const juce::MemoryBlock& request, juce::StringArray& paths)
{
    const auto* data = static_cast<const char*> (request.getData());
    const auto size = request.getSize();

    if (size < sizeof (requestTag) || std::memcmp (data, requestTag, sizeof (requestTag)) != 0)
        return false;

    // Every path ends with its zero byte.
    if (size > sizeof (requestTag) && data[size - 1] != 0)
        return false;

    paths.clear();

    // A request of only the tag skips the loop and yields an empty list; two zeros in a row yield
    // an empty path.
    for (size_t start = sizeof (requestTag); start < size;)
    {
        const auto length = std::strlen (data + start);
        paths.add (juce::String::fromUTF8 (data + start, (int) length));
        start += length + 1;
    }

    return true;
}

InstanceHandOver::Result InstanceHandOver::send (const juce::File& userFolder, const juce::StringArray& paths,
                                                 int timeoutMs)
{
    // The open folder handle lets makeAddress reach a socket whose path is too long. A folder that
    // cannot be opened counts as no listener, so the caller may try again.
    const Handle folder (::open (getInstanceFolder (userFolder).getFullPathName().toRawUTF8(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (folder.value < 0)
        return Result::noListener;

    const Handle connection (::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));

    if (connection.value < 0)
        return Result::noListener;

    socklen_t length = 0;
    const auto address = makeAddress (getSocketFile (userFolder), folder.value, length);

    // Not blocking while connecting: a listener whose queue is full (or that
    // hangs) answers "try again" instead of holding this start.
    const auto flags = ::fcntl (connection.value, F_GETFL);
    ::fcntl (connection.value, F_SETFL, flags | O_NONBLOCK);

    // Any failure, whether the socket file is missing or the listener refuses or is busy, gives
    // noListener, which the caller retries.
    if (::connect (connection.value, reinterpret_cast<const sockaddr*> (&address), length) != 0)
        return Result::noListener;

    ::fcntl (connection.value, F_SETFL, flags);

    // The deadline starts after connecting; a negative timeout counts as 0.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    // E.g. 2500 ms becomes 2 s and 500000 µs, which bounds each send call while the listener is
    // not reading.
    timeval sendTimeout { timeoutMs / 1000, (timeoutMs % 1000) * 1000 };
    ::setsockopt (connection.value, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof (sendTimeout));
    const auto request = encodeRequest (paths);

    // Reported as noAnswer, so the caller does not send the same files again.
    if (! writeAll (connection.value, request.getData(), request.getSize()))
        return Result::noAnswer;

    ::shutdown (connection.value, SHUT_WR);

    // Shutting down the write side ends the request for the listener, whose recv returns 0, while
    // this side can still read the answer.
    return readAcknowledgement (connection.value, deadline) ? Result::delivered : Result::noAnswer;
}
