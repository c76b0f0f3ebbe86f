/*
 * Builds the Folder Setup page from the process-wide TarvolinSettings. The export switch shows
 * whether an export path is set, and the folder label shows the temporary-file location or a hint.
 * Browse and Use defaults change TarvolinSettings immediately. Only Save writes the export flag
 * and the paths into the settings file. Both Save and Cancel reload the keyword lists from that
 * file before hiding the window.
 */
#include "ui/settings/TarvolinTempFile.h"

#include "engine/files/ResourceFiles.h"
#include "workspace/TarvolinSettings.h"
#include "workspace/TarvolinTrackAbbreviations.h"
#include "workspace/UserPrompts.h"

namespace
{
    using Field = TarvolinSettings::Field;

    constexpr juce::uint32 folderColour = 0xfff5f5f5, headingColour = 0xff808080;

    juce::Image loadImage (const char* path)
    {
        // Goes through the image cache, so an image path that is already cached is not read from
        // disk again.
        return juce::ImageCache::getFromFile (getResourceFile (path));
    }
}

TarvolinTempFile::TarvolinTempFile (juce::Component* windowToHideOnClose, juce::PropertiesFile& settings,
                                    UserPrompts& userPrompts)
    : TarvolinSettingsPage (windowToHideOnClose),
      settingsFile (settings),
      prompts (userPrompts)
{
    // The page reads the process-wide settings, not the file, so a folder chosen but not saved
    // earlier in this run shows here.
    const auto& folders = TarvolinSettings::getInstance();

    exportSwitch.setClickingTogglesState (true);
    // The flags mean: the button is not resized to the image, the images rescale with the button,
    // and they keep their proportions. Then come the normal, over and down images, each fully
    // opaque with no overlay colour.
    exportSwitch.setImages (false, true, true,
                            loadImage ("./Resources/exportGroupButton/exportOff.png"), 1.0f, juce::Colours::transparentBlack,
                            loadImage ("./Resources/exportGroupButton/exportOver.png"), 1.0f, juce::Colours::transparentBlack,
                            loadImage ("./Resources/exportGroupButton/exportOn.png"), 1.0f, juce::Colours::transparentBlack);
    // The switch is on when an export path is set; Save turns its state back into that path's
    // unset flag.
    exportSwitch.setToggleState (! folders.isUnset (Field::exportPath), juce::dontSendNotification);
    exportSwitch.addListener (this);
    addAndMakeVisible (exportSwitch);

    for (auto [button, text] : { std::pair { &saveButton, "Save" }, std::pair { &defaultsButton, "Use defaults" },
                                 std::pair { &cancelButton, "Cancel" }, std::pair { &browseButton, "Browse" } })
    {
        button->setButtonText (text);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    const auto folderText = folders.isUnset (Field::tempFileLocation) ? juce::String ("Click Browse to select a location")
                                                                      : folders.getPath (Field::tempFileLocation);

    const std::tuple<juce::Label*, juce::String, juce::uint32> labels[] = {
        { &folderLabel, folderText, folderColour },
        { &headingLabel, "Temporary files location", headingColour },
        { &otherHeadingLabel, "Other settings", headingColour },
    };

    for (const auto& [label, text, colour] : labels)
    {
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setColour (juce::Label::textColourId, juce::Colour (colour));
        addAndMakeVisible (*label);
    }

}

TarvolinTempFile::~TarvolinTempFile() = default;

//==============================================================================
void TarvolinTempFile::browse()
{
    UserPrompts::FileChoice choice;
    // Folder mode, so the first result is the chosen folder. An empty result means the chooser was
    // dismissed, and nothing changes.
    choice.mode = UserPrompts::FileChoice::Mode::openFolders;
    choice.title = "Select folder to store Tarvolin temporary files...";
    choice.initialLocation = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    choice.patterns = "*.*";

    const auto chosen = prompts.chooseFiles (choice);

    if (chosen.isEmpty())
        return;

    const auto path = chosen.getFirst().getFullPathName();
    // The new path takes effect in the process-wide settings at once; the settings file is written
    // only on Save.
    TarvolinSettings::getInstance().setPath (Field::tempFileLocation, path);
    folderLabel.setText (path, juce::dontSendNotification);
}

//==============================================================================
void TarvolinTempFile::resized()
{
    // Fractions of the page's width and height as x, y, width and height.
    headingLabel.setBoundsRelative (0.08f, 0.1f, 0.6f, 0.2f);
    folderLabel.setBoundsRelative (0.08f, 0.2f, 0.6f, 0.2f);
    browseButton.setBoundsRelative (0.65f, 0.25f, 0.2f, 0.12f);
    otherHeadingLabel.setBoundsRelative (0.08f, 0.4f, 0.5f, 0.2f);
    exportSwitch.setBoundsRelative (0.08f, 0.55f, 0.8f, 0.12f);
    saveButton.setBoundsRelative (0.15f, 0.85f, 0.2f, 0.12f);
    defaultsButton.setBoundsRelative (0.4f, 0.85f, 0.2f, 0.12f);
    cancelButton.setBoundsRelative (0.65f, 0.85f, 0.2f, 0.12f);

    // A long path takes two lines at most, squeezed where needed: a third
    // would run into the heading above it. The label reaches under "Browse";
    // its text stops short of the button.
    const auto underBrowse = juce::jmax (0, folderLabel.getRight() - browseButton.getX());
    // BorderSize takes top, left, bottom and right.
    folderLabel.setBorderSize ({ 10, 1, 10, underBrowse + 6 });
}

void TarvolinTempFile::buttonClicked (juce::Button* button)
{
    auto& folders = TarvolinSettings::getInstance();

    if (button == &browseButton)
    {
        browse();
    }
    else if (button == &defaultsButton)
    {
        // The folder's text stays; only its flag goes back to the default.
        folderLabel.setText ("Click Browse to select a new one", juce::dontSendNotification);
        // The unset flag goes on at once in the process-wide settings; it reaches the file only on
        // Save.
        folders.setUnset (Field::tempFileLocation, true);
    }
    else if (button == &saveButton)
    {
        // Runs before the file is written below, so the keywords come back as they were last
        // stored.
        TarvolinTrackAbbreviations::getInstance().loadKeywords (settingsFile);
        // Switch off marks the export path unset; switch on clears that flag.
        folders.setUnset (Field::exportPath, ! exportSwitch.getToggleState());
        folders.saveDefaultPaths (settingsFile);
        hideWindow();
    }
    else if (button == &cancelButton)
    {
        TarvolinTrackAbbreviations::getInstance().loadKeywords (settingsFile);
        hideWindow();
    }
}
