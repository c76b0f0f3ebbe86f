// The alert factory of the skin and the alert box it makes.
#include "support/ImageProbes.h"
#include "support/ModalHelpers.h"
#include "support/SolidColourResources.h"
#include "ui/look/TarvolinAlertBox.h"
#include "ui/look/TarvolinLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using ModalHelpers::findButton;

// The buttons are sorted by x position, so index 0 is the leftmost button whatever their order
// among the alert's children.
std::vector<juce::TextButton*> buttonsLeftToRight (juce::AlertWindow& alert)
{
    std::vector<juce::TextButton*> buttons;

    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);

    std::sort (buttons.begin(), buttons.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });
    return buttons;
}

// Each test skips when there is no display. It gets the skin's solid-colour images, and the skin's
// look and feel installed as the default. Members are built in declaration order, so lf exists
// before "installed" refers to it, and "installed" is destroyed first.
struct AlertFactoryTest : testing::Test
{
    void SetUp() override
    {
        if (! ModalHelpers::hasDisplay())
            GTEST_SKIP() << "alert windows need a display";
    }

    SolidColourResources resources { SolidColourResources::skinFiles() };
    TarvolinLookAndFeel lf;
    ModalHelpers::ScopedDefaultLookAndFeel installed { lf };
};

// Calls the look and feel's alert factory with zero to three buttons. For each case it checks
// every button's text, its result code, and which key presses trigger it.
TEST_F (AlertFactoryTest, ButtonsAnswerAndKeysAsTheFrameworksOwnAlerts)
{
    const juce::KeyPress escape (juce::KeyPress::escapeKey), enter (juce::KeyPress::returnKey);
    const auto letter = [] (char c) { return juce::KeyPress (c, 0, 0); };

    // keys must each trigger the button, and notKeys must each leave it untouched.
    struct Expected { const char* text; int result; std::vector<juce::KeyPress> keys, notKeys; };
    struct Case { int numButtons; const char* texts[3]; std::vector<Expected> buttons; };

    // The result codes run 1, 2 and so on from the left, and the last button answers 0. With two
    // buttons that gives 1 and 0; with three, 1, 2 and 0.
    const Case cases[] = {
        { 0, { "", "", "" }, {} },
        { 1, { "OK", "", "" }, { { "OK", 0, { escape, enter }, { letter ('o') } } } },
        { 2, { "Overwrite", "Cancel", "" }, { { "Overwrite", 1, { enter, letter ('o') }, { escape } },
                                              { "Cancel", 0, { escape, letter ('c') }, { enter } } } },
        // The second button's letter is left out when it is the first's.
        { 2, { "Save", "Skip", "" }, { { "Save", 1, { enter, letter ('s') }, { escape } },
                                       { "Skip", 0, { escape }, { letter ('s'), enter } } } },
        { 3, { "Yes", "No", "Cancel" }, { { "Yes", 1, { letter ('y') }, { enter, escape } },
                                          { "No", 2, { letter ('n') }, { enter, escape } },
                                          { "Cancel", 0, { escape }, { letter ('c'), enter } } } },
    };

    for (const auto& c : cases)
    {
        // The trace shows the button count; the two two-button cases share the same trace.
        SCOPED_TRACE (c.numButtons);

        std::unique_ptr<juce::AlertWindow> alert (lf.createAlertWindow ("Warning", "Message", c.texts[0], c.texts[1], c.texts[2],
                                                                        juce::MessageBoxIconType::NoIcon, c.numButtons, nullptr));
        // The alert must be the skin's own alert type. An ASSERT failure here ends the whole test.
        ASSERT_NE (dynamic_cast<TarvolinAlertBox*> (alert.get()), nullptr);
        EXPECT_FALSE (alert->isOpaque());
        EXPECT_FALSE (alert->isAlwaysOnTop());

        const auto buttons = buttonsLeftToRight (*alert);
        // This ASSERT keeps the index loop below from reading past c.buttons.
        ASSERT_EQ (buttons.size(), c.buttons.size());

        for (size_t i = 0; i < buttons.size(); ++i)
        {
            const auto& expected = c.buttons[i];
            EXPECT_EQ (buttons[i]->getButtonText(), expected.text);
            EXPECT_EQ (buttons[i]->getCommandID(), expected.result) << expected.text;

            for (const auto& key : expected.keys)
                EXPECT_TRUE (buttons[i]->isRegisteredForShortcut (key)) << expected.text << " " << key.getTextDescription();

            for (const auto& key : expected.notKeys)
                EXPECT_FALSE (buttons[i]->isRegisteredForShortcut (key)) << expected.text << " " << key.getTextDescription();
        }
    }
}

