/*
 * Exercises Group, the model that holds a list of drum tracks, through a gtest fixture that builds
 * groups in a temporary folder with a read-ahead thread and an optional thread pool. The tests
 * cover group naming and the working file's lifetime, display-order moves and removals,
 * previous/next navigation, sorting for analysis and its exact restore, and type queries. They
 * also cover saving and reloading the storage file, refusing damaged files, failed writes,
 * dropping refused tracks, and the overview job on a pool. The problem report is cleared around
 * each test, so entries from one test never reach another.
 */
#include "engine/files/TarvolinProblemReport.h"
#include "engine/model/Group.h"
#include "support/StorageTestFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
using namespace StorageTestFiles;

// Every Group a test creates is a local of the test body and is handed the fixture's thread and
// folder, so it is destroyed before either member goes.
struct GroupTest : testing::Test
{
    // The problem report is reached through static calls, so its contents are shared across
    // instances; emptying it on both sides keeps each test's comparisons to its own entries.
    void SetUp() override       { TarvolinProblemReport::clear(); }
    void TearDown() override    { TarvolinProblemReport::clear(); }

    std::unique_ptr<Group> makeNewGroup (juce::ThreadPool* pool = nullptr)
    {
        // An empty path asks for a new group rather than loading one. The storage folder is the
        // temporary folder, so working files land there and are removed with it.
        return std::make_unique<Group> ("", thread, nullptr, pool, temp.getFolder());
    }

    /** A new group with one imported track per type, tagged by its index. */
    std::unique_ptr<Group> makeGroup (const std::vector<DrumType>& types, juce::ThreadPool* pool = nullptr)
    {
        auto group = makeNewGroup (pool);

        // Track i gets path /t<i>.wav, 16384 samples, no processing and tag i. The list index
        // therefore equals the position in types, and sample and overview values trace back to
        // that index.
        for (size_t i = 0; i < types.size(); ++i)
            group->insertTrack (makeTrack ("/t" + juce::String ((int) i) + ".wav", 16384, false, (int) i), types[i], 1);

        return group;
    }

    /** The active track indexes in display order. */
    static std::vector<int> shownOrder (const Group& group)
    {
        std::vector<int> shown;

        // The loop stops at the first negative result, so it relies on getTrackAtOrderPosition
        // returning a negative index past the last shown position; removed tracks are skipped and
        // never appear here.
        for (int position = 0; group.getTrackAtOrderPosition (position) >= 0; ++position)
            shown.push_back (group.getTrackAtOrderPosition (position));

        return shown;
    }

    static void writeWholeGroup (Group& group)
    {
        // Each track goes into the file slot with its own index, with samples over its whole
        // length and then its overview. The trailer comes last, after every region is in place.
        for (int i = 0; i < group.getNumTracks(); ++i)
        {
            ASSERT_TRUE (group.writeTrackSamples (group.getStoragePath(), i, i, 0, group.getTrack (i)->getLength()));
            ASSERT_TRUE (group.writeTrackOverviews (group.getStoragePath(), i, i));
        }

        ASSERT_TRUE (group.writeStorageTrailer (group.getStoragePath()));
    }

    // Declared before thread, so on teardown the read-ahead thread goes first and the folder after
    // it.
    TemporaryFolder temp;
    juce::TimeSliceThread thread { "read-ahead test" };
};

