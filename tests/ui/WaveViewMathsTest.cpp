/*
 * Checks the pure arithmetic behind the waveform view with fixed numbers. It covers conversions
 * between pixels, samples and seconds for a View, the mapping of a track's overview points into
 * the group's overview, the visible points and the steps in given columns, a point's bar
 * rectangle, and the zoom offset. Each function is also fed zero widths, lengths, rates or
 * divisors and non-finite points, and must answer with 0, an empty range or finite values.
 */
#include "ui/waveform/WaveViewMaths.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
using namespace WaveViewMaths;

constexpr juce::int64 tenSeconds = 441000;
constexpr double rate = 44100.0;

TEST (WaveViewMaths, Conversions)
{
    // A View holds an offset and a span as fractions of the track. The default view is the whole
    // track, as sampleToX maps half the track to x 500.
    const View whole, zoomed { 0.5, 0.25 };   // zoomed: 5 s to 7.5 s

    EXPECT_EQ (sampleToX (220500, tenSeconds, whole, 1000), 500);
    // 275625 samples is 6.25 s, the middle of the 2.5 s view, so x is (6.25 - 5) / 2.5 × 1000 =
    // 500.
    EXPECT_EQ (sampleToX (275625, tenSeconds, zoomed, 1000), 500);
    // Sample 0 lies 5 s, two view widths, before the view's start, so x is -2000. Results are not
    // clamped to the width.
    EXPECT_EQ (sampleToX (0, tenSeconds, zoomed, 1000), -2000) << "left of the view";

    EXPECT_FLOAT_EQ (xToSeconds (500, tenSeconds, rate, whole, 1000), 5.0f);
    EXPECT_FLOAT_EQ (xToSeconds (500, tenSeconds, rate, zoomed, 1000), 6.25f);
    EXPECT_EQ (xToSample (500, tenSeconds, rate, whole, 1000), 220500);
    EXPECT_EQ (secondsToX (6.25, tenSeconds, rate, zoomed, 1000), 500);

    // Empty divisors: no width, no length, no rate.
    EXPECT_EQ (sampleToX (100, 0, whole, 1000), 0);
    EXPECT_EQ (sampleToX (100, tenSeconds, whole, 0), 0);
    EXPECT_EQ (sampleToX (100, tenSeconds, { 0.5, 0.0 }, 1000), 0);
    EXPECT_FLOAT_EQ (xToSeconds (500, tenSeconds, rate, zoomed, 0), 5.0f) << "the view's start";
    EXPECT_EQ (xToSeconds (500, tenSeconds, 0.0, whole, 1000), 0.0f);
    EXPECT_EQ (xToSeconds (500, tenSeconds, -1.0, whole, 1000), 0.0f);
    EXPECT_EQ (xToSample (500, tenSeconds, 0.0, whole, 1000), 0);
    EXPECT_EQ (secondsToX (3.0, 0, rate, whole, 1000), 0);
    EXPECT_EQ (secondsToX (3.0, tenSeconds, 0.0, whole, 1000), 0);
    EXPECT_EQ (secondsToX (3.0, tenSeconds, rate, whole, 0), 0);
}

// Signs alternate and magnitudes climb as i % 97 / 97. Neighbours therefore differ in sign, every
// magnitude stays below 1, and multiples of 97 are 0.
std::vector<float> makeSource()
{
    std::vector<float> source ((size_t) numOverviewPoints);

    for (int i = 0; i < numOverviewPoints; ++i)
        source[(size_t) i] = (i % 2 == 0 ? 1.0f : -1.0f) * (float) (i % 97) / 97.0f;

    return source;
}

TEST (WaveViewMaths, FullLengthTrackIsShiftedByOne)
{
    const auto source = makeSource();
    std::vector<float> target ((size_t) numOverviewPoints, 9.0f);
    mapOverview (source.data(), tenSeconds, tenSeconds, target.data());

    // source[0] is 0 and source[1] is -1/97, so the first point comes out negative.
    EXPECT_EQ (target[0], source[1]) << "the larger magnitude of the first two points, with its sign";
    EXPECT_LT (target[0], 0.0f);

    for (int j = 1; j < numOverviewPoints - 1; ++j)
        ASSERT_EQ (target[(size_t) j], source[(size_t) j + 1]) << j;

    EXPECT_EQ (target.back(), 0.0f);
}

TEST (WaveViewMaths, HalfLengthTrackFillsTheLeftHalf)
{
    const auto source = makeSource();
    std::vector<float> target ((size_t) numOverviewPoints);
    // The track is half the group's length, so each target point combines two source points. From
    // 8191 on there is no track left and the points stay 0.
    mapOverview (source.data(), tenSeconds / 2, tenSeconds, target.data());

    // Point j holds the larger magnitude of source points 2j+1 and 2j+2.
    for (int j = 1; j < 8191; ++j)
    {
        const auto first = source[(size_t) (2 * j + 1)], second = source[(size_t) (2 * j + 2)];
        ASSERT_EQ (target[(size_t) j], std::abs (second) > std::abs (first) ? second : first) << j;
    }

    for (int j = 8191; j < numOverviewPoints; ++j)
        ASSERT_EQ (target[(size_t) j], 0.0f) << j;
}

