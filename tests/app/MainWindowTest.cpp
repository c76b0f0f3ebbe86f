// The main window and its main component, built as the program builds them,
// with the questions scripted. They need a display.
#include "ShellTestBench.h"

#include "app/TarvolinCommands.h"
#include "support/ModalHelpers.h"
#include "support/StorageTestFiles.h"
#include "workspace/TarvolinWorkspace.h"

#include <gtest/gtest.h>

namespace
{
    // Each test builds its own bench through the member below, and the window itself only through
    // the bench, so a test that skips in SetUp has built nothing on the desktop.
    class MainWindowTest : public ::testing::Test
    {
    protected:
        // The window, its peer and the menu bar need a real desktop; without one every test here
        // is skipped rather than failed.
        void SetUp() override
        {
            if (! ModalHelpers::hasDisplay())
                GTEST_SKIP() << "needs a display";
        }

        // Member initialisers run when the fixture is constructed, before SetUp, so the bench
        // exists even for a skipped test and is destroyed with the fixture after TearDown.
        std::unique_ptr<ShellTestBench> bench = std::make_unique<ShellTestBench>();
    };

    // Looks only at the titles of the scripted questions asked so far, in the order they were
    // asked; returns 0 when none match.
    int countQuestionsTitled (const ScriptedPrompts& prompts, const juce::String& title)
    {
        int count = 0;

        // Each recorded question counts separately, so a warning asked twice counts two.
        for (const auto& asked : prompts.getQuestions())
            if (asked.question.title == title)
                ++count;

        return count;
    }

    /** The texts of a menu's items, separators as "-". */
    juce::StringArray describeMenu (const juce::PopupMenu& menu)
    {
        // Only the top level is listed: a submenu shows as its own item's text, such as "Recent
        // Files", and its entries need a separate call on the submenu.
        juce::StringArray texts;

        // The iterator is built without recursion, so submenu items are skipped, and a separator
        // becomes "-" because its text is empty.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().isSeparator ? juce::String ("-") : it.getItem().text);

        return texts;
    }

    // The pointer refers into the menu passed in, so the menu must outlive it; callers either keep
    // the menu in a local or use the result within the same expression as a temporary.
    const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        // The first item with that exact text wins, and a missing text gives nullptr, which the
        // tests assert against before dereferencing.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();

        return nullptr;
    }

    /** Counts the quit requests that reach the application object. */
    struct QuitCountingApplication : juce::JUCEApplication
    {
        // The application members are the minimum a JUCEApplication must override; none of them
        // starts or stops anything.
        const juce::String getApplicationName() override       { return "test"; }
        const juce::String getApplicationVersion() override    { return "0"; }
        void initialise (const juce::String&) override         {}
        void shutdown() override                               {}
        // The quit request is only counted, so the test process keeps running however many times
        // the window asks to quit.
        void systemRequestedQuit() override                    { ++quitRequests; }

        int quitRequests = 0;
    };

    // Writes a one-track group named "Kit" to the given file and returns that same file, so a
    // caller can write it and keep its path in one step.
    juce::File writeGroup (const juce::File& file)
    {
        // The track's path need not exist on disk; the group file only records it.
        auto track = StorageTestFiles::makeTrack ("/takes/kick.wav", 1000, false, 0);
        EXPECT_TRUE (StorageTestFiles::writeGroupFile (file, { track.get() }, "Kit", { 0 }, false));
        return file;
    }
}

