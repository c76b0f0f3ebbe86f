/*
 * Loads one image through the image cache and paints it unscaled from the top-left corner, cropped
 * to the component's bounds.
 */
#include "TarvolinComponent.h"

TarvolinComponent::TarvolinComponent (const juce::File& imageFile)
    : image (juce::ImageCache::getFromFile (imageFile))
{
}

void TarvolinComponent::paint (juce::Graphics& g)
{
    g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, 0, getWidth(), getHeight());
}
