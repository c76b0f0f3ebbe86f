// The sheets compose the pictures as their controls draw them (three slices,
// tiles, turned knob layers, the dot ring, the meter's rows), so that what is
// judged here is what the program will show.
#include "tools/images/ImageSheets.h"
#include "tools/ImageInventory.h"
#include "tools/images/ImageStyle.h"
#include "tools/images/KnobImageGeometry.h"
#include "tools/images/MainWindowLayout.h"

#include <functional>
#include <vector>

namespace
{
    using namespace ImageStyle;
    namespace Layout = MainWindowLayout;

    // The dark backdrop most cells use; some cells use pure black instead, so a picture's soft
    // edges can be judged against both.
    const juce::Colour darkGround { 0xFF1E1E1E };

    // One labelled tile on a sheet. renderSheets calls draw with the origin moved to the content's
    // top-left corner and the clip cut to width by height, so draw works in local coordinates and
    // cannot spill into neighbouring cells.
    struct Cell
    {
        juce::String label;
        // Content size only; renderSheets adds pad on every side and a labelHeight strip below.
        int width, height;
        // Fills the padded box behind the content but not the label strip, which keeps the sheet's
        // own grey.
        juce::Colour ground;
        std::function<void (juce::Graphics&)> draw;
    };

    /** Cells flowed left to right into rows, each labelled underneath, on pages small enough to view at full size. */
    std::vector<juce::Image> renderSheets (const juce::String& title, const std::vector<Cell>& cells)
    {
        // Pages are a fixed 1140 wide, and each is cut before it passes 1040 high so it can be
        // viewed at full size. The top titleHeight pixels of every page hold the title.
        constexpr int sheetWidth = 1140, maxHeight = 1040, pad = 10, labelHeight = 16, titleHeight = 36;
        // One list of placed cells per page. The pointers point into the caller's cells and are
        // only used before this function returns.
        std::vector<std::vector<std::pair<const Cell*, juce::Rectangle<int>>>> pages (1);
        // Each page starts at the title's height and grows to the lowest placed box plus pad.
        std::vector<int> pageHeights (1, titleHeight);
        int x = pad, y = titleHeight, rowHeight = 0;

        for (const auto& cell : cells)
        {
            // Outer box of a cell. For example, a 200 x 100 cell takes 220 x 136: pad 10 on each
            // side, plus the 16-pixel label.
            const auto w = cell.width + 2 * pad, h = cell.height + 2 * pad + labelHeight;

            // Start a new row when the box would pass the right margin. The x > pad test lets a
            // box wider than the page still sit alone on its row, instead of wrapping forever.
            // Example: x = 900 and w = 300 gives 1200 > 1130, so the box wraps.
            if (x + w > sheetWidth - pad && x > pad)
            {
                x = pad;
                // The next row starts below the tallest box of the row just closed.
                y += rowHeight + pad;
                rowHeight = 0;
            }

            // Start a new page when the box would pass the bottom margin. The y > titleHeight test
            // lets a box taller than a page still go alone on a fresh page; that page then grows
            // past maxHeight through pageHeights.
            if (y + h > maxHeight - pad && y > titleHeight)
            {
                pages.emplace_back();
                pageHeights.push_back (titleHeight);
                x = pad;
                y = titleHeight;
                rowHeight = 0;
            }

            pages.back().push_back ({ &cell, { x, y, w, h } });
            // Track the page's lowest box, so the page image is only as tall as its content.
            pageHeights.back() = juce::jmax (pageHeights.back(), y + h + pad);
            x += w + pad;
            rowHeight = juce::jmax (rowHeight, h);
        }

        std::vector<juce::Image> sheets;

        for (size_t page = 0; page < pages.size(); ++page)
        {
            // Cleared to transparent first, then painted over with the sheet's grey.
            juce::Image sheet (juce::Image::ARGB, sheetWidth, pageHeights[page], true, juce::SoftwareImageType());
            juce::Graphics g (sheet);
            g.fillAll (juce::Colour (0xFF2B2B2B));
            // The "(n of m)" suffix appears only when the cells spilled onto more than one page.
            drawLabel (g, title + (pages.size() > 1 ? juce::String::formatted ("  (%d of %d)", (int) page + 1, (int) pages.size()) : juce::String()),
                       { (float) pad, 0.0f, (float) sheetWidth, (float) titleHeight }, font (16.0f, true), textBright,
                       juce::Justification::centredLeft);

            // The pair is copied, so removeFromBottom below changes only this local rectangle.
            for (auto [cell, place] : pages[page])
            {
                const auto content = juce::Rectangle<int> (place.getX() + pad, place.getY() + pad, cell->width, cell->height);
                g.setColour (cell->ground);
                // The ground covers the padded box except the label strip at its bottom.
                g.fillRect (place.withTrimmedBottom (labelHeight));
                // Save, clip and shift for the cell's drawing, then restore before the label, so
                // the label is drawn in sheet coordinates again and is not clipped away.
                g.saveState();
                g.reduceClipRegion (content);
                g.setOrigin (content.getPosition());
                cell->draw (g);
                g.restoreState();
                drawLabel (g, cell->label, place.removeFromBottom (labelHeight).toFloat(), font (10.0f), text);
            }

            sheets.push_back (sheet);
        }

        return sheets;
    }

    // Missing paths give one shared null image of zero size instead of failing. Callers that size
    // things from a picture then get zeros.
    const juce::Image& get (const DrawnImages& images, std::string_view path)
    {
        static const juce::Image none;
        const auto found = images.find (path);
        return found != images.end() ? found->second : none;
    }

    //==============================================================================
    // The controls' drawing, as far as the sheets need it.

    void drawThreeSlice (juce::Graphics& g, const juce::Image& image, int y, int width, int height, int leftCap, int rightCap)
    {
        // Stretches the picture to width by height in three parts. The caps keep their source
        // widths and the middle stretches. Example: a 100-wide picture, caps 20 and 20, width 300.
        // The left cap goes to 0..20, source 20..80 goes to 20..280, and source 80..100 goes to
        // 280..300. Every part is stretched vertically to height.
        const auto w = image.getWidth(), h = image.getHeight();
        g.drawImage (image, 0, y, leftCap, height, 0, 0, leftCap, h);

        // The middle is skipped when the target or the source has no room between the caps, e.g. a
        // width of 40 with caps of 20 and 20.
        if (width - leftCap - rightCap > 0 && w - leftCap - rightCap > 0)
            g.drawImage (image, leftCap, y, width - leftCap - rightCap, height, leftCap, 0, w - leftCap - rightCap, h);

        g.drawImage (image, width - rightCap, y, rightCap, height, w - rightCap, 0, rightCap, h);
    }

    // Finds the knob set whose prefix matches. When none matches it returns false, and drawKnob
    // then reuses the plain base for the disabled look.
    bool hasDisabledBase (std::string_view prefix)
    {
        for (const auto& set : getKnobImageSets())
            if (set.prefix == prefix)
                return set.hasDisabledBase;

        return false;
    }

