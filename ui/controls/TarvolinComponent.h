#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A fixed panel that paints one image at its natural size from the top-left
    corner, cropped to the component; no scaling. A missing file paints
    nothing.

    Owner: its parent component. Threads: message thread only.
*/
class TarvolinComponent : public juce::Component
{
public:
    explicit TarvolinComponent (const juce::File& imageFile);

    void paint (juce::Graphics& g) override;

private:
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE (TarvolinComponent)
};
