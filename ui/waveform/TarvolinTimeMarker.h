#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The play cursor of the waveform viewer: a thin white line. The viewer owns
    it, keeps it 2 pixels wide and as high as itself, and moves it instead of
    repainting the waveform. It lets clicks through to the viewer, so a click
    on the cursor seeks or starts a range like any other.

    Message thread only.
*/
class TarvolinTimeMarker : public juce::Component
{
public:
    TarvolinTimeMarker();

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvolinTimeMarker)
};
