// The check box, the combo box, the image panel and the invisible button.
#include "support/ImageProbes.h"
#include "support/SolidColourResources.h"
#include "ui/controls/TarvolinCheckBox.h"
#include "ui/controls/TarvolinComboBox.h"
#include "ui/controls/TarvolinComponent.h"
#include "ui/controls/TransparentButton.h"
#include "ui/look/TarvolinLookAndFeel.h"
#include "engine/files/ResourceFiles.h"

#include <gtest/gtest.h>

namespace
{
const char* const dotOff = "./Resources/mainKnob/main knob dot off.png";
const char* const dotOn  = "./Resources/mainKnob/main knob dot on.png";

/** Pumps the message loop until the condition holds or five seconds have passed. */
bool pumpUntil (const std::function<bool()>& condition)
{
    for (int i = 0; i < 500 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return condition();
}

/** Moves the pointer to a point of a window on the desktop (outside it: the
    mouse leaves) and hands the window the move as the window system would;
    waiting for the server's own event is not reliable under Xvfb. */
void moveMouse (juce::Component& window, juce::Point<float> position)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (window.localPointToGlobal (position));
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}

// The unlit dot is 24 x 24 and the lit one 30 x 24, so the caption's start tells whether the
// layout reserves room for the wider dot or for the one being drawn.
TEST (TarvolinCheckBox, DrawsTheDotOfItsStateAndTheCaptionRightOfTheWiderDot)
{
    // The lit dot is wider here, so the caption's place shows which width counts.
    SolidColourResources resources ({ { dotOff, 24, 24 }, { dotOn, 30, 24 } });

    TarvolinCheckBox box ("Don't show this warning again.");
    box.setSize (300, 30);

    // Pixels (0,0) and (23,23) are opposite corners of the 24 x 24 unlit dot, and the blank strips
    // right of column 24 and below row 24 show the dot is not stretched to 30 wide or to the box's
    // 30-pixel height.
    const auto off = ImageProbes::snapshot (box);
    EXPECT_EQ (resources.fileShownBy (off.getPixelAt (0, 0)), dotOff);
    EXPECT_EQ (resources.fileShownBy (off.getPixelAt (23, 23)), dotOff);
    EXPECT_TRUE (ImageProbes::isBlank (off, { 24, 0, 6, 30 })) << "the unticked dot is drawn at its own size";
    EXPECT_TRUE (ImageProbes::isBlank (off, { 0, 24, 24, 6 }));

    // The search starts at column 24, right where the unlit dot ends, so a caption placed after
    // the drawn dot would give 24; accepting only 30 to 35 requires a start after the 30-pixel lit
    // dot plus a gap under 6 pixels.
    const int captionStart = ImageProbes::firstColumnDifferentFrom (off, { 24, 0, 276, 30 }, juce::Colour (0x00000000));
    EXPECT_GE (captionStart, 30);
    EXPECT_LT (captionStart, 36);
    // The pixel that differs most from a default Colour inside the caption area must be brighter
    // than 0.9, so the caption is drawn in a light colour.
    EXPECT_GT (ImageProbes::strongestDifference (off, { 30, 0, 270, 30 }, {}).getBrightness(), 0.9f);

    box.setToggleState (true, juce::dontSendNotification);
    const auto on = ImageProbes::snapshot (box);
    EXPECT_EQ (resources.fileShownBy (on.getPixelAt (0, 0)), dotOn);
    EXPECT_EQ (resources.fileShownBy (on.getPixelAt (29, 23)), dotOn);
    // Ticked, the caption starts in the same column as unticked, so the text does not shift when
    // the state changes.
    EXPECT_EQ (ImageProbes::firstColumnDifferentFrom (on, { 30, 0, 270, 30 }, {}), captionStart);

    // Without a caption only the dot is drawn.
    TarvolinCheckBox bare;
    bare.setSize (300, 30);
    // The default-constructed box has no caption, so everything right of the 24-pixel dot stays
    // blank.
    EXPECT_TRUE (ImageProbes::isBlank (ImageProbes::snapshot (bare), { 24, 0, 276, 30 }));
}

TEST (TarvolinCheckBox, UnderTheMouseAnUntickedBoxPreviewsTheLitDotAtTwentyPerCent)
{
    // Mouse tests need an X display; without DISPLAY the test is skipped rather than failed.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display for the mouse";

    SolidColourResources resources ({ { dotOff, 24, 24 }, { dotOn, 24, 24 } });
    const auto lit = resources.colourOf (dotOn);

    TarvolinCheckBox box;
    // addToDesktop gives the box a peer, which moveMouse requires before it can send it events.
    box.setBounds (1500, 900, 28, 28);
    box.addToDesktop (0);
    box.setVisible (true);

    moveMouse (box, { 12.0f, 12.0f });
    ASSERT_TRUE (box.isMouseOver());

    // Alpha 51 is 20 % of 255; the colour channels only need to be near the lit colour because
    // blending at low alpha rounds each channel.
    const auto hoverOff = ImageProbes::snapshot (box).getPixelAt (12, 12);
    EXPECT_NEAR (hoverOff.getAlpha(), 51, 2);
    EXPECT_NEAR (hoverOff.getRed(), lit.getRed(), 6);
    EXPECT_NEAR (hoverOff.getGreen(), lit.getGreen(), 6);
    EXPECT_NEAR (hoverOff.getBlue(), lit.getBlue(), 6);

    box.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (ImageProbes::snapshot (box).getPixelAt (12, 12), lit) << "ticked looks the same under the mouse";

    // (100,100) lies outside the 28 x 28 box, so the box sees the mouse leave; once unticked it
    // must show the unlit dot itself, not the preview.
    moveMouse (box, { 100.0f, 100.0f });
    ASSERT_FALSE (box.isMouseOver());
    box.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (resources.fileShownBy (ImageProbes::snapshot (box).getPixelAt (12, 12)), dotOff);
}

TEST (TarvolinComboBox, HoverFollowsTheMouseOverTheBoxAndItsText)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display for the mouse";

