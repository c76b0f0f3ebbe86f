#pragma once

#include <juce_graphics/juce_graphics.h>
#include <optional>

/**
    The arithmetic of the image knob and the image sliders: which image set a
    knob loads, how far its layers turn, how bright each dot of its ring is,
    and where the sliders draw their path, fill and thumb.

    Plain functions of numbers and sizes: no component, no images, no display.
*/
namespace KnobGeometry
{
    /** The image files of one knob, in the order the knob loads them. */
    enum class KnobImageRole
    {
        base, baseDisabled, midGradient, topLightDetail, topShadow,
        topGradient, topGradientDisabled, topLight, dotOn
    };

    constexpr int numKnobImageRoles = 9;

    /** The path prefix of the knob's image set ("./Resources/mainKnob/main knob "
        and so on); empty when the knob has too few dots for any set. */
    juce::String getImagePrefix (float numDots, bool isFocusKnob);

    /** The relative path of one image of a set. Only the main set has a
        disabled base of its own; the other sets use their base for it. */
    juce::String getImagePath (const juce::String& prefix, KnobImageRole role);

    /** value / maximum in single precision; 0 when the maximum is 0 or the
        result is not finite. */
    float getKnobFraction (double value, double maximum);

    /** (value - minimum) / (maximum - minimum); 0 for an empty range or a
        result that is not finite. */
    double getSliderFraction (double value, double minimum, double maximum);

    /** Radians the turned layers are rotated by: 225 degrees at 0, a further
        270 at 1, clockwise on the screen. */
    float getKnobAngle (float fraction);

    /** How dot i of a ring of numDots is drawn at the fraction: 1 when fully
        lit, the covered part of its step when it is the boundary dot, nothing
        when dark. */
    std::optional<float> getDotOpacity (int dotIndex, float numDots, float fraction);

    /** Where the ring's dots sit: the angle between neighbours is step / N. */
    struct DotRing
    {
        float step = 0, offset = 0;
        juce::Point<float> pivot, translation, finalShift;
    };

    DotRing getDotRing (float numDots, bool isFocusKnob);

    /** The transform that puts the dot image of dot i in place on a knob
        whose base image is scaled by (scaleX, scaleY). */
    juce::AffineTransform getDotTransform (const DotRing&, int dotIndex, float numDots, float scaleX, float scaleY);

    /** The horizontal slider: the path stretched to the width, the fill cut at
        the thumb's centre, the thumb never below 0.7 of its image. */
    struct HorizontalSliderLayout
    {
        juce::Rectangle<int> path, fill, fillSource, thumb;
    };

    /** Empty when the path image is missing (width 0). */
    std::optional<HorizontalSliderLayout> getHorizontalSliderLayout (int width, int height,
                                                                     juce::Rectangle<int> pathImage,
                                                                     juce::Rectangle<int> thumbImage,
                                                                     double fraction);

    /** The vertical slider: the path stretched to the height, the thumb scaled
        with it, at the bottom at the minimum. */
    struct VerticalSliderLayout
    {
        juce::Rectangle<int> path, thumb;
    };

    /** Empty when the path image is missing (height 0). */
    std::optional<VerticalSliderLayout> getVerticalSliderLayout (int width, int height,
                                                                 juce::Rectangle<int> pathImage,
                                                                 juce::Rectangle<int> thumbImage,
                                                                 double fraction);

    /** The read-out text of a knob value: a whole percentage of the maximum,
        halves away from zero, limited to 0..100, followed by "%". */
    juce::String getPercentText (double value, double maximum);
}
