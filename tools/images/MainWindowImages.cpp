// The main window: its background with the panels behind every control, the
// transport and action buttons, the small buttons of the top bar, the knob
// captions and the strip with the program's name.
#include "tools/images/ImagePainters.h"
#include "tools/images/ImageStyle.h"
#include "tools/images/MainWindowLayout.h"

namespace
{
    using namespace ImageStyle;
    namespace Layout = MainWindowLayout;

    juce::Rectangle<float> bounds (int width, int height)
    {
        return { (float) width, (float) height };
    }

    /** The program's mark: three bars falling away, as bleed does, then the name. */
    void drawWordmark (juce::Graphics& g, juce::Rectangle<float> area, float textHeight, juce::Colour textColour, bool centred)
    {
        // Sizes every part of the mark from textHeight. For the top bar's 19: bars 15.2 tall and
        // 3.04 wide, with a 2.432 gap, so the mark is 13.984 wide and sits 8.55 before the name.
        // For the strip's 11, barWidth is held at its 2.0 floor, giving a 9.2-wide mark.
        const auto nameFont = font (textHeight, true, 0.04f);
        const juce::String name ("Tarvolin");
        const auto barHeight = textHeight * 0.8f;
        const auto barWidth = juce::jmax (2.0f, textHeight * 0.16f);
        const auto gap = barWidth * 0.8f;
        const auto markWidth = 3.0f * barWidth + 2.0f * gap;
        const auto spacing = textHeight * 0.45f;
        const auto total = markWidth + spacing + nameFont.getStringWidthFloat (name);
        // The mark and the name are placed as one block. When centred, the block's measured width
        // is split evenly around the area's centre; otherwise it starts at the area's left edge.
        auto x = centred ? area.getCentreX() - total * 0.5f : area.getX();
        // All bars share this bottom edge, and it lies half a bar below the centre. The tallest
        // bar is therefore centred vertically, and the shorter ones drop from the top.
        const auto baseline = area.getCentreY() + barHeight * 0.5f;

        // The bars get shorter and fainter from left to right. The alpha multiplier is 1.0, about
        // 0.79 and about 0.63 for the three shares.
        for (auto share : { 1.0f, 0.62f, 0.32f })
        {
            g.setColour (accent.withMultipliedAlpha (0.45f + 0.55f * share));
            g.fillRoundedRectangle (x, baseline - barHeight * share, barWidth, barHeight * share, barWidth * 0.5f);
            x += barWidth + gap;
        }

        // After the loop, x has moved past the last bar's trailing gap. Taking away gap puts the
        // start back at the mark's right edge, and spacing then sets the name apart from it.
        drawLabel (g, name, { x - gap + spacing, area.getY(), total, area.getHeight() }, nameFont, textColour,
                   juce::Justification::centredLeft);
    }

