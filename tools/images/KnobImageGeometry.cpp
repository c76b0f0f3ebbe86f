/*
 * Computes where each knob set's dots and turning layers lie. The dot image's centre is turned
 * about pivot and then moved by offset and shift, so the pivot lands on the ring's centre and the
 * dot's centre traces the ring. getKnobImageGeometries builds the four sets once, in a static
 * table that stays in place for the rest of the run.
 */
#include "tools/images/KnobImageGeometry.h"

namespace
{
    constexpr float ringStartAngle = 4.7123852f;
    constexpr float turnAtZero = 3.9269876f;
    constexpr float turnRange = 4.7123852f;
}

juce::Point<float> KnobImageGeometry::getDotCentre (float angle) const noexcept
{
    // (half, half) is the dot image's centre; only the rotation depends on angle, so every dot
    // lies at the same distance from the moved pivot.
    const auto half = (float) dotSize * 0.5f;
    return juce::Point<float> (half, half).transformedBy (juce::AffineTransform::rotation (angle, pivot.x, pivot.y)
                                                             .translated (offset)
                                                             .translated (shift));
}

float KnobImageGeometry::getDotAngle (int index, int dotCount) const noexcept
{
    // With dotCount 39, the last dot is 38/39 of step past the start.
    return ringStartAngle + (float) index * step / (float) dotCount + angleOffset;
}

juce::Point<float> KnobImageGeometry::getRingCentre() const noexcept
{
    return pivot + offset + shift;
}

float KnobImageGeometry::getRingRadius() const noexcept
{
    return getRingCentre().getDistanceFrom (getDotCentre (0.0f));
}

float KnobImageGeometry::getKnobAngle (float value) noexcept
{
    // Value 0 gives turnAtZero and value 1 gives 8.6393728 radians; the result is not wrapped to
    // one turn.
    return turnAtZero + turnRange * value;
}

int KnobImageGeometry::getDrawnDotCount() const noexcept
{
    // A set used by a control keeps that control's count; otherwise 25 dots for a span over 4.75
    // radians and 15 for a smaller one.
    return numDots > 0 ? numDots : (step > 4.75f ? 25 : 15);
}

const std::vector<KnobImageGeometry>& getKnobImageGeometries()
{
    static const std::vector<KnobImageGeometry> geometries {
        { "./Resources/mainKnob/main knob ",        380, 384, 24, { 128.0f, 128.0f }, { 62.0f, 64.0f }, {},               39, 4.886f, -0.02f },
        { "./Resources/fineKnob/fine knob ",        256, 258, 16, { 88.0f, 88.0f },   { 40.0f, 41.0f }, {},               23, 4.8f,    0.06f },
        { "./Resources/plugin/focus/focus knob ",   263, 266, 24, { 96.4f, 96.0f },   { 44.0f, 44.0f }, { -9.0f, -7.0f }, 0,  4.804f,  0.06f },
        { "./Resources/plugin/fine/fine knob ",     154, 154, 18, { 57.0f, 57.0f },   { 20.0f, 20.0f }, {},               0,  4.72f,   0.15f }
    };
    return geometries;
}
