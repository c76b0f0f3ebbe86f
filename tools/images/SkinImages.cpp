// The framework controls that the look-and-feel draws from pictures: combo
// boxes and their lists, tooltips, scroll bars, progress bars, alert panels,
// push buttons, the A/B switch and the image sliders. Pictures that are
// stretched between fixed caps keep their middle uniform across the stretch.
#include "tools/images/ImagePainters.h"
#include "tools/images/ImageStyle.h"

namespace
{
    using namespace ImageStyle;

    // The closed box's outline, the open list's bands and its rows share these colours, so the
    // pieces join without seams.
    const juce::Colour listFill { 0xFF232323 };
    const juce::Colour listEdge { 0xFF3C3C3C };
    const juce::Colour tipColour { 0xFFB3B3B3 };    // the box the look-and-feel fills around these pieces
    constexpr float listRadius = 3.0f;

    // Gives a picture's full area at the origin, in float coordinates.
    juce::Rectangle<float> bounds (int width, int height)
    {
        return { (float) width, (float) height };
    }

    //==============================================================================
    void drawComboBox (juce::Graphics& g, int width, int height, bool hovered)
    {
        // The half-pixel inset puts the 1-pixel outline on pixel centres. Hovering lightens the
        // gradient and turns the outline into a translucent accent.
        const auto area = bounds (width, height).reduced (0.5f);
        g.setGradientFill (juce::ColourGradient::vertical (hovered ? juce::Colour (0xFF303030) : juce::Colour (0xFF2A2A2A), area.getY(),
                                                           hovered ? juce::Colour (0xFF282828) : juce::Colour (0xFF222222), area.getBottom()));
        g.fillRoundedRectangle (area, smallRadius);
        g.setColour (hovered ? accent.withAlpha (0.55f) : listEdge);
        g.drawRoundedRectangle (area, smallRadius, 1.0f);

        // The arrow sits at the far right of the right cap: the box centres its text in the middle
        // 80 per cent, which ends 10 per cent short of the edge.
        const juce::Point<float> tip ((float) width - 8.0f, (float) height * 0.5f + 1.5f);
        // The chevron points down and is 6 wide and 3 tall. At a height of 24 its tip sits at
        // (width - 8, 13).
        juce::Path arrow;
        arrow.startNewSubPath (tip.translated (-3.0f, -3.0f));
        arrow.lineTo (tip);
        arrow.lineTo (tip.translated (3.0f, -3.0f));
        g.setColour (hovered ? accent : textDim);
        g.strokePath (arrow, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    /** The open list's outline, of which each picture shows a band; listTop is where the list starts, relative to the picture. */
    void drawListBand (juce::Graphics& g, int width, int height, float listTop, float listHeight)
    {
        // The list rectangle may reach past the picture. listTop and listHeight place the whole
        // rounded outline, and the clip keeps only the band inside (0, 0, width, height). A band
        // far from both ends of the list therefore shows just the straight side edges.
        const juce::Rectangle<float> list (0.5f, listTop + 0.5f, (float) width - 1.0f, listHeight - 1.0f);
        g.reduceClipRegion (0, 0, width, height);
        g.setColour (listFill);
        g.fillRoundedRectangle (list, listRadius);
        g.setColour (listEdge);
        g.drawRoundedRectangle (list, listRadius, 1.0f);
    }

    enum class RowPlace { top, middle, bottom };

    void drawListRow (juce::Graphics& g, int width, int height, RowPlace place, bool highlighted)
    {
        // Rows follow the 2-pixel top strip and precede the bottom strip, so the top row's band starts 2 above it.
        const auto listTop = place == RowPlace::top ? -2.0f : -100.0f;
        // A middle row pushes both ends of the list 100 pixels past the picture, so only the side
        // edges show. A bottom row ends the list 2 pixels below itself, mirroring the top row: at
        // height 30 the band runs from -100 to 32.
        const auto listBottom = place == RowPlace::bottom ? (float) height + 2.0f : (float) height + 100.0f;
        drawListBand (g, width, height, listTop, listBottom - listTop);

        if (highlighted)
        {
            // The highlight is a pill inset 4 horizontally and 2.5 vertically. It is filled with
            // the dark accent and has a faint accent rim half a pixel further in.
            const auto pill = bounds (width, height).reduced (4.0f, 2.5f);
            g.setColour (accentDark);
            g.fillRoundedRectangle (pill, smallRadius);
            g.setColour (accent.withAlpha (0.4f));
            g.drawRoundedRectangle (pill.reduced (0.5f), smallRadius, 1.0f);
        }
    }

    //==============================================================================
    void drawTooltipCorner (juce::Graphics& g, int size, bool east, bool south)
    {
        // Draws a circle 2 * size across, shifted so that one quarter falls inside the
        // size-by-size picture. East shifts it left by size and south shifts it up. For NE with
        // size 6 the circle is (-6, 0, 12, 12), and the picture shows its upper-right quarter.
        const auto s = (float) size;
        g.setColour (tipColour);
        g.fillEllipse (east ? -s : 0.0f, south ? -s : 0.0f, 2.0f * s, 2.0f * s);
    }

    //==============================================================================
    /** A capsule-shaped strip, of which the picture shows the window (0, 0, width, height). */
    void drawCapsule (juce::Graphics& g, juce::Rectangle<float> capsule, bool vertical, bool thumb)
    {
        // Half the thinner side as radius makes both ends full semicircles.
        const auto radius = juce::jmin (capsule.getWidth(), capsule.getHeight()) * 0.5f;

        // The thumb's gradient runs across its thickness: horizontal for a vertical bar, vertical
        // for a horizontal one. A thin dark outline goes around it.
        if (thumb)
        {
            const auto light = juce::Colour (0xFF5E5E5E), dark = juce::Colour (0xFF4A4A4A);
            g.setGradientFill (vertical ? juce::ColourGradient::horizontal (light, capsule.getX(), dark, capsule.getRight())
                                        : juce::ColourGradient::vertical (light, capsule.getY(), dark, capsule.getBottom()));
            g.fillRoundedRectangle (capsule, radius);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.drawRoundedRectangle (capsule.reduced (0.25f), radius, 0.5f);
        }
        else
        {
            // The track is a translucent near-black capsule with a faint light outline.
            g.setColour (juce::Colour (0xFF101010).withAlpha (0.85f));
            g.fillRoundedRectangle (capsule, radius);
            g.setColour (juce::Colours::white.withAlpha (0.05f));
            g.drawRoundedRectangle (capsule.reduced (0.25f), radius, 0.5f);
        }
    }

    enum class BarPiece { start, middle, end };

    void addScrollBar (PainterTable& table, const std::string& name, bool vertical, bool thumb)
    {
        // Track 6 thick, thumb 8, both centred across the 12-pixel bar; each piece shows its part of one long capsule.
        const auto thickness = thumb ? 8.0f : 6.0f;
        // Centres the thickness across 12 pixels: (12 - 6) / 2 = 3 for the track and 2 for the
        // thumb.
        const auto across = (12.0f - thickness) * 0.5f;
        constexpr float capsuleLength = 100.0f;
        // The end suffixes depend on orientation: Top and Bottom for vertical bars, Left and Right
        // for horizontal ones.
        const std::array<std::pair<std::string, BarPiece>, 3> pieces { {
            { vertical ? "Top" : "Left", BarPiece::start },
            { "Mid", BarPiece::middle },
            { vertical ? "Bottom" : "Right", BarPiece::end }
        } };

        for (const auto& [suffix, piece] : pieces)
        {
            table["./Resources/scrollbar/scrollbar" + name + suffix + ".png"] = [=, p = piece] (juce::Graphics& g, int width, int height)
            {
                const auto length = (float) (vertical ? height : width);
                // The start piece's capsule begins at 0, so its rounded start shows. The end
                // piece's capsule ends at the picture's length: at length 10 it starts at -90. The
                // middle piece's capsule runs from -50 to 50, so a thumb's rounded end (radius 4)
                // begins only at 46 and a short picture shows straight sides.
                const auto start = p == BarPiece::start ? 0.0f
                                 : p == BarPiece::end   ? length - capsuleLength
                                                        : -capsuleLength * 0.5f;
                drawCapsule (g, vertical ? juce::Rectangle<float> (across, start, thickness, capsuleLength)
                                         : juce::Rectangle<float> (start, across, capsuleLength, thickness),
                             vertical, thumb);
            };
        }
    }

    //==============================================================================
    void drawProgressTrough (juce::Graphics& g, int width, int height)
    {
        drawRecess (g, bounds (width, height), 5.0f, well);
    }

    void drawProgressFill (juce::Graphics& g, int width, int height)
    {
        // The fill sits 1.5 pixels inside the trough. It has a light line one pixel below its top,
        // 3 pixels short of each end, and a dark outline.
        const auto bar = bounds (width, height).reduced (1.5f);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF46B9E6), bar.getY(), juce::Colour (0xFF1F7DA8), bar.getBottom()));
        g.fillRoundedRectangle (bar, 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.drawHorizontalLine ((int) bar.getY() + 1, bar.getX() + 3.0f, bar.getRight() - 3.0f);
        g.setColour (juce::Colour (0xFF10506D));
        g.drawRoundedRectangle (bar, 4.0f, 1.0f);
    }

