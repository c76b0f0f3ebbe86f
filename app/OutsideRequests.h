#pragma once

#include <juce_events/juce_events.h>

class MainAppWindow;
class SingleInstance;

/**
    What reaches the running program from outside its window: the files that
    later starts hand over and the signals that ask it to quit.

    They arrive at any moment and wait, in the order they arrived, until the
    program is free: no modal window, menu or chooser up, no question, job or
    dialog of the prompts being shown (the message loop runs inside those,
    and with it this object's timer), no flow of the workspace running and
    nothing dragged over the window. Then the oldest is carried out, one per
    look: files are imported as they would be at once, a quit closes the
    window as its close button would (every unsaved group asks). Nothing is
    dropped meanwhile.

    Owner: the application, for as long as its main window lives; the window
    and the single instance outlive it. Threads: message thread only; the
    requests themselves are noted by the listener's thread and the signal
    handler.
*/
class OutsideRequests : private juce::Timer
{
public:
    /** instance may be null: no later start hands files over. */
    OutsideRequests (MainAppWindow& window, SingleInstance* instance);
    ~OutsideRequests() override;

    /** How often waiting requests are looked at. */
    static constexpr int intervalMs = 100;

    /** True when nothing the program is in the middle of could be cut into. */
    bool isProgramFree() const;

    /** Carries out the oldest waiting request if the program is free; true
        when one was carried out. */
    bool carryOutNext();

private:
    void timerCallback() override;

    MainAppWindow& window;
    SingleInstance* const instance;

    JUCE_DECLARE_NON_COPYABLE (OutsideRequests)
};
