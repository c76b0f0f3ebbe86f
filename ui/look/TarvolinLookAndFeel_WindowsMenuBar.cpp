/*
 * Paints popup menus and the menu bar in the flat colours of the class's enum. Popup menus get a
 * filled background with a one-pixel outline. Items and bar titles get a highlight rectangle inset
 * by two pixels, and their text is fitted on one line in the context's current font. Ticks,
 * submenu arrows, icons and custom text colours are ignored.
 */
#include "TarvolinLookAndFeel_WindowsMenuBar.h"

using juce::Colour;

void TarvolinLookAndFeel_WindowsMenuBar::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (Colour (backgroundColour));
    g.setColour (Colour (outlineColour));
    g.drawRect (0, 0, width, height, 1);
}

void TarvolinLookAndFeel_WindowsMenuBar::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                            bool isSeparator, bool isActive, bool isHighlighted, bool,
                                                            bool, const juce::String& text, const juce::String& shortcutKeyText,
                                                            const juce::Drawable*, const juce::Colour*)
{
    const int w = area.getWidth();
    const int h = area.getHeight();

    if (isSeparator)
    {
        g.setColour (Colour (backgroundColour));
        // Starting at x = 1 and spanning w - 2 keeps the outline columns drawn by the background
        // visible beside separators.
        g.fillRect (1, 0, w - 2, h);
        g.setColour (Colour (outlineColour));
        // A two-pixel rule inset five pixels from each side and centred vertically: for h = 8 it
        // covers rows 3 and 4.
        g.fillRect (5, h / 2 - 1, w - 10, 2);
        return;
    }

    if (isHighlighted)
    {
        g.setColour (Colour (highlightColour));
        g.fillRect (2, 2, w - 4, h - 4);
        g.setColour (Colour (highlightedTextColour));
    }
    else
    {
        g.setColour (Colour (isActive ? textColour : inactiveTextColour));
    }

    // The label starts 15 px from the left and the shortcut ends 15 px from the right, so they
    // share the row. Either may be squeezed to 70% width before it is cut short.
    g.drawFittedText (text, 15, 0, w - 15, h, juce::Justification::left, 1, 0.7f);
    g.drawFittedText (shortcutKeyText, 0, 0, w - 15, h, juce::Justification::right, 1, 0.7f);
}

void TarvolinLookAndFeel_WindowsMenuBar::drawMenuBarBackground (juce::Graphics& g, int width, int height,
                                                                bool, juce::MenuBarComponent&)
{
    g.setColour (Colour (barTopColour));
    g.fillRect (0, 0, width, height / 2);
    g.setColour (Colour (backgroundColour));
    // The top half takes height / 2 rows, so an odd height such as 25 gives 12 lighter rows over
    // 13 darker ones.
    g.fillRect (0, height / 2, width, height);
}

void TarvolinLookAndFeel_WindowsMenuBar::drawMenuBarItem (juce::Graphics& g, int width, int height, int,
                                                          const juce::String& itemText, bool isMouseOverItem, bool,
                                                          bool, juce::MenuBarComponent&)
{
    // The open-menu flag is ignored, so a title is highlighted only while the mouse is over it.
    if (isMouseOverItem)
    {
        g.setColour (Colour (highlightColour));
        g.fillRect (2, 2, width - 4, height - 4);
        g.setColour (Colour (highlightedTextColour));
    }
    else
    {
        g.setColour (Colour (textColour));
    }

    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1, 0.7f);
}
