/*
 * Saves a test image as a PNG in the test output folder, flattened first over opaque black so its
 * transparent pixels come out black.
 */
#include "ImageProbes.h"

#include <gtest/gtest.h>

namespace ImageProbes
{

void writePicture (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (TARVOLIN_TEST_OUTPUT_DIR);
    folder.createDirectory();

    juce::Image flattened (juce::Image::RGB, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics g (flattened);
        g.fillAll (juce::Colours::black);
        g.drawImageAt (image, 0, 0);
    }

    const auto file = folder.getChildFile (name + ".png");
    // Without this, FileOutputStream would append the new PNG to a picture left by an earlier run.
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    EXPECT_TRUE (out.openedOk() && png.writeImageToStream (flattened, out)) << file.getFullPathName();
}

}