    //==============================================================================
    void drawPanel (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // First comes a soft shadow, moved 1.5 px down and grown by half a pixel. Then a vertical
        // gradient body, then an inner highlight line. The dark outer edge is drawn last, so it
        // lies over both lines.
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRoundedRectangle (area.translated (0.0f, 1.5f).expanded (0.5f), panelRadius);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF212121), area.getY(), juce::Colour (0xFF1C1C1C), area.getBottom()));
        g.fillRoundedRectangle (area, panelRadius);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.drawRoundedRectangle (area.reduced (1.0f), panelRadius - 0.5f, 1.0f);
        g.setColour (juce::Colour (0xFF0C0C0C));
        g.drawRoundedRectangle (area.reduced (0.5f), panelRadius, 1.0f);
    }

    // Shared style for the small captions painted above panels and controls. Callers can centre it
    // instead of the left-aligned default.
    void drawSectionLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                           juce::Justification justification = juce::Justification::centredLeft)
    {
        drawLabel (g, text, area, font (9.5f, true, 0.14f), textDim, justification);
    }

    juce::Rectangle<float> toFloat (juce::Rectangle<int> r)
    {
        return r.toFloat();
    }

    void drawTopBar (juce::Graphics& g)
    {
        // The bar is 44 px tall and spans the layout's full width. Its last pixel row becomes a
        // dark line. A faint light row is added just below, at y 44, outside the bar.
        const auto bar = juce::Rectangle<float> ((float) Layout::width, 44.0f);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF131313), 0.0f, juce::Colour (0xFF181818), bar.getBottom()));
        g.fillRect (bar);
        g.setColour (juce::Colour (0xFF0A0A0A));
        g.fillRect (bar.withTop (bar.getBottom() - 1.0f));
        g.setColour (juce::Colours::white.withAlpha (0.04f));
        g.fillRect (bar.withTop (bar.getBottom()).withHeight (1.0f));

        drawWordmark (g, toFloat (Layout::titleArea), 19.0f, textBright, true);

        // "About", left of the shop and help icons, level with them.
        const auto about = toFloat (Layout::aboutArea).withHeight (24.0f).withY (0.0f).withRight ((float) Layout::storeButton.getX() - 12.0f);
        // The label's right edge stops 12 px short of the store button. The 1 px divider 6 px left
        // of that button therefore falls midway in the gap, spanning y 6 to 18 at the label's
        // height.
        drawLabel (g, "About", about, font (12.0f), textDim, juce::Justification::centredRight);
        g.setColour (juce::Colour (0xFF2A2A2A));
        g.fillRect ((float) Layout::storeButton.getX() - 6.0f, 6.0f, 1.0f, 12.0f);
    }

    void drawWavePanel (juce::Graphics& g)
    {
        // The grid follows the viewer's own rectangle. The panel and the recess around it are
        // fixed coordinates, with the well reaching 2 px past the viewer on every side.
        const auto viewer = toFloat (Layout::waveViewer);
        drawPanel (g, { 14.0f, 50.0f, 1252.0f, 156.0f });

        const auto well = viewer.expanded (2.0f);
        drawRecess (g, well, 4.0f, juce::Colour (0xFF111111));

        // A faint grid: the centre line, half height, and sixteen divisions of the view.
        g.saveState();
        g.reduceClipRegion (viewer.toNearestInt());
        g.setColour (juce::Colour (0xFF191919));

        // Fifteen inner lines split the view into sixteen equal columns. A 1232 px wide viewer
        // would put one every 77 px. Each line stops 12 px above the viewer's bottom.
        for (int i = 1; i < 16; ++i)
            g.fillRect (viewer.getX() + viewer.getWidth() * (float) i / 16.0f, viewer.getY(), 1.0f, viewer.getHeight() - 12.0f);

        for (auto share : { 0.25f, 0.75f })
            g.fillRect (viewer.getX(), viewer.getY() + viewer.getHeight() * share, viewer.getWidth(), 1.0f);

        // The centre line is brighter than the other grid lines. It is drawn last, so it lies on
        // top of them.
        g.setColour (juce::Colour (0xFF242424));
        g.fillRect (viewer.getX(), viewer.getCentreY(), viewer.getWidth(), 1.0f);
        g.restoreState();

        // The zoom slider's column.
        drawSectionLabel (g, "ZOOM", { 16.0f, 196.0f, 46.0f, 10.0f }, juce::Justification::centred);
    }

    void drawKnobPanel (juce::Graphics& g)
    {
        drawPanel (g, { 14.0f, 216.0f, 672.0f, 424.0f });
        drawSectionLabel (g, "LEAKAGE REMOVAL", { 30.0f, 226.0f, 200.0f, 12.0f });

        const auto ab = toFloat (Layout::abButton);
        // The label is 12 px tall and ends 4 px above the compare button. It shares the button's
        // width, so it is centred over it.
        drawSectionLabel (g, "COMPARE", ab.withY (ab.getY() - 16.0f).withHeight (12.0f), juce::Justification::centred);
    }

    void drawMeterPanel (juce::Graphics& g)
    {
        const auto meter = toFloat (Layout::meter);
        drawPanel (g, { 698.0f, 216.0f, 98.0f, 424.0f });
        drawSectionLabel (g, "SUPPRESSION", { 698.0f, 226.0f, 98.0f, 12.0f }, juce::Justification::centred);

        // The meter lights one LED per 60/41 dB from the top; mark every 10 dB at its LED.
        constexpr float ledTop = 44.0f, ledStep = 7.0f, ledHeight = 5.0f;
        const auto scaleFont = font (8.5f);

        // Each tick lands on a possibly fractional LED index. At 60 dB the index is 40, giving y =
        // meter top + 44 + 280 + 2.5. At 10 dB the index is about 5.83, giving about 87.3 below
        // the top. The extra 2.5 is half an LED, which centres the tick on that LED.
        for (int decibels = 10; decibels <= 60; decibels += 10)
        {
            const auto led = 41.0f * (float) decibels / 60.0f - 1.0f;
            const auto y = meter.getY() + ledTop + led * ledStep + ledHeight * 0.5f;
            g.setColour (textFaint);
            // The 3 px tick ends 2 px left of the meter. The number's box ends at meter x − 6 and
            // is right-aligned, so the text stops just short of the tick.
            g.fillRect (meter.getX() - 5.0f, y - 0.5f, 3.0f, 1.0f);
            drawLabel (g, juce::String (decibels), { meter.getX() - 24.0f, y - 5.0f, 18.0f, 10.0f }, scaleFont, textDim,
                       juce::Justification::centredRight);
        }

        // The unit sits 8 px above ledTop, over the first LED.
        drawLabel (g, "dB", { meter.getX() - 24.0f, meter.getY() + 36.0f, 18.0f, 10.0f }, scaleFont, textFaint,
                   juce::Justification::centredRight);
    }

    void drawBrowserPanel (juce::Graphics& g)
    {
        const auto panel = juce::Rectangle<float> (826.0f, 216.0f, 440.0f, 424.0f);
        drawPanel (g, panel);

        // Shown while no group is open: the tables and their header cover it otherwise.
        const auto zone = juce::Rectangle<float> (846.0f, 280.0f, 400.0f, 300.0f);
        juce::Path outline, dashed;
        outline.addRoundedRectangle (zone, 8.0f);
        const float dashes[] = { 5.0f, 4.0f };
        // The 1 px outline is cut into 5-on, 4-off pieces. The dashed stroke comes back as a
        // closed shape, so it is filled rather than stroked.
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
        g.setColour (juce::Colour (0xFF333333));
        g.fillPath (dashed);

        const auto button = toFloat (Layout::selectFilesButton);
        // The icon is centred horizontally on the select-files button's centre. Its height is
        // fixed at 356, above the two text lines at 388 and 414.
        const juce::Point<float> icon (button.getCentreX(), 356.0f);
        juce::Path tray;
        // A tray open at the top, from 4 to 14 px below the centre. A shaft runs down from 16 px
        // above the centre into the tray. The last sub-path is the arrowhead, with its tip at the
        // shaft's lower end.
        tray.startNewSubPath (icon.translated (-16.0f, 4.0f));
        tray.lineTo (icon.translated (-16.0f, 14.0f));
        tray.lineTo (icon.translated (16.0f, 14.0f));
        tray.lineTo (icon.translated (16.0f, 4.0f));
        tray.startNewSubPath (icon.translated (0.0f, -16.0f));
        tray.lineTo (icon.translated (0.0f, 6.0f));
        tray.startNewSubPath (icon.translated (-7.0f, -1.0f));
        tray.lineTo (icon.translated (0.0f, 6.0f));
        tray.lineTo (icon.translated (7.0f, -1.0f));
        g.setColour (textFaint);
        g.strokePath (tray, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        drawLabel (g, "Drop audio files, folders or groups here", { zone.getX(), 388.0f, zone.getWidth(), 18.0f }, font (13.0f), textDim);
        drawLabel (g, "or", { zone.getX(), 414.0f, zone.getWidth(), 18.0f }, font (12.0f), textFaint);
    }

    void drawTransportPanel (juce::Graphics& g)
    {
        drawPanel (g, { 14.0f, 652.0f, 1252.0f, 78.0f });

        const auto slider = toFloat (Layout::levelSlider);
        // The LEVEL label sits 15 px above the slider, nudged 2 px right of the slider's left
        // edge.
        drawSectionLabel (g, "LEVEL", { slider.getX() + 2.0f, slider.getY() - 15.0f, 80.0f, 12.0f });
        const auto clip = toFloat (Layout::clipButton);
        // The CLIP label is 10 px wider than the button on each side and centred on it, so the
        // word can be wider than the light.
        drawSectionLabel (g, "CLIP", { clip.getX() - 10.0f, clip.getY() - 13.0f, clip.getWidth() + 20.0f, 12.0f }, juce::Justification::centred);
    }

    // The whole window is filled with a top-to-bottom gradient first. Every panel then paints over
    // that fill in a fixed order.
    void drawBackground (juce::Graphics& g, int width, int height)
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF181818), 0.0f, juce::Colour (0xFF141414), (float) height));
        g.fillAll();
        drawTopBar (g);
        drawWavePanel (g);
        drawKnobPanel (g);
        drawMeterPanel (g);
        drawBrowserPanel (g);
        drawTransportPanel (g);
        // The panels take their horizontal extent from the layout and fixed coordinates, not from
        // the image width passed in.
        juce::ignoreUnused (width);
    }

    //==============================================================================
    /** The bodies of neighbouring buttons keep a small gap; the whole picture stays clickable. */
    juce::Rectangle<float> buttonBody (int width, int height)
    {
        // Insetting by 3 px on every side leaves 6 px of empty picture between the bodies of two
        // buttons that touch.
        return bounds (width, height).reduced (3.0f);
    }

    // Any kind other than 0 or 1 falls through to the play triangle. The table uses 2 for that.
    // The point c is passed in already shifted down by 1 px for a pressed button.
    juce::Path transportIcon (juce::Point<float> c, int kind)
    {
        juce::Path icon;

        switch (kind)
        {
            case 0: // previous
                icon.addRoundedRectangle (c.x - 9.0f, c.y - 8.0f, 3.0f, 16.0f, 1.0f);
                icon.addTriangle (c.x + 8.0f, c.y - 8.0f, c.x + 8.0f, c.y + 8.0f, c.x - 5.0f, c.y);
                break;
            case 1: // next
                icon.addTriangle (c.x - 8.0f, c.y - 8.0f, c.x - 8.0f, c.y + 8.0f, c.x + 5.0f, c.y);
                icon.addRoundedRectangle (c.x + 6.0f, c.y - 8.0f, 3.0f, 16.0f, 1.0f);
                break;
            default: // play
                icon.addTriangle (c.x - 7.0f, c.y - 10.0f, c.x - 7.0f, c.y + 10.0f, c.x + 10.0f, c.y);
                break;
        }

        return icon;
    }

    void drawTransportButton (juce::Graphics& g, int width, int height, int kind, FaceState state)
    {
        const auto body = buttonBody (width, height);
        drawRaisedFace (g, body, panelRadius, state);
        // A pressed button moves its icon down 1 px, which follows the press of the raised face.
        const auto icon = transportIcon (body.getCentre().translated (0.0f, state == FaceState::down ? 1.0f : 0.0f), kind);

        // A 4 px stroke in faint accent under the filled icon adds a 2 px halo around its outline,
        // only while pressed.
        if (state == FaceState::down)
        {
            g.setColour (accent.withAlpha (0.25f));
            g.strokePath (icon, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        g.setColour (contentColour (state));
        g.fillPath (icon);
    }

    juce::Path analyseIcon (juce::Point<float> c)
    {
        // A waveform that the analysis takes apart: bars, the last ones thinned out.
        juce::Path icon;
        // These are half-heights. Each bar spans 2 × height, centred on c.y, and bars step 3.4 px
        // to the right from 8.5 px left of the centre.
        const float heights[] = { 5.0f, 10.0f, 7.0f, 12.0f, 6.0f, 3.0f };

        for (int i = 0; i < 6; ++i)
            icon.addRoundedRectangle (c.x - 8.5f + 3.4f * (float) i, c.y - heights[i], 1.8f, 2.0f * heights[i], 0.9f);

        return icon;
    }

    void drawActionButton (juce::Graphics& g, int width, int height, const juce::String& caption, bool analyse, FaceState state)
    {
        const auto body = buttonBody (width, height);
        drawRaisedFace (g, body, panelRadius, state);

        const auto captionFont = font (14.0f, true, 0.14f);
        const auto textWidth = captionFont.getStringWidthFloat (caption);
        const auto iconWidth = 18.0f, spacing = 12.0f;
        // The icon, the 12 px space and the measured caption are centred on the body as one group.
        // Left is where that group begins.
        const auto left = body.getCentreX() - (iconWidth + spacing + textWidth) * 0.5f;
        const auto centreY = body.getCentreY() + (state == FaceState::down ? 1.0f : 0.0f);
        const auto colour = contentColour (state);

        // At rest, the icon takes the accent colour and the caption keeps the normal content
        // colour. In the other states, both take the content colour for that state.
        g.setColour (state == FaceState::normal ? accent.withAlpha (0.85f) : colour);

        if (analyse)
        {
            g.fillPath (analyseIcon ({ left + iconWidth * 0.5f, centreY }));
        }
        else
        {
            // An open tray from 1 to 8 px below the centre, with a shaft rising to 9 px above it.
            // The two strokes meeting at the top of the shaft form an upward arrowhead.
            const juce::Point<float> c (left + iconWidth * 0.5f, centreY);
            juce::Path icon;
            icon.startNewSubPath (c.translated (-8.0f, 1.0f));
            icon.lineTo (c.translated (-8.0f, 8.0f));
            icon.lineTo (c.translated (8.0f, 8.0f));
            icon.lineTo (c.translated (8.0f, 1.0f));
            icon.startNewSubPath (c.translated (0.0f, 4.0f));
            icon.lineTo (c.translated (0.0f, -9.0f));
            icon.startNewSubPath (c.translated (-5.0f, -4.0f));
            icon.lineTo (c.translated (0.0f, -9.0f));
            icon.lineTo (c.translated (5.0f, -4.0f));
            g.strokePath (icon, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        // The caption box is 4 px wider than the measured text so the last glyph is not clipped.
        // It is 20 px tall and centred on the same line as the icon.
        drawLabel (g, caption, { left + iconWidth + spacing, centreY - 10.0f, textWidth + 4.0f, 20.0f }, captionFont, colour,
                   juce::Justification::centredLeft);
    }

    void drawBypassButton (juce::Graphics& g, int width, int height, FaceState state)
    {
        // This button insets only 1 px and uses the smaller button radius, unlike the transport
        // and action buttons.
        const auto body = bounds (width, height).reduced (1.0f);
        drawRaisedFace (g, body, buttonRadius, state);
        // The table registers the " on" image with FaceState::down, so the pressed face also marks
        // the switched-on state.
        const auto on = state == FaceState::down;
        const juce::Point<float> led (body.getX() + 14.0f, body.getCentreY() + (on ? 1.0f : 0.0f));

        if (on)
        {
            // On shows a lit accent dot. Off shows a 7 px recessed dot with a faint white ring in
            // the same place.
            drawLitDot (g, led, 3.0f, 7.0f, accent);
        }
        else
        {
            g.setColour (recess);
            g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (led));
            g.setColour (juce::Colours::white.withAlpha (0.1f));
            g.drawEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (led), 0.7f);
        }

        // The 22 px left trim clears the LED, whose right edge is at 17.5 px. When on, the text
        // moves down 1 px with the face and turns accent.
        drawLabel (g, "BYPASS", body.withTrimmedLeft (22.0f).withTrimmedRight (4.0f).translated (0.0f, on ? 1.0f : 0.0f),
                   font (11.0f, true, 0.1f), on ? accent : contentColour (state));
    }

    void drawZoomSign (juce::Graphics& g, int width, int height, bool plus)
    {
        const auto c = bounds (width, height).getCentre();
        g.setColour (textDim);
        // A 9 × 1.6 px bar centred in the image. The plus adds the same bar turned upright over
        // it.
        g.fillRect (juce::Rectangle<float> (9.0f, 1.6f).withCentre (c));

        if (plus)
            g.fillRect (juce::Rectangle<float> (1.6f, 9.0f).withCentre (c));
    }

    void drawClipLight (juce::Graphics& g, int width, int height, bool lit)
    {
        const auto c = bounds (width, height).getCentre();
        const auto bezel = juce::Rectangle<float> (24.0f, 24.0f).withCentre (c);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // A shadow 1 px wider than the 24 px bezel. The bezel's gradient runs from a dark top to a
        // lighter bottom.
        g.fillEllipse (bezel.expanded (1.0f));
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF0E0E0E), bezel.getY(), juce::Colour (0xFF2A2A2A), bezel.getBottom()));
        g.fillEllipse (bezel);

        // The lens is 16 px across, 4 px inside the bezel on every side.
        const auto lens = bezel.reduced (4.0f);

        if (lit)
        {
            // A radial glow, with a 20 px radius, fades from 0.45 alpha at the centre to nothing.
            // The 40 px ellipse it fills ends exactly where the fade reaches zero.
            juce::ColourGradient glow (clipRed.withAlpha (0.45f), c, clipRed.withAlpha (0.0f), c.translated (20.0f, 0.0f), true);
            g.setGradientFill (glow);
            g.fillEllipse (juce::Rectangle<float> (40.0f, 40.0f).withCentre (c));
            // The lens gradient is radial, centred 3 px above the middle. Its radius is the
            // distance to the second point, about 8.5 px, so it just covers the 8 px lens.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFFFD0C8), c.translated (0.0f, -3.0f), clipRed, c.translated (8.0f, 0.0f), true));
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF4A2224), c.translated (0.0f, -3.0f), juce::Colour (0xFF2A1415), c.translated (8.0f, 0.0f), true));
        }

        g.fillEllipse (lens);
        g.setColour (juce::Colours::white.withAlpha (lit ? 0.45f : 0.12f));
        // The sheen is the lens cut to 8 × 4 px and raised 1 px. That places it between 5 and 1 px
        // above the centre.
        g.fillEllipse (lens.reduced (4.0f).withHeight (4.0f).translated (0.0f, -1.0f));
    }

    //==============================================================================
    void drawSiteButton (juce::Graphics& g, int width, int height, FaceState state)
    {
        const auto area = bounds (width, height);
        // At rest, this and the other top-bar icons use the dim text colour instead of the state's
        // content colour.
        const auto colour = state == FaceState::normal ? textDim : contentColour (state);
        drawLabel (g, "Website", area.withTrimmedLeft (12.0f), font (12.0f), colour, juce::Justification::centredLeft);

        // An arrow pointing out of the program.
        const auto textEnd = 12.0f + font (12.0f).getStringWidthFloat ("Website") + 5.0f;
        // A 6 × 6 px diagonal runs from lower left to upper right. Its head is two 4 px arms
        // meeting at the upper point b.
        const juce::Point<float> a (textEnd, area.getCentreY() + 3.0f), b (textEnd + 6.0f, area.getCentreY() - 3.0f);
        juce::Path arrow;
        arrow.startNewSubPath (a);
        arrow.lineTo (b);
        arrow.startNewSubPath (b.translated (-4.0f, 0.0f));
        arrow.lineTo (b);
        arrow.lineTo (b.translated (0.0f, 4.0f));
        g.setColour (colour);
        g.strokePath (arrow, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void drawStoreIcon (juce::Graphics& g, int width, int height, FaceState state)
    {
        const auto c = bounds (width, height).getCentre();
        juce::Path bag;
        bag.addRoundedRectangle (c.x - 6.5f, c.y - 3.0f, 13.0f, 10.0f, 1.5f);
        juce::Path handle;
        // JUCE measures arc angles clockwise from twelve o'clock. From −π/2 to π/2 is the upper
        // half of a 3.5 × 4 px ellipse, centred on the bag's top edge, which forms the handle.
        handle.addCentredArc (c.x, c.y - 3.0f, 3.5f, 4.0f, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
        g.setColour (state == FaceState::normal ? textDim : contentColour (state));
        g.strokePath (bag, juce::PathStrokeType (1.4f));
        g.strokePath (handle, juce::PathStrokeType (1.4f));
    }

    void drawHelpIcon (juce::Graphics& g, int width, int height, FaceState state)
    {
        const auto c = bounds (width, height).getCentre();
        const auto colour = state == FaceState::normal ? textDim : contentColour (state);
        g.setColour (colour);
        g.drawEllipse (juce::Rectangle<float> (16.0f, 16.0f).withCentre (c), 1.4f);
        // The question mark is drawn in the 16 px circle's box, moved down half a pixel.
        drawLabel (g, "?", juce::Rectangle<float> (16.0f, 16.0f).withCentre (c.translated (0.0f, 0.5f)), font (11.0f, true), colour);
    }

    void drawCaption (juce::Graphics& g, int width, int height, const juce::String& caption, float centreX, bool enabled)
    {
        auto captionFont = font (10.0f, true, 0.16f);

        // Tracking is narrowed in steps of 0.02 until the caption fits within the image width
        // minus 2 px. Starting from 0.16, a caption one step too wide is drawn at 0.14.
        while (captionFont.getStringWidthFloat (caption) > (float) width - 2.0f)
            captionFont = captionFont.withExtraKerningFactor (captionFont.getExtraKerningFactor() - 0.02f);

        const auto textWidth = captionFont.getStringWidthFloat (caption) + 2.0f;
        // The text box is centred on centreX, the knob's centre in the caption image's
        // coordinates, and spans the full image height. A disabled caption uses the faint colour.
        drawLabel (g, caption, { centreX - textWidth * 0.5f, 0.0f, textWidth, (float) height }, captionFont,
                   enabled ? text : textFaint);
    }

    void drawLogoStrip (juce::Graphics& g, int width, int height)
    {
        const auto strip = bounds (width, height);
        g.setColour (juce::Colour (0xFF111111));
        g.fillRect (strip);
        g.setColour (juce::Colour (0xFF080808));
        // A dark top line, then a faint light line below it, to separate the strip from what lies
        // above. The name is left-aligned 16 px in, and the tagline is right-aligned 16 px from
        // the right edge.
        g.fillRect (strip.withHeight (1.0f));
        g.setColour (juce::Colours::white.withAlpha (0.03f));
        g.fillRect (strip.withY (1.0f).withHeight (1.0f));

        drawWordmark (g, strip.withTrimmedLeft (16.0f), 11.0f, textDim, false);
        drawLabel (g, "Multitrack drum bleed reduction", strip.withTrimmedRight (16.0f), font (10.5f), textFaint,
                   juce::Justification::centredRight);
    }
}

// Each key is a resource path, and each value paints that image at whatever size it is given.
// Variants of a control share one painter and differ only in the arguments captured.
void addMainWindowPainters (PainterTable& table)
{
    table["./Resources/bg.png"] = drawBackground;
    table["./Resources/ov/ostrevane.png"] = drawLogoStrip;

    // The knob's centre relative to its caption image's left edge. A knob centred at x 300 with
    // its caption at x 260 gives 40, the x the caption centres on.
    const auto focusCentre = (float) (Layout::focusKnob.getCentreX() - Layout::focusCaption.getX());
    const auto fineCentre = (float) (Layout::fineKnob.getCentreX() - Layout::fineCaption.getX());
    table["./Resources/mainKnob/focus.png"] = [=] (juce::Graphics& g, int w, int h) { drawCaption (g, w, h, "FOCUS", focusCentre, true); };
    table["./Resources/mainKnob/focus disabled.png"] = [=] (juce::Graphics& g, int w, int h) { drawCaption (g, w, h, "FOCUS", focusCentre, false); };
    table["./Resources/fineKnob/fine.png"] = [=] (juce::Graphics& g, int w, int h) { drawCaption (g, w, h, "FINE", fineCentre, true); };
    table["./Resources/fineKnob/fine disabled.png"] = [=] (juce::Graphics& g, int w, int h) { drawCaption (g, w, h, "FINE", fineCentre, false); };

    // The suffixes are appended to each base path. The empty one names the resting image, giving,
    // for example, "previous.png", "previous over.png" and "previous down.png".
    const std::array<std::pair<const char*, FaceState>, 3> pressStates { {
        { "", FaceState::normal }, { " over", FaceState::hover }, { " down", FaceState::down }
    } };

    for (const auto& [suffix, state] : pressStates)
    {
        // C++17 lambdas cannot capture a structured binding, so the state is copied into a plain
        // local to capture it by value.
        const auto s = state;
        // Kinds 0 and 1 pick the previous and next icons. Kind 2 takes transportIcon's default
        // play triangle.
        table[std::string ("./Resources/previousButton/previous") + suffix + ".png"] = [s] (juce::Graphics& g, int w, int h) { drawTransportButton (g, w, h, 0, s); };
        table[std::string ("./Resources/nextButton/next") + suffix + ".png"] = [s] (juce::Graphics& g, int w, int h) { drawTransportButton (g, w, h, 1, s); };
        table[std::string ("./Resources/playButton/play") + suffix + ".png"] = [s] (juce::Graphics& g, int w, int h) { drawTransportButton (g, w, h, 2, s); };
    }

    // These are two-state switches, so the third image is " on" rather than " down". It still maps
    // to the pressed face.
    const std::array<std::pair<const char*, FaceState>, 3> switchStates { {
        { "", FaceState::normal }, { " over", FaceState::hover }, { " on", FaceState::down }
    } };

    for (const auto& [suffix, state] : switchStates)
    {
        const auto s = state;
        // Both action buttons share one painter. The flag chooses the bars icon for analysis or
        // the tray and arrow for export.
        table[std::string ("./Resources/processButton/process") + suffix + ".png"] = [s] (juce::Graphics& g, int w, int h) { drawActionButton (g, w, h, "ANALYZE", true, s); };
        table[std::string ("./Resources/exportButton/export") + suffix + ".png"] = [s] (juce::Graphics& g, int w, int h) { drawActionButton (g, w, h, "EXPORT", false, s); };
        table[std::string ("./Resources/bypass/bypass") + suffix + ".png"] = [s] (juce::Graphics& g, int w, int h) { drawBypassButton (g, w, h, s); };
    }

    // The zoom signs and clip lights ignore hover and press, so each has one image per look and no
    // state loop.
    table["./Resources/slider/slider plus.png"] = [] (juce::Graphics& g, int w, int h) { drawZoomSign (g, w, h, true); };
    table["./Resources/slider/slider minus.png"] = [] (juce::Graphics& g, int w, int h) { drawZoomSign (g, w, h, false); };
    table["./Resources/clip/clipOff.png"] = [] (juce::Graphics& g, int w, int h) { drawClipLight (g, w, h, false); };
    table["./Resources/clip/clipOn.png"] = [] (juce::Graphics& g, int w, int h) { drawClipLight (g, w, h, true); };

    // The top-bar links name their states without a space before the suffix, for example
    // "ovSiteButtonHover.png".
    const std::array<std::pair<const char*, FaceState>, 3> linkStates { {
        { "Normal", FaceState::normal }, { "Hover", FaceState::hover }, { "Clicked", FaceState::down }
    } };

    for (const auto& [suffix, state] : linkStates)
    {
        const auto s = state;
        table[std::string ("./Resources/ov/ovSiteButton") + suffix + ".png"] = [s] (juce::Graphics& g, int w, int h) { drawSiteButton (g, w, h, s); };
        table[std::string ("./Resources/ov/ovStoreButton") + suffix + ".png"] = [s] (juce::Graphics& g, int w, int h) { drawStoreIcon (g, w, h, s); };
        table[std::string ("./Resources/ov/ovHelpButton") + suffix + ".png"] = [s] (juce::Graphics& g, int w, int h) { drawHelpIcon (g, w, h, s); };
    }
}
