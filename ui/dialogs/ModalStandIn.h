#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    An invisible modal component that stands in for a window of another
    process: while the desktop's file chooser (zenity or kdialog) runs, the
    framework pumps the message loop with no modal window of its own, and
    the program's windows would take clicks, keys and dropped files. Holding
    one of these for that time makes them refuse those exactly as under the
    framework's own modal chooser, and tells whatever looks at the modal
    state that the program is busy.

    Made and destroyed on the message thread, on the caller's stack.
*/
class ModalStandIn : public juce::Component
{
public:
    ModalStandIn();
    ~ModalStandIn() override;

    /** A click on a blocked window does nothing: the chooser is not ours to
        bring to the front. */
    void inputAttemptWhenModal() override {}

private:
    JUCE_DECLARE_NON_COPYABLE (ModalStandIn)
};
