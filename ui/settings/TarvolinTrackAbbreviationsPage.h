#pragma once

#include "ui/controls/TarvolinComboBox.h"
#include "ui/settings/TarvolinSettingsPage.h"

#include <juce_data_structures/juce_data_structures.h>

/**
    The "Abbreviations Setup" page of the settings dialog: edits the keyword
    list of one drum type at a time, the lists from which a newly imported
    track's drum type is guessed (TarvolinTrackAbbreviations). Other has no
    entry; its list changes only with "Reset to defaults".

    Edits live in the process-wide lists: switching between types keeps each
    type's edit, Save stores all lists and rebuilds the keyword table from
    them, Cancel reloads the stored lists. "Reset to defaults" puts the
    default lists in memory and stores nothing.

    Owner: TarvolinTabbedComponent; the settings file is the workspace's and
    outlives the page. Threads: message thread only.
*/
class TarvolinTrackAbbreviationsPage : public TarvolinSettingsPage,
                                       public juce::Button::Listener,
                                       public juce::ComboBox::Listener
{
public:
    TarvolinTrackAbbreviationsPage (juce::Component* windowToHide, juce::PropertiesFile& settingsFile);
    ~TarvolinTrackAbbreviationsPage() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;

    juce::ComboBox& getTypeList() noexcept          { return typeList; }
    juce::TextEditor& getKeywordEditor() noexcept   { return keywordEditor; }
    juce::Button& getSaveButton() noexcept          { return saveButton; }
    juce::Button& getResetButton() noexcept         { return resetButton; }
    juce::Button& getCancelButton() noexcept        { return cancelButton; }

private:
    void showList();
    void storeEditor (int typeBit);

    juce::PropertiesFile& settingsFile;
    TarvolinComboBox typeList;
    juce::TextEditor keywordEditor;
    juce::TextButton saveButton, resetButton, cancelButton;
    int shownType = 0;

    JUCE_DECLARE_NON_COPYABLE (TarvolinTrackAbbreviationsPage)
};
