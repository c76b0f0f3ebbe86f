#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TarvolinAudioSetup;
class TarvolinTrackAbbreviationsPage;
class TarvolinTempFile;
class UserPrompts;

/**
    The settings pages under their tabs: "Audio Setup", "Abbreviations Setup"
    and "Folder Setup", tabs at the top, each page on a black tab.

    Switching to "Abbreviations Setup" takes the audio device back to the
    Audio Setup page's restore point; switching to "Folder Setup" keeps an
    unsaved device choice.

    The pages' Save and Cancel hide this component while it stands alone
    (as the main component's unshown instance, which only restores the
    stored audio device at start-up), and the dialog window that holds it
    once it is put into one, which ends the dialog.

    Owner: whoever makes it (the settings dialog on its stack, the main
    component at start-up); it owns its pages. The device manager, the
    settings file, the prompts and the user folder outlive it.
    Threads: message thread only.
*/
class TarvolinTabbedComponent : public juce::TabbedComponent
{
public:
    /** Builds the pages in tab order; the Audio Setup page opens the stored
        audio device of userFolder's "AudioDeviceSetup.config". */
    TarvolinTabbedComponent (juce::AudioDeviceManager& deviceManager, juce::PropertiesFile& settingsFile,
                             UserPrompts& prompts, const juce::File& userFolder);
    ~TarvolinTabbedComponent() override;

    /** The Audio Setup page's restore; false when there is no such page or
        the device could not be opened. */
    bool restoreAudioDevice();

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void parentHierarchyChanged() override;

    TarvolinAudioSetup& getAudioSetup() noexcept                        { return *audioSetup; }
    TarvolinTrackAbbreviationsPage& getAbbreviationsPage() noexcept     { return *abbreviations; }
    TarvolinTempFile& getFolderSetup() noexcept                         { return *folderSetup; }

private:
    TarvolinAudioSetup* findAudioSetupTab() const;

    juce::AudioDeviceManager& deviceManager;
    juce::PropertiesFile& settingsFile;
    std::unique_ptr<TarvolinAudioSetup> audioSetup;
    std::unique_ptr<TarvolinTrackAbbreviationsPage> abbreviations;
    std::unique_ptr<TarvolinTempFile> folderSetup;

    JUCE_DECLARE_NON_COPYABLE (TarvolinTabbedComponent)
};
