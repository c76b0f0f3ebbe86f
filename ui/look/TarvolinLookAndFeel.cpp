/*
 * Gives the program its image-based look. The constructor loads every bitmap from the resource
 * folder and sets colours and the default typeface. The draw overrides then paint scroll bars,
 * buttons, switches, alerts, popup menus, combo boxes, tooltips and progress bars from those
 * images, mostly through drawThreeSliceImage. createAlertWindow builds TarvolinAlertBox windows
 * with the framework's usual results and keys. Tooltip sizing, placement and drawing share one
 * layout: an arrow image above a box with image corners.
 */
#include "TarvolinLookAndFeel.h"

#include "TarvolinAlertBox.h"
#include "TarvolinFonts.h"
#include "ThreeSliceImage.h"
#include "ui/controls/TarvolinComboBox.h"
#include "engine/files/ResourceFiles.h"

using juce::Colour;

namespace
{
    // ImageCache keeps images by file, so repeated loads of one file share a single image.
    juce::Image loadImage (const char* relativePath)
    {
        return juce::ImageCache::getFromFile (getResourceFile (relativePath));
    }

    constexpr juce::uint32 itemTextColour = 0xFFB3B3B3;
    constexpr juce::uint32 tooltipColour = 0xFFB3B3B3;
    constexpr juce::uint32 tooltipTextColour = 0xFF333333;
    // Side in pixels of each square left open at the tooltip box's corners for the corner images.
    constexpr int tooltipCorner = 3;
}

TarvolinLookAndFeel::TarvolinLookAndFeel()
{
    // The combo box has a normal and a hover box. Its popup list has top, middle and bottom row
    // images, each plain and highlighted, plus a top and a bottom edge.
    boxHover                = loadImage ("./Resources/combobox/comboboxHover.png");
    box                     = loadImage ("./Resources/combobox/comboboxNormal.png");
    popupTop                = loadImage ("./Resources/combobox/comboboxActiveTop.png");
    topItemHighlighted      = loadImage ("./Resources/combobox/comboboxActiveTopSelectedItem.png");
    topItem                 = loadImage ("./Resources/combobox/comboboxActiveTopItem.png");
    middleItemHighlighted   = loadImage ("./Resources/combobox/comboboxActiveMidSelectedItem.png");
    middleItem              = loadImage ("./Resources/combobox/comboboxActiveMidItem.png");
    popupBottom             = loadImage ("./Resources/combobox/comboboxActiveBottom.png");
    bottomItemHighlighted   = loadImage ("./Resources/combobox/comboboxActiveBottomSelectedItem.png");
    bottomItem              = loadImage ("./Resources/combobox/comboboxActiveBottomItem.png");

    tooltipArrow    = loadImage ("./Resources/tooltip/tooltipArrow.png");
    tooltipNW       = loadImage ("./Resources/tooltip/tooltipCornerNW.png");
    tooltipNE       = loadImage ("./Resources/tooltip/tooltipCornerNE.png");
    tooltipSW       = loadImage ("./Resources/tooltip/tooltipCornerSW.png");
    tooltipSE       = loadImage ("./Resources/tooltip/tooltipCornerSE.png");

    // Each scroll part is three images: start cap, tiled middle, end cap, in that order, as
    // drawScrollbarPart reads them.
    horizontalTrack = { loadImage ("./Resources/scrollbar/scrollbarHorizontalPathLeft.png"),
                        loadImage ("./Resources/scrollbar/scrollbarHorizontalPathMid.png"),
                        loadImage ("./Resources/scrollbar/scrollbarHorizontalPathRight.png") };
    horizontalThumb = { loadImage ("./Resources/scrollbar/scrollbarHorizontalSelectorLeft.png"),
                        loadImage ("./Resources/scrollbar/scrollbarHorizontalSelectorMid.png"),
                        loadImage ("./Resources/scrollbar/scrollbarHorizontalSelectorRight.png") };
    verticalTrack   = { loadImage ("./Resources/scrollbar/scrollbarVerticalPathTop.png"),
                        loadImage ("./Resources/scrollbar/scrollbarVerticalPathMid.png"),
                        loadImage ("./Resources/scrollbar/scrollbarVerticalPathBottom.png") };
    verticalThumb   = { loadImage ("./Resources/scrollbar/scrollbarVerticalSelectorTop.png"),
                        loadImage ("./Resources/scrollbar/scrollbarVerticalSelectorMid.png"),
                        loadImage ("./Resources/scrollbar/scrollbarVerticalSelectorBottom.png") };

    progressEmpty   = loadImage ("./Resources/progressBar/progressBarEmpty.png");
    progressFilled  = loadImage ("./Resources/progressBar/progressBarFilled.png");
    alertBackground = loadImage ("./Resources/popUp/popUpBase.png");
    buttonNormal    = loadImage ("./Resources/button/buttonNormal.png");
    buttonHover     = loadImage ("./Resources/button/buttonHover.png");

    switchA         = loadImage ("./Resources/abSwitch/abSwitchANormal.png");
    switchAHover    = loadImage ("./Resources/abSwitch/abSwitchAHover.png");
    switchB         = loadImage ("./Resources/abSwitch/abSwitchBNormal.png");
    switchBHover    = loadImage ("./Resources/abSwitch/abSwitchBHover.png");
    switchDisabled  = loadImage ("./Resources/abSwitch/abSwitchDisabled.png");

    // Transparent backgrounds let the images the overrides draw show instead of the framework's
    // fills.
    setColour (juce::ProgressBar::backgroundColourId,           Colour (0x00000000));
    setColour (juce::AlertWindow::textColourId,                 Colour (0xFFFFFFFF));
    setColour (juce::TextButton::textColourOffId,               Colour (0xFFFFFFFF));
    setColour (juce::TextButton::textColourOnId,                Colour (0xFFFFFFFF));
    setColour (juce::ComboBox::backgroundColourId,              Colour (0x00000000));
    setColour (juce::ComboBox::textColourId,                    Colour (0xFFD0D0D0));
    setColour (juce::PopupMenu::backgroundColourId,             Colour (0x00000000));
    setColour (juce::AlertWindow::backgroundColourId,           Colour (0x00000000));
    setColour (juce::TabbedButtonBar::tabOutlineColourId,       Colour (0xFFF5F5F5));
    setColour (juce::TabbedButtonBar::frontOutlineColourId,     Colour (0xFFF5F5F5));

    // Text that names no family draws in this typeface.
    setDefaultSansSerifTypefaceName (TarvolinFonts::sansSerifTypefaceName);
}

