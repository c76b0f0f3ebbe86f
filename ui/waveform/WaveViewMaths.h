#pragma once

#include <juce_graphics/juce_graphics.h>
#include <optional>

/**
    The arithmetic of the waveform viewer: conversions between samples,
    seconds and pixels for the visible part of a group, the mapping of a
    track's overview onto the group's length, the bars that draw the overview
    points, and the offset after a zoom.

    The view shows the fraction span of the group's length starting at the
    fraction offset. Every conversion answers 0 (or the view's start) where
    its divisor is empty: no width, no length, no rate.

    Plain functions: no component, no group, no display.
*/
namespace WaveViewMaths
{
    constexpr int numOverviewPoints = 16384;

    struct View
    {
        double offset = 0.0, span = 1.0;
    };

    /** The x of a sample, for a group of totalLength samples. */
    int sampleToX (juce::int64 sample, juce::int64 totalLength, View, int width);

    /** The time at x, for a group of length samples at the sample rate. */
    float xToSeconds (int x, juce::int64 length, double sampleRate, View, int width);

    /** The sample at x: the integer part of xToSeconds x the rate. */
    juce::int64 xToSample (int x, juce::int64 length, double sampleRate, View, int width);

    /** The x of a time. */
    int secondsToX (double seconds, juce::int64 length, double sampleRate, View, int width);

    /** Maps a track's overview (numOverviewPoints over the track's own length)
        onto the group's length: the target's points cover the group's length
        in steps of the overview's, each the source point of largest magnitude
        (with its sign) since the last. A track as long as the group ends one
        point early; a shorter one fills the left part; points that are not
        finite count as 0. The target is zeroed first; nothing is mapped for a
        length that is not above 0. */
    void mapOverview (const float* source, juce::int64 trackLength, juce::int64 groupLength, float* target);

    /** The overview points shown: first and last, as fractional indexes within
        0..numPoints-1. */
    juce::Range<double> getVisiblePoints (int numPoints, View);

    /** The steps k (point first + k) whose bars can touch the columns
        clipLeft..clipRight-1 of a view width pixels wide. */
    juce::Range<int> getStepsInColumns (juce::Range<double> visiblePoints, int width, int clipLeft, int clipRight);

    /** The x of step k. */
    int getStepX (int step, juce::Range<double> visiblePoints, int width);

    /** The one-pixel bar of an overview point around the centre line: at least
        a line of two pixels, growing with the point's magnitude divided by
        scale. Empty when the view is too flat for a bar. */
    std::optional<juce::Rectangle<float>> getPointBar (int x, float pointValue, double scale, int height);

    /** The offset after the span changes from oldSpan to newSpan. With an
        anchor (where the play cursor lies in the view, 0..1) that point stays
        put, else the centre does; the view never runs past the end. */
    double getZoomedOffset (double offset, double oldSpan, double newSpan, std::optional<double> anchor);
}
