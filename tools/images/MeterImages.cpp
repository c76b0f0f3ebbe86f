// The suppression meter. The meter centres its LEDs and headers in a column
// 3 pixels narrower than itself, so the body's channel and read-out window are
// centred on that column too, not on the meter.
#include "tools/images/ImagePainters.h"
#include "tools/images/ImageStyle.h"

namespace
{
    using namespace ImageStyle;

    // The layout's meter is 58 wide, so this 55-pixel column starts at x 0 and leaves the last 3
    // pixels of the picture outside it.
    constexpr float columnWidth = 55.0f;        // the meter's width less 3
    constexpr float channelInset = 3.0f;
    constexpr float readoutHeight = 36.0f;

    // The channel spans the column less channelInset on each side, so with these constants it is
    // 49 wide at x 3, between the given top and bottom.
    juce::Rectangle<float> channel (float top, float bottom)
    {
        return { channelInset, top, columnWidth - 2.0f * channelInset, bottom - top };
    }

    // A left-to-right gradient fills the whole picture. Two outlines follow: a faint light one a
    // pixel in and a dark one half a pixel in, so both strokes fall on pixel centres inside the
    // picture.
    void drawBody (juce::Graphics& g, int width, int height)
    {
        const auto body = juce::Rectangle<float> ((float) width, (float) height);
        g.setGradientFill (juce::ColourGradient::horizontal (juce::Colour (0xFF222222), 0.0f, juce::Colour (0xFF1B1B1B), (float) width));
        g.fillRoundedRectangle (body, 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.drawRoundedRectangle (body.reduced (1.0f), 3.5f, 1.0f);
        g.setColour (juce::Colour (0xFF0A0A0A));
        g.drawRoundedRectangle (body.reduced (0.5f), 4.0f, 1.0f);

        // The LED channel, from just above the header to just below the footer.
        drawRecess (g, channel (readoutHeight + 1.0f, (float) height - 4.0f), 2.5f, juce::Colour (0xFF0D0F10));
    }

    // The window runs from y 3 to y 33 inside the 36-pixel header area. The base and glass
    // pictures both take it from here, so they line up.
    juce::Rectangle<float> readoutWindow()
    {
        return channel (3.0f, readoutHeight - 3.0f);
    }

    // The picture size is ignored because the window is fixed by the column constants.
    void drawReadoutBase (juce::Graphics& g, int, int)
    {
        const auto window = readoutWindow();
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF081014), window.getY(), juce::Colour (0xFF0C171C), window.getBottom()));
        g.fillRoundedRectangle (window, 2.5f);
        drawRecess (g, window, 2.5f, juce::Colours::transparentBlack);
    }

    // Clips to the window shrunk by a pixel and fills only its top half with white. The fill fades
    // from 10 to 2 per cent alpha at the centre line, which puts a highlight over the upper half.
    void drawReadoutGlass (juce::Graphics& g, int, int)
    {
        const auto window = readoutWindow().reduced (1.0f);
        juce::Path glass;
        glass.addRoundedRectangle (window, 2.0f);
        g.reduceClipRegion (glass);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.10f), window.getY(),
                                                           juce::Colours::white.withAlpha (0.02f), window.getCentreY()));
        g.fillRect (window.withHeight (window.getHeight() * 0.5f));
    }

    // Headers are inset 1.5 pixels vertically and LEDs 0.5, so a header shows a thinner bar at the
    // same picture height. The radius is capped at half the bar's height: a 3-pixel LED picture
    // gives a 2-pixel bar with radius 1 instead of 1.5.
    void drawBar (juce::Graphics& g, int width, int height, bool lit, bool header)
    {
        const auto bar = juce::Rectangle<float> ((float) width, (float) height).reduced (0.5f, header ? 1.5f : 0.5f);
        const auto radius = juce::jmin (1.5f, bar.getHeight() * 0.5f);

        // The lit bar is a translucent accent halo half a pixel larger, then a gradient body half
        // a pixel smaller. Headers use the style's accent pair and LEDs a lighter blue pair of
        // their own.
        if (lit)
        {
            g.setColour (accent.withAlpha (0.25f));
            g.fillRoundedRectangle (bar.expanded (0.5f), radius + 0.5f);
            g.setGradientFill (juce::ColourGradient::vertical (header ? accentLight : juce::Colour (0xFF8ADCF8), bar.getY(),
                                                               header ? accent : juce::Colour (0xFF34A9D8), bar.getBottom()));
            g.fillRoundedRectangle (bar.reduced (0.5f), radius);
        }
        else
        {
            // The unlit bar is a dark gradient with a faint light line along its top edge.
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF1F272B), bar.getY(), juce::Colour (0xFF192024), bar.getBottom()));
            g.fillRoundedRectangle (bar, radius);
            g.setColour (juce::Colours::white.withAlpha (0.05f));
            g.drawHorizontalLine ((int) bar.getY(), bar.getX() + 1.0f, bar.getRight() - 1.0f);
        }
    }
}

// The four bar pictures share drawBar and differ only in the lit and header flags they pass.
void addMeterPainters (PainterTable& table)
{
    const std::string meter = "./Resources/suppressionMeter/";
    table[meter + "suppressionMeterBase.png"] = drawBody;
    table[meter + "suppressionIndincatorBase.png"] = drawReadoutBase;
    table[meter + "suppressionIndincatorGlow.png"] = drawReadoutGlass;
    table[meter + "suppressionMeterHeaderOn.png"] = [] (juce::Graphics& g, int w, int h) { drawBar (g, w, h, true, true); };
    table[meter + "suppressionMeterHeaderOff.png"] = [] (juce::Graphics& g, int w, int h) { drawBar (g, w, h, false, true); };
    table[meter + "suppressionMeterLedOn.png"] = [] (juce::Graphics& g, int w, int h) { drawBar (g, w, h, true, false); };
    table[meter + "suppressionMeterLedOff.png"] = [] (juce::Graphics& g, int w, int h) { drawBar (g, w, h, false, false); };
}
