// Which image the skin draws for which state, with one solid colour per file.
#include "support/ImageProbes.h"
#include "support/SolidColourResources.h"
#include "support/TemporaryFolder.h"
#include "ui/controls/TarvolinComboBox.h"
#include "ui/look/TarvolinAlertBox.h"
#include "ui/look/TarvolinFonts.h"
#include "ui/look/TarvolinLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using ImageProbes::render;

// A fully transparent pixel, for areas the skin must leave empty.
const juce::Colour transparent (0x00000000);
// The expected text colours: grey for normal popup items and white for ticked ones. The tooltip
// box colour is also grey.
const juce::Colour itemGrey (0xFFB3B3B3), white (0xFFFFFFFF), tipColour (0xFFB3B3B3);

// Builds a look-and-feel over solid-colour skin files, so a pixel's colour identifies the image
// drawn at that spot.
struct LookAndFeelTest : testing::Test
{
    // Subclasses pass a file list with some images left out, to test how the skin draws without
    // them.
    explicit LookAndFeelTest (std::vector<SolidColourResources::File> files = SolidColourResources::skinFiles())
        : resources (files) {}

    // Maps the pixel at (x, y) back to the skin file whose solid colour it has.
    juce::String shownAt (const juce::Image& image, int x, int y) const
    {
        return resources.fileShownBy (image.getPixelAt (x, y));
    }

    SolidColourResources resources;
    TarvolinLookAndFeel lf;
};

//==============================================================================
TEST_F (LookAndFeelTest, PopupItemsChooseTheirImageByTextAndState)
{
    // `text_` is the colour the item's text, or the separator's dash, must be drawn in.
    struct Case { const char* text; bool separator, highlighted, ticked; const char* image; juce::Colour text_; };

    // Text is compared without case. "kick" picks the Top images and "other" the Bottom ones;
    // anything else, "kickdrum" included, picks Mid. A highlighted or ticked item uses the
    // Selected image, and only a ticked item gets white text. Separators always use MidItem with a
    // grey dash, whatever their flags.
    const Case cases[] = {
        { "Kick",     false, false, false, "TopItem",              itemGrey },
        { "KICK",     false, true,  false, "TopSelectedItem",      itemGrey },
        { "kIcK",     false, false, true,  "TopSelectedItem",      white },
        { "kickdrum", false, true,  false, "MidSelectedItem",      itemGrey },
        { "Snare",    false, false, false, "MidItem",              itemGrey },
        { "Snare",    false, true,  true,  "MidSelectedItem",      white },
        { "Other",    false, false, false, "BottomItem",           itemGrey },
        { "OTHER",    false, true,  false, "BottomSelectedItem",   itemGrey },
        { "other",    false, false, true,  "BottomSelectedItem",   white },
        { "",         true,  false, false, "MidItem",              itemGrey },
        { "",         true,  true,  false, "MidItem",              itemGrey },
        { "",         true,  true,  true,  "MidItem",              itemGrey },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + (c.separator ? " separator" : "") + (c.highlighted ? " highlighted" : "")
                      + (c.ticked ? " ticked" : ""));

        // The item is rendered at 95 x 25, the ideal size that `getIdealPopupMenuItemSize` gives
        // when a standard height is set.
        const auto image = render (95, 25, [&] (juce::Graphics& g)
        {
            lf.drawPopupMenuItem (g, { 0, 0, 95, 25 }, c.separator, true, c.highlighted, c.ticked, false, c.text, {}, nullptr, nullptr);
        });

        const auto expectedFile = juce::String ("./Resources/combobox/comboboxActive") + c.image + ".png";
        // Probing both the top-left and bottom-right corners checks that the image fills the whole
        // item.
        EXPECT_EQ (shownAt (image, 2, 2), expectedFile);
        EXPECT_EQ (shownAt (image, 92, 22), expectedFile);

        // The text (or the separator's dash) in the item's middle.
        const auto background = resources.colourOf (expectedFile);
        // Finds the pixel in the middle band that differs most from the background, so only drawn
        // text or a dash can be found.
        const auto stroke = ImageProbes::strongestDifference (image, { 7, 0, 81, 25 }, background);
        // `closestBlend` gives the index of the listed colour that the stroke lies closest to,
        // blended over the background: 0 for grey, 1 for white.
        EXPECT_EQ (ImageProbes::closestBlend (stroke, background, { itemGrey, white }), c.text_ == white ? 1 : 0);
    }
}

