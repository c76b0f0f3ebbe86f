/*
 * Builds the three settings pages, owns them through unique_ptrs and adds them as tabs without
 * handing over ownership. Showing the Abbreviations tab reverts the audio device to the Audio
 * Setup page's restore point. Whenever the component's parents change, every page's Save and
 * Cancel are pointed at the enclosing dialog window, or at this component when there is none.
 */
#include "ui/settings/TarvolinTabbedComponent.h"

#include "ui/settings/TarvolinAudioSetup.h"
#include "ui/settings/TarvolinTempFile.h"
#include "ui/settings/TarvolinTrackAbbreviationsPage.h"

namespace
{
    const juce::String audioSetupTabName ("Audio Setup");
}

TarvolinTabbedComponent::TarvolinTabbedComponent (juce::AudioDeviceManager& manager, juce::PropertiesFile& settings,
                                                  UserPrompts& prompts, const juce::File& userFolder)
    : TabbedComponent (juce::TabbedButtonBar::TabsAtTop),
      deviceManager (manager),
      settingsFile (settings)
{
    // Each page starts with this component as the window to hide, until parentHierarchyChanged
    // finds a dialog.
    audioSetup = std::make_unique<TarvolinAudioSetup> (this, deviceManager, prompts, userFolder);
    abbreviations = std::make_unique<TarvolinTrackAbbreviationsPage> (this, settingsFile);
    folderSetup = std::make_unique<TarvolinTempFile> (this, settingsFile, prompts);

    const juce::Colour tabColour (0xff000000);
    // The false argument keeps the tabs from deleting the pages; the unique_ptrs do that.
    addTab (audioSetupTabName, tabColour, audioSetup.get(), false);
    addTab ("Abbreviations Setup", tabColour, abbreviations.get(), false);
    addTab ("Folder Setup", tabColour, folderSetup.get(), false);
}

TarvolinTabbedComponent::~TarvolinTabbedComponent()
{
    // Members are destroyed after this body runs and before the TabbedComponent base is, so the
    // pages are taken off the tabs before the unique_ptrs delete them.
    clearTabs();
}

TarvolinAudioSetup* TarvolinTabbedComponent::findAudioSetupTab() const
{
    const auto names = getTabNames();

    // The page is found by tab name, so this gives nullptr when no tab is called "Audio Setup".
    if (const auto index = names.indexOf (audioSetupTabName); index >= 0)
        return dynamic_cast<TarvolinAudioSetup*> (getTabContentComponent (index));

    return nullptr;
}

bool TarvolinTabbedComponent::restoreAudioDevice()
{
    if (auto* page = findAudioSetupTab())
        return page->restoreAudioDevice();

    return false;
}

void TarvolinTabbedComponent::currentTabChanged (int, const juce::String& newCurrentTabName)
{
    // The name is matched without regard to case; switching to any other tab leaves the audio
    // device as it is.
    if (newCurrentTabName.equalsIgnoreCase ("Abbreviations Setup"))
        restoreAudioDevice();
}

void TarvolinTabbedComponent::parentHierarchyChanged()
{
    TabbedComponent::parentHierarchyChanged();

    // Alone, this component is what Save and Cancel hide; inside the dialog,
    // the dialog window, so that hiding it ends the modal loop.
    juce::Component* window = findParentComponentOfClass<juce::DialogWindow>();

    if (window == nullptr)
        window = this;

    // A page may be null if this runs while the constructor is still building them.
    for (auto* page : std::initializer_list<TarvolinSettingsPage*> { audioSetup.get(), abbreviations.get(), folderSetup.get() })
        if (page != nullptr)
            page->setWindowToHide (window);
}
