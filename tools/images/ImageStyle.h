#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The one look of the program's pictures: its colours, its font and the few
    shapes that recur (raised bodies, recessed wells, lit dots, captions).

    Everything is drawn for a dark window; edges that stay transparent are
    drawn so that they still look right over black, which is what X11 shows
    behind windows that are not opaque.

    Threads: any; nothing is shared.
*/
namespace ImageStyle
{
    // Panels, from the deepest recess to the lightest raised face.
    inline const juce::Colour recess      { 0xFF0F0F0F };
    inline const juce::Colour well        { 0xFF141414 };
    inline const juce::Colour window      { 0xFF1A1A1A };
    inline const juce::Colour panel       { 0xFF1F1F1F };
    inline const juce::Colour panelRaised { 0xFF262626 };
    inline const juce::Colour face        { 0xFF2E2E2E };
    inline const juce::Colour faceLight   { 0xFF333333 };
    inline const juce::Colour edge        { 0xFF3A3A3A };
    inline const juce::Colour edgeLight   { 0xFF4A4A4A };

    inline const juce::Colour textBright  { 0xFFF5F5F5 };
    inline const juce::Colour text        { 0xFFD0D0D0 };
    inline const juce::Colour textDim     { 0xFF8C8C8C };
    inline const juce::Colour textFaint   { 0xFF5C5C5C };

    inline const juce::Colour accent      { 0xFF4FC6F1 };
    inline const juce::Colour accentLight { 0xFFB8EAFB };
    inline const juce::Colour accentDeep  { 0xFF2A8FBC };
    inline const juce::Colour accentDark  { 0xFF163846 };
    inline const juce::Colour clipRed       { 0xFFFF4A4A };

    // Corner radii: small controls, buttons and panels.
    inline constexpr float smallRadius = 3.0f;
    inline constexpr float buttonRadius = 5.0f;
    inline constexpr float panelRadius = 6.0f;

    /** DejaVu Sans at a height in pixels. */
    juce::Font font (float height, bool bold = false, float extraKerning = 0.0f);

    /** How a pressable face is shown. */
    enum class FaceState { normal, hover, down, disabled };

    /** A raised rounded face with a fine top highlight; pressed faces sink. */
    void drawRaisedFace (juce::Graphics&, juce::Rectangle<float> area, float radius, FaceState);

    /** A rounded recess: darker inside, its lower lip catching the light. */
    void drawRecess (juce::Graphics&, juce::Rectangle<float> area, float radius, juce::Colour fill);

    /** A lit dot: a bright core in the colour and a soft glow around it, out to glowRadius. */
    void drawLitDot (juce::Graphics&, juce::Point<float> centre, float coreRadius, float glowRadius, juce::Colour);

    /** One line of text centred in an area, or justified as asked. */
    void drawLabel (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area, const juce::Font&,
                    juce::Colour, juce::Justification = juce::Justification::centred);

    /** The colour of an icon or caption on a face in a state. */
    juce::Colour contentColour (FaceState);
}
