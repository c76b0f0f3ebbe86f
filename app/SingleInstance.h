#pragma once

#include "app/ArrivalOrder.h"

#include <juce_core/juce_core.h>

#include <deque>
#include <memory>
#include <thread>

/**
    The program's claim to be the one running instance for this user, and
    the listener through which later starts hand over their files.

    The claim is an exclusive lock on the lock file of the instance folder
    (InstanceHandOver), held for the life of this object; the kernel drops
    it when the process ends, however it ends. Whoever holds it replaces a
    socket left behind by an earlier instance and listens there, so a later
    start can connect as soon as claim() returns; startListening() then
    takes the requests in on a thread of its own, which only reads them
    (up to a size limit), answers, and keeps the paths for the message
    thread. Nothing else is done on that thread.

    Owner: the entry point, for the whole run; the application starts and
    stops the listening thread. Threads: claim on any thread before the
    framework starts; takeNextRequest on the message thread; the queue is
    guarded by a lock.
*/
class SingleInstance
{
public:
    enum class Claim
    {
        first,          // this process holds the lock and listens
        heldByAnother,  // another process of this user holds it
        failed          // the folder, the lock or the socket could not be made
    };

    /** Tries to become the running instance. Only with Claim::first is the
        result non-null; error says why for Claim::failed. */
    static std::unique_ptr<SingleInstance> claim (const juce::File& userFolder, Claim& result, juce::String& error);

    /** Stops listening, removes the socket and releases the lock. */
    ~SingleInstance();

    /** Starts taking requests in. */
    void startListening();

    /** Stops taking requests in; requests not yet taken stay queued. */
    void stopListening();

    /** The arrival number of the oldest request not yet taken, 0 when none
        waits. */
    ArrivalOrder::Number getWaitingRequest() const;

    /** The paths of the oldest request not yet taken; false when none waits. */
    bool takeNextRequest (juce::StringArray& paths);

    const juce::File& getSocketFile() const noexcept        { return socketFile; }

private:
    SingleInstance (const juce::File& userFolder, int lockHandle, int folderHandle, int listenHandle);

    void listen();
    void serve (int connection);

    const juce::File socketFile;
    const int lockHandle, folderHandle, listenHandle;
    int wakePipe[2] = { -1, -1 };
    std::thread listener;

    struct Request
    {
        ArrivalOrder::Number arrival;
        juce::StringArray paths;
    };

    juce::CriticalSection queueLock;
    std::deque<Request> requests;

    JUCE_DECLARE_NON_COPYABLE (SingleInstance)
};
