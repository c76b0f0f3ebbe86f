// The commands of the main component run their flows: the export commands
// with their refusals, folders and overwrite question, the import commands
// and their posted messages, the import-from-group dialog, saving, the help
// commands and About. The user is scripted; they need a display.
#include "ShellTestBench.h"

#include "app/TarvolinAbout.h"
#include "app/TarvolinCommands.h"
#include "app/TarvolinHelpMenu.h"
#include "app/TarvolinPostedMessages.h"
#include "app/TarvolinWebAddresses.h"
#include "engine/files/ResourceFiles.h"
#include "support/FakeOpener.h"
#include "support/FileSizeLimit.h"
#include "support/ImageProbes.h"
#include "support/ModalHelpers.h"
#include "support/StorageTestFiles.h"
#include "ui/browser/FileBrowserTrackImportComponentInterface.h"
#include "ui/dialogs/DesktopUserPrompts.h"
#include "ui/look/TarvolinAlertBox.h"
#include "workspace/TarvolinSettings.h"
#include "workspace/TarvolinWorkspace.h"

#include <gtest/gtest.h>

namespace
{
using namespace TarvolinCommands;
using Invocation = juce::ApplicationCommandTarget::InvocationInfo;

/** A track of a kit: its source's file name, and whether it is processed. */
struct KitTrack
{
    // The source's file name, joined onto the kit's source folder to build the track's full path.
    const char* fileName;
    // Passed straight to StorageTestFiles::makeTrack as the track's processed flag.
    bool processed;
};

// Each test gets a bench whose window is built in SetUp and destroyed in TearDown. The exportPath
// setting is global, so its unset state is recorded first and written back afterwards, and a
// test's export choice does not carry into the next test. questionsBefore marks where
// askedSinceStart begins counting.
class CommandHandlersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! ModalHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display";

        // Recorded before any test calls setAskForExportFolder, so TearDown can put the global
        // setting back as it was.
        exportTargetWasUnset = TarvolinSettings::getInstance().isUnset (TarvolinSettings::Field::exportPath);
        bench.makeWindow();
        // Questions asked while the window was being built fall before this mark, so
        // askedSinceStart leaves them out.
        questionsBefore = bench.prompts.getQuestions().size();
    }

    void TearDown() override
    {
        // The window goes first, then the export setting is restored to what SetUp found.
        bench.destroyWindow();
        TarvolinSettings::getInstance().setUnset (TarvolinSettings::Field::exportPath, exportTargetWasUnset);
    }

    TarvolinMainComponent& main()           { return bench.getMain(); }
    TarvolinWorkspace& workspace()          { return main().getWorkspace(); }
    ScriptedPrompts& prompts()              { return bench.prompts; }

    // Every command is expected to be handled; when perform returns false, the failure message
    // names the command id.
    void perform (juce::CommandID id)       { EXPECT_TRUE (main().perform (Invocation (id))) << id; }

    /** Set: the export commands ask for a folder. Clear: they use the
        default folder without asking. */
    static void setAskForExportFolder (bool ask)
    {
        // What is stored is the unset state of exportPath itself: true leaves it unset, which
        // makes the export commands ask for a folder, and false makes them use the default folder.
        TarvolinSettings::getInstance().setUnset (TarvolinSettings::Field::exportPath, ask);
    }

    // Returns a folder below the bench's home, creating it first, so callers can use it at once as
    // a source, target or kit folder.
    juce::File folder (const juce::String& name) const
    {
        auto f = bench.home.getChildFile (name);
        f.createDirectory();
        return f;
    }

    /** A storage file of the kit whose sources lie in sourceFolder, opened
        as a group. */
    Group* openKit (const juce::String& name, const juce::File& sourceFolder, bool analysed, std::vector<KitTrack> kit)
    {
        // tracks owns the Track objects until the group file is written; pointers passes them to
        // writeGroupFile, and order lists their indices in the order given.
        std::vector<std::unique_ptr<Track>> tracks;
        std::vector<Track*> pointers;
        std::vector<int> order;

        for (const auto& track : kit)
        {
            // The running count of tracks is passed as each track's index, so the kit { Kick,
            // Snare } becomes tracks 0 and 1 with order { 0, 1 }.
            tracks.push_back (StorageTestFiles::makeTrack (sourceFolder.getChildFile (track.fileName).getFullPathName(),
                                                           20000, track.processed, (int) tracks.size()));
            pointers.push_back (tracks.back().get());
            order.push_back ((int) order.size());
        }

        // Every kit file goes into the shared groups folder as name.vrk, so two kits given the
        // same name write to the same file.
        const auto file = folder ("groups").getChildFile (name + ".vrk");
        EXPECT_TRUE (StorageTestFiles::writeGroupFile (file, pointers, name, order, analysed));
        // A null result is recorded with the kit's name but still returned, so a caller that
        // dereferences it must check it first.
        auto* group = workspace().openGroup (file.getFullPathName());
        EXPECT_NE (group, nullptr) << name;
        return group;
    }

    Group* openAnalysedKit (const juce::String& name, const juce::File& sourceFolder)
    {
        // Both tracks are processed and the group is stored as analysed, so exports of this kit
        // get past every refusal listed in the first export test.
        return openKit (name, sourceFolder, true, { { "Kick.wav", true }, { "Snare.wav", true } });
    }

    /** The messages of the questions asked since the window was built. */
    juce::StringArray askedSinceStart() const
    {
        // Only questions from index questionsBefore onward are taken. Tests that run several
        // commands reset that mark just before the command they check.
        juce::StringArray messages;
        const auto& questions = bench.prompts.getQuestions();

        for (auto i = questionsBefore; i < questions.size(); ++i)
            messages.add (questions[i].question.message);

        return messages;
    }

    // Covers every job the scripted prompts have run since the bench began; unlike
    // askedSinceStart, it is not cut at questionsBefore.
    juce::StringArray jobTitles() const
    {
        juce::StringArray titles;

        for (const auto& job : bench.prompts.getJobs())
            titles.add (job.title);

        return titles;
    }

    ShellTestBench bench;
    // Overwritten in SetUp before any test can change the setting.
    bool exportTargetWasUnset = true;
    size_t questionsBefore = 0;
};

