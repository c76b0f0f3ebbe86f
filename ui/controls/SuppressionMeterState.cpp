/*
 * Turns each meter update into a lit LED count, a held dB peak and the read-out text. The
 * component copies this value before each update and compares the two afterwards to decide whether
 * to repaint.
 */
#include "SuppressionMeterState.h"

#include <cmath>

void SuppressionMeterState::update (float level, float rangeHigh, float rangeLow, bool reset)
{
    // The group's meter value is a NaN when both of its windows are silent.
    if (! std::isfinite (level))
        level = 0.0f;

    level = juce::jlimit (0.0f, 1.0f, level);

    // The candidate is the level's share of the dB range in either direction; for example,
    // rangeHigh 0, rangeLow -30 and level 0.5 give 15 dB.
    const auto candidate = (float) std::abs ((double) (rangeHigh - rangeLow)) * level;

    // A new peak is held through the next 89 updates; on the 90th, holdCount equals holdUpdates
    // and any candidate, even a lower one, replaces it.
    if (holdCount == holdUpdates || candidate > peakValue)
    {
        peakValue = candidate;
        holdCount = 0;
    }

    // The reset runs after the peak check, so it overrides whatever that check just set; holdCount
    // then ends at 1, as it does after a new peak.
    if (reset)
    {
        litLeds = 0;
        peakValue = 0.0f;
        holdCount = 0;
    }
    else
    {
        // The cast truncates: level 0.5 gives 20 of 41 LEDs, and only level 1 lights all 41.
        litLeds = (int) ((float) numLeds * level);
    }

    ++holdCount;
    resetShown = reset;
}

void SuppressionMeterState::clearFromReadOutClick()
{
    litLeds = 0;
    peakValue = 0.0f;
    holdCount = 1;
    resetShown = true;
}

juce::String SuppressionMeterState::getReadOutText() const
{
    if (peakValue <= 0.0f || resetShown)
        return "--";

    return juce::String ((int) std::round (peakValue)) + "dB";
}

int getSuppressionMeterLedStep (int height, int top)
{
    // For example, a height of 500 below a top of 90 gives 410 / 41 = 10 pixels per LED.
    return juce::roundToInt ((double) (height - top) / SuppressionMeterState::numLeds);
}
