/*
 * Tests the two save jobs of a group. SaveTrackThread rewrites the trailer of the group's own
 * storage file. SaveAsTrackThread copies that file onto a chosen one and moves the group there.
 * The fixture builds a never-saved group with two written tracks and unsaved knob changes. It
 * checks a saved file by loading it read-only and reading the last frame of the second track. The
 * tests cover successful saves, failures and stops at each step of a save as (which must leave the
 * group and every file as they were), the copy loop on its own, and the shared lock that keeps two
 * saves from running at once.
 */
#include "engine/files/TarvolinProblemReport.h"
#include "engine/model/Group.h"
#include "engine/storage/TarvolinFormatReader.h"
#include "support/FileSizeLimit.h"
#include "support/StorageTestFiles.h"
#include "support/TemporaryFolder.h"
#include "workspace/GroupSaveLock.h"
#include "workspace/SaveAsTrackThread.h"
#include "workspace/SaveTrackThread.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
using namespace StorageTestFiles;

struct GroupSavingJobsTest : testing::Test
{
    /** A new group, in its random working file, with two written tracks. */
    std::unique_ptr<Group> makeWrittenGroup (juce::int64 firstLength = 20000)
    {
        // An empty file name puts the group's storage in a working file inside workFolder.
        auto group = std::make_unique<Group> ("", thread, nullptr, nullptr, workFolder);
        group->insertTrack (makeTrack ("/drums/kick.wav", firstLength, false, 0), DrumType::kick, 1);
        group->insertTrack (makeTrack ("/drums/snare.wav", 17000, true, 1), DrumType::snare, 1);
        const auto& path = group->getStoragePath();

        for (int i = 0; i < 2; ++i)
        {
            EXPECT_TRUE (group->writeTrackSamples (path, i, i, 0, group->getTrack (i)->getLength()));
            EXPECT_TRUE (group->writeTrackOverviews (path, i, i));
            group->getTrack (i)->freeLayerBuffers();
        }

        EXPECT_TRUE (group->writeStorageTrailer (path));
        group->setAnalysed (true);
        group->updatePlaybackTrack (1);
        // expectFileHoldsGroup looks for exactly these knob values on track 1.
        group->setSelectedTrackKnobs (3.5f, 0.75f, false);   // modified: not yet in the file
        return group;
    }

    /** The names of everything in a folder. */
    static juce::StringArray listFolder (const juce::File& folder)
    {
        juce::StringArray names;

        // Hidden files too: the copy is made under a hidden temporary name.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        // Sorted so that comparisons do not depend on the directory listing order.
        names.sort (false);
        return names;
    }

    /** The group as its file holds it, checked against the saved group. */
    void expectFileHoldsGroup (const juce::File& file, const Group& group)
    {
        // The file is loaded read-only with no work folder, so the check reads only what the file
        // holds.
        Group loaded (file.getFullPathName(), thread, nullptr, nullptr, {}, Group::Access::readOnly);
        ASSERT_TRUE (loaded.isLoadedOk());
        ASSERT_EQ (loaded.getNumTracks(), group.getNumTracks());
        EXPECT_EQ (loaded.getName(), group.getName());
        EXPECT_EQ (loaded.isAnalysed(), group.isAnalysed());
        EXPECT_EQ (loaded.getTrack (1)->getKnobValues(), (KnobValues { 3.5f, 0.75f, false }));

        TarvolinFormatReader reader (file.createInputStream().release());
        reader.setCurrentTrack (1);
        std::array<float, 7> frame {};
        std::array<float*, 7> pointers {};

        // One float per channel: the read below fetches one frame at sample 16999, the last of the
        // 17000-sample snare.
        for (size_t c = 0; c < 7; ++c)
            pointers[c] = &frame[c];

        ASSERT_TRUE (reader.readFloatSamples (pointers.data(), 7, 0, 16999, 1));
        // Channel 2 is a layer and channel 6 holds the unprocessed samples. Both must match the
        // sampleValue pattern the track was written with.
        EXPECT_EQ (frame[2], sampleValue (1, 2, 16999));
        EXPECT_EQ (frame[6], sampleValue (1, unprocessedChannel, 16999));
    }

    // temp is declared first, so the work and chosen paths can be made from it. The chosen folder
    // is created only by the tests that need it.
    TemporaryFolder temp;
    juce::File workFolder = temp.getChildFile ("work");
    juce::File chosenFolder = temp.getChildFile ("chosen");
    juce::TimeSliceThread thread { "read-ahead test" };
};

