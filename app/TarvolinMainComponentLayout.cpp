/*
 * Lays out the main window's controls at fixed pixel positions, paints one background image
 * stretched over the whole component, and raises a full-size overlay over every control whenever
 * the component is disabled.
 */
#include "app/TarvolinMainComponent.h"

void TarvolinMainComponent::resized()
{
    // Fixed places: the window is never resized.
    waveViewer.setBounds (70, 56, 1185, 144);
    focusKnob.setBounds (23, 223, 379, 380);
    // Same bounds as focusDisabledImage: the workspace listener and showControlsOff show only one
    // of the pair at a time, and fineImage and fineDisabledImage work the same way.
    focusImage.setBounds (193, 600, 40, 10);
    focusReadOut.setBounds (193, 563, 40, 20);
    fineReadOut.setBounds (511, 563, 40, 20);
    focusDisabledImage.setBounds (193, 600, 40, 10);
    levelSlider.setBounds (502, 680, 236, 26);
    zoomSlider.setBounds (26, 65, 26, 125);
    fineKnob.setBounds (403, 334, 256, 257);
    fineImage.setBounds (502, 598, 64, 10);
    fineDisabledImage.setBounds (502, 598, 64, 10);
    meter.setBounds (718, 243, 58, 347);
    bypassButton.setBounds (337, 586, 87, 32);
    previousButton.setBounds (32, 665, 102, 55);
    nextButton.setBounds (303, 665, 102, 55);
    playButton.setBounds (134, 665, 170, 55);
    processButton.setBounds (842, 665, 206, 55);
    exportButton.setBounds (1047, 665, 206, 55);
    zoomInButton.setBounds (33, 58, 11, 11);
    zoomOutButton.setBounds (33, 187, 11, 11);
    clipButton.setBounds (731, 673, 41, 41);
    abButton.setBounds (487, 277, 90, 30);
    aboutButtonLeft.setBounds (562, 5, 160, 32);
    aboutButtonRight.setBounds (1109, 5, 150, 32);
    selectFilesButton.setBounds (988, 441, 119, 29);
    browserHeader.setBounds (838, 231, 418, 28);
    groupsTable.setBounds (836, 259, 135, 371);
    tracksTable.setBounds (971, 259, 285, 371);
    storeButton.setBounds (1205, 0, 24, 24);
    helpButton.setBounds (1254, 0, 24, 24);
    siteButton.setBounds (0, 0, 124, 24);
    logoImage.setBounds (0, 736, 1280, 24);
    // Relative bounds make the overlay cover the component at whatever size it has.
    overlay.setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

void TarvolinMainComponent::paint (juce::Graphics& g)
{
    // The image cache keeps the decoded image, so repeated paints do not read the file again.
    const auto background = juce::ImageCache::getFromFile (backgroundImageFile);

    g.drawImageWithin (background, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::stretchToFit, false);
}

void TarvolinMainComponent::enablementChanged()
{
    overlay.setVisible (! isEnabled());

    // Brought above its siblings without taking keyboard focus, so the overlay stays over every
    // control while the component is disabled.
    if (overlay.isVisible())
        overlay.toFront (false);
}