//==============================================================================
TEST_F (CommandHandlersTest, ExportCommandsRefuseWhatCannotBeExported)
{
    // The workspace each case starts from: nothing, one empty group, one unanalysed kit, or an
    // analysed kit with an unprocessed track selected.
    enum class State { noGroup, emptyGroup, unanalysedGroup, unprocessedTrackSelected };

    struct Case
    {
        const char* name;
        State state;
        juce::CommandID command;
        juce::StringArray expected;
    };

    // Export all with no group asks nothing at all, so that case expects an empty list, unlike the
    // track and group exports.
    const Case cases[] {
        { "track, no group",               State::noGroup,                  exportTrack,     { "There are no groups to export." } },
        { "group, no group",               State::noGroup,                  exportGroup,     { "There are no groups to export." } },
        { "all, no group",                 State::noGroup,                  exportAllGroups, {} },
        { "track, no tracks",              State::emptyGroup,               exportTrack,     { "There are no tracks to export." } },
        { "track, group not analysed",     State::unanalysedGroup,          exportTrack,     { "The selected group is not analyzed." } },
        { "group, not analysed",           State::unanalysedGroup,          exportGroup,     { "The group is not analyzed." } },
        { "all, not analysed",             State::unanalysedGroup,          exportAllGroups, { "The group is not analyzed." } },
        { "track added after an analysis", State::unprocessedTrackSelected, exportTrack,     { "The selected track is not analyzed." } },
    };

    // Asking is switched on, yet every case expects no folder chooser: each refusal has to come
    // before the folder would be asked for.
    setAskForExportFolder (true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Removing group 0 until none is left empties the workspace, so each case starts from
        // nothing, whatever the previous case opened.
        while (workspace().getNumGroups() > 0)
            workspace().removeGroup (0);

        // The noGroup state adds nothing; each of the other three states builds exactly one group.
        if (c.state == State::emptyGroup)
            workspace().newGroup (true, true);
        else if (c.state == State::unanalysedGroup)
            openKit ("Unanalysed", folder ("u"), false, { { "Kick.wav", false } });
        else if (c.state == State::unprocessedTrackSelected)
            workspace().setSelectedTrack (openKit ("Later", folder ("l"), true, { { "Kick.wav", true }, { "Tom.wav", false } }),
                                          1, true);

        // The mark is reset here, so askedSinceStart holds only what this case's command asked.
        questionsBefore = prompts().getQuestions().size();
        perform (c.command);

        EXPECT_EQ (askedSinceStart(), c.expected);
        EXPECT_TRUE (prompts().getFileChoices().empty()) << "no folder is asked for";
        EXPECT_TRUE (prompts().getJobs().empty());

        // Only the last expected.size() questions are checked to be warnings. With one expected
        // message the last question is checked; with none the loop runs zero times.
        for (auto i = prompts().getQuestions().size() - (size_t) c.expected.size(); i < prompts().getQuestions().size(); ++i)
            EXPECT_EQ (prompts().getQuestions()[i].question.title, "Warning");
    }
}