TEST_F (AlertFactoryTest, WhiteTextOnTheAlertBackground)
{
    // No modal loop runs here; the alert is only painted.
    std::unique_ptr<juce::AlertWindow> alert (lf.createAlertWindow ("Warning", "File does not exist!", "Ok", {}, {},
                                                                    juce::MessageBoxIconType::NoIcon, 1, nullptr));
    const auto image = ImageProbes::snapshot (*alert);
    const auto background = "./Resources/popUp/popUpBase.png";

    // Pixels one step in from the top-left and bottom-right corners must show the colour of the
    // background image.
    EXPECT_EQ (resources.fileShownBy (image.getPixelAt (1, 1)), background);
    EXPECT_EQ (resources.fileShownBy (image.getPixelAt (image.getWidth() - 2, image.getHeight() - 2)), background);

    // The title and the message, in white, in the upper part.
    const auto text = ImageProbes::strongestDifference (image, { 20, 10, image.getWidth() - 40, 60 }, resources.colourOf (background));
    EXPECT_GT (text.getBrightness(), 0.97f);
    EXPECT_LT (text.getSaturation(), 0.05f);
}

// A button added with addButton after creation must answer with its own code and hide the alert
// while still inside the click.
TEST_F (AlertFactoryTest, AFourthButtonAddedLaterAnswersAndHidesTheWindowAtOnce)
{
    std::unique_ptr<juce::AlertWindow> alert (lf.createAlertWindow ("Warning", "The group Group-1 is not saved. Would you like to save it now?",
                                                                    "Yes", "No", "No to all",
                                                                    juce::MessageBoxIconType::NoIcon, 3, nullptr));
    alert->addButton ("Cancel", 4);

    bool hiddenRightAfterTheClick = false;

    // WhenModal runs the callback once the alert is running modally inside runModalLoop below.
    ModalHelpers::WhenModal whenShown ([&] (juce::Component& modal)
    {
        EXPECT_EQ (&modal, alert.get());
        EXPECT_TRUE (alert->isVisible());

        auto* cancel = findButton (*alert, "Cancel");
        ASSERT_NE (cancel, nullptr);
        // onClick is called directly, so the visibility check on the next line sees the state the
        // click left at once, before any further message is delivered.
        cancel->onClick();
        hiddenRightAfterTheClick = ! alert->isVisible();
    });

    // The loop must return 4, the code given to addButton for Cancel.
    EXPECT_EQ (alert->runModalLoop(), 4);
    EXPECT_TRUE (whenShown.hasRun());
    EXPECT_TRUE (hiddenRightAfterTheClick);
    EXPECT_FALSE (alert->isVisible());
}

TEST_F (AlertFactoryTest, EveryButtonEndsTheLoopWithItsOwnAnswerWhenClicked)
{
    // Expected results for each button: Yes gives 1, No gives 2, No to all gives 0, and the Cancel
    // button added later gives 4.
    for (const auto& [text, result] : { std::pair { "Yes", 1 }, { "No", 2 }, { "No to all", 0 }, { "Cancel", 4 } })
    {
        SCOPED_TRACE (text);

        std::unique_ptr<juce::AlertWindow> alert (lf.createAlertWindow ("Warning", "Save?", "Yes", "No", "No to all",
                                                                        juce::MessageBoxIconType::NoIcon, 3, nullptr));
        alert->addButton ("Cancel", 4);

        // The button text is copied into a juce::String so that findButton compares against a
        // String.
        ModalHelpers::WhenModal whenShown ([&, buttonText = juce::String (text)] (juce::Component&)
        {
            if (auto* button = findButton (*alert, buttonText))
                button->triggerClick();
        });

        EXPECT_EQ (alert->runModalLoop(), result);
        EXPECT_FALSE (alert->isVisible());
    }
}
}
