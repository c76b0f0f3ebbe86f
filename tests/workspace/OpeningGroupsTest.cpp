// Groups come into the workspace: new, opened (directly, in a progress
// window, from the recent files), read for an import, and duplicated.
#include "support/StorageTestFiles.h"
#include "support/WorkspaceTestBench.h"
#include "workspace/OpenGroupThread.h"

#include <gtest/gtest.h>

namespace
{
using Recipe = WorkspaceTestBench::TrackRecipe;

/** Restores the working folder when it goes. */
struct WorkingFolder
{
    explicit WorkingFolder (const juce::File& folder)  { folder.setAsCurrentWorkingDirectory(); }
    ~WorkingFolder()                                    { previous.setAsCurrentWorkingDirectory(); }
    // A default member initializer runs before the constructor body, so the old folder is captured
    // before the new one is set.
    const juce::File previous = juce::File::getCurrentWorkingDirectory();
};

/** The source file names of a group's tracks as it shows them. */
juce::StringArray getShownTracks (const Group& group)
{
    juce::StringArray names;

    for (int position = 0; group.getTrackAtOrderPosition (position) >= 0; ++position)
        names.add (juce::File (group.getTrackName (group.getTrackAtOrderPosition (position))).getFileNameWithoutExtension());

    return names;
}

struct OpeningGroupsTest : testing::Test
{
    void SetUp() override
    {
        bench.makeWorkspace();
    }

    TarvolinWorkspace& workspace()      { return *bench.workspace; }

