/*
 * Lets the user edit, one drum type at a time, the keyword lists held by the process-wide
 * TarvolinTrackAbbreviations instance. The combo box picks a type: showList fills the editor from
 * the instance, and storeEditor writes the editor's text back under a given type id. A switch
 * therefore stores the text under the type shown until then before it shows the new one. Save
 * stores the selected type's text, writes all lists to the settings file and reloads them. Cancel
 * reloads the file, and Reset puts the defaults in memory and refreshes the editor without writing
 * anything.
 */
#include "ui/settings/TarvolinTrackAbbreviationsPage.h"

#include "workspace/TarvolinTrackAbbreviations.h"

namespace
{
    // The page's order; Other is left out.
    constexpr DrumType listedTypes[] = { DrumType::kick, DrumType::snare, DrumType::highTom, DrumType::lowTom,
                                         DrumType::floorTom, DrumType::overhead, DrumType::hiHat };

    // Tells whether a combo box id is one of the listed types; for an unmatched id, showList
    // clears and disables the editor and storeEditor stores nothing.
    bool isListedType (int typeBit) noexcept
    {
        for (auto type : listedTypes)
            if ((int) type == typeBit)
                return true;

        return false;
    }
}

TarvolinTrackAbbreviationsPage::TarvolinTrackAbbreviationsPage (juce::Component* windowToHideOnClose,
                                                                juce::PropertiesFile& settings)
    : TarvolinSettingsPage (windowToHideOnClose),
      settingsFile (settings)
{
    // Each item's id is the drum type's own value, so a selected id casts straight back to a
    // DrumType.
    for (auto type : listedTypes)
        typeList.addItem (getDrumTypeName (type), (int) type);

    typeList.addListener (this);
    addAndMakeVisible (typeList);

    // A dark well on the dark panel, as the skin's pictures draw recesses;
    // the framework's default is a white box.
    keywordEditor.setMultiLine (false);
    keywordEditor.setJustification (juce::Justification::centredLeft);
    keywordEditor.setIndents (8, 0);
    keywordEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff141414));
    keywordEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xfff5f5f5));
    keywordEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff163846));
    keywordEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffffffff));
    keywordEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff3a3a3a));
    keywordEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff2a8fbc));
    keywordEditor.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xfff5f5f5));
    keywordEditor.setEscapeAndReturnKeysConsumed (false);   // Escape still closes the dialog
    // Starts disabled because no item is selected yet, so there is no list to edit.
    keywordEditor.setEnabled (false);
    addAndMakeVisible (keywordEditor);

    // The same setup for the three buttons; each click comes back through buttonClicked.
    for (auto [button, text] : { std::pair { &saveButton, "Save" }, std::pair { &resetButton, "Reset to defaults" },
                                 std::pair { &cancelButton, "Cancel" } })
    {
        button->setButtonText (text);
        button->addListener (this);
        addAndMakeVisible (*button);
    }
}

TarvolinTrackAbbreviationsPage::~TarvolinTrackAbbreviationsPage() = default;

//==============================================================================
void TarvolinTrackAbbreviationsPage::showList()
{
    const auto typeBit = typeList.getSelectedId();

    if (isListedType (typeBit))
    {
        // This is the instance's present list, which may hold unsaved text stored at an earlier
        // switch.
        keywordEditor.setText (TarvolinTrackAbbreviations::getInstance().getKeywordList ((DrumType) typeBit), true);
        keywordEditor.setEnabled (true);
    }
    else
    {
        keywordEditor.clear();
        keywordEditor.setEnabled (false);
    }
}

// Takes the type id as a parameter because at a switch the combo box already shows the new type,
// while the editor still holds the old one's text.
void TarvolinTrackAbbreviationsPage::storeEditor (int typeBit)
{
    // Stored as typed: the keywords are trimmed when the list is parsed.
    if (isListedType (typeBit))
        TarvolinTrackAbbreviations::getInstance().setKeywordList ((DrumType) typeBit, keywordEditor.getText());
}

//==============================================================================
void TarvolinTrackAbbreviationsPage::resized()
{
    // These are fractions of the page: the type list is centred (0.275 + 0.45 + 0.275), and the
    // three 0.2-wide buttons sit 0.05 apart, spanning 0.15 to 0.85.
    typeList.setBoundsRelative (0.275f, 0.05f, 0.45f, 0.12f);
    keywordEditor.setBoundsRelative (0.05f, 0.2f, 0.9f, 0.5f);
    saveButton.setBoundsRelative (0.15f, 0.85f, 0.2f, 0.12f);
    resetButton.setBoundsRelative (0.4f, 0.85f, 0.2f, 0.12f);
    cancelButton.setBoundsRelative (0.65f, 0.85f, 0.2f, 0.12f);
}

void TarvolinTrackAbbreviationsPage::buttonClicked (juce::Button* button)
{
    auto& lists = TarvolinTrackAbbreviations::getInstance();

    if (button == &saveButton)
    {
        // The editor's text is stored first, or the selected type's edit would be left out of what
        // is saved.
        storeEditor (typeList.getSelectedId());
        lists.saveKeywords (settingsFile);
        lists.loadKeywords (settingsFile);
        hideWindow();
    }
    else if (button == &resetButton)
    {
        // This replaces every list in memory, including edits stored for other types; the editor's
        // own unstored text is dropped and replaced by showList.
        lists.setDefaultKeywords();
        showList();
    }
    else if (button == &cancelButton)
    {
        // Reloading drops the edits stored in memory for every type, not only the shown one.
        lists.loadKeywords (settingsFile);
        hideWindow();
    }
}

void TarvolinTrackAbbreviationsPage::comboBoxChanged (juce::ComboBox* comboBox)
{
    if (comboBox != &typeList)
        return;

    // On the first choice shownType is still its initial 0, and storeEditor stores only if that id
    // matches a listed type.
    storeEditor (shownType);
    shownType = typeList.getSelectedId();
    showList();
}