//==============================================================================
TEST_F (GroupTest, NewGroupsAreNumberedAndWorkOnARandomFile)
{
    // Two groups made one after the other take consecutive numbers from a shared counter. The
    // first number is read rather than assumed, since earlier tests also advance the counter.
    auto first = makeNewGroup();
    auto second = makeNewGroup();

    ASSERT_TRUE (first->getName().startsWith ("Group-"));
    const auto number = first->getName().fromFirstOccurrenceOf ("-", false, false).getIntValue();
    EXPECT_EQ (second->getName(), "Group-" + juce::String (number + 1));

    for (auto* group : { first.get(), second.get() })
    {
        const juce::File file (group->getStoragePath());
        EXPECT_EQ (file.getParentDirectory(), temp.getFolder());
        // The working file has a random 12-letter name drawn from a to y and sits directly in the
        // storage folder.
        EXPECT_EQ (file.getFileName().length(), 12);
        EXPECT_TRUE (file.getFileName().containsOnly ("abcdefghijklmnopqrstuvwxy"));
        EXPECT_FALSE (file.exists()) << "created by the first write";
        EXPECT_TRUE (group->isNeverSaved());
        EXPECT_TRUE (group->isLoadedOk());
        EXPECT_TRUE (group->needsAnalysis());
        EXPECT_FALSE (group->isModified());
        EXPECT_EQ (group->getSelectedTrackPeak(), 1.0f);
        // With no tracks there is no next track, so -1.
        EXPECT_EQ (group->getNextTrackIndex(), -1);
        EXPECT_EQ (group->getTotalLength(), 0);
    }

    EXPECT_NE (first->getStoragePath(), second->getStoragePath());

    // A working file goes with its never-saved group; a loaded group does not
    // advance the counter.
    ASSERT_TRUE (first->writeStorageTrailer (first->getStoragePath()));
    const juce::File workingFile (first->getStoragePath());
    {
        // Loading the working file read-only gives a saved group. It takes no new number, and
        // destroying it leaves the file in place.
        Group loaded (workingFile.getFullPathName(), thread, nullptr, nullptr, {}, Group::Access::readOnly);
        EXPECT_TRUE (loaded.isLoadedOk());
        EXPECT_FALSE (loaded.isNeverSaved());
    }
    EXPECT_TRUE (workingFile.existsAsFile());
    // Destroying the never-saved group deletes its working file.
    first.reset();
    EXPECT_FALSE (workingFile.exists());
    // first took number and second took number + 1; the loaded group took none, so the next new
    // group gets number + 2.
    EXPECT_EQ (makeNewGroup()->getName(), "Group-" + juce::String (number + 2));
}

TEST_F (GroupTest, OrderOperations)
{
    // Five tracks; the display order starts as 0 1 2 3 4.
    auto group = makeGroup ({ DrumType::kick, DrumType::snare, DrumType::hiHat, DrumType::overhead, DrumType::other });

    struct Step
    {
        const char* name;
        std::function<int (Group&)> operation;
        int expectedResult;
        std::vector<int> expectedDisplayOrder, expectedShown;
    };

    // Each step runs on the result of the one before. moveTrackInOrder takes a position to move
    // from and a shown position to insert before, and returns the new shown position. For example,
    // moving position 0 of 0 1 2 3 4 before position 3 takes track 0 out, leaving 1 2 3 4, and
    // puts it back ahead of track 3: 1 2 0 3 4, result 2. A target past the end clamps to the end;
    // an unknown source gives -1 and changes nothing.
    const Step steps[] = {
        { "move 0 before position 3", [] (Group& g) { return g.moveTrackInOrder (0, 3); }, 2, { 1, 2, 0, 3, 4 }, { 1, 2, 0, 3, 4 } },
        { "move the last to the top", [] (Group& g) { return g.moveTrackInOrder (4, 0); }, 0, { 4, 1, 2, 0, 3 }, { 4, 1, 2, 0, 3 } },
        { "move beyond the end",      [] (Group& g) { return g.moveTrackInOrder (1, 99); }, 4, { 4, 2, 0, 3, 1 }, { 4, 2, 0, 3, 1 } },
        { "move onto itself",         [] (Group& g) { return g.moveTrackInOrder (2, 2); }, 2, { 4, 2, 0, 3, 1 }, { 4, 2, 0, 3, 1 } },
        { "move from nowhere",        [] (Group& g) { return g.moveTrackInOrder (5, 0); }, -1, { 4, 2, 0, 3, 1 }, { 4, 2, 0, 3, 1 } },
        { "remove track 2",           [] (Group& g) { return (int) g.removeTrack (2); }, 1, { 4, 2, 0, 3, 1 }, { 4, 0, 3, 1 } },
        { "remove out of range",      [] (Group& g) { return (int) g.removeTrack (5); }, 0, { 4, 2, 0, 3, 1 }, { 4, 0, 3, 1 } },
        { "positions skip removed",   [] (Group& g) { return g.getTrackAtOrderPosition (1); }, 0, { 4, 2, 0, 3, 1 }, { 4, 0, 3, 1 } },
        { "removed has no position",  [] (Group& g) { return g.getOrderPosition (2); }, -1, { 4, 2, 0, 3, 1 }, { 4, 0, 3, 1 } },
        { "position of track 3",      [] (Group& g) { return g.getOrderPosition (3); }, 2, { 4, 2, 0, 3, 1 }, { 4, 0, 3, 1 } },
        { "move past a removed entry", [] (Group& g) { return g.moveTrackInOrder (0, 2); }, 1, { 2, 0, 4, 3, 1 }, { 0, 4, 3, 1 } },
        { "insert it again",          [] (Group& g) { g.insertTrack (*g.getTrack (2), DrumType::hiHat, 1); return g.getNumTracks(); }, 5, { 2, 0, 4, 3, 1 }, { 2, 0, 4, 3, 1 } },
        { "active tracks",            [] (Group& g) { return g.getNumActiveTracks(); }, 5, { 2, 0, 4, 3, 1 }, { 2, 0, 4, 3, 1 } },
    };

    // Removal keeps a track's display entry but hides it from shown positions. After removing
    // track 2 the display order stays 4 2 0 3 1 while shown is 4 0 3 1, so position 1 names track
    // 0 and track 3 sits at position 2. Moving shown position 0 (track 4) before shown position 2
    // (track 3) lands it at position 1, and the hidden 2 ends up leading the display order.
    // Inserting the removed track again brings it back at its entry without adding a track.
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        // SCOPED_TRACE tags each failure with the step name. Every step checks both the full
        // display order and the shown order.
        EXPECT_EQ (step.operation (*group), step.expectedResult);
        EXPECT_EQ (group->getDisplayOrder(), step.expectedDisplayOrder);
        EXPECT_EQ (shownOrder (*group), step.expectedShown);
    }
}

