#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Reads what xwd writes (X Window Dump, version 7, Z-pixmap of a true-colour
    visual) into an image, so a test can look at a window's pixels and save
    them as PNG without another converter installed.

    Plain code; any thread.
*/
namespace XwdImage
{
    /** The picture, or an invalid image (with the reason in error) when the
        dump is not one this reader knows. */
    juce::Image read (const juce::MemoryBlock& dump, juce::String& error);

    /** Writes the image as a PNG file; false when it could not. */
    bool writePng (const juce::Image& image, const juce::File& file);
}
