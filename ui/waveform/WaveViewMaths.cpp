/*
 * Stateless conversions between samples, seconds and pixels for a view given as an offset and a
 * span, both fractions of a length. They also handle the drawing arithmetic: stretching a track's
 * overview to a group's length, picking which overview points fall inside a repainted column
 * range, and sizing one point's bar. Guards on rate, width and length return 0 or an empty result
 * instead of dividing by zero.
 */
#include "WaveViewMaths.h"

#include <cmath>

namespace WaveViewMaths
{
namespace
{
    struct Seconds
    {
        double start, end;
    };

    // The time span the view shows: 441000 samples at 44100 Hz with offset 0.25 and span 0.5 give
    // 2.5 s to 7.5 s.
    Seconds getVisibleSeconds (juce::int64 length, double sampleRate, View view)
    {
        const auto total = (double) length;
        return { total * view.offset / sampleRate, (total * view.span + total * view.offset) / sampleRate };
    }

    // Keeps NaN or infinite overview values from producing unbounded bars or peaks.
    float finiteOrZero (float value)
    {
        return std::isfinite (value) ? value : 0.0f;
    }

    float limit (float value, float lowest, float highest)
    {
        return juce::jmin (juce::jmax (value, lowest), highest);
    }
}

int sampleToX (juce::int64 sample, juce::int64 totalLength, View view, int width)
{
    const auto total = (double) totalLength;
    const auto s0 = (juce::int64) (total * view.offset);
    const auto s1 = (juce::int64) (total * (view.span + view.offset));

    if (s1 <= s0)
        return 0;

    return juce::roundToInt ((double) (sample - s0) / (double) (s1 - s0) * width);
}

// A rate that is not positive (or is NaN) gives 0, and a width of 0 gives the view's start.
float xToSeconds (int x, juce::int64 length, double sampleRate, View view, int width)
{
    if (! (sampleRate > 0.0))
        return 0.0f;

    const auto visible = getVisibleSeconds (length, sampleRate, view);

    if (width <= 0)
        return (float) visible.start;

    return (float) (visible.start + x / (double) width * (visible.end - visible.start));
}

juce::int64 xToSample (int x, juce::int64 length, double sampleRate, View view, int width)
{
    // The conversion truncates toward zero, so a sample is never past the time the pixel stands
    // for.
    return (juce::int64) ((double) xToSeconds (x, length, sampleRate, view, width) * sampleRate);
}

int secondsToX (double seconds, juce::int64 length, double sampleRate, View view, int width)
{
    if (! (sampleRate > 0.0))
        return 0;

    const auto visible = getVisibleSeconds (length, sampleRate, view);

    // An empty or inverted view maps everything to 0.
    if (! (visible.end > visible.start))
        return 0;

    return juce::roundToInt ((seconds - visible.start) / (visible.end - visible.start) * width);
}

void mapOverview (const float* source, juce::int64 trackLength, juce::int64 groupLength, float* target)
{
    // Points that no source point reaches stay 0 and draw as silence.
    std::fill (target, target + numOverviewPoints, 0.0f);

    if (source == nullptr || groupLength <= 0)
        return;

    // Each written point keeps the signed value of largest magnitude since the last write. With
    // ratio 0.5 (a track half the group's length), writes happen at i = 2, 4, …, each covering
    // about two source points, so the track fills about the first half of the target.
    const auto ratio = (double) trackLength / (double) groupLength;
    juce::int64 k = 1;
    float value = 0.0f;
    int written = 0;

    // A track longer than the group (one at another sample rate, which the
    // group's length leaves out) would write past the end.
    for (int i = 0; i < numOverviewPoints && written < numOverviewPoints; ++i)
    {
        const auto point = finiteOrZero (source[i]);

        if (std::abs (point) > std::abs (value))
            value = point;

        if ((double) k <= i * ratio)
        {
            target[written++] = value;
            ++k;
            value = 0.0f;
        }
    }
}

// Example: 1000 points with offset 0.1 and span 0.5 give points 100 to 600, clamped to the last
// index.
juce::Range<double> getVisiblePoints (int numPoints, View view)
{
    const auto lastIndex = (double) juce::jmax (0, numPoints - 1);
    const auto first = juce::jlimit (0.0, lastIndex, numPoints * view.offset);
    const auto last = juce::jlimit (0.0, lastIndex, numPoints * view.span + first);
    return { first, juce::jmax (first, last) };
}

// The clip's pixels become step indices with a one-pixel margin each side and one extra step, so
// bars at the clip's edges are still drawn. For example, 500 points over 1000 pixels with the clip
// at 200 to 202 give steps 99 to 103.
juce::Range<int> getStepsInColumns (juce::Range<double> visiblePoints, int width, int clipLeft, int clipRight)
{
    const auto length = visiblePoints.getLength();

    if (! (length > 0.0) || width <= 0)
        return {};

    const auto numSteps = (int) std::ceil (length);
    const auto perPixel = length / width;
    const auto firstStep = juce::jlimit (0, numSteps, (int) std::floor ((clipLeft - 1) * perPixel));
    const auto endStep = juce::jlimit (firstStep, numSteps, (int) std::ceil ((clipRight + 1) * perPixel) + 1);
    return { firstStep, endStep };
}

int getStepX (int step, juce::Range<double> visiblePoints, int width)
{
    // Step 99 of 500 points at width 1000 lands at x 198.
    return juce::roundToInt (step / visiblePoints.getLength() * width);
}

std::optional<juce::Rectangle<float>> getPointBar (int x, float pointValue, double scale, int height)
{
    // A zero, negative or non-finite scale falls back to 1.
    if (! (scale > 0.0) || ! std::isfinite (scale))
        scale = 1.0;

    const auto half = (float) height * 0.5f;
    const auto extent = half * std::abs (finiteOrZero (pointValue)) / (float) scale;
    // The bar is centred on mid height and always reaches at least one pixel each side of it, so
    // silence still draws a thin line. At height 100 with value 0.5 and scale 1, it runs from 24.9
    // to 75.1; a value of 2 is clamped to the full height.
    const auto bottom = limit (extent + half + 0.1f, half + 1.0f, (float) height);
    const auto top = limit (half - extent - 0.1f, 0.0f, half - 1.0f);

    if (! (bottom > top))
        return std::nullopt;

    return juce::Rectangle<float> ((float) x, top, 1.0f, bottom - top);
}

// The anchor is the fraction of the view that stays in place on screen; without one, the view
// keeps its centre (0.5).
double getZoomedOffset (double offset, double oldSpan, double newSpan, std::optional<double> anchor)
{
    auto newOffset = anchor.has_value() ? offset - *anchor * (newSpan - oldSpan)
                                        : offset - (newSpan - oldSpan) * 0.5;

    if (newSpan + newOffset > 1.0)
        newOffset = 1.0 - newSpan;

    return newOffset;
}
}
