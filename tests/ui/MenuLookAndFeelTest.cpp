// The flat dark look of the menu bar and the context menus.
#include "support/ImageProbes.h"
#include "ui/look/TarvolinLookAndFeel_WindowsMenuBar.h"

#include <gtest/gtest.h>

namespace
{
using ImageProbes::render;
using Look = TarvolinLookAndFeel_WindowsMenuBar;

// The colours come from the look's own constants, so these probes follow any change to them;
// transparent marks pixels the drawing must leave untouched.
const juce::Colour background (Look::backgroundColour), outline (Look::outlineColour),
                   highlight (Look::highlightColour), barTop (Look::barTopColour), transparent (0x00000000);

TEST (MenuLookAndFeel, Items)
{
    Look look;
    // With h = 20, h / 2 is row 10, the row the separator checks below look at.
    const int w = 120, h = 20;

    // Renders one popup item into its own w by h image. In JUCE's parameter order the two trues
    // are "ticked" and "has submenu", and no icon or text colour is given.
    const auto item = [&] (bool separator, bool active, bool highlighted, const char* text = "Close", const char* shortcut = "")
    {
        return render (w, h, [&] (juce::Graphics& g)
        {
            look.drawPopupMenuItem (g, { 0, 0, w, h }, separator, active, highlighted, true, true, text, shortcut, nullptr, nullptr);
        });
    };

    // A separator looks the same highlighted or not: a dark line across the menu's background.
    for (bool highlighted : { false, true })
    {
        SCOPED_TRACE (highlighted ? "highlighted separator" : "separator");
        const auto separator = item (true, true, highlighted);

        // The probes trace the separator's shape. Columns 0 and w - 1 stay clear. The background
        // fills the columns between them. The line runs from x 5 to x w - 6 (5 to 114) over rows h
        // / 2 - 1 and h / 2 (9 and 10), with background again at row 11.
        EXPECT_EQ (separator.getPixelAt (0, 5), transparent);
        EXPECT_EQ (separator.getPixelAt (1, 0), background);
        EXPECT_EQ (separator.getPixelAt (4, h / 2), background);
        EXPECT_EQ (separator.getPixelAt (5, h / 2 - 1), outline);
        EXPECT_EQ (separator.getPixelAt (w - 6, h / 2), outline);
        EXPECT_EQ (separator.getPixelAt (w - 5, h / 2), background);
        EXPECT_EQ (separator.getPixelAt (50, h / 2 + 1), background);
        EXPECT_EQ (separator.getPixelAt (w - 1, 5), transparent);
    }

    // Highlighted: a darker field inside a two-pixel margin and white text.
    const auto highlighted = item (false, true, true);
    // The highlight field covers (2, 2) to (w - 3, h - 3), that is (2, 2) to (117, 17), leaving a
    // clear two-pixel margin on every side.
    EXPECT_EQ (highlighted.getPixelAt (1, 1), transparent);
    EXPECT_EQ (highlighted.getPixelAt (2, 2), highlight);
    EXPECT_EQ (highlighted.getPixelAt (w - 3, h - 3), highlight);
    EXPECT_EQ (highlighted.getPixelAt (w - 2, h - 2), transparent);
    // Takes the pixel that differs most from the field in x 15 to 74 and y 2 to 17, then asks
    // which candidate it lies nearest. Index 1 means the text is nearer white than the grey.
    EXPECT_EQ (ImageProbes::closestBlend (ImageProbes::strongestDifference (highlighted, { 15, 2, 60, h - 4 }, highlight),
                                          highlight, { juce::Colour (0xFFB2B2B2), juce::Colour (0xFFFFFFFF) }), 1);

    // Plain items draw only their text: grey when active, the same grey at half alpha when not.
    const auto active = item (false, true, false);
    const auto inactive = item (false, false, false);
    // The largest alpha over every pixel of the image; 0 for an image with nothing drawn.
    const auto strongestAlpha = [] (const juce::Image& image)
    {
        int alpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                alpha = juce::jmax (alpha, (int) image.getPixelAt (x, y).getAlpha());
        return alpha;
    };

    // 0xC0 is 192. The inactive text must peak between 65 and 127 (0x40 exclusive, 0x7F
    // inclusive), which is roughly half the active strength.
    EXPECT_GT (strongestAlpha (active), 0xC0);
    EXPECT_LE (strongestAlpha (inactive), 0x7F);
    EXPECT_GT (strongestAlpha (inactive), 0x40);
    // The first 15 columns are empty, so the item text starts at x 15 or later.
    EXPECT_TRUE (ImageProbes::isBlank (active, { 0, 0, 15, h }));

    // The shortcut text sits at the right, 15 pixels in.
    const auto withShortcut = item (false, true, false, "", "Ctrl+W");
    // The main text is empty here, so anything drawn is the shortcut. It leaves x 0 to 49 and the
    // last 15 columns blank, and draws somewhere in x 60 to 104.
    EXPECT_TRUE (ImageProbes::isBlank (withShortcut, { 0, 0, 50, h }));
    EXPECT_TRUE (ImageProbes::isBlank (withShortcut, { w - 15, 0, 15, h }));
    EXPECT_FALSE (ImageProbes::isBlank (withShortcut, { 60, 0, w - 75, h }));
}

TEST (MenuLookAndFeel, BackgroundsAndBar)
{
    Look look;

    // The popup background has a one-pixel outline on every edge (left, right and bottom are
    // probed), with the background colour inside it.
    const auto menu = render (100, 60, [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 100, 60); });
    EXPECT_EQ (menu.getPixelAt (0, 0), outline);
    EXPECT_EQ (menu.getPixelAt (99, 30), outline);
    EXPECT_EQ (menu.getPixelAt (50, 59), outline);
    EXPECT_EQ (menu.getPixelAt (1, 1), background);
    EXPECT_EQ (menu.getPixelAt (50, 30), background);

