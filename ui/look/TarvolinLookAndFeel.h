#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The program's skin: scroll bars, push buttons, toggle buttons (drawn as the
    A/B switch), alert and progress windows, popup menus, combo boxes, tooltips
    and progress bars drawn from the images in "./Resources/", a handful of
    default colours, and DejaVu Sans as the default sans-serif typeface.
    Everything else is drawn by LookAndFeel_V2.

    A missing image draws nothing: its width and height count as 0.

    Owner: the main component keeps one as a member, makes it the desktop's
    default and its own look-and-feel, and resets both (setDefaultLookAndFeel
    (nullptr), setLookAndFeel (nullptr)) before destroying it. The images are
    loaded once, in the constructor.

    Threads: drawing runs on the message thread. createAlertWindow holds the
    message-manager lock while it builds the window, so a worker thread may
    call it too.
*/
class TarvolinLookAndFeel : public juce::LookAndFeel_V2
{
public:
    TarvolinLookAndFeel();
    ~TarvolinLookAndFeel() override;

    //==============================================================================
    bool areScrollbarButtonsVisible() override;
    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width, int height,
                        bool isVertical, int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getMinimumScrollbarThumbSize (juce::ScrollBar& scrollBar) override;
    int getDefaultScrollbarWidth() override;

    //==============================================================================
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOver, bool isButtonDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown) override;

    //==============================================================================
    /** A TarvolinAlertBox, not opaque, not always on top, with the framework's
        usual buttons: one button answers 0 (Escape and Return); two answer 1
        (Return and its first letter) and 0 (Escape and its letter); three
        answer 1, 2 (their letters) and 0 (Escape). */
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;

    //==============================================================================
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    //==============================================================================
    /** Draws only a TarvolinComboBox (or a class derived from it); any other
        combo box gets no background at all. */
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    //==============================================================================
    /** The size of a tip window: the text's width + 44, and 41 high when the
        text holds a "/" (a path shown on two lines), else 27. The tooltip
        window calls this. */
    void getTooltipSize (const juce::String& tipText, int& width, int& height);

    /** The framework's tooltip placement at the size of getTooltipSize. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    //==============================================================================
    void drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                          double progress, const juce::String& textToShow) override;

    //==============================================================================
    /** Drawn behind popup items where the desktop cannot show a window's
        transparent pixels (X11 without a compositor): the framework then
        makes popup windows opaque and fills them white first. */
    static constexpr juce::uint32 opaquePopupBackground = 0xFF1A1A1A;

private:
    struct ThreeImages { juce::Image start, middle, end; };

    void drawScrollbarPart (juce::Graphics& g, const ThreeImages& images, bool isVertical,
                            int x, int y, int width, int height, int start, int size) const;

    juce::Image boxHover, box;
    juce::Image popupTop, popupBottom;
    juce::Image topItemHighlighted, topItem, middleItemHighlighted, middleItem, bottomItemHighlighted, bottomItem;
    juce::Image tooltipArrow, tooltipNW, tooltipNE, tooltipSW, tooltipSE;
    ThreeImages horizontalTrack, horizontalThumb, verticalTrack, verticalThumb;  // start: left or top cap
    juce::Image progressEmpty, progressFilled;
    juce::Image alertBackground;
    juce::Image buttonNormal, buttonHover;
    juce::Image switchA, switchAHover, switchB, switchBHover, switchDisabled;

    JUCE_DECLARE_NON_COPYABLE (TarvolinLookAndFeel)
};
