#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keeps X events from waiting unhandled in the framework's queue.

    The framework handles X events when its connection to the X server has
    data to read. Some of its calls wait for the server and on the way take
    the events that arrived meanwhile into Xlib's queue; made outside that
    handling (closing a menu after its choice, an alert, a progress window
    or a dialog), they leave those events there until the next one arrives.
    The exposes of the windows below are among them: the closed window's
    picture stays on the main window until the pointer moves over it.

    This looks at that queue a few times a second and, when it holds events,
    sends one of the program's windows an empty client message, whose
    arrival makes the framework handle everything queued.

    Owner: the main component, for its life. Threads: message thread only.
*/
class WindowEventsWatcher : private juce::Timer
{
public:
    WindowEventsWatcher();
    ~WindowEventsWatcher() override;

    /** How often the queue is looked at. */
    static constexpr int intervalMs = 40;

    /** True when X events wait in the framework's queue unhandled. */
    static bool areEventsWaiting();

    /** Makes the framework look at its X events now. Does nothing without
        an X display or a window of the program. Message thread. */
    static void wakeEventHandling();

    /** The same through this window of the program (its native handle);
        any thread, while the window exists. */
    static void wakeEventHandlingThrough (void* nativeWindow);

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (WindowEventsWatcher)
};