//==============================================================================
TEST_F (GroupSavingJobsTest, SaveInPlaceRewritesTheTrailer)
{
    auto group = makeWrittenGroup();
    const juce::File file (group->getStoragePath());
    // The knob change in makeWrittenGroup is what leaves the group modified.
    ASSERT_TRUE (group->isModified());

    SaveTrackThread job (*group);
    EXPECT_EQ (job.getTitle(), "Saving Track " + file.getFullPathName());
    EXPECT_EQ (job.run ({}), JobOutcome::completed);
    EXPECT_FALSE (group->isModified());
    EXPECT_TRUE (group->hasStorageFile());
    EXPECT_EQ (group->getStoragePath(), file.getFullPathName());
    EXPECT_TRUE (group->isNeverSaved()) << "in place, the working file stays a working file";
    expectFileHoldsGroup (file, *group);
}

TEST_F (GroupSavingJobsTest, ASaveInPlaceThatCannotCompleteLeavesTheFileAsItWas)
{
    auto group = makeWrittenGroup();
    const juce::File file (group->getStoragePath());
    // The file's bytes are kept so they can be compared after the failed save.
    const auto before = load (file);

    // A longer name makes the new trailer longer than the old one, and the
    // disk has room for the old one only.
    group->setName ("A much longer name than the group had when it was last written");

    {
        // The limit equals the present file size, so the longer trailer cannot be written. The
        // file must come through byte for byte, and the group must still be modified.
        FileSizeLimit limit ((long long) before.getSize());
        SaveTrackThread job (*group);
        EXPECT_EQ (job.run ({}), JobOutcome::failed);
        EXPECT_TRUE (job.getFailureMessage().contains (file.getFullPathName()));
    }

    EXPECT_EQ (load (file), before);
    EXPECT_TRUE (group->isModified());
}

TEST_F (GroupSavingJobsTest, SaveAsOfANeverSavedGroupMovesItOntoTheChosenFile)
{
    auto group = makeWrittenGroup();
    const juce::File workingFile (group->getStoragePath());
    ASSERT_TRUE (group->isNeverSaved());
    chosenFolder.createDirectory();
    const auto target = chosenFolder.getChildFile ("Session.vrk");
    // An older file already takes the chosen name and gets replaced.
    ASSERT_TRUE (target.replaceWithText ("an older file of that name"));
    std::vector<double> progress;

    SaveAsTrackThread job (*group, workingFile, target);
    EXPECT_EQ (job.getTitle(), "Saving Track " + target.getFullPathName());
    // The JobControl holds a progress callback and no stop test. The last progress value reported
    // must be 1.0.
    EXPECT_EQ (job.run ({ [&] (double p) { progress.push_back (p); }, {} }), JobOutcome::completed);
    EXPECT_EQ (progress.back(), 1.0);

    EXPECT_FALSE (workingFile.exists()) << "the random working file is gone";
    EXPECT_EQ (group->getStoragePath(), target.getFullPathName());
    EXPECT_EQ (group->getFileName(), target.getFullPathName());
    EXPECT_EQ (group->getSavedFolder(), chosenFolder.getFullPathName());
    EXPECT_FALSE (group->isNeverSaved());
    EXPECT_FALSE (group->isModified());
    EXPECT_TRUE (group->hasStorageFile());
    EXPECT_EQ (listFolder (chosenFolder), juce::StringArray ("Session.vrk")) << "no temporary copy left";

    TarvolinFormatReader reader (target.createInputStream().release());
    EXPECT_TRUE (reader.isValid());
    expectFileHoldsGroup (target, *group);

    // The group now works on the chosen file, and keeps it when it goes.
    const auto regionEnd = group->getTrackRegionOffset (1, true);
    EXPECT_GT (load (target).getSize(), (size_t) regionEnd);
    group.reset();
    EXPECT_TRUE (target.existsAsFile());
}

