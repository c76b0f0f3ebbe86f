#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/**
    An X server of a test's own (Xvfb, no window manager, no TCP), so the
    windows of the program under test meet no other test's windows and
    nobody else's keys. It picks a free display number itself; it is stopped
    by its own process id when the object goes.

    Made and destroyed on one thread.
*/
class VirtualDisplay
{
public:
    /** Starts the server with one screen of this size; see isRunning. */
    VirtualDisplay (int width, int height, const juce::File& logFile);
    ~VirtualDisplay();

    bool isRunning() const noexcept                 { return pid > 0 && name.isNotEmpty(); }

    /** ":N", for DISPLAY. */
    const juce::String& getName() const noexcept    { return name; }

private:
    void stop();

    pid_t pid = -1;
    juce::String name;

    JUCE_DECLARE_NON_COPYABLE (VirtualDisplay)
};
