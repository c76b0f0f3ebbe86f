// The settings dialog: the function the shell calls, through the scripted
// user and, under Xvfb, in a real modal window.
#include "support/FakeAudioDevices.h"
#include "support/ImageProbes.h"
#include "support/MessagePump.h"
#include "support/ModalHelpers.h"
#include "support/PictureResources.h"
#include "support/ScriptedPrompts.h"
#include "support/SettingsTestState.h"
#include "ui/dialogs/DesktopUserPrompts.h"
#include "ui/look/TarvolinLookAndFeel.h"
#include "ui/settings/AudioDeviceSetupFile.h"
#include "ui/settings/SettingsDialog.h"
#include "ui/settings/TarvolinAudioSetup.h"
#include "ui/settings/TarvolinTabbedComponent.h"
#include "ui/settings/TarvolinTempFile.h"
#include "ui/settings/TarvolinTrackAbbreviationsPage.h"

#include <gtest/gtest.h>

namespace
{
using ModalHelpers::WhenModal;

// ScriptedPrompts passes the dialog's content to this callback instead of opening a window. The 0
// returned stands as the dialog's result.
TEST (SettingsDialog, ShowsThePagesUnderTheirTabsInADialogTitledSettings)
{
    SettingsTestState settings;
    TestDeviceManager devices;
    ScriptedPrompts prompts;

    prompts.handleNextDialog ([] (juce::Component& content)
    {
        auto* tabs = dynamic_cast<TarvolinTabbedComponent*> (&content);
        EXPECT_NE (tabs, nullptr);

        if (tabs != nullptr)
        {
            EXPECT_EQ (tabs->getTabNames(), juce::StringArray ({ "Audio Setup", "Abbreviations Setup", "Folder Setup" }));
            EXPECT_EQ (tabs->getOrientation(), juce::TabbedButtonBar::TabsAtTop);
            EXPECT_EQ (tabs->getTabBarDepth(), 30);
            EXPECT_EQ (tabs->getCurrentTabIndex(), 0);

            // Every tab button is drawn opaque black, while the tabbed component's own background
            // and outline are fully transparent.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ (tabs->getTabBackgroundColour (i), juce::Colour (0xff000000));

            EXPECT_EQ (tabs->findColour (juce::TabbedComponent::backgroundColourId), juce::Colour (0x00000000));
            EXPECT_EQ (tabs->findColour (juce::TabbedComponent::outlineColourId), juce::Colour (0x00000000));
        }

        // The dialog content is a fixed 448 by 280 pixels; the real-window test checks the same
        // size.
        EXPECT_EQ (content.getWidth(), 448);
        EXPECT_EQ (content.getHeight(), 280);
        return 0;
    });

    showSettingsDialog (prompts, devices.manager, settings.getSettingsFile(), settings.getFolder());

    // Exactly one dialog was shown, titled "Settings" on a black background.
    EXPECT_EQ (prompts.getDialogTitles(), juce::StringArray { "Settings" });
    EXPECT_EQ (prompts.getDialogBackgrounds(), std::vector<juce::Colour> { juce::Colour (0xFF000000) });
}

//==============================================================================
struct RealSettingsDialogTest : testing::Test
{
    void SetUp() override
    {
        if (! ModalHelpers::hasDisplay())
            GTEST_SKIP() << "real windows need a display";
    }

    // Searches the window's children for the tabbed component; returns null if there is none.
    static TarvolinTabbedComponent* findTabs (juce::Component& window)
    {
        return ModalHelpers::findChild<TarvolinTabbedComponent> (window);
    }

