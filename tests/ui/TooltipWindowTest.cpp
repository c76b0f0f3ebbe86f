/*
 * Checks tooltips at three levels: the TooltipTiming rules, the getTooltipPositionBelow placement,
 * and a real TarvolinTooltipWindow driven by mouse events in test windows. The rules get one Tick
 * at a time, holding a clock value, the hovered component, its tip and the mouse and program
 * state, and each tick answers with show, hide or no action. The scenarios track the window's
 * visibility themselves: each show or hide sets it, and the next tick carries it back in. The
 * window tests need a display and pump the message loop until the tip appears, for up to 4000 ms.
 */
#include "support/ImageProbes.h"
#include "support/PictureResources.h"
#include "support/ModalHelpers.h"
#include "support/TestWindow.h"
#include "ui/controls/TarvolinTooltipWindow.h"
#include "ui/controls/TooltipTiming.h"
#include "ui/look/TarvolinLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using Kind = TooltipTiming::Action::Kind;

// Two components with tips and one without, compared by address only.
int componentA = 0, componentB = 0, plainComponent = 0;
// The ints are never read. Only their three distinct addresses are used, as component identities,
// so tipOf and TooltipTiming can compare pointers without any real component.
const void* const a = &componentA;
const void* const b = &componentB;
const void* const plain = &plainComponent;

// One tick of a scenario, filled by aggregate initialisation in member order. The defaults
// describe a still mouse at x 0, no click, no button down, the program in the foreground and
// nothing modal, and they expect no action.
struct Step
{
    juce::uint32 now;
    const void* component;
    float mouseX = 0.0f;
    // Passed as tick.clickCount. The click scenario keeps 1 on every tick after the click, and the
    // tip then shows 1001 ms after the click's tick (11100 to 12101), not 1001 ms after the first
    // rest.
    int clicks = 0;
    Kind expected = Kind::none;
    bool buttonDown = false, foreground = true, blocked = false;
};

juce::String tipOf (const void* component)
{
    return component == a ? "tip A" : component == b ? "tip B" : "";
}

