#pragma once

#include "KnobGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

class TarvolinKnobTooltip;

/**
    A slider drawn entirely with bitmaps. In knob mode it is a layered rotary
    knob whose gradient layers turn with the value and whose ring of dots
    lights up with it; otherwise it is an image slider, horizontal (optionally
    filled up to the thumb) or vertical.

    Values, ranges and notifications are the framework slider's. Two gestures
    are added: a shift-click sets the reset value, and a double-click opens the
    knob's percentage read-out for typing.

    The main component owns the instances and sets their mode right after
    construction. The read-out is borrowed and must outlive the knob.
    Message thread only.
*/
class TarvolinKnobComponent : public juce::Slider
{
public:
    /** numDots and isFocusKnob choose the knob's image set and ring; the
        read-out may be null. */
    TarvolinKnobComponent (float numDots, TarvolinKnobTooltip* readOut, bool isFocusKnob);
    ~TarvolinKnobComponent() override;

    void setKnobMode (bool shouldBeKnob)                { knobMode = shouldBeKnob; repaint(); }
    bool isKnobMode() const noexcept                    { return knobMode; }
    void enableFill()                                   { showFill = true; repaint(); }
    void setResetValue (float value) noexcept           { resetValue = value; }
    float getResetValue() const noexcept                { return resetValue; }
    void setRotaryVerticalDrag();
    void makeVerticalSlider();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    const juce::Image& getKnobImage (KnobGeometry::KnobImageRole role) const;
    void paintKnob (juce::Graphics&);
    void paintHorizontalSlider (juce::Graphics&);
    void paintVerticalSlider (juce::Graphics&);

    // The minimum of both knobs, which never get a reset value from their owner.
    float resetValue = 0.0f;
    std::array<juce::Image, KnobGeometry::numKnobImageRoles> knobImages;
    juce::Image sliderPath, sliderPathVertical, sliderThumb, sliderFill;
    bool knobMode = false, showFill = false, verticalSlider = false;
    float numDots;
    bool isFocusKnob;
    TarvolinKnobTooltip* readOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvolinKnobComponent)
};
