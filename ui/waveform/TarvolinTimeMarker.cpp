/*
 * A click-through component that fills its bounds with near-opaque white.
 */
#include "TarvolinTimeMarker.h"

TarvolinTimeMarker::TarvolinTimeMarker()
{
    setInterceptsMouseClicks (false, false);
}

void TarvolinTimeMarker::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white.withAlpha (0.9f));
}