TEST_F (GroupSavingJobsTest, SaveAsOfASavedGroupKeepsItsOldFile)
{
    auto group = makeWrittenGroup();
    chosenFolder.createDirectory();
    const auto first = chosenFolder.getChildFile ("First.vrk");
    const auto second = chosenFolder.getChildFile ("Second.vrk");

    // The second save as starts from First.vrk. First stays, and both files hold the group.
    SaveAsTrackThread toFirst (*group, juce::File (group->getStoragePath()), first);
    ASSERT_EQ (toFirst.run ({}), JobOutcome::completed);
    SaveAsTrackThread toSecond (*group, first, second);
    ASSERT_EQ (toSecond.run ({}), JobOutcome::completed);

    EXPECT_TRUE (first.existsAsFile());
    EXPECT_EQ (group->getStoragePath(), second.getFullPathName());
    expectFileHoldsGroup (first, *group);
    expectFileHoldsGroup (second, *group);
}

TEST_F (GroupSavingJobsTest, SaveAsOntoItsOwnFileCopiesNothing)
{
    auto group = makeWrittenGroup();
    const juce::File workingFile (group->getStoragePath());
    const auto regions = load (workingFile);

    // When the source and the target are the same file, nothing is copied. The folder still holds
    // only the working file, and the group stops being never-saved.
    SaveAsTrackThread job (*group, workingFile, workingFile);
    EXPECT_EQ (job.run ({}), JobOutcome::completed);

    EXPECT_TRUE (workingFile.existsAsFile());
    EXPECT_FALSE (group->isNeverSaved());
    EXPECT_FALSE (group->isModified());
    EXPECT_EQ (group->getFileName(), workingFile.getFullPathName());
    EXPECT_EQ (listFolder (workFolder), juce::StringArray (workingFile.getFileName()));

    // The regions stayed where they were; only the trailer is new.
    const auto regionEnd = (size_t) group->getTrackRegionOffset (1, true);
    // The first regionEnd bytes must match the bytes from before the save.
    EXPECT_EQ (memcmp (load (workingFile).getData(), regions.getData(), regionEnd), 0);
    expectFileHoldsGroup (workingFile, *group);
}

