// Saving and closing: every answer to the save question for groups with a
// file of their own or none, with and without removed tracks; compaction in
// place and under a new name; saves that fail or are cancelled, which keep
// the user's file as it was and the group open; targets that are refused.
#include "support/FileSizeLimit.h"
#include "support/StorageTestFiles.h"
#include "support/WorkspaceTestBench.h"
#include "engine/storage/TarvolinFormatReader.h"
#include "engine/files/AdvisoryFileLock.h"

#include <gtest/gtest.h>

namespace
{
using Recipe = WorkspaceTestBench::TrackRecipe;

/** The number of tracks a storage file holds; -1 when it does not read. */
int countStoredTracks (const juce::File& file)
{
    TarvolinFormatReader reader (file.createInputStream().release());
    return reader.isValid() ? reader.getNumRecords() : -1;
}

// The bench is rebuilt for each test; tests that loop call makeWorkspace again for each case.
struct SavingGroupsTest : testing::Test
{
    void SetUp() override
    {
        bench.makeWorkspace();
        // Targets picked in the file chooser go into this "saved" folder, which savedFile
        // addresses.
        bench.temp.getChildFile ("saved").createDirectory();
    }

    // bench.workspace is replaced on each makeWorkspace, so callers fetch it again rather than
    // keep the reference.
    TarvolinWorkspace& workspace()      { return *bench.workspace; }

    std::vector<Recipe> kitTracks (int numTracks = 3)
    {
        const Recipe all[] = { { "Kick", 20000, false, DrumType::kick }, { "Snare", 21000, false, DrumType::snare },
                               { "OH", 22000, false, DrumType::overhead }, { "Tom", 23000, false, DrumType::lowTom } };
        // The first numTracks recipes are taken from the four, so numTracks must stay between 0
        // and 4.
        return { all, all + numTracks };
    }

    /** A changed group working on its own file "<name>.vrk", current. */
    Group* openChangedGroup (const juce::String& name, bool withRemovedTrack, int numTracks = 3)
    {
        const auto file = bench.writeGroupFile (name + ".vrk", kitTracks (numTracks), {}, name);
        auto* group = workspace().openGroup (file.getFullPathName());
        EXPECT_NE (group, nullptr);
        // Track 0 starts as a kick; setting it to snare changes the group, and the reopen checks
        // look for that snare.
        group->setTrackDrumType (0, DrumType::snare);

        // Removing track 1 (the snare) leaves a removed track, so a save compacts the file from 3
        // tracks down to 2.
        if (withRemovedTrack)
            group->removeTrack (1);

        EXPECT_TRUE (TarvolinWorkspace::needsSaving (*group));
        return group;
    }

    /** A group that was never saved (a copy of a group file), current. */
    Group* makeUnsavedGroup (bool withRemovedTrack)
    {
        const auto file = bench.writeGroupFile ("source.vrk", kitTracks(), {}, "Copy");
        EXPECT_NE (workspace().openGroup (file.getFullPathName()), nullptr);
        // The duplicate of the last group is the never-saved group; removing the group before it,
        // the opened source, leaves only the duplicate.
        auto* group = workspace().duplicateGroup (workspace().getNumGroups() - 1);
        workspace().removeGroup (workspace().getNumGroups() - 2);
        EXPECT_NE (group, nullptr);
        EXPECT_TRUE (group->isNeverSaved());

        if (withRemovedTrack)
            group->removeTrack (1);

        return group;
    }

    juce::File savedFile (const juce::String& name) const   { return bench.temp.getChildFile ("saved").getChildFile (name); }

    juce::StringArray getWarnings (size_t from = 0) const
    {
        juce::StringArray warnings;
        const auto& questions = bench.prompts.getQuestions();

        // A question with exactly one button counts as a warning, as opposed to the save questions
        // with three or four buttons; from skips questions asked before.
        for (auto q = questions.begin() + (long) from; q != questions.end(); ++q)
            if (q->question.buttons.size() == 1)
                warnings.add (q->question.message);

        return warnings;
    }

    juce::StringArray getJobTitles (size_t from = 0) const
    {
        juce::StringArray titles;

        for (auto job = bench.prompts.getJobs().begin() + (long) from; job != bench.prompts.getJobs().end(); ++job)
            titles.add (job->title);

        return titles;
    }