// In the first scenario the mouse rests on a from 10000. The tick at 11000, exactly 1000 ms later,
// still gives none and 11001 shows, so the wait must be exceeded, not just reached. The tick at
// 11200 gives none because the tip is already up.
TEST (TooltipTiming, Rules)
{
    struct Scenario
    {
        const char* name;
        std::vector<Step> steps;
    };

    // A 13-pixel move at 10600 restarts the wait there, so the tip shows at 11601 instead of
    // 11001. After a 12-pixel move the first rest still counts, and the tip shows at 11001.
    const Scenario scenarios[] = {
        { "a tip appears once the mouse has rested for 1000 ms",
          { { 10000, a }, { 10500, a }, { 11000, a }, { 11001, a, 0, 0, Kind::show }, { 11200, a } } },
        { "no tip while a button is down",
          { { 10000, a, 0, 0, Kind::none, true }, { 11500, a, 0, 0, Kind::none, true } } },
        { "no tip while the program is in the background",
          { { 10000, a, 0, 0, Kind::none, false, false }, { 11500, a, 0, 0, Kind::none, false, false } } },
        { "no tip for a component blocked by a modal one",
          { { 10000, a, 0, 0, Kind::none, false, true, true }, { 11500, a, 0, 0, Kind::none, false, true, true } } },
        { "a move of more than 12 pixels restarts the wait",
          { { 10000, a }, { 10600, a, 13.0f }, { 11500, a, 13.0f }, { 11601, a, 13.0f, 0, Kind::show } } },
        { "a move of 12 pixels does not",
          { { 10000, a }, { 10600, a, 12.0f }, { 11001, a, 12.0f, 0, Kind::show } } },
        { "the next component's tip replaces a shown tip at once",
          { { 10000, a }, { 11001, a, 0, 0, Kind::show }, { 11100, b, 0, 0, Kind::show }, { 11200, b } } },
        { "a click hides the tip until the mouse rests again",
          { { 10000, a }, { 11001, a, 0, 0, Kind::show }, { 11100, a, 0, 1, Kind::hide }, { 11300, a, 0, 1 },
            { 12100, a, 0, 1 }, { 12101, a, 0, 1, Kind::show } } },
        { "a component without tip hides it; within 500 ms the next tip shows at once",
          { { 10000, a }, { 11001, a, 0, 0, Kind::show }, { 11100, plain, 0, 0, Kind::hide },
            { 11400, b, 0, 0, Kind::show }, { 11500, nullptr, 0, 0, Kind::hide } } },
        { "after 500 ms the delay applies again",
          { { 10000, a }, { 11001, a, 0, 0, Kind::show }, { 11100, plain, 0, 0, Kind::hide },
            { 11600, b }, { 12600, b }, { 12601, b, 0, 0, Kind::show } } },
    };

    for (const auto& scenario : scenarios)
    {
        SCOPED_TRACE (scenario.name);
        TooltipTiming timing;
        // Mirrors the tooltip window's visibility. Each show or hide sets it, and it goes back in
        // as tick.isWindowVisible, so the rules see the result of their own last action.
        bool visible = false;

        for (const auto& step : scenario.steps)
        {
            SCOPED_TRACE (step.now);
            TooltipTiming::Tick tick;
            tick.now = step.now;
            tick.component = step.component;
            tick.componentTip = tipOf (step.component);
            tick.isForeground = step.foreground;
            tick.isMouseButtonDown = step.buttonDown;
            tick.isBlockedByModal = step.blocked;
            tick.clickCount = step.clicks;
            tick.mousePosition = { step.mouseX, 0.0f };
            tick.isWindowVisible = visible;

            const auto action = timing.update (tick);
            // ASSERT ends the whole test at the first wrong action, since every later tick depends
            // on the visibility built up so far.
            ASSERT_EQ (action.kind, step.expected);

            if (action.kind == Kind::show)
            {
                EXPECT_EQ (action.tip, tipOf (step.component));
                EXPECT_EQ (timing.getTipShowing(), action.tip);
                visible = true;
            }
            else if (action.kind == Kind::hide)
            {
                EXPECT_TRUE (timing.getTipShowing().isEmpty());
                visible = false;
            }
        }
    }
}

TEST (TooltipTiming, PlacementBelowTheComponent)
{
    // The component is at x 100, y 50, 40 by 20, and the tip is 60 wide. The tip's top is the
    // component's bottom, 50 + 20 = 70, and the tip is centred on x 120, so its x is 90.
    const auto position = getTooltipPositionBelow ({ 100, 50, 40, 20 }, 60);
    EXPECT_EQ (position.y, 70);
    EXPECT_EQ (position.x + 60 / 2, 120);

    // With 41 and 61 the centre is 100 + 41 / 2 = 120 and the half width is 61 / 2 = 30, which
    // gives 90 rather than 89.5 or 89.
    EXPECT_EQ (getTooltipPositionBelow ({ 100, 50, 41, 20 }, 61).x, 90) << "halves truncated";
}

//==============================================================================
struct TipComponent : juce::Component, juce::SettableTooltipClient
{
    explicit TipComponent (const juce::String& tip)    { setTooltip (tip); }
    void paint (juce::Graphics& g) override            { g.fillAll (juce::Colours::darkgrey); }
};