//==============================================================================
TEST_F (MainWindowTest, StartsAtItsFixedSizeWithEveryControlInPlaceAndNoDevice)
{
    // The main component is 1280 by 760 and the menu bar 24 high, so 760 plus 24 gives the
    // window's height of 784.
    auto& window = bench->makeWindow();
    auto& main = bench->getMain();

    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getName(), "tarvolin");
    EXPECT_EQ (window.getWidth(), 1280);
    EXPECT_EQ (window.getHeight(), 784);
    EXPECT_EQ (main.getWidth(), 1280);
    EXPECT_EQ (main.getHeight(), 760);
    EXPECT_FALSE (window.isResizable());
    EXPECT_EQ (window.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasMaximiseButton, 0);
    EXPECT_EQ (window.getMenuBarComponent()->getHeight(), 24);

    // No audio device here: told once, and the program goes on; no settings
    // dialog after the first start.
    EXPECT_EQ (countQuestionsTitled (bench->prompts, "Audio Device error"), 1);
    // With no device, the device error is the only question asked at startup.
    EXPECT_EQ ((int) bench->prompts.getQuestions().size(), 1);
    EXPECT_TRUE (bench->prompts.getDialogTitles().isEmpty());

    // Bounds are in the main component's coordinates; the browser parts and the overlay are hidden
    // because no group is open and the component is enabled.
    const struct { const char* name; juce::Rectangle<int> bounds; bool visible; } children[]
    {
        { "waveViewer",        { 70, 56, 1185, 144 },  true },
        { "focusKnob",         { 23, 223, 379, 380 },  true },
        { "fineKnob",          { 403, 334, 256, 257 }, true },
        { "levelSlider",       { 502, 680, 236, 26 },  true },
        { "meter",             { 718, 243, 58, 347 },  true },
        { "clipButton",        { 731, 673, 41, 41 },   true },
        { "aboutButtonRight",  { 1109, 5, 150, 32 },   true },
        { "browserHeader",     { 838, 231, 418, 28 },  false },
        { "groupsTable",       { 836, 259, 135, 371 }, false },
        { "logoImage",         { 0, 736, 1280, 24 },   true },
        { "overlay",           { 0, 0, 1280, 760 },    false }
    };

    for (const auto& child : children)
    {
        auto* component = main.findChildByMemberName (child.name);
        // ASSERT rather than EXPECT, so a missing child stops the test before it is dereferenced.
        ASSERT_NE (component, nullptr) << child.name;
        EXPECT_EQ (component->getBounds(), child.bounds) << child.name;
        EXPECT_EQ (component->isVisible(), child.visible) << child.name;
    }

    // The shop and help icons take their clicks, not the about button over them.
    EXPECT_EQ (main.getComponentAt (1217, 12), main.findChildByMemberName ("storeButton"));
    // Both points lie inside the about button's bounds of 1109..1259 by 5..37, so the icons must
    // sit in front of it; the point (1150, 30) lies outside both icons and reaches the about
    // button.
    EXPECT_EQ (main.getComponentAt (1256, 12), main.findChildByMemberName ("helpButton"));
    EXPECT_EQ (main.getComponentAt (1150, 30), main.findChildByMemberName ("aboutButtonRight"));

    // Disabled knobs and bypass until a processed track is selected.
    EXPECT_FALSE (main.findChildByMemberName ("focusKnob")->isEnabled());
    EXPECT_FALSE (main.findChildByMemberName ("bypassButton")->isEnabled());
    // The level slider starts at 1.0 before any group is open.
    EXPECT_DOUBLE_EQ (dynamic_cast<juce::Slider*> (main.findChildByMemberName ("levelSlider"))->getValue(), 1.0);

    // The overlay covers everything exactly while the component is disabled.
    window.setEnabled (false);
    EXPECT_TRUE (main.getOverlay().isVisible());
    // Even the store button's point returns the overlay, so nothing beneath it takes a click while
    // the window is disabled.
    EXPECT_EQ (main.getComponentAt (640, 380), &main.getOverlay());
    EXPECT_EQ (main.getComponentAt (1217, 12), &main.getOverlay());
    window.setEnabled (true);
    EXPECT_FALSE (main.getOverlay().isVisible());

    // Another size moves nothing but the overlay.
    main.setSize (1000, 500);
    EXPECT_EQ (main.findChildByMemberName ("groupsTable")->getBounds(), juce::Rectangle<int> (836, 259, 135, 371));
    EXPECT_EQ (main.getOverlay().getBounds(), juce::Rectangle<int> (0, 0, 1000, 500));

    bench->destroyWindow();
}

TEST_F (MainWindowTest, TheSettingsDialogOpensAtTheFirstStartOnly)
{
    // Deleting the settings file makes this build a first start.
    bench->getUserFolder().getChildFile (TarvolinWorkspace::settingsFileName).deleteFile();

    // The scripted handler answers the dialog with 0, so it closes at once and the build goes on.
    bench->prompts.handleNextDialog ([] (juce::Component&) { return 0; });
    bench->makeWindow();
    EXPECT_EQ (bench->prompts.getDialogTitles(), juce::StringArray ("Settings"));

    bench->destroyWindow();
    // A second build with the same user folder opens no dialog, so the recorded titles stay at
    // one.
    bench->makeWindow();
    EXPECT_EQ (bench->prompts.getDialogTitles().size(), 1);
}

