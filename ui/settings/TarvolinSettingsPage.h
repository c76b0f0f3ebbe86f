#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the three pages of the settings dialog share: the dark panel they
    are painted on ("./Resources/popUp/popUpBase.png" stretched over black)
    and the window that their Save and Cancel buttons hide.

    The window to hide is the tabbed component that holds the pages until the
    tabbed component is put into a window; then it is that window, and hiding
    it ends the dialog's modal loop. A window that has gone is not touched.

    Owner: the tabbed component. Threads: message thread only.
*/
class TarvolinSettingsPage : public juce::Component
{
public:
    explicit TarvolinSettingsPage (juce::Component* windowToHide);
    ~TarvolinSettingsPage() override;

    void setWindowToHide (juce::Component* newWindowToHide) noexcept     { windowToHide = newWindowToHide; }
    juce::Component* getWindowToHide() const noexcept                     { return windowToHide.getComponent(); }

    void paint (juce::Graphics& g) override;

protected:
    /** Hides the window to hide, as Save and Cancel do. */
    void hideWindow();

private:
    juce::Image background;
    juce::Component::SafePointer<juce::Component> windowToHide;

    JUCE_DECLARE_NON_COPYABLE (TarvolinSettingsPage)
};
