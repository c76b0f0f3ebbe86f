#pragma once

#include "TemporaryFolder.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    A Resources folder for tests of drawing code: every listed file is a PNG of
    its given size filled with one opaque colour of its own, so a probe of a
    drawn pixel tells which file was drawn there. While the object lives, the
    resource root points at it.

    Build look-and-feels and controls after making it: they load their images
    in their constructors.
*/
class SolidColourResources
{
public:
    struct File
    {
        juce::String path;      // as the program names it: "./Resources/..."
        int width = 0, height = 0;
    };

    explicit SolidColourResources (const std::vector<File>& files);
    ~SolidColourResources();

    /** The colour of a listed file; a test fails on an unlisted one. */
    juce::Colour colourOf (const juce::String& path) const;

    /** The listed file whose colour this pixel shows (within a small
        tolerance, opaque pixels only), or an empty string. */
    juce::String fileShownBy (juce::Colour pixel) const;

    /** The files TarvolinLookAndFeel and TarvolinCheckBox load, at their usual sizes. */
    static std::vector<File> skinFiles();

    /** skinFiles without the listed paths (a missing image draws nothing). */
    static std::vector<File> skinFilesWithout (const juce::StringArray& paths);

private:
    TemporaryFolder folder;
    std::vector<std::pair<juce::String, juce::Colour>> colours;
};