struct RealTooltip : testing::Test
{
    void SetUp() override
    {
        if (! ModalHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display";

        main = std::make_unique<TestWindow> (400, 300, juce::Point<int> (40, 40));
        main->getContent().setLookAndFeel (&lookAndFeel);
        main->getContent().addAndMakeVisible (withTip);
        withTip.setBounds (100, 50, 40, 20);
        tipWindow = std::make_unique<TarvolinTooltipWindow> (&main->getContent());
        // Always true, so the foreground rule from the timing scenarios does not depend on which
        // application has focus while the tests run.
        tipWindow->setForegroundCheck ([] { return true; });
    }

    // The tip window goes first. The look and feel is then detached from the content before the
    // window is destroyed, because JUCE expects a look and feel to be released by its components
    // before it is deleted.
    void TearDown() override
    {
        tipWindow.reset();

        if (main != nullptr)
            main->getContent().setLookAndFeel (nullptr);

        main.reset();
    }

    PictureResources resources;   // the images the build drew
    TarvolinLookAndFeel lookAndFeel;
    std::unique_ptr<TestWindow> main;
    TipComponent withTip { "Kick close microphone" };
    std::unique_ptr<TarvolinTooltipWindow> tipWindow;
};

TEST_F (RealTooltip, AppearsBelowTheComponentAfterTheDelay)
{
    const auto start = juce::Time::getMillisecondCounter();
    main->sendMouse ({ 120.0f, 60.0f }, {});

    ASSERT_TRUE (TestWindow::pumpUntil ([this] { return tipWindow->isVisible(); }, 4000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 1000u);
    EXPECT_EQ (tipWindow->getParentComponent(), &main->getContent());
    EXPECT_EQ (tipWindow->getTipShowing(), "Kick close microphone");

    int width = 0, height = 0;
    lookAndFeel.getTooltipSize ("Kick close microphone", width, height);
    const auto bounds = tipWindow->getBounds();
    // The size comes from the same look and feel the content uses. The position follows
    // getTooltipPositionBelow for withTip's bounds of 100, 50, 40 by 20.
    EXPECT_EQ (bounds, juce::Rectangle<int> (120 - width / 2, 70, width, height));

    // The arrow at the top centre points at the component; the box lies below
    // it; beside the arrow the window behind shows.
    TestWindow::pump (100);
    const auto picture = main->getContent().createComponentSnapshot (bounds);
    const juce::Colour tipGrey (0xFFB3B3B3), black (0xFF000000);
    EXPECT_EQ (picture.getPixelAt (width / 2, 4), tipGrey) << "the arrow";
    EXPECT_EQ (picture.getPixelAt (2, 2), black) << "beside the arrow";
    EXPECT_EQ (picture.getPixelAt (4, height - 5), tipGrey) << "the box";
    EXPECT_EQ (picture.getPixelAt (width - 4, 10), tipGrey);
    ImageProbes::writePicture (picture, "tooltip window");

    // The mouse on the tip itself hides it.
    main->sendMouse (bounds.getCentre().toFloat(), {});
    TestWindow::pump (50);
    EXPECT_FALSE (tipWindow->isVisible());
}

TEST_F (RealTooltip, ComponentOfAnotherWindowGetsADesktopTip)
{
    TestWindow dialog (300, 200, { 500, 120 });
    TipComponent row ("/music/kick.wav");
    dialog.getContent().addAndMakeVisible (row);
    row.setBounds (10, 30, 200, 42);

    dialog.sendMouse ({ 50.0f, 50.0f }, {});
    ASSERT_TRUE (TestWindow::pumpUntil ([this] { return tipWindow->isVisible(); }, 4000));

    EXPECT_TRUE (tipWindow->isOnDesktop()) << "a child of the main window would lie behind the dialog";
    const auto screen = tipWindow->getScreenBounds();
    const auto rowScreen = row.getScreenBounds();
    // Compared in screen coordinates because the tip is a desktop window here. The same placement
    // rule applies: the tip's top is at the row's bottom and its centre is on the row's centre.
    EXPECT_EQ (screen.getY(), rowScreen.getBottom());
    EXPECT_EQ (screen.getX() + screen.getWidth() / 2, rowScreen.getCentreX());

    // Back in the main window the tip is its child again.
    main->sendMouse ({ 120.0f, 60.0f }, {});
    // The text is checked as well, so the row's tip that is still showing does not end the wait.
    ASSERT_TRUE (TestWindow::pumpUntil ([this] {
        return tipWindow->isVisible() && tipWindow->getTipShowing() == "Kick close microphone"; }, 4000));
    EXPECT_FALSE (tipWindow->isOnDesktop());
    EXPECT_EQ (tipWindow->getParentComponent(), &main->getContent());
}
}