    WorkspaceTestBench bench;
};

//==============================================================================
TEST_F (OpeningGroupsTest, ANewGroupIsAppendedAndCurrentAndWorksInTheUserFolder)
{
    // The same call with different flags: only the second makes a committed group, as the checks
    // below show.
    auto* first = workspace().newGroup (false, false);
    auto* second = workspace().newGroup (true, true);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    EXPECT_FALSE (first->isCommitted());
    EXPECT_TRUE (second->isCommitted());
    EXPECT_EQ (workspace().getGroup (1), second);
    // Each new group is appended and made current, so the second is at index 1.
    EXPECT_EQ (workspace().getCurrentGroupIndex(), 1);
    EXPECT_TRUE (first->getName().startsWith ("Group-"));
    EXPECT_NE (first->getName(), second->getName());
    // The group's working file lives in the bench's user folder.
    EXPECT_EQ (juce::File (second->getStoragePath()).getParentDirectory(), bench.userFolder);
    EXPECT_TRUE (bench.takeBroadcast());

    // The viewer hears the group's own changes, the workspace forwards them.
    second->sendChangeMessage();
    // Delivers the pending change message now, so the viewer's count and the workspace's broadcast
    // can be checked at once.
    second->dispatchPendingMessages();
    EXPECT_GT (bench.viewer.count, 0);
    EXPECT_TRUE (bench.takeBroadcast());
}

TEST_F (OpeningGroupsTest, AFileOpensOnceWhicheverWayItsPathIsWritten)
{
    const auto kit = bench.writeGroupFile ("kit.vrk", { { "Kick", 1000 } });
    const auto other = bench.writeGroupFile ("other.vrk", { { "Snare", 2000 } });
    // Same name as kit.vrk apart from letter case; its length of 3000 tells it apart when opened.
    const auto capitalKit = bench.writeGroupFile ("Kit.vrk", { { "Kick", 3000 } });

    auto* opened = workspace().openGroup (kit.getFullPathName());
    ASSERT_NE (opened, nullptr);
    EXPECT_TRUE (opened->isCommitted());
    EXPECT_EQ (opened->getStoragePath(), kit.getFullPathName());
    ASSERT_NE (workspace().openGroup (other.getFullPathName()), nullptr);
    // Clears the broadcasts of the two opens, so the final check sees only what the repeated opens
    // did.
    bench.takeBroadcast();

    // Relative forms below resolve against the groups folder; the previous working folder comes
    // back when the test ends.
    const WorkingFolder inGroups (kit.getParentDirectory());

    // Six spellings of kit.vrk: absolute, bare, "./", quoted, padded with spaces and through
    // "../groups"; each must be recognised as already open.
    for (auto path : { kit.getFullPathName(), juce::String ("kit.vrk"), juce::String ("./kit.vrk"),
                       "\"" + kit.getFullPathName() + "\"", "  " + kit.getFullPathName() + " ",
                       juce::String ("../groups/kit.vrk") })
    {
        SCOPED_TRACE (path);
        EXPECT_EQ (workspace().openGroup (path), nullptr);
        // Neither way of opening adds a second copy, and the progress window does not even start a
        // job.
        EXPECT_EQ (workspace().openGroupWithProgress (path), nullptr);
        EXPECT_TRUE (workspace().isStoragePathOpen (path));
    }

    EXPECT_EQ (workspace().getNumGroups(), 2);
    EXPECT_EQ (workspace().getCurrentGroupIndex(), 1);
    EXPECT_TRUE (bench.prompts.getJobs().empty());
    // No group was added, so no change was broadcast.
    EXPECT_FALSE (bench.takeBroadcast());

    // A relative path is kept in its absolute form.
    workspace().removeGroup (0);
    // With the kit closed the relative path opens it, and the stored path is the absolute one.
    auto* reopened = workspace().openGroup ("kit.vrk");
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (reopened->getStoragePath(), kit.getFullPathName());

    // Names that differ in letter case are different files here.
    auto* capital = workspace().openGroup (capitalKit.getFullPathName());
    ASSERT_NE (capital, nullptr);
    // 3000 is capitalKit's length, not the 1000 of kit.vrk, so a different file was opened.
    EXPECT_EQ (capital->getTotalLength(), 3000);
    EXPECT_EQ (workspace().getNumGroups(), 3);
}

TEST_F (OpeningGroupsTest, AMissingFileOpensNothingAndMakesNoFile)
{
    const auto missing = bench.temp.getChildFile ("groups/missing.vrk");

    EXPECT_EQ (workspace().openGroup (missing.getFullPathName()), nullptr);
    EXPECT_EQ (workspace().openGroupWithProgress (missing.getFullPathName()), nullptr);
    // An empty path opens nothing either.
    EXPECT_EQ (workspace().openGroup ({}), nullptr);

    EXPECT_EQ (workspace().getNumGroups(), 0);
    EXPECT_FALSE (missing.exists());
    // A failed open leaves no working file behind in the user folder.
    EXPECT_TRUE (bench.getWorkingFiles().isEmpty());
    EXPECT_TRUE (bench.prompts.getJobs().empty());
    EXPECT_TRUE (bench.prompts.getQuestions().empty());
}

TEST_F (OpeningGroupsTest, OpeningInAProgressWindowAddsTheGroupUnlessCancelledOrUnreadable)
{
    const auto kit = bench.writeGroupFile ("kit.vrk", { { "Kick", 1000 } });
    const auto garbage = bench.temp.getChildFile ("groups/garbage.vrk");
    garbage.replaceWithText ("not a group");

    {
        SCOPED_TRACE ("cancelled");
        // Cancels the next job at its start, so the open stops before any group is added or the
        // recent list changes.
        bench.prompts.cancelNextJobAt (0.0);
        EXPECT_EQ (workspace().openGroupWithProgress (kit.getFullPathName()), nullptr);
        ASSERT_EQ (bench.prompts.getJobs().size(), 1u);
        EXPECT_EQ (bench.prompts.getJobs()[0].outcome, JobOutcome::cancelled);
        EXPECT_EQ (workspace().getNumGroups(), 0);
        EXPECT_TRUE (workspace().getRecentFiles().isEmpty());
        EXPECT_TRUE (kit.existsAsFile());
    }
    {
        SCOPED_TRACE ("unreadable");
        // An unreadable file is told in a single warning naming its full path, and the file itself
        // is left on disk.
        EXPECT_EQ (workspace().openGroupWithProgress (garbage.getFullPathName()), nullptr);
        ASSERT_EQ (bench.prompts.getQuestions().size(), 1u);
        EXPECT_EQ (bench.prompts.getQuestions()[0].question.title, "Warning");
        EXPECT_EQ (bench.prompts.getQuestions()[0].question.message,
                   "The file " + garbage.getFullPathName() + " could not be opened as a group.");
        EXPECT_EQ (workspace().getNumGroups(), 0);
        EXPECT_TRUE (garbage.existsAsFile());
    }
    {
        SCOPED_TRACE ("opened");
        auto* group = workspace().openGroupWithProgress (kit.getFullPathName());
        ASSERT_NE (group, nullptr);
        // The last job is the one this open ran; its title names the file being loaded.
        const auto& job = bench.prompts.getJobs().back();
        EXPECT_EQ (job.title, "Loading Group " + kit.getFullPathName());
        EXPECT_TRUE (job.canCancel);
        EXPECT_EQ (job.outcome, JobOutcome::completed);
        EXPECT_EQ (workspace().getCurrentGroup(), group);
        EXPECT_TRUE (group->isCommitted());
        // 1000 is the kit's one track, so the transport now plays the opened group.
        EXPECT_EQ (bench.transport.getTotalLength(), 1000);
        EXPECT_EQ (workspace().getRecentFiles(), juce::StringArray (kit.getFullPathName()));
    }
}

//==============================================================================
TEST_F (OpeningGroupsTest, TheRecentFilesMenuOffersWhatExistsAndIsNotOpen)
{
    const auto a = bench.writeGroupFile ("a.vrk", { { "Kick" } });
    const auto c = bench.writeGroupFile ("c.vrk", { { "Kick" } });
    const auto d = bench.writeGroupFile ("d.vrk", { { "Kick" } });
    const auto garbage = bench.temp.getChildFile ("groups/garbage.vrk");
    garbage.replaceWithText ("not a group");
    const auto missing = bench.temp.getChildFile ("groups/b.vrk");
    const auto folder = bench.temp.getChildFile ("groups");

    // The settings are replaced while no workspace exists, then the workspace is remade so it
    // starts from this recent list.
    bench.destroyWorkspace();
    bench.writeSettings ({ { "RecentFiles", juce::StringArray { a.getFullPathName(), missing.getFullPathName(),
                                                                c.getFullPathName(), d.getFullPathName(),
                                                                garbage.getFullPathName() }
                                                .joinIntoString ("\n").toRawUTF8() } });
    bench.makeWorkspace();
    ASSERT_NE (workspace().openGroup (c.getFullPathName()), nullptr);

    // Lists each menu item as "id text"; fillRecentFilesMenu must also report expectedCount items.
    auto itemsOf = [this] (int expectedCount)
    {
        juce::PopupMenu menu;
        EXPECT_EQ (workspace().fillRecentFilesMenu (menu), expectedCount);

        juce::StringArray items;
        juce::PopupMenu::MenuItemIterator iterator (menu);

        while (iterator.next())
            items.add (juce::String (iterator.getItem().itemID) + " " + iterator.getItem().text);

        return items;
    };

    // Opening c moved it to the top; the ids keep the gaps of what is left out.
    EXPECT_EQ (workspace().getRecentFiles()[0], c.getFullPathName());
    // Ids follow the list position from 113: c (113) is open and b (115) is missing, so a, d and
    // garbage keep ids 114, 116 and 117.
    EXPECT_EQ (itemsOf (3), juce::StringArray ({ "114 a.vrk", "116 d.vrk", "117 garbage.vrk" }));

    // After d opens it moves to the top: d 113, c 114, a 115, b 116, garbage 117, and only a and
    // garbage are offered.
    workspace().openRecentGroup (116);
    ASSERT_EQ (workspace().getNumGroups(), 2);
    EXPECT_EQ (workspace().getCurrentGroup()->getStoragePath(), d.getFullPathName());
    EXPECT_EQ (itemsOf (2), juce::StringArray ({ "115 a.vrk", "117 garbage.vrk" }));

    // Nothing for an open file or an id beyond the list.
    for (int id : { 113, 114, 112, 130 })
        workspace().openRecentGroup (id);

    EXPECT_EQ (workspace().getNumGroups(), 2);
    EXPECT_TRUE (bench.prompts.getQuestions().empty());

    // A file that is no group says so.
    workspace().openRecentGroup (117);
    EXPECT_EQ (workspace().getNumGroups(), 2);
    ASSERT_EQ (bench.prompts.getQuestions().size(), 1u);
    EXPECT_TRUE (bench.prompts.getQuestions()[0].question.message.contains (garbage.getFullPathName()));
    // The missing entry is never created.
    EXPECT_FALSE (folder.getChildFile ("b.vrk").exists());
}

TEST_F (OpeningGroupsTest, ARecentEntryThatIsNoReadableGroupFileIsToldAsOpeningItIs)
{
    const auto kit = bench.writeGroupFile ("kit.vrk", { { "Kick" } });
    const auto held = bench.writeGroupFile ("held.vrk", { { "Kick" } });
    const auto folder = bench.temp.getChildFile ("groups/takes.vrk");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto missing = bench.temp.getChildFile ("groups/missing.vrk");
    const auto damaged = bench.temp.getChildFile ("groups/damaged.vrk");
    ASSERT_TRUE (damaged.replaceWithText ("not a group"));

    // Held by a group outside this workspace.
    juce::TimeSliceThread thread ("read-ahead test");
    // A group outside the workspace opens held.vrk, so the workspace meets it as a file already
    // held.
    Group holder (held.getFullPathName(), thread, nullptr);
    ASSERT_TRUE (holder.isLoadedOk());

    // As a damaged settings file may list them.
    const juce::StringArray entries { folder.getFullPathName(), missing.getFullPathName(), damaged.getFullPathName(),
                                      held.getFullPathName(), kit.getFullPathName() };
    bench.destroyWorkspace();
    bench.writeSettings ({ { "RecentFiles", entries.joinIntoString ("\n").toRawUTF8() } });
    bench.makeWorkspace();

    // What the progress window's job says when File > Open is given the same path.
    const auto whatOpeningSays = [this] (const juce::String& path)
    {
        OpenGroupThread job (path, workspace());
        EXPECT_EQ (job.run ({}), JobOutcome::failed);
        return job.getFailureMessage();
    };

    for (int index = 0; index < 4; ++index)
    {
        SCOPED_TRACE (entries[index]);
        const auto expected = whatOpeningSays (entries[index]);
        ASSERT_TRUE (expected.isNotEmpty());

        const auto asked = bench.prompts.getQuestions().size();
        // Ids are the base plus the list position; failed opens do not reorder the list, so each
        // index still names its entry.
        workspace().openRecentGroup (TarvolinWorkspace::recentFilesBaseId + index);

        ASSERT_EQ (bench.prompts.getQuestions().size(), asked + 1);
        EXPECT_EQ (bench.prompts.getQuestions().back().question.title, "Warning");
        EXPECT_EQ (bench.prompts.getQuestions().back().question.message, expected);
        EXPECT_EQ (workspace().getNumGroups(), 0);
    }

    // The entries stay, and the list still opens what it can.
    EXPECT_EQ (workspace().getRecentFiles(), entries);
    workspace().openRecentGroup (TarvolinWorkspace::recentFilesBaseId + 4);
    ASSERT_EQ (workspace().getNumGroups(), 1);
    EXPECT_EQ (workspace().getCurrentGroup()->getStoragePath(), kit.getFullPathName());

    EXPECT_TRUE (folder.isDirectory());
    EXPECT_FALSE (missing.exists());
    // The damaged file still holds its text: nothing was written to it.
    EXPECT_EQ (damaged.loadFileAsString(), "not a group");
}

TEST_F (OpeningGroupsTest, AGroupReadForAnImportIsNotAdded)
{
    const auto kit = bench.writeGroupFile ("kit.vrk", { { "Kick" } });
    const auto upper = kit.getSiblingFile ("KIT2.VRK");
    kit.copyFileTo (upper);
    const auto audio = kit.getSiblingFile ("kick.wav");
    // A file named like audio whose content is only text.
    audio.replaceWithText ("riff");

    // An empty path, a folder, a file that is no group and a file that does not exist: none gives
    // a group.
    for (auto path : { juce::String(), kit.getParentDirectory().getFullPathName(), audio.getFullPathName(),
                       kit.getSiblingFile ("gone.vrk").getFullPathName() })
        EXPECT_EQ (workspace().createGroupFromFile (path), nullptr) << path;

    // The copy with an upper-case name and extension reads as well as the original.
    for (const auto& file : { kit, upper })
    {
        auto group = workspace().createGroupFromFile (file.getFullPathName());
        ASSERT_NE (group, nullptr);
        EXPECT_EQ (group->getNumTracks(), 1);
    }

    // Groups read for an import are not added and do not enter the recent list.
    EXPECT_EQ (workspace().getNumGroups(), 0);
    EXPECT_TRUE (workspace().getRecentFiles().isEmpty());
    EXPECT_TRUE (kit.existsAsFile());
}

//==============================================================================
struct DuplicatingTest : OpeningGroupsTest
{
    void SetUp() override
    {
        // The group file is written and opened, then one track is removed and another selected, so
        // every test starts from the same source.
        OpeningGroupsTest::SetUp();

        // Shown as Hat, Kick, Tom, Snare; Tom is removed, Snare selected.
        sourceFile = bench.writeGroupFile ("session.vrk", { { "Kick", 3000, true, DrumType::kick },
                                                            { "Snare", 2000, false, DrumType::snare },
                                                            { "Tom", 1500, false, DrumType::lowTom },
                                                            { "Hat", 2500, false, DrumType::hiHat } },
                                           { 3, 0, 2, 1 }, "Session");
        // Opened first, so it is group 0 and current.
        source = workspace().openGroup (sourceFile.getFullPathName());
        ASSERT_NE (source, nullptr);
        // Track index 2 is Tom; the source still counts four tracks afterwards, with three shown.
        workspace().removeTrackFromGroup (2, 0);
        // Index 1 is Snare, the selection the copy must keep.
        workspace().setSelectedTrack (source, 1, true);
        // Broadcasts of the setup are taken here, so the tests see only their own.
        bench.takeBroadcast();
    }

