// The "Abbreviations Setup" and "Folder Setup" pages, each alone with a
// settings file of its own and a scripted user.
#include "support/MessagePump.h"
#include "support/ScriptedPrompts.h"
#include "support/SettingsTestState.h"
#include "ui/settings/TarvolinTempFile.h"
#include "ui/settings/TarvolinTrackAbbreviationsPage.h"
#include "workspace/TarvolinProcess.h"

#include <gtest/gtest.h>

namespace
{
using Field = TarvolinSettings::Field;
using MessagePump::click;

// "thud" appears only in the stored kick list, so guessing it as a kick shows the stored lists are
// in use.
const juce::String storedKick ("kick; thud"), storedSnare ("snare; sn"), storedOther ("ride");

/** A page with a settings file holding keyword lists, and a visible
    component standing in for the window that Save and Cancel hide. */
struct SettingsPageTest : testing::Test
{
    // Every type's key is blanked first, then three lists are written and saved. The shared
    // keyword lists are loaded from this file, so each test starts from the same stored state even
    // though the lists are a singleton.
    SettingsPageTest()
    {
        auto& file = state.getSettingsFile();

        for (auto type : SettingsTestState::allTypes)
            file.setValue (TarvolinTrackAbbreviations::getSettingsKey (type), juce::String());

        file.setValue ("kick", storedKick);
        file.setValue ("snare", storedSnare);
        file.setValue ("other", storedOther);
        file.saveIfNeeded();

        lists().loadKeywords (file);
        // Starts visible, so the tests can check that Save and Cancel hide it.
        window.setVisible (true);
    }

    // Both accessors return process-wide singletons, shared by every test; the constructors here
    // reset the state each test depends on.
    static TarvolinTrackAbbreviations& lists()      { return TarvolinTrackAbbreviations::getInstance(); }
    static TarvolinSettings& folders()              { return TarvolinSettings::getInstance(); }

    /** What the next start reads from disk. */
    juce::String storedList (DrumType type) const
    {
        // Reads from a freshly opened file rather than the in-memory one, so only what was written
        // to disk counts.
        return state.openSettingsFile()->getValue (TarvolinTrackAbbreviations::getSettingsKey (type));
    }

    SettingsTestState state;
    juce::Component window;
    ScriptedPrompts prompts;
};

//==============================================================================
struct AbbreviationsPageTest : SettingsPageTest
{
    void choose (DrumType type)
    {
        // A synchronous notification lets the page load the chosen type's list before choose
        // returns.
        page.getTypeList().setSelectedId ((int) type, juce::sendNotificationSync);
    }

    TarvolinTrackAbbreviationsPage page { &window, state.getSettingsFile() };
};

TEST_F (AbbreviationsPageTest, TheEditorIsEmptyAndDisabledUntilATypeIsChosen)
{
    auto& editor = page.getKeywordEditor();
    // A ComboBox selected id of 0 means nothing is chosen.
    EXPECT_TRUE (editor.isEmpty());
    EXPECT_FALSE (editor.isEnabled());
    EXPECT_EQ (page.getTypeList().getSelectedId(), 0);

    // The seven types with their bits; Other has no entry.
    auto& typeList = page.getTypeList();
    // Each item's id is its DrumType value cast to int; the loop checks the seven in order.
    ASSERT_EQ (typeList.getNumItems(), 7);
    const std::pair<const char*, DrumType> items[] = { { "Kick", DrumType::kick }, { "Snare", DrumType::snare },
                                                       { "High Tom", DrumType::highTom }, { "Low Tom", DrumType::lowTom },
                                                       { "Floor Tom", DrumType::floorTom }, { "OH", DrumType::overhead },
                                                       { "HiHat", DrumType::hiHat } };

    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (typeList.getItemText (i), items[i].first);
        EXPECT_EQ (typeList.getItemId (i), (int) items[i].second);
    }

    choose (DrumType::snare);
    EXPECT_EQ (editor.getText(), storedSnare);
    EXPECT_TRUE (editor.isEnabled());
}