TEST_F (LookAndFeelTest, PopupItemTextIsDrawnInLowerCase)
{
    const auto item = [&] (const char* text)
    {
        return render (95, 25, [&] (juce::Graphics& g)
        {
            // Each item is drawn highlighted and unticked, so only the text varies between
            // renders.
            lf.drawPopupMenuItem (g, { 0, 0, 95, 25 }, false, true, true, false, false, text, {}, nullptr, nullptr);
        });
    };

    // "share" differs from "snare" by one letter. If it rendered the same, the text would not be
    // drawn at all, and the upper/lower comparison would prove nothing.
    const auto lower = item ("snare"), upper = item ("SNARE"), other = item ("share");
    // Compares two images pixel by pixel over the first image's size. Both come from the same 95 x
    // 25 render.
    auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    EXPECT_TRUE (same (lower, upper));
    EXPECT_FALSE (same (lower, other));
}

TEST_F (LookAndFeelTest, PopupItemsHaveOneSizeWhateverTheirText)
{
    // Columns: text, separator flag, standard height, expected width and height. A standard height
    // of 0 gives 133 x 35, and any other height gives 95 x 25. Neither the text nor the separator
    // flag changes the size.
    const std::tuple<const char*, bool, int, int, int> cases[] = {
        { "Kick",                      false, 0,  133, 35 },
        { "A very long menu item text", false, 0,  133, 35 },
        { "",                           true,  0,  133, 35 },
        { "Kick",                       false, 24, 95,  25 },
        { "Kick",                       false, 60, 95,  25 },
    };

    for (const auto& [text, separator, standardHeight, width, height] : cases)
    {
        // Set to -1 so the test fails if the call leaves either output unset.
        int w = -1, h = -1;
        lf.getIdealPopupMenuItemSize (text, separator, standardHeight, w, h);
        EXPECT_EQ (w, width) << text << " " << standardHeight;
        EXPECT_EQ (h, height) << text << " " << standardHeight;
    }
}

TEST_F (LookAndFeelTest, PopupBackgroundIsTwoStripsOverAnEmptyOrDarkArea)
{
    // The background is 95 wide to match a popup item and 100 high so its two strips have space
    // between them.
    const auto image = render (95, 100, [&] (juce::Graphics& g) { lf.drawPopupMenuBackground (g, 95, 100); });

    // Rows 0-1 take the top strip and rows 98-99 the bottom strip.
    EXPECT_EQ (shownAt (image, 50, 0), "./Resources/combobox/comboboxActiveTop.png");
    EXPECT_EQ (shownAt (image, 50, 1), "./Resources/combobox/comboboxActiveTop.png");
    EXPECT_EQ (shownAt (image, 50, 98), "./Resources/combobox/comboboxActiveBottom.png");
    EXPECT_EQ (shownAt (image, 50, 99), "./Resources/combobox/comboboxActiveBottom.png");

    // Where the desktop cannot show through a window, the framework has filled it white first.
    const auto expected = juce::Desktop::canUseSemiTransparentWindows() ? transparent
                                                                       : juce::Colour (TarvolinLookAndFeel::opaquePopupBackground);
    // The middle is left undrawn, so it shows either transparency or the framework's opaque fill,
    // depending on the platform.
    EXPECT_EQ (image.getPixelAt (50, 50), expected);
}

