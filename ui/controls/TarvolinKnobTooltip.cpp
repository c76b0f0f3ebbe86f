/*
 * Shows a knob's value as a percentage label that fades out step by step and can be edited in
 * place. Each knob move resets it to full alpha, and the owner's timer drives fadeStep. Opening an
 * editor stops the fade; losing the editor's focus starts it again.
 */
#include "TarvolinKnobTooltip.h"

#include "KnobGeometry.h"

namespace
{
    // Alpha lost per fade step; starting from 255, the label hides after 84 steps.
    constexpr int fadeDecrement = 3;
    // Enough for "100%".
    constexpr int maximumCharacters = 4;
}

TarvolinKnobTooltip::TarvolinKnobTooltip()
    : juce::Label ({}, {})
{
    setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::Label::textColourId, juce::Colour (textColour));
    setJustificationType (juce::Justification::centred);
    // Editing starts on a single click, and losing focus keeps the typed text rather than
    // discarding it.
    setEditable (true, false, false);
}

TarvolinKnobTooltip::~TarvolinKnobTooltip() = default;

void TarvolinKnobTooltip::fadeStep()
{
    if (fading)
    {
        // Trace: 255 falls by 3 each step; at step 84 it reaches 3, is no longer above the
        // decrement, and the label hides.
        textAlpha = (juce::uint8) (textAlpha - fadeDecrement);

        if (textAlpha > fadeDecrement)
        {
            setColour (juce::Label::textColourId, juce::Colour (textColour).withAlpha (textAlpha));
            repaint();
        }
        else
        {
            setVisible (false);
            textAlpha = 0;
            fading = false;
        }
    }

    // Outside editing, the fade is switched on after every step, so a label whose editor has
    // closed resumes fading on the next tick.
    if (! isBeingEdited())
        fading = true;
}

void TarvolinKnobTooltip::sliderValueChanged (juce::Slider* slider)
{
    setVisible (true);
    setText (KnobGeometry::getPercentText (slider->getValue(), slider->getMaximum()), juce::dontSendNotification);
    textAlpha = 255;
    fading = true;
}

juce::TextEditor* TarvolinKnobTooltip::createEditorComponent()
{
    // The label takes ownership of the returned editor, styled to match its font, justification
    // and text colour.
    auto* textEditor = new juce::TextEditor ({}, 0);
    textEditor->applyFontToAllText (getLookAndFeel().getLabelFont (*this));
    textEditor->setJustification (getJustificationType());
    textEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    textEditor->setColour (juce::TextEditor::textColourId, juce::Colour (textColour));
    textEditor->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFF808080));
    textEditor->setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xFFF5DEB3));
    textEditor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFFB3B3B3));
    textEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFFB3B3B3));
    // Only digits and '%' are accepted, up to four characters, e.g. "100%".
    textEditor->setInputRestrictions (maximumCharacters, "0123456789%");
    return textEditor;
}

void TarvolinKnobTooltip::editorShown (juce::TextEditor* shownEditor)
{
    // However the editor was opened, the fade must not hide the label (and
    // with it the editor's focus, which would commit a half-typed number).
    textAlpha = 255;
    fading = false;
    juce::Label::editorShown (shownEditor);
}

void TarvolinKnobTooltip::textEditorFocusLost (juce::TextEditor& focusLostEditor)
{
    // The base class handles the lost focus first, which commits the text because loss of focus
    // does not discard it; only then does the fade restart.
    juce::Label::textEditorFocusLost (focusLostEditor);
    fading = true;
}
