/*
 * Loads the shared panel image through the image cache, paints it stretched over black, and hides
 * the last window it was given if that window still exists.
 */
#include "ui/settings/TarvolinSettingsPage.h"

#include "engine/files/ResourceFiles.h"

TarvolinSettingsPage::TarvolinSettingsPage (juce::Component* windowToHideOnClose)
    : background (juce::ImageCache::getFromFile (getResourceFile ("./Resources/popUp/popUpBase.png"))),
      windowToHide (windowToHideOnClose)
{
}

TarvolinSettingsPage::~TarvolinSettingsPage() = default;

void TarvolinSettingsPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
    g.drawImage (background, getLocalBounds().toFloat());
}

void TarvolinSettingsPage::hideWindow()
{
    // The SafePointer gives nullptr once the window is deleted, so nothing is touched then.
    if (auto* window = windowToHide.getComponent())
        window->setVisible (false);
}