//==============================================================================
TEST_F (LookAndFeelTest, TheToggleButtonIsTheABSwitch)
{
    // `down` has no effect on which image is chosen; disabling either the button or its parent
    // shows Disabled.
    struct Case { bool enabled, parentEnabled, on, mouseOver, down; const char* image; };

    // Off shows the A images and on shows the B images. Hover appears only with the mouse over an
    // enabled switch, whether the button is down or not.
    const Case cases[] = {
        { true,  true,  false, false, false, "ANormal" },
        { true,  true,  false, true,  false, "AHover" },
        { true,  true,  false, true,  true,  "AHover" },
        { true,  true,  true,  false, false, "BNormal" },
        { true,  true,  true,  false, true,  "BNormal" },
        { true,  true,  true,  true,  false, "BHover" },
        { false, true,  true,  true,  false, "Disabled" },
        { false, true,  false, false, false, "Disabled" },
        { true,  false, true,  false, false, "Disabled" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.image) + (c.parentEnabled ? "" : " (parent disabled)"));

        // The parent is needed because a disabled parent must also give the Disabled image.
        juce::Component parent;
        juce::ToggleButton button;
        parent.addAndMakeVisible (button);
        parent.setEnabled (c.parentEnabled);
        button.setEnabled (c.enabled);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setSize (90, 30);

        // `mouseOver` and `down` come from the case, not from the button's own state.
        const auto image = render (90, 30, [&] (juce::Graphics& g) { lf.drawToggleButton (g, button, c.mouseOver, c.down); });
        const auto expected = juce::String ("./Resources/abSwitch/abSwitch") + c.image + ".png";

        // The top-left corner, the centre and the bottom-right corner must all come from the same
        // image, so it is stretched over the whole button.
        for (auto [x, y] : { std::pair { 0, 0 }, { 45, 15 }, { 89, 29 } })
            EXPECT_EQ (shownAt (image, x, y), expected);
    }
}

TEST_F (LookAndFeelTest, PushButtonsAreLitOnlyWhileHoveredAndUp)
{
    // Columns: mouse over, button down, expected image. Only "over and not down" gives
    // buttonHover.
    const std::tuple<bool, bool, const char*> cases[] = {
        { false, false, "./Resources/button/buttonNormal.png" },
        { true,  false, "./Resources/button/buttonHover.png" },
        { true,  true,  "./Resources/button/buttonNormal.png" },
        { false, true,  "./Resources/button/buttonNormal.png" },
    };

    for (const auto& [over, down, expected] : cases)
    {
        juce::TextButton button;
        button.setSize (140, 28);
        const auto image = render (140, 28, [&] (juce::Graphics& g)
        {
            // The colour argument is ignored: the image is chosen by state alone, so red must
            // never show.
            lf.drawButtonBackground (g, button, juce::Colours::red, over, down);
        });

        EXPECT_EQ (shownAt (image, 1, 1), expected);
        EXPECT_EQ (shownAt (image, 70, 14), expected);
        EXPECT_EQ (shownAt (image, 139, 27), expected);
    }
}

