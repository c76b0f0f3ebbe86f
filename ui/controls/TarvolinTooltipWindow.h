#pragma once

#include "TooltipTiming.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/**
    Shows the tooltip of the component under the mouse in a small window
    centred below that component, after the mouse has rested for a second.
    Its size and drawing are the look-and-feel's, whose tip has an arrow at the
    top centre pointing at the component.

    The main component creates one as its own hidden child. A component in
    another top-level window (a dialog in front of the main window) gets its
    tip as a temporary desktop window, since a child of the main component
    would lie behind the dialog. Without a parent every tip is such a window.

    Message thread only; the timing rules are TooltipTiming's.
*/
class TarvolinTooltipWindow : public juce::Component,
                              private juce::Timer
{
public:
    static constexpr int timerInterval = 123;

    explicit TarvolinTooltipWindow (juce::Component* parent = nullptr);
    ~TarvolinTooltipWindow() override;

    /** Replaces the foreground test (the process has the focus), which is
        never true under a bare X server. */
    void setForegroundCheck (std::function<bool()> isForeground);

    const juce::String& getTipShowing() const noexcept      { return timing.getTipShowing(); }

    void mouseEnter (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    void showTip (const juce::String& tip, juce::Component* component, juce::Point<float> mousePosition);
    void hideTip();
    juce::Rectangle<int> getTipSize (const juce::String& tip);

    juce::Component::SafePointer<juce::Component> parent;
    TooltipTiming timing;
    std::function<bool()> isForeground;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvolinTooltipWindow)
};
