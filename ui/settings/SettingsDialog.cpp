/*
 * Builds the settings pages on the stack, makes their tab background and outline transparent,
 * sizes them and runs them as a modal black dialog through the prompts. The pages, and with them
 * the audio restore point, are gone once runDialog returns.
 */
#include "ui/settings/SettingsDialog.h"

#include "ui/settings/TarvolinTabbedComponent.h"
#include "workspace/UserPrompts.h"

void showSettingsDialog (UserPrompts& prompts, juce::AudioDeviceManager& deviceManager,
                         juce::PropertiesFile& settingsFile, const juce::File& userFolder)
{
    TarvolinTabbedComponent pages (deviceManager, settingsFile, prompts, userFolder);

    // The tabs sit on the window's black; each page paints its own panel.
    pages.setColour (juce::TabbedComponent::backgroundColourId, juce::Colour (0x00000000));
    pages.setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0x00000000));
    // The 250 pixels go to the pages: the height adds the tab bar's own depth on top, whatever
    // that depth is.
    pages.setSize (448, pages.getTabBarDepth() + 250);

    prompts.runDialog (pages, "Settings", juce::Colour (0xFF000000));
}
