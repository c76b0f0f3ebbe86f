#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    An invisible button with a pointing-hand cursor, laid over a part of an
    image to make it clickable. It draws nothing, even while pressed; clicks
    reach its listeners as with any button.

    Owner: its parent component. Threads: message thread only.
*/
class TransparentButton : public juce::TextButton
{
public:
    TransparentButton();

    void paintButton (juce::Graphics&, bool, bool) override {}

private:
    JUCE_DECLARE_NON_COPYABLE (TransparentButton)
};
