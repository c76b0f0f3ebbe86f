#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws a horizontally stretchable bitmap into (0, y, width, height): the
    left leftCap pixels and the right rightCap pixels of the image keep their
    width (scaled to the height only), the part between them is stretched in
    both directions. Callers that need another x translate the context first.

    A slice whose source or destination width is not positive is left out, so
    a destination narrower than both caps shows the two caps overlapping and
    no middle, an image narrower than both caps shows no middle, and an empty
    image draws nothing.

    Threads: whichever thread owns the Graphics context.
*/
void drawThreeSliceImage (juce::Graphics& g, const juce::Image& image,
                          int y, int width, int height, int leftCap, int rightCap);