//==============================================================================
TEST_F (MainWindowTest, KeysReachTheirCommandsAndEveryCommandIsPerformed)
{
    // The quick tips were seen before: "Analyze Group(s)" offers them even with no group.
    bench->writeSettings ({ { TarvolinWorkspace::analysisTipsKey, "FALSE" } });
    bench->makeWindow();
    auto& main = bench->getMain();
    auto* mappings = main.getCommandManager().getKeyMappings();

    // Both names are ModifierKeys flag values, combined with | in the table below.
    const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;

    const struct { juce::KeyPress key; juce::CommandID command; } keys[]
    {
        { juce::KeyPress ('x', ctrl | shift, 0), 67 },
        { juce::KeyPress ('x', ctrl, 0), 69 },
        { juce::KeyPress ('s', ctrl | shift, 0), 19 },
        { juce::KeyPress ('p', ctrl | shift, 0), 50 },
        { juce::KeyPress ('i', ctrl, 0), 36 },
        { juce::KeyPress ('q', ctrl, 0), 23 },
        { juce::KeyPress ('w', ctrl, 0), 100 },
        { juce::KeyPress (juce::KeyPress::spaceKey), 97 },
        { juce::KeyPress (juce::KeyPress::escapeKey), 101 }
    };

    // The key's text description labels any failure, so the failing mapping can be read from the
    // output.
    for (const auto& key : keys)
        EXPECT_EQ (mappings->findCommandForKeyPress (key.key), key.command) << key.key.getTextDescription();

    juce::Array<juce::CommandID> commands;
    main.getAllCommands (commands);
    // The command list has exactly 31 entries, and 21 is not one of them.
    ASSERT_EQ (commands.size(), 31);
    EXPECT_FALSE (commands.contains (21));

    // Handlers that leave everything as it is with no group open.
    for (auto id : { 101, 102, 97, 98, 100, 49, 50 })
        EXPECT_TRUE (main.perform (juce::ApplicationCommandTarget::InvocationInfo (id))) << id;

    // Command 21 is not handled: perform returns false and getCommandInfo leaves its short name
    // empty.
    EXPECT_FALSE (main.perform (juce::ApplicationCommandTarget::InvocationInfo (21)));

    juce::ApplicationCommandInfo info (21);
    main.getCommandInfo (21, info);
    EXPECT_TRUE (info.shortName.isEmpty());

    // The focus and fine knobs turn back to their minimum on a shift-click.
    EXPECT_EQ (dynamic_cast<TarvolinKnobComponent*> (main.findChildByMemberName ("focusKnob"))->getResetValue(), 0.0f);
}

TEST_F (MainWindowTest, TheMenusFollowTheCommandTableAndHideWhileDisabled)
{
    auto& window = bench->makeWindow();
    auto& main = bench->getMain();

    // Index 5 is past the five names, and the test below expects an empty menu for it.
    EXPECT_EQ (main.getMenuBarNames(), juce::StringArray ({ "File", "Import", "Analyze", "Export", "Help" }));

    const auto fileMenu = main.getMenuForIndex (0, "File");
    EXPECT_EQ (describeMenu (fileMenu),
               juce::StringArray ({ "New Group", "-", "Open Group(s)", "Recent Files", "-", "Save Group",
                                    "Save Group as...", "Save All Groups", "-", "Settings", "-", "Quit" }));
    EXPECT_EQ (describeMenu (main.getMenuForIndex (4, "Help")),
               juce::StringArray ({ "About Tarvolin", "QuickStartGuide", "Documentation", "Online Help" }));
    EXPECT_EQ (describeMenu (main.getMenuForIndex (3, "Export")),
               juce::StringArray ({ "Export Track", "Export Group", "Export All Groups" }));
    // The Export All Groups item carries id 67, the same command that ctrl+shift+x maps to in the
    // key test.
    EXPECT_EQ (findItem (main.getMenuForIndex (3, "Export"), "Export All Groups")->itemID, 67);
    EXPECT_TRUE (describeMenu (main.getMenuForIndex (5, "")).isEmpty());

    // No recent files yet: the submenu is there, disabled.
    ASSERT_NE (findItem (fileMenu, "Recent Files"), nullptr);
    // With no recent files the submenu item is still listed, but disabled.
    EXPECT_FALSE (findItem (fileMenu, "Recent Files")->isEnabled);

    window.setEnabled (false);
    // While the window is disabled the bar has no menus at all, and re-enabling brings back all
    // five.
    EXPECT_TRUE (main.getMenuBarNames().isEmpty());
    window.setEnabled (true);
    EXPECT_EQ (main.getMenuBarNames().size(), 5);
}