    void drawPanel (juce::Graphics& g, int width, int height)
    {
        const auto area = bounds (width, height).reduced (0.5f);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF272727), 0.0f, juce::Colour (0xFF1D1D1D), (float) height));
        g.fillRoundedRectangle (area, panelRadius);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        // The top highlight runs only between the corner radii, so it stays off the rounded
        // corners.
        g.drawHorizontalLine (1, panelRadius, (float) width - panelRadius);
        g.setColour (edge);
        g.drawRoundedRectangle (area, panelRadius, 1.0f);
    }

    //==============================================================================
    enum class SwitchSide { a, b, none };

    void drawAbSwitch (juce::Graphics& g, int width, int height, SwitchSide side, bool hovered)
    {
        const auto area = bounds (width, height);
        drawRecess (g, area, buttonRadius, well);

        // The area inside a 2-pixel inset is split into two halves. The chosen half gets a raised
        // face, half a pixel smaller and with a radius 1.5 less, so it fits inside the well.
        const auto halves = area.reduced (2.0f);
        const auto left = halves.withWidth (halves.getWidth() * 0.5f);
        const auto right = left.withX (left.getRight());
        const auto letters = font (14.0f, true);

        if (side != SwitchSide::none)
            drawRaisedFace (g, (side == SwitchSide::a ? left : right).reduced (0.5f), buttonRadius - 1.5f,
                            hovered ? FaceState::hover : FaceState::normal);

        // Disabled shows both letters faint. Otherwise the chosen letter is accent and the other
        // is plain text when hovered, dim when not.
        const auto letterColour = [&] (SwitchSide letter)
        {
            if (side == SwitchSide::none)
                return textFaint;

            return letter == side ? accent : (hovered ? text : textDim);
        };

        drawLabel (g, "A", left, letters, letterColour (SwitchSide::a));
        drawLabel (g, "B", right, letters, letterColour (SwitchSide::b));
    }

    //==============================================================================
    void drawGroove (juce::Graphics& g, int width, int height)
    {
        // Half the shorter side as radius lets this one painter serve both the horizontal and the
        // vertical groove pictures.
        drawRecess (g, bounds (width, height), (float) juce::jmin (width, height) * 0.5f, recess);
    }

    void drawGrooveFill (juce::Graphics& g, int width, int height)
    {
        const auto fill = bounds (width, height).reduced (1.0f);
        // The fill sits a pixel inside the groove. Taking the radius from the height gives round
        // ends along a horizontal fill.
        const auto radius = fill.getHeight() * 0.5f;
        g.setGradientFill (juce::ColourGradient::vertical (accentLight.interpolatedWith (accent, 0.5f), fill.getY(), accentDeep, fill.getBottom()));
        g.fillRoundedRectangle (fill, radius);
    }

    void drawSliderThumb (juce::Graphics& g, int width, int)
    {
        // The slider draws its thumb one pixel above the groove's centre line; the disc makes up for it.
        const juce::Point<float> centre ((float) width * 0.5f, (float) width * 0.5f + 1.0f);
        const auto radius = (float) width * 0.5f - 2.0f;
        const auto disc = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);

        // The layers are a shadow disc a pixel lower and half a pixel larger, the gradient body,
        // an inner highlight ring, a dark rim and finally the accent dot at the centre.
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillEllipse (disc.translated (0.0f, 1.0f).expanded (0.5f));
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF626262), disc.getY(), juce::Colour (0xFF393939), disc.getBottom()));
        g.fillEllipse (disc);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.drawEllipse (disc.reduced (1.0f), 0.8f);
        g.setColour (juce::Colour (0xFF0E0E0E));
        g.drawEllipse (disc, 1.0f);
        drawLitDot (g, centre, 2.2f, 4.5f, accent);
    }
}

