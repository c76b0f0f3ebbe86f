#pragma once

#include <juce_core/juce_core.h>

/**
    What the suppression meter shows: how many LEDs are lit, the held peak in
    dB and whether the last update was a reset. Each update or click on the
    read-out replaces it.

    A plain value: the meter component owns one and paints from it.
*/
struct SuppressionMeterState
{
    static constexpr int numLeds = 41;
    static constexpr int holdUpdates = 90;

    /** One update from the owner's timer. The level (0..1) is mapped onto
        |rangeHigh - rangeLow| dB; a larger candidate takes the peak at once,
        and after holdUpdates updates any candidate does. A level that is not
        finite counts as 0, and levels are limited to 0..1. */
    void update (float level, float rangeHigh, float rangeLow, bool reset);

    /** A click on the read-out: the display goes dark until the next
        positive peak. */
    void clearFromReadOutClick();

    /** "--" while there is no peak or after a reset, else the peak in whole
        dB followed by "dB". */
    juce::String getReadOutText() const;

    int litLeds = 0;
    float peakValue = 0.0f;
    int holdCount = 0;
    bool resetShown = false;
};

/** The LED pitch of a meter of this height below a top of this height. */
int getSuppressionMeterLedStep (int height, int top);