TEST_F (MainWindowTest, RecentFilesHideOpenAndMissingFilesAndKeepTheirListIndex)
{
    const auto first = writeGroup (bench->home.getChildFile ("first.vrk"));
    const auto second = writeGroup (bench->home.getChildFile ("second.vrk"));
    const auto missing = bench->home.getChildFile ("missing.vrk");

    // The stored recent list holds one path per line, in this order.
    bench->writeSettings ({ { TarvolinWorkspace::recentFilesKey,
                              first.getFullPathName() + "\n" + missing.getFullPathName() + "\n"
                                  + second.getFullPathName() } });

    bench->makeWindow();
    auto& main = bench->getMain();
    auto& workspace = main.getWorkspace();

    ASSERT_NE (workspace.openGroup (first.getFullPathName()), nullptr);

    // Entry 0 is open, entry 1 missing: the only item is entry 2, id 115.
    const auto fileMenu = main.getMenuForIndex (0, "File");
    const auto* recent = findItem (fileMenu, "Recent Files");
    ASSERT_NE (recent, nullptr);
    ASSERT_TRUE (recent->isEnabled);
    ASSERT_NE (recent->subMenu, nullptr);
    EXPECT_EQ (describeMenu (*recent->subMenu), juce::StringArray ("second.vrk"));

    {
        juce::PopupMenu::MenuItemIterator it (*recent->subMenu);
        ASSERT_TRUE (it.next());
        EXPECT_EQ (it.getItem().itemID, 115);
    }

    // Selecting the id directly goes through the same handler a click on the submenu would reach.
    main.menuItemSelected (115, 0);
    EXPECT_EQ (workspace.getNumGroups(), 2);
    EXPECT_TRUE (workspace.isStoragePathOpen (second.getFullPathName()));

    // Every existing entry open: disabled.
    EXPECT_FALSE (findItem (main.getMenuForIndex (0, "File"), "Recent Files")->isEnabled);
}

TEST_F (MainWindowTest, ARecentEntryNamingAFolderWarnsAndTheMenuGoesOnWorking)
{
    const auto folder = bench->home.getChildFile ("takes");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto second = writeGroup (bench->home.getChildFile ("second.vrk"));

    bench->writeSettings ({ { TarvolinWorkspace::recentFilesKey, folder.getFullPathName() + "\n" + second.getFullPathName() } });
    bench->makeWindow();
    auto& main = bench->getMain();
    auto& workspace = main.getWorkspace();

    // Rebuilds the File menu on each call, so each result reflects the workspace at that moment;
    // it gives an empty array when there is no submenu.
    const auto recentItems = [&main]
    {
        const auto fileMenu = main.getMenuForIndex (0, "File");
        const auto* recent = findItem (fileMenu, "Recent Files");
        return recent != nullptr && recent->subMenu != nullptr ? describeMenu (*recent->subMenu) : juce::StringArray();
    };

    // The folder exists, so it is listed like a file; only opening it fails.
    ASSERT_EQ (recentItems(), juce::StringArray ({ "takes", "second.vrk" }));
    const auto warningsBefore = countQuestionsTitled (bench->prompts, "Warning");

    // recentFilesBaseId plus 0 selects the first stored entry, the folder.
    main.menuItemSelected (TarvolinWorkspace::recentFilesBaseId, 0);
    EXPECT_EQ (countQuestionsTitled (bench->prompts, "Warning"), warningsBefore + 1);
    EXPECT_EQ (bench->prompts.getQuestions().back().question.message,
               "The file " + folder.getFullPathName() + " could not be opened as a group.");
    // The failed entry opens no group and stays listed.
    EXPECT_EQ (workspace.getNumGroups(), 0);

    // The menu is built again as before, and its other entry opens.
    EXPECT_EQ (recentItems(), juce::StringArray ({ "takes", "second.vrk" }));
    main.menuItemSelected (TarvolinWorkspace::recentFilesBaseId + 1, 0);
    EXPECT_TRUE (workspace.isStoragePathOpen (second.getFullPathName()));
    // Opening the second entry adds no warning, so the earlier failure leaves nothing behind.
    EXPECT_EQ (countQuestionsTitled (bench->prompts, "Warning"), warningsBefore + 1);
}

