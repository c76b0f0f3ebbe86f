/*
 * Configures a fixed-style combo box and switches its text colour between two constants as the
 * mouse enters and leaves. A flag marks those colour changes, so colourChanged only recolours the
 * existing child labels instead of running the base class reaction.
 */
#include "TarvolinComboBox.h"

TarvolinComboBox::TarvolinComboBox()
    : ComboBox (juce::String())
{
    setWantsKeyboardFocus (false);
    setEditableText (false);
    setJustificationType (juce::Justification::centred);
    setTextWhenNothingSelected ("-");
    setTextWhenNoChoicesAvailable ("(no choices)");

    // Starts from the real hover state, so the first colour matches it.
    hovered = isMouseOver (true);
    setTextColour();
}

void TarvolinComboBox::mouseEnter (const juce::MouseEvent& event)
{
    ComboBox::mouseEnter (event);
    setHovered (true);
}

void TarvolinComboBox::mouseExit (const juce::MouseEvent& event)
{
    ComboBox::mouseExit (event);
    setHovered (false);
}

void TarvolinComboBox::setHovered (bool isNowHovered)
{
    // Repeated enter or exit events cause no colour change and no repaint.
    if (hovered == isNowHovered)
        return;

    hovered = isNowHovered;
    setTextColour();
    repaint();
}

void TarvolinComboBox::setTextColour()
{
    // The flag is set only while setColour runs, since setColour calls colourChanged before
    // returning.
    const juce::ScopedValueSetter<bool> onlyTheTextColour (changingTextColour, true);
    setColour (textColourId, juce::Colour (hovered ? hoveredTextColour : textColour));
}

void TarvolinComboBox::colourChanged()
{
    if (! changingTextColour)
    {
        ComboBox::colourChanged();
        return;
    }

    // Both the label's text colour and its editor's text colour take the new colour.
    const auto colour = findColour (textColourId);

    for (auto* child : getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            label->setColour (juce::Label::textColourId, colour);
            label->setColour (juce::TextEditor::textColourId, colour);
        }
    }
}
