#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A combo box that knows whether the mouse is over it; TarvolinLookAndFeel
    draws it from its box images, lighter and with white text while hovered.
    Centred text, not editable, no keyboard focus, "-" when nothing is
    selected and "(no choices)" in an empty list.

    The box sets its own text colour when the hover changes, never while it
    is painted, and hands that colour to its existing label: the framework
    would rebuild the label on any colour change, and a label deleted under
    the mouse never hears the mouse leave.

    Owner: its parent component. Threads: message thread only.
*/
class TarvolinComboBox : public juce::ComboBox
{
public:
    TarvolinComboBox();

    bool isHovered() const noexcept     { return hovered; }

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void colourChanged() override;

    static constexpr juce::uint32 textColour = 0xFFD0D0D0;
    static constexpr juce::uint32 hoveredTextColour = 0xFFFFFFFF;

private:
    void setHovered (bool isNowHovered);
    void setTextColour();

    bool hovered = false;
    bool changingTextColour = false;

    JUCE_DECLARE_NON_COPYABLE (TarvolinComboBox)
};