    void drawKnob (juce::Graphics& g, const DrawnImages& images, const KnobImageGeometry& geometry, int width, int height,
                   float value, bool enabled, int dotCount)
    {
        const std::string prefix (geometry.prefix);
        const auto& base = get (images, prefix + "base.png");
        const auto& disabledBase = get (images, prefix + (hasDisabledBase (geometry.prefix) ? "base disabled.png" : "base.png"));
        // Every layer is scaled by the base picture's factors, so all layers are taken to share
        // the base's natural size.
        const auto sx = (float) width / (float) base.getWidth(), sy = (float) height / (float) base.getHeight();
        const auto angle = KnobImageGeometry::getKnobAngle (value);
        const auto scale = juce::AffineTransform::scale (sx, sy);

        // Rotates a layer about its own centre in source pixels, then scales it, so the turn stays
        // centred whatever size the knob is drawn at.
        const auto turned = [&] (const juce::Image& image)
        {
            g.drawImageTransformed (image, juce::AffineTransform::rotation (angle, (float) image.getWidth() * 0.5f,
                                                                            (float) image.getHeight() * 0.5f).followedBy (scale));
        };

        // The disabled base is drawn through the base's source size, so the two base pictures must
        // be the same size.
        g.drawImage (enabled ? base : disabledBase, 0, 0, width, height, 0, 0, base.getWidth(), base.getHeight());
        // Layer order: the mid gradient turns; the light detail and shadow stay fixed; the top
        // gradient turns and swaps for its disabled picture when disabled; the top light goes on
        // last.
        turned (get (images, prefix + "mid gradient.png"));
        g.drawImageTransformed (get (images, prefix + "top light detail.png"), scale);
        g.drawImageTransformed (get (images, prefix + "top shadow.png"), scale);
        turned (get (images, prefix + (enabled ? "top gradient.png" : "top gradient disabled.png")));
        g.drawImageTransformed (get (images, prefix + "top light.png"), scale);

        const auto& dot = get (images, prefix + "dot on.png");

        // Dots light up in order with a linear fade on the partly reached one. Example: dotCount
        // 4, value 0.6. Dots 0 and 1 are full, since 0.6 exceeds 0.25 and 0.5. Dot 2 gets (0.6 -
        // 0.5) * 4 = 0.4. Dot 3 stays at 0 and is skipped.
        for (int i = 0; i < dotCount; ++i)
        {
            const auto n = (float) dotCount;
            float opacity = 0.0f;

            if (value > (float) (i + 1) / n)
                opacity = 1.0f;
            else if (value >= (float) i / n)
                opacity = juce::jmin (1.0f, std::abs (value - (float) i / n) * n);   // rounding can pass 1 at the last dot

            if (opacity <= 0.0f)
                continue;

            g.setOpacity (opacity);
            // First rotates the dot about the pivot by its own angle, then adds offset in unscaled
            // knob coordinates, then scales with the knob. shift is added last, in output pixels,
            // so it is not scaled.
            g.drawImageTransformed (dot, juce::AffineTransform::rotation (geometry.getDotAngle (i, dotCount), geometry.pivot.x, geometry.pivot.y)
                                             .translated (geometry.offset)
                                             .scaled (sx, sy)
                                             .translated (geometry.shift));
            // Reset, so drawing after the knob in this context is not faded by the last dot's
            // opacity.
            g.setOpacity (1.0f);
        }
    }

    void drawMeter (juce::Graphics& g, const DrawnImages& images, int width, int height, float level, const juce::String& readout)
    {
        const std::string meter = "./Resources/suppressionMeter/";
        const auto& readoutBase = get (images, meter + "suppressionIndincatorBase.png");
        const auto& headerOn = get (images, meter + "suppressionMeterHeaderOn.png");
        const auto& headerOff = get (images, meter + "suppressionMeterHeaderOff.png");
        const auto& ledOn = get (images, meter + "suppressionMeterLedOn.png");
        const auto& ledOff = get (images, meter + "suppressionMeterLedOff.png");
        const auto& glow = get (images, meter + "suppressionIndincatorGlow.png");
        const auto readoutHeight = readoutBase.getHeight();
        // The LED rows start below the readout band and the header picture.
        const auto top = headerOn.getHeight() + readoutHeight;
        // The remaining height is split into 41 evenly rounded rows. Example: if top were 60 at a
        // height of 347, step = round(287 / 41) = 7.
        const auto step = juce::roundToInt ((double) (height - top) / 41.0);
        // Truncates. Level 0.5 gives 20 lit rows (20.5), 0.42 gives 17, 1.0 gives all 41, and 0
        // gives none.
        const auto lit = (int) (41.0f * level);
        // The meter's parts are drawn at their natural size rather than stretched into their
        // bands.
        const auto natural = juce::RectanglePlacement (juce::RectanglePlacement::doNotResize);

        // Black first, then the base stretched over the whole meter.
        g.fillAll (juce::Colours::black);
        const auto& base = get (images, meter + "suppressionMeterBase.png");
        g.drawImage (base, 0, 0, width, height, 0, 0, base.getWidth(), base.getHeight());
        g.drawImageWithin (readoutBase, 0, 0, width, readoutHeight, natural);
        g.setColour (juce::Colour (0xFFBFEAFF));
        g.setFont (juce::Font (15.0f));
        // The readout is fitted to one line in the readout band and may shrink to 70% width.
        g.drawFittedText (readout, 0, 0, width, readoutHeight, juce::Justification::centred, 1, 0.7f);
        g.drawImageWithin (glow, 0, 0, width, glow.getHeight(), natural);
        // The header shows its lit picture as soon as any row is lit.
        g.drawImageWithin (lit > 0 ? headerOn : headerOff, 0, readoutHeight, width - 3, headerOn.getHeight(), natural);

        // Rows below lit, counted from the top, show the unlit picture.
        for (int i = 0; i < 41; ++i)
            g.drawImageWithin (i < lit ? ledOn : ledOff, 0, top + i * step, width - 3, ledOn.getHeight(), natural);

        // A closing header, always unlit, sits right after the 41st row.
        g.drawImageWithin (headerOff, 0, top + step * 41, width - 3, headerOff.getHeight(), natural);
    }

    void drawHorizontalSlider (juce::Graphics& g, const DrawnImages& images, int w, int h, double value, double maximum)
    {
        const auto& path = get (images, "./Resources/slider/slider path.png");
        const auto& fill = get (images, "./Resources/slider/slider path fill.png");
        const auto& thumb = get (images, "./Resources/slider/slider knob.png");
        const auto pw = path.getWidth(), ph = path.getHeight(), kw = thumb.getWidth(), kh = thumb.getHeight();
        // scale maps the track picture's width to w. The thumb is scaled the same way but never
        // below 0.7. v is value as a fraction of maximum, e.g. 1.0 / 1.4 gives about 0.714.
        const auto scale = (double) w / pw, thumbScale = juce::jmax (scale, 0.7), v = value / maximum;
        // The track keeps its natural height and is centred vertically.
        const auto pathY = juce::roundToInt ((h - ph) * 0.5);

        g.drawImage (path, 0, pathY, w, ph, 0, 0, pw, ph);
        // The fill shows the source from 0 up to the thumb centre's position along the track,
        // stretched by scale. Example: pw 200, kw 20, v 0.5 and scale 1 give a source width of 90
        // + 10 = 100.
        g.drawImage (fill, 0, pathY, juce::roundToInt (v * scale * (pw - kw) + kw * scale * 0.5), ph,
                     0, 0, juce::roundToInt ((pw - kw) * v + kw * 0.5), ph);
        // The thumb's x moves linearly with v, less half its scaled width. Its y centres it within
        // the upper nine-tenths of h.
        g.drawImage (thumb, juce::roundToInt ((pw - 24) * v * scale - kw * thumbScale * 0.5 + scale * 11),
                     juce::roundToInt (((double) (h * 9) / 10.0 - kh * thumbScale) * 0.5),
                     juce::roundToInt (kw * thumbScale), juce::roundToInt (kh * thumbScale), 0, 0, kw, kh);
    }