    juce::File sourceFile;
    Group* source = nullptr;
};

TEST_F (DuplicatingTest, TheCopyHoldsTheActiveTracksAsShownAndIsNeverSaved)
{
    const auto recentBefore = workspace().getRecentFiles();
    // One job per shown track, titled with its place among the three.
    auto* copy = workspace().duplicateGroup (0);
    ASSERT_NE (copy, nullptr);

    juce::StringArray titles;

    for (const auto& job : bench.prompts.getJobs())
        titles.add (job.title);

    EXPECT_EQ (titles, juce::StringArray ({ "Duplicating Group (track: 1/3)", "Duplicating Group (track: 2/3)",
                                            "Duplicating Group (track: 3/3)" }));

    EXPECT_EQ (workspace().getNumGroups(), 2);
    EXPECT_EQ (workspace().getCurrentGroup(), copy);
    EXPECT_EQ (copy->getName(), "Session");
    EXPECT_EQ (copy->getNumTracks(), 3);
    EXPECT_EQ (getShownTracks (*copy), juce::StringArray ({ "Hat", "Kick", "Snare" }));
    EXPECT_EQ (juce::File (copy->getTrackName (copy->getSelectedTrackIndex())).getFileNameWithoutExtension(), "Snare");
    // Kick was written as processed, and the copy keeps that.
    EXPECT_TRUE (copy->isTrackProcessed (0));
    EXPECT_EQ (copy->getTrackDrumType (2), DrumType::hiHat);
    EXPECT_TRUE (copy->isNeverSaved());
    EXPECT_FALSE (copy->hasStorageFile());
    EXPECT_TRUE (copy->isCommitted());
    // The copy has no file of its own to remember, so the recent list is unchanged.
    EXPECT_EQ (workspace().getRecentFiles(), recentBefore);
    EXPECT_TRUE (bench.takeBroadcast());

    // Its own working file holds it all, the order included.
    const juce::File copyFile (copy->getStoragePath());
    EXPECT_EQ (copyFile.getParentDirectory(), bench.userFolder);
    // Read back from the copy's working file, to show the order and name were written there too.
    auto reread = workspace().makeGroup (copyFile.getFullPathName(), Group::Access::readOnly);   // the copy holds its file
    ASSERT_TRUE (reread->isLoadedOk());
    EXPECT_EQ (getShownTracks (*reread), juce::StringArray ({ "Hat", "Kick", "Snare" }));
    EXPECT_EQ (reread->getName(), "Session");
    // Released before the copy is removed below.
    reread.reset();

    // The source is as it was.
    EXPECT_EQ (source->getNumTracks(), 4);
    EXPECT_EQ (getShownTracks (*source), juce::StringArray ({ "Hat", "Kick", "Snare" }));

    // A copy that is closed takes its working file with it.
    workspace().removeGroup (1);
    // Removing the copy deletes its working file.
    EXPECT_FALSE (copyFile.exists());
}

TEST_F (DuplicatingTest, ACancelledOrFailedCopyLeavesNoGroupAndNoFile)
{
    const auto filesBefore = bench.getWorkingFiles();

    {
        SCOPED_TRACE ("cancelled at the second track");
        // Queued cancels apply to successive jobs: the first job runs to completion and the second
        // is cancelled at its start, so two jobs run and the second ends cancelled.
        bench.prompts.cancelNextJobAt (2.0);    // never reached: the first track is copied
        bench.prompts.cancelNextJobAt (0.0);
        EXPECT_EQ (workspace().duplicateGroup (0), nullptr);

        ASSERT_EQ (bench.prompts.getJobs().size(), 2u);
        EXPECT_EQ (bench.prompts.getJobs()[1].outcome, JobOutcome::cancelled);
        EXPECT_TRUE (bench.prompts.getQuestions().empty());
    }
    {
        SCOPED_TRACE ("the source file cannot be read");
        // The source file is broken for this block and restored at its end, so later checks read
        // the real file.
        const auto bytes = StorageTestFiles::load (sourceFile);
        sourceFile.replaceWithText ("gone");

        EXPECT_EQ (workspace().duplicateGroup (0), nullptr);
        ASSERT_EQ (bench.prompts.getQuestions().size(), 1u);
        EXPECT_EQ (bench.prompts.getQuestions()[0].question.title, "Warning");
        // The failure names the first track that could not be read.
        EXPECT_TRUE (bench.prompts.getQuestions()[0].question.message.contains ("Kick"));

        StorageTestFiles::save (sourceFile, bytes);
    }

    EXPECT_EQ (workspace().getNumGroups(), 1);
    EXPECT_EQ (workspace().getCurrentGroup(), source);
    // Neither failure leaves a working file behind.
    EXPECT_EQ (bench.getWorkingFiles(), filesBefore);

    // Out of range: nothing.
    EXPECT_EQ (workspace().duplicateGroup (4), nullptr);
    // A null group gives nothing either.
    EXPECT_EQ (workspace().rebuildGroup (nullptr, "Duplicating Group"), nullptr);
}

}
