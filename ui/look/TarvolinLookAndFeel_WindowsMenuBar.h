#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The flat dark look of the main window's menu bar and of every context menu
    (group and track rows, the groups table, the help button). It draws with
    plain colours, no images, and sets no font: its texts use the graphics
    context's current font. Item sizes, the bar's height and everything else
    are the base's.

    Owners: whoever shows a menu keeps an instance that outlives the menu or
    menu bar and every window that uses it, and resets the look-and-feel of
    those windows before destroying it.

    Threads: message thread only.
*/
class TarvolinLookAndFeel_WindowsMenuBar : public juce::LookAndFeel_V2
{
public:
    TarvolinLookAndFeel_WindowsMenuBar() = default;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawMenuBarBackground (juce::Graphics& g, int width, int height,
                                bool isMouseOverBar, juce::MenuBarComponent& menuBar) override;

    void drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex,
                          const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen,
                          bool isMouseOverBar, juce::MenuBarComponent& menuBar) override;

    //==============================================================================
    /** The menu's colours. */
    enum : juce::uint32
    {
        backgroundColour        = 0xFF262626,
        outlineColour           = 0xFF0D0D0D,
        highlightColour         = 0xFF1A1A1A,
        barTopColour            = 0xFF2F2F2F,
        textColour              = 0xFFB2B2B2,
        inactiveTextColour      = 0x7FB2B2B2,
        highlightedTextColour   = 0xFFFFFFFF
    };

private:
    JUCE_DECLARE_NON_COPYABLE (TarvolinLookAndFeel_WindowsMenuBar)
};
