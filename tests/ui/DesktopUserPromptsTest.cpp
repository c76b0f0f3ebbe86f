// The real windows behind the questions, menus, dialogs and jobs of the workspace.
#include "support/FakeOpener.h"
#include "support/ImageProbes.h"
#include "support/ModalHelpers.h"
#include "support/PictureResources.h"
#include "support/SearchPath.h"
#include "support/TemporaryFolder.h"
#include "ui/controls/TarvolinCheckBox.h"
#include "ui/controls/TarvolinComboBox.h"
#include "ui/dialogs/DesktopUserPrompts.h"
#include "ui/look/TarvolinAlertBox.h"
#include "ui/look/TarvolinLookAndFeel.h"
#include "ui/look/TarvolinLookAndFeel_WindowsMenuBar.h"

#include <gtest/gtest.h>

namespace
{
using ModalHelpers::WhenModal;
using ModalHelpers::findButton;
using Key = UserPrompts::Key;

// Without a display every test here is skipped. The members are built in order, so the pictures
// exist before any window loads them, and the look and feel is the default while the prompts live;
// teardown runs in reverse.
struct DesktopUserPromptsTest : testing::Test
{
    void SetUp() override
    {
        if (! ModalHelpers::hasDisplay())
            GTEST_SKIP() << "real windows need a display";
    }

