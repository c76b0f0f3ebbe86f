/*
 * Cuts an image into left-cap, middle and right-cap columns and scales each into its place along
 * one row of the destination.
 */
#include "ThreeSliceImage.h"

namespace
{
    void drawSlice (juce::Graphics& g, const juce::Image& image,
                    int destX, int destY, int destWidth, int destHeight,
                    int sourceX, int sourceWidth)
    {
        // The framework would divide by the source width; an empty slice is simply not there.
        if (destWidth <= 0 || sourceWidth <= 0)
            return;

        g.drawImage (image, destX, destY, destWidth, destHeight, sourceX, 0, sourceWidth, image.getHeight());
    }
}

void drawThreeSliceImage (juce::Graphics& g, const juce::Image& image,
                          int y, int width, int height, int leftCap, int rightCap)
{
    // A zero image height would leave every source rectangle empty.
    if (! image.isValid() || height <= 0 || image.getHeight() <= 0)
        return;

    const int imageWidth = image.getWidth();

    drawSlice (g, image, 0, y, leftCap, height, 0, leftCap);
    // For a 30-px-wide image with 10-px caps drawn 100 wide, source columns 10–19 stretch to 80 px
    // at x = 10, and the right cap lands at x = 90.
    drawSlice (g, image, leftCap, y, width - leftCap - rightCap, height, leftCap, imageWidth - leftCap - rightCap);
    drawSlice (g, image, width - rightCap, y, rightCap, height, imageWidth - rightCap, rightCap);
}