TarvolinLookAndFeel::~TarvolinLookAndFeel() = default;

//==============================================================================
bool TarvolinLookAndFeel::areScrollbarButtonsVisible()
{
    // Without arrow buttons the track fills the whole scroll bar.
    return false;
}

void TarvolinLookAndFeel::drawScrollbarPart (juce::Graphics& g, const ThreeImages& images, bool isVertical,
                                             int x, int y, int width, int height, int start, int size) const
{
    // Caps keep their own width (or height); the middle is a tile anchored at the component's origin.
    const int startCap = isVertical ? images.start.getHeight() : images.start.getWidth();
    const int endCap   = isVertical ? images.end.getHeight()   : images.end.getWidth();

    // A strip along the scroll axis that spans the whole bar across it.
    const auto area = [&] (int from, int length)
    {
        return isVertical ? juce::Rectangle<int> (x, from, width, length)
                          : juce::Rectangle<int> (from, y, length, height);
    };

    const auto startArea  = area (start, startCap);
    // Example: a vertical part at 10, 100 long, with caps of 6 and 8 puts the start cap at 10 to
    // 16, the middle at 16 to 102 and the end cap at 102 to 110. A part shorter than its caps
    // gives a negative middle, which isEmpty skips, and the caps overlap.
    const auto middleArea = area (start + startCap, size - startCap - endCap);
    const auto endArea    = area (start + size - endCap, endCap);

    g.drawImageWithin (images.start, startArea.getX(), startArea.getY(), startArea.getWidth(), startArea.getHeight(),
                       juce::RectanglePlacement::xLeft);

    if (images.middle.isValid() && ! middleArea.isEmpty())
    {
        // The saved state restores the fill after the tile. The identity transform ties the tile
        // to the graphics origin, so its pattern stays put while the thumb moves.
        const juce::Graphics::ScopedSaveState saved (g);
        g.setFillType (juce::FillType (images.middle, juce::AffineTransform()));
        g.fillRect (middleArea);
    }

    g.drawImageWithin (images.end, endArea.getX(), endArea.getY(), endArea.getWidth(), endArea.getHeight(),
                       juce::RectanglePlacement::xLeft);
}

void TarvolinLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                         bool isVertical, int thumbStart, int thumbSize, bool, bool)
{
    if (isVertical)
    {
        // The track spans the whole bar, and the thumb covers the framework's thumb range with the
        // same cross size.
        drawScrollbarPart (g, verticalTrack, true, x, y, width, height, y, height);
        drawScrollbarPart (g, verticalThumb, true, x, y, width, height, thumbStart, thumbSize);
    }
    else
    {
        drawScrollbarPart (g, horizontalTrack, false, x, y, width, height, x, width);
        drawScrollbarPart (g, horizontalThumb, false, x, y, width, height, thumbStart, thumbSize);
    }
}

int TarvolinLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& scrollBar)
{
    // Vertical thumbs may shrink to 12, horizontal ones to 16.
    return scrollBar.isVertical() ? 12 : 16;
}

int TarvolinLookAndFeel::getDefaultScrollbarWidth()
{
    // Matches the vertical thumb's minimum, so a vertical thumb is never shorter than the bar is
    // wide.
    return 12;
}

//==============================================================================
void TarvolinLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool isMouseOver, bool isButtonDown)
{
    // Pressing shows the normal image, so only hover without a press lights the button.
    const auto& image = isMouseOver && ! isButtonDown ? buttonHover : buttonNormal;
    drawThreeSliceImage (g, image, 0, button.getWidth(), button.getHeight(), 20, 20);
}

void TarvolinLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool)
{
    // Disabled overrides the toggle state. Otherwise off shows the A image and on the B image,
    // each with its hover variant.
    const auto& image = ! button.isEnabled()        ? switchDisabled
                      : ! button.getToggleState()   ? (isMouseOver ? switchAHover : switchA)
                                                    : (isMouseOver ? switchBHover : switchB);

    // The whole image is stretched to the button's size.
    g.drawImage (image, 0, 0, button.getWidth(), button.getHeight(), 0, 0, image.getWidth(), image.getHeight());
}

//==============================================================================
juce::AlertWindow* TarvolinLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                           const juce::String& button1, const juce::String& button2,
                                                           const juce::String& button3, juce::MessageBoxIconType iconType,
                                                           int numButtons, juce::Component* associatedComponent)
{
    // Takes the message manager lock, so another thread can call the factory; it blocks until the
    // message thread lets go.
    const juce::MessageManagerLock lock;

    auto alert = std::make_unique<TarvolinAlertBox> (title, message, iconType, associatedComponent);
    // Not opaque, so the transparent parts of the background image show what lies behind.
    alert->setOpaque (false);
    alert->setAlwaysOnTop (false);

    const auto firstLetter = [] (const juce::String& text)
    {
        // The text's first character, lower-cased, as a key without modifiers. An empty text gives
        // character 0, which is not a valid key.
        return juce::KeyPress ((int) juce::CharacterFunctions::toLowerCase (text[0]), 0, 0);
    };

    // One button returns 0 for both Escape and Return. Two return 1 and 0, with Return and Escape.
    // Three return 1, 2 and 0, with Escape on the last, which gets no letter. Any other count adds
    // no buttons.
    if (numButtons == 1)
    {
        alert->addButton (button1, 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
    }
    else if (numButtons == 2 || numButtons == 3)
    {
        const auto key1 = firstLetter (button1);
        auto key2 = firstLetter (button2);

        // Two labels with the same first letter leave the letter key with the first only. Example:
        // Save and Skip both give s, so Skip gets no letter key.
        if (key1 == key2)
            key2 = juce::KeyPress();

        if (numButtons == 2)
        {
            alert->addButton (button1, 1, juce::KeyPress (juce::KeyPress::returnKey), key1);
            alert->addButton (button2, 0, juce::KeyPress (juce::KeyPress::escapeKey), key2);
        }
        else
        {
            alert->addButton (button1, 1, key1);
            alert->addButton (button2, 2, key2);
            alert->addButton (button3, 0, juce::KeyPress (juce::KeyPress::escapeKey));
        }
    }

    // The caller owns the returned window.
    return alert.release();
}

void TarvolinLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                        juce::TextLayout& textLayout)
{
    // The background image spans the whole alert, behind the text.
    drawThreeSliceImage (g, alertBackground, 0, alert.getWidth(), alert.getHeight(), 20, 20);

    // The layout carries its own colours (the alert's text colour).
    g.setColour (Colour (0x00000000));
    textLayout.draw (g, textArea.toFloat());
}

