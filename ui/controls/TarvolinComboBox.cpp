#include "TarvolinComboBox.h"

TarvolinComboBox::TarvolinComboBox()
    : ComboBox (juce::String())
{
    setWantsKeyboardFocus (false);
    setEditableText (false);
    setJustificationType (juce::Justification::centred);
    setTextWhenNothingSelected ("-");
    setTextWhenNoChoicesAvailable ("(no choices)");

    hovered = isMouseOver (true);
    setColour (textColourId, juce::Colour (hovered ? hoveredTextColour : textColour));
}

void TarvolinComboBox::mouseEnter (const juce::MouseEvent& event)
{
    ComboBox::mouseEnter (event);
    setHovered (true);
}

void TarvolinComboBox::mouseExit (const juce::MouseEvent& event)
{
    ComboBox::mouseExit (event);

    // Moving onto the box's own text label leaves the box but not the control.
    setHovered (isMouseOver (true));
}

void TarvolinComboBox::setHovered (bool isNowHovered)
{
    if (hovered == isNowHovered)
        return;

    hovered = isNowHovered;
    setColour (textColourId, juce::Colour (hovered ? hoveredTextColour : textColour));
    repaint();
}