//==============================================================================
TEST_F (LookAndFeelTest, OnlyOurComboBoxesAreDrawnAndPaintingKeepsTheirLabel)
{
    TarvolinComboBox ours;
    juce::ComboBox framework;

    // Both kinds of box get the same look-and-feel, so only the box type decides what is drawn.
    for (juce::ComboBox* box : { (juce::ComboBox*) &ours, &framework })
    {
        box->setLookAndFeel (&lf);
        box->setSize (95, 30);
    }

    // Child 0 is the box's label; comparing pointers shows whether it was replaced.
    const auto labelOf = [] (juce::ComboBox& box) { return box.getChildComponent (0); };
    auto* labelBefore = labelOf (ours);

    auto plain = ImageProbes::snapshot (ours);
    EXPECT_EQ (shownAt (plain, 1, 1), "./Resources/combobox/comboboxNormal.png");
    EXPECT_EQ (shownAt (plain, 93, 28), "./Resources/combobox/comboboxNormal.png");
    EXPECT_EQ (ours.findColour (juce::ComboBox::textColourId), juce::Colour (0xFFD0D0D0));
    // A new label here would mean painting replaced it, and the pointer would change.
    EXPECT_EQ (labelOf (ours), labelBefore) << "painting must not rebuild the label";

    // Entering with the mouse switches both the box's text colour and its label's text colour to
    // white.
    ours.mouseEnter (ImageProbes::mouseEventFor (ours));
    EXPECT_TRUE (ours.isHovered());
    EXPECT_EQ (ours.findColour (juce::ComboBox::textColourId), juce::Colour (0xFFFFFFFF));
    EXPECT_EQ (labelOf (ours)->findColour (juce::Label::textColourId), juce::Colour (0xFFFFFFFF));

    const auto hovered = ImageProbes::snapshot (ours);
    EXPECT_EQ (shownAt (hovered, 1, 1), "./Resources/combobox/comboboxHover.png");
    EXPECT_EQ (shownAt (hovered, 93, 28), "./Resources/combobox/comboboxHover.png");
    EXPECT_EQ (labelOf (ours), labelBefore) << "neither the hover nor painting rebuilds the label";

    ours.mouseExit (ImageProbes::mouseEventFor (ours));
    EXPECT_FALSE (ours.isHovered());
    EXPECT_EQ (shownAt (ImageProbes::snapshot (ours), 1, 1), "./Resources/combobox/comboboxNormal.png");

    // Nothing at all for a plain framework box: no background, no arrow.
    EXPECT_TRUE (ImageProbes::isBlank (ImageProbes::snapshot (framework)));

    // The text sits in the middle 80 per cent, in the table font at 16.
    auto* label = dynamic_cast<juce::Label*> (labelOf (ours));
    // `ASSERT` stops the test here, because the checks below would dereference a null label.
    ASSERT_NE (label, nullptr);
    // 80 per cent of the box's 95 x 30 is 76 x 24, set in the middle at (10, 3).
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (10, 3, 76, 24));
    EXPECT_EQ (label->getFont().getHeight(), 16.0f);
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);

    // The look-and-feel is removed from each box before `lf` goes out of scope.
    for (juce::ComboBox* box : { (juce::ComboBox*) &ours, &framework })
        box->setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, AnEmptyComboBoxShowsADashAndItsListSaysNoChoices)
{
    TarvolinComboBox box;
    box.setLookAndFeel (&lf);
    box.setSize (95, 30);

    // An empty box shows "-" and its list says "(no choices)". It takes no keyboard focus, and its
    // text cannot be edited.
    EXPECT_EQ (box.getTextWhenNothingSelected(), "-");
    EXPECT_EQ (box.getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_FALSE (box.getWantsKeyboardFocus());
    EXPECT_FALSE (box.isTextEditable());

    // The framework's dash is drawn over the box image.
    const auto image = ImageProbes::snapshot (box);
    const auto background = resources.colourOf ("./Resources/combobox/comboboxNormal.png");
    // Some pixel in the middle differs from the plain box colour, so text is drawn on top of it.
    EXPECT_NE (ImageProbes::strongestDifference (image, { 20, 0, 55, 30 }, background), background);

    box.setLookAndFeel (nullptr);
}

//==============================================================================
TEST_F (LookAndFeelTest, ProgressBarFillsFromTwentyPixelsAndIgnoresValuesOutsideZeroToOne)
{
    // `ProgressBar` keeps a reference to `value`, so `value` must outlive `bar`.
    double value = 0.0;
    juce::ProgressBar bar (value);

    const auto empty = juce::String ("./Resources/progressBar/progressBarEmpty.png");
    const auto filled = juce::String ("./Resources/progressBar/progressBarFilled.png");

    struct Case { double progress; int filledWidth; };   // 0: nothing drawn

    // The filled width is progress times 200, but never less than 20: 0.25 gives 50, and 0.05
    // gives 10, which rises to 20.
    for (const auto& c : { Case { 0.0, 20 }, Case { 0.05, 20 }, Case { 0.25, 50 }, Case { 0.5, 100 }, Case { 1.0, 200 } })
    {
        SCOPED_TRACE (c.progress);
        const auto image = render (200, 22, [&] (juce::Graphics& g) { lf.drawProgressBar (g, bar, 200, 22, c.progress, "ignored"); });

        EXPECT_EQ (shownAt (image, 1, 1), filled);
        // Two pixels inside the filled edge, so the check does not depend on rounding at the
        // boundary.
        EXPECT_EQ (shownAt (image, c.filledWidth - 2, 1), filled);

        // At 1.0 the fill spans all 200 pixels, so no empty part is left to probe.
        if (c.filledWidth < 200)
        {
            EXPECT_EQ (shownAt (image, c.filledWidth + 2, 1), empty);
            EXPECT_EQ (shownAt (image, 198, 20), empty);
        }

        // The percentage in white in the middle: no image colour is that light.
        int whitePixels = 0;

        // Counts near-white pixels in the middle 40 columns, where the percentage text is drawn.
        for (int y = 0; y < 22; ++y)
            for (int x = 80; x < 120; ++x)
                if (const auto p = image.getPixelAt (x, y); p.getRed() > 0xF0 && p.getGreen() > 0xF0 && p.getBlue() > 0xF0)
                    ++whitePixels;

        EXPECT_GT (whitePixels, 3);
    }

    // Values below 0, above 1 or NaN draw nothing at all: no images and no text.
    for (double outside : { -0.01, 1.01, -1.0, std::nan ("") })
        EXPECT_TRUE (ImageProbes::isBlank (render (200, 22, [&] (juce::Graphics& g) { lf.drawProgressBar (g, bar, 200, 22, outside, {}); })))
            << outside;
}

//==============================================================================
TEST_F (LookAndFeelTest, TooltipSizeFollowsTheTextAndSlashesMakeItTaller)
{
    int w = 0, h = 0;

    // One line of text gives a tooltip 27 high, and "Kick" is wider than 44.
    lf.getTooltipSize ("Kick", w, h);
    EXPECT_EQ (h, 27);
    const int shortWidth = w;
    EXPECT_GT (shortWidth, 44);

    lf.getTooltipSize ("Kick drum close microphone", w, h);
    EXPECT_EQ (h, 27);
    EXPECT_GT (w, shortWidth);

    // A slash makes room for two lines, whether or not it names a file.
    lf.getTooltipSize ("/no/such/file.wav", w, h);
    // Any slash gives a height of 41 for two lines, even for a path that does not exist.
    EXPECT_EQ (h, 41);
    lf.getTooltipSize ("Kick/Snare", w, h);
    EXPECT_EQ (h, 41);

    // Laid out at most 800 wide.
    lf.getTooltipSize (juce::String::repeatedString ("word ", 400), w, h);
    // 400 words wrap at the 800-pixel layout width, so the tooltip ends up between 700 and 844
    // wide.
    EXPECT_LE (w, 844);
    EXPECT_GT (w, 700);

    // The framework's tooltip placement gets the same size.
    lf.getTooltipSize ("Kick", w, h);
    // `getTooltipBounds` must give the same size as `getTooltipSize` for the same text.
    const auto bounds = lf.getTooltipBounds ("Kick", { 100, 100 }, { 0, 0, 1280, 784 });
    EXPECT_EQ (bounds.getWidth(), w);
    EXPECT_EQ (bounds.getHeight(), h);
}

// Leaves out the four corner images, so the open corners of the box can be seen.
struct TooltipCornersTest : LookAndFeelTest
{
    TooltipCornersTest()
        : LookAndFeelTest (SolidColourResources::skinFilesWithout ({ "./Resources/tooltip/tooltipCornerNW.png",
                                                                      "./Resources/tooltip/tooltipCornerNE.png",
                                                                      "./Resources/tooltip/tooltipCornerSW.png",
                                                                      "./Resources/tooltip/tooltipCornerSE.png" })) {}
};

// Both the one-line height (27) and the two-line height (41) are checked.
TEST_F (TooltipCornersTest, TheBoxLeavesItsFourCornersOpen)
{
    for (int height : { 27, 41 })
    {
        SCOPED_TRACE (height);
        // The box starts at row 6; the rows above it hold only the arrow.
        const int width = 100, top = 6;
        const auto image = render (width, height, [&] (juce::Graphics& g) { lf.drawTooltip (g, "x", width, height); });

        // Each corner is exactly 3 x 3 open.
        for (auto [cx, cy] : { std::pair { 0, top }, { width - 3, top }, { 0, height - 3 }, { width - 3, height - 3 } })
        {
            EXPECT_TRUE (ImageProbes::isBlank (image, { cx, cy, 3, 3 })) << cx << ", " << cy;
            // Picks one neighbour beside the corner, along the edge, and one below or above it.
            // Both must be box colour, so exactly 3 x 3 pixels stay open.
            const int outsideX = cx == 0 ? 3 : cx - 1, insideY = cy == top ? top + 3 : cy - 1;
            EXPECT_EQ (image.getPixelAt (outsideX, cy), tipColour) << cx << ", " << cy;
            EXPECT_EQ (image.getPixelAt (cx, insideY), tipColour) << cx << ", " << cy;
        }

        // The arrow sits centred above the box.
        EXPECT_EQ (shownAt (image, 44, 0), "./Resources/tooltip/tooltipArrow.png");
        // Pixels (44, 0) and (55, 5) belong to the arrow, so it spans columns 44 to 55, centred in
        // the 100 width.
        EXPECT_EQ (shownAt (image, 55, 5), "./Resources/tooltip/tooltipArrow.png");
        // The rest of the top six rows, to the left and right of the arrow, stays empty.
        EXPECT_TRUE (ImageProbes::isBlank (image, { 0, 0, 44, top }));
        EXPECT_TRUE (ImageProbes::isBlank (image, { 56, 0, 44, top }));
    }
}

TEST_F (LookAndFeelTest, TooltipCornerImagesFillTheOpenCorners)
{
    for (int height : { 27, 41 })
    {
        // Here the corner images are present, so each open corner shows its own file.
        const int width = 90, top = 6;
        const auto image = render (width, height, [&] (juce::Graphics& g) { lf.drawTooltip (g, "x", width, height); });

        EXPECT_EQ (shownAt (image, 0, top), "./Resources/tooltip/tooltipCornerNW.png");
        EXPECT_EQ (shownAt (image, width - 1, top + 2), "./Resources/tooltip/tooltipCornerNE.png");
        EXPECT_EQ (shownAt (image, 2, height - 1), "./Resources/tooltip/tooltipCornerSW.png");
        EXPECT_EQ (shownAt (image, width - 1, height - 1), "./Resources/tooltip/tooltipCornerSE.png");
    }
}

TEST_F (LookAndFeelTest, OnlyAnExistingAbsolutePathIsShownOnTwoLines)
{
    TemporaryFolder folder;
    // Creates a real file at `<folder>/Kick/Snare`, so the path is absolute and exists.
    const auto file = folder.getChildFile ("Kick").getChildFile ("Snare");
    ASSERT_TRUE (file.create());

    const auto tip = [&] (const juce::String& text)
    {
        return render (400, 41, [&] (juce::Graphics& g) { lf.drawTooltip (g, text, 400, 41); });
    };

    // Tells whether any opaque dark pixel, that is text, lies in rows `fromY` up to but not
    // including `toY`.
    const auto rowsWithText = [] (const juce::Image& image, int fromY, int toY)
    {
        for (int y = fromY; y < toY; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() < 0.5f && image.getPixelAt (x, y).getAlpha() == 255)
                    return true;
        return false;
    };

    // An existing file: its folder on one line and its name on the next.
    const auto twoLines = tip (file.getFullPathName());
    // Text on rows 33 to 40 means a second line was drawn.
    EXPECT_TRUE (rowsWithText (twoLines, 33, 41));

    // A group named "Kick/Snare" is a name, even where the working folder holds such a file.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // With the working folder set, "Kick/Snare" would resolve to the file created above if
    // relative paths were accepted.
    folder.getFolder().setAsCurrentWorkingDirectory();
    const auto name = tip ("Kick/Snare");
    // The previous working folder is restored before the checks, so a failing check cannot leave
    // it changed.
    previous.setAsCurrentWorkingDirectory();

    // A relative name stays on one line: its text is in rows 8 to 23, with nothing on the second
    // line.
    EXPECT_TRUE (rowsWithText (name, 8, 24));
    EXPECT_FALSE (rowsWithText (name, 33, 41));
}

//==============================================================================
TEST_F (LookAndFeelTest, ScrollBarsDrawCapsAtTheirOwnSizeAndTileTheirMiddles)
{
    juce::ScrollBar horizontal (false), vertical (true);

    // The horizontal bar is 100 x 12 with its thumb at 30, 30 long.
    const auto h = render (100, 12, [&] (juce::Graphics& g) { lf.drawScrollbar (g, horizontal, 0, 0, 100, 12, false, 30, 30, false, false); });
    // The vertical bar uses the same geometry turned on its side, so the same offsets apply to y.
    const auto v = render (12, 100, [&] (juce::Graphics& g) { lf.drawScrollbar (g, vertical, 0, 0, 12, 100, true, 30, 30, true, true); });

    // Each cap is 6 pixels. The track caps take 0-5 and 94-99. The thumb's caps take 30-35 and
    // 54-59, with its middle tiled over 36-53, and the track middle fills the rest.
    const std::pair<int, const char*> along[] = {
        { 0,  "PathLeft" },     { 5,  "PathLeft" },
        { 6,  "PathMid" },      { 29, "PathMid" },
        { 30, "SelectorLeft" }, { 35, "SelectorLeft" },
        { 36, "SelectorMid" },  { 53, "SelectorMid" },
        { 54, "SelectorRight" },{ 59, "SelectorRight" },
        { 60, "PathMid" },      { 93, "PathMid" },
        { 94, "PathRight" },    { 99, "PathRight" },
    };

    for (const auto& [at, part] : along)
    {
        const auto horizontalFile = juce::String ("./Resources/scrollbar/scrollbarHorizontal") + part + ".png";
        // Vertical file names use Top and Bottom where horizontal ones use Left and Right.
        const auto verticalFile = juce::String ("./Resources/scrollbar/scrollbarVertical") + juce::String (part)
                                      .replace ("Left", "Top").replace ("Right", "Bottom") + ".png";

        EXPECT_EQ (shownAt (h, at, 6), horizontalFile) << at;
        EXPECT_EQ (shownAt (v, 6, at), verticalFile) << at;
    }

    EXPECT_FALSE (lf.areScrollbarButtonsVisible());
    EXPECT_EQ (lf.getDefaultScrollbarWidth(), 12);
    // A vertical thumb is at least 12 long and a horizontal one at least 16.
    EXPECT_EQ (lf.getMinimumScrollbarThumbSize (vertical), 12);
    EXPECT_EQ (lf.getMinimumScrollbarThumbSize (horizontal), 16);
}

// Leaves out the two horizontal track caps.
struct ScrollBarWithoutCapsTest : LookAndFeelTest
{
    ScrollBarWithoutCapsTest()
        : LookAndFeelTest (SolidColourResources::skinFilesWithout ({ "./Resources/scrollbar/scrollbarHorizontalPathLeft.png",
                                                                      "./Resources/scrollbar/scrollbarHorizontalPathRight.png" })) {}
};

// Without caps, the middle tile covers the whole track from 0 to 99. The thumb is drawn with the
// usual parts.
TEST_F (ScrollBarWithoutCapsTest, TheTileFillsTheWholeTrack)
{
    juce::ScrollBar bar (false);
    const auto image = render (100, 12, [&] (juce::Graphics& g) { lf.drawScrollbar (g, bar, 0, 0, 100, 12, false, 30, 30, false, false); });

    for (int x : { 0, 5, 29, 60, 94, 99 })
        EXPECT_EQ (shownAt (image, x, 6), "./Resources/scrollbar/scrollbarHorizontalPathMid.png") << x;
}

//==============================================================================
TEST_F (LookAndFeelTest, TheDefaultColoursAndTypeface)
{
    // The ids paired with their expected colours in ARGB. Backgrounds the skin draws with images
    // are transparent.
    const std::pair<int, juce::uint32> colours[] = {
        { juce::ProgressBar::backgroundColourId,        0x00000000 },
        { juce::AlertWindow::textColourId,              0xFFFFFFFF },
        { juce::TextButton::textColourOffId,            0xFFFFFFFF },
        { juce::TextButton::textColourOnId,             0xFFFFFFFF },
        { juce::ComboBox::backgroundColourId,           0x00000000 },
        { juce::ComboBox::textColourId,                 0xFFD0D0D0 },
        { juce::PopupMenu::backgroundColourId,          0x00000000 },
        { juce::AlertWindow::backgroundColourId,        0x00000000 },
        { juce::TabbedButtonBar::tabOutlineColourId,    0xFFF5F5F5 },
        { juce::TabbedButtonBar::frontOutlineColourId,  0xFFF5F5F5 },
    };

    for (const auto& [id, argb] : colours)
        EXPECT_EQ (lf.findColour (id), juce::Colour (argb)) << juce::String::toHexString (id);

    // Ordinary fonts resolve to DejaVu Sans.
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font (14.0f))->getName(), "DejaVu Sans");

    // The table font's family is one the machine really has, not the fallback.
    const auto tableFont = TarvolinFonts::getTableFont();
    EXPECT_EQ (tableFont.getHeight(), 16.0f);
    EXPECT_EQ (tableFont.getTypefacePtr()->getName(), TarvolinFonts::getTableTypefaceName());
    // The table typeface is whichever of the two names below exists on the machine, and the table
    // font's typeface must really have that name.
    EXPECT_TRUE (TarvolinFonts::getTableTypefaceName() == "Lucida Sans Unicode" || TarvolinFonts::getTableTypefaceName() == "DejaVu Sans");
}
}
