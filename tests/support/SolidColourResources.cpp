#include "SolidColourResources.h"

#include "engine/files/ResourceFiles.h"

#include <gtest/gtest.h>

namespace
{
    // Well apart from each other, from black, white and the skin's own greys.
    juce::Colour colourForIndex (int index)
    {
        const auto hue = std::fmod ((float) index * 0.618034f, 1.0f);
        const auto brightness = index % 2 == 0 ? 0.95f : 0.6f;
        return juce::Colour::fromHSV (hue, 0.9f, brightness, 1.0f);
    }

    bool isClose (juce::Colour a, juce::Colour b)
    {
        const auto near = [] (juce::uint8 x, juce::uint8 y) { return std::abs ((int) x - (int) y) <= 6; };
        return near (a.getRed(), b.getRed()) && near (a.getGreen(), b.getGreen()) && near (a.getBlue(), b.getBlue());
    }
}

SolidColourResources::SolidColourResources (const std::vector<File>& files)
{
    juce::PNGImageFormat png;

    for (const auto& file : files)
    {
        const auto colour = colourForIndex ((int) colours.size());

        for (const auto& other : colours)
            EXPECT_FALSE (isClose (colour, other.second)) << file.path << " looks like " << other.first;

        colours.emplace_back (file.path, colour);

        juce::Image image (juce::Image::ARGB, file.width, file.height, false);
        image.clear (image.getBounds(), colour);

        const auto target = folder.getFolder().getChildFile (file.path);
        target.getParentDirectory().createDirectory();

        juce::FileOutputStream out (target);
        EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << file.path;
    }

    setResourceRootOverride (folder.getFolder());
}

SolidColourResources::~SolidColourResources()
{
    setResourceRootOverride ({});
}

juce::Colour SolidColourResources::colourOf (const juce::String& path) const
{
    for (const auto& [name, colour] : colours)
        if (name == path)
            return colour;

    ADD_FAILURE() << "not in the fixture: " << path;
    return {};
}

juce::String SolidColourResources::fileShownBy (juce::Colour pixel) const
{
    if (pixel.getAlpha() < 250)
        return {};

    for (const auto& [name, colour] : colours)
        if (isClose (pixel, colour))
            return name;

    return {};
}

std::vector<SolidColourResources::File> SolidColourResources::skinFiles()
{
    return {
        { "./Resources/combobox/comboboxNormal.png", 95, 30 },
        { "./Resources/combobox/comboboxHover.png", 95, 30 },
        { "./Resources/combobox/comboboxActiveTop.png", 95, 2 },
        { "./Resources/combobox/comboboxActiveBottom.png", 95, 2 },
        { "./Resources/combobox/comboboxActiveTopItem.png", 95, 25 },
        { "./Resources/combobox/comboboxActiveTopSelectedItem.png", 95, 25 },
        { "./Resources/combobox/comboboxActiveMidItem.png", 95, 25 },
        { "./Resources/combobox/comboboxActiveMidSelectedItem.png", 95, 25 },
        { "./Resources/combobox/comboboxActiveBottomItem.png", 95, 25 },
        { "./Resources/combobox/comboboxActiveBottomSelectedItem.png", 95, 25 },
        { "./Resources/tooltip/tooltipArrow.png", 12, 6 },
        { "./Resources/tooltip/tooltipCornerNW.png", 3, 3 },
        { "./Resources/tooltip/tooltipCornerNE.png", 3, 3 },
        { "./Resources/tooltip/tooltipCornerSW.png", 3, 3 },
        { "./Resources/tooltip/tooltipCornerSE.png", 3, 3 },
        { "./Resources/scrollbar/scrollbarHorizontalPathLeft.png", 6, 12 },
        { "./Resources/scrollbar/scrollbarHorizontalPathMid.png", 4, 12 },
        { "./Resources/scrollbar/scrollbarHorizontalPathRight.png", 6, 12 },
        { "./Resources/scrollbar/scrollbarHorizontalSelectorLeft.png", 6, 12 },
        { "./Resources/scrollbar/scrollbarHorizontalSelectorMid.png", 4, 12 },
        { "./Resources/scrollbar/scrollbarHorizontalSelectorRight.png", 6, 12 },
        { "./Resources/scrollbar/scrollbarVerticalPathTop.png", 12, 6 },
        { "./Resources/scrollbar/scrollbarVerticalPathMid.png", 12, 4 },
        { "./Resources/scrollbar/scrollbarVerticalPathBottom.png", 12, 6 },
        { "./Resources/scrollbar/scrollbarVerticalSelectorTop.png", 12, 6 },
        { "./Resources/scrollbar/scrollbarVerticalSelectorMid.png", 12, 4 },
        { "./Resources/scrollbar/scrollbarVerticalSelectorBottom.png", 12, 6 },
        { "./Resources/progressBar/progressBarEmpty.png", 280, 22 },
        { "./Resources/progressBar/progressBarFilled.png", 280, 22 },
        { "./Resources/popUp/popUpBase.png", 448, 250 },
        { "./Resources/button/buttonNormal.png", 90, 30 },
        { "./Resources/button/buttonHover.png", 90, 30 },
        { "./Resources/abSwitch/abSwitchANormal.png", 90, 30 },
        { "./Resources/abSwitch/abSwitchAHover.png", 90, 30 },
        { "./Resources/abSwitch/abSwitchBNormal.png", 90, 30 },
        { "./Resources/abSwitch/abSwitchBHover.png", 90, 30 },
        { "./Resources/abSwitch/abSwitchDisabled.png", 90, 30 },
        { "./Resources/mainKnob/main knob dot off.png", 24, 24 },
        { "./Resources/mainKnob/main knob dot on.png", 24, 24 },
    };
}

std::vector<SolidColourResources::File> SolidColourResources::skinFilesWithout (const juce::StringArray& paths)
{
    auto files = skinFiles();
    files.erase (std::remove_if (files.begin(), files.end(), [&] (const File& f) { return paths.contains (f.path); }),
                 files.end());
    return files;
}
