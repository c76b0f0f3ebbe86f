/*
 * Supplies image fixtures for control tests. writePng saves a picture filled with one colour.
 * ResourceRoot points the resource root at a temporary folder for its lifetime, and
 * GeneratedResources points it at the build folder; both clear the override when destroyed. paint
 * and distance let a test take a snapshot of a component and compare colours within a tolerance.
 */
#include "TestImages.h"

#include "engine/files/ResourceFiles.h"

namespace TestImages
{
bool writePng (const juce::File& file, int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);

    // The parent folder is created so that nested "./Resources/..." paths can be written into a
    // new temporary folder.
    file.getParentDirectory().createDirectory();
    // The file is removed first because the output stream would otherwise append to it.
    file.deleteFile();
    juce::FileOutputStream out (file);

    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

ResourceRoot::ResourceRoot()
{
    setResourceRootOverride (temp.getFolder());
}

ResourceRoot::~ResourceRoot()
{
    setResourceRootOverride ({});
}

void ResourceRoot::add (const juce::String& relativePath, int width, int height, juce::Colour colour)
{
    jassert (relativePath.startsWith ("./Resources/"));
    // The relative path is joined to the temporary folder, so every added image lands inside the
    // folder that acts as the resource root.
    const auto written = writePng (temp.getFolder().getChildFile (relativePath), width, height, colour);
    // jassertquiet keeps "written" counted as used in builds where assertions compile to nothing.
    jassertquiet (written);
}

GeneratedResources::GeneratedResources()
{
    setResourceRootOverride (juce::File (TARVOLIN_BUILD_DIR));
}

GeneratedResources::~GeneratedResources()
{
    setResourceRootOverride ({});
}

juce::Image paint (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

int distance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()), std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()), std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
}
}
