/*
 * Paints a toggle as one of four dot images, chosen by tick state and hover, at the size of the
 * off or on image. An optional caption is drawn beside the wider dot in a fixed light colour. Both
 * hover images are derived from the lit dot when the box is built.
 */
#include "TarvolinCheckBox.h"

#include "engine/files/ResourceFiles.h"

namespace
{
    constexpr juce::uint32 captionColour = 0xFFF5F5F5;

    // An invalid image yields an empty one. Converting to ARGB gives an alpha channel to scale.
    // createCopy keeps the change out of the image cache's shared pixels, since converting to the
    // same format hands back the same data.
    juce::Image withAlphaTimes (const juce::Image& image, float amount)
    {
        if (! image.isValid())
            return {};

        auto copy = image.convertedToFormat (juce::Image::ARGB).createCopy();
        copy.multiplyAllAlphas (amount);
        return copy;
    }
}

TarvolinCheckBox::TarvolinCheckBox (const juce::String& captionText)
    : ToggleButton (juce::String()),
      offImage (juce::ImageCache::getFromFile (getResourceFile ("./Resources/mainKnob/main knob dot off.png"))),
      onImage (juce::ImageCache::getFromFile (getResourceFile ("./Resources/mainKnob/main knob dot on.png"))),
      hoverOffImage (withAlphaTimes (onImage, 0.2f)),
      hoverOnImage (onImage.createCopy()),
      caption (captionText)
{
}

void TarvolinCheckBox::paint (juce::Graphics& g)
{
    const bool ticked = getToggleState();
    const bool mouseOver = isMouseOver (false);

    const auto& image = ticked ? (mouseOver ? hoverOnImage : onImage)
                               : (mouseOver ? hoverOffImage : offImage);

    // Natural size: the rectangle is that of the state's own image.
    const auto& sizeOf = ticked ? onImage : offImage;
    // Hover images are drawn into the on or off image's rectangle, so a hovered unticked box shows
    // the faded lit dot at the dark dot's size.
    g.drawImage (image, 0, 0, sizeOf.getWidth(), sizeOf.getHeight(), 0, 0, sizeOf.getWidth(), sizeOf.getHeight());

    if (caption.isNotEmpty())
    {
        g.setColour (juce::Colour (captionColour));
        // The caption starts right of the wider dot, so it does not shift when the state changes.
        const auto x = juce::jmax (offImage.getWidth(), onImage.getWidth());
        g.drawText (caption, juce::Rectangle<float> ((float) x, 2.0f, (float) getWidth(), (float) getHeight()),
                    juce::Justification::centredLeft, false);
    }
}