TEST_F (AbbreviationsPageTest, SwitchingTypesKeepsEachEditUntilSaveStoresOrCancelReloads)
{
    struct Case { const char* button; bool stored; };

    for (const auto& c : { Case { "Cancel", false }, Case { "Save", true } })
    {
        SCOPED_TRACE (c.button);
        // Shown again because the previous pass's button hid it.
        window.setVisible (true);
        // A new page each pass. Cancel runs first and leaves the stored lists as they were, so the
        // Save pass starts from the same state.
        TarvolinTrackAbbreviationsPage freshPage (&window, state.getSettingsFile());
        auto& typeList = freshPage.getTypeList();
        auto& editor = freshPage.getKeywordEditor();

        typeList.setSelectedId ((int) DrumType::kick, juce::sendNotificationSync);
        editor.setText ("kick; thump");
        typeList.setSelectedId ((int) DrumType::snare, juce::sendNotificationSync);
        EXPECT_EQ (editor.getText(), storedSnare);
        // The trailing space is kept as typed; the in-memory and stored checks below include it.
        editor.setText ("snare; crack ");

        // Back to Kick: its edit was kept in memory.
        typeList.setSelectedId ((int) DrumType::kick, juce::sendNotificationSync);
        EXPECT_EQ (editor.getText(), "kick; thump");
        typeList.setSelectedId ((int) DrumType::snare, juce::sendNotificationSync);
        EXPECT_EQ (editor.getText(), "snare; crack ");

        click (c.button == juce::String ("Save") ? freshPage.getSaveButton() : freshPage.getCancelButton());
        EXPECT_FALSE (window.isVisible());

        const auto kick = c.stored ? juce::String ("kick; thump") : storedKick;
        const auto snare = c.stored ? juce::String ("snare; crack ") : storedSnare;
        EXPECT_EQ (lists().getKeywordList (DrumType::kick), kick);
        EXPECT_EQ (lists().getKeywordList (DrumType::snare), snare);
        EXPECT_EQ (storedList (DrumType::kick), kick);
        EXPECT_EQ (storedList (DrumType::snare), snare);
        // Other was never edited, so its stored list survives either button.
        EXPECT_EQ (storedList (DrumType::other), storedOther);

        // The table was rebuilt from what is stored.
        EXPECT_EQ (guessDrumTypeFromFileName ("/takes/thump.wav"), c.stored ? DrumType::kick : DrumType::other);
        EXPECT_EQ (guessDrumTypeFromFileName ("/takes/crack.wav"), c.stored ? DrumType::snare : DrumType::other);
    }
}

TEST_F (AbbreviationsPageTest, ResetToDefaultsShowsTheDefaultsAndStoresNothing)
{
    choose (DrumType::snare);
    page.getKeywordEditor().setText ("rim");

    // Reset sets every in-memory list to its default and refreshes the editor, but writes nothing
    // and leaves the window open.
    click (page.getResetButton());

    EXPECT_TRUE (window.isVisible()) << "the window stays open";
    EXPECT_EQ (page.getKeywordEditor().getText(), TarvolinTrackAbbreviations::getDefaultKeywordList (DrumType::snare));

    for (auto type : SettingsTestState::allTypes)
        EXPECT_EQ (lists().getKeywordList (type), TarvolinTrackAbbreviations::getDefaultKeywordList (type));

    // The stored keywords still guess first until the lists are loaded again.
    EXPECT_EQ (guessDrumTypeFromFileName ("/takes/thud.wav"), DrumType::kick);
    EXPECT_EQ (guessDrumTypeFromFileName ("/takes/kik.wav"), DrumType::kick);
    EXPECT_EQ (guessDrumTypeFromFileName ("/takes/hat.wav"), DrumType::hiHat);

    EXPECT_EQ (storedList (DrumType::kick), storedKick);
    EXPECT_EQ (storedList (DrumType::snare), storedSnare);
    // Floor tom still holds the empty string the constructor stored.
    EXPECT_EQ (storedList (DrumType::floorTom), "");
}

TEST_F (AbbreviationsPageTest, FolderSetupSaveOrCancelDropsUnsavedKeywordEdits)
{
    for (const char* button : { "Save", "Cancel" })
    {
        SCOPED_TRACE (button);
        window.setVisible (true);
        // Switching to snare keeps the kick edit in memory, as the assert shows. The folder page's
        // Save or Cancel then reloads the lists from the stored values.
        choose (DrumType::kick);
        page.getKeywordEditor().setText ("thump");
        choose (DrumType::snare);
        ASSERT_EQ (lists().getKeywordList (DrumType::kick), "thump");

        TarvolinTempFile folderSetup (&window, state.getSettingsFile(), prompts);
        click (button == juce::String ("Save") ? folderSetup.getSaveButton() : folderSetup.getCancelButton());

        EXPECT_FALSE (window.isVisible());
        EXPECT_EQ (lists().getKeywordList (DrumType::kick), storedKick);
        EXPECT_EQ (storedList (DrumType::kick), storedKick);
    }
}

//==============================================================================
struct FolderSetupTest : SettingsPageTest
{
    // Both folder fields are emptied and marked unset, so each test starts with no folder chosen.
    FolderSetupTest()
    {
        folders().setPath (Field::tempFileLocation, {});
        folders().setUnset (Field::tempFileLocation, true);
        folders().setPath (Field::exportPath, {});
        folders().setUnset (Field::exportPath, true);
    }

    // The analysis folder follows whatever the settings singleton holds at the moment it is asked.
    static juce::File analysisFolder()     { return TarvolinProcess::getAnalysisFolder (folders()); }

    TemporaryFolder chosen;
};