TEST_F (MainWindowTest, RecentFileIdsCountFromTheWholeList)
{
    const auto first = writeGroup (bench->home.getChildFile ("first.vrk"));
    const auto second = writeGroup (bench->home.getChildFile ("second.vrk"));

    bench->writeSettings ({ { TarvolinWorkspace::recentFilesKey, first.getFullPathName() + "\n" + second.getFullPathName() } });
    bench->makeWindow();
    auto& main = bench->getMain();
    auto& workspace = main.getWorkspace();

    ASSERT_NE (workspace.openGroup (first.getFullPathName()), nullptr);

    // Entry 0 is open: the first item shown is 114, and it opens entry 1.
    const auto fileMenu = main.getMenuForIndex (0, "File");
    const auto* recent = findItem (fileMenu, "Recent Files");
    ASSERT_TRUE (recent != nullptr && recent->subMenu != nullptr);
    juce::PopupMenu::MenuItemIterator it (*recent->subMenu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, 114);

    main.menuItemSelected (114, 0);
    EXPECT_TRUE (workspace.isStoragePathOpen (second.getFullPathName()));

    // The browser shows once the workspace has told of its groups.
    ShellTestBench::pump (100);
    EXPECT_TRUE (main.findChildByMemberName ("groupsTable")->isVisible());
    EXPECT_TRUE (main.findChildByMemberName ("tracksTable")->isVisible());
    EXPECT_TRUE (main.findChildByMemberName ("browserHeader")->isVisible());
}

//==============================================================================
TEST_F (MainWindowTest, ClosingAsksAboutUnsavedGroupsAndCancelKeepsEverything)
{
    // The application object lives on the stack for the whole test, so its quit count can be read
    // after each close.
    QuitCountingApplication application;

    auto& window = bench->makeWindow();
    bench->openUnsavedGroup();
    auto& workspace = bench->getMain().getWorkspace();

    // The scripted answer applies to the next question only; Cancel keeps the group open and sends
    // no quit request.
    bench->prompts.pressNext ("Cancel");
    window.closeButtonPressed();
    EXPECT_EQ (workspace.getNumGroups(), 1);
    EXPECT_EQ (application.quitRequests, 0);

    // "No": the group goes unsaved and the quit request reaches the application.
    bench->prompts.pressNext ("No");
    // Answering No drops the unsaved group and lets the quit request reach the application.
    window.closeButtonPressed();
    EXPECT_EQ (workspace.getNumGroups(), 0);
    EXPECT_EQ (application.quitRequests, 1);

    // Each close asked about the unsaved group once, two closes in all.
    EXPECT_EQ (countQuestionsTitled (bench->prompts, "Warning"), 2);

    bench->destroyWindow();
}

TEST_F (MainWindowTest, TheCloseButtonOnlyRaisesAModalWindow)
{
    QuitCountingApplication application;

    auto& window = bench->makeWindow();
    bench->openUnsavedGroup();

    // A progress window or a question stands for any modal window.
    juce::Component modal;
    modal.setSize (100, 100);
    modal.addToDesktop (0);
    modal.setVisible (true);
    // Entering the modal state with false keeps keyboard focus away from this component.
    modal.enterModalState (false);

    const auto questionsBefore = bench->prompts.getQuestions().size();
    window.closeButtonPressed();

    EXPECT_EQ (bench->prompts.getQuestions().size(), questionsBefore);
    EXPECT_EQ (bench->getMain().getWorkspace().getNumGroups(), 1);
    EXPECT_EQ (application.quitRequests, 0);

    // The modal state has to end before the quit command, or it too would be blocked.
    modal.exitModalState (0);
    modal.removeFromDesktop();

    // The quit command asks as the close button does.
    bench->prompts.pressNext ("No");
    // Passing false runs the command synchronously, so the scripted No has been used and the quit
    // counted before the next line.
    bench->getMain().getCommandManager().invokeDirectly (TarvolinCommands::quit, false);
    EXPECT_EQ (application.quitRequests, 1);
}

TEST_F (MainWindowTest, BuiltAndDestroyedDuringAnOverviewJob)
{
    bench->makeWindow();
    bench->openUnsavedGroup();

    auto& main = bench->getMain();
    auto* group = main.getWorkspace().getGroup (0);
    ASSERT_NE (group, nullptr);

    // Destroyed right away: the window waits for the job before the group goes.
    for (int i = 0; i < 5; ++i)
        group->queueOverviewJob();

    bench->destroyWindow();
    // The test passes by reaching this line; a crash or hang during destruction would fail it.
    SUCCEED();
}