void addSkinPainters (PainterTable& table)
{
    const std::string combo = "./Resources/combobox/combobox";
    table[combo + "Normal.png"] = [] (juce::Graphics& g, int w, int h) { drawComboBox (g, w, h, false); };
    table[combo + "Hover.png"] = [] (juce::Graphics& g, int w, int h) { drawComboBox (g, w, h, true); };
    // The top piece places a 100-high list at y 0, so its rounded top falls in the picture. The
    // bottom piece places the list so that it ends at h, so its rounded bottom shows.
    table[combo + "ActiveTop.png"] = [] (juce::Graphics& g, int w, int h) { drawListBand (g, w, h, 0.0f, 100.0f); };
    table[combo + "ActiveBottom.png"] = [] (juce::Graphics& g, int w, int h) { drawListBand (g, w, h, (float) h - 100.0f, 100.0f); };

    for (const auto& [name, place] : { std::pair { "Top", RowPlace::top }, { "Mid", RowPlace::middle }, { "Bottom", RowPlace::bottom } })
    {
        // rowPlace is a plain copy of the pair's place for the lambdas to capture.
        const auto rowPlace = place;
        table[combo + "Active" + name + "Item.png"] = [rowPlace] (juce::Graphics& g, int w, int h) { drawListRow (g, w, h, rowPlace, false); };
        table[combo + "Active" + name + "SelectedItem.png"] = [rowPlace] (juce::Graphics& g, int w, int h) { drawListRow (g, w, h, rowPlace, true); };
    }

    // An upward triangle spans the whole picture, in the same colour as the tooltip's box.
    table["./Resources/tooltip/tooltipArrow.png"] = [] (juce::Graphics& g, int w, int h)
    {
        juce::Path arrow;
        arrow.addTriangle (0.0f, (float) h, (float) w * 0.5f, 0.0f, (float) w, (float) h);
        g.setColour (tipColour);
        g.fillPath (arrow);
    };
    // Each corner passes only the width as its size, so it treats the picture as square.
    table["./Resources/tooltip/tooltipCornerNW.png"] = [] (juce::Graphics& g, int w, int) { drawTooltipCorner (g, w, false, false); };
    table["./Resources/tooltip/tooltipCornerNE.png"] = [] (juce::Graphics& g, int w, int) { drawTooltipCorner (g, w, true, false); };
    table["./Resources/tooltip/tooltipCornerSW.png"] = [] (juce::Graphics& g, int w, int) { drawTooltipCorner (g, w, false, true); };
    table["./Resources/tooltip/tooltipCornerSE.png"] = [] (juce::Graphics& g, int w, int) { drawTooltipCorner (g, w, true, true); };

    // Path pictures are the track and Selector pictures the thumb, each with three pieces.
    addScrollBar (table, "HorizontalPath", false, false);
    addScrollBar (table, "VerticalPath", true, false);
    addScrollBar (table, "HorizontalSelector", false, true);
    addScrollBar (table, "VerticalSelector", true, true);

    table["./Resources/progressBar/progressBarEmpty.png"] = drawProgressTrough;
    table["./Resources/progressBar/progressBarFilled.png"] = drawProgressFill;
    table["./Resources/popUp/popUpBase.png"] = drawPanel;
    // Plain buttons are the raised face alone, over the whole picture.
    table["./Resources/button/buttonNormal.png"] = [] (juce::Graphics& g, int w, int h) { drawRaisedFace (g, bounds (w, h), buttonRadius, FaceState::normal); };
    table["./Resources/button/buttonHover.png"] = [] (juce::Graphics& g, int w, int h) { drawRaisedFace (g, bounds (w, h), buttonRadius, FaceState::hover); };

    const std::string ab = "./Resources/abSwitch/abSwitch";
    table[ab + "ANormal.png"] = [] (juce::Graphics& g, int w, int h) { drawAbSwitch (g, w, h, SwitchSide::a, false); };
    table[ab + "AHover.png"] = [] (juce::Graphics& g, int w, int h) { drawAbSwitch (g, w, h, SwitchSide::a, true); };
    table[ab + "BNormal.png"] = [] (juce::Graphics& g, int w, int h) { drawAbSwitch (g, w, h, SwitchSide::b, false); };
    table[ab + "BHover.png"] = [] (juce::Graphics& g, int w, int h) { drawAbSwitch (g, w, h, SwitchSide::b, true); };
    // Disabled passes no side, so no face is drawn and both letters are faint.
    table[ab + "Disabled.png"] = [] (juce::Graphics& g, int w, int h) { drawAbSwitch (g, w, h, SwitchSide::none, false); };

    table["./Resources/slider/slider path.png"] = drawGroove;
    table["./Resources/slider/slider path vertical.png"] = drawGroove;
    table["./Resources/slider/slider path fill.png"] = drawGrooveFill;
    table["./Resources/slider/slider knob.png"] = drawSliderThumb;
}
