/*
 * Claims the per-user lock and socket and runs the thread that takes hand-over requests in. claim
 * goes in order: it prepares the folder, takes the lock without waiting, replaces any left-over
 * socket and listens; only then is an object built, owning the handles. listen accepts one
 * connection at a time and hands it to serve, which reads, acknowledges and queues the paths. The
 * message thread reads that queue under queueLock, and a byte on the wake pipe ends both loops.
 */
#include "app/SingleInstance.h"

#include "app/InstanceHandOver.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
    constexpr int listenBacklog = 32;

    // A client that stalls is dropped after this long, so it cannot keep
    // the next one waiting.
    constexpr int requestTimeoutMs = 3000;

    void closeHandle (int fd)
    {
        if (fd >= 0)
            ::close (fd);
    }
}

std::unique_ptr<SingleInstance> SingleInstance::claim (const juce::File& userFolder, Claim& result, juce::String& error)
{
    result = Claim::failed;

    if (! InstanceHandOver::prepareInstanceFolder (userFolder, error))
        return {};

    const auto lockPath = InstanceHandOver::getLockFile (userFolder).getFullPathName();
    // O_NOFOLLOW refuses a symbolic link at the lock path. The lock belongs to the open file, so
    // the file is created when missing and is never removed.
    const int lockHandle = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (lockHandle < 0)
    {
        error = "cannot open " + lockPath + ": " + juce::String (std::strerror (errno));
        return {};
    }

    if (::flock (lockHandle, LOCK_EX | LOCK_NB) != 0)
    {
        const auto reason = errno;
        ::close (lockHandle);

        // EWOULDBLOCK means another process holds the lock: that gives heldByAnother with no error
        // text.
        if (reason == EWOULDBLOCK)
            result = Claim::heldByAnother;
        else
            error = "cannot lock " + lockPath + ": " + juce::String (std::strerror (reason));

        return {};
    }

    const auto folderPath = InstanceHandOver::getInstanceFolder (userFolder).getFullPathName();
    const int folderHandle = ::open (folderPath.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int listenHandle = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    const auto socketFile = InstanceHandOver::getSocketFile (userFolder);
    socklen_t length = 0;
    const auto address = InstanceHandOver::makeAddress (socketFile, folderHandle, length);

    // Holding the lock, whatever lies at the socket's path was left by an
    // instance that has ended.
    ::unlink (socketFile.getFullPathName().toRawUTF8());

    // If any of these steps fails, every handle opened so far is closed, the lock included, so a
    // failed claim holds nothing.
    if (folderHandle < 0 || listenHandle < 0
        || ::bind (listenHandle, reinterpret_cast<const sockaddr*> (&address), length) != 0
        || ::listen (listenHandle, listenBacklog) != 0)
    {
        error = "cannot listen at " + socketFile.getFullPathName() + ": " + juce::String (std::strerror (errno));
        closeHandle (listenHandle);
        closeHandle (folderHandle);
        ::close (lockHandle);
        return {};
    }

    result = Claim::first;
    return std::unique_ptr<SingleInstance> (new SingleInstance (userFolder, lockHandle, folderHandle, listenHandle));
}

SingleInstance::SingleInstance (const juce::File& userFolder, int lock, int folder, int listening)
    : socketFile (InstanceHandOver::getSocketFile (userFolder)),
      lockHandle (lock),
      folderHandle (folder),
      listenHandle (listening)
{
}

SingleInstance::~SingleInstance()
{
    // Joins the thread before the handles it polls are closed.
    stopListening();

    // The socket goes while the lock is still held: a new instance may
    // already wait for the lock to make its own.
    ::close (listenHandle);
    ::unlink (socketFile.getFullPathName().toRawUTF8());
    ::close (folderHandle);
    ::close (lockHandle);
}

void SingleInstance::startListening()
{
    // A second call while listening, or a pipe that cannot be made, starts nothing.
    if (listener.joinable() || ::pipe2 (wakePipe, O_CLOEXEC) != 0)
        return;

    listener = std::thread ([this] { listen(); });
}

void SingleInstance::stopListening()
{
    if (! listener.joinable())
        return;

    const char stop = 0;
    // The byte makes the wake pipe readable, which ends the poll in listen or in serve, whichever
    // the thread is in.
    [[maybe_unused]] const auto written = ::write (wakePipe[1], &stop, 1);
    listener.join();

    closeHandle (wakePipe[0]);
    closeHandle (wakePipe[1]);
    // Reset to -1 so that a later startListening makes a fresh pipe.
    wakePipe[0] = wakePipe[1] = -1;
}

ArrivalOrder::Number SingleInstance::getWaitingRequest() const
{
    const juce::ScopedLock sl (queueLock);
    return requests.empty() ? 0 : requests.front().arrival;
}

bool SingleInstance::takeNextRequest (juce::StringArray& paths)
{
    const juce::ScopedLock sl (queueLock);

    if (requests.empty())
        return false;

    // Moves the paths out and then drops the entry, both under the lock the listener thread pushes
    // under.
    paths = std::move (requests.front().paths);
    requests.pop_front();
    return true;
}

void SingleInstance::listen()
{
    for (;;)
    {
        pollfd waiting[] = { { listenHandle, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };

        // Waits without a time limit; only a connection or the wake pipe ends the wait.
        if (::poll (waiting, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;

            return;
        }

        // Stopping is checked before accepting, so a waiting connection is not served once
        // stopping has begun.
        if (waiting[1].revents != 0)
            return;

        if ((waiting[0].revents & POLLIN) == 0)
            continue;

        // A failed accept is skipped, and the loop goes back to waiting.
        const int connection = ::accept4 (listenHandle, nullptr, nullptr, SOCK_CLOEXEC);

        if (connection >= 0)
        {
            serve (connection);
            ::close (connection);
        }
    }
}

void SingleInstance::serve (int connection)
{
    // Only this user's own starts may hand over files.
    ucred peer {};
    socklen_t peerSize = sizeof (peer);

    // SO_PEERCRED gives the connecting process's credentials; a connection from another user is
    // closed without a reply.
    if (::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != ::getuid())
        return;

    juce::MemoryBlock request;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) requestTimeoutMs;

    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (now >= deadline)
            return;

        pollfd waiting[] = { { connection, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };
        // Each wait gets only what remains of 3000 ms, so a slow sender is cut off at the deadline
        // however often it sends.
        const auto ready = ::poll (waiting, 2, (int) (deadline - now));

        if (ready < 0 && errno == EINTR)
            continue;

        if (ready <= 0 || waiting[1].revents != 0)
            return;

        char buffer[4096];
        const auto got = ::recv (connection, buffer, sizeof (buffer), 0);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return;

        // Zero bytes means the sender has shut down its writing side, so the request is complete.
        if (got == 0)
            break;

        // The size is checked before appending: with 1048000 bytes held, another 4096 makes
        // 1052096, which is over 1048576, so the client is dropped unanswered.
        if (request.getSize() + (size_t) got > InstanceHandOver::maxRequestSize)
            return;

        request.append (buffer, (size_t) got);
    }

    juce::StringArray paths;

    if (! InstanceHandOver::decodeRequest (request, paths))
        return;

    // Kept only when the sender hears that it was: a start that hears
    // nothing says that its files were not opened.
    const auto answerSize = std::strlen (InstanceHandOver::acknowledgement);

    if (::send (connection, InstanceHandOver::acknowledgement, answerSize, MSG_NOSIGNAL) != (ssize_t) answerSize)
        return;

    const juce::ScopedLock sl (queueLock);
    // The arrival number is taken once the request is complete and acknowledged, not when the
    // client connected.
    requests.push_back ({ ArrivalOrder::next(), std::move (paths) });
}