TEST_F (GroupTest, PreviousAndNextSkipRemovedTracks)
{
    auto group = makeGroup ({ DrumType::kick, DrumType::snare, DrumType::hiHat, DrumType::overhead, DrumType::other });
    // Moves work on positions: position 2 (track 2) goes to the top. Then position 4 (track 4)
    // goes before position 2. Then position 4, now track 3, goes before position 3.
    group->moveTrackInOrder (2, 0);    // 2 0 1 3 4
    group->moveTrackInOrder (4, 2);    // 2 0 4 1 3
    group->moveTrackInOrder (4, 3);    // 2 0 4 3 1
    ASSERT_EQ (group->getDisplayOrder(), (std::vector<int> { 2, 0, 4, 3, 1 }));

    // Back from the first entry: track 0, wherever it is shown.
    group->updatePlaybackTrack (2);
    EXPECT_EQ (group->getPreviousTrackIndex(), 0);

    // Tracks 0 and 1 leave the shown order but keep their display entries, so track 0 still sits
    // between 2 and 4.
    group->removeTrack (0);
    group->removeTrack (1);            // shown: 2 4 3

    struct Case { int selected, previous, next; };

    const Case cases[] = {
        { 2, 2, 4 },     // track 0 is removed: back from the first entry to the first track left
        { 4, 2, 3 },
        { 3, 4, 3 },     // the last shown stays last, past a removed entry
        { 0, 2, 4 },     // a removed selection steps from its entry
    };

    // updatePlaybackTrack selects each case's track. Previous and next are then read from its
    // display entry, stepping over removed entries; the last shown track, 3, has itself as next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.selected);
        group->updatePlaybackTrack (c.selected);
        EXPECT_EQ (group->getPreviousTrackIndex(), c.previous);
        EXPECT_EQ (group->getNextTrackIndex(), c.next);
    }

    // The last case selected the removed track 0, so the selected index reads -1 and no track is
    // returned.
    EXPECT_EQ (group->getSelectedTrackIndex(), -1) << "track 0 is removed";
    EXPECT_EQ (group->getSelectedTrack(), nullptr);
}

TEST_F (GroupTest, AnalysisOrderAndItsExactRestore)
{
    // Eight tracks in list order 0 to 7. The two moves give display order 7 0 1 3 4 2 5 6. Track 4
    // is then removed but stays in the list, and track 2, the overhead, is made the playing track.
    auto group = makeGroup ({ DrumType::snare, DrumType::kick, DrumType::overhead, DrumType::hiHat,
                              DrumType::other, DrumType::floorTom, DrumType::kick, DrumType::highTom });
    group->moveTrackInOrder (7, 0);
    group->moveTrackInOrder (3, 6);
    group->removeTrack (4);
    group->updatePlaybackTrack (2);

    // Tracks are recorded by address, because the sort changes list indexes while the Track
    // objects stay the same.
    std::vector<Track*> listBefore, shownBefore;

    for (int i = 0; i < group->getNumTracks(); ++i)
        listBefore.push_back (group->getTrack (i).get());

    for (auto index : shownOrder (*group))
        shownBefore.push_back (group->getTrack (index).get());

    const auto displayBefore = group->getDisplayOrder();
    // orderTracksForAnalysis sorts the whole list by drum type, the removed track included, from
    // kick to other. The two kicks come from list indexes 1 and 6 in that order. The call returns
    // where the playing track went: the overhead at index 2 moves to index 6.
    const auto playbackIndex = group->orderTracksForAnalysis();

    std::vector<DrumType> typesAfter;

    for (int i = 0; i < group->getNumTracks(); ++i)
        typesAfter.push_back (group->getTrackDrumType (i));

    EXPECT_EQ (typesAfter, (std::vector<DrumType> { DrumType::kick, DrumType::kick, DrumType::snare, DrumType::hiHat,
                                                    DrumType::highTom, DrumType::floorTom, DrumType::overhead, DrumType::other }));
    EXPECT_EQ (group->getTrack (0).get(), listBefore[1]) << "equal types keep their list order";
    EXPECT_EQ (group->getTrack (1).get(), listBefore[6]);
    EXPECT_EQ (group->getTrack (playbackIndex).get(), listBefore[2]);

    // The display order is rewritten to the new indexes, so the same Track objects are shown in
    // the same sequence.
    std::vector<Track*> shownAfter;

    for (auto index : shownOrder (*group))
        shownAfter.push_back (group->getTrack (index).get());

    EXPECT_EQ (shownAfter, shownBefore) << "what is shown does not change";

    // Restoring brings back the list order and the display order exactly, index for index.
    group->restoreOrderAfterFailedAnalysis();

    for (int i = 0; i < group->getNumTracks(); ++i)
        EXPECT_EQ (group->getTrack (i).get(), listBefore[(size_t) i]);

    EXPECT_EQ (group->getDisplayOrder(), displayBefore);
}

