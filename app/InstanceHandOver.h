#pragma once

#include <juce_core/juce_core.h>

#include <sys/socket.h>
#include <sys/un.h>

/**
    How a later start of the program hands its files to the one already
    running for the same user: the folder both meet in, the request that
    travels over the Unix-domain socket there, and the sending side.

    The folder is "instance" in the user's folder of the program, made 0700:
    its lock file is held by the running instance and its socket is where
    that instance listens. A request is a fixed tag and then every path as
    UTF-8 followed by a zero byte; the sender closes its side to end it, and
    the listener answers with an acknowledgement once it has taken the
    request in.

    Threads: any. The sender runs before the framework starts.
*/
namespace InstanceHandOver
{
    /** "instance" in the user folder. */
    juce::File getInstanceFolder (const juce::File& userFolder);

    /** Makes the instance folder (and the user folder) when missing and
        limits it to its owner. False, with a reason, when it cannot be
        made, is not a folder or belongs to another user. */
    bool prepareInstanceFolder (const juce::File& userFolder, juce::String& error);

    juce::File getLockFile (const juce::File& userFolder);
    juce::File getSocketFile (const juce::File& userFolder);

    /** The socket's address. A path too long for an address is reached
        through folderHandle, an open handle of the instance folder. */
    sockaddr_un makeAddress (const juce::File& socketFile, int folderHandle, socklen_t& length);

    /** Requests larger than this are refused without an answer. */
    constexpr size_t maxRequestSize = 1 << 20;

    juce::MemoryBlock encodeRequest (const juce::StringArray& paths);

    /** The paths of a request; false for anything that is not one. */
    bool decodeRequest (const juce::MemoryBlock& request, juce::StringArray& paths);

    /** What the listener answers once it has the request. */
    constexpr char acknowledgement[] = "ok\n";

    enum class Result
    {
        delivered,      // the running instance acknowledged the request
        noListener,     // nobody listens (yet): trying again may help
        noAnswer        // sent, but not acknowledged in time: do not send again
    };

    /** Sends the paths to the instance listening in the user folder and waits
        up to timeoutMs for its acknowledgement. */
    Result send (const juce::File& userFolder, const juce::StringArray& paths, int timeoutMs);
}