    PictureResources resources;
    TarvolinLookAndFeel lf;
    ModalHelpers::ScopedDefaultLookAndFeel installed { lf };
    DesktopUserPrompts prompts;
};

//==============================================================================
TEST_F (DesktopUserPromptsTest, AQuestionAnswersWithTheResultOfTheButtonPressed)
{
    // Four buttons in the shape of a closing question, with escape bound to "No to all", whose
    // result is 0.
    const UserPrompts::Question closing { "Warning", "The group Group-1 is not saved. Would you like to save it now?",
                                          { { "Yes", 1, Key::none }, { "No", 2, Key::none },
                                            { "No to all", 0, Key::escapeKey }, { "Cancel", 4, Key::none } }, {} };

    // A key, or a click on a button.
    struct Case { const char* name; UserPrompts::Question question; std::function<void (juce::Component&)> press; int result; };

    // Returns an action that presses the alert's button with that title; nothing happens when no
    // such button is found.
    const auto click = [] (const char* text) { return [text] (juce::Component& alert)
    {
        if (auto* button = findButton (alert, text))
            button->triggerClick();
    }; };

    // Returns an action that sends the key straight to the alert component.
    const auto key = [] (juce::KeyPress keyPress) { return [keyPress] (juce::Component& alert) { alert.keyPressed (keyPress); }; };

    // The "letter" case expects 'n' to answer "No" (2), not "No to all", whose title starts with
    // the same letter.
    const Case cases[] = {
        { "fourth button",       closing, click ("Cancel"), 4 },
        { "first button",        closing, click ("Yes"), 1 },
        { "escape",              closing, key (juce::KeyPress (juce::KeyPress::escapeKey)), 0 },
        { "letter",              closing, key (juce::KeyPress ('n', 0, 0)), 2 },
        // Results and keys the factory would not have given.
        { "own results",         { "Title", "Text", { { "Keep", 7, Key::none }, { "Discard", 9, Key::none } }, {} }, click ("Discard"), 9 },
        { "own escape",          { "Title", "Text", { { "Keep", 1, Key::returnKey }, { "Discard", 2, Key::escapeKey } }, {} },
                                 key (juce::KeyPress (juce::KeyPress::escapeKey)), 2 },
        { "one button, return",  { "Warning", "File does not exist!", { { "Ok", 0, Key::none } }, {} },
                                 key (juce::KeyPress (juce::KeyPress::returnKey)), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set inside the callback: true only for one of the program's own alert boxes drawn
        // without an icon.
        bool wasOurAlert = false;

        WhenModal whenShown ([&] (juce::Component& modal)
        {
            auto* alert = dynamic_cast<TarvolinAlertBox*> (&modal);
            wasOurAlert = alert != nullptr && alert->getAlertType() == juce::MessageBoxIconType::NoIcon;
            c.press (modal);
        });

        // ask blocks until the press closes the alert and reports the result of the button or key.
        const auto answer = prompts.ask (c.question);
        EXPECT_EQ (answer.result, c.result);
        // The question has no check box, so nothing can be ticked.
        EXPECT_FALSE (answer.ticked);
        EXPECT_TRUE (wasOurAlert);
    }
}

TEST_F (DesktopUserPromptsTest, ACheckBoxIsAddedAndReadAfterTheAnswer)
{
    // The fourth member is the check box text; a non-empty text makes the alert show the box.
    const UserPrompts::Question question { "The group contains tracks of large duration.", "/music/take 1.wav\r\n",
                                           { { "OK", 0, Key::none } }, "Don't show this warning again." };

    for (bool tick : { true, false })
    {
        SCOPED_TRACE (tick);
        juce::Rectangle<int> boxSize;

        WhenModal whenShown ([&] (juce::Component& alert)
        {
            auto* box = ModalHelpers::findChild<TarvolinCheckBox> (alert);
            ASSERT_NE (box, nullptr);
            // The box size is read before any click, so the expected 300 by 30 is the size it was
            // given when added.
            boxSize = box->getLocalBounds();

            if (tick)
                box->triggerClick();

            // Runs after the click has been delivered.
            juce::MessageManager::callAsync ([&alert]
            {
                if (auto* ok = findButton (alert, "OK"))
                    ok->triggerClick();
            });
        });

        const auto answer = prompts.ask (question);
        EXPECT_EQ (answer.result, 0);
        EXPECT_EQ (answer.ticked, tick);
        EXPECT_EQ (boxSize, juce::Rectangle<int> (0, 0, 300, 30));
    }
}

//==============================================================================
TEST_F (DesktopUserPromptsTest, MenusAreDrawnInTheDarkMenuLookAndAnswerTheChosenItem)
{
    // A plain item, a separator, a second plain item, a two-item submenu and a closing item;
    // choosing the first should answer its id, 1.
    const std::vector<UserPrompts::MenuItem> items {
        { 1, "Export", true, false, false, {} },
        { 0, {}, true, false, true, {} },
        { 2, "Show in Explorer", false, false, false, {} },
        { 0, "Drum type", true, false, false, { { 3, "Kick", true, true, false, {} }, { 4, "Snare", true, false, false, {} } } },
        { 5, "Close", true, false, false, {} },
    };

    ModalHelpers::FocusedWindow mainWindow;

    // The framework closes a menu at once when another test process takes
    // the keyboard focus; such a run is tried again.
    const auto show = [&] (const std::function<void (juce::Component&)>& action)
    {
        // Stays -1 until a menu returns; after three runs in which the action never ran, the last
        // result is returned anyway.
        int result = -1;

        for (int attempt = 0; attempt < 3; ++attempt)
        {
            // The window takes the keyboard focus before each run so the menu is not closed as
            // soon as it opens.
            mainWindow.toFront (true);
            WhenModal whenOpen (action);
            result = prompts.showMenu (items);

            // hasRun tells a menu closed by the action from one the framework closed at once.
            if (whenOpen.hasRun())
                break;
        }

        return result;
    };

    bool drawnInMenuLook = false;
    juce::Colour background;

    EXPECT_EQ (show ([&] (juce::Component& menu)
    {
        drawnInMenuLook = dynamic_cast<TarvolinLookAndFeel_WindowsMenuBar*> (&menu.getLookAndFeel()) != nullptr;

        // Highlight the first item, so the picture shows one.
        menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        const auto picture = ImageProbes::snapshot (menu);
        // Samples three pixels in from the right edge at half height, away from the highlighted
        // item and its text.
        background = picture.getPixelAt (picture.getWidth() - 3, picture.getHeight() / 2);
        ImageProbes::writePicture (picture, "menu-context");

        // Return chooses the highlighted first item, so showMenu answers 1.
        menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }), 1);

    EXPECT_TRUE (drawnInMenuLook);
    EXPECT_EQ (background, juce::Colour (TarvolinLookAndFeel_WindowsMenuBar::backgroundColour));

    // Escape closes the menu with no choice, answered as 0.
    EXPECT_EQ (show ([] (juce::Component& menu) { menu.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }), 0);
}

TEST_F (DesktopUserPromptsTest, TheMenuBarPicture)
{
    // Five names with empty menus: only the bar's own drawing is pictured.
    struct Model : juce::MenuBarModel
    {
        juce::StringArray getMenuBarNames() override                   { return { "File", "Import", "Analysis", "Export", "Help" }; }
        juce::PopupMenu getMenuForIndex (int, const juce::String&) override  { return {}; }
        void menuItemSelected (int, int) override {}
    } model;

    TarvolinLookAndFeel_WindowsMenuBar look;
    juce::MenuBarComponent bar (&model);
    bar.setLookAndFeel (&look);
    bar.setSize (400, 24);

    const auto picture = ImageProbes::snapshot (bar);
    // The pixel two rows down at the far right must hold the bar's top colour.
    EXPECT_EQ (picture.getPixelAt (399, 2), juce::Colour (TarvolinLookAndFeel_WindowsMenuBar::barTopColour));
    ImageProbes::writePicture (picture, "menu-bar");

    bar.setLookAndFeel (nullptr);
}

TEST_F (DesktopUserPromptsTest, TheOpenComboListPicture)
{
    ModalHelpers::FocusedWindow window;
    window.setLookAndFeel (&lf);
    window.setBounds (100, 100, 200, 300);

    TarvolinComboBox box;
    int id = 1;
    for (auto* text : { "Kick", "Snare", "HiHat", "High Tom", "Low Tom", "Floor Tom", "OH", "Other" })
        box.addItem (text, id++);
    // The second item, "Snare", starts selected, so the list opens with it marked.
    box.setSelectedId (2, juce::dontSendNotification);
    box.setBounds (50, 20, 95, 30);
    window.addAndMakeVisible (box);

    juce::Rectangle<int> rowSize;

    WhenModal whenOpen ([&] (juce::Component& list)
    {
        // The list's rows are 95 x 25, framed by the 2-pixel strips.
        rowSize = list.getLocalBounds();
        list.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        ImageProbes::writePicture (ImageProbes::snapshot (list), "combo-list");
        list.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    });

    // At most three tries; each waits up to 500 rounds of 10 ms while the popup stays open, and a
    // run whose action never ran is tried again.
    for (int attempt = 0; attempt < 3 && ! whenOpen.hasRun(); ++attempt)
    {
        window.toFront (true);
        box.showPopup();

        for (int i = 0; i < 500 && box.isPopupActive(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    EXPECT_TRUE (whenOpen.hasRun());
    // As wide as the box plus the framework's 2-pixel border on either side.
    EXPECT_EQ (rowSize.getWidth(), 95 + 2 * 2);
    // Eight rows of 25 plus the two borders: 200 + 4 = 204.
    EXPECT_EQ (rowSize.getHeight(), 8 * 25 + 2 * 2);

    // Sending mouseEnter by hand puts the box in its hovered state for the picture.
    box.mouseEnter (ImageProbes::mouseEventFor (box));
    ImageProbes::writePicture (ImageProbes::snapshot (window), "combo-box-hovered");

    // The box and the look and feel are detached while the box and window are both still alive.
    window.removeChildComponent (&box);
    window.setLookAndFeel (nullptr);
}

//==============================================================================
/** Forty steps of a tenth of a second, or fewer when asked to stop. */
struct SteppingJob : Job
{
    juce::String getTitle() const override  { return "Analyzing Group-1"; }

    JobOutcome run (const JobControl& control) override
    {
        // Steps 0 to 40 set progress from 0 to 1.0 and sleep 100 ms each, so a full run takes
        // about four seconds; a stop request is checked before each step.
        for (int step = 0; step <= 40; ++step)
        {
            if (control.stopRequested())
                return JobOutcome::cancelled;

            control.setProgress (step / 40.0);
            juce::Thread::sleep (100);
        }

        return JobOutcome::completed;
    }
};

TEST_F (DesktopUserPromptsTest, AJobRunsInTheSkinnedProgressWindowAndCancelStopsIt)
{
    SteppingJob job;

    bool inOurAlertBox = false;

    // The box must be one of the program's alert boxes, and Cancel is pressed after about six
    // steps.
    WhenModal whenShown ([&] (juce::Component& window)
    {
        inOurAlertBox = dynamic_cast<TarvolinAlertBox*> (&window) != nullptr;

        // Let the bar move before taking the picture.
        juce::Timer::callAfterDelay (600, [&window]
        {
            ImageProbes::writePicture (ImageProbes::snapshot (window), "progress-window");

            if (auto* cancel = findButton (window, "Cancel"))
                cancel->triggerClick();
        });
    });

    // Cancel turns into a stop request that the job sees at its next step, so it returns
    // cancelled.
    EXPECT_EQ (prompts.runJob (job), JobOutcome::cancelled);
    EXPECT_TRUE (inOurAlertBox);
}

//==============================================================================
TEST_F (DesktopUserPromptsTest, ADialogRunsTheCallersComponentAndLeavesItToThem)
{
    // The caller's component; after each run it must come back unchanged and without a parent.
    juce::Label content ({}, "Settings page");
    content.setSize (448, 280);

    juce::String title;
    bool nativeTitleBar = false;
    juce::Colour background;

    WhenModal whenShown ([&] (juce::Component& modal)
    {
        auto* window = dynamic_cast<juce::DialogWindow*> (&modal);
        ASSERT_NE (window, nullptr);
        title = window->getName();
        nativeTitleBar = window->isUsingNativeTitleBar();
        background = window->getBackgroundColour();
        EXPECT_TRUE (window->isParentOf (&content));
        // Ending the modal state with 3 must come back as runDialog's result.
        window->exitModalState (3);
    });

    EXPECT_EQ (prompts.runDialog (content, "Settings", juce::Colour (0xFF123456)), 3);
    EXPECT_EQ (title, "Settings");
    EXPECT_TRUE (nativeTitleBar);
    EXPECT_EQ (background, juce::Colour (0xFF123456));
    // The dialog has taken the content out again, so the caller still owns it and can show it a
    // second time.
    EXPECT_EQ (content.getParentComponent(), nullptr);

    // Escape closes the dialog with result 0, and the same label is reused.
    WhenModal escape ([] (juce::Component& window) { window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); });
    EXPECT_EQ (prompts.runDialog (content, "Settings", juce::Colours::black), 0);
    EXPECT_TRUE (escape.hasRun());
    EXPECT_EQ (content.getText(), "Settings page");
}

//==============================================================================
TEST_F (DesktopUserPromptsTest, AFileChooserGivesTheChosenFileOrNothing)
{
    // The chooser must be the framework's own component, so the test can reach its file browser
    // and buttons.
    const auto path = SearchPath::withoutDesktopChoosers();

    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "this process settled on the desktop's chooser earlier";

    TemporaryFolder folder;
    const UserPrompts::FileChoice choice { UserPrompts::FileChoice::Mode::saveFile, "Choose a file to save...",
                                           folder.getFolder(), "*.vrk", false };

    // Builds an action that types the file name when one is given and then presses the named
    // button.
    const auto answer = [&] (const char* fileName, const char* button)
    {
        return [=] (juce::Component& dialog)
        {
            if (auto* browser = ModalHelpers::findChild<juce::FileBrowserComponent> (dialog); browser != nullptr && fileName != nullptr)
                browser->setFileName (fileName);

            if (auto* b = findButton (dialog, button))
                b->triggerClick();
        };
    };

    {
        WhenModal whenShown (answer ("Group-1.vrk", "Save"));
        const auto chosen = prompts.chooseFiles (choice);
        // Save answers exactly one file, the typed name inside the chosen folder.
        ASSERT_EQ (chosen.size(), 1);
        EXPECT_EQ (chosen[0], folder.getChildFile ("Group-1.vrk"));
    }

    {
        WhenModal whenShown (answer (nullptr, "Cancel"));
        // Cancel answers an empty list.
        EXPECT_TRUE (prompts.chooseFiles (choice).isEmpty());
    }
}

//==============================================================================
TEST (DesktopUserPromptsOpening, ThePathIsXdgOpensOnlyArgumentAndNoShellSeesIt)
{
    FakeOpener opener;
    DesktopUserPrompts prompts;

    const auto canary = opener.folder.getChildFile ("canary");
    // The path holds quotes, a command substitution that would create the canary file, backticks,
    // single quotes and an ampersand; each one reaches a shell only if the path is passed through
    // one.
    const juce::String path = "/music/Kick \"in\" $(touch " + canary.getFullPathName() + "); `id` 'take' & 1.wav";

    EXPECT_TRUE (prompts.openWithSystem (path));

    // It returned while the opener still runs; the opener got the path as it stands.
    EXPECT_FALSE (opener.release.exists());

    for (int i = 0; i < 500 && ! opener.arguments.existsAsFile(); ++i)
        juce::Thread::sleep (10);

    // A count of one followed by the path exactly as given, and no canary, so no shell expanded
    // anything.
    EXPECT_EQ (opener.arguments.loadFileAsString(), "1\n" + path);
    EXPECT_FALSE (canary.exists());

    // A web address with a query string is handed to the opener as well.
    EXPECT_TRUE (prompts.openWithSystem ("https://example.com/manual?page=1&lang=en"));
}

TEST (DesktopUserPromptsOpening, FalseWithoutAnOpenerOrAPath)
{
    DesktopUserPrompts prompts;
    // An empty path returns false.
    EXPECT_FALSE (prompts.openWithSystem ({}));

    TemporaryFolder empty;
    const auto previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    // PATH points at an empty folder, so no opener can be found.
    setenv ("PATH", empty.getFolder().getFullPathName().toRawUTF8(), 1);
    const bool opened = prompts.openWithSystem ("/music/take.wav");
    // PATH is restored before the check, so later tests see it unchanged whatever the result.
    setenv ("PATH", previousPath.toRawUTF8(), 1);

    EXPECT_FALSE (opened);
}
}