TEST (WaveViewMaths, MappingGuards)
{
    auto source = makeSource();
    source[5] = std::numeric_limits<float>::quiet_NaN();
    source[6] = std::numeric_limits<float>::infinity();
    source[7] = -std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* name;
        juce::int64 trackLength, groupLength;
    };

    const Case cases[] = {
        { "points that are not finite", tenSeconds, tenSeconds },
        { "a track longer than the group", 3 * tenSeconds, tenSeconds },
        { "a group without length", tenSeconds, 0 },
        { "a track without length", 0, tenSeconds },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> target ((size_t) numOverviewPoints, 9.0f);   // exactly the size: overruns show
        mapOverview (source.data(), c.trackLength, c.groupLength, target.data());

        // The 9 fill would also fail this check, so every point must be written, and written with
        // a finite value.
        for (auto value : target)
            ASSERT_TRUE (std::isfinite (value) && std::abs (value) <= 1.0f);
    }
}

TEST (WaveViewMaths, VisiblePointsAndColumns)
{
    // The 16384 points run from index 0 to 16383. A view of 0.5 and 0.25 covers 8192 to 12288, and
    // 0.9 plus 0.5 is 1.4 of the track, so its end is clamped to the last point.
    EXPECT_EQ (getVisiblePoints (numOverviewPoints, {}), juce::Range<double> (0.0, 16383.0));
    EXPECT_EQ (getVisiblePoints (numOverviewPoints, { 0.5, 0.25 }), juce::Range<double> (8192.0, 12288.0));
    EXPECT_EQ (getVisiblePoints (numOverviewPoints, { 0.9, 0.5 }).getEnd(), 16383.0) << "clamped to the last point";

    const juce::Range<double> visible (0.0, 16383.0);
    EXPECT_EQ (getStepsInColumns (visible, 1185, 0, 1185), juce::Range<int> (0, 16383));
    EXPECT_TRUE (getStepsInColumns (visible, 0, 0, 10).isEmpty());
    EXPECT_TRUE (getStepsInColumns ({ 5.0, 5.0 }, 1185, 0, 10).isEmpty());

    // Every step whose bar lies in a strip is among the steps for that strip.
    const auto strip = getStepsInColumns (visible, 1185, 600, 602);
    // About 13.8 points fall on each of the 1185 columns, so a two-column strip needs well under
    // 60 steps. The loop below then checks that no step is missed.
    EXPECT_LT (strip.getLength(), 60);

    for (int step = 0; step < 16383; ++step)
    {
        const auto x = getStepX (step, visible, 1185);

        if (x >= 600 && x < 602)
        {
            ASSERT_TRUE (strip.contains (step)) << step;
        }
    }
}

TEST (WaveViewMaths, PointBars)
{
    struct Case
    {
        const char* name;
        float value;
        double scale;
        juce::Rectangle<float> bar;
    };

    const Case cases[] = {
        { "silence: a two-pixel line",     0.0f,  1.0, { 7.0f, 71.0f, 1.0f, 2.0f } },
        { "half height",                   0.5f,  1.0, { 7.0f, 35.9f, 1.0f, 72.2f } },
        { "a negative point by magnitude", -0.5f, 1.0, { 7.0f, 35.9f, 1.0f, 72.2f } },
        { "normalised by a peak of 0.5",   0.5f,  0.5, { 7.0f, 0.0f, 1.0f, 144.0f } },
        { "not a number",                  std::numeric_limits<float>::quiet_NaN(), 1.0, { 7.0f, 71.0f, 1.0f, 2.0f } },
        { "a divisor of 0",                0.5f,  0.0, { 7.0f, 35.9f, 1.0f, 72.2f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Bars are centred on y 72 of the 144-pixel height; a bar 72.2 high has its top at 72 -
        // 36.1 = 35.9. NaN draws like silence, and a divisor of 0 draws like 1.
        const auto bar = getPointBar (7, c.value, c.scale, 144);
        ASSERT_TRUE (bar.has_value());
        EXPECT_FLOAT_EQ (bar->getX(), c.bar.getX());
        EXPECT_NEAR (bar->getY(), c.bar.getY(), 1.0e-4f);
        EXPECT_FLOAT_EQ (bar->getWidth(), 1.0f);
        EXPECT_NEAR (bar->getHeight(), c.bar.getHeight(), 1.0e-4f);
    }
}

TEST (WaveViewMaths, ZoomedOffset)
{
    // An anchor at 0.3 keeps its relative place: 0.3 - 0.3 × 0.5 = 0.15. Without an anchor the
    // centre stays: 0.5 - 0.25 = 0.25. From 0.8 the centre 0.9 would give 0.65, which ends at
    // 1.15, so 0.5 is used.
    EXPECT_DOUBLE_EQ (getZoomedOffset (0.0, 1.0, 0.5, 0.3), 0.15) << "the anchor keeps its place";
    EXPECT_DOUBLE_EQ (getZoomedOffset (0.0, 1.0, 0.5, std::nullopt), 0.25) << "about the centre";
    EXPECT_DOUBLE_EQ (getZoomedOffset (0.8, 0.2, 0.5, std::nullopt), 0.5) << "never past the end";
    EXPECT_DOUBLE_EQ (getZoomedOffset (0.25, 0.5, 1.0, 0.5), 0.0);
}
}
