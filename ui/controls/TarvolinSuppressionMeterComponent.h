#pragma once

#include "SuppressionMeterState.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The vertical LED meter of the main window: a numeric peak read-out in dB,
    a header and 41 LEDs that light from the top down as the playing group
    removes more. The peak is held for 90 updates; a click on the read-out
    clears it.

    The main component owns it and feeds it from its 33 ms timer.
    Message thread only.
*/
class TarvolinSuppressionMeterComponent : public juce::Component
{
public:
    TarvolinSuppressionMeterComponent();
    ~TarvolinSuppressionMeterComponent() override;

    /** One update: level is the group's meter value (0..1), mapped onto
        |rangeHigh - rangeLow| dB; reset darkens the meter. */
    void setLevels (float level, float rangeHigh, float rangeLow, bool reset);

    const SuppressionMeterState& getState() const noexcept    { return state; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    SuppressionMeterState state;
    juce::Image meterBase, readOutBase, readOutGlow, ledOn, headerOn, ledOff, headerOff;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvolinSuppressionMeterComponent)
};
