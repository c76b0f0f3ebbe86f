// The file browser's rows and edges, the buttons that sit in its rows and in
// the waveform viewer, the export switch of the settings and the button that
// stands in the empty browser.
#include "tools/images/ImagePainters.h"
#include "tools/images/ImageStyle.h"

namespace
{
    using namespace ImageStyle;

    // This fills empty slots and the rounded list edges that sit over them.
    const juce::Colour emptySlot { 0xFF1C1C1C };
    const juce::Colour rowFill { 0xFF242424 };
    const juce::Colour rowHover { 0xFF2C2C2C };
    // This colour is used for the one-pixel line at the bottom of each row and of the header.
    const juce::Colour rowLine { 0xFF161616 };
    // This colour is used for each row's right-hand line and the outline of the list edges, so the
    // two join into one border.
    const juce::Colour listSide { 0xFF2A2A2A };

    // The rectangle sits at the origin with the image's full size, and every painter here starts
    // from it.
    juce::Rectangle<float> bounds (int width, int height)
    {
        return { (float) width, (float) height };
    }

    // Only the three non-empty states get the faint top highlight, so a run of empty slots reads
    // as one flat area.
    enum class Row { empty, normal, hover, selected };

    // The groups table lies 2 pixels left of its heading; its pictures leave those 2 pixels clear, so the
    // list and the heading share one left edge.
    constexpr float groupsMargin = 2.0f;