//==============================================================================
void TarvolinLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The opaque colour fills the area the images leave open when the desktop cannot show
    // transparent windows.
    if (juce::Desktop::canUseSemiTransparentWindows())
        g.fillAll (Colour (0x00000000));
    else
        g.fillAll (Colour (opaquePopupBackground));

    // An opaque colour, so the edge images draw at full opacity.
    g.setColour (Colour (0xFF000000));
    drawThreeSliceImage (g, popupTop, 0, width, popupTop.getHeight(), 20, 20);
    // The top and bottom images keep their own heights at the popup's edges; drawPopupMenuItem
    // draws the rows between them.
    drawThreeSliceImage (g, popupBottom, height - popupBottom.getHeight(), width, popupBottom.getHeight(), 20, 20);
}

void TarvolinLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                             bool isSeparator, bool, bool isHighlighted, bool isTicked,
                                             bool, const juce::String& text, const juce::String&,
                                             const juce::Drawable*, const juce::Colour*)
{
    const int w = area.getWidth();
    const int h = area.getHeight();

    g.setFont (12.0f);

    // The drum-type lists begin with Kick and end with Other: their rows close the list's outline.
    const auto key = text.toLowerCase();
    // Separators are never lit, and a ticked row lights up like a highlighted one.
    const bool lit = (isHighlighted || isTicked) && ! isSeparator;

    // Separators keep the plain middle row.
    const juce::Image* image = &middleItem;

    if (! isSeparator)
    {
        // The text is compared lower-cased, so Kick and KICK both match.
        if (key == "kick")          image = lit ? &topItemHighlighted : &topItem;
        else if (key == "other")    image = lit ? &bottomItemHighlighted : &bottomItem;
        else                        image = lit ? &middleItemHighlighted : &middleItem;
    }

    drawThreeSliceImage (g, *image, 0, w, h, 20, 20);

    // White only for the ticked row; a row that is only highlighted keeps the grey text.
    g.setColour (Colour (lit && isTicked ? 0xFFFFFFFF : itemTextColour));

    // Example: a row 95 wide gives textX 6 (6.65 truncated) and textW 81 (81.7 truncated).
    const auto textX = (int) ((float) w * 0.07f);
    const auto textW = (int) ((float) w - (float) w * 0.14f);
    // The lower-cased text is drawn, and a separator shows a dash.
    g.drawText (isSeparator ? juce::String ("-") : key, textX, 0, textW, h, juce::Justification::centred, true);
}

void TarvolinLookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool, int standardMenuItemHeight,
                                                     int& idealWidth, int& idealHeight)
{
    // A standard height of 0 gives rows 35 high and any other value 25. Width follows at 95 per
    // 25: 133 for 35 and 95 for 25.
    idealHeight = juce::jlimit (25, 100, standardMenuItemHeight == 0 ? 35 : 25);
    idealWidth = idealHeight * 95 / 25;
}

//==============================================================================
void TarvolinLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                        juce::ComboBox& comboBox)
{
    // The text colour is the box's own business: changing a colour here would
    // make the framework rebuild the box's label in the middle of painting.
    if (auto* ours = dynamic_cast<TarvolinComboBox*> (&comboBox))
        drawThreeSliceImage (g, ours->isHovered() ? boxHover : box, 0, width, height, 20, 40);
}

juce::Font TarvolinLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    // The same font as the label below, so the box's measurements and its label agree.
    return TarvolinFonts::getTableFont();
}

juce::Label* TarvolinLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    // The caller owns the returned label.
    auto* label = new juce::Label ({}, {});
    label->setFont (TarvolinFonts::getTableFont());
    return label;
}