TEST_F (GroupTest, TypeTestsCountActiveTracks)
{
    struct Case
    {
        std::vector<DrumType> types;
        std::vector<int> removed;
        bool kick, snare, hiHat, toms, hiHatReference;
        int closeMics;
    };

    // In this table, closeMics counts each active kick, snare, hi-hat and tom track, duplicates
    // included, but not overhead or other. The hi-hat reference holds in the three cases with more
    // than one active track and fails in the two left with one. A removed track drops out of every
    // query.
    const Case cases[] = {
        { { DrumType::kick, DrumType::overhead }, {}, true, false, false, false, true, 1 },
        { { DrumType::kick, DrumType::overhead }, { 0 }, false, false, false, false, false, 0 },
        { { DrumType::hiHat, DrumType::lowTom, DrumType::other }, {}, false, false, true, true, true, 2 },
        { { DrumType::hiHat, DrumType::lowTom }, { 1 }, false, false, true, false, false, 1 },
        { { DrumType::snare, DrumType::snare, DrumType::overhead, DrumType::other }, {}, false, true, false, false, true, 2 },
    };

    for (const auto& c : cases)
    {
        // makeGroup imports the types in list order, so the removed indexes refer to positions in
        // types.
        auto group = makeGroup (c.types);

        for (auto index : c.removed)
            group->removeTrack (index);

        EXPECT_EQ (group->hasKickTrack(), c.kick);
        EXPECT_EQ (group->hasSnareTrack(), c.snare);
        EXPECT_EQ (group->hasHiHatTrack(), c.hiHat);
        EXPECT_EQ (group->hasTomTracks(), c.toms);
        EXPECT_EQ (group->hasHiHatReference(), c.hiHatReference);
        EXPECT_EQ (group->getNumCloseMicTracks(), c.closeMics);
        EXPECT_EQ (group->hasRemovedTracks(), ! c.removed.empty());
    }
}

