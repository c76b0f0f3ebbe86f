/*
 * Writes one PNG per listed file into a temporary folder, each filled edge to edge with its own
 * opaque colour at the listed size, then points the resource root at that folder for the object's
 * lifetime. The path-to-colour list built in the constructor answers both directions: colourOf
 * maps a path to its colour, and fileShownBy maps a probed pixel back to a path. The override is
 * set only after every file has been written, and the destructor clears it. skinFiles and
 * skinFilesWithout build the file lists, taking their sizes from the image inventory.
 */
#include "SolidColourResources.h"

#include "engine/files/ResourceFiles.h"
#include "tools/ImageInventory.h"

#include <gtest/gtest.h>

namespace
{
    // Well apart from each other, from black, white and the skin's own greys.
    juce::Colour colourForIndex (int index)
    {
        // Successive indices step the hue by a fixed fraction and alternate the brightness: index
        // 1 gives hue 0.618034 at brightness 0.6, and index 2 gives 1.236068 mod 1 = 0.236068 at
        // brightness 0.95.
        const auto hue = std::fmod ((float) index * 0.618034f, 1.0f);
        const auto brightness = index % 2 == 0 ? 0.95f : 0.6f;
        return juce::Colour::fromHSV (hue, 0.9f, brightness, 1.0f);
    }

    // Only red, green and blue are compared, each within 6 levels; alpha is ignored here and
    // checked separately in fileShownBy.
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
        // The colour depends only on how many files came before this one, so the same list in the
        // same order always yields the same colours.
        const auto colour = colourForIndex ((int) colours.size());

        // A clash with an earlier colour fails the test but does not stop the loop, so every file
        // is still written.
        for (const auto& other : colours)
            EXPECT_FALSE (isClose (colour, other.second)) << file.path << " looks like " << other.first;

        colours.emplace_back (file.path, colour);

        // The image is created without clearing, which is why the next line fills the whole
        // bounds.
        juce::Image image (juce::Image::ARGB, file.width, file.height, false);
        image.clear (image.getBounds(), colour);

        const auto target = folder.getFolder().getChildFile (file.path);
        // Subfolders such as Resources/combobox must exist before the stream can open the file.
        target.getParentDirectory().createDirectory();

        juce::FileOutputStream out (target);
        // A file that fails to open or write fails the test, and the loop goes on with the next
        // file.
        EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << file.path;
    }

    setResourceRootOverride (folder.getFolder());
}

SolidColourResources::~SolidColourResources()
{
    // The destructor body runs before the members are destroyed, so the root is reset before
    // TemporaryFolder deletes the folder.
    setResourceRootOverride ({});
}

juce::Colour SolidColourResources::colourOf (const juce::String& path) const
{
    // A linear search; with duplicate paths, the first entry wins.
    for (const auto& [name, colour] : colours)
        if (name == path)
            return colour;

    // An unlisted path fails the test, and the caller gets a default-constructed colour.
    ADD_FAILURE() << "not in the fixture: " << path;
    return {};
}

juce::String SolidColourResources::fileShownBy (juce::Colour pixel) const
{
    // Translucent pixels, such as blended edges, match no file.
    if (pixel.getAlpha() < 250)
        return {};

    // Returns the first listed colour within tolerance.
    for (const auto& [name, colour] : colours)
        if (isClose (pixel, colour))
            return name;

    return {};
}

std::vector<SolidColourResources::File> SolidColourResources::skinFiles()
{
    // The pictures the look-and-feel draws; their sizes are the generator's.
    static constexpr const char* paths[] = {
        "./Resources/combobox/comboboxNormal.png",
        "./Resources/combobox/comboboxHover.png",
        "./Resources/combobox/comboboxActiveTop.png",
        "./Resources/combobox/comboboxActiveBottom.png",
        "./Resources/combobox/comboboxActiveTopItem.png",
        "./Resources/combobox/comboboxActiveTopSelectedItem.png",
        "./Resources/combobox/comboboxActiveMidItem.png",
        "./Resources/combobox/comboboxActiveMidSelectedItem.png",
        "./Resources/combobox/comboboxActiveBottomItem.png",
        "./Resources/combobox/comboboxActiveBottomSelectedItem.png",
        "./Resources/tooltip/tooltipArrow.png",
        "./Resources/tooltip/tooltipCornerNW.png",
        "./Resources/tooltip/tooltipCornerNE.png",
        "./Resources/tooltip/tooltipCornerSW.png",
        "./Resources/tooltip/tooltipCornerSE.png",
        "./Resources/scrollbar/scrollbarHorizontalPathLeft.png",
        "./Resources/scrollbar/scrollbarHorizontalPathMid.png",
        "./Resources/scrollbar/scrollbarHorizontalPathRight.png",
        "./Resources/scrollbar/scrollbarHorizontalSelectorLeft.png",
        "./Resources/scrollbar/scrollbarHorizontalSelectorMid.png",
        "./Resources/scrollbar/scrollbarHorizontalSelectorRight.png",
        "./Resources/scrollbar/scrollbarVerticalPathTop.png",
        "./Resources/scrollbar/scrollbarVerticalPathMid.png",
        "./Resources/scrollbar/scrollbarVerticalPathBottom.png",
        "./Resources/scrollbar/scrollbarVerticalSelectorTop.png",
        "./Resources/scrollbar/scrollbarVerticalSelectorMid.png",
        "./Resources/scrollbar/scrollbarVerticalSelectorBottom.png",
        "./Resources/progressBar/progressBarEmpty.png",
        "./Resources/progressBar/progressBarFilled.png",
        "./Resources/popUp/popUpBase.png",
        "./Resources/button/buttonNormal.png",
        "./Resources/button/buttonHover.png",
        "./Resources/abSwitch/abSwitchANormal.png",
        "./Resources/abSwitch/abSwitchAHover.png",
        "./Resources/abSwitch/abSwitchBNormal.png",
        "./Resources/abSwitch/abSwitchBHover.png",
        "./Resources/abSwitch/abSwitchDisabled.png",
        "./Resources/mainKnob/main knob dot off.png",
        "./Resources/mainKnob/main knob dot on.png",
    };

    std::vector<File> files;

    for (const auto* path : paths)
    {
        const auto* image = findInventoryImage (path);

        // A path missing from the inventory fails the test and is skipped, so the returned list
        // can be shorter than the table.
        if (image == nullptr)
        {
            ADD_FAILURE() << "not in the image inventory: " << path;
            continue;
        }

        files.push_back ({ path, image->width, image->height });
    }

    return files;
}

std::vector<SolidColourResources::File> SolidColourResources::skinFilesWithout (const juce::StringArray& paths)
{
    auto files = skinFiles();
    // Uses erase-remove with exact path matching; paths that are not in the list are ignored.
    files.erase (std::remove_if (files.begin(), files.end(), [&] (const File& f) { return paths.contains (f.path); }),
                 files.end());
    return files;
}
