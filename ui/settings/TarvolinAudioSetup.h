#pragma once

#include "ui/controls/TarvolinComboBox.h"
#include "ui/settings/TarvolinSettingsPage.h"

#include <juce_audio_devices/juce_audio_devices.h>

class UserPrompts;

/**
    The "Audio Setup" page of the settings dialog: the audio driver (device
    type), the output device and the two output channels of the main
    component's audio device manager, stored in "AudioDeviceSetup.config".

    Building the page opens the stored device (or the default one) and takes
    it as the restore point; so does the first notification of the device
    list, which follows the automatic filling of the lists, so the restore
    point is the device that was open when the page opened. Save applies the
    chosen channels, stores the manager's state and makes it the restore
    point; Cancel, and a switch to the "Abbreviations Setup" tab, go back to
    the restore point.

    A device is chosen by its output name alone, with no inputs: the
    framework refuses a name its device type does not list, and output-only
    devices list no input of that name.

    The lists follow the manager's change messages and their own selections
    asynchronously, one or more turns of the message loop later.

    Owner: TarvolinTabbedComponent. The device manager, the prompts (which
    show the "Device error" alert) and the user folder outlive the page.
    Threads: message thread only.
*/
class TarvolinAudioSetup : public TarvolinSettingsPage,
                           public juce::Button::Listener,
                           public juce::ComboBox::Listener,
                           public juce::ChangeListener
{
public:
    /** Opens the device stored in "AudioDeviceSetup.config" of userFolder
        (the default device when there is none, or it fails) with no inputs
        and two outputs, and starts listening to the device manager. */
    TarvolinAudioSetup (juce::Component* windowToHide, juce::AudioDeviceManager& deviceManager,
                        UserPrompts& prompts, const juce::File& userFolder);
    ~TarvolinAudioSetup() override;

    /** Reopens the device of the restore point; false when the device
        manager reports an error (the caller decides whether to say so). */
    bool restoreAudioDevice();

    /** Applies the two chosen output channels (one when both are the same,
        none when neither is chosen) as the user's choice. */
    void applySelection();

    /** Refills the device list from the chosen driver and selects the open
        device, else "no device". */
    void scanDevices();

    //==============================================================================
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    //==============================================================================
    juce::ComboBox& getDriverList() noexcept                { return driverList; }
    juce::ComboBox& getDeviceList() noexcept                { return deviceList; }
    juce::ComboBox& getLeftOutputList() noexcept            { return leftOutputList; }
    juce::ComboBox& getRightOutputList() noexcept           { return rightOutputList; }
    juce::Button& getSaveButton() noexcept                  { return saveButton; }
    juce::Button& getCancelButton() noexcept                { return cancelButton; }

    const juce::AudioDeviceManager::AudioDeviceSetup& getSavedSetup() const noexcept   { return savedSetup; }
    const juce::String& getSavedDeviceType() const noexcept                             { return savedDeviceType; }

    /** The id of "no device" in the device list. */
    static constexpr int noDeviceId = 1;

private:
    void chooseDevice();
    void refillOutputLists();
    void takeRestorePoint();
    void showDeviceError (const juce::String& error);

    juce::Label driverLabel, deviceLabel, leftOutputLabel, rightOutputLabel;
    TarvolinComboBox driverList, deviceList, leftOutputList, rightOutputList;
    juce::TextButton saveButton, cancelButton;

    juce::AudioDeviceManager& deviceManager;
    UserPrompts& prompts;
    juce::File setupFile;

    juce::AudioDeviceManager::AudioDeviceSetup savedSetup;
    juce::String savedDeviceType;
    bool restorePointUpdated = false;

    JUCE_DECLARE_NON_COPYABLE (TarvolinAudioSetup)
};