//==============================================================================
TEST_F (GroupTest, ReloadKeepsRemovedTracksAndReportsRatesAndDepths)
{
    auto group = makeNewGroup();
    // Three tracks with different lengths, flags, rates and tags. Only the snare is processed,
    // runs at 48000 Hz and is set to 16 bits.
    auto kick = makeTrack ("/kick.wav", 17000, false, 0, 44100.0);
    auto snare = makeTrack ("/snare.wav", 16500, true, 1, 48000.0);
    auto oh = makeTrack ("/oh.wav", 16600, false, 2, 44100.0);
    snare->getRecord().bitsPerSample = 16;
    oh->getMetadata().set ("Take", "7");

    group->insertTrack (std::move (kick), DrumType::kick, 1);
    group->insertTrack (std::move (snare), DrumType::snare, 0);
    group->insertTrack (std::move (oh), DrumType::overhead, 1);
    group->setName ("Sitzung");
    // Position 2, the overhead, goes to the top. Then the snare at list index 1 is removed, yet
    // its region is still written and reloaded.
    group->moveTrackInOrder (2, 0);         // shown: oh, kick, snare
    group->removeTrack (1);
    // Playback and the knob values go to track 0, the kick, which the loaded group shows with 2.5,
    // 0.25 and true.
    group->updatePlaybackTrack (0);
    group->setSelectedTrackKnobs (2.5f, 0.25f, true);
    group->setAnalysed (true);
    writeWholeGroup (*group);
    EXPECT_FALSE (group->isModified());

    // Cleared so the comparisons below see only entries made while loading.
    TarvolinProblemReport::clear();
    Group loaded (group->getStoragePath(), thread, nullptr, nullptr, {}, Group::Access::readOnly);

    ASSERT_TRUE (loaded.isLoadedOk());
    EXPECT_EQ (loaded.getName(), "Sitzung");
    EXPECT_EQ (loaded.getNumTracks(), 3);
    EXPECT_EQ (loaded.getNumActiveTracks(), 2);
    EXPECT_TRUE (loaded.getTrack (1)->isRemoved());
    // The display order comes back as written, with the removed snare's entry at the end.
    EXPECT_EQ (loaded.getDisplayOrder(), (std::vector<int> { 2, 0, 1 }));
    EXPECT_EQ (loaded.getSelectedTrackIndex(), 2) << "the first track shown";
    EXPECT_EQ (loaded.getPlaybackTrackIndex(), 2);
    EXPECT_TRUE (loaded.isAnalysed());
    EXPECT_FALSE (loaded.needsAnalysis());
    EXPECT_FALSE (loaded.isModified());
    EXPECT_FALSE (loaded.isNeverSaved());
    EXPECT_TRUE (loaded.hasStorageFile());
    EXPECT_EQ (loaded.getTrackDrumType (1), DrumType::snare);
    EXPECT_EQ (loaded.getTrack (0)->getKnobValues(), (KnobValues { 2.5f, 0.25f, true }));
    // The metadata key set as Take is read back as take.
    EXPECT_EQ (loaded.getTrack (2)->getMetadata()["take"], "7");

    // Each track's unprocessed overview comes back with the values its tag produced, the removed
    // track included.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (loaded.isTrackImported (i));
        EXPECT_EQ (loaded.getTrack (i)->getOverview()[10], overviewValue (i, unprocessedChannel, 10));
    }

    // The removed, processed snare keeps its layer overviews and its processed overview.
    EXPECT_EQ (loaded.getTrack (1)->getLayerOverview (3)[5], overviewValue (1, 3, 5));
    EXPECT_NE (loaded.getTrack (1)->getProcessedOverview(), nullptr);

    // The snare's 48000 Hz differs from the first track's rate. The bit depths
    // are compared among the tracks loaded before the current one, so the
    // 16-bit snare shows when the third track comes in, under its depth.
    const auto path = group->getStoragePath();
    // Each report lists the path once, ending in CRLF; the bit-depth entry adds the current
    // track's depth in parentheses.
    EXPECT_EQ (TarvolinProblemReport::getFilesWithCode (TarvolinProblemReport::differentSampleRate), path + "\r\n");
    EXPECT_EQ (TarvolinProblemReport::getFilesWithCode (TarvolinProblemReport::differentBitDepths), path + " (24)\r\n");
}

