#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

class UserPrompts;

/**
    The settings dialog: the settings pages (TarvolinTabbedComponent) in a
    modal window titled "Settings", 448 x 280, black, with a native title
    bar, not resizable, closed also by Escape. Returns when the dialog has
    closed: by a page's Save or Cancel, the close button or Escape (which
    neither store nor revert anything).

    The shell calls it for the "Settings" command and on the first start.
    The pages work on the main component's audio device manager and the
    workspace's settings file; "AudioDeviceSetup.config" lies in userFolder.

    Threads: message thread only.
*/
void showSettingsDialog (UserPrompts& prompts, juce::AudioDeviceManager& deviceManager,
                         juce::PropertiesFile& settingsFile, const juce::File& userFolder);
