#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Waits, without running the message loop, for something another process or
    thread does: true as soon as the condition holds, false after timeoutMs. */
inline bool pollUntil (const std::function<bool()>& condition, int timeoutMs, int intervalMs = 50)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (intervalMs);
    }

    return true;
}
