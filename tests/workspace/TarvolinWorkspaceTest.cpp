// The workspace itself: the group list and the current group, the selected
// track on the controls, A/B, the settings file from construction to
// destruction, the switches and the folders.
#include "support/StorageTestFiles.h"
#include "support/WorkspaceTestBench.h"
#include "engine/files/TarvolinProblemReport.h"
#include "engine/files/Utf8Text.h"
#include "workspace/TarvolinSettings.h"
#include "workspace/TarvolinTrackAbbreviations.h"

#include <gtest/gtest.h>
#include <cstdlib>

namespace
{
using Recipe = WorkspaceTestBench::TrackRecipe;

// Each test gets its own bench. The helpers below reach the workspace through bench.workspace, so
// a test calls makeWorkspace before openGroups.
struct TarvolinWorkspaceTest : testing::Test
{
    /** Opens one group per name, group k holding one track of 1000 x (k + 1)
        samples, so the transport's length tells which group it plays. */
    std::vector<juce::File> openGroups (const juce::StringArray& names)
    {
        std::vector<juce::File> files;

        for (int k = 0; k < names.size(); ++k)
        {
            // The file is named after the group, which lets currentGroupFile read back "A", "B" or
            // "C". With names {A, B, C} the track lengths come out as 1000, 2000 and 3000.
            files.push_back (bench.writeGroupFile (names[k] + ".vrk", { { names[k], 1000 * (k + 1) } }));
            // EXPECT rather than ASSERT, so one failed open still lets the remaining groups open,
            // and the streamed name shows which one failed.
            EXPECT_NE (bench.workspace->openGroup (files.back().getFullPathName()), nullptr) << names[k];
        }

        return files;
    }

    juce::String currentGroupFile() const
    {
        auto* group = bench.workspace->getCurrentGroup();
        // Returns the file name without its extension, for example "B" for B.vrk, or an empty
        // string when no group is current.
        return group != nullptr ? juce::File (group->getStoragePath()).getFileNameWithoutExtension() : juce::String();
    }

