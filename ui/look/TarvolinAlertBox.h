#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The alert window of every message box, question and progress window, made
    by TarvolinLookAndFeel::createAlertWindow.

    Pressing any of its buttons ends the modal state of the button's parent
    with the button's command id (the return value given to addButton) and
    hides the window at once. Buttons added later (a fourth answer, a progress
    window's Cancel) behave the same.

    Owner: whoever asked the look-and-feel for it (the modal caller, or the
    framework's progress window). Threads: message thread, once built.
*/
class TarvolinAlertBox : public juce::AlertWindow
{
public:
    TarvolinAlertBox (const juce::String& title, const juce::String& message,
                      juce::MessageBoxIconType iconType, juce::Component* componentToCentreAround);

    /** Hooks the click of every button, those added after construction too. */
    void childrenChanged() override;

private:
    void buttonClicked (juce::Button& button);

    JUCE_DECLARE_NON_COPYABLE (TarvolinAlertBox)
};
