#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The small percentage label beside a knob. It shows the knob's value as a
    whole percentage whenever the knob moves and fades out over about 2.8
    seconds; double-clicking the knob or clicking the visible label opens an
    editor for a new percentage, which the owner turns into a value when the
    label's text changes.

    The main component owns it, passes it to its knob, registers it as a
    listener of that knob and calls fadeStep from its 33 ms timer. While an
    editor is open the fade stands still, so the label never hides under the
    user's typing.

    Message thread only.
*/
class TarvolinKnobTooltip : public juce::Label,
                            public juce::Slider::Listener
{
public:
    static constexpr juce::uint32 textColour = 0xFFF5F5F5;

    TarvolinKnobTooltip();
    ~TarvolinKnobTooltip() override;

    /** One step of the fade, every 33 ms: the text loses 3 of its alpha and
        the label hides once the alpha is spent. */
    void fadeStep();

    /** The alpha the next fade step starts from, and whether the fade runs. */
    juce::uint8 getTextAlpha() const noexcept           { return textAlpha; }
    void setTextAlpha (juce::uint8 alpha) noexcept      { textAlpha = alpha; }
    bool isFading() const noexcept                      { return fading; }
    void setFading (bool shouldFade) noexcept           { fading = shouldFade; }

    /** Shows the knob's value and restarts the fade. */
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override     {}
    void sliderDragEnded (juce::Slider*) override       {}

protected:
    juce::TextEditor* createEditorComponent() override;
    void editorShown (juce::TextEditor*) override;
    void textEditorFocusLost (juce::TextEditor&) override;

private:
    juce::uint8 textAlpha = 255;
    bool fading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvolinKnobTooltip)
};
