/*
 * Fills the drum-type selector with one item per type in menu order and converts between the
 * selected item id and a DrumType, using Other for any id that isValidDrumType rejects.
 */
#include "FileBrowserComboBox.h"

FileBrowserComboBox::FileBrowserComboBox()
{
    // The box's own colour: the look-and-feel is shared by every control.
    setColour (backgroundColourId, juce::Colours::transparentBlack);
    setWantsKeyboardFocus (false);
    setEditableText (false);
    setJustificationType (juce::Justification::centredLeft);
    setTextWhenNothingSelected ("-");
    setTextWhenNoChoicesAvailable ("(no choices)");

    for (auto type : drumTypesInMenuOrder)
        addItem (getDrumTypeName (type), (int) type);
}

FileBrowserComboBox::~FileBrowserComboBox() = default;

DrumType FileBrowserComboBox::getDrumType() const
{
    const auto id = getSelectedId();
    // With nothing selected getSelectedId gives 0, and like any id rejected by isValidDrumType it
    // reads as Other.
    return isValidDrumType ((std::uint32_t) id) ? static_cast<DrumType> (id) : DrumType::other;
}

void FileBrowserComboBox::showDrumType (DrumType type)
{
    setSelectedId (isValidDrumType ((std::uint32_t) type) ? (int) type : (int) DrumType::other,
                   juce::dontSendNotification);
}