void TarvolinLookAndFeel::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    // The label fills the middle 80% of the box, with a 10% margin on each side.
    label.setBoundsRelative (0.1f, 0.1f, 0.8f, 0.8f);
}

//==============================================================================
void TarvolinLookAndFeel::getTooltipSize (const juce::String& tipText, int& width, int& height)
{
    juce::AttributedString text;
    text.append (tipText);

    juce::TextLayout layout;
    // Text wraps at 800, so the measured width is at most that, plus 44 for the box around the
    // text.
    layout.createLayout (text, 800.0f);

    width = (int) (layout.getWidth() + 44.0f);
    // Any text with a slash is sized 41 high, room for the second line drawTooltip gives a path;
    // other texts are 27 high.
    height = tipText.contains ("/") ? 41 : 27;
}

juce::Rectangle<int> TarvolinLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                            juce::Rectangle<int> parentArea)
{
    int w = 0, h = 0;
    getTooltipSize (tipText, w, h);

    // The tip goes to the side of the mouse facing the area's centre. Example: a mouse at x 900 in
    // an area centred at 640 puts the tip at 900 - (w + 12), left of the mouse. constrainedWithin
    // then pulls the tip back inside the area.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6)  : screenPos.y + 6,
                                 w, h)
             .constrainedWithin (parentArea);
}

void TarvolinLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const int arrowW = tooltipArrow.getWidth();
    const int arrowH = tooltipArrow.getHeight();
    const int c = tooltipCorner;

    // Clears to transparent, so only the arrow, box and corners show.
    g.fillAll (Colour (0x00000000));
    // The arrow is centred on the top edge, and the box starts just below it.
    g.drawImageAt (tooltipArrow, width / 2 - arrowW / 2, 0);

    // A box below the arrow whose four corners are left open for the corner images.
    g.setColour (Colour (tooltipColour));
    // The top and bottom strips are c high and inset by c at each end; the middle strip spans the
    // full width between them.
    g.fillRect (c, arrowH, width - 2 * c, c);
    g.fillRect (0, arrowH + c, width, height - arrowH - 2 * c);
    g.fillRect (c, height - c, width - 2 * c, c);

    g.drawImageAt (tooltipNW, 0, arrowH);
    g.drawImageAt (tooltipNE, width - c, arrowH);
    g.drawImageAt (tooltipSW, 0, height - c);
    g.drawImageAt (tooltipSE, width - c, height - c);

    g.setColour (Colour (tooltipTextColour));

    // Only an absolute path is a path: a relative text such as a group named
    // "Kick/Snare" would otherwise be looked up in the working folder.
    if (text.contains ("/") && juce::File::isAbsolutePath (text) && juce::File (text).exists())
    {
        // Two lines: the parent folder at y 8 and the file name below it from y 17.
        const juce::File file (text);
        g.drawText (file.getParentDirectory().getFullPathName(), 0, 8, width, 16, juce::Justification::centred, false);
        g.drawText (file.getFileName(), 0, 17, width, 27, juce::Justification::centred, false);
    }
    else
    {
        // Any other text is drawn on a single 16-high line from y 8, without ellipsis.
        g.drawText (text, 0, 8, width, 16, juce::Justification::centred, false);
    }
}

//==============================================================================
void TarvolinLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar&, int width, int height,
                                           double progress, const juce::String&)
{
    // Also keeps an indeterminate bar (negative progress) empty.
    if (! (progress >= 0.0 && progress <= 1.0))
        return;

    // Example: a bar 200 wide at 0.05 would fill 10, which is raised to 20; at 0.5 it fills 100.
    const int filledWidth = juce::jmax (20, juce::roundToInt ((double) width * progress));

    // The empty image spans the bar, and the filled one is drawn over it from the left.
    drawThreeSliceImage (g, progressEmpty, 0, width, height, 10, 10);
    drawThreeSliceImage (g, progressFilled, 0, filledWidth, height, 10, 10);

    g.setColour (Colour (0xFFFFFFFF));
    // The percentage is truncated, so 0.999 shows 99%. It stays on one line and may be squeezed to
    // 70% of its width.
    g.drawFittedText (juce::String ((int) (progress * 100.0)) + "%", 0, 0, width, height,
                      juce::Justification::centred, 1, 0.7f);
}