TEST_F (CommandHandlersTest, ExportAllPutsEveryGroupIntoTheCurrentGroupsFolderAskingBeforeReplacing)
{
    // The same track names in every group, and the last group current: the
    // first group's export stands where the last one's would go.
    const auto a = folder ("a"), b = folder ("b"), c = folder ("c");
    // Second is left unanalysed, so export all warns about it and exports only First and Third.
    openAnalysedKit ("First", a);
    openKit ("Second", b, false, { { "Kick.wav", false } });
    openAnalysedKit ("Third", c);
    // The kit opened last becomes current, and the default export folder follows the current
    // group's sources.
    ASSERT_EQ (workspace().getCurrentGroupIndex(), 2);
    ASSERT_EQ (workspace().getDefaultExportFolder(), c);

    // No folder is asked for, so every group's export goes into c.
    setAskForExportFolder (false);

    struct Case { const char* answer; size_t exports; };

    // With Cancel, First's export is the only job, because Third finds First's files in c and the
    // answer stops its export. With Overwrite, Third's export runs too, making two jobs. In both
    // cases the same two files end up in c.
    for (const auto& each : { Case { "Cancel", 1 }, Case { "Overwrite", 2 } })
    {
        SCOPED_TRACE (each.answer);

        // Emptying c each pass means First's export never meets an earlier file, so the only
        // overwrite question comes from Third.
        for (const auto& file : c.findChildFiles (juce::File::findFiles, false))
            ASSERT_TRUE (file.deleteFile());

        const auto jobsBefore = prompts().getJobs().size();
        questionsBefore = prompts().getQuestions().size();
        prompts().pressNext (each.answer);
        perform (exportAllGroups);

        // The warning about Second comes before Third's overwrite question: the groups are handled
        // in their order in the workspace.
        EXPECT_EQ (askedSinceStart(), juce::StringArray ({ "The group is not analyzed.",
                                                           "Do you want to overwrite previously exported files?" }));
        EXPECT_TRUE (prompts().getFileChoices().empty());
        EXPECT_EQ (prompts().getJobs().size() - jobsBefore, each.exports);
        EXPECT_TRUE (c.getChildFile ("Kick_Processed.wav").existsAsFile());
        EXPECT_TRUE (c.getChildFile ("Snare_Processed.wav").existsAsFile());
        // Since both exported groups have the same track names, c holds exactly two files
        // whichever answer was given.
        EXPECT_EQ (c.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    }

    // Nothing is written beside the sources of the other groups.
    for (const auto& other : { a, b })
        EXPECT_EQ (other.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << other.getFullPathName();
}

TEST_F (CommandHandlersTest, CancellingTheSecondFolderOfExportAllKeepsTheFirstExport)
{
    const auto a = folder ("a"), b = folder ("b"), chosen = folder ("chosen");
    openAnalysedKit ("First", a);
    openAnalysedKit ("Second", b);

    setAskForExportFolder (true);
    // The first chooser is answered with chosen and the second is cancelled with an empty choice.
    prompts().chooseNext ({ chosen });
    prompts().chooseNext ({});
    perform (exportAllGroups);

    ASSERT_EQ (prompts().getFileChoices().size(), 2u);

    for (size_t i = 0; i < 2; ++i)
    {
        const auto& choice = prompts().getFileChoices()[i];
        EXPECT_EQ (choice.title, "Choose a folder to export your audio...");
        EXPECT_EQ (choice.mode, UserPrompts::FileChoice::Mode::openFolders);
        EXPECT_EQ (choice.initialLocation, i == 0 ? a : b) << "each starts at its group's sources";
    }

    // The one job is First's export. Second's export is dropped when its folder is cancelled,
    // before any job starts.
    EXPECT_EQ (prompts().getJobs().size(), 1u);
    EXPECT_TRUE (chosen.getChildFile ("Kick_Processed.wav").existsAsFile());
    EXPECT_TRUE (chosen.getChildFile ("Snare_Processed.wav").existsAsFile());
    // Cancelling a folder shows no question of its own.
    EXPECT_TRUE (askedSinceStart().isEmpty());
}

TEST_F (CommandHandlersTest, DecliningToOverwriteKeepsTheExportAndTheFolder)
{
    const auto a = folder ("a");
    openAnalysedKit ("Kit", a);
    const auto earlier = a.getChildFile ("Kick_Processed.wav");

    setAskForExportFolder (false);

    // folderStored says whether the export leaves lastExportFolderKey set in the properties file.
    struct Case { const char* answer; bool replaced, folderStored; };

    // Cancel keeps the earlier file and stores the folder; Overwrite replaces the file and stores
    // nothing. These are the outcomes the two passes check.
    for (const auto& c : { Case { "Cancel", false, true }, Case { "Overwrite", true, false } })
    {
        SCOPED_TRACE (c.answer);
        // The earlier export is rewritten each pass, so both passes meet an existing file and get
        // the overwrite question.
        ASSERT_TRUE (earlier.replaceWithText ("an earlier export"));
        // Clearing the key each pass means the check below sees only what this pass's export
        // stored.
        workspace().getPropertiesFile().removeValue (TarvolinWorkspace::lastExportFolderKey);

        questionsBefore = prompts().getQuestions().size();
        prompts().pressNext (c.answer);
        perform (exportTrack);

        EXPECT_EQ (askedSinceStart(), juce::StringArray ("Do you want to overwrite previously exported files?"));
        // The file counts as replaced when its content no longer matches the text written at the
        // start of the pass.
        EXPECT_EQ (earlier.loadFileAsString() != "an earlier export", c.replaced);
        EXPECT_EQ (workspace().getPropertiesFile().getValue (TarvolinWorkspace::lastExportFolderKey).isNotEmpty(),
                   c.folderStored);

        if (c.folderStored)
        {
            EXPECT_EQ (workspace().getLastExportFolder(), a);
        }
    }

    // Without an earlier export nothing is asked and the folder is stored.
    ASSERT_TRUE (earlier.deleteFile());
    // The mark is reset so that the questions of the two passes above are not counted.
    questionsBefore = prompts().getQuestions().size();
    perform (exportTrack);
    EXPECT_TRUE (askedSinceStart().isEmpty());
    EXPECT_TRUE (earlier.existsAsFile());
    EXPECT_EQ (workspace().getLastExportFolder(), a);
}

TEST_F (CommandHandlersTest, ExportTrackAsksForAFolderFromTheLastOneWhenTheSettingsSaySo)
{
    const auto a = folder ("a"), chosen = folder ("chosen");
    openAnalysedKit ("Kit", a);
    setAskForExportFolder (true);

    // First from the sources' folder, then from the folder chosen last.
    prompts().chooseNext ({ chosen });
    // The second chooser is cancelled, so the second exportTrack runs no job, which makes the
    // single job counted below.
    prompts().chooseNext ({});
    perform (exportTrack);
    perform (exportTrack);

    ASSERT_EQ (prompts().getFileChoices().size(), 2u);
    // The title names the selected track's source, here track 0 of the kit, Kick.wav.
    EXPECT_EQ (prompts().getFileChoices()[0].title, "Choose a file to export your audio - Kick.wav");
    EXPECT_EQ (prompts().getFileChoices()[0].patterns, "*.wav");
    EXPECT_EQ (prompts().getFileChoices()[0].initialLocation, a);
    // The second chooser starts in the folder the first export went to, not in the sources'
    // folder.
    EXPECT_EQ (prompts().getFileChoices()[1].initialLocation, chosen);

    EXPECT_TRUE (chosen.getChildFile ("Kick_Processed.wav").existsAsFile());
    // The export went only to the chosen folder; nothing was written beside the source.
    EXPECT_FALSE (a.getChildFile ("Kick_Processed.wav").exists());
    EXPECT_EQ (prompts().getJobs().size(), 1u);
}

TEST_F (CommandHandlersTest, AnExportThatFailsIsShownWithTheJobsOwnWords)
{
    const auto a = folder ("a");
    openAnalysedKit ("Kit", a);
    setAskForExportFolder (false);

    {
        // Far less than one track's export.
        FileSizeLimit limit (4000);
        // The limit object lives only inside these braces, so it is gone before the checks below.
        perform (exportGroup);
    }

    ASSERT_EQ (prompts().getJobs().size(), 1u);
    // The job's own failure message is shown word for word as the only question, titled Warning,
    // and no partial export is left beside the sources.
    const auto failure = prompts().getJobs()[0].failureMessage;
    ASSERT_TRUE (failure.isNotEmpty());
    EXPECT_EQ (askedSinceStart(), juce::StringArray (failure));
    EXPECT_EQ (prompts().getQuestions().back().question.title, "Warning");
    EXPECT_FALSE (a.getChildFile ("Kick_Processed.wav").exists());
}

//==============================================================================
TEST_F (CommandHandlersTest, MenuItemsOpenTheirChooserTwoLoopPassesLater)
{
    // An empty choice scripts the user cancelling the chooser once it opens.
    prompts().chooseNext ({});
    perform (importTracksItem);
    EXPECT_TRUE (prompts().getFileChoices().empty()) << "not within the menu selection";

    // Posted after the menu item's message: runs once that message has
    // invoked the dialog command, but before the command runs.
    size_t choosersSeenOnNextPass = 99;
    // Starting the value at 99 makes it clear whether the callback ran at all; it is posted now,
    // so it queues behind what the menu item has already posted.
    juce::MessageManager::callAsync ([&] { choosersSeenOnNextPass = prompts().getFileChoices().size(); });

    // Pumping runs both loop passes: the menu item's message invokes the dialog command, which
    // then opens the chooser.
    ShellTestBench::pump (200);
    EXPECT_EQ (choosersSeenOnNextPass, 0u);
    ASSERT_EQ (prompts().getFileChoices().size(), 1u);
    EXPECT_EQ (prompts().getFileChoices()[0].title, "Select files to import...");
    // The same pattern list is used later by the direct import command, which also goes through
    // this chooser.
    EXPECT_EQ (prompts().getFileChoices()[0].patterns, "*.wav;*.aiff;*.caf;*.aif");
}

TEST_F (CommandHandlersTest, TheKeyAndTheMenuItemOfExportAllReachTheExport)
{
    openKit ("Unanalysed", folder ("u"), false, { { "Kick.wav", false } });

    // Ctrl+Shift+X has to be mapped: keyPressed returns false for a key with no command.
    const juce::KeyPress ctrlShiftX ('x', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);
    EXPECT_TRUE (main().getCommandManager().getKeyMappings()->keyPressed (ctrlShiftX, &main()));
    ShellTestBench::pump (200);
    // The unanalysed group's refusal shows that the key reached export all.
    EXPECT_EQ (askedSinceStart(), juce::StringArray ("The group is not analyzed."));

    Invocation fromMenu (exportAllGroupsItem);
    // Marking the invocation as coming from a menu goes through the menu item's own command path.
    // The true passed to invoke asks the command manager to run it asynchronously, which is why
    // the loop is pumped afterwards.
    fromMenu.invocationMethod = Invocation::fromMenu;
    EXPECT_TRUE (main().getCommandManager().invoke (fromMenu, true));
    ShellTestBench::pump (200);
    // The second warning is added after the first, because askedSinceStart is not reset between
    // the key and the menu item.
    EXPECT_EQ (askedSinceStart(), juce::StringArray ({ "The group is not analyzed.", "The group is not analyzed." }));
}

//==============================================================================
TEST_F (CommandHandlersTest, ImportFromGroupFileWithTheDialogCancelledOrConfirmed)
{
    // The source track is unprocessed and sits in folder s; only the group file that lists it is
    // opened by the import.
    auto source = StorageTestFiles::makeTrack (folder ("s").getChildFile ("Kick.wav").getFullPathName(), 20000, false, 0);
    const auto sourceFile = folder ("sources").getChildFile ("Source Kit.vrk");
    ASSERT_TRUE (StorageTestFiles::writeGroupFile (sourceFile, { source.get() }, "Source", { 0 }, false));

    // No group open: one is made for the import and goes again with the cancel.
    prompts().chooseNext ({ sourceFile });
    // A result of 0 cancels the dialog; 1 confirms it.
    prompts().handleNextDialog ([] (juce::Component&) { return 0; });
    perform (importFromVrk);

    EXPECT_EQ (prompts().getDialogTitles(), juce::StringArray ("Import From Group (Source Kit.vrk)"));
    EXPECT_EQ (prompts().getDialogBackgrounds(), std::vector<juce::Colour> { juce::Colour (0xFFD3D3D3) }) << "light grey";
    // The group made for the import is removed again when the dialog is cancelled.
    EXPECT_EQ (workspace().getNumGroups(), 0);
    // The import folder is remembered even though the import was cancelled.
    EXPECT_EQ (workspace().getLastViewedImportFolder(), sourceFile.getParentDirectory());

    // "Import" with nothing ticked: the made group stays, empty.
    prompts().chooseNext ({ sourceFile });
    prompts().handleNextDialog ([] (juce::Component&) { return 1; });
    perform (importFromVrk);
    // The confirmed dialog's follow-up runs from a posted message, so the loop is pumped before
    // the checks.
    ShellTestBench::pump (100);

    ASSERT_EQ (workspace().getNumGroups(), 1);
    EXPECT_EQ (workspace().getGroup (0)->getNumTracks(), 0);
    // With nothing ticked, no import job runs at all.
    EXPECT_TRUE (prompts().getJobs().empty());

    // One ticked track is imported into the current group once the dialog has gone.
    prompts().chooseNext ({ sourceFile });
    prompts().handleNextDialog ([] (juce::Component& content)
    {
        // If the content is not the import dialog, nothing is ticked and the track count check
        // below fails.
        if (auto* dialog = dynamic_cast<FileBrowserTrackImportComponentInterface*> (&content))
            dialog->toggleTrack (0);

        return 1;
    });
    perform (importFromVrk);
    // Right after perform the track is not there yet; it is added only once the posted message
    // runs.
    EXPECT_EQ (workspace().getGroup (0)->getNumTracks(), 0) << "not within the command";
    ShellTestBench::pump (200);

    EXPECT_EQ (workspace().getNumGroups(), 1);
    EXPECT_EQ (workspace().getGroup (0)->getNumTracks(), 1);
    // The ticked track is imported by a single job.
    EXPECT_EQ (jobTitles(), juce::StringArray ("Importing data"));
}

TEST_F (CommandHandlersTest, TheAfterDialogMessageDeletesTheSourceWhateverWasTicked)
{
    // This path need not exist: with nothing ticked, the source's track is never read.
    auto track = StorageTestFiles::makeTrack ("/takes/Kick.wav", 20000, false, 0);
    const auto sourceFile = folder ("sources").getChildFile ("kit.vrk");
    ASSERT_TRUE (StorageTestFiles::writeGroupFile (sourceFile, { track.get() }, "Source", { 0 }, false));
    auto* target = workspace().newGroup (true, true);

    auto source = workspace().createGroupFromFile (sourceFile.getFullPathName());
    ASSERT_NE (source, nullptr);
    // The weak reference tracks the source group after its ownership has moved into the message,
    // and it turns null when that group is deleted.
    const juce::WeakReference<Group> watched (source.get());

    (new TarvolinImportFromVRKAfterDialogMessage (workspace(), main(), std::move (source), target, { false }))->post();
    // The source group is still alive until the posted message is delivered.
    EXPECT_NE (watched.get(), nullptr);
    ShellTestBench::pump (100);

    // Delivering the message deleted the source group even though nothing was imported.
    EXPECT_EQ (watched.get(), nullptr);
    EXPECT_EQ (target->getNumTracks(), 0);
    EXPECT_TRUE (prompts().getJobs().empty());
}

TEST_F (CommandHandlersTest, AFileThatIsNoGroupIsToldAndLeavesNoGroup)
{
    const auto notAGroup = folder ("sources").getChildFile ("broken.vrk");
    // Plain text, so opening it as a group fails.
    ASSERT_TRUE (notAGroup.replaceWithText ("not a group"));

    prompts().chooseNext ({ notAGroup });
    perform (importFromVrk);

    EXPECT_EQ (workspace().getNumGroups(), 0);
    // The failure is reported before any import dialog is shown.
    EXPECT_TRUE (prompts().getDialogTitles().isEmpty());
    ASSERT_EQ (askedSinceStart().size(), 1);
    // Only part of the message is checked, since the rest of it is not fixed here.
    EXPECT_TRUE (askedSinceStart()[0].contains ("could not be opened as a group"));
}

TEST_F (CommandHandlersTest, OpenGroupsOpensEveryChosenFileOnceThroughItsJob)
{
    std::vector<juce::File> files;

    // Two group files with the same track path but different names, both in the kits folder.
    for (auto* name : { "One", "Two" })
    {
        auto track = StorageTestFiles::makeTrack ("/takes/Kick.wav", 20000, false, 0);
        files.push_back (folder ("kits").getChildFile (juce::String (name) + ".vrk"));
        ASSERT_TRUE (StorageTestFiles::writeGroupFile (files.back(), { track.get() }, name, { 0 }, false));
    }

    prompts().chooseNext ({ files[0], files[1] });
    perform (openGroups);

    ASSERT_EQ (prompts().getFileChoices().size(), 1u);
    EXPECT_EQ (prompts().getFileChoices()[0].title, "Choose a file to open...");
    // The chooser allows several files, so both are opened from one choice.
    EXPECT_TRUE (prompts().getFileChoices()[0].multiple);
    EXPECT_EQ (workspace().getNumGroups(), 2);
    // Each opened file runs one job.
    EXPECT_EQ (prompts().getJobs().size(), 2u);
    // Both files share the kits folder, so the remembered folder is that folder.
    EXPECT_EQ (workspace().getLastViewedFolder(), files[0].getParentDirectory());

    // An open file is not opened twice.
    prompts().chooseNext ({ files[1] });
    // files[1] is already open, so choosing it again adds no group.
    perform (openGroups);
    EXPECT_EQ (workspace().getNumGroups(), 2);
}

TEST_F (CommandHandlersTest, ImportTracksAndFoldersCommitTheirTracksAndKeepTheFolder)
{
    const auto takes = folder ("takes");
    const auto kick = takes.getChildFile ("Kick.wav"), snare = takes.getChildFile ("Snare.wav");
    // The WAV files are written below the bench's home, inside the takes folder created above.
    ASSERT_TRUE (bench.writeWav ("takes/Kick.wav").existsAsFile());
    ASSERT_TRUE (bench.writeWav ("takes/Snare.wav").existsAsFile());

    prompts().chooseNext ({ kick, snare });
    perform (importTracks);

    ASSERT_EQ (workspace().getNumGroups(), 1);
    EXPECT_EQ (workspace().getGroup (0)->getNumTracks(), 2);
    // Importing tracks commits them, unlike workspace().importFiles, which the other tests follow
    // with commitPendingTracks.
    EXPECT_TRUE (workspace().getGroup (0)->isCommitted());
    EXPECT_EQ (workspace().getLastViewedImportFolder(), takes);

    // A folder becomes a group of its own.
    prompts().chooseNext ({ takes });
    // The folder goes into a second group; the first group keeps its two tracks.
    perform (importFolders);

    EXPECT_EQ (prompts().getFileChoices().back().mode, UserPrompts::FileChoice::Mode::openFolders);
    ASSERT_EQ (workspace().getNumGroups(), 2);
    EXPECT_EQ (workspace().getGroup (1)->getNumTracks(), 2);
    EXPECT_EQ (workspace().getLastViewedImportFolder(), takes);

    // Cancelled: nothing.
    prompts().chooseNext ({});
    // An empty choice stands for a cancelled chooser: no group is added.
    perform (importTracks);
    EXPECT_EQ (workspace().getNumGroups(), 2);
}

//==============================================================================
TEST_F (CommandHandlersTest, SaveAllGroupsLeavesTheLastGroupCurrent)
{
    // Three unanalysed kits, each with its own storage file.
    for (auto* name : { "One", "Two", "Three" })
        openKit (name, folder (name), false, { { "Kick.wav", false } });

    // Making group 0 current first means the expected index 2 comes from the save itself, not from
    // the order of opening.
    workspace().setCurrentGroup (0);
    perform (saveAllGroups);

    EXPECT_EQ (workspace().getCurrentGroupIndex(), 2);
    // One save job per group, and no chooser, because each group already has its file.
    EXPECT_EQ (prompts().getJobs().size(), 3u);
    EXPECT_TRUE (prompts().getFileChoices().empty()) << "each has its own file";
    EXPECT_TRUE (askedSinceStart().isEmpty());
}

TEST_F (CommandHandlersTest, SavingANewGroupAsksForAFileAndAddsTheExtension)
{
    // The group opened here has never had a storage file.
    bench.openUnsavedGroup();

    // Ctrl+S on a group that never had a file: the chooser, cancelled.
    prompts().chooseNext ({});
    // Ctrl+S is mapped to saveGroup, so this check stands in for the key press.
    EXPECT_EQ (main().getCommandManager().getKeyMappings()->findCommandForKeyPress (
                   juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0)), saveGroup);
    perform (saveGroup);

    ASSERT_EQ (prompts().getFileChoices().size(), 1u);
    EXPECT_EQ (prompts().getFileChoices()[0].mode, UserPrompts::FileChoice::Mode::saveFile);
    EXPECT_EQ (prompts().getFileChoices()[0].title, "Choose a file to save... (" + workspace().getGroup (0)->getName() + ")");
    EXPECT_EQ (prompts().getFileChoices()[0].patterns, "*.vrk");
    // The cancelled chooser leaves the group still needing to be saved.
    EXPECT_TRUE (TarvolinWorkspace::needsSaving (*workspace().getGroup (0)));

    // A name without the extension gets it; replacing that file is asked first.
    const auto typed = folder ("saved").getChildFile ("take");
    const auto target = typed.withFileExtension ("vrk");
    // A file already stands at the name the typed path will get once the extension is added.
    ASSERT_TRUE (target.replaceWithText ("someone's file"));

    prompts().chooseNext ({ typed });
    // Cancel on the replace question leaves the existing file untouched.
    prompts().pressNext ("Cancel");
    perform (saveGroupAs);
    EXPECT_EQ (target.loadFileAsString(), "someone's file");

    prompts().chooseNext ({ typed });
    prompts().pressNext ("Replace");
    perform (saveGroupAs);

    // askedSinceStart()[0] is the question from the first, cancelled save-as, because the mark was
    // not reset; it names the path with the extension added.
    EXPECT_TRUE (askedSinceStart()[0].contains (target.getFullPathName()));
    EXPECT_NE (target.loadFileAsString(), "someone's file");
    EXPECT_FALSE (TarvolinWorkspace::needsSaving (*workspace().getGroup (0)));
    EXPECT_EQ (workspace().getGroup (0)->getStoragePath(), target.getFullPathName());
    // The saved file becomes the first of the recent files.
    EXPECT_EQ (workspace().getRecentFiles()[0], target.getFullPathName());
}

TEST_F (CommandHandlersTest, SaveGoesToTheUsersFileAGroupKeepsAfterAnAnalysis)
{
    openKit ("Kept", folder ("k"), false, { { "Kick.wav", false } });
    // The kit's own storage file, which the group made below must save back to.
    const juce::File usersFile (workspace().getGroup (0)->getStoragePath());

    // As an analysis leaves a group: on a working file, keeping the user's file.
    auto* group = workspace().duplicateGroup (0);
    ASSERT_NE (group, nullptr);
    workspace().removeGroup (0);
    group->setFileName (usersFile.getFullPathName());
    group->setHasStorageFile (true);
    ASSERT_TRUE (group->isNeverSaved());
    const juce::File workingFile (group->getStoragePath());
    ASSERT_NE (workingFile, usersFile);

    // Save goes straight to the user's file, without a chooser or a question, and removes the
    // working file.
    perform (saveGroup);

    EXPECT_TRUE (prompts().getFileChoices().empty()) << "it has a file of its own";
    EXPECT_TRUE (askedSinceStart().isEmpty()) << askedSinceStart().joinIntoString ("\n");
    ASSERT_EQ (workspace().getNumGroups(), 1);
    EXPECT_EQ (workspace().getGroup (0)->getStoragePath(), usersFile.getFullPathName());
    EXPECT_FALSE (workspace().getGroup (0)->isNeverSaved());
    EXPECT_FALSE (workingFile.exists());
    EXPECT_EQ (workspace().getRecentFiles()[0], usersFile.getFullPathName());
}

TEST_F (CommandHandlersTest, SaveAsOntoAnotherOpenGroupsFileIsRefused)
{
    auto* other = openKit ("Other", folder ("o"), false, { { "Kick.wav", false } });
    const juce::File othersFile (other->getStoragePath());
    // The bytes are kept so the check below can show the refused save wrote nothing.
    const auto othersBytes = StorageTestFiles::load (othersFile);

    // A new group of its own, unsaved.
    workspace().newGroup (true, true);
    workspace().importFiles ({ bench.writeWav ("kick.wav").getFullPathName() });
    workspace().commitPendingTracks();
    // The new group with its one track is current, so save-as applies to it, not to Other.
    ASSERT_EQ (workspace().getCurrentGroupIndex(), 1);
    ASSERT_EQ (workspace().getGroup (1)->getNumTracks(), 1);
    const auto jobsBefore = prompts().getJobs().size();

    prompts().chooseNext ({ othersFile });
    perform (saveGroupAs);

    ASSERT_EQ (askedSinceStart().size(), 1);
    // The refusal names the open group that owns the file; the file is unchanged, no job runs and
    // the new group still needs saving.
    EXPECT_TRUE (askedSinceStart()[0].contains ("is the file of the open group Other")) << askedSinceStart()[0];
    EXPECT_EQ (StorageTestFiles::load (othersFile), othersBytes);
    EXPECT_EQ (prompts().getJobs().size(), jobsBefore);
    EXPECT_TRUE (TarvolinWorkspace::needsSaving (*workspace().getGroup (1)));
}

TEST_F (CommandHandlersTest, AGroupWithRemovedTracksIsSavedAsItsRebuiltCopy)
{
    auto* group = openKit ("Kit", folder ("k"), false, { { "Kick.wav", false }, { "Snare.wav", false } });
    const juce::File ownFile (group->getStoragePath());
    // Removing a track from group 0 marks the group as having removed tracks, which is what sends
    // the save through the rebuilt copy.
    workspace().removeTrackFromGroup (0, 0);
    ASSERT_TRUE (workspace().getGroup (0)->hasRemovedTracks());

    const auto target = folder ("saved").getChildFile ("smaller.vrk");
    prompts().chooseNext ({ target });
    perform (saveGroupAs);

    // The rebuilt copy is stored at the target: the group's own file is not copied there.
    EXPECT_TRUE (askedSinceStart().isEmpty()) << askedSinceStart().joinIntoString ("\n");
    // The last job saves to the target.
    EXPECT_EQ (jobTitles().indexOf ("Saving Track " + target.getFullPathName()), jobTitles().size() - 1);
    // No job title mentions the group's own file, so nothing was copied from it.
    EXPECT_EQ (jobTitles().joinIntoString ("\n").indexOf (ownFile.getFullPathName()), -1);

    // Reopened read-only just to count its tracks: one of the two is left.
    auto reopened = workspace().makeGroup (target.getFullPathName(), Group::Access::readOnly);
    ASSERT_TRUE (reopened != nullptr && reopened->isLoadedOk());
    EXPECT_EQ (reopened->getNumTracks(), 1);

    EXPECT_EQ (workspace().getRecentFiles()[0], target.getFullPathName());
    EXPECT_EQ (workspace().getGroup (0)->getStoragePath(), target.getFullPathName());
    // After the save the group lives at the target and no longer counts removed tracks.
    EXPECT_FALSE (workspace().getGroup (0)->hasRemovedTracks());
}

TEST_F (CommandHandlersTest, AFailedSaveIsShownAndLeavesTheGroupUnsaved)
{
    bench.openUnsavedGroup();
    const auto target = folder ("saved").getChildFile ("full.vrk");
    // Kept so the check below can show that the failed save added no recent file.
    const auto recentBefore = workspace().getRecentFiles();

    prompts().chooseNext ({ target });

    {
        FileSizeLimit limit (4000);
        // The limit covers only this save-as, and its object is gone before the checks.
        perform (saveGroupAs);
    }

    ASSERT_FALSE (prompts().getJobs().empty());
    const auto failure = prompts().getJobs().back().failureMessage;
    EXPECT_TRUE (failure.isNotEmpty());
    ASSERT_EQ (askedSinceStart().size(), 1);
    // The job's failure message is shown word for word as the only question.
    EXPECT_EQ (askedSinceStart()[0], failure);

    EXPECT_FALSE (target.exists());
    EXPECT_EQ (workspace().getRecentFiles(), recentBefore);
    EXPECT_TRUE (TarvolinWorkspace::needsSaving (*workspace().getGroup (0)));
    // The failed save leaves no target file, no new recent file, and the group still unsaved.
    EXPECT_TRUE (workspace().getGroup (0)->isNeverSaved());
}

//==============================================================================
TEST_F (CommandHandlersTest, HelpCommandsOpenTheirDocumentsAndPages)
{
    perform (quickStartGuide);
    perform (documentation);
    perform (onlineHelp);

    juce::StringArray expected;
    // Listed in the order the commands ran: the guide, the manual, then the web page.
    expected.add (getResourceFile ("./Resources/tarvolinQuickStartGuide.pdf").getFullPathName());
    expected.add (getResourceFile ("./Resources/tarvolinManual.pdf").getFullPathName());
    expected.add (TarvolinWebAddresses::makerContact);
    EXPECT_EQ (prompts().getOpenedWithSystem(), expected);
    EXPECT_TRUE (askedSinceStart().isEmpty());

    // Nothing to open them with: only the web page says so.
    prompts().setOpenWithSystemResult (false);
    perform (quickStartGuide);
    perform (documentation);
    // A document that cannot be opened is not reported to the user.
    EXPECT_TRUE (askedSinceStart().isEmpty());

    perform (onlineHelp);
    // Only the web page tells the user when it fails, as a warning with a single OK button.
    EXPECT_EQ (askedSinceStart(), juce::StringArray ("No suitable browser found."));
    EXPECT_EQ (prompts().getQuestions().back().question.title, "Warning");
    EXPECT_EQ (prompts().getQuestions().back().question.buttons[0].text, "OK");
}

TEST_F (CommandHandlersTest, TheHelpButtonsMenuOpensTheChosenDocumentOrPage)
{
    auto* helpButton = dynamic_cast<juce::Button*> (main().findChildByMemberName ("helpButton"));
    ASSERT_NE (helpButton, nullptr);

    // Scripts the menu pick, clicks the help button, then pumps so the chosen item is handled.
    const auto choose = [&] (int itemId)
    {
        prompts().pickNext (itemId);
        helpButton->triggerClick();
        ShellTestBench::pump (100);
    };

    choose (TarvolinHelpMenu::downloadUpdates);
    choose (TarvolinHelpMenu::openManual);
    // A pick of 0 opens nothing, which is why only two entries are expected below.
    choose (0);

    // All three menus were shown, including the one dismissed with 0.
    ASSERT_EQ (prompts().getMenus().size(), 3u);
    EXPECT_EQ (prompts().getMenuItemHeights(), std::vector<int> ({ 25, 25, 25 }));

    juce::StringArray expected;
    expected.add (TarvolinWebAddresses::productDownloads);
    expected.add (getResourceFile ("./Resources/tarvolinManual.pdf").getFullPathName());
    EXPECT_EQ (prompts().getOpenedWithSystem(), expected);

    // No browser: told; no viewer for the manual: not.
    prompts().setOpenWithSystemResult (false);
    // Picking the manual without a viewer asks nothing; picking a web page without a browser asks
    // once.
    choose (TarvolinHelpMenu::openManual);
    EXPECT_TRUE (askedSinceStart().isEmpty());
    choose (TarvolinHelpMenu::makerWebsite);
    EXPECT_EQ (askedSinceStart(), juce::StringArray ("No suitable browser found."));
}

TEST (HelpMenu, TheManualThenTheProgramsOwnPages)
{
    juce::StringArray texts;
    std::vector<int> ids;

    for (const auto& item : TarvolinHelpMenu::getItems())
    {
        // Separators are written as "-" so the whole menu can be compared as one list.
        texts.add (item.separator ? juce::String ("-") : item.text);
        ids.push_back (item.id);
    }

    EXPECT_EQ (texts, juce::StringArray ({ "Open Manual...", "-", "Product Info...", "Download Updates...",
                                           "Ostrevane Website...", "Tarvolin Website..." }));
    // The separator's id is 0, and the other items are numbered from 1 to 5 in menu order.
    EXPECT_EQ (ids, std::vector<int> ({ 1, 0, 2, 3, 4, 5 }));

    const struct { int id; const char* page; } pages[] {
        { TarvolinHelpMenu::productInfo,        TarvolinWebAddresses::productPage },
        { TarvolinHelpMenu::downloadUpdates,    TarvolinWebAddresses::productDownloads },
        { TarvolinHelpMenu::distributorWebsite, TarvolinWebAddresses::distributorHome },
        { TarvolinHelpMenu::makerWebsite,       TarvolinWebAddresses::makerProductPage },
    };

    for (const auto& each : pages)
        EXPECT_EQ (TarvolinHelpMenu::getWebPage (each.id), each.page) << each.id;

    // Id 0 (the separator), the manual and id 6, just past the last item, have no web page.
    for (int id : { 0, (int) TarvolinHelpMenu::openManual, 6 })
        EXPECT_TRUE (TarvolinHelpMenu::getWebPage (id).isEmpty()) << id;

    // The manual path used by the menu is the same file the documentation command opens.
    EXPECT_EQ (getResourceFile (TarvolinHelpMenu::manualPath).getFileName(), "tarvolinManual.pdf");
}

TEST_F (CommandHandlersTest, AboutNamesTheVersionTheRevisionAndTheCredits)
{
    perform (about);

    ASSERT_EQ (askedSinceStart().size(), 1);
    const auto& about = prompts().getQuestions().back().question;
    EXPECT_EQ (about.title, "About tarvolin");
    ASSERT_EQ (about.buttons.size(), 1u);
    EXPECT_EQ (about.buttons[0].text, "OK");

    const auto revision = TarvolinAbout::getSourceRevision();
    // The revision is 7 lowercase hexadecimal characters.
    EXPECT_EQ (revision.length(), 7);
    EXPECT_TRUE (revision.containsOnly ("0123456789abcdef")) << revision;
    // The message begins with a newline, then the version and revision on one line, followed by a
    // blank line.
    EXPECT_TRUE (about.message.startsWith ("\n Version: 2.1.0 (rev. " + revision + ")\n \n")) << about.message;

    for (auto* credit : { "JUCE", "FFTW", "OpenBLAS" })
        EXPECT_TRUE (about.message.contains (credit)) << credit;

    EXPECT_TRUE (about.message.contains ("Tarvolin is free software")) << about.message;
    EXPECT_TRUE (about.message.contains ("GNU General Public License, version 3 or any later version")) << about.message;
    // The licence wording replaces any "All rights reserved" line.
    EXPECT_FALSE (about.message.contains ("All rights reserved"));
}

//==============================================================================
/** The scripted user, except that documents and pages open through the
    program's real opener, and, once told, questions show as real alerts. */
struct DesktopOpeningPrompts : ScriptedPrompts
{
    bool openWithSystem (const juce::String& pathOrAddress) override
    {
        // Recording through the scripted base keeps getOpenedWithSystem complete, while the result
        // returned comes from the real opener.
        ScriptedPrompts::openWithSystem (pathOrAddress);
        return desktop.openWithSystem (pathOrAddress);
    }

    Answer showQuestion (const Question& question) override
    {
        // Real alerts are shown only after a test sets showRealAlerts; until then questions stay
        // scripted.
        return showRealAlerts ? desktop.ask (question) : ScriptedPrompts::showQuestion (question);
    }

    DesktopUserPrompts desktop;
    bool showRealAlerts = false;
};

// No bench window is used here: main is built straight from these prompts, and TearDown resets it
// before clearing the resource root override.
class HelpOnTheDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! ModalHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display";

        main = std::make_unique<TarvolinMainComponent> (&prompts);
    }

    void TearDown() override
    {
        main.reset();
        setResourceRootOverride ({});
    }

    void perform (juce::CommandID id)       { EXPECT_TRUE (main->perform (Invocation (id))) << id; }

    ShellTestBench bench;       // the home folder
    DesktopOpeningPrompts prompts;
    std::unique_ptr<TarvolinMainComponent> main;
};

