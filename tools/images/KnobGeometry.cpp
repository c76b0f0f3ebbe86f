/*
 * Places a knob set's dots and turn on a circle. Each dot image is rotated about a pivot in its
 * own pixels and then moved by offset and shift. So the pivot's final place is the ring's centre,
 * and its distance from the dot image's centre is the ring's radius. The four sets sit in one
 * static table built on first use.
 */
#include "tools/images/KnobGeometry.h"

namespace
{
    constexpr float ringStartAngle = 4.7123852f;
    constexpr float turnAtZero = 3.9269876f;
    constexpr float turnRange = 4.7123852f;
}

juce::Point<float> KnobGeometry::getDotCentre (float angle) const noexcept
{
    const auto half = (float) dotSize * 0.5f;
    return juce::Point<float> (half, half).transformedBy (juce::AffineTransform::rotation (angle, pivot.x, pivot.y)
                                                             .translated (offset)
                                                             .translated (shift));
}

float KnobGeometry::getDotAngle (int index, int dotCount) const noexcept
{
    // Dots are step/dotCount apart, so the last one stops a spacing short of the full span. For
    // the main set, dot 0 lies at ringStartAngle − 0.02.
    return ringStartAngle + (float) index * step / (float) dotCount + angleOffset;
}

juce::Point<float> KnobGeometry::getRingCentre() const noexcept
{
    return pivot + offset + shift;
}

float KnobGeometry::getRingRadius() const noexcept
{
    // At angle 0 nothing turns, so this is the dot centre's distance from the pivot; for the main
    // set that is (12,12) to (128,128), about 164 pixels.
    return getRingCentre().getDistanceFrom (getDotCentre (0.0f));
}

float KnobGeometry::getKnobAngle (float value) noexcept
{
    return turnAtZero + turnRange * value;
}

int KnobGeometry::getDrawnDotCount() const noexcept
{
    // For a set with no control, a wide span gets 25 dots and a narrow one 15: the focus set
    // (4.804) draws 25, the plugin fine set (4.72) draws 15.
    return numDots > 0 ? numDots : (step > 4.75f ? 25 : 15);
}

const std::vector<KnobGeometry>& getKnobGeometries()
{
    static const std::vector<KnobGeometry> geometries {
        { "./Resources/mainKnob/main knob ",        380, 384, 24, { 128.0f, 128.0f }, { 62.0f, 64.0f }, {},               39, 4.886f, -0.02f },
        { "./Resources/fineKnob/fine knob ",        256, 258, 16, { 88.0f, 88.0f },   { 40.0f, 41.0f }, {},               23, 4.8f,    0.06f },
        { "./Resources/plugin/focus/focus knob ",   263, 266, 24, { 96.4f, 96.0f },   { 44.0f, 44.0f }, { -9.0f, -7.0f }, 0,  4.804f,  0.06f },
        { "./Resources/plugin/fine/fine knob ",     154, 154, 18, { 57.0f, 57.0f },   { 20.0f, 20.0f }, {},               0,  4.72f,   0.15f }
    };
    return geometries;
}