    WorkspaceTestBench bench;
};

//==============================================================================
TEST_F (SavingGroupsTest, EveryAnswerToTheSaveQuestion)
{
    enum class Kind { ownFile, neverSaved };
    enum class Chooser { notAsked, chooses, cancels };

    struct Case
    {
        const char* what;
        Kind kind;
        bool removedTrack;
        const char* answer;
        Chooser chooser;
        bool result;
        int tracksInFile;       // the group's file, or the chosen file; 0: unchanged, or not made
        std::vector<juce::String> jobs;    // "<file>" stands for the file's path
    };

    // With a removed track, Yes first runs one job per kept track, then the save job. An own
    // file's jobs say "Saving disk space", and a never-saved group's jobs say "Saving group as".
    // No closes without writing, and Cancel keeps the group open.
    const Case cases[] = {
        { "own file, yes",                      Kind::ownFile,    false, "Yes",    Chooser::notAsked, true,  3, { "Saving Track <file>" } },
        { "own file with a removed track, yes", Kind::ownFile,    true,  "Yes",    Chooser::notAsked, true,  2,
          { "Saving disk space (track: 1/2)", "Saving disk space (track: 2/2)", "Saving Track <file>" } },
        { "own file, no",                       Kind::ownFile,    true,  "No",     Chooser::notAsked, true,  0, {} },
        { "own file, cancel",                   Kind::ownFile,    false, "Cancel", Chooser::notAsked, false, 0, {} },
        { "never saved, yes",                   Kind::neverSaved, false, "Yes",    Chooser::chooses,  true,  3, { "Saving Track <file>" } },
        { "never saved with a removed track, yes", Kind::neverSaved, true, "Yes",  Chooser::chooses,  true,  2,
          { "Saving group as <file> (track: 1/2)", "Saving group as <file> (track: 2/2)", "Saving Track <file>" } },
        { "never saved, yes, chooser cancelled", Kind::neverSaved, false, "Yes",   Chooser::cancels,  false, 0, {} },
        { "never saved, no",                    Kind::neverSaved, true,  "No",     Chooser::notAsked, true,  0, {} },
        { "never saved, cancel",                Kind::neverSaved, false, "Cancel", Chooser::notAsked, false, 0, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bench.makeWorkspace();
        // The chosen file from an earlier case is deleted so that it cannot pass for this case's
        // output.
        savedFile ("chosen.vrk").deleteFile();

        auto* group = c.kind == Kind::ownFile ? openChangedGroup ("Own", c.removedTrack) : makeUnsavedGroup (c.removedTrack);
        const auto index = workspace().indexOfGroup (group);
        const auto name = group->getName();
        const auto groupFile = juce::File (group->getStoragePath());
        // The target is the group's own file, or else the file the chooser is scripted to return.
        const auto target = c.kind == Kind::ownFile ? groupFile : savedFile ("chosen.vrk");
        // This byte snapshot is compared again when nothing should have been written.
        const auto before = StorageTestFiles::load (groupFile);
        const auto jobsBefore = bench.prompts.getJobs().size();
        // The counts from before this case let the checks look only at the jobs and questions of
        // this case.
        const auto questionsBefore = bench.prompts.getQuestions().size();
        bench.zoomSlider.setValue (4.0, juce::dontSendNotification);
        // Zoom is set to 4 and the listener count to 0, so the checks can see that only a real
        // close resets zoom to 0 and notifies the listeners.
        bench.controlListener.calls = 0;

        // This answer is for the save question; a chooser result is scripted only for cases where
        // Yes leads to a file chooser.
        bench.prompts.pressNext (c.answer);

        if (c.chooser == Chooser::chooses)
            bench.prompts.chooseNext ({ target });
        else if (c.chooser == Chooser::cancels)
            bench.prompts.chooseNext ({});

        EXPECT_EQ (workspace().closeGroup (index, false), c.result);

        // The question.
        ASSERT_GT (bench.prompts.getQuestions().size(), questionsBefore);
        // The first question after questionsBefore is the save question itself.
        const auto& question = bench.prompts.getQuestions()[questionsBefore].question;
        EXPECT_EQ (question.title, "Warning");
        EXPECT_EQ (question.message, "The group " + name + " is not saved. Would you like to save it now?");
        ASSERT_EQ (question.buttons.size(), 3u);
        EXPECT_EQ (question.buttons[2].key, UserPrompts::Key::escapeKey);
        // The third button is Cancel: it answers the escape key and returns 0.
        EXPECT_EQ (question.buttons[2].result, 0);
        // No single-button warning follows any of the answers.
        EXPECT_TRUE (getWarnings (questionsBefore).isEmpty()) << getWarnings (questionsBefore).joinIntoString ("\n");

        if (c.chooser != Chooser::notAsked)
        {
            const auto& choice = bench.prompts.getFileChoices().back();
            EXPECT_EQ (choice.title, "Choose a file to save...");
            EXPECT_EQ (choice.patterns, "*.vrk");
            EXPECT_EQ (choice.mode, UserPrompts::FileChoice::Mode::saveFile);
        }

        juce::StringArray expectedJobs;

        for (auto job : c.jobs)
            expectedJobs.add (job.replace ("<file>", target.getFullPathName()));

        EXPECT_EQ (getJobTitles (jobsBefore), expectedJobs);

        // What is left open, and where.
        EXPECT_EQ (workspace().getNumGroups(), c.result ? 0 : 1);
        EXPECT_EQ (workspace().getCurrentGroupIndex(), c.result ? -1 : 0);
        // After a close the zoom is back at 0; a group kept open keeps the 4.
        EXPECT_EQ (bench.zoomSlider.getValue(), c.result ? 0.0 : 4.0);
        EXPECT_EQ (bench.controlListener.calls > 0, c.result) << "zoom listeners hear a close";

        // What is on disk.
        if (c.tracksInFile > 0)
        {
            EXPECT_EQ (countStoredTracks (target), c.tracksInFile);
            auto reopened = workspace().makeGroup (target.getFullPathName(), Group::Access::readOnly);
            // Reopened read-only, the own file shows the snare set on track 0. The never-saved
            // copy never had that change, so its track 0 is still a kick.
            EXPECT_EQ (reopened->getTrackDrumType (0), c.kind == Kind::ownFile ? DrumType::snare : DrumType::kick);
            // A save with a removed track compacts the file, so nothing removed is left in it.
            EXPECT_FALSE (reopened->hasRemovedTracks());
        }
        else if (c.kind == Kind::ownFile)
        {
            // No and Cancel leave the own file the same byte for byte.
            EXPECT_EQ (StorageTestFiles::load (groupFile), before);
        }
        else
        {
            EXPECT_FALSE (target.exists());
        }

        if (c.kind == Kind::neverSaved)
        {
            // The never-saved group's working file is deleted when the group closes, and stays
            // while the group is open.
            EXPECT_EQ (bench.getWorkingFiles().size(), c.result ? 0 : 1) << "the working file goes with the closed group";
        }

        if (c.chooser == Chooser::chooses)
        {
            // A chosen target becomes the last viewed folder.
            EXPECT_EQ (workspace().getLastViewedFolder(), target.getParentDirectory());
        }
    }
}

// A and C are changed and B is saved and unchanged; B is closed without being asked.
TEST_F (SavingGroupsTest, ClosingAllAsksFromTheLastGroupAndOffersNoToAll)
{
    struct Case { const char* what; std::vector<juce::String> answers; bool result; juce::StringArray asked, left; };

    // The questions start from C, the last group. "No to all" closes all groups without asking
    // about A, and Cancel on A leaves only A open.
    const Case cases[] = {
        { "no, then cancel",  { "No", "Cancel" },  false, { "C", "A" }, { "A" } },
        { "no to all",        { "No to all" },     true,  { "C" },      {} },
        { "no, then no",      { "No", "No" },      true,  { "C", "A" }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bench.makeWorkspace();
        openChangedGroup ("A", false);
        const auto saved = bench.writeGroupFile ("B.vrk", kitTracks(), {}, "B");
        ASSERT_NE (workspace().openGroup (saved.getFullPathName()), nullptr);
        openChangedGroup ("C", false);
        const auto questionsBefore = bench.prompts.getQuestions().size();

        for (const auto& answer : c.answers)
            bench.prompts.pressNext (answer);

        EXPECT_EQ (workspace().closeAllGroups(), c.result);

        juce::StringArray asked, left;

        for (auto q = bench.prompts.getQuestions().begin() + (long) questionsBefore; q != bench.prompts.getQuestions().end(); ++q)
        {
            // The group's name is the word that follows "The group " in the message.
            asked.add (q->question.message.fromFirstOccurrenceOf ("The group ", false, false).upToFirstOccurrenceOf (" ", false, false));
            ASSERT_EQ (q->question.buttons.size(), 4u);
            EXPECT_EQ (q->question.buttons[2].text, "No to all");
            EXPECT_EQ (q->question.buttons[2].key, UserPrompts::Key::escapeKey);
            EXPECT_EQ (q->question.buttons[3].text, "Cancel");
            // In this four-button question, "No to all" takes the escape key and Cancel returns 4.
            EXPECT_EQ (q->question.buttons[3].result, 4);
        }

        for (int g = 0; g < workspace().getNumGroups(); ++g)
            left.add (workspace().getGroup (g)->getName());

        EXPECT_EQ (asked, c.asked);
        EXPECT_EQ (left, c.left);
        // No answer leads to a save, so no jobs run.
        EXPECT_TRUE (bench.prompts.getJobs().empty());
        EXPECT_EQ (workspace().getCurrentGroupIndex(), left.isEmpty() ? -1 : 0);
        // B's file still holds its 3 tracks.
        EXPECT_EQ (countStoredTracks (saved), 3);
    }
}

//==============================================================================
TEST_F (SavingGroupsTest, ACompactedGroupKeepsItsPlaceItsFileAndItsSettings)
{
    const auto first = bench.writeGroupFile ("first.vrk", kitTracks (1), {}, "First");
    ASSERT_NE (workspace().openGroup (first.getFullPathName()), nullptr);
    // Middle sits at index 1, between First and Last, with 4 tracks; removing Snare leaves Kick,
    // OH and Tom.
    auto* group = openChangedGroup ("Middle", true, 4);
    const auto last = bench.writeGroupFile ("last.vrk", kitTracks (1), {}, "Last");
    ASSERT_NE (workspace().openGroup (last.getFullPathName()), nullptr);

    const auto path = group->getStoragePath();
    group->moveTrackInOrder (0, 2);                     // shown: OH, Kick, Tom
    workspace().setSelectedTrack (group, 3, true);      // Tom
    // The weak reference becomes null once compactGroup deletes the old group object.
    const juce::WeakReference<Group> old (group);

    auto* compacted = workspace().compactGroup (group);

    ASSERT_NE (compacted, nullptr);
    EXPECT_EQ (old.get(), nullptr) << "the old group is gone";
    EXPECT_EQ (workspace().getGroup (1), compacted);
    // The compacted group takes the old one's slot and stays the current group.
    EXPECT_EQ (workspace().getCurrentGroupIndex(), 1);
    EXPECT_EQ (compacted->getStoragePath(), path);
    EXPECT_EQ (compacted->getName(), "Middle");
    EXPECT_FALSE (compacted->isNeverSaved());
    EXPECT_FALSE (compacted->hasRemovedTracks());
    // The selection is checked by file name, since the compacted group holds three tracks where
    // Tom was track 3 of four.
    EXPECT_EQ (juce::File (compacted->getSelectedTrack()->getPath()).getFileName(), "Tom.wav");
    EXPECT_EQ (countStoredTracks (juce::File (path)), 3);
    EXPECT_EQ (bench.getWorkingFiles().size(), 0) << "no file left beside the user's";
    juce::StringArray titles ({ "Saving disk space (track: 1/3)", "Saving disk space (track: 2/3)",
                                "Saving disk space (track: 3/3)" });
    titles.add ("Saving Track " + path);
    // One job runs for each kept track, then the save job writes to the group's own path.
    EXPECT_EQ (getJobTitles(), titles);

    // Reopened, it shows what it showed.
    workspace().removeGroup (1);
    auto* reopened = workspace().openGroup (path);
    ASSERT_NE (reopened, nullptr);
    juce::StringArray shown;

    // Order positions are walked until getTrackAtOrderPosition returns a negative index.
    for (int position = 0; reopened->getTrackAtOrderPosition (position) >= 0; ++position)
        shown.add (juce::File (reopened->getTrackName (reopened->getTrackAtOrderPosition (position))).getFileNameWithoutExtension());

    EXPECT_EQ (shown, juce::StringArray ({ "OH", "Kick", "Tom" }));
    // Position 1 is Kick, which carries the snare type that was set on track 0.
    EXPECT_EQ (reopened->getTrackDrumType (reopened->getTrackAtOrderPosition (1)), DrumType::snare);

    // Nothing to compact: the same group, nothing run.
    EXPECT_EQ (workspace().compactGroup (reopened), reopened);
    // With nothing removed, compactGroup returns the same group and runs no job, so the count
    // stays at the 4 jobs from before.
    EXPECT_EQ (bench.prompts.getJobs().size(), 4u);
}

TEST_F (SavingGroupsTest, TheCompactedGroupTakesOverTheFileAndItsLockFromTheGroupItReplaces)
{
    // Compacted in place, or onto the user's file that a group keeps while it
    // works on an analysis's file: the old group holds the lock on that file
    // until it goes, and the new one holds it from then on.
    enum class Compaction { ownFile, ontoKeptFile, workingFileKeepingUsersFile };
    struct Case { const char* what; Compaction compaction; };
    const Case cases[] = { { "its own file", Compaction::ownFile },
                           { "onto the user's file it keeps", Compaction::ontoKeptFile },
                           { "its working file, keeping the user's file", Compaction::workingFileKeepingUsersFile } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bench.makeWorkspace();
        // Only the own-file case uses a changed group opened from its file; the other two use the
        // never-saved copy.
        const bool keepsUsersFile = c.compaction != Compaction::ownFile;
        auto* group = keepsUsersFile ? makeUnsavedGroup (true) : openChangedGroup ("Kit", true);
        const juce::File workingFile (group->getStoragePath());
        auto usersFile = workingFile;

        // As an analysis leaves it: on a working file, keeping the user's file.
        if (keepsUsersFile)
        {
            usersFile = bench.writeGroupFile ("kept.vrk", kitTracks (1), {}, "Kept");
            group->setFileName (usersFile.getFullPathName());
            // The group keeps its working file as storage path while its file name points to the
            // one-track kept.vrk, marked as having a storage file.
            group->setHasStorageFile (true);
        }

        // Precondition: the group already holds the lock on the user's file before compaction.
        ASSERT_TRUE (group->holdsLockOn (usersFile));
        const auto index = workspace().indexOfGroup (group);
        const auto file = c.compaction == Compaction::ontoKeptFile ? usersFile : workingFile;
        // Only a compaction onto the kept file changes the file name; the other cases expect the
        // name to stay the same.
        const auto fileName = c.compaction == Compaction::ontoKeptFile ? file.getFullPathName() : group->getFileName();

        auto* saved = c.compaction == Compaction::ontoKeptFile ? workspace().compactGroupAs (group, file)
                                                               : workspace().compactGroup (group);

        ASSERT_NE (saved, nullptr) << getWarnings().joinIntoString ("\n");
        EXPECT_EQ (workspace().getGroup (index), saved);
        EXPECT_EQ (saved->getStoragePath(), file.getFullPathName());
        EXPECT_EQ (saved->isNeverSaved(), c.compaction == Compaction::workingFileKeepingUsersFile);
        EXPECT_EQ (saved->getFileName(), fileName);
        EXPECT_FALSE (saved->isModified());
        EXPECT_EQ (countStoredTracks (file), 2);
        // Compacting onto the working file leaves the user's file with its single track; the other
        // cases write 2 tracks to it.
        EXPECT_EQ (countStoredTracks (usersFile), c.compaction == Compaction::workingFileKeepingUsersFile ? 1 : 2);

        for (const auto& locked : { file, usersFile })
        {
            EXPECT_TRUE (saved->holdsLockOn (locked));
            // A second group made on a locked file is refused as already open in this program. In
            // the own-file case, both entries are the same file.
            EXPECT_EQ (workspace().makeGroup (locked.getFullPathName())->getOpenRefusal(), Group::OpenRefusal::openInThisProgram);
        }

        EXPECT_EQ (bench.getWorkingFiles().size(), c.compaction == Compaction::workingFileKeepingUsersFile ? 1 : 0)
            << "the rebuilt copy is gone, and the old working file when it is not the one kept";
        // The pattern "." + name + "*" matches hidden siblings of the file, such as temporaries or
        // journals.
        EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "." + file.getFileName() + "*",
                                                             juce::File::FollowSymlinks::no).size(), 0)
            << "no temporary or journal is left beside the file";

        workspace().removeGroup (index);
        // Removing the group releases the lock on the user's file.
        EXPECT_FALSE (AdvisoryFileLock::isLocked (usersFile)) << "the locks go with the group";
    }
}

TEST_F (SavingGroupsTest, ASaveThatCannotCompleteKeepsTheUsersFileAndTheGroupOpen)
{
    struct Case { const char* what; bool removedTrack; std::function<void (SavingGroupsTest&, Group&)> interfere; const char* told; };

    const Case cases[] = {
        { "the trailer finds the disk full", false,
          [] (SavingGroupsTest&, Group& group) { group.setName ("A much longer name than the file had, so the trailer grows"); },
          "full" },
        { "the compaction is cancelled at its second track", true,
          [] (SavingGroupsTest& t, Group&)
          {
              t.bench.prompts.runNextJobToItsEnd();
              // The first compaction job finishes, and the second is cancelled as soon as it
              // starts.
              t.bench.prompts.cancelNextJobAt (0.0);
          },
          "cancelled" },
        { "the copy that would replace the file is cancelled", true,
          [] (SavingGroupsTest& t, Group&)
          {
              for (int importer = 0; importer < 3; ++importer)
                  t.bench.prompts.runNextJobToItsEnd();

              t.bench.prompts.cancelNextJobAt (0.0);
          },
          "cancelled" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bench.makeWorkspace();
        openChangedGroup ("Other", false);
        auto* group = openChangedGroup ("Kit", c.removedTrack, 4);
        const juce::File file (group->getStoragePath());
        const auto before = StorageTestFiles::load (file);
        const auto questionsBefore = bench.prompts.getQuestions().size();
        workspace().setCurrentGroup (0);
        c.interfere (*this, *group);

        bench.prompts.pressNext ("Yes");
        bool closed = true;

        {
            // The limit holds only inside this block: the original size plus 16 bytes.
            const FileSizeLimit limit (before.getSize() + 16);
            closed = workspace().closeGroup (1, false);
        }

        EXPECT_FALSE (closed);
        EXPECT_EQ (StorageTestFiles::load (file), before);
        ASSERT_EQ (workspace().getNumGroups(), 2);
        EXPECT_EQ (workspace().getCurrentGroupIndex(), 1) << "the group stays current";
        EXPECT_EQ (workspace().getGroup (1)->getStoragePath(), file.getFullPathName());
        // After the failure, the group is still changed, so it still needs saving.
        EXPECT_TRUE (workspace().getGroup (1)->isModified());
        EXPECT_EQ (bench.getWorkingFiles().size(), 0) << "the partial copy is gone";
        EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "." + file.getFileName() + "*",
                                                             juce::File::FollowSymlinks::no).size(), 0)
            << "no temporary or journal is left beside the file";

        const auto warnings = getWarnings (questionsBefore);
        ASSERT_EQ (warnings.size(), 1);
        // Exactly one warning appears, and it names the cause: "full" or "cancelled".
        EXPECT_TRUE (warnings[0].contains (c.told)) << warnings[0];

        // And a close of all groups stops there, as the quit does.
        bench.prompts.pressNext ("Yes");
        // closeAllGroups asks first about the last group, Kit; its failed save stops the close, so
        // Other stays open too.
        c.interfere (*this, *workspace().getGroup (1));

        {
            const FileSizeLimit limit (before.getSize() + 16);
            EXPECT_FALSE (workspace().closeAllGroups());
        }

        EXPECT_EQ (workspace().getNumGroups(), 2);
        EXPECT_EQ (StorageTestFiles::load (file), before);
    }
}