TEST_F (HelpOnTheDesktopTest, GuidesAndPagesAreXdgOpensOnlyArgumentAndNothingWaitsForIt)
{
    FakeOpener opener;

    // Resources below a folder whose name a shell would act on.
    const auto canary = bench.home.getChildFile ("canary");
    // The folder name holds quotes and a $( ) command substitution, so anything passing the path
    // through a shell would create canary.
    const auto root = bench.home.getChildFile ("Tarvolin \"2\" $(touch " + canary.getFullPathName() + ")");
    setResourceRootOverride (root);
    const auto manual = getResourceFile ("./Resources/tarvolinManual.pdf").getFullPathName();
    // Confirms that the override really reaches the manual's path.
    ASSERT_TRUE (manual.contains ("$(touch"));

    // perform has returned by the time the next line runs.
    perform (documentation);

    // Returned while the opener still waits for its release.
    EXPECT_FALSE (opener.release.exists());
    // Expects "1" and the manual's path on the next line, with the path reaching the opener as a
    // single, unchanged argument.
    EXPECT_EQ (opener.waitForArguments(), "1\n" + manual);
    // canary is absent, so no shell ran the substitution.
    EXPECT_FALSE (canary.exists());

    // Deleting the recorded arguments makes the next wait see only the web page call.
    ASSERT_TRUE (opener.arguments.deleteFile());
    perform (onlineHelp);
    EXPECT_EQ (opener.waitForArguments(), juce::String ("1\n") + TarvolinWebAddresses::makerContact);
    EXPECT_EQ (prompts.getQuestions().size(), 1u) << "only the device error of the start";
}