TEST_F (GroupSavingJobsTest, AFailedOrCancelledSaveAsLeavesTheGroupAndItsFilesIntact)
{
    struct Case
    {
        const char* name;
        bool targetFolderExists = true;
        bool targetExists = false;
        long long fileSizeLimit = 0;     // 0: none; -1: the working file's size
        int stopAtCall = 0;              // 0: never; else the n-th question whether to stop
    };

    // With copy blocks of 2 MiB, the 3 MiB limit lets the first block through and stops the
    // second. A limit of -1 fits the copy but not the longer trailer. The stopAtCall values 1 to 5
    // stop at each point named in the cases.
    const Case cases[] = {
        { "the target's folder does not exist", false },
        { "the disk fills up during the copy", true, true, 3 * 1024 * 1024 },
        { "the disk fills up in the trailer", true, false, -1 },
        { "cancelled before the copy", true, true, 0, 1 },
        { "cancelled after the first block", true, false, 0, 2 },
        { "cancelled after the last block", true, true, 0, 3 },
        { "cancelled before the trailer", true, false, 0, 4 },
        { "cancelled before the copy takes the target's place", true, true, 0, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from empty folders.
        workFolder.deleteRecursively();
        chosenFolder.deleteRecursively();

        // Large enough for two blocks of the copy.
        auto group = makeWrittenGroup (600000);
        const juce::File workingFile (group->getStoragePath());
        const auto workingBytes = load (workingFile);
        const auto target = chosenFolder.getChildFile ("Session.vrk");

        if (c.targetFolderExists)
            chosenFolder.createDirectory();

        if (c.targetExists)
        {
            ASSERT_TRUE (target.replaceWithText ("an older file of that name"));
        }

        // The target and the folder are recorded so they can be checked after the save.
        const auto targetBefore = target.existsAsFile() ? load (target).toString() : "<none>";
        const auto folderBefore = listFolder (chosenFolder);

        // The copy fits; its new trailer, with the longer name, does not.
        if (c.fileSizeLimit < 0)
            group->setName ("A much longer name than the group had when it was last written");

        int calls = 0;
        // calls counts the job's questions, and the stop test answers yes exactly at the
        // stopAtCall-th one. With 0 it never does.
        const JobControl control { {}, [&] { return ++calls == c.stopAtCall; } };
        const auto expected = c.stopAtCall > 0 ? JobOutcome::cancelled : JobOutcome::failed;

        {
            // The limit is scoped to this block, so it is lifted before the checks and before the
            // reload.
            std::optional<FileSizeLimit> limit;

            if (c.fileSizeLimit != 0)
                limit.emplace (c.fileSizeLimit > 0 ? c.fileSizeLimit : (long long) workingBytes.getSize());

            SaveAsTrackThread job (*group, workingFile, target);
            EXPECT_EQ (job.run (control), expected);
            // A failure must come with a message, and a cancel must leave the message empty.
            EXPECT_EQ (job.getFailureMessage().isEmpty(), expected == JobOutcome::cancelled);
        }

        // In every case the group is back where it started: never saved, modified, with no file
        // name, and on the same working file.
        EXPECT_EQ (group->getStoragePath(), workingFile.getFullPathName());
        EXPECT_TRUE (group->isNeverSaved());
        EXPECT_TRUE (group->isModified());
        EXPECT_TRUE (group->getFileName().isEmpty());
        EXPECT_EQ (load (workingFile), workingBytes);
        EXPECT_EQ (target.existsAsFile() ? load (target).toString() : "<none>", targetBefore);
        EXPECT_EQ (listFolder (chosenFolder), folderBefore) << "no partial copy left behind";

        // The group still works on a whole file.
        Group loaded (workingFile.getFullPathName(), thread, nullptr, nullptr, {}, Group::Access::readOnly);
        EXPECT_EQ (loaded.getNumTracks(), 2);
    }
}

TEST_F (GroupSavingJobsTest, TheCopyEndsWhenTheSourceGivesNoMoreBytes)
{
    // A stream that claims more bytes than it gives, as a file that shrinks
    // while it is copied.
    struct ShrinkingStream : juce::MemoryInputStream
    {
        using juce::MemoryInputStream::MemoryInputStream;
        // Claims 12345 bytes more than the stream holds.
        juce::int64 getTotalLength() override   { return juce::MemoryInputStream::getTotalLength() + 12345; }
    };

    // 5 MiB plus 17 bytes gives three 2 MiB blocks, the last one partial, hence three progress
    // reports.
    juce::MemoryBlock data (5 * 1024 * 1024 + 17);

    for (size_t i = 0; i < data.getSize(); ++i)
        data[i] = (char) (i * 7);

    {
        juce::MemoryInputStream input (data, false);
        juce::MemoryOutputStream output;
        std::vector<double> progress;

        EXPECT_EQ (SaveAsTrackThread::copyStream (input, output, input.getTotalLength(),
                                                  { [&] (double p) { progress.push_back (p); }, {} }),
                   JobOutcome::completed);
        EXPECT_EQ (output.getMemoryBlock(), data);
        EXPECT_EQ (progress.size(), 3u) << "blocks of 2 MiB";
        EXPECT_EQ (progress.back(), 1.0);
    }

    ShrinkingStream input (data, false);
    juce::MemoryOutputStream output;
    // Once the real bytes run out, the copy stops with all of them written and reports failure.
    EXPECT_EQ (SaveAsTrackThread::copyStream (input, output, input.getTotalLength(), {}), JobOutcome::failed);
    EXPECT_EQ (output.getDataSize(), data.getSize());
}

TEST_F (GroupSavingJobsTest, TwoSavesNeverOverlap)
{
    auto group = makeWrittenGroup();
    chosenFolder.createDirectory();
    SaveTrackThread inPlace (*group);
    SaveAsTrackThread asNew (*group, juce::File (group->getStoragePath()), chosenFolder.getChildFile ("S.vrk"));

    // Each save runs in turn on its own thread: first in place, then save as onto S.vrk.
    std::function<JobOutcome()> saves[] = { [&] { return inPlace.run ({}); }, [&] { return asNew.run ({}); } };

    for (auto& save : saves)
    {
        std::atomic<bool> finished { false };
        std::thread saver;

        {
            // While the test holds the group save lock, the save waits, and it is still unfinished
            // after 200 ms. Leaving this scope releases the lock and lets the save complete.
            const juce::ScopedLock another (getGroupSaveLock());
            saver = std::thread ([&] { save(); finished = true; });
            juce::Thread::sleep (200);
            EXPECT_FALSE (finished.load()) << "waits while another save holds the lock";
        }

        saver.join();
        EXPECT_TRUE (finished.load());
    }

    EXPECT_EQ (inPlace.getOutcome(), JobOutcome::completed);
    EXPECT_EQ (asNew.getOutcome(), JobOutcome::completed);
}
}
