#pragma once

#include "ui/settings/TarvolinSettingsPage.h"

#include <juce_data_structures/juce_data_structures.h>

class UserPrompts;

/**
    The "Folder Setup" page of the settings dialog: the folder in which the
    analysis writes its storage files, and the export switch (on: the export
    commands export into the default export folder without asking; off: they
    ask with a chooser).

    The folder is changed in the process-wide folder settings
    (TarvolinSettings) at once, by "Browse" or "Use defaults", and is in
    force for the next analysis whether or not it is saved; Save sets the
    export switch and writes both into the settings file. Save and Cancel
    also reload the stored keyword lists, dropping unsaved edits of the
    "Abbreviations Setup" page.

    Owner: TarvolinTabbedComponent; the settings file (the workspace's) and
    the prompts (which show the folder chooser) outlive the page.
    Threads: message thread only.
*/
class TarvolinTempFile : public TarvolinSettingsPage,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener
{
public:
    TarvolinTempFile (juce::Component* windowToHide, juce::PropertiesFile& settingsFile, UserPrompts& prompts);
    ~TarvolinTempFile() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox*) override     {}

    juce::Button& getExportSwitch() noexcept            { return exportSwitch; }
    juce::Button& getSaveButton() noexcept              { return saveButton; }
    juce::Button& getDefaultsButton() noexcept          { return defaultsButton; }
    juce::Button& getCancelButton() noexcept            { return cancelButton; }
    juce::Button& getBrowseButton() noexcept            { return browseButton; }
    const juce::Label& getFolderLabel() const noexcept  { return folderLabel; }

private:
    void browse();

    juce::PropertiesFile& settingsFile;
    UserPrompts& prompts;
    juce::ImageButton exportSwitch;
    juce::TextButton saveButton, defaultsButton, cancelButton, browseButton;
    juce::Label folderLabel, headingLabel, otherHeadingLabel;

    JUCE_DECLARE_NON_COPYABLE (TarvolinTempFile)
};