TEST_F (SavingGroupsTest, AnotherOpenGroupsFileOrAFolderIsRefusedAsATarget)
{
    auto* other = openChangedGroup ("Other", false);
    const juce::File otherFile (other->getStoragePath());
    const auto otherBytes = StorageTestFiles::load (otherFile);
    auto* group = makeUnsavedGroup (true);
    const auto index = workspace().indexOfGroup (group);
    const auto folder = savedFile ("folder.vrk");
    folder.createDirectory();
    // A refused target runs no job, so this count must hold through every case.
    const auto jobs = bench.prompts.getJobs().size();

    struct Case { const char* what; juce::File target; const char* told; };
    const Case cases[] = {
        { "another group's file", otherFile, "Close that group first" },
        { "a folder", folder, "a folder has that name" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        {
            SCOPED_TRACE ("closing");
            const auto from = bench.prompts.getQuestions().size();
            bench.prompts.pressNext ("Yes");
            // After Yes on the save question, the chooser returns the refused target.
            bench.prompts.chooseNext ({ c.target });

            EXPECT_FALSE (workspace().closeGroup (index, false));
            ASSERT_EQ (getWarnings (from).size(), 1);
            EXPECT_TRUE (getWarnings (from)[0].contains (c.told)) << getWarnings (from)[0];
        }
        {
            SCOPED_TRACE ("compacting under that name");
            const auto from = bench.prompts.getQuestions().size();
            EXPECT_EQ (workspace().compactGroupAs (group, c.target), nullptr);
            EXPECT_EQ (getWarnings (from).size(), 1);
        }
        {
            SCOPED_TRACE ("saving under that name");
            // Only the result is checked here; the warnings of saveGroupAs are not counted.
            EXPECT_FALSE (workspace().saveGroupAs (index, c.target));
        }

        EXPECT_EQ (workspace().getNumGroups(), 2);
        EXPECT_EQ (workspace().getGroup (index), group);
        EXPECT_EQ (StorageTestFiles::load (otherFile), otherBytes);
        EXPECT_TRUE (folder.isDirectory());
        // No refusal changes any group, file, folder or job count.
        EXPECT_EQ (bench.prompts.getJobs().size(), jobs);
    }
}

TEST_F (SavingGroupsTest, ANameWithoutTheExtensionGetsItAndReplacingIsAskedFirst)
{
    auto* group = makeUnsavedGroup (false);
    const auto existing = bench.writeGroupFile ("mix.vrk", kitTracks (1), {}, "Mix");
    const auto existingBytes = StorageTestFiles::load (existing);
    // The name the user types is the existing file's path without its extension.
    const auto typed = existing.withFileExtension ({});

    {
        SCOPED_TRACE ("cancelled");
        bench.prompts.chooseNext ({ typed });
        bench.prompts.pressNext ("Cancel");

        // Declining the replace question makes chooseSaveTarget return an empty File.
        EXPECT_EQ (workspace().chooseSaveTarget ("Save as"), juce::File());
        const auto& asked = bench.prompts.getQuestions().back().question;
        // The question names the file with ".vrk" added, which shows that the extension is added
        // before the check for an existing file.
        EXPECT_EQ (asked.message, "The file " + existing.getFullPathName() + " already exists. Do you want to replace it?");
        EXPECT_EQ (StorageTestFiles::load (existing), existingBytes);
    }
    {
        SCOPED_TRACE ("replaced");
        bench.prompts.chooseNext ({ typed });
        bench.prompts.pressNext ("Replace");
        const auto target = workspace().chooseSaveTarget ("Save as");
        EXPECT_EQ (target, existing);

        // The save overwrites mix.vrk with 3 tracks, points the group at it, puts it first in the
        // recent files and makes its folder the last viewed one.
        EXPECT_TRUE (workspace().saveGroupAs (workspace().indexOfGroup (group), target));
        EXPECT_EQ (countStoredTracks (existing), 3);
        EXPECT_EQ (group->getStoragePath(), existing.getFullPathName());
        EXPECT_EQ (workspace().getRecentFiles()[0], existing.getFullPathName());
        EXPECT_EQ (workspace().getLastViewedFolder(), existing.getParentDirectory());
    }
    {
        SCOPED_TRACE ("a new name: nothing to ask");
        const auto before = bench.prompts.getQuestions().size();
        bench.prompts.chooseNext ({ savedFile ("fresh") });
        EXPECT_EQ (workspace().chooseSaveTarget ("Save as"), savedFile ("fresh.vrk"));
        // "fresh" gets ".vrk" added, and since no such file exists, no question is asked.
        EXPECT_EQ (bench.prompts.getQuestions().size(), before);
    }
}

}