TEST_F (FolderSetupTest, BrowseShowsTheChosenFolderAndPutsItInForceAtOnce)
{
    TarvolinTempFile page (&window, state.getSettingsFile(), prompts);
    EXPECT_EQ (page.getFolderLabel().getText(), "Click Browse to select a location");

    // A cancelled chooser changes nothing.
    prompts.chooseNext ({});
    click (page.getBrowseButton());
    EXPECT_EQ (page.getFolderLabel().getText(), "Click Browse to select a location");
    EXPECT_TRUE (folders().isUnset (Field::tempFileLocation));

    prompts.chooseNext ({ chosen.getFolder() });
    click (page.getBrowseButton());

    // Both Browse clicks are recorded, the cancelled one included, so there are 2 choices; the
    // checks look at the last.
    ASSERT_EQ (prompts.getFileChoices().size(), 2u);
    const auto& choice = prompts.getFileChoices().back();
    EXPECT_EQ (choice.mode, UserPrompts::FileChoice::Mode::openFolders);
    EXPECT_EQ (choice.title, "Select folder to store Tarvolin temporary files...");
    EXPECT_EQ (choice.initialLocation, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_FALSE (choice.multiple);

    EXPECT_EQ (page.getFolderLabel().getText(), chosen.getFolder().getFullPathName());
    // The chosen folder takes effect at once, with "Tarvolin" inside it, before anything is saved.
    EXPECT_EQ (analysisFolder(), chosen.getChildFile ("Tarvolin"));
    EXPECT_TRUE (window.isVisible());
    EXPECT_FALSE (state.getSettingsFile().containsKey ("tempFileLocation")) << "nothing is stored before Save";

    // A page opened later shows the folder in force.
    TarvolinTempFile later (&window, state.getSettingsFile(), prompts);
    EXPECT_EQ (later.getFolderLabel().getText(), chosen.getFolder().getFullPathName());
}

TEST_F (FolderSetupTest, UseDefaultsGoesBackToTheUserFolderAndSaveForgetsTheStoredFolder)
{
    // Stores a folder first, so the test can show Use Defaults and Save removing it.
    folders().setPath (Field::tempFileLocation, chosen.getFolder().getFullPathName());
    ASSERT_TRUE (folders().saveDefaultPaths (state.getSettingsFile()));
    ASSERT_TRUE (state.getSettingsFile().containsKey ("tempFileLocation"));

    TarvolinTempFile page (&window, state.getSettingsFile(), prompts);
    EXPECT_EQ (page.getFolderLabel().getText(), chosen.getFolder().getFullPathName());

    // Use Defaults marks the field unset but keeps its path text. The analysis folder falls back
    // to "Tarvolin" under the user application data folder.
    click (page.getDefaultsButton());
    EXPECT_EQ (page.getFolderLabel().getText(), "Click Browse to select a new one");
    EXPECT_TRUE (folders().isUnset (Field::tempFileLocation));
    EXPECT_EQ (folders().getPath (Field::tempFileLocation), chosen.getFolder().getFullPathName()) << "the text stays";
    EXPECT_EQ (analysisFolder(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tarvolin"));
    EXPECT_TRUE (window.isVisible());

    // Save hides the window and removes the stored key rather than writing an empty one.
    click (page.getSaveButton());
    EXPECT_FALSE (window.isVisible());
    EXPECT_FALSE (state.getSettingsFile().containsKey ("tempFileLocation"));

    // So the next start uses the user folder too.
    ASSERT_TRUE (state.getSettingsFile().saveIfNeeded());
    // A separate settings object, loaded from a reopened file, stands for the next start and also
    // finds the field unset.
    TarvolinSettings nextStart;
    ASSERT_TRUE (nextStart.loadPaths (*state.openSettingsFile()));
    EXPECT_TRUE (nextStart.isUnset (Field::tempFileLocation));
}

TEST_F (FolderSetupTest, TheExportSwitchIsStoredBySaveOnly)
{
    struct Case { const char* name; bool startsUnset; bool clickSwitch; const char* button; bool keyAfter; bool unsetAfter; };

    // Trace of the second case: the key is present with an empty value, so the switch starts on.
    // The click turns it off, and Save removes the key and marks the field unset. In the cancelled
    // case the switch is turned on, but nothing changes and the field stays unset.
    const Case cases[] = {
        { "switched on, saved",     true,  true,  "Save",   true,  false },
        { "switched off, saved",    false, true,  "Save",   false, true },
        { "left on, saved",         false, false, "Save",   true,  false },
        { "switched on, cancelled", true,  true,  "Cancel", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        window.setVisible (true);
        auto& file = state.getSettingsFile();
        // The in-memory flag and the file are set to agree, so the page starts from a consistent
        // state.
        folders().setUnset (Field::exportPath, c.startsUnset);

        if (c.startsUnset)
            file.removeValue ("exportPath");
        else
            file.setValue ("exportPath", juce::String());

        TarvolinTempFile page (&window, file, prompts);
        // The switch is on exactly when the field is not unset.
        EXPECT_EQ (page.getExportSwitch().getToggleState(), ! c.startsUnset);

        if (c.clickSwitch)
            click (page.getExportSwitch());

        click (juce::String (c.button) == "Save" ? page.getSaveButton() : page.getCancelButton());

        EXPECT_FALSE (window.isVisible());
        EXPECT_EQ (file.containsKey ("exportPath"), c.keyAfter);
        EXPECT_EQ (folders().isUnset (Field::exportPath), c.unsetAfter);

        if (c.keyAfter)
        {
            // "missing" is returned only if the key is absent, so this checks that an empty value
            // is stored.
            EXPECT_EQ (file.getValue ("exportPath", "missing"), "");
        }
    }
}
}
