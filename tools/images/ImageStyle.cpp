/*
 * Draws the shapes that recur in the program's pictures onto the Graphics it is given: raised and
 * pressed faces, recessed wells, glowing dots and captions, in the header's palette. The face and
 * recess painters clip their inner shading to the rounded outline inside saveState/restoreState.
 * That clip is lifted before they return, but the colour or gradient they set last stays set.
 * contentColour gives the caption colour that matches a FaceState drawn with drawRaisedFace.
 */
#include "tools/images/ImageStyle.h"

namespace ImageStyle
{
    juce::Font font (float height, bool bold, float extraKerning)
    {
        return juce::Font ("DejaVu Sans", height, bold ? juce::Font::bold : juce::Font::plain)
                   .withExtraKerningFactor (extraKerning);
    }

    void drawRaisedFace (juce::Graphics& g, juce::Rectangle<float> area, float radius, FaceState state)
    {
        // Inset by half a pixel so the 1-pixel outlines, which are stroked centred on the shape,
        // stay inside area.
        const auto inner = area.reduced (0.5f);
        juce::Colour top, bottom, border;

        // Every FaceState has a case, so all three colours are set before use. A pressed face runs
        // from darker to lighter downwards, the reverse of the others.
        switch (state)
        {
            case FaceState::normal:   top = juce::Colour (0xFF353535); bottom = juce::Colour (0xFF292929); border = juce::Colour (0xFF101010); break;
            case FaceState::hover:    top = juce::Colour (0xFF3F3F3F); bottom = juce::Colour (0xFF313131); border = juce::Colour (0xFF101010); break;
            case FaceState::down:     top = juce::Colour (0xFF1E1E1E); bottom = juce::Colour (0xFF262626); border = juce::Colour (0xFF0A0A0A); break;
            case FaceState::disabled: top = juce::Colour (0xFF262626); bottom = juce::Colour (0xFF222222); border = juce::Colour (0xFF151515); break;
        }

        g.setGradientFill (juce::ColourGradient::vertical (top, inner.getY(), bottom, inner.getBottom()));
        g.fillRoundedRectangle (inner, radius);

        // The fine light edge along the top of a raised face; a pressed face shows its shadow there instead.
        juce::Path outline;
        outline.addRoundedRectangle (inner, radius);
        // The clip keeps the inner shadow and highlight off the rounded corners. restoreState
        // lifts it again before the border, which has to straddle the edge.
        g.saveState();
        g.reduceClipRegion (outline);

        if (state == FaceState::down)
        {
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.45f), inner.getY(),
                                                               juce::Colours::transparentBlack, inner.getY() + 6.0f));
            g.fillRect (inner);
        }
        else
        {
            g.setColour (juce::Colours::white.withAlpha (state == FaceState::disabled ? 0.03f : 0.09f));
            // Moved down a pixel and inset by half, the outline puts a line just under the top
            // edge; the clip trims what falls below the face.
            g.drawRoundedRectangle (inner.translated (0.0f, 1.0f).reduced (0.5f, 0.5f), radius, 1.0f);
        }

        g.restoreState();
        g.setColour (border);
        g.drawRoundedRectangle (inner, radius, 1.0f);

        // Under the mouse a face takes a faint rim of the accent.
        if (state == FaceState::hover)
        {
            g.setColour (accent.withAlpha (0.3f));
            // Half a pixel further in than the border, so the rim lies just inside it.
            g.drawRoundedRectangle (inner.reduced (0.5f), radius - 0.5f, 1.0f);
        }
    }

    void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float radius, juce::Colour fill)
    {
        const auto inner = area.reduced (0.5f);
        g.setColour (fill);
        g.fillRoundedRectangle (inner, radius);

        juce::Path outline;
        outline.addRoundedRectangle (inner, radius);
        g.saveState();
        g.reduceClipRegion (outline);
        // The inner shadow fades from 50% black to nothing over the top 5 pixels, within the same
        // clip as on a raised face.
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.5f), inner.getY(),
                                                           juce::Colours::transparentBlack, inner.getY() + 5.0f));
        g.fillRect (inner);
        g.restoreState();

        // Dark rim all round, light lower lip.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawRoundedRectangle (inner, radius, 1.0f);
        // The gradient is clear above the centre line, so the outline just outside the rim shows
        // light only on its lower half.
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.0f), inner.getCentreY(),
                                                           juce::Colours::white.withAlpha (0.08f), inner.getBottom()));
        g.drawRoundedRectangle (inner.expanded (0.5f), radius + 0.5f, 1.0f);
    }

    void drawLitDot (juce::Graphics& g, juce::Point<float> centre, float coreRadius, float glowRadius, juce::Colour colour)
    {
        // A radial glow out to glowRadius, with stops at coreRadius/glowRadius and half-way from
        // there to the edge. With core 4.8 and glow 12 they fall at 0.4 and 0.7. glowRadius must
        // exceed coreRadius to keep the stops in order within 0..1.
        juce::ColourGradient glow (colour.withAlpha (0.55f), centre, colour.withAlpha (0.0f),
                                   centre.translated (glowRadius, 0.0f), true);
        glow.addColour (coreRadius / glowRadius, colour.withAlpha (0.5f));
        glow.addColour (0.5 + 0.5 * (double) (coreRadius / glowRadius), colour.withAlpha (0.14f));
        g.setGradientFill (glow);
        g.fillEllipse (juce::Rectangle<float> (2.0f * glowRadius, 2.0f * glowRadius).withCentre (centre));

        const auto core = juce::Rectangle<float> (2.0f * coreRadius, 2.0f * coreRadius).withCentre (centre);
        // The core's brightest point sits 0.3 core radii above the centre, so the dot looks lit
        // from above.
        juce::ColourGradient body (colour.interpolatedWith (juce::Colours::white, 0.75f), centre.translated (0.0f, -coreRadius * 0.3f),
                                   colour, centre.translated (coreRadius, 0.0f), true);
        g.setGradientFill (body);
        g.fillEllipse (core);
        g.setColour (colour.darker (0.6f).withAlpha (0.8f));
        g.drawEllipse (core.reduced (0.25f), 0.5f);
    }

    void drawLabel (juce::Graphics& g, const juce::String& label, juce::Rectangle<float> area, const juce::Font& labelFont,
                    juce::Colour colour, juce::Justification justification)
    {
        g.setColour (colour);
        g.setFont (labelFont);
        // No ellipsis is added when the text is wider than area.
        g.drawText (label, area, justification, false);
    }

    juce::Colour contentColour (FaceState state)
    {
        switch (state)
        {
            case FaceState::normal:   return text;
            case FaceState::hover:    return textBright;
            case FaceState::down:     return accent;
            case FaceState::disabled: return textFaint;
        }

        // Reached only for a value outside the four enumerators.
        return text;
    }
}
