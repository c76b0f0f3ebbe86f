/*
 * Holds the one lock behind getGroupSaveLock in an unnamed namespace.
 */
#include "workspace/GroupSaveLock.h"

namespace
{
    juce::CriticalSection groupSaveLock;
}

juce::CriticalSection& getGroupSaveLock() noexcept
{
    return groupSaveLock;
}
