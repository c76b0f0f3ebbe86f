/*
 * Computes the numbers the image knob and image sliders draw with. getImagePrefix and getImagePath
 * choose one file per layer from the dot count and the knob kind; getKnobFraction and
 * getSliderFraction reduce a value to a fraction; getKnobAngle, getDotOpacity, getDotRing and
 * getDotTransform turn that fraction into layer rotation and lit ring dots. The slider layouts
 * place the path, fill and thumb rectangles from the component size and the image sizes. Zero
 * divisors and non-finite results give 0 or an empty optional instead of a NaN.
 */
#include "KnobGeometry.h"

#include <cmath>

namespace KnobGeometry
{
namespace
{
    constexpr float startAngle = 3.9269876f;  // 1.25 pi
    constexpr float sweepAngle = 4.7123852f;  // 1.5 pi
    constexpr float firstDotAngle = 4.7123852f;
    const char* const mainSetPrefix = "./Resources/mainKnob/main knob ";

    const char* getRoleName (KnobImageRole role)
    {
        switch (role)
        {
            case KnobImageRole::base:                return "base";
            case KnobImageRole::baseDisabled:        return "base disabled";
            case KnobImageRole::midGradient:         return "mid gradient";
            case KnobImageRole::topLightDetail:      return "top light detail";
            case KnobImageRole::topShadow:           return "top shadow";
            case KnobImageRole::topGradient:         return "top gradient";
            case KnobImageRole::topGradientDisabled: return "top gradient disabled";
            case KnobImageRole::topLight:            return "top light";
            case KnobImageRole::dotOn:               return "dot on";
        }

        return "";
    }
}

// The first matching threshold wins: 25 dots on a focus knob take the focus set and a non-focus
// knob the fine set, and below 10 dots there is no set, so getImagePath returns an empty path for
// every role.
juce::String getImagePrefix (float numDots, bool isFocusKnob)
{
    if (numDots >= 30.0f && isFocusKnob)    return mainSetPrefix;
    if (numDots >= 20.0f && isFocusKnob)    return "./Resources/plugin/focus/focus knob ";
    if (numDots >= 20.0f)                   return "./Resources/fineKnob/fine knob ";
    if (numDots >= 10.0f)                   return "./Resources/plugin/fine/fine knob ";
    return {};
}

juce::String getImagePath (const juce::String& prefix, KnobImageRole role)
{
    if (prefix.isEmpty())
        return {};

    // Comparing with mainSetPrefix sends every other set to its plain base file for the disabled
    // role.
    if (role == KnobImageRole::baseDisabled && prefix != mainSetPrefix)
        role = KnobImageRole::base;

    return prefix + getRoleName (role) + ".png";
}

float getKnobFraction (double value, double maximum)
{
    const auto max = (float) maximum;

    // Only an exact zero is caught here; a tiny maximum can still give infinity, which isfinite
    // turns into 0.
    if (max == 0.0f)
        return 0.0f;

    const auto fraction = (float) value / max;
    return std::isfinite (fraction) ? fraction : 0.0f;
}

double getSliderFraction (double value, double minimum, double maximum)
{
    if (maximum == minimum)
        return 0.0;

    const auto fraction = (value - minimum) / (maximum - minimum);
    return std::isfinite (fraction) ? fraction : 0.0;
}

float getKnobAngle (float fraction)
{
    // Fraction 0.5 gives 1.25 pi + 0.75 pi = 2 pi; fractions outside 0..1 are not clamped, so the
    // angle can leave the sweep.
    return startAngle + sweepAngle * fraction;
}

std::optional<float> getDotOpacity (int dotIndex, float numDots, float fraction)
{
    const auto index = (float) dotIndex;

    // With 30 dots at fraction 0.5, dot 14 falls to the boundary case with (0.5 - 14/30) * 30 = 1,
    // dot 15 gets opacity 0 rather than nothing, and dot 16 (16/30 > 0.5) returns nothing.
    if (fraction > (index + 1.0f) / numDots)
        return 1.0f;

    // Rounding can put the boundary dot a hair above 1, which the colour code refuses.
    if (fraction >= index / numDots)
        return juce::jmin (1.0f, std::abs (fraction - index / numDots) * numDots);

    return std::nullopt;
}

DotRing getDotRing (float numDots, bool isFocusKnob)
{
    // Rings of 30 or more dots ignore isFocusKnob; only the 20-dot focus ring has a final shift.
    if (numDots >= 30.0f)
        return { 4.886f, -0.02f, { 128.0f, 128.0f }, { 62.0f, 64.0f }, {} };

    if (numDots >= 20.0f && ! isFocusKnob)
        return { 4.8f, 0.06f, { 88.0f, 88.0f }, { 40.0f, 41.0f }, {} };

    if (numDots >= 20.0f)
        return { 4.804f, 0.06f, { 96.4f, 96.0f }, { 44.0f, 44.0f }, { -9.0f, -7.0f } };

    return { 4.72f, 0.15f, { 57.0f, 57.0f }, { 20.0f, 20.0f }, {} };
}

juce::AffineTransform getDotTransform (const DotRing& ring, int dotIndex, float numDots, float scaleX, float scaleY)
{
    // The rotation about the pivot comes before scaling, and finalShift after it, so finalShift is
    // in component pixels and is not scaled.
    const auto angle = firstDotAngle + (float) dotIndex * ring.step / numDots + ring.offset;

    return juce::AffineTransform::rotation (angle, ring.pivot.x, ring.pivot.y)
             .translated (ring.translation)
             .scaled (scaleX, scaleY)
             .translated (ring.finalShift);
}

std::optional<HorizontalSliderLayout> getHorizontalSliderLayout (int width, int height,
                                                                 juce::Rectangle<int> pathImage,
                                                                 juce::Rectangle<int> thumbImage,
                                                                 double fraction)
{
    const auto pw = pathImage.getWidth(), ph = pathImage.getHeight();
    const auto kw = thumbImage.getWidth(), kh = thumbImage.getHeight();

    if (pw <= 0)
        return std::nullopt;

    const auto scale = width / (double) pw;
    const auto thumbScale = juce::jmax (scale, 0.7);
    const auto pathY = juce::roundToInt ((height - ph) * 0.5);

    HorizontalSliderLayout layout;
    layout.path = { 0, pathY, width, ph };
    // fill and fillSource cut at the same point in screen and image pixels: path 200, thumb 20,
    // width 400 (scale 2) at fraction 0.5 gives a fill 200 wide drawn from a source 100 wide.
    layout.fill = { 0, pathY, juce::roundToInt (fraction * scale * (pw - kw) + kw * scale * 0.5), ph };
    layout.fillSource = { 0, 0, juce::roundToInt ((pw - kw) * fraction + kw * 0.5), ph };
    layout.thumb = { juce::roundToInt ((pw - 24) * fraction * scale - kw * thumbScale * 0.5 + scale * 11.0),
                     juce::roundToInt ((height * 9 / 10.0 - kh * thumbScale) * 0.5),
                     juce::roundToInt (kw * thumbScale),
                     juce::roundToInt (kh * thumbScale) };
    return layout;
}

std::optional<VerticalSliderLayout> getVerticalSliderLayout (int width, int height,
                                                             juce::Rectangle<int> pathImage,
                                                             juce::Rectangle<int> thumbImage,
                                                             double fraction)
{
    const auto pw = pathImage.getWidth(), ph = pathImage.getHeight();
    const auto kw = thumbImage.getWidth(), kh = thumbImage.getHeight();

    if (ph <= 0)
        return std::nullopt;

    const auto scale = height / (double) ph;

    VerticalSliderLayout layout;
    layout.path = { juce::roundToInt ((width - pw) * 0.5), 0, pw, height };
    // Fraction 1 puts the thumb at the top (y 0) and fraction 0 at (ph - kh) * scale; the path
    // keeps its image width while the thumb scales with the height.
    layout.thumb = { juce::roundToInt ((width - kw * scale) * 0.5),
                     juce::roundToInt ((1.0 - fraction) * (ph - kh) * scale),
                     juce::roundToInt (kw * scale),
                     juce::roundToInt (kh * scale) };
    return layout;
}

juce::String getPercentText (double value, double maximum)
{
    // Value 50 of maximum 200 gives 25%; negative values read 0% and values over the maximum 100%.
    auto percent = maximum != 0.0 ? value * 100.0 / maximum : 0.0;

    if (! std::isfinite (percent))
        percent = 0.0;

    return juce::String ((int) juce::jlimit (0.0, 100.0, std::round (percent))) + "%";
}
}
