// Three-slice drawing: caps keep their width, the middle stretches.
#include "support/ImageProbes.h"
#include "ui/look/ThreeSliceImage.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour red (0xFFFF0000), green (0xFF00FF00), blue (0xFF0000FF), none (0x00000000);

/** Columns of red, green and blue, each `part` pixels wide, 10 high. */
juce::Image makeStrip (int part)
{
    juce::Image image (juce::Image::ARGB, 3 * part, 10, true);
    image.clear ({ 0, 0, part, 10 }, red);
    image.clear ({ part, 0, part, 10 }, green);
    image.clear ({ 2 * part, 0, part, 10 }, blue);
    return image;
}

struct Probe { int x, y; juce::Colour expected; };

struct Case
{
    const char* name;
    int part;             // width of each coloured column of the source
    int y, width, height;
    int leftCap, rightCap;
    std::vector<Probe> probes;
};

TEST (ThreeSliceImage, CapsKeepTheirWidthAndTheMiddleStretches)
{
    const Case cases[] = {
        { "wider destination", 20, 0, 100, 10, 20, 20,
          { { 0, 5, red }, { 19, 5, red }, { 25, 5, green }, { 50, 5, green }, { 75, 5, green },
            { 80, 5, blue }, { 99, 5, blue }, { 100, 5, none } } },
        { "taller destination, offset", 20, 4, 60, 20, 20, 20,
          { { 5, 3, none }, { 5, 4, red }, { 5, 23, red }, { 30, 14, green }, { 50, 23, blue }, { 50, 24, none } } },
        { "unequal caps", 20, 0, 100, 10, 10, 30,
          { { 9, 5, red }, { 15, 5, red }, { 35, 5, red }, { 45, 5, green }, { 65, 5, green },
            { 72, 5, green }, { 77, 5, green }, { 85, 5, blue } } },
        // The right cap is drawn last, over the left one; there is no middle.
        { "destination narrower than the caps", 20, 0, 30, 10, 20, 20,
          { { 0, 5, red }, { 9, 5, red }, { 10, 5, blue }, { 29, 5, blue }, { 30, 5, none } } },
        // Caps of 20 on a 30-pixel image: the middle would have a negative source width.
        { "image narrower than the caps", 10, 0, 100, 10, 20, 20,
          { { 5, 5, red }, { 15, 5, green }, { 20, 5, none }, { 50, 5, none }, { 79, 5, none },
            { 85, 5, green }, { 95, 5, blue } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto strip = makeStrip (c.part);

        const auto image = ImageProbes::render (120, 30, [&] (juce::Graphics& g)
        {
            drawThreeSliceImage (g, strip, c.y, c.width, c.height, c.leftCap, c.rightCap);
        });

        for (const auto& probe : c.probes)
            EXPECT_EQ (image.getPixelAt (probe.x, probe.y), probe.expected) << "at " << probe.x << ", " << probe.y;
    }
}

TEST (ThreeSliceImage, NothingIsDrawnFromAnEmptyImageOrIntoNoSpace)
{
    const auto strip = makeStrip (20);

    for (auto draw : std::vector<std::function<void (juce::Graphics&)>> {
             [&] (juce::Graphics& g) { drawThreeSliceImage (g, juce::Image(), 0, 100, 10, 20, 20); },
             [&] (juce::Graphics& g) { drawThreeSliceImage (g, strip, 0, 100, 0, 20, 20); },
             [&] (juce::Graphics& g) { drawThreeSliceImage (g, strip, 0, 0, 10, 0, 0); } })
    {
        EXPECT_TRUE (ImageProbes::isBlank (ImageProbes::render (120, 30, draw)));
    }
}
}
