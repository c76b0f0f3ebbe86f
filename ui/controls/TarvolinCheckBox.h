#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A toggle button drawn as a dot with an optional caption to its right: the
    dark dot when off, the lit dot when on, and under the mouse an unticked box
    previews the lit dot at 20 per cent. Used by the problem warnings and the
    import-from-group rows.

    Owner: its parent component. Threads: message thread only.
*/
class TarvolinCheckBox : public juce::ToggleButton
{
public:
    explicit TarvolinCheckBox (const juce::String& caption = {});

    void paint (juce::Graphics& g) override;

private:
    juce::Image offImage, onImage, hoverOffImage, hoverOnImage;
    juce::String caption;

    JUCE_DECLARE_NON_COPYABLE (TarvolinCheckBox)
};
