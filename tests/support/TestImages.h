#pragma once

#include "TemporaryFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Images for the tests of the controls: plain PNG files in a folder that
    serves as the resource root while it lives, snapshots of components and
    pixel probes.
*/
namespace TestImages
{
    /** Writes an image of one colour as a PNG file; returns success. */
    bool writePng (const juce::File& file, int width, int height, juce::Colour colour);

    /** A temporary folder with a Resources folder of plain images, used as the
        resource root until it is deleted. */
    class ResourceRoot
    {
    public:
        ResourceRoot();
        ~ResourceRoot();

        /** Writes "./Resources/..." relativePath as one colour. */
        void add (const juce::String& relativePath, int width, int height, juce::Colour colour);

        const juce::File& getFolder() const noexcept    { return temp.getFolder(); }

    private:
        TemporaryFolder temp;
    };

    /** Uses the images the build generated as the resource root while it lives. */
    struct GeneratedResources
    {
        GeneratedResources();
        ~GeneratedResources();
    };

    /** The component painted alone (children included) into an ARGB image
        over transparent black. */
    juce::Image paint (juce::Component& component);

    /** Largest per-channel difference between two colours. */
    int distance (juce::Colour a, juce::Colour b);
}