    // With the skin's files as solid colours, fileShownBy can tell whether comboboxHover.png is
    // what the box drew at pixel (1,1).
    SolidColourResources resources (SolidColourResources::skinFiles());
    TarvolinLookAndFeel lf;

    juce::Component window;
    window.setLookAndFeel (&lf);
    // The window spans 200 x 100 and the box sits at (50,30) with size 95 x 30, so window point
    // (97,45) lies on the box's text, (51,31) just inside its top-left edge, and (300,300) outside
    // the window.
    window.setBounds (1400, 700, 200, 100);
    window.addToDesktop (0);
    window.setVisible (true);

    TarvolinComboBox box;
    box.addItem ("Kick", 2);
    box.setSelectedId (2, juce::dontSendNotification);
    box.setBounds (50, 30, 95, 30);
    window.addAndMakeVisible (box);

    const auto hoverImageShown = [&]
    {
        return resources.fileShownBy (ImageProbes::snapshot (box).getPixelAt (1, 1)) == "./Resources/combobox/comboboxHover.png";
    };

    // Straight onto the text, onto the box's edge, back onto the text, then
    // away from the window: the box hears the mouse leave every time.
    const juce::Component::SafePointer<juce::Component> label (box.getChildComponent (0));

    // Two rounds show that entering and leaving works repeatedly and that the label survives each
    // pass.
    for (int round = 0; round < 2; ++round)
    {
        moveMouse (window, { 97.0f, 45.0f });
        // The SafePointer turns null if the child at index 0 is deleted, so a label rebuilt on
        // hover fails here.
        ASSERT_NE (label, nullptr) << "the label under the mouse was rebuilt";
        EXPECT_TRUE (box.isHovered());
        EXPECT_TRUE (hoverImageShown());
        // Hovered, the box and its label report the same text colour; after leaving, both switch
        // together to the other colour below.
        EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colour (0xFFFFFFFF));
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xFFFFFFFF));

        // Moving from the text onto the box's edge crosses from the label to the box itself, and
        // hover must hold across that move.
        moveMouse (window, { 51.0f, 31.0f });
        EXPECT_TRUE (box.isHovered());
        moveMouse (window, { 97.0f, 45.0f });
        EXPECT_TRUE (box.isHovered());

        moveMouse (window, { 300.0f, 300.0f });
        EXPECT_FALSE (box.isHovered());
        EXPECT_FALSE (hoverImageShown());
        EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colour (0xFFD0D0D0));
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xFFD0D0D0));
    }


    window.removeChildComponent (&box);
    window.setLookAndFeel (nullptr);
}

TEST (TarvolinComponent, ShowsItsImageFromTheTopLeftAtNaturalSize)
{
    // Two halves: a scaled drawing would show the right half inside a small panel.
    juce::Image picture (juce::Image::ARGB, 20, 10, true);
    // The picture is red on its left half and blue on its right, 10 pixels each.
    picture.clear ({ 0, 0, 10, 10 }, juce::Colours::red);
    picture.clear ({ 10, 0, 10, 10 }, juce::Colours::blue);

    SolidColourResources resources ({});
    const auto file = getResourceFile ("./Resources/panel.png");
    {
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    }

    // The component called missing gets a file that was never written, and it must draw nothing.
    TarvolinComponent large (file), small (file), missing (getResourceFile ("./Resources/none.png"));
    large.setSize (40, 20);
    small.setSize (10, 10);
    missing.setSize (40, 20);

    // In the 40 x 20 panel the picture is drawn once at 20 x 10 from the top-left: red at (9,9),
    // blue at (19,9), and blank beyond column 20 and row 10.
    const auto l = ImageProbes::snapshot (large);
    EXPECT_EQ (l.getPixelAt (0, 0), juce::Colour (juce::Colours::red));
    EXPECT_EQ (l.getPixelAt (9, 9), juce::Colour (juce::Colours::red));
    EXPECT_EQ (l.getPixelAt (19, 9), juce::Colour (juce::Colours::blue));
    EXPECT_TRUE (ImageProbes::isBlank (l, { 20, 0, 20, 20 }));
    EXPECT_TRUE (ImageProbes::isBlank (l, { 0, 10, 20, 10 }));

    // The 10 x 10 panel shows only the red half; if the picture were scaled to fit, (9,9) would
    // fall on blue.
    const auto s = ImageProbes::snapshot (small);
    EXPECT_EQ (s.getPixelAt (0, 0), juce::Colour (juce::Colours::red));
    EXPECT_EQ (s.getPixelAt (9, 9), juce::Colour (juce::Colours::red));

    EXPECT_TRUE (ImageProbes::isBlank (ImageProbes::snapshot (missing)));
}

TEST (TransparentButton, DrawsNothingButShowsAHandAndSendsClicks)
{
    TransparentButton button;
    button.setSize (60, 30);

    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    // The button draws nothing both in its normal state and when pressed.
    EXPECT_TRUE (ImageProbes::isBlank (ImageProbes::snapshot (button)));

    button.setState (juce::Button::buttonDown);
    EXPECT_TRUE (ImageProbes::isBlank (ImageProbes::snapshot (button)));
    button.setState (juce::Button::buttonNormal);

    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // triggerClick delivers the click through the message loop, so the test pumps until onClick
    // has run once.
    button.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return clicks == 1; }));
}
}