    WorkspaceTestBench bench;
};

//==============================================================================
TEST_F (TarvolinWorkspaceTest, RemovingAGroupKeepsTheRightGroupCurrentAndOnTheTransport)
{
    struct Case
    {
        const char* what;
        int numGroups, current, removed;
        int expectedIndex;
        const char* expectedGroup;     // nullptr: none current
    };

    // Traced through the table: removing index 0 while C (index 2) is current shifts C to index 1,
    // where it stays current. Removing the current group makes the group before it current, or the
    // new first group if it was first. Index 3 with 3 groups removes nothing.
    const Case cases[] = {
        { "before the current group",        3, 2, 0,  1, "C" },
        { "the current group, after one",    3, 1, 1,  0, "A" },
        { "the current group, the first",    3, 0, 0,  0, "B" },
        { "the current group, the last",     3, 2, 2,  1, "B" },
        { "after the current group",         3, 0, 2,  0, "A" },
        { "out of range",                    3, 1, 3,  1, "B" },
        { "the only group",                  1, 0, 0, -1, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& workspace = bench.makeWorkspace();
        const juce::StringArray names { "A", "B", "C" };
        // Takes only the first numGroups names, so one group is opened as "A".
        const auto files = openGroups (juce::StringArray (names.begin(), c.numGroups));
        workspace.setCurrentGroup (c.current);
        bench.takeBroadcast();

        workspace.removeGroup (c.removed);

        // An index at or past the count removes nothing; the out-of-range case keeps all 3 groups.
        const bool removed = c.removed < c.numGroups;
        EXPECT_EQ (workspace.getNumGroups(), removed ? c.numGroups - 1 : c.numGroups);
        EXPECT_EQ (workspace.getCurrentGroupIndex(), c.expectedIndex);
        EXPECT_EQ (currentGroupFile(), juce::String (c.expectedGroup));
        // A broadcast is expected in every case, including the out-of-range one, where nothing
        // changed.
        EXPECT_TRUE (bench.takeBroadcast());

        // The transport plays the current group, or nothing.
        const juce::int64 expectedLength = c.expectedGroup == nullptr ? 0 : 1000 * (names.indexOf (c.expectedGroup) + 1);
        EXPECT_EQ (bench.transport.getTotalLength(), expectedLength);

        // The removed group's file moves to the top of the recent files.
        if (removed)
        {
            EXPECT_EQ (workspace.getRecentFiles()[0], files[(size_t) c.removed].getFullPathName());
        }
    }
}

TEST_F (TarvolinWorkspaceTest, AddingAGroupRefusesWhatIsOpenOrDidNotLoadAndDeletesIt)
{
    auto& workspace = bench.makeWorkspace();
    const auto files = openGroups ({ "A", "B" });
    workspace.setCurrentGroup (0);
    bench.takeBroadcast();

    const auto garbage = bench.temp.getChildFile ("garbage.vrk");
    garbage.replaceWithText ("no group in here");

    // A copy of an open group that would delete its file with itself.
    auto impostor = workspace.makeGroup ({});
    impostor->setStoragePath (files[1].getFullPathName());
    impostor->setNeverSaved (true);

    // The refusals, in order: no group at all, a file that did not load, a path that is already
    // open, and the working-file copy of an open path.
    EXPECT_EQ (workspace.addGroup (nullptr), nullptr);
    EXPECT_EQ (workspace.addGroup (workspace.makeGroup (garbage.getFullPathName())), nullptr);
    EXPECT_EQ (workspace.addGroup (workspace.makeGroup (files[1].getFullPathName())), nullptr);
    EXPECT_EQ (workspace.addGroup (std::move (impostor)), nullptr);

    EXPECT_EQ (workspace.getNumGroups(), 2);
    EXPECT_EQ (workspace.getCurrentGroupIndex(), 0);
    EXPECT_FALSE (bench.takeBroadcast());
    EXPECT_TRUE (files[1].existsAsFile()) << "a refused group deleted the open group's file";
    EXPECT_TRUE (garbage.existsAsFile()) << "a file that did not load is the user's";

    // Accepted at the given place, and made current.
    const auto third = bench.writeGroupFile ("C.vrk", { { "C", 3000 } });
    // The second argument is the place to insert: C goes between A and B, becomes current, and its
    // 3000 samples replace A on the transport.
    auto* added = workspace.addGroup (workspace.makeGroup (third.getFullPathName()), 1);
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (workspace.getGroup (1), added);
    EXPECT_EQ (workspace.getCurrentGroupIndex(), 1);
    EXPECT_EQ (bench.transport.getTotalLength(), 3000);
    EXPECT_TRUE (bench.takeBroadcast());
    EXPECT_EQ (workspace.getRecentFiles()[0], third.getFullPathName());
}

TEST_F (TarvolinWorkspaceTest, RecentFilesHoldTenNewestFirstAndNoWorkingFiles)
{
    auto& workspace = bench.makeWorkspace();
    juce::StringArray names;

    for (int i = 0; i < 12; ++i)
        names.add ("kit" + juce::String (i));

    // Each open puts its file at the top of the list, which holds ten. kit0 and kit1 fall off,
    // leaving kit11 down to kit2.
    const auto files = openGroups (names);
    auto recent = workspace.getRecentFiles();
    ASSERT_EQ (recent.size(), 10);
    EXPECT_EQ (recent[0], files[11].getFullPathName());
    EXPECT_EQ (recent[9], files[2].getFullPathName());

    // Closing a group moves its file up.
    workspace.removeGroup (5);
    EXPECT_EQ (workspace.getRecentFiles()[0], files[5].getFullPathName());
    EXPECT_EQ (workspace.getRecentFiles().size(), 10);

    // A new group's working file is never listed: not when it is made, not
    // when it goes (with its file), not when a copy of it is added.
    const auto before = workspace.getRecentFiles();
    auto* fresh = workspace.newGroup (true, true);
    ASSERT_NE (fresh, nullptr);
    const juce::File workingFile (fresh->getStoragePath());
    EXPECT_EQ (workspace.getRecentFiles(), before);
    ASSERT_TRUE (fresh->writeStorageTrailer (fresh->getStoragePath()));

    ASSERT_NE (workspace.duplicateGroup (workspace.indexOfGroup (fresh)), nullptr);
    EXPECT_EQ (workspace.getRecentFiles(), before);

    workspace.removeGroup (workspace.indexOfGroup (fresh));
    EXPECT_EQ (workspace.getRecentFiles(), before);
    EXPECT_FALSE (workingFile.exists());
}

//==============================================================================
TEST_F (TarvolinWorkspaceTest, AGroupGoesWhileItsOverviewJobIsQueuedOrRunning)
{
    // A processed track, so the overview job has work to do. The sanitizers
    // see a job that outlives its group.
    auto& workspace = bench.makeWorkspace();
    // A 20000-sample snare marked as processed, which gives the overview job real work to do.
    const auto file = bench.writeGroupFile ("processed.vrk", { { "Snare", 20000, true, DrumType::snare } });

    {
        SCOPED_TRACE ("queued behind a slow job");

        // Holds a pool thread until finish is signalled, for at most 10 s, so the overview job
        // added after it can sit in the queue behind it.
        struct SlowJob : juce::ThreadPoolJob
        {
            SlowJob() : juce::ThreadPoolJob ("slow") {}
            JobStatus runJob() override     { started.signal(); finish.wait (10000); return jobHasFinished; }
            juce::WaitableEvent started, finish;
        } slowJob;

        bench.pool.addJob (&slowJob, false);
        // Waits until the slow job is surely running before the overview job is queued.
        ASSERT_TRUE (slowJob.started.wait (5000));

        auto* group = workspace.openGroup (file.getFullPathName());
        ASSERT_NE (group, nullptr);
        auto* overviewJob = &group->getOverviewJob();
        bench.pool.addJob (overviewJob, false);
        ASSERT_TRUE (bench.pool.contains (overviewJob));

        // Taken off the pool without waiting for the slow job.
        const auto started = juce::Time::getMillisecondCounter();
        // removeGroup has to take the queued job off the pool. Waiting for it instead would mean
        // waiting for the slow job, which holds on for up to 10 s, well past the 5000 ms allowed
        // here.
        workspace.removeGroup (0);
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u);
        EXPECT_EQ (bench.pool.getNumJobs(), 1);

        // Releases the slow job, so the pool is idle before the next scope and before the bench
        // goes.
        slowJob.finish.signal();
        EXPECT_TRUE (bench.pool.waitForJobToFinish (&slowJob, 5000));
    }
    {
        SCOPED_TRACE ("running");

        // The job is short: queue it until it is caught running.
        bool caughtRunning = false;

        // Up to 200 attempts, because the job is short and may finish before it is ever seen
        // running.
        for (int round = 0; round < 200 && ! caughtRunning; ++round)
        {
            auto* group = workspace.openGroup (file.getFullPathName());
            ASSERT_NE (group, nullptr);
            auto* overviewJob = &group->getOverviewJob();

            // The toggle is what puts the overview job on the pool here, since a processed track's
            // overview follows the new set.
            workspace.toggleABSetup();

            // Busy-polls for as long as the job is still in the pool, hoping to catch it while it
            // runs.
            while (bench.pool.contains (overviewJob) && ! caughtRunning)
                caughtRunning = bench.pool.isJobRunning (overviewJob);

            workspace.removeGroup (0);
            // The removal has to leave the pool empty even when the job was caught mid-run.
            EXPECT_EQ (bench.pool.getNumJobs(), 0) << "the removed group's job is still in the pool";
        }

        // At least one round must have caught the job running; otherwise the running case went
        // untested.
        EXPECT_TRUE (caughtRunning);
    }
}

//==============================================================================
TEST_F (TarvolinWorkspaceTest, SelectingAndTogglingShowTheKnobsOfProcessedTracksOnly)
{
    // Track 0 processed with distinct sets A and B; track 1 not processed,
    // though its sets hold values.
    const auto file = bench.writeGroupFile ("ab.vrk", { { "Kick", 20000, true, DrumType::kick },
                                                        { "Snare", 20000, false, DrumType::snare } });
    auto& workspace = bench.makeWorkspace();
    auto* group = workspace.openGroup (file.getFullPathName());
    ASSERT_NE (group, nullptr);

    for (int i = 0; i < 2; ++i)
    {
        // Both tracks get the same values, so any difference in what the controls show comes only
        // from whether the track is processed.
        auto& record = group->getTrack (i)->getRecord();
        record.focusA = 2.5f;  record.fineA = 0.25f; record.bypassA = 0;
        record.focusB = 4.0f;  record.fineB = 0.75f; record.bypassB = 1.0f;
    }

    bench.abButton.setEnabled (true);
    // The controls are preset to values no case expects (focus 1.0, A/B on and enabled), so each
    // check proves the workspace set them.
    bench.focusKnob.setValue (1.0, juce::dontSendNotification);
    bench.abButton.setToggleState (true, juce::dontSendNotification);
    bench.takeBroadcast();

    struct Expected { double focus, fine; bool bypass, abOn, abEnabled; };

    // Each selection or toggle must also send exactly one broadcast.
    auto check = [&] (const Expected& e)
    {
        EXPECT_FLOAT_EQ ((float) bench.focusKnob.getValue(), (float) e.focus);
        EXPECT_FLOAT_EQ ((float) bench.fineKnob.getValue(), (float) e.fine);
        EXPECT_EQ (bench.bypassButton.getToggleState(), e.bypass);
        EXPECT_EQ (bench.abButton.getToggleState(), e.abOn);
        EXPECT_EQ (bench.abButton.isEnabled(), e.abEnabled);
        EXPECT_TRUE (bench.takeBroadcast());
    };

    {
        SCOPED_TRACE ("a processed track, set A");
        workspace.setSelectedTrack (group, 0, true);
        // Set A: bypassA 0 shows as off. The A/B button is enabled because the track is processed,
        // but it is turned off.
        check ({ 2.5, 0.25, false, false, true });
        EXPECT_EQ (workspace.getSelectedTrackIndex(), 0);
    }
    {
        SCOPED_TRACE ("toggled to set B; the A/B button is the caller's");
        std::vector<float> before (group->getTrack (0)->getProcessedOverview(),
                                   group->getTrack (0)->getProcessedOverview() + Track::overviewSize);
        // The workspace shows set B (bypassB 1.0 gives bypass on) but leaves the A/B button's
        // toggle state alone.
        EXPECT_TRUE (workspace.toggleABSetup());
        check ({ 4.0, 0.75, true, false, true });

        // The overview follows set B once the pool has run the job and the
        // message thread has taken its result in.
        const auto* after = group->getTrack (0)->getProcessedOverview();

        // Runs the message loop 5 ms at a time, for at most 5 s, until the overview differs from
        // the copy taken before the toggle.
        for (int waited = 0; std::equal (before.begin(), before.end(), after) && waited < 5000; waited += 5)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        EXPECT_FALSE (std::equal (before.begin(), before.end(), after));
    }
    {
        SCOPED_TRACE ("selected again while on set B");
        workspace.setSelectedTrack (group, 0, true);
        // Selecting while on set B shows B's values and also turns the A/B button on.
        check ({ 4.0, 0.75, true, true, true });
    }
    {
        SCOPED_TRACE ("a track that is not processed");
        workspace.setSelectedTrack (group, 1, true);
        // A track that is not processed shows zeros and bypass off, and its A/B button is off and
        // disabled, even though its record holds values.
        check ({ 0.0, 0.0, false, false, false });
        EXPECT_EQ (workspace.getSelectedTrackIndex(), 1);
    }
    {
        SCOPED_TRACE ("toggled while not processed");
        bench.abButton.setEnabled (true);
        // With the button enabled by hand, the toggles return true and then false, while the
        // controls stay zeroed and the button stays enabled.
        EXPECT_TRUE (workspace.toggleABSetup());
        check ({ 0.0, 0.0, false, false, true });
        EXPECT_FALSE (workspace.toggleABSetup());
        check ({ 0.0, 0.0, false, false, true });
    }

    // All of the control changes above were made without the control listener being called.
    EXPECT_EQ (bench.controlListener.calls, 0);

    // Nothing to select or toggle: only a broadcast.
    workspace.setSelectedTrack (nullptr, 0, true);
    EXPECT_FALSE (bench.takeBroadcast());
    workspace.setCurrentGroup (-1);
    bench.takeBroadcast();
    EXPECT_FALSE (workspace.toggleABSetup());
    EXPECT_TRUE (bench.takeBroadcast());
    // With no current group, the index reads 0 and the track reads null.
    EXPECT_EQ (workspace.getSelectedTrackIndex(), 0);
    EXPECT_EQ (workspace.getSelectedTrack(), nullptr);
}

TEST_F (TarvolinWorkspaceTest, PreviousAndNextStepThroughTheShownTracks)
{
    // Shown as Hat, Kick, Snare; Kick removed.
    const auto file = bench.writeGroupFile ("steps.vrk", { { "Kick" }, { "Snare" }, { "Hat" } }, { 2, 0, 1 });
    auto& workspace = bench.makeWorkspace();
    auto* group = workspace.openGroup (file.getFullPathName());
    ASSERT_NE (group, nullptr);
    EXPECT_EQ (workspace.getSelectedTrackIndex(), 2);

    // Group 0, track 0: Kick is marked as removed but stays in the group.
    workspace.removeTrackFromGroup (0, 0);
    EXPECT_TRUE (group->getTrack (0)->isRemoved());
    EXPECT_TRUE (bench.takeBroadcast());

    workspace.selectNextTrack();
    // From Hat, "next" skips the removed Kick and lands on Snare, index 1.
    EXPECT_EQ (workspace.getSelectedTrackIndex(), 1);
    workspace.selectNextTrack();
    // There is no wrap-around at the end.
    EXPECT_EQ (workspace.getSelectedTrackIndex(), 1) << "the last track stays selected";
    workspace.selectPreviousTrack();
    EXPECT_EQ (workspace.getSelectedTrackIndex(), 2);
    EXPECT_TRUE (bench.takeBroadcast());

    // A group index or track index that names nothing changes nothing.
    workspace.removeTrackFromGroup (1, 5);
    EXPECT_FALSE (bench.takeBroadcast());
    EXPECT_FALSE (group->getTrack (1)->isRemoved());

    // An empty current group: only a broadcast.
    auto* empty = workspace.newGroup (true, true);
    bench.takeBroadcast();
    workspace.selectNextTrack();
    workspace.selectPreviousTrack();
    EXPECT_EQ (empty->getSelectedTrackIndex(), -1);
    EXPECT_TRUE (bench.takeBroadcast());
}

//==============================================================================
TEST_F (TarvolinWorkspaceTest, ConstructionReadsWhatTheSettingsFileHolds)
{
    // Created so that the stored temporary folder names a real folder. The "Windows paths" case
    // stores "C:\Temp" instead, and the setting reads as unset.
    const auto folder = bench.temp.getChildFile ("temporary");
    folder.createDirectory();
    const auto recentA = bench.temp.getChildFile ("a.vrk").getFullPathName();
    const auto recentB = bench.temp.getChildFile ("b.vrk").getFullPathName();

    juce::StringArray twelve;

    for (int i = 0; i < 12; ++i)
        twelve.add (bench.temp.getChildFile ("kit" + juce::String (i) + ".vrk").getFullPathName());

    using Field = TarvolinSettings::Field;
    const auto& settings = TarvolinSettings::getInstance();
    const auto& keywords = TarvolinTrackAbbreviations::getInstance();
    const auto defaultKick = TarvolinTrackAbbreviations::getDefaultKeywordList (DrumType::kick);

    struct Case
    {
        const char* what;
        std::function<void()> write;
        juce::StringArray recent;
        juce::String kick, snare, tempFolder;   // tempFolder empty: unset
        // Whether construction writes the default keyword lists into the file.
        bool defaultsStored;
    };

    // Once any keyword list is stored, lists that are absent read as empty (snare in the kick-only
    // case). With none stored, all of them take their defaults and are written at once. An
    // unreadable file gets the defaults in memory but stays untouched. Blank lines are dropped and
    // only ten recent files are kept. Windows and relative recent paths are dropped.
    const Case cases[] = {
        { "no settings file", [] {}, {}, defaultKick, "snare; snr; sn", {}, true },
        { "the kick list only", [&] { bench.writeSettings ({ { "kick", "bd" } }); },
          {}, "bd", {}, {}, false },
        { "folder keys only",
          [&] { bench.writeSettings ({ { "tempFileLocation", folder.getFullPathName().toRawUTF8() }, { "exportPath", "" } }); },
          {}, defaultKick, "snare; snr; sn", folder.getFullPathName(), true },
        { "a file that cannot be read", [&] { bench.userFolder.createDirectory();
                bench.userFolder.getChildFile ("tarvolin.config").replaceWithText ("<PROPERTIES><VALUE"); },
          {}, defaultKick, "snare; snr; sn", {}, false },
        { "twelve recent files and blank lines",
          [&] { bench.writeSettings ({ { "kick", "bd" },
                                       { "RecentFiles", ("\n" + twelve.joinIntoString ("\n\n")).toRawUTF8() } }); },
          juce::StringArray (twelve.begin(), 10), "bd", {}, {}, false },
        { "Windows paths",
          [&] { bench.writeSettings ({ { "kick", "bd" }, { "tempFileLocation", "C:\\Temp" },
                                       { "RecentFiles", ("C:\\Users\\me\\kit.vrk\n" + recentA + "\nkit.vrk\n" + recentB).toRawUTF8() } }); },
          { recentA, recentB }, "bd", {}, {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from nothing: no workspace, no user folder, and reset process-wide
        // singletons, so earlier cases leave no trace.
        bench.destroyWorkspace();
        bench.userFolder.deleteRecursively();
        WorkspaceTestBench::resetProcessWideState();
        c.write();

        const auto settingsFile = bench.userFolder.getChildFile ("tarvolin.config");
        const auto bytesBefore = StorageTestFiles::load (settingsFile);
        const auto keysBefore = bench.readSettings();

        auto& workspace = bench.makeWorkspace();

        EXPECT_EQ (workspace.getRecentFiles(), c.recent);
        EXPECT_EQ (keywords.getKeywordList (DrumType::kick), c.kick);
        EXPECT_EQ (keywords.getKeywordList (DrumType::snare), c.snare);
        EXPECT_EQ (settings.isUnset (Field::tempFileLocation), c.tempFolder.isEmpty());

        if (c.tempFolder.isNotEmpty())
        {
            EXPECT_EQ (settings.getPath (Field::tempFileLocation), c.tempFolder);
        }

        // The default lists are stored at once; stored lists stay as they were.
        const auto stored = bench.readSettings();

        if (c.defaultsStored)
        {
            EXPECT_EQ (stored["kick"], defaultKick);
            EXPECT_EQ (stored["tomFloor"], TarvolinTrackAbbreviations::getDefaultKeywordList (DrumType::floorTom));
        }
        else if (keysBefore.size() > 0)
        {
            EXPECT_EQ (stored, keysBefore);
        }

        bench.destroyWorkspace();

        // Bytes with no readable keys mean the file could not be read, so it must outlive the
        // workspace byte for byte. Otherwise destruction writes the recent files read earlier,
        // such as ten of the twelve or two of the four.
        if (bytesBefore.getSize() > 0 && keysBefore.size() == 0)
        {
            EXPECT_EQ (StorageTestFiles::load (settingsFile), bytesBefore) << "a file that could not be read was replaced";
        }
        else
        {
            juce::StringArray storedRecent;
            storedRecent.addLines (bench.readSettings()["RecentFiles"]);
            // Drops the blank lines, so only the paths themselves are compared.
            storedRecent.removeEmptyStrings();
            EXPECT_EQ (storedRecent, c.recent);
        }
    }
}

TEST_F (TarvolinWorkspaceTest, DamagedTextInTheSettingsFileFallsBackAndIsWrittenValid)
{
    // Keyword lists and a recent file that are not UTF-8, as another program
    // may leave them; the framework's parser once read past such bytes.
    bench.destroyWorkspace();
    bench.userFolder.deleteRecursively();
    WorkspaceTestBench::resetProcessWideState();
    bench.userFolder.createDirectory();

    const auto recent = bench.temp.getChildFile ("kit.vrk").getFullPathName();
    // The kick and snare lists and the second recent path hold bytes that are not UTF-8. "oh" and
    // the first recent path, joined by an XML newline reference, are valid.
    const auto damaged = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                         "  <VALUE name=\"kick\" val=\"a;\xbb\"/>\n  <VALUE name=\"snare\" val=\",,\xfa,-,\xff\"/>\n"
                         "  <VALUE name=\"oh\" val=\"overhead\"/>\n"
                         "  <VALUE name=\"RecentFiles\" val=\"" + recent.toStdString() + "&#10;/home/\xc0\xaf.vrk\"/>\n"
                         "</PROPERTIES>\n";
    const auto settingsFile = bench.userFolder.getChildFile ("tarvolin.config");
    ASSERT_TRUE (settingsFile.replaceWithData (damaged.data(), damaged.size()));

    bench.makeWorkspace();
    const auto& keywords = TarvolinTrackAbbreviations::getInstance();
    // The damaged lists fall back to their defaults, while the valid "oh" list is kept.
    EXPECT_EQ (keywords.getKeywordList (DrumType::kick), TarvolinTrackAbbreviations::getDefaultKeywordList (DrumType::kick));
    EXPECT_EQ (keywords.getKeywordList (DrumType::snare), TarvolinTrackAbbreviations::getDefaultKeywordList (DrumType::snare));
    EXPECT_EQ (keywords.getKeywordList (DrumType::overhead), "overhead");
    // One damaged entry drops the whole list, including the valid first path.
    EXPECT_TRUE (bench.workspace->getRecentFiles().isEmpty()) << "the damaged list of recent files goes whole";
    bench.destroyWorkspace();

    juce::MemoryBlock saved;
    ASSERT_TRUE (settingsFile.loadFileAsData (saved));
    EXPECT_TRUE (Utf8Text::isValid (saved.getData(), saved.getSize()));
    // The saved file is valid UTF-8 and has no replacement characters, so the bad bytes were
    // dropped rather than replaced.
    EXPECT_FALSE (saved.toString().containsChar (0xfffd));

    const auto stored = bench.readSettings();
    EXPECT_EQ (stored["kick"], TarvolinTrackAbbreviations::getDefaultKeywordList (DrumType::kick));
    EXPECT_EQ (stored["oh"], "overhead");
}

TEST_F (TarvolinWorkspaceTest, DestructionStoresTheRecentFilesAndWritesTheFileAtOnce)
{
    auto& workspace = bench.makeWorkspace();
    const auto files = openGroups ({ "A", "B", "C" });
    // Closing B puts its file at the top of the recent files.
    workspace.removeGroup (1);
    workspace.setLastViewedFolder (bench.temp.getFolder());

    // Only written by the delayed save so far.
    EXPECT_FALSE (bench.readSettings().containsKey ("LastViewedFolder"));

    bench.destroyWorkspace();

    // The groups left go as closing them would, the first ending on top.
    const auto stored = bench.readSettings();
    // A ends on top, then C, then the earlier-closed B. The groups left are closed so that the
    // first group ends up newest.
    EXPECT_EQ (stored["RecentFiles"], files[0].getFullPathName() + "\n" + files[2].getFullPathName() + "\n"
                                          + files[1].getFullPathName());
    EXPECT_EQ (stored["LastViewedFolder"], bench.temp.getFolder().getFullPathName());
    // The transport is emptied when the workspace goes.
    EXPECT_EQ (bench.transport.getTotalLength(), 0);

    // The framework's XML property format.
    const auto xml = juce::parseXML (bench.userFolder.getChildFile ("tarvolin.config"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
}

TEST_F (TarvolinWorkspaceTest, TheSettingsFileLivesInTheUsersConfigFolder)
{
    // HOME in a temporary folder: ~/.config/Tarvolin/tarvolin.config.
    const juce::String oldHome (std::getenv ("HOME"));
    const auto home = bench.temp.getChildFile ("home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    {
        // Built directly rather than through the bench, so it uses the user folder derived from
        // HOME.
        TarvolinWorkspace workspace (bench.prompts, bench.transport, bench.pool, {});
        EXPECT_EQ (workspace.getUserFolder(), home.getChildFile (".config/Tarvolin"));

        // New groups work there too.
        auto* group = workspace.newGroup (true, true);
        ASSERT_NE (group, nullptr);
        EXPECT_EQ (juce::File (group->getStoragePath()).getParentDirectory(), home.getChildFile (".config/Tarvolin"));

        // No documents folder: home.
        EXPECT_EQ (workspace.getLastViewedFolder(), home);
        home.getChildFile ("Documents").createDirectory();
        EXPECT_EQ (workspace.getLastViewedFolder(), home.getChildFile ("Documents"));
    }

    setenv ("HOME", oldHome.toRawUTF8(), 1);
    EXPECT_TRUE (home.getChildFile (".config/Tarvolin/tarvolin.config").existsAsFile());
    EXPECT_FALSE (home.getChildFile ("Tarvolin").exists());
}

//==============================================================================
TEST_F (TarvolinWorkspaceTest, FirstStartAndWarningSwitches)
{
    // Keys are case-sensitive; the value is not.
    struct Case { const char* key; const char* stored; bool firstTime; };

    // Key names are matched exactly and the value ignores case: "TRUE", "true" and "True" all
    // count, while "yes" and the key "firstTime" leave it at first start.
    for (const auto& c : { Case { nullptr, nullptr, true }, Case { "FirstTime", "TRUE", false },
                           Case { "FirstTime", "true", false }, Case { "FirstTime", "True", false },
                           Case { "FirstTime", "yes", true }, Case { "firstTime", "TRUE", true } })
    {
        SCOPED_TRACE (c.key == nullptr ? juce::String ("no file") : juce::String (c.key) + " = " + c.stored);
        bench.destroyWorkspace();
        bench.userFolder.deleteRecursively();

        if (c.key != nullptr)
            bench.writeSettings ({ { c.key, c.stored } });

        auto& workspace = bench.makeWorkspace();
        EXPECT_EQ (workspace.isFirstTime(), c.firstTime);
        // The first call uses up the answer; any later call on the same workspace returns false.
        EXPECT_FALSE (workspace.isFirstTime());
    }

    // Only the short- and long-track warnings can be switched off, and any
    // stored text switches them off.
    auto& workspace = bench.makeWorkspace();
    EXPECT_TRUE (workspace.getDisabledWarningCodes().isEmpty());

    // Every code from 0 to 12 is switched off, but only 8 and 10 stick.
    for (int code = 0; code <= 12; ++code)
        workspace.disableWarning (code);

    EXPECT_EQ (workspace.getDisabledWarningCodes(), juce::Array<int> ({ 8, 10 }));
    EXPECT_EQ (workspace.getPropertiesFile().getValue ("ShowShortTracksWarning"), "FALSE");
    // Switching a warning off stores the text "FALSE" under its key.
    EXPECT_EQ (workspace.getPropertiesFile().getValue ("ShowLongTracksWarning"), "FALSE");

    bench.destroyWorkspace();
    bench.userFolder.deleteRecursively();
    bench.writeSettings ({ { "ShowLongTracksWarning", "true" } });
    // Only the long-tracks key is stored, and its value "true" still switches off code 10. So 10
    // is the long-track warning and 8 the short-track one.
    EXPECT_EQ (bench.makeWorkspace().getDisabledWarningCodes(), juce::Array<int> ({ 10 }));
}

TEST_F (TarvolinWorkspaceTest, CollectedProblemsShowWithoutTheSwitchedOffOnesAndSwitchOffWhatIsTicked)
{
    auto& workspace = bench.makeWorkspace();

    auto report = []
    {
        TarvolinProblemReport::addProblem ("/takes/short.wav (12.5secs)", TarvolinProblemReport::shortTracksWarning);
        TarvolinProblemReport::addProblem ("/takes/long.wav (700.0secs)", TarvolinProblemReport::longTracksWarning);
        TarvolinProblemReport::addProblem ("/takes/gone.wav", TarvolinProblemReport::missingFile);
    };

    report();
    // The scripted answers go to the short-track question and then the long-track one; only the
    // first has the tick.
    bench.prompts.answerNext (0, true);      // short tracks: don't show again
    bench.prompts.answerNext (0, false);     // long tracks
    workspace.showCollectedProblems();

    // One question per problem. The missing-file question takes no scripted answer.
    EXPECT_EQ (bench.prompts.getQuestions().size(), 3u);
    EXPECT_FALSE (workspace.isWarningEnabled (8));
    EXPECT_TRUE (workspace.isWarningEnabled (10));
    // Showing the problems empties the report.
    EXPECT_FALSE (TarvolinProblemReport::hasProblems());

    report();
    bench.prompts.answerNext (0, false);
    // Short tracks are now switched off, so only two questions follow: the missing file first,
    // then the long track. Each message ends in "\r\n".
    workspace.showCollectedProblems();

    ASSERT_EQ (bench.prompts.getQuestions().size(), 5u);
    EXPECT_EQ (bench.prompts.getQuestions()[3].question.message, "/takes/gone.wav\r\n");
    EXPECT_EQ (bench.prompts.getQuestions()[4].question.message, "/takes/long.wav (700.0secs)\r\n");
    EXPECT_FALSE (TarvolinProblemReport::hasProblems()) << "switched-off entries are dropped unseen";
}

TEST_F (TarvolinWorkspaceTest, FoldersFallBackToTheDocumentsFolder)
{
    auto& workspace = bench.makeWorkspace();
    const auto documents = TarvolinWorkspace::getDocumentsFolder();
    const auto chosen = bench.temp.getChildFile ("chosen");
    chosen.createDirectory();

    using Getter = juce::File (TarvolinWorkspace::*)() const;
    using Setter = void (TarvolinWorkspace::*) (const juce::File&);

    struct Folder { const char* key; Getter get; Setter set; };

    for (const auto& folder : { Folder { "LastViewedFolder", &TarvolinWorkspace::getLastViewedFolder, &TarvolinWorkspace::setLastViewedFolder },
                                Folder { "LastViewedImportFolder", &TarvolinWorkspace::getLastViewedImportFolder, &TarvolinWorkspace::setLastViewedImportFolder },
                                Folder { "LastExportFolder", &TarvolinWorkspace::getLastExportFolder, &TarvolinWorkspace::setLastExportFolder } })
    {
        SCOPED_TRACE (folder.key);
        EXPECT_EQ ((workspace.*folder.get)(), documents);

        (workspace.*folder.set) (chosen);
        // The setter writes the path into the properties file at once, under the folder's key.
        EXPECT_EQ (workspace.getPropertiesFile().getValue (folder.key), chosen.getFullPathName());
        EXPECT_EQ ((workspace.*folder.get)(), chosen);

        // A Windows path, a folder that does not exist and a relative path all fall back to the
        // documents folder.
        for (auto stored : { juce::String ("C:\\Music"), bench.temp.getChildFile ("gone").getFullPathName(), juce::String ("relative") })
        {
            workspace.getPropertiesFile().setValue (folder.key, stored);
            EXPECT_EQ ((workspace.*folder.get)(), documents) << stored;
        }
    }

    // The export folders: the folder of the first track's source file.
    EXPECT_EQ (workspace.getDefaultExportFolder(), documents);
    // With no groups at all, index 0 still answers with the documents folder.
    EXPECT_EQ (workspace.getGroupSourceFolder (0), documents);

    const auto sources = bench.temp.getChildFile ("sources");
    sources.createDirectory();
    auto* group = workspace.newGroup (true, true);
    group->insertTrack (StorageTestFiles::makeTrack (sources.getChildFile ("Kick.wav").getFullPathName(), 1000, false, 0),
                        DrumType::kick, 1);
    workspace.newGroup (true, true)->insertTrack (StorageTestFiles::makeTrack ("C:\\takes\\Kick.wav", 1000, false, 0),
                                                  DrumType::kick, 1);
    group->removeTrack (0);

    // The removed Kick still gives its folder, because removal only marks the track.
    EXPECT_EQ (workspace.getGroupSourceFolder (0), sources) << "removed tracks count";
    EXPECT_EQ (workspace.getGroupSourceFolder (1), documents) << "a Windows path";
    // There is no group at index 2.
    EXPECT_EQ (workspace.getGroupSourceFolder (2), documents);
    EXPECT_EQ (workspace.getDefaultExportFolder(), documents);
    workspace.setCurrentGroup (0);
    // The default export folder follows the current group: once group 0 is current, it is that
    // group's source folder.
    EXPECT_EQ (workspace.getDefaultExportFolder(), sources);
}

}