TEST_F (GroupTest, AFailedLoadLeavesTheUsersFileAlone)
{
    const auto file = temp.getChildFile ("damaged.vrk");
    ASSERT_TRUE (file.replaceWithText ("not a storage file, but somebody's data nevertheless"));

    {
        // The path is given in double quotes, which the group strips before opening.
        Group group ("\"" + file.getFullPathName() + "\"", thread, nullptr);
        EXPECT_FALSE (group.isLoadedOk());
        EXPECT_EQ (group.getNumTracks(), 0);
        EXPECT_TRUE (group.getName().isEmpty());
        // A failed load is not a never-saved group, so destroying it does not delete the file as
        // it would a working file.
        EXPECT_FALSE (group.isNeverSaved());
        EXPECT_EQ (group.getStoragePath(), file.getFullPathName()) << "quotes removed";
    }

    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (GroupTest, AFileWithADamagedProcessedFlagIsRefusedAndLeftAsItWas)
{
    // A plain track before a processed one: whichever flag is damaged, the
    // regions it makes no longer fit the file, and a save computing the file's
    // end from them would cut the tracks after it away.
    auto group = makeNewGroup();
    group->insertTrack (makeTrack ("/kick.wav", 17000, false, 0), DrumType::kick, 1);
    group->insertTrack (makeTrack ("/snare.wav", 16500, true, 1), DrumType::snare, 1);
    writeWholeGroup (*group);
    // The valid file is read whole into bytes; each case then damages its own copy.
    const auto valid = load (juce::File (group->getStoragePath()));

    struct Case { const char* name; int track; std::uint8_t processed; };

    for (const auto& c : { Case { "plain flagged processed", 0, 1 }, Case { "processed flagged plain", 1, 0 },
                           Case { "processed flag of 188", 1, 188 } })
    {
        SCOPED_TRACE (c.name);
        auto bytes = valid;
        // recordStart locates the chosen track's record, and its processed flag byte is
        // overwritten: 1 on the plain kick, 0 on the processed snare, or 188, which is neither.
        put (bytes, recordStart (bytes, 2, c.track) + (juce::int64) TrackRecord::Offsets::processed, c.processed);
        const auto damaged = temp.getChildFile ("damaged.vrk");
        // Every case writes the same file name, replacing the previous case's copy.
        save (damaged, bytes);

        {
            Group loaded (damaged.getFullPathName(), thread, nullptr);
            EXPECT_FALSE (loaded.isLoadedOk());
            EXPECT_EQ (loaded.getNumTracks(), 0);
        }

        // After the refused group is destroyed, the file still holds exactly the damaged bytes.
        EXPECT_EQ (load (damaged), bytes) << "byte for byte as it was";
    }
}

TEST_F (GroupTest, WritesReportFailureAndKeepTheModifiedFlag)
{
    auto group = makeGroup ({ DrumType::kick, DrumType::snare });
    group->setModified (true);
    // The folder does not exist, so every write to this path fails.
    const auto unreachable = temp.getChildFile ("missing folder").getChildFile ("g.vrk").getFullPathName();

    EXPECT_FALSE (group->writeTrackSamples (unreachable, 0, 0, 0, 100));
    EXPECT_FALSE (group->writeTrackOverviews (unreachable, 1, 1));
    EXPECT_FALSE (group->writeStorageTrailer (unreachable));
    // /dev/full fails writes for lack of space, so a trailer written there fails as well.
    EXPECT_FALSE (group->writeStorageTrailer ("/dev/full"));
    // No failed write clears the modified flag.
    EXPECT_TRUE (group->isModified());

    // Indexes out of range write nothing.
    EXPECT_FALSE (group->writeTrackSamples (group->getStoragePath(), 2, 2, 0, 10));
    EXPECT_FALSE (group->writeTrackOverviews (group->getStoragePath(), 0, -1));
    EXPECT_EQ (group->getTrackRegionOffset (2, false), -1);
    EXPECT_EQ (group->getTrackOverviewOffset (-1), -1);
    // Both tracks are 16384-sample plain tracks, so track 1's region starts at 16384 * 4 + 65536 =
    // 131072, right after track 0's. Its overview offset is 2 * 131072 - 65536 = 196608, which is
    // 65536 before the end of a second region of the same size.
    EXPECT_EQ (group->getTrackRegionOffset (1, false), 16384 * 4 + 65536);
    EXPECT_EQ (group->getTrackOverviewOffset (1), 2 * (16384 * 4 + 65536) - 65536);

    // Once every region and the trailer are written, the modified flag is cleared.
    writeWholeGroup (*group);
    EXPECT_FALSE (group->isModified());
}

TEST_F (GroupTest, RemovingARefusedTrackFromTheMiddleKeepsTheFileWhole)
{
    // As the writing jobs leave it: the first track written, the second
    // refused (not imported, marked removed), the third written after it.
    auto group = makeNewGroup();
    const auto storage = group->getStoragePath();
    // b is the longest at 30000 samples; c, the only processed track, is shorter than a.
    group->insertTrack (makeTrack ("/a.wav", 17000, false, 0), DrumType::kick, 1);
    group->insertTrack (makeTrack ("/b.wav", 30000, false, 1), DrumType::snare, 1);
    group->insertTrack (makeTrack ("/c.wav", 16500, true, 2), DrumType::hiHat, 1);
    group->moveTrackInOrder (2, 0);                       // shown: c, a, b
    // b is not imported, so the first trailer lists a only.
    group->getTrack (1)->setImported (false);

    // Only a is written here, into slot 0, followed by the trailer.
    ASSERT_TRUE (group->writeTrackSamples (storage, 0, 0, 0, 17000));
    ASSERT_TRUE (group->writeTrackOverviews (storage, 0, 0));
    ASSERT_TRUE (group->writeStorageTrailer (storage));

    // b is then marked removed and c is written into slot 2 with a new trailer. The file lists a
    // and c, and c's region follows a's directly because b never got one.
    group->getTrack (1)->setRemoved (true);
    ASSERT_TRUE (group->writeTrackSamples (storage, 2, 2, 0, 16500));
    ASSERT_TRUE (group->writeTrackOverviews (storage, 2, 2));
    ASSERT_TRUE (group->writeStorageTrailer (storage));
    // Selection and playback go to c at list index 2.
    group->updatePlaybackTrack (2);
    group->setModified (true);

    // The file never listed the refused track: it opens as it is, and
    // taking the track out leaves it alone.
    const auto stored = StorageTestFiles::load (juce::File (storage));
    {
        TarvolinFormatReader reader (juce::File (storage).createInputStream().release());
        ASSERT_TRUE (reader.isValid());
        // In the file's own numbering c is 1, so the shown order c, a reads as 1 0.
        EXPECT_EQ (reader.getTrackNames(), juce::StringArray ({ "/a.wav", "/c.wav" }));
        EXPECT_EQ (reader.getDisplayOrder(), (std::vector<int> { 1, 0 }));
    }

    // removePendingTracks drops b from the list and renumbers c from 2 to 1, along with the
    // display order, selection and playback. It writes nothing to the file.
    EXPECT_EQ (group->removePendingTracks(), 1);
    EXPECT_EQ (StorageTestFiles::load (juce::File (storage)), stored);
    EXPECT_EQ (group->getNumTracks(), 2);
    EXPECT_EQ (group->getDisplayOrder(), (std::vector<int> { 1, 0 }));
    EXPECT_EQ (group->getSelectedTrackIndex(), 1);
    EXPECT_EQ (group->getPlaybackTrackIndex(), 1);
    EXPECT_EQ (group->getTrack (1)->getPath(), "/c.wav");
    EXPECT_TRUE (group->isModified()) << "nothing saved";

    // The next trailer lands after the last region, and every region is intact.
    ASSERT_TRUE (group->writeStorageTrailer (storage));
    // a's region is 17000 * 4 + 65536 = 133536 and c's is (16500 + 16384) * 28 = 920752. Their
    // sum, 1054288, is the expected value for track 1 and the place where the trailer goes.
    const auto regions = (17000 * 4 + 65536) + (16500 + 16384) * 28;
    EXPECT_EQ (group->getTrackRegionOffset (1, true), regions);

    TarvolinFormatReader reader (juce::File (storage).createInputStream().release());
    ASSERT_TRUE (reader.isValid());
    ASSERT_EQ (reader.getNumRecords(), 2);
    EXPECT_EQ (reader.getDisplayOrder(), (std::vector<int> { 1, 0 }));

    for (int index : { 0, 1 })
    {
        reader.setCurrentTrack (index);
        // Seven channel buffers of 16500 floats each, the length of the shorter track; only
        // channel 6 is compared.
        std::array<std::vector<float>, 7> channels;
        std::array<float*, 7> pointers {};

        for (size_t c = 0; c < 7; ++c)
            pointers[c] = (channels[c] = std::vector<float> (16500)).data();

        ASSERT_TRUE (reader.readFloatSamples (pointers.data(), 7, 0, 0, 16500));
        // File index 0 holds a, tagged 0, and index 1 holds c, tagged 2, because tags were fixed
        // at import.
        const auto tag = index == 0 ? 0 : 2;

        for (int i : { 0, 8000, 16499 })
            EXPECT_EQ (channels[6][(size_t) i], sampleValue (tag, unprocessedChannel, i)) << index << " " << i;
    }

    // Playback follows the renumbered tracks.
    EXPECT_EQ (group->getReadAheadBuffer().getTrack(), 1);
}

TEST_F (GroupTest, AGroupLeavesItsThreadPoolBeforeItGoes)
{
    // One worker thread: while the blocker job runs, any job added waits in the queue.
    juce::ThreadPool pool (1);
    juce::WaitableEvent releaseBlocker, blockerRunning;

    // The blocker signals once it runs, then holds the thread until released or until ten seconds
    // pass.
    pool.addJob ([&] { blockerRunning.signal(); releaseBlocker.wait (10000); });
    ASSERT_TRUE (blockerRunning.wait (5000));

    auto group = makeGroup ({ DrumType::snare }, &pool);
    group->getTrack (0)->setProcessedFlag (true);
    // queueOverviewJob adds nothing while the pool already holds a job, so the only job counted is
    // the blocker.
    group->queueOverviewJob();
    EXPECT_EQ (pool.getNumJobs(), 1) << "not queued while the pool holds a job";

    // Queued behind the blocker, then deleted: the pool must not run it.
    pool.addJob (&group->getOverviewJob(), false);
    // Passing false leaves the job owned by the group rather than deleted by the pool. It waits
    // behind the blocker, so two jobs are counted.
    EXPECT_EQ (pool.getNumJobs(), 2);
    // Destroying the group takes its waiting job off the pool, leaving only the blocker.
    group.reset();
    EXPECT_EQ (pool.getNumJobs(), 1);
    releaseBlocker.signal();

    // Queued on an idle pool and deleted at once, perhaps while it runs.
    for (int i = 0; i < 20; ++i)
    {
        // Each pass queues on the now idle pool and destroys the group at once. The job may be
        // waiting, running or done when the group goes, and destruction is expected to take it off
        // in each case.
        auto another = makeGroup ({ DrumType::snare }, &pool);
        another->getTrack (0)->setProcessedFlag (true);
        another->queueOverviewJob();
        another.reset();
    }

    // Every remaining job must finish or leave within five seconds.
    EXPECT_TRUE (pool.removeAllJobs (false, 5000));
}

TEST_F (GroupTest, TheOverviewJobRendersOnItsPoolAndTheMessageThreadTakesTheResultIn)
{
    juce::ThreadPool pool (1);
    auto group = makeNewGroup (&pool);
    group->insertTrack (makeTrack ("/snare.wav", 16384, true, 1), DrumType::snare, 1);
    auto& track = *group->getSelectedTrack();

    // Copies the processed overview, overviewSize floats, as the waveform would read it.
    const auto shown = [&] { return std::vector<float> (track.getProcessedOverview(), track.getProcessedOverview() + Track::overviewSize); };
    // Runs the message loop for up to 20 ms, so posted results reach the message thread.
    const auto deliverMessages = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); };
    const auto waitForPool = [&]
    {
        // Polls every 2 ms until the pool has no jobs, giving up after about 5000 ms.
        for (int waited = 0; pool.getNumJobs() > 0 && waited < 5000; waited += 2)
            juce::Thread::sleep (2);
    };

    // Knobs and A/B as fast as a hand moves them, each queueing the job as
    // the workspace does, while the waveform reads what is shown and the
    // message loop runs now and then.
    juce::Random random (3);
    double sum = 0.0;

    // In 3000 steps, about one in four toggles A/B and the rest set random knobs. Each step queues
    // the job and reads one random overview point while a render may be under way. The fixed seed
    // makes every run take the same steps.
    for (int i = 0; i < 3000; ++i)
    {
        if (random.nextInt (4) == 0)
            group->toggleABSetup();
        else
            group->setSelectedTrackKnobs (5.0f * random.nextFloat(), random.nextFloat(), false);

        group->queueOverviewJob();
        sum += (double) track.getProcessedOverview()[(size_t) random.nextInt (Track::overviewSize)];

        // Every 200 steps the message loop runs, taking finished results in between the changes.
        if (i % 200 == 0)
            deliverMessages();
    }

    // The sum stays finite, so every overview read during the renders held numbers.
    EXPECT_TRUE (std::isfinite (sum));
    waitForPool();
    // After the pool empties, pending results are delivered, so the next part starts with nothing
    // in flight.
    deliverMessages();

    // One job: the track keeps its overview until the message thread takes
    // the result in, then shows the render at its knobs and tells so.
    struct Broadcasts : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override     { ++count; }
        int count = 0;
    } broadcasts;

    group->addChangeListener (&broadcasts);
    // The knobs change before the job is queued, so the render uses 2.5 and 0.25.
    group->setSelectedTrackKnobs (2.5f, 0.25f, false);
    const auto before = shown();
    group->queueOverviewJob();
    waitForPool();
    // The pool has finished, but until messages run the track still shows the old overview.
    EXPECT_EQ (shown(), before);

    deliverMessages();
    std::vector<float> expected (Track::overviewSize), residual (Track::overviewSize);
    // The expected overview is rendered directly from the track's current knob values; residual
    // receives the call's second output, which is not checked.
    track.renderProcessedOverview (track.getKnobValues(), expected.data(), residual.data());
    EXPECT_EQ (shown(), expected);
    EXPECT_NE (shown(), before);
    // Exactly one change broadcast for the result taken in.
    EXPECT_EQ (broadcasts.count, 1);

    // Taken off the pool before a flow changes the group, a finished job's
    // result is in at once, and nothing comes in after it.
    group->setSelectedTrackKnobs (4.0f, 0.75f, false);
    group->queueOverviewJob();
    waitForPool();
    // Taking the finished job off the pool applies its result at once, without the message loop.
    group->takeOverviewJobOffPool();
    track.renderProcessedOverview (track.getKnobValues(), expected.data(), residual.data());
    EXPECT_EQ (shown(), expected);

    // These knobs are never rendered because no job is queued. The messages delivered next bring
    // no overview, and the count reaches 2: one broadcast per result taken in.
    group->setSelectedTrackKnobs (1.0f, 0.5f, false);
    deliverMessages();
    EXPECT_EQ (shown(), expected);
    EXPECT_EQ (broadcasts.count, 2);
    group->removeChangeListener (&broadcasts);
}
}