TEST_F (HelpOnTheDesktopTest, WithoutAnOpenerOnlyWebPagesTellTheUser)
{
    TemporaryFolder emptyFolder;
    const auto previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    // With PATH set to an empty folder, no opener program can be found.
    setenv ("PATH", emptyFolder.getFolder().getFullPathName().toRawUTF8(), 1);

    const auto asked = prompts.getQuestions().size();
    perform (quickStartGuide);
    perform (documentation);
    // Counts the questions asked for the two guides alone, before the web page runs.
    const auto askedForGuides = prompts.getQuestions().size() - asked;
    perform (onlineHelp);

    // PATH is restored before any assertion, so a failing ASSERT cannot leave it changed.
    setenv ("PATH", previousPath.toRawUTF8(), 1);

    EXPECT_EQ (askedForGuides, 0u);
    ASSERT_EQ (prompts.getQuestions().size(), asked + 1);
    EXPECT_EQ (prompts.getQuestions().back().question.title, "Warning");
    EXPECT_EQ (prompts.getQuestions().back().question.message, "No suitable browser found.");
}

TEST_F (HelpOnTheDesktopTest, TheAboutBoxPicture)
{
    // From here on questions go through the real alert box, not the scripted answers.
    prompts.showRealAlerts = true;
    bool shownInOurAlertBox = false;

    // Runs once the alert is modal: it records the box's type, writes its snapshot, then clicks OK
    // to end the modal loop so perform can return.
    ModalHelpers::WhenModal whenShown ([&] (juce::Component& alert)
    {
        shownInOurAlertBox = dynamic_cast<TarvolinAlertBox*> (&alert) != nullptr;
        ImageProbes::writePicture (ImageProbes::snapshot (alert), "about-box");

        if (auto* ok = ModalHelpers::findButton (alert, "OK"))
            ok->triggerClick();
    });

    perform (about);
    // hasRun shows the alert really appeared.
    EXPECT_TRUE (whenShown.hasRun());
    EXPECT_TRUE (shownInOurAlertBox);
}
}