    void drawVerticalSlider (juce::Graphics& g, const DrawnImages& images, int w, int h, double value, double maximum)
    {
        const auto& path = get (images, "./Resources/slider/slider path vertical.png");
        const auto& thumb = get (images, "./Resources/slider/slider knob.png");
        const auto pw = path.getWidth(), ph = path.getHeight(), kw = thumb.getWidth(), kh = thumb.getHeight();
        // The track is stretched to h at its natural width, and the thumb scales by the same
        // vertical factor.
        const auto scale = (double) h / ph, v = value / maximum;
        g.drawImage (path, juce::roundToInt ((w - pw) * 0.5), 0, pw, h, 0, 0, pw, ph);
        // v = 1 puts the thumb at the top and v = 0 puts it (ph - kh) * scale down. Example: 0.3 /
        // 0.9 places it two-thirds of the way down that travel.
        g.drawImage (thumb, juce::roundToInt ((w - kw * scale) * 0.5), juce::roundToInt ((1.0 - v) * (ph - kh) * scale),
                     juce::roundToInt (kw * scale), juce::roundToInt (kh * scale), 0, 0, kw, kh);
    }

    // Draws the track, then the thumb over it. Each is a start cap and an end cap at their natural
    // lengths, with the middle picture tiled between them.
    void drawScrollBar (juce::Graphics& g, const DrawnImages& images, int width, int height, bool vertical, int thumbStart, int thumbSize)
    {
        const std::string bar = "./Resources/scrollbar/scrollbar";
        const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::xLeft);
        const auto tile = [&] (const juce::Image& image, juce::Rectangle<int> area)
        {
            // An image fill repeats the middle picture instead of stretching it. The pattern is
            // anchored at the context's origin, not at the area. The fill goes back to plain black
            // afterwards, so later fills are not patterned.
            g.setFillType (juce::FillType (image, {}));
            g.fillRect (area);
            g.setFillType (juce::FillType (juce::Colours::black));
        };

