/*
 * Rebinds the onClick of each of the alert's own buttons whenever its children change. A click
 * then ends the modal state with the button's command id and hides the window.
 */
#include "TarvolinAlertBox.h"

TarvolinAlertBox::TarvolinAlertBox (const juce::String& title, const juce::String& message,
                                    juce::MessageBoxIconType iconType, juce::Component* componentToCentreAround)
    : AlertWindow (title, message, iconType, componentToCentreAround)
{
}

void TarvolinAlertBox::childrenChanged()
{
    // The base class's own handling runs first, so the buttons are hooked on top of it.
    AlertWindow::childrenChanged();

    // The framework's buttons are the text buttons that are not custom components.
    for (auto* child : getChildren())
    {
        auto* button = dynamic_cast<juce::TextButton*> (child);

        if (button == nullptr)
            continue;

        // Custom components are matched by address, so a text button passed to addCustomComponent
        // keeps its own onClick.
        bool isCustom = false;

        for (int i = 0; i < getNumCustomComponents(); ++i)
            isCustom = isCustom || getCustomComponent (i) == child;

        if (! isCustom)
            button->onClick = [this, button] { buttonClicked (*button); };
    }
}

void TarvolinAlertBox::buttonClicked (juce::Button& button)
{
    // The modal state that ends belongs to the button's parent, normally this window.
    if (auto* parent = button.getParentComponent())
        parent->exitModalState (button.getCommandID());

    setVisible (false);
}
