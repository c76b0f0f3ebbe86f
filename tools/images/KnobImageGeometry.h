#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string_view>
#include <vector>

/**
    Where the knob draws its layers and dots, for each image set. The knob
    turns its mid and top gradient about their own centre and each dot about a
    pivot in the dot image's own pixels, then moves the dot by a fixed offset;
    the layers are drawn so that both centres meet, and the base marks each
    dot's place.

    Threads: any; the values are constant.
*/
struct KnobImageGeometry
{
    std::string_view prefix;        // as in the inventory's knob sets
    int width, height;              // every layer
    int dotSize;                    // the square dot image
    juce::Point<float> pivot;       // in the dot image's pixels
    juce::Point<float> offset;      // added after turning
    juce::Point<float> shift;       // added after scaling (one set only)
    int numDots;                    // of the control that uses the set; 0 where no control does
    float step, angleOffset;        // the ring's span and start, in radians

    /** Where a dot drawn at an angle has its centre, in the layers' pixels at natural size. */
    juce::Point<float> getDotCentre (float angle) const noexcept;

    /** The angle of dot i of numDots. */
    float getDotAngle (int index, int dotCount) const noexcept;

    /** The centre of the ring, and of the turned layers. */
    juce::Point<float> getRingCentre() const noexcept;
    float getRingRadius() const noexcept;

    /** The turn of the gradient layers at a value 0..1, clockwise from their drawn position. */
    static float getKnobAngle (float value) noexcept;

    /** A dot count for drawing: the control's, or a typical one for a set that no control uses. */
    int getDrawnDotCount() const noexcept;
};

const std::vector<KnobImageGeometry>& getKnobImageGeometries();