    // drawMenuBarBackground takes a MenuBarComponent by reference, so one is built inside the
    // drawing callback.
    const auto bar = render (300, 24, [&] (juce::Graphics& g)
    {
        juce::MenuBarComponent menuBar;
        look.drawMenuBarBackground (g, 300, 24, false, menuBar);
    });
    // The bar is split at row 12: rows 0 to 11 are barTop and rows 12 to 23 are background.
    EXPECT_EQ (bar.getPixelAt (10, 0), barTop);
    EXPECT_EQ (bar.getPixelAt (10, 11), barTop);
    EXPECT_EQ (bar.getPixelAt (10, 12), background);
    EXPECT_EQ (bar.getPixelAt (299, 23), background);

    // Declared outside the lambda so the reference captured by barItem stays valid for every
    // render.
    juce::MenuBarComponent menuBar;
    const auto barItem = [&] (bool over)
    {
        return render (60, 24, [&] (juce::Graphics& g) { look.drawMenuBarItem (g, 60, 24, 0, "File", over, true, true, menuBar); });
    };

    const auto hovered = barItem (true), plain = barItem (false);
    // Hovered items get the same field as popup items, starting at (2, 2) and leaving (1, 1)
    // clear. Plain items get no field, yet their text shows in x 15 to 44. The hovered text is
    // nearer white than grey.
    EXPECT_EQ (hovered.getPixelAt (2, 2), highlight);
    EXPECT_EQ (hovered.getPixelAt (1, 1), transparent);
    EXPECT_EQ (plain.getPixelAt (2, 2), transparent);
    EXPECT_FALSE (ImageProbes::isBlank (plain, { 15, 0, 30, 24 }));
    EXPECT_EQ (ImageProbes::closestBlend (ImageProbes::strongestDifference (hovered, { 15, 2, 30, 20 }, highlight),
                                          highlight, { juce::Colour (0xFFB2B2B2), juce::Colour (0xFFFFFFFF) }), 1);
}
}