        if (! vertical)
        {
            for (auto [part, start, size] : { std::tuple { "Path", 0, width }, std::tuple { "Selector", thumbStart, thumbSize } })
            {
                const auto& left = get (images, bar + "Horizontal" + part + "Left.png");
                const auto& mid = get (images, bar + "Horizontal" + part + "Mid.png");
                const auto& right = get (images, bar + "Horizontal" + part + "Right.png");
                g.drawImageWithin (left, start, 0, left.getWidth(), height, placement);
                // The tiled part is what is left of size after both caps. For a thumb of 16 it can
                // be nothing at all.
                tile (mid, { start + left.getWidth(), 0, size - left.getWidth() - right.getWidth(), height });
                g.drawImageWithin (right, start + size - right.getWidth(), 0, right.getWidth(), height, placement);
            }
        }
        else
        {
            for (auto [part, start, size] : { std::tuple { "Path", 0, height }, std::tuple { "Selector", thumbStart, thumbSize } })
            {
                const auto& top = get (images, bar + "Vertical" + part + "Top.png");
                const auto& mid = get (images, bar + "Vertical" + part + "Mid.png");
                const auto& bottom = get (images, bar + "Vertical" + part + "Bottom.png");
                g.drawImageWithin (top, 0, start, width, top.getHeight(), placement);
                tile (mid, { 0, start + top.getHeight(), width, size - top.getHeight() - bottom.getHeight() });
                g.drawImageWithin (bottom, 0, start + size - bottom.getHeight(), width, bottom.getHeight(), placement);
            }
        }
    }

    void drawProgress (juce::Graphics& g, const DrawnImages& images, int width, int height, double progress)
    {
        // The empty bar spans the full width. The filled bar is at least 20 wide, so its two
        // 10-pixel caps always fit. Example: width 360 at 0.45 gives 162, and at 0 gives 20.
        drawThreeSlice (g, get (images, "./Resources/progressBar/progressBarEmpty.png"), 0, width, height, 10, 10);
        drawThreeSlice (g, get (images, "./Resources/progressBar/progressBarFilled.png"), 0,
                        juce::jmax (20, juce::roundToInt (width * progress)), height, 10, 10);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (15.0f));
        // The percentage is truncated toward zero rather than rounded.
        g.drawFittedText (juce::String ((int) (progress * 100)) + "%", 0, 0, width, height, juce::Justification::centred, 1, 0.7f);
    }

    void drawComboList (juce::Graphics& g, const DrawnImages& images, int width, const juce::StringArray& items, int highlighted)
    {
        const std::string combo = "./Resources/combobox/combobox";
        const auto& topStrip = get (images, combo + "ActiveTop.png");
        const auto& bottomStrip = get (images, combo + "ActiveBottom.png");
        // Two pixels of frame above and below 25-pixel rows, e.g. eight items give 204.
        const auto height = 2 + 25 * items.size() + 2;
        drawThreeSlice (g, topStrip, 0, width, topStrip.getHeight(), 20, 20);
        drawThreeSlice (g, bottomStrip, height - bottomStrip.getHeight(), width, bottomStrip.getHeight(), 20, 20);

        for (int i = 0; i < items.size(); ++i)
        {
            const auto key = items[i].toLowerCase();
            // The row picture follows the item's name, not its position. Only "kick" gets the top
            // pictures and only "other" the bottom ones, so a list without them shows only middle
            // rows.
            const auto place = key == "kick" ? "Top" : (key == "other" ? "Bottom" : "Mid");
            // A highlighted index of -1 matches no row, so every row uses the plain item picture.
            const auto& row = get (images, combo + "Active" + place + (i == highlighted ? "SelectedItem.png" : "Item.png"));
            // Restored at the end of each row, so the per-row origin does not add up from row to
            // row.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (0, 2 + 25 * i);
            drawThreeSlice (g, row, 0, width, 25, 20, 20);
            g.setColour (juce::Colour (0xFFB3B3B3));
            g.setFont (juce::Font (12.0f));
            // The label is lower-cased and inset 7% of the width on each side.
            g.drawText (key, (int) ((float) width * 0.07f), 0, (int) ((float) width - (float) width * 0.14f), 25, juce::Justification::centred, true);
        }
    }

    void drawComboBox (juce::Graphics& g, const DrawnImages& images, int width, int height, const juce::String& textShown, bool hovered)
    {
        // The right cap is 40 wide against 20 on the left. The text sits in the central 80% of the
        // box.
        drawThreeSlice (g, get (images, hovered ? "./Resources/combobox/comboboxHover.png" : "./Resources/combobox/comboboxNormal.png"),
                        0, width, height, 20, 40);
        g.setColour (hovered ? juce::Colours::white : juce::Colour (0xFFD0D0D0));
        g.setFont (font (16.0f));
        g.drawFittedText (textShown, juce::Rectangle<int> (width, height).getProportion (juce::Rectangle<float> (0.1f, 0.1f, 0.8f, 0.8f)),
                          juce::Justification::centred, 1, 0.7f);
    }

    void drawTooltip (juce::Graphics& g, const DrawnImages& images, int width, int height, const juce::StringArray& lines)
    {
        const auto& arrow = get (images, "./Resources/tooltip/tooltipArrow.png");
        const auto arrowH = arrow.getHeight();
        // The arrow is centred on the top edge. The body starts below it as three rectangles whose
        // 3-pixel corner notches are filled by the corner pictures.
        g.drawImageAt (arrow, width / 2 - arrow.getWidth() / 2, 0);
        g.setColour (juce::Colour (0xFFB3B3B3));
        g.fillRect (3, arrowH, width - 6, 3);
        g.fillRect (0, arrowH + 3, width, height - arrowH - 6);
        g.fillRect (3, height - 3, width - 6, 3);
        g.drawImageAt (get (images, "./Resources/tooltip/tooltipCornerNW.png"), 0, arrowH);
        g.drawImageAt (get (images, "./Resources/tooltip/tooltipCornerNE.png"), width - 3, arrowH);
        g.drawImageAt (get (images, "./Resources/tooltip/tooltipCornerSW.png"), 0, height - 3);
        g.drawImageAt (get (images, "./Resources/tooltip/tooltipCornerSE.png"), width - 3, height - 3);
        g.setColour (juce::Colour (0xFF333333));
        g.setFont (juce::Font (15.0f));

        // Two lines use the upper and lower text bands; otherwise only the first line is drawn.
        if (lines.size() > 1)
        {
            g.drawText (lines[0], 0, 8, width, 16, juce::Justification::centred, false);
            g.drawText (lines[1], 0, 17, width, 27, juce::Justification::centred, false);
        }
        else
        {
            g.drawText (lines[0], 0, 8, width, 16, juce::Justification::centred, false);
        }
    }

    void drawPushButton (juce::Graphics& g, const DrawnImages& images, juce::Rectangle<int> area, const juce::String& caption, bool hovered)
    {
        // The origin moves to the button, so the three-slice picture and the caption are laid out
        // from 0,0 and the state is restored on return.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (area.getPosition());
        drawThreeSlice (g, get (images, hovered ? "./Resources/button/buttonHover.png" : "./Resources/button/buttonNormal.png"),
                        0, area.getWidth(), area.getHeight(), 20, 20);
        g.setColour (juce::Colours::white);
        // The font is 15 at most and 60% of the button's height otherwise, e.g. 15 for a 28-high
        // button and about 10.8 for an 18-high one.
        g.setFont (juce::Font (juce::jmin (15.0f, (float) area.getHeight() * 0.6f)));
        // Up to two caption lines, inset 4 by 2 from the edges.
        g.drawFittedText (caption, area.withZeroOrigin().reduced (4, 2), juce::Justification::centred, 2);
    }

    void drawAlert (juce::Graphics& g, const DrawnImages& images, int width, int height)
    {
        drawThreeSlice (g, get (images, "./Resources/popUp/popUpBase.png"), 0, width, height, 20, 20);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (17.0f, juce::Font::bold));
        g.drawText ("Save changes?", 0, 18, width, 24, juce::Justification::centred);
        g.setFont (juce::Font (15.0f));
        g.drawFittedText ("The group \"Group-1\" has changed. Do you want to save it before closing?",
                          24, 50, width - 48, 44, juce::Justification::centred, 3);
        // Three 90-wide buttons with 15-pixel gaps, spanning 150 either side of centre and 44 from
        // the bottom. At width 420 they start at x 60, 165 and 270, and the middle one is shown
        // hovered.
        drawPushButton (g, images, { width / 2 - 150, height - 44, 90, 28 }, "Save", false);
        drawPushButton (g, images, { width / 2 - 45, height - 44, 90, 28 }, "Don't Save", true);
        drawPushButton (g, images, { width / 2 + 60, height - 44, 90, 28 }, "Cancel", false);
    }

    void drawCheckBox (juce::Graphics& g, const DrawnImages& images, bool ticked, bool hovered, const juce::String& caption)
    {
        const auto& off = get (images, "./Resources/mainKnob/main knob dot off.png");
        const auto& on = get (images, "./Resources/mainKnob/main knob dot on.png");
        // The hover look is a copy of the lit dot at 20% alpha, made fresh on every call.
        auto hoverOff = on.createCopy();
        hoverOff.multiplyAllAlphas (0.2f);
        const auto& shown = ticked ? on : (hovered ? hoverOff : off);
        g.drawImageAt (shown, 0, 0);

        if (caption.isNotEmpty())
        {
            g.setColour (juce::Colour (0xFFF5F5F5));
            g.setFont (juce::Font (15.0f));
            // The caption starts right of the wider dot picture, in a fixed 300 by 30 box.
            g.drawText (caption, juce::Rectangle<float> ((float) juce::jmax (off.getWidth(), on.getWidth()), 2.0f, 300.0f, 30.0f),
                        juce::Justification::centredLeft, false);
        }
    }

    /** The Audio Setup or the Folder Setup page: the panel stretched over 448 x 250, its children at their proportions. */
    void drawSettingsPage (juce::Graphics& g, const DrawnImages& images, bool folderPage)
    {
        constexpr int w = 448, h = 250;
        // Maps fractions of the 448 x 250 page to pixels. For example, an x of 0.5 lands at 224
        // and a height of 0.12 spans 30.
        const auto at = [] (float x, float y, float width, float height)
        {
            return juce::Rectangle<int> (w, h).getProportion (juce::Rectangle<float> (x, y, width, height));
        };

        g.fillAll (juce::Colours::black);
        const auto& panel = get (images, "./Resources/popUp/popUpBase.png");
        // The panel picture is stretched to the whole page.
        g.drawImage (panel, 0, 0, w, h, 0, 0, panel.getWidth(), panel.getHeight());
        g.setFont (juce::Font (15.0f));

        if (folderPage)
        {
            g.setColour (juce::Colour (0xFF808080));
            g.drawText ("Temporary files location", at (0.08f, 0.1f, 0.6f, 0.2f), juce::Justification::centredLeft);
            g.drawText ("Other settings", at (0.08f, 0.4f, 0.5f, 0.2f), juce::Justification::centredLeft);
            g.setColour (juce::Colour (0xFFF5F5F5));
            g.drawText ("Click Browse to select a location", at (0.08f, 0.2f, 0.6f, 0.2f), juce::Justification::centredLeft);
            drawPushButton (g, images, at (0.65f, 0.25f, 0.2f, 0.12f), "Browse", false);
            const auto switchArea = at (0.08f, 0.55f, 0.8f, 0.12f);
            // The switch picture is drawn at its natural size from its area's top-left corner, not
            // fitted into the area.
            g.drawImageAt (get (images, "./Resources/exportGroupButton/exportOn.png"), switchArea.getX(), switchArea.getY());
            drawPushButton (g, images, at (0.15f, 0.85f, 0.2f, 0.12f), "Save", true);
            drawPushButton (g, images, at (0.4f, 0.85f, 0.2f, 0.12f), "Use defaults", false);
            drawPushButton (g, images, at (0.65f, 0.85f, 0.2f, 0.12f), "Cancel", false);
            return;
        }

        // Parallel arrays indexed by row; rows holds each row's top as a fraction of the page
        // height.
        const char* labels[] = { "Driver:", "Device:", "Output L:", "Output R:" };
        const char* choices[] = { "JACK", "system", "out_1", "out_2" };
        const float rows[] = { 0.05f, 0.23f, 0.41f, 0.59f };

        for (int i = 0; i < 4; ++i)
        {
            g.setColour (juce::Colour (0xFFF5F5F5));
            g.setFont (juce::Font (15.0f));
            g.drawText (labels[i], at (0.1f, rows[i], 0.3f, 0.145f).reduced (4, 0), juce::Justification::centredRight);
            const auto box = at (0.45f, rows[i], 0.45f, 0.145f);
            // Restores the origin each row, so every combo box is placed from the page's own
            // coordinates.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (box.getPosition());
            // Only the second row's box is shown hovered.
            drawComboBox (g, images, box.getWidth(), box.getHeight(), choices[i], i == 1);
        }

        drawPushButton (g, images, at (0.2f, 0.8f, 0.2f, 0.14f), "Save", false);
        drawPushButton (g, images, at (0.6f, 0.8f, 0.2f, 0.14f), "Cancel", false);
    }

    // One row of a browser table. In drawTable, selected wins over hovered, and drumType is only
    // shown in the tracks table.
    struct BrowserRow
    {
        juce::String name;
        bool selected, hovered;
        juce::String drumType;
    };

    void drawTable (juce::Graphics& g, const DrawnImages& images, bool tracks, int width, int height, const std::vector<BrowserRow>& rows, int insertIndex)
    {
        // The tracks table takes the "Channel" pictures and the groups table the "Track" pictures.
        const std::string browser = std::string ("./Resources/fileBrowser/fileBrowser") + (tracks ? "Channel" : "Track");
        const auto& top = get (images, browser + "Top.png");
        const auto& bottom = get (images, browser + "Bottom.png");
        const auto& insert = get (images, "./Resources/fileBrowser/fileBrowserChannelInsert.png");
        g.drawImageAt (top, 0, 0);
        // The empty body tiles its picture between the top and bottom pieces. The fill is reset to
        // black afterwards.
        g.setFillType (juce::FillType (get (images, browser + "Empty.png"), {}));
        g.fillRect (0, top.getHeight(), width, height - bottom.getHeight() - top.getHeight());
        g.setFillType (juce::FillType (juce::Colours::black));
        g.drawImageAt (bottom, 0, height - bottom.getHeight());

        for (int i = 0; i < (int) rows.size(); ++i)
        {
            juce::Graphics::ScopedSaveState state (g);
            // Rows are 42 high from y 0, so the first row is drawn over the top piece.
            g.setOrigin (0, 42 * i);
            const auto& row = rows[(size_t) i];
            const auto& background = get (images, browser + (row.selected ? "Selected.png" : (row.hovered ? "Hover.png" : "Normal.png")));
            g.drawImage (background, 0, 0, width, 42, 0, 0, background.getWidth(), background.getHeight());
            // The insertion picture is split in half so it straddles a row boundary. With
            // insertIndex 2, row 1 gets the upper half at its bottom and row 2 the lower half at
            // its top. An index of -1 draws neither.
            const auto half = insert.getHeight() / 2;
            const auto x = tracks ? 0 : 3;

            if (i == insertIndex)
                g.drawImage (insert, x, 0, width, half, 0, half, insert.getWidth(), insert.getHeight() - half);
            if (i == insertIndex - 1)
                g.drawImage (insert, x, 42 - half, width, half, 0, 0, insert.getWidth(), half);

            g.setFont (juce::Font ("DejaVu Sans", 16.0f, juce::Font::plain));
            g.setColour (row.selected ? juce::Colours::white : juce::Colour (0xFFD6D6D6));

            if (tracks)
            {
                // A track row shows its name in 130 pixels, the export picture only when selected,
                // and a 95 x 30 combo box that is hovered along with the row.
                g.drawText (row.name, 12, 0, 130, 42, juce::Justification::centredLeft, true);

                if (row.selected)
                    g.drawImageAt (get (images, "./Resources/exportChannel/exportChannelNormal.png"), 145, 9);

                g.saveState();
                g.setOrigin (176, 7);
                drawComboBox (g, images, 95, 30, row.drumType, row.hovered);
                g.restoreState();
            }
            else
            {
                // A group row shows its name in 80 pixels and the close picture, which swaps with
                // the row's hover state.
                g.drawText (row.name, 15, 0, 80, 42, juce::Justification::centredLeft, true);
                g.drawImageAt (get (images, row.hovered ? "./Resources/fileBrowser/fileBrowserTrackCloseHover.png"
                                                        : "./Resources/fileBrowser/fileBrowserTrackCloseNormal.png"), 96, 13);
            }
        }
    }

    void drawWaveform (juce::Graphics& g, int width, int height)
    {
        // A made-up drum track: hits that decay, the processed one with less between them.
        juce::Random random (2718);
        const auto centre = (float) height * 0.5f;
        std::vector<float> raw ((size_t) width), processed ((size_t) width);
        float envelope = 0.0f, bleed = 0.0f;

        for (int x = 0; x < width; ++x)
        {
            // Hits fall where either spacing lands: x = 10, 47, 84, 158, 195 and so on. Each hit
            // sets a new peak between 0.75 and 1.
            if (x % 74 == 10 || x % 148 == 47)
                envelope = 0.75f + 0.25f * random.nextFloat();

            // The peak decays by 7% per pixel, to about half within ten pixels.
            envelope *= 0.93f;
            // The spill between hits swings between 0.08 and 0.28. Raw adds a random share of it,
            // while processed adds at most 0.04, so processed stays lower between hits.
            bleed = 0.18f + 0.1f * std::sin ((float) x * 0.05f);
            raw[(size_t) x] = juce::jmin (1.0f, envelope + bleed * random.nextFloat());
            processed[(size_t) x] = juce::jmin (1.0f, envelope + 0.04f * random.nextFloat());
        }

        // Raw goes first and processed is painted over it, so only raw's extra spill shows in the
        // first colour.
        for (auto [values, colour] : { std::pair { &raw, juce::Colour (0xFF4FC6F1) }, std::pair { &processed, juce::Colour (0xFFDAE8EC) } })
        {
            g.setColour (colour);

            for (int x = 0; x < width; ++x)
            {
                const auto a = centre * (*values)[(size_t) x] * 0.9f;
                // Each column is a bar mirrored about the centre at up to 90% of half the height.
                // The extra 0.1 on each side keeps a zero sample 0.2 pixels thick.
                g.fillRect ((float) x, centre - a - 0.1f, 1.0f, 2.0f * a + 0.2f);
            }
        }
    }

    //==============================================================================
    void addCheckered (std::vector<Cell>& cells, const juce::String& label, const juce::Image& image, int maxWidth)
    {
        // Only scales down, e.g. 400 wide with a maximum of 200 gives 0.5.
        const auto scale = juce::jmin (1.0f, (float) maxWidth / (float) image.getWidth());
        const auto w = juce::roundToInt ((float) image.getWidth() * scale), h = juce::roundToInt ((float) image.getHeight() * scale);
        // Pictures at most 24 in both directions are shown three times larger. The test uses the
        // picture's own size.
        const auto zoom = image.getWidth() <= 24 && image.getHeight() <= 24 ? 3 : 1;
        const auto shownW = w * zoom, shownH = h * zoom;

        // The cell holds two copies side by side with an 8-pixel gap. The label gives the
        // picture's real size, whatever size it is shown at.
        cells.push_back ({ label + juce::String::formatted ("  %dx%d", image.getWidth(), image.getHeight()) + (zoom > 1 ? "  (x3)" : ""),
                           2 * shownW + 8, shownH, juce::Colour (0xFF2B2B2B),
                           [=] (juce::Graphics& g)
                           {
                               // Low quality keeps magnified pixels as hard blocks; high quality
                               // smooths pictures that were scaled down.
                               g.setImageResamplingQuality (zoom > 1 ? juce::Graphics::lowResamplingQuality : juce::Graphics::highResamplingQuality);
                               g.setColour (darkGround);
                               g.fillRect (0, 0, shownW, shownH);
                               g.drawImage (image, 0, 0, shownW, shownH, 0, 0, image.getWidth(), image.getHeight());
                               g.setColour (juce::Colours::black);
                               g.fillRect (shownW + 8, 0, shownW, shownH);
                               g.drawImage (image, shownW + 8, 0, shownW, shownH, 0, 0, image.getWidth(), image.getHeight());
                           } });
    }

    std::vector<juce::Image> makeContactSheets (const DrawnImages& images, bool knobs)
    {
        std::vector<Cell> cells;

        for (const auto& entry : getImageInventory())
        {
            // A picture counts as a knob layer only when it is at least 150 in both directions and
            // its path contains "knob". Each call keeps one side of that split.
            const auto isKnobLayer = entry.width >= 150 && entry.height >= 150 && entry.path.find ("knob") != std::string_view::npos;

            if (isKnobLayer != knobs)
                continue;

            const auto path = std::string (entry.path);
            // The label drops the first 12 characters of the path, the length of the
            // "./Resources/" prefix the paths in this file use. Widths of 540 keep the widest box
            // within a page: 2 * 540 + 8 + 20 = 1108. At 200, the 428-wide boxes go two per row.
            addCheckered (cells, juce::String (path.substr (12)), get (images, path), knobs ? 200 : 540);
        }

        return renderSheets (knobs ? "Knob layers, each on dark and on black (large sets scaled down)"
                                   : "Every other picture, on dark and on black (tiny ones magnified three times)",
                             cells);
    }

    std::vector<juce::Image> makeComposedSheets (const DrawnImages& images)
    {
        std::vector<Cell> cells;
        const auto& geometries = getKnobImageGeometries();

        for (const auto& geometry : geometries)
        {
            const auto dots = geometry.getDrawnDotCount();
            // Knobs with 39 or 23 dots get fixed sizes, the same ones used for them in the main
            // window mock-up. Others use their geometry's size.
            const auto w = geometry.numDots == 39 ? 379 : (geometry.numDots == 23 ? 256 : geometry.width);
            const auto h = geometry.numDots == 39 ? 380 : (geometry.numDots == 23 ? 257 : geometry.height);

            for (auto [value, enabled, ground] : { std::tuple { 0.0f, false, darkGround }, std::tuple { 0.5f, true, darkGround },
                                                   std::tuple { 1.0f, true, juce::Colours::black } })
            {
                // Knobs without dots get no disabled state.
                if (geometry.numDots == 0 && ! enabled)
                    continue;

                cells.push_back ({ juce::String (std::string (geometry.prefix.substr (12))) + juce::String::formatted ("at %.2f%s, %d dots", value, enabled ? "" : " disabled", dots),
                                   w, h, ground,
                                   [&images, &geometry, w, h, value = value, enabled = enabled, dots] (juce::Graphics& g)
                                   { drawKnob (g, images, geometry, w, h, value, enabled, dots); } });
            }
        }

        // These assume at least two geometries, with the first and second drawn with 39 and 23
        // dots.
        cells.push_back ({ "focus knob at 0.3", 379, 380, darkGround, [&] (juce::Graphics& g) { drawKnob (g, images, geometries[0], 379, 380, 0.3f, true, 39); } });
        cells.push_back ({ "fine knob at 0.8", 256, 257, darkGround, [&] (juce::Graphics& g) { drawKnob (g, images, geometries[1], 256, 257, 0.8f, true, 23); } });

        // Empty, half and full meters. With 41 rows, 0.5 lights 20.
        for (auto [level, readout, ground] : { std::tuple { 0.0f, "--", darkGround }, std::tuple { 0.5f, "30dB", darkGround },
                                               std::tuple { 1.0f, "60dB", juce::Colours::black } })
            cells.push_back ({ juce::String ("meter at ") + readout, 58, 347, ground,
                               [&images, level = level, readout = readout] (juce::Graphics& g) { drawMeter (g, images, 58, 347, level, readout); } });

        // The same cell is made once on dark and once on black.
        for (auto ground : { darkGround, juce::Colours::black })
        {
            cells.push_back ({ "combo boxes, list", 300, 260, ground, [&images] (juce::Graphics& g)
            {
                // setOrigin moves relative to the current origin, so the steps add up. The boxes
                // land at 0,0 and 105,0, the lists at 0,40 and 105,40, and the last box at
                // 105,110.
                drawComboBox (g, images, 95, 30, "Snare", false);
                g.setOrigin (105, 0);
                drawComboBox (g, images, 95, 30, "Floor Tom", true);
                g.setOrigin (-105, 40);
                drawComboList (g, images, 95, { "Kick", "Snare", "HiHat", "High Tom", "Low Tom", "Floor Tom", "OH", "Other" }, 2);
                g.setOrigin (105, 0);
                drawComboList (g, images, 180, { "ALSA", "JACK Audio Connection Kit" }, -1);
                g.setOrigin (0, 70);
                drawComboBox (g, images, 180, 36, "JACK", false);
            } });
        }

        for (auto ground : { darkGround, juce::Colours::black })
        {
            cells.push_back ({ "alert with buttons, progress 0 / 45 / 100 %", 420, 300, ground, [&images] (juce::Graphics& g)
            {
                drawAlert (g, images, 420, 160);
                // Each progress bar gets its own saved state, so the bars sit at y 176, 216 and
                // 256 below the 160-high alert.
                for (auto [i, p] : { std::pair { 0, 0.0 }, std::pair { 1, 0.45 }, std::pair { 2, 1.0 } })
                {
                    juce::Graphics::ScopedSaveState state (g);
                    g.setOrigin (30, 176 + 40 * i);
                    drawProgress (g, images, 360, 22, p);
                }
            } });
        }

        cells.push_back ({ "tooltips 27 and 41 high, scroll bars", 420, 160, darkGround, [&images] (juce::Graphics& g)
        {
            g.fillAll (juce::Colour (0xFF1C1C1C));
            // The origins add up: tooltips at y 0 and 40, horizontal bars at y 100 and 120, and
            // vertical bars at x 330 and 360 from y 0. The last thumb, 138 + 12, ends exactly at
            // the bar's end.
            drawTooltip (g, images, 180, 27, { "Export this track" });
            g.setOrigin (0, 40);
            drawTooltip (g, images, 300, 41, { "/home/user/drums", "kick in.wav" });
            g.setOrigin (0, 60);
            drawScrollBar (g, images, 300, 12, false, 80, 90);
            g.setOrigin (0, 20);
            drawScrollBar (g, images, 300, 12, false, 0, 16);
            g.setOrigin (330, -120);
            drawScrollBar (g, images, 12, 150, true, 30, 40);
            g.setOrigin (30, 0);
            drawScrollBar (g, images, 12, 150, true, 138, 12);
        } });

        cells.push_back ({ "check boxes: off, hover, on; A/B; sliders", 420, 360, juce::Colour (0xFF242424), [&images] (juce::Graphics& g)
        {
            // Check boxes at y 0, 32 and 64, the switch row at 104, the disabled switch at 144,
            // the horizontal slider at 184, and the two vertical sliders at 224, at x 0 and 40.
            drawCheckBox (g, images, false, false, "Don't show this warning again.");
            g.setOrigin (0, 32);
            drawCheckBox (g, images, false, true, "Don't show this warning again.");
            g.setOrigin (0, 32);
            drawCheckBox (g, images, true, false, "Don't show this warning again.");
            g.setOrigin (0, 40);
            const char* switches[] = { "ANormal", "AHover", "BNormal", "BHover", "Disabled" };

            // The loop draws the first four switch pictures 100 apart; the fifth is drawn on its
            // own row below.
            for (int i = 0; i < 4; ++i)
                g.drawImageAt (get (images, std::string ("./Resources/abSwitch/abSwitch") + switches[i] + ".png"), 100 * i, 0);

            g.setOrigin (0, 40);
            g.drawImageAt (get (images, "./Resources/abSwitch/abSwitchDisabled.png"), 0, 0);
            g.setOrigin (0, 40);
            drawHorizontalSlider (g, images, 236, 26, 1.0, 1.4);
            g.setOrigin (0, 40);
            drawVerticalSlider (g, images, 26, 125, 0.3, 0.9);
            g.setOrigin (40, 0);
            drawVerticalSlider (g, images, 26, 125, 0.0, 0.9);
        } });

        cells.push_back ({ "settings: Audio Setup", 448, 250, juce::Colours::black, [&images] (juce::Graphics& g) { drawSettingsPage (g, images, false); } });
        cells.push_back ({ "settings: Folder Setup", 448, 250, juce::Colours::black, [&images] (juce::Graphics& g) { drawSettingsPage (g, images, true); } });

        cells.push_back ({ "browser: header, groups and tracks with an insertion line", 420, 410, darkGround, [&images] (juce::Graphics& g)
        {
            g.drawImageAt (get (images, "./Resources/fileBrowser/fileBrowserHeader.png"), 2, 0);
            g.setOrigin (0, 28);
            // The groups table sits under the header at y 28 and the tracks table right of it at x
            // 135. An insert index of 2 puts the line between the second and third tracks.
            drawTable (g, images, false, 135, 371, { { "Group-1", false, false, {} }, { "Drums take 3", true, false, {} }, { "Group-3", false, true, {} } }, -1);
            g.setOrigin (135, 0);
            drawTable (g, images, true, 285, 371, { { "kick in.wav", false, false, "Kick" }, { "snare top.wav", true, false, "Snare" },
                                                   { "hat.wav", false, true, "HiHat" }, { "oh_L.wav", false, false, "OH" } }, 2);
        } });

        return renderSheets ("Composed as the controls draw them", cells);
    }

    juce::Image makeMainWindowMock (const DrawnImages& images, bool withGroup)
    {
        juce::Image mock (juce::Image::ARGB, Layout::width, Layout::height, true, juce::SoftwareImageType());
        juce::Graphics g (mock);
        // Runs a part's drawing clipped to its bounds, with the origin at their corner; the saved
        // state is restored when the lambda returns.
        const auto place = [&] (juce::Rectangle<int> bounds, std::function<void (juce::Graphics&)> draw)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (bounds);
            g.setOrigin (bounds.getPosition());
            draw (g);
        };
        const auto image = [&] (juce::Rectangle<int> bounds, std::string_view path)
        {
            const auto& picture = get (images, path);
            // The picture is scaled, keeping its proportions, to fit the bounds, and centred in
            // them.
            g.drawImageWithin (picture, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), juce::RectanglePlacement::centred);
        };

        const auto& background = get (images, "./Resources/bg.png");
        // The background is stretched to the window's size.
        g.drawImage (background, 0, 0, Layout::width, Layout::height, 0, 0, background.getWidth(), background.getHeight());

        place (Layout::waveViewer, [&] (juce::Graphics& v)
        {
            if (withGroup)
            {
                juce::Graphics::ScopedSaveState state (v);
                // The waveform fills the viewer except its bottom 12 pixels, which the scroll bar
                // takes.
                v.reduceClipRegion (0, 0, Layout::waveViewer.getWidth(), Layout::waveViewer.getHeight() - 12);
                drawWaveform (v, Layout::waveViewer.getWidth(), Layout::waveViewer.getHeight() - 12);
                v.setColour (juce::Colours::white.withAlpha (0.9f));
                // A 2-pixel line at x 380 spans the whole viewer height.
                v.fillRect (380, 0, 2, Layout::waveViewer.getHeight());
            }

            v.setOrigin (0, Layout::waveViewer.getHeight() - 12);
            // The thumb spans the whole bar.
            drawScrollBar (v, images, Layout::waveViewer.getWidth(), 12, false, 0, Layout::waveViewer.getWidth());
            // Relative to the scroll bar's origin, this moves to x 1155 and back up to y 2 of the
            // viewer.
            v.setOrigin (1155, 2 - (Layout::waveViewer.getHeight() - 12));
            v.drawImageAt (get (images, "./Resources/normaliseWaveform/normaliseWaveformNormal.png"), 0, 0);
        });

        // The knobs use the same fixed sizes and dot counts as on the composed sheets. Without a
        // group they are disabled and at 0.
        place (Layout::focusKnob, [&] (juce::Graphics& k) { drawKnob (k, images, getKnobImageGeometries()[0], 379, 380, withGroup ? 0.62f : 0.0f, withGroup, 39); });
        place (Layout::levelSlider, [&] (juce::Graphics& s) { drawHorizontalSlider (s, images, 236, 26, 1.0, 1.4); });
        place (Layout::zoomSlider, [&] (juce::Graphics& s) { drawVerticalSlider (s, images, 26, 125, withGroup ? 0.2 : 0.0, 0.9); });
        place (Layout::fineKnob, [&] (juce::Graphics& k) { drawKnob (k, images, getKnobImageGeometries()[1], 256, 257, withGroup ? 0.35f : 0.0f, withGroup, 23); });
        image (Layout::focusCaption, withGroup ? "./Resources/mainKnob/focus.png" : "./Resources/mainKnob/focus disabled.png");
        image (Layout::fineCaption, withGroup ? "./Resources/fineKnob/fine.png" : "./Resources/fineKnob/fine disabled.png");

        if (withGroup)
        {
            for (auto [bounds, readout] : { std::pair { Layout::focusReadOut, "62%" }, std::pair { Layout::fineReadOut, "35%" } })
            {
                g.setColour (juce::Colour (0xFFF5F5F5).withAlpha (0.8f));
                g.setFont (juce::Font (15.0f));
                g.drawText (readout, bounds, juce::Justification::centred);
            }
        }

        // With a group, 0.42 lights 17 of the 41 rows.
        place (Layout::meter, [&] (juce::Graphics& m) { drawMeter (m, images, 58, 347, withGroup ? 0.42f : 0.0f, withGroup ? "27dB" : "--"); });
        image (Layout::bypassButton, "./Resources/bypass/bypass.png");
        image (Layout::previousButton, "./Resources/previousButton/previous.png");
        image (Layout::playButton, withGroup ? "./Resources/playButton/play down.png" : "./Resources/playButton/play.png");
        image (Layout::nextButton, "./Resources/nextButton/next over.png");
        image (Layout::processButton, "./Resources/processButton/process over.png");
        image (Layout::exportButton, "./Resources/exportButton/export.png");
        image (Layout::zoomInButton, "./Resources/slider/slider plus.png");
        image (Layout::zoomOutButton, "./Resources/slider/slider minus.png");
        image (Layout::clipButton, withGroup ? "./Resources/clip/clipOn.png" : "./Resources/clip/clipOff.png");
        image (Layout::abButton, withGroup ? "./Resources/abSwitch/abSwitchANormal.png" : "./Resources/abSwitch/abSwitchDisabled.png");
        image (Layout::siteButton, "./Resources/ov/ovSiteButtonNormal.png");
        image (Layout::storeButton, "./Resources/ov/ovStoreButtonNormal.png");
        image (Layout::helpButton, "./Resources/ov/ovHelpButtonHover.png");
        image (Layout::logoStrip, "./Resources/ov/ostrevane.png");

        // With a group the browser tables are shown; without one, only the select-files button
        // takes their place.
        if (withGroup)
        {
            image (Layout::browserHeader, "./Resources/fileBrowser/fileBrowserHeader.png");
            place (Layout::groupsTable, [&] (juce::Graphics& t)
            {
                drawTable (t, images, false, 135, 371, { { "Drums take 3", true, false, {} }, { "Group-2", false, true, {} } }, -1);
            });
            place (Layout::tracksTable, [&] (juce::Graphics& t)
            {
                drawTable (t, images, true, 285, 371, { { "kick in.wav", false, false, "Kick" }, { "kick out.wav", false, false, "Kick" },
                                                       { "snare top.wav", true, false, "Snare" }, { "snare bottom.wav", false, true, "Snare" },
                                                       { "hat.wav", false, false, "HiHat" }, { "tom 1.wav", false, false, "High Tom" },
                                                       { "floor.wav", false, false, "Floor Tom" }, { "oh_L.wav", false, false, "OH" } }, -1);
            });
        }
        else
        {
            image (Layout::selectFilesButton, "./Resources/selectFiles/selectFilesNormal.png");
        }

        return mock;
    }

    /** Parts of the mock-up magnified twice, where pictures meet. */
    std::vector<juce::Image> makeDetailSheets (const juce::Image& mock)
    {
        // Crop areas in the mock-up's window coordinates.
        const std::pair<const char*, juce::Rectangle<int>> details[] {
            { "top bar, left", { 0, 0, 260, 70 } },
            { "top bar, title", { 540, 0, 200, 70 } },
            { "top bar, right", { 1080, 0, 200, 70 } },
            { "browser corner", { 816, 206, 270, 150 } },
            { "meter top", { 690, 210, 116, 150 } },
            { "under the focus knob", { 150, 530, 290, 115 } },
            { "fine knob and A/B", { 460, 250, 220, 110 } },
            { "transport", { 14, 646, 420, 90 } },
            { "level and clip", { 480, 646, 320, 90 } },
            { "viewer corner", { 0, 40, 200, 80 } },
            { "normalise button", { 1160, 40, 120, 80 } },
            { "bottom strip", { 0, 700, 300, 60 } }
        };

        std::vector<Cell> cells;

        for (const auto& [label, area] : details)
        {
            const auto crop = area;
            // Each cell is twice its crop's size. It holds its own copy of the mock image handle,
            // so the cell can be drawn after this loop.
            cells.push_back ({ label, 2 * crop.getWidth(), 2 * crop.getHeight(), juce::Colours::black, [mock, crop] (juce::Graphics& g)
            {
                // Low quality keeps the doubled pixels sharp, so seams between pictures stay
                // visible.
                g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                g.drawImage (mock, 0, 0, 2 * crop.getWidth(), 2 * crop.getHeight(), crop.getX(), crop.getY(), crop.getWidth(), crop.getHeight());
            } });
        }

        return renderSheets ("The main window's mock-up, magnified twice where pictures meet", cells);
    }

    bool writePng (const juce::File& file, const juce::Image& image)
    {
        // Delete first, because JUCE's FileOutputStream writes at the end of a file that already
        // exists.
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

juce::Image makeMainWindowPicture (const DrawnImages& images)
{
    return makeMainWindowMock (images, true);
}

// Stops at the first failed write, and the sheets after it are not made. createDirectory also
// succeeds when the folder already exists.
bool writeImageSheets (const juce::File& folder, const DrawnImages& images)
{
    if (! folder.createDirectory())
        return false;

    // Pages are written as name-1.png, name-2.png and so on.
    const auto writePages = [&folder] (const juce::String& name, const std::vector<juce::Image>& pages)
    {
        for (size_t i = 0; i < pages.size(); ++i)
            if (! writePng (folder.getChildFile (name + "-" + juce::String ((int) i + 1) + ".png"), pages[i]))
                return false;

        return true;
    };

    // One mock-up is made and reused, so the detail crops match main-window-mock.png.
    const auto mock = makeMainWindowMock (images, true);

    return writePages ("contact-sheet", makeContactSheets (images, false))
        && writePages ("contact-sheet-knob-layers", makeContactSheets (images, true))
        && writePages ("composed-controls", makeComposedSheets (images))
        && writePng (folder.getChildFile ("main-window-mock.png"), mock)
        && writePng (folder.getChildFile ("main-window-mock-empty.png"), makeMainWindowMock (images, false))
        && writePages ("main-window-details", makeDetailSheets (mock));
}