    // Members are built in declaration order and destroyed in reverse, so lf exists before it is
    // installed as the default look and is removed only after the installer and every dialog are
    // gone.
    PictureResources resources;
    TarvolinLookAndFeel lf;
    ModalHelpers::ScopedDefaultLookAndFeel installed { lf };
    DesktopUserPrompts prompts;
    SettingsTestState settings;
    TestDeviceManager devices;
};

TEST_F (RealSettingsDialogTest, OpensModallySwitchesTabsAndClosesWithEscapeStoringNothing)
{
    // Puts the keyword lists at their defaults, so the pictures and the stored-settings comparison
    // start from known lists.
    TarvolinTrackAbbreviations::getInstance().setDefaultKeywords();
    // Snapshot compared after Escape to show the dialog stored no setting.
    const auto settingsBefore = settings.getSettingsFile().getAllProperties();
    juce::String title;
    // resizable starts true, so the later check passes only if the callback really read false from
    // the window.
    bool nativeTitleBar = false, resizable = true;
    juce::Rectangle<int> contentBounds;
    juce::StringArray shownPages;
    bool editorHadFocus = false;

    WhenModal whenShown ([&] (juce::Component& modal)
    {
        auto* window = dynamic_cast<juce::DialogWindow*> (&modal);
        ASSERT_NE (window, nullptr);
        title = window->getName();
        nativeTitleBar = window->isUsingNativeTitleBar();
        resizable = window->isResizable();
        contentBounds = window->getContentComponent()->getBounds();

        auto* tabs = findTabs (*window);
        ASSERT_NE (tabs, nullptr);
        const char* const pictures[] = { "settings-audio-setup", "settings-abbreviations-setup", "settings-folder-setup" };

        // Each page as the user sees it, once its lists have filled; the
        // loop runs here, inside the dialog's own.
        for (int tab = 0; tab < 3; ++tab)
        {
            tabs->setCurrentTabIndex (tab);

            // The picture shows a list; choosing a type stores nothing.
            if (tab == 1)
                tabs->getAbbreviationsPage().getTypeList().setSelectedId ((int) DrumType::kick);

            // Waits for the audio page's output list to fill on every tab, then delivers what is
            // still pending, so each picture shows settled lists.
            MessagePump::until ([tabs] { return tabs->getAudioSetup().getRightOutputList().getNumItems() > 0; });
            MessagePump::deliverPending();

            auto* page = tabs->getCurrentContentComponent();
            // An empty name is recorded when the page is not showing, so the final comparison
            // fails if any tab left its page hidden.
            shownPages.add (page != nullptr && page->isShowing() ? tabs->getCurrentTabName() : juce::String());
            ImageProbes::writePicture (ImageProbes::snapshot (*window), pictures[tab]);
        }

        // Escape closes the dialog even while the keywords are edited; the
        // key arrives as the window system hands it over.
        tabs->setCurrentTabIndex (1);
        auto& editor = tabs->getAbbreviationsPage().getKeywordEditor();
        editor.grabKeyboardFocus();
        // Confirms the editor holds focus, so Escape is tested while the keywords are being edited
        // rather than from the window.
        editorHadFocus = editor.hasKeyboardFocus (false);

        // Sending the key through the peer takes the same route as a real key press, not a direct
        // call on a component.
        if (auto* peer = window->getPeer())
            peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    });

    showSettingsDialog (prompts, devices.manager, settings.getSettingsFile(), settings.getFolder());

    EXPECT_TRUE (whenShown.hasRun());
    EXPECT_EQ (title, "Settings");
    EXPECT_TRUE (nativeTitleBar);
    EXPECT_FALSE (resizable);
    EXPECT_EQ (contentBounds.getWidth(), 448);
    EXPECT_EQ (contentBounds.getHeight(), 280);
    EXPECT_EQ (shownPages, juce::StringArray ({ "Audio Setup", "Abbreviations Setup", "Folder Setup" }));
    EXPECT_TRUE (editorHadFocus);

    // After Escape no device file exists, the settings are unchanged and "Fake A" is still the
    // open device.
    EXPECT_FALSE (AudioDeviceSetupFile::getFile (settings.getFolder()).exists());
    EXPECT_EQ (settings.getSettingsFile().getAllProperties(), settingsBefore);
    EXPECT_EQ (devices.openDeviceName(), "Fake A");
}

TEST_F (RealSettingsDialogTest, TheCloseButtonNeitherStoresNorRevertsTheChosenDevice)
{
    WhenModal whenShown ([&] (juce::Component& modal)
    {
        auto* window = dynamic_cast<juce::DialogWindow*> (&modal);
        ASSERT_NE (window, nullptr);
        auto* tabs = findTabs (*window);
        ASSERT_NE (tabs, nullptr);

        auto& deviceList = tabs->getAudioSetup().getDeviceList();
        // Waits until the device list shows the device that is open, then picks index 2 with a
        // synchronous notification. The test then expects "Fake B" to be open, so the change takes
        // effect before the window closes.
        MessagePump::until ([&deviceList] { return deviceList.getText() == "Fake A"; });
        deviceList.setSelectedItemIndex (2, juce::sendNotificationSync);

        // As the window system's close button does.
        window->userTriedToCloseWindow();
    });

    showSettingsDialog (prompts, devices.manager, settings.getSettingsFile(), settings.getFolder());

    EXPECT_TRUE (whenShown.hasRun());
    // The newly chosen device stays open after the close button, yet no device file is written.
    EXPECT_EQ (devices.openDeviceName(), "Fake B");
    EXPECT_FALSE (AudioDeviceSetupFile::getFile (settings.getFolder()).exists());
}

TEST_F (RealSettingsDialogTest, ThePagesSaveAndCancelCloseTheDialog)
{
    struct Case { int tab; const char* button; };

    // Each page's Save and Cancel, two per tab, each in a freshly opened dialog.
    for (const auto& c : { Case { 0, "Save" }, Case { 0, "Cancel" }, Case { 1, "Save" }, Case { 1, "Cancel" },
                           Case { 2, "Save" }, Case { 2, "Cancel" } })
    {
        SCOPED_TRACE (juce::String (c.tab) + " " + c.button);

        WhenModal whenShown ([&] (juce::Component& window)
        {
            auto* tabs = findTabs (window);
            ASSERT_NE (tabs, nullptr);
            tabs->setCurrentTabIndex (c.tab);

            // Looks for the button only inside the current page, so a button with the same label
            // on another page cannot be pressed by mistake.
            if (auto* button = ModalHelpers::findButton (*tabs->getCurrentContentComponent(), c.button))
                button->triggerClick();
            else
                ADD_FAILURE() << "no button " << c.button;
        });

        showSettingsDialog (prompts, devices.manager, settings.getSettingsFile(), settings.getFolder());
        EXPECT_TRUE (whenShown.hasRun());
    }

    // The Audio Setup page's Save stored the device.
    EXPECT_TRUE (AudioDeviceSetupFile::getFile (settings.getFolder()).existsAsFile());
}
}