    // Trimming leftMargin from the fill leaves those columns as they are in the image, while the
    // right-hand line still runs the full height at x = width − 1 (134 for track rows, 284 for
    // channel rows).
    void drawRow (juce::Graphics& g, int width, int height, Row row, float leftMargin)
    {
        const auto area = bounds (width, height).withTrimmedLeft (leftMargin);

        switch (row)
        {
            case Row::empty:    g.setColour (emptySlot); g.fillRect (area); break;
            case Row::normal:   g.setColour (rowFill); g.fillRect (area); break;
            case Row::hover:    g.setColour (rowHover); g.fillRect (area); break;
            case Row::selected:
                g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF1D3A47), 0.0f, juce::Colour (0xFF18303B), (float) height));
                g.fillRect (area);
                g.setColour (accent);
                // The accent bar starts at leftMargin, so it covers x 2 to 5 in track rows and 0
                // to 3 in channel rows, always the first filled columns.
                g.fillRect (leftMargin, 0.0f, 3.0f, (float) height);
                break;
        }

        if (row != Row::empty)
        {
            g.setColour (juce::Colours::white.withAlpha (0.04f));
            g.drawHorizontalLine (0, leftMargin, (float) width);
        }

        // The bottom line sits at y 41 in the 42-high rows, so stacked rows are separated by one
        // dark line.
        g.setColour (rowLine);
        g.drawHorizontalLine (height - 1, leftMargin, (float) width);
        g.setColour (listSide);
        g.drawVerticalLine (width - 1, 0.0f, (float) height);
    }

    /** The list's rounded top or bottom edge, over the empty slots. */
    void drawListEdge (juce::Graphics& g, int width, int height, bool top, float leftMargin)
    {
        // The rounded box is 20 high, but the edge images are only 6 high, so each image shows
        // just the rounded end. The top edge spans y 0.5 to 20.5 and keeps its top corners; the
        // bottom edge spans −14.5 to 5.5 and keeps its bottom corners.
        const auto span = 20.0f;
        // The half-pixel insets put the one-pixel outline on whole pixels. For track edges the box
        // runs from 2.5 to 134.5, so the outline lands on column 2 and on column 134, the same
        // column as the rows' side line.
        const juce::Rectangle<float> list (leftMargin + 0.5f, top ? 0.5f : (float) height - span - 0.5f, (float) width - leftMargin - 1.0f, span);
        g.setColour (emptySlot);
        g.fillRoundedRectangle (list, 4.0f);
        g.setColour (listSide);
        g.drawRoundedRectangle (list, 4.0f, 1.0f);
    }

    void drawInsertLine (juce::Graphics& g, int width, int height)
    {
        // Split at half height by the tables: each half must read as part of one line.
        const auto middle = (float) height * 0.5f;
        // The glow is transparent at the top and bottom and reaches 0.45 alpha at the middle, so
        // it fades out toward both cut edges.
        juce::ColourGradient glow (accent.withAlpha (0.0f), 0.0f, 0.0f, accent.withAlpha (0.0f), 0.0f, (float) height, false);
        glow.addColour (0.5, accent.withAlpha (0.45f));
        g.setGradientFill (glow);
        g.fillRect (bounds (width, height));
        g.setColour (accentLight);
        // For the 6-high image, middle is 3 and the bar fills rows 2 and 3, so each 3-pixel half
        // carries one row of it.
        g.fillRect (0.0f, middle - 1.0f, (float) width, 2.0f);
    }

    void drawBrowserHeader (juce::Graphics& g, int width, int height)
    {
        // The groups column is 133 pixels of this header, the tracks column the rest.
        constexpr float groupsWidth = 133.0f;
        const auto band = bounds (width, height);
        juce::Path shape;
        // Only the top corners are rounded. The square bottom meets the list below without a gap.
        shape.addRoundedRectangle (band.getX(), band.getY(), band.getWidth(), band.getHeight(), 4.0f, 4.0f, true, true, false, false);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF2C2C2C), 0.0f, juce::Colour (0xFF242424), (float) height));
        g.fillPath (shape);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        // The highlight is inset 3 pixels at each end so it stays inside the 4-pixel top corners.
        g.drawHorizontalLine (1, 3.0f, (float) width - 3.0f);
        g.setColour (rowLine);
        g.drawHorizontalLine (height - 1, 0.0f, (float) width);
        g.setColour (juce::Colour (0xFF1A1A1A));
        // The divider runs down x 133 from y 6 to y 22 in the 28-high header, leaving 6 pixels
        // clear above and below.
        g.fillRect (groupsWidth, 6.0f, 1.0f, (float) height - 12.0f);

        const auto headings = font (11.0f, true, 0.12f);
        // The heading moves 2 pixels left, the same amount as groupsMargin.
        drawLabel (g, "GROUPS", band.withWidth (groupsWidth).translated (-2.0f, 0.0f), headings, textDim);
        drawLabel (g, "TRACKS", band.withTrimmedLeft (groupsWidth), headings, textDim);
    }

    //==============================================================================
    void drawCloseCross (juce::Graphics& g, int width, int height, bool lit)
    {
        // In the 16 by 18 image the centre is (8, 9).
        const juce::Point<float> centre ((float) width * 0.5f, (float) height * 0.5f);

        if (lit)
        {
            g.setColour (juce::Colour (0xFF444444));
            // The 15-pixel disc behind the cross is drawn only in the hover image.
            g.fillEllipse (juce::Rectangle<float> (15.0f, 15.0f).withCentre (centre));
        }

        // Each arm reaches 3.2 pixels along both axes, so the cross is 6.4 pixels square.
        const auto arm = 3.2f;
        g.setColour (lit ? textBright : textDim);
        g.drawLine ({ centre.translated (-arm, -arm), centre.translated (arm, arm) }, 1.6f);
        g.drawLine ({ centre.translated (-arm, arm), centre.translated (arm, -arm) }, 1.6f);
    }

    // The face is inset 1 pixel. The export icon draws no face in its normal state, but the
    // normalise icon always draws one.
    void drawIconFace (juce::Graphics& g, int width, int height, FaceState state, bool faceWhenNormal)
    {
        if (state != FaceState::normal || faceWhenNormal)
            drawRaisedFace (g, bounds (width, height).reduced (1.0f), 4.0f, state);
    }

    void drawExportIcon (juce::Graphics& g, int width, int height, FaceState state)
    {
        drawIconFace (g, width, height, state, false);
        const auto c = bounds (width, height).getCentre();
        juce::Path icon;
        // A tray, and an arrow leaving it upwards.
        icon.startNewSubPath (c.translated (-7.0f, 1.0f));
        icon.lineTo (c.translated (-7.0f, 7.0f));
        icon.lineTo (c.translated (7.0f, 7.0f));
        icon.lineTo (c.translated (7.0f, 1.0f));
        // The shaft runs from 3.5 below the centre up to 7.5 above it, and the two head strokes
        // meet it at that tip.
        icon.startNewSubPath (c.translated (0.0f, 3.5f));
        icon.lineTo (c.translated (0.0f, -7.5f));
        icon.startNewSubPath (c.translated (-4.0f, -3.5f));
        icon.lineTo (c.translated (0.0f, -7.5f));
        icon.lineTo (c.translated (4.0f, -3.5f));
        g.setColour (contentColour (state));
        g.strokePath (icon, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void drawNormaliseIcon (juce::Graphics& g, int width, int height, FaceState state)
    {
        drawIconFace (g, width, height, state, true);
        const auto c = bounds (width, height).getCentre();
        const auto colour = contentColour (state);

        // A double arrow that stretches the short waveform beside it to full height.
        juce::Path arrow;
        // The arrow is 15 pixels tall and stands 4.5 pixels left of the centre. The bars start 1.5
        // pixels right of it, so together they straddle the centre.
        const juce::Point<float> top (c.x - 4.5f, c.y - 7.5f), bottom (c.x - 4.5f, c.y + 7.5f);
        arrow.startNewSubPath (top);
        arrow.lineTo (bottom);
        arrow.startNewSubPath (top.translated (-3.0f, 3.0f));
        arrow.lineTo (top);
        arrow.lineTo (top.translated (3.0f, 3.0f));
        arrow.startNewSubPath (bottom.translated (-3.0f, -3.0f));
        arrow.lineTo (bottom);
        arrow.lineTo (bottom.translated (3.0f, -3.0f));
        g.setColour (colour);
        g.strokePath (arrow, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // These are half-heights, so the bars are 6, 13 and 9 tall. Each bar is centred on c.y and
        // placed 3 pixels apart, at x offsets 1.5, 4.5 and 7.5, each 1.6 wide.
        const float heights[] = { 3.0f, 6.5f, 4.5f };

        for (int i = 0; i < 3; ++i)
            g.fillRoundedRectangle (c.x + 1.5f + 3.0f * (float) i, c.y - heights[i], 1.6f, 2.0f * heights[i], 0.8f);
    }

    //==============================================================================
    enum class SwitchState { off, over, on };

    void drawExportSwitch (juce::Graphics& g, int width, int height, SwitchState state)
    {
        // The 36 by 18 pill is centred at x 20, so it spans x 2 to 38 and leaves 10 pixels before
        // the caption starts at 48.
        const auto pill = juce::Rectangle<float> (36.0f, 18.0f).withCentre ({ 20.0f, (float) height * 0.5f });
        const auto radius = pill.getHeight() * 0.5f;

        if (state == SwitchState::on)
        {
            g.setGradientFill (juce::ColourGradient::vertical (accent, pill.getY(), accentDeep, pill.getBottom()));
            g.fillRoundedRectangle (pill, radius);
            g.setColour (juce::Colour (0xFF10506D));
            g.drawRoundedRectangle (pill.reduced (0.5f), radius, 1.0f);
        }
        else
        {
            drawRecess (g, pill, radius, state == SwitchState::over ? juce::Colour (0xFF181818) : recess);
        }

        // The knob is 14 across, leaving 2 pixels to the pill's edge. Its centre is one radius in
        // from one end: x 29 when on, x 11 otherwise.
        const auto knobSize = pill.getHeight() - 4.0f;
        const auto knob = juce::Rectangle<float> (knobSize, knobSize)
                              .withCentre ({ state == SwitchState::on ? pill.getRight() - radius : pill.getX() + radius, pill.getCentreY() });
        // The dark copy one pixel lower, drawn first, shows as a shadow under the knob.
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillEllipse (knob.translated (0.0f, 1.0f));
        g.setGradientFill (juce::ColourGradient::vertical (state == SwitchState::off ? juce::Colour (0xFF8A8A8A) : juce::Colour (0xFFEDEDED), knob.getY(),
                                                           state == SwitchState::off ? juce::Colour (0xFF6A6A6A) : juce::Colour (0xFFC8C8C8), knob.getBottom()));
        g.fillEllipse (knob);

        const auto captionArea = bounds (width, height).withTrimmedLeft (48.0f);
        auto captionFont = font (15.0f);
        const juce::String caption ("Export to the default folder without asking");

        // The font shrinks in half-point steps until the caption fits the 310 pixels after the
        // switch. The loop also stops once the height is no longer above 9, whether or not the
        // caption fits by then.
        while (captionFont.getStringWidthFloat (caption) > captionArea.getWidth() && captionFont.getHeight() > 9.0f)
            captionFont.setHeight (captionFont.getHeight() - 0.5f);

        drawLabel (g, caption, captionArea, captionFont, state == SwitchState::over ? textBright : text, juce::Justification::centredLeft);
    }

    void drawSelectFiles (juce::Graphics& g, int width, int height, FaceState state)
    {
        const auto area = bounds (width, height);
        drawRaisedFace (g, area, buttonRadius, state);
        g.setColour (accent.withAlpha (state == FaceState::normal ? 0.45f : 0.8f));
        g.drawRoundedRectangle (area.reduced (0.5f), buttonRadius, 1.0f);
        // When pressed, the label drops 1 pixel and turns to the accent colour.
        drawLabel (g, "Select Files", area.translated (0.0f, state == FaceState::down ? 1.0f : 0.0f), font (13.0f, true),
                   state == FaceState::down ? accent : textBright);
    }
}

// Each key is built by joining a folder prefix and a suffix. The generator rejects the run if any
// key differs from an inventory path, or if any listed path has no key.
void addBrowserPainters (PainterTable& table)
{
    const std::string browser = "./Resources/fileBrowser/fileBrowser";

    // Track pictures keep a 2-pixel clear margin on the left, and channel pictures keep none. Only
    // the channel list gets an insert line.
    for (const auto& [list, margin] : { std::pair { "Track", groupsMargin }, std::pair { "Channel", 0.0f } })
    {
        // The lambdas capture this plain copy by value, so each painter keeps its own margin after
        // the loop ends.
        const auto m = margin;
        table[browser + list + "Empty.png"] = [m] (juce::Graphics& g, int w, int h) { drawRow (g, w, h, Row::empty, m); };
        table[browser + list + "Normal.png"] = [m] (juce::Graphics& g, int w, int h) { drawRow (g, w, h, Row::normal, m); };
        table[browser + list + "Hover.png"] = [m] (juce::Graphics& g, int w, int h) { drawRow (g, w, h, Row::hover, m); };
        table[browser + list + "Selected.png"] = [m] (juce::Graphics& g, int w, int h) { drawRow (g, w, h, Row::selected, m); };
        table[browser + list + "Top.png"] = [m] (juce::Graphics& g, int w, int h) { drawListEdge (g, w, h, true, m); };
        table[browser + list + "Bottom.png"] = [m] (juce::Graphics& g, int w, int h) { drawListEdge (g, w, h, false, m); };
    }

    // These two painters already take the graphics, width and height in that order, so they are
    // stored directly without a wrapping lambda.
    table[browser + "ChannelInsert.png"] = drawInsertLine;
    table[browser + "Header.png"] = drawBrowserHeader;
    table[browser + "TrackCloseNormal.png"] = [] (juce::Graphics& g, int w, int h) { drawCloseCross (g, w, h, false); };
    table[browser + "TrackCloseHover.png"] = [] (juce::Graphics& g, int w, int h) { drawCloseCross (g, w, h, true); };

    const std::string exportChannel = "./Resources/exportChannel/exportChannel";
    table[exportChannel + "Normal.png"] = [] (juce::Graphics& g, int w, int h) { drawExportIcon (g, w, h, FaceState::normal); };
    table[exportChannel + "Hover.png"] = [] (juce::Graphics& g, int w, int h) { drawExportIcon (g, w, h, FaceState::hover); };
    table[exportChannel + "Active.png"] = [] (juce::Graphics& g, int w, int h) { drawExportIcon (g, w, h, FaceState::down); };

    const std::string normalise = "./Resources/normaliseWaveform/normaliseWaveform";
    table[normalise + "Normal.png"] = [] (juce::Graphics& g, int w, int h) { drawNormaliseIcon (g, w, h, FaceState::normal); };
    table[normalise + "Hover.png"] = [] (juce::Graphics& g, int w, int h) { drawNormaliseIcon (g, w, h, FaceState::hover); };
    table[normalise + "Active.png"] = [] (juce::Graphics& g, int w, int h) { drawNormaliseIcon (g, w, h, FaceState::down); };

    const std::string exportSwitch = "./Resources/exportGroupButton/export";
    table[exportSwitch + "Off.png"] = [] (juce::Graphics& g, int w, int h) { drawExportSwitch (g, w, h, SwitchState::off); };
    table[exportSwitch + "Over.png"] = [] (juce::Graphics& g, int w, int h) { drawExportSwitch (g, w, h, SwitchState::over); };
    table[exportSwitch + "On.png"] = [] (juce::Graphics& g, int w, int h) { drawExportSwitch (g, w, h, SwitchState::on); };

    const std::string selectFiles = "./Resources/selectFiles/selectFiles";
    table[selectFiles + "Normal.png"] = [] (juce::Graphics& g, int w, int h) { drawSelectFiles (g, w, h, FaceState::normal); };
    table[selectFiles + "Hover.png"] = [] (juce::Graphics& g, int w, int h) { drawSelectFiles (g, w, h, FaceState::hover); };
    table[selectFiles + "Active.png"] = [] (juce::Graphics& g, int w, int h) { drawSelectFiles (g, w, h, FaceState::down); };
}
