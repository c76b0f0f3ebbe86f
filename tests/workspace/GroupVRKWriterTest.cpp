/*
 * Tests GroupVRKWriter, which reads one channel of a track's source audio file and writes it into
 * its group's storage file. Each test makes a group whose work folder is workFolder, writes source
 * files with TestAudioFiles, adds tracks through addTrack as the import does, and runs the writer
 * with a JobControl. The checks cover the outcome, the problem-report entries, that sample buffers
 * are freed, and the stored samples read back through readStored or a read-only reload. The cases
 * cover refusals and duration warnings, a stereo file split into two tracks, failures under a
 * file-size limit or a missing folder that leave the file as it was, and cancellation.
 * TarvolinProblemReport is global state and is cleared around each test.
 */
#include "engine/files/TarvolinProblemReport.h"
#include "engine/model/Group.h"
#include "engine/storage/TarvolinFormatReader.h"
#include "support/AudioFileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/StorageTestFiles.h"
#include "support/TemporaryFolder.h"
#include "support/TestAudioFiles.h"
#include "workspace/GroupVRKWriter.h"

#include <gtest/gtest.h>

namespace
{
using Code = TarvolinProblemReport::Code;

/** The samples of track index (the first channel), read back from a storage file. */
std::vector<float> readStored (const juce::File& file, int index)
{
    TarvolinFormatReader reader (file.createInputStream().release());

    // An invalid file or a missing record gives an empty vector, so a missing storage file
    // compares unequal to any expected samples.
    if (! reader.isValid() || index >= reader.getNumRecords())
        return {};

    reader.setCurrentTrack (index);
    std::vector<float> samples ((size_t) reader.getRecords()[(size_t) index].length);
    auto* destination = samples.data();
    // Only one destination pointer is passed, so only the first channel is read, whatever the
    // record holds.
    reader.readFloatSamples (&destination, 1, 0, 0, (int) samples.size());
    return samples;
}

struct GroupVRKWriterTest : testing::Test
{
    void SetUp() override       { TarvolinProblemReport::clear(); }
    void TearDown() override    { TarvolinProblemReport::clear(); }

    std::unique_ptr<Group> makeGroup()
    {
        return std::make_unique<Group> ("", thread, nullptr, nullptr, workFolder);
    }

    // Files default to mono and 16 bits. EXPECT_TRUE is used because gtest's ASSERT macros can
    // only be used in functions returning void.
    juce::File writeAudio (const juce::String& name, double rate, juce::int64 length, int channels = 1, int bits = 16)
    {
        const auto file = temp.getChildFile (name);
        TestAudioFiles::Recipe recipe;
        recipe.numChannels = channels;
        recipe.sampleRate = rate;
        recipe.length = length;
        recipe.bitsPerSample = bits;
        EXPECT_TRUE (TestAudioFiles::write (file, recipe));
        return file;
    }

    /** Makes a track of the file's channel and inserts it, as the import does. */
    static Track& addTrack (Group& group, const juce::File& file, int channel = 1)
    {
        // The channel is 1-based: the stereo test uses 1 for left and 2 for right.
        auto track = std::make_unique<Track> (file.getFullPathName(), channel);
        // The reference is taken before the move, and it stays valid afterwards because it refers
        // to the heap object the unique_ptr hands to the group.
        auto& added = *track;
        group.insertTrack (std::move (track), DrumType::other, 1);
        return added;
    }

    TemporaryFolder temp;
    juce::File workFolder = temp.getChildFile ("work");
    juce::TimeSliceThread thread { "read-ahead test" };
};

//==============================================================================
TEST_F (GroupVRKWriterTest, RefusalsAndProblemEntries)
{
    struct Case
    {
        const char* name;
        std::function<juce::File()> makeSource;
        JobOutcome expected;
        std::vector<std::pair<Code, juce::String>> entries = {};   // code, and the text after the path
        bool groupHoldsA44100Track = false;
        bool deleteSourceBeforeWrite = false;
        // A negative value skips the length check below.
        juce::int64 expectedLength = -1;    // -1: the source's own
    };

    // A file whose header claims more than its data holds: made by the
    // framework's writer, then its count or its data cut.
    auto writeDamaged = [&] (const juce::String& name, juce::int64 length, const std::function<void (juce::MemoryBlock&)>& damage)
    {
        // The file is first written whole at 44100 Hz, then damaged in memory and written back.
        const auto file = writeAudio (name, 44100, length);
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        damage (bytes);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    };

    // The durations are length / 44100: 16383 gives 0.3715, 1322600 gives 29.9909, and 1323000 is
    // exactly 30, which draws no warning. 26460700 gives 600.0159, yet the expected text is
    // 600.01, so the seconds are cut to two decimals rather than rounded.
    const Case cases[] = {
        { "missing", [&] { return writeAudio ("gone.wav", 44100, 40 * 44100); },
          JobOutcome::refused, { { Code::missingFile, "" } }, false, true },
        { "a folder", [&] { auto f = temp.getChildFile ("folder.wav"); f.createDirectory(); return f; },
          JobOutcome::refused },
        { "unreadable", [&] { auto f = temp.getChildFile ("text.wav"); f.replaceWithText ("no audio here"); return f; },
          JobOutcome::refused, { { Code::unreadableFile, "" } } },
        { "another rate than the group's", [&] { return writeAudio ("48k.wav", 48000, 40 * 48000); },
          JobOutcome::refused, { { Code::differentSampleRate, "" } }, true },
        { "an unsupported rate", [&] { return writeAudio ("32k.wav", 32000, 40 * 32000); },
          JobOutcome::refused },
        { "too short", [&] { return writeAudio ("short.wav", 44100, 16383); },
          // The duration is looked at first.
          JobOutcome::refused, { { Code::shortTracksWarning, " (0.37secs)" }, { Code::tooShortToAnalyse, "" } } },
        { "29.99 s", [&] { return writeAudio ("brief.wav", 44100, 1322600); },
          JobOutcome::completed, { { Code::shortTracksWarning, " (29.99secs)" } } },
        { "30.00 s", [&] { return writeAudio ("thirty.wav", 44100, 1323000); },
          JobOutcome::completed },
        { "600.01 s", [&] { return writeAudio ("long.wav", 44100, 26460700, 1, 8); },
          JobOutcome::completed, { { Code::longTracksWarning, " (600.01secs)" } } },

        // Files whose header says more than they hold are taken for what they
        // hold, with an entry; no buffer is allocated by the claim.
        { "a FLAC claiming 2^31 samples", [&] { return writeDamaged ("claims.flac", 40 * 44100, [] (auto& b) { AudioFileBytes::setFlacTotalSamples (b, std::uint64_t (1) << 31); }); },
          JobOutcome::completed, { { Code::shorterFile, "" } }, false, false, 40 * 44100 },
        { "a WAV cut in its data", [&] { return writeDamaged ("cut.wav", 80 * 44100, [] (auto& b) { b.setSize (b.getSize() - 40 * 44100 * 2); }); },
          JobOutcome::completed, { { Code::shorterFile, "" } }, false, false, 40 * 44100 },
        { "an AIFF whose frame no reader can hold", [&] {
              auto f = temp.getChildFile ("wide.aif");
              AudioFileBytes::write (f, AudioFileBytes::aiff ({ AudioFileBytes::aiffCommon (2, 10, 24000, 44100.0), AudioFileBytes::aiffSound (1, 6) }));
              return f; },
          JobOutcome::refused, { { Code::unreadableFile, "" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto group = makeGroup();

        // Without a track of its own the group takes the first file's rate, as the stereo test
        // shows with 48000 Hz, so this track is what makes 48 kHz a different rate.
        if (c.groupHoldsA44100Track)
            group->insertTrack (StorageTestFiles::makeTrack ("/first.wav", 16384, false, 0, 44100.0), DrumType::kick, 1);

        const auto source = c.makeSource();
        // The track is added while the file still exists, so the writer is the first to meet it
        // missing.
        auto& track = addTrack (*group, source);

        if (c.deleteSourceBeforeWrite)
            source.deleteFile();

        // Only what the writer itself reports.
        TarvolinProblemReport::clear();
        GroupVRKWriter writer (*group, track);
        EXPECT_EQ (writer.run ({}), c.expected);
        EXPECT_EQ (writer.getOutcome(), c.expected);
        // Refusals leave the failure message empty; the reasons go to the problem report only.
        EXPECT_TRUE (writer.getFailureMessage().isEmpty());

        EXPECT_EQ (TarvolinProblemReport::getNumProblems(), (int) c.entries.size());

        // Each entry is the source's full path, the case's suffix, then CRLF.
        for (const auto& [code, suffix] : c.entries)
            EXPECT_EQ (TarvolinProblemReport::getFilesWithCode (code), source.getFullPathName() + suffix + "\r\n");

        EXPECT_EQ (track.getNumAllocatedSamples(), 0) << "buffers are freed either way";
        const juce::File storage (group->getStoragePath());

        if (c.expected == JobOutcome::completed)
        {
            EXPECT_TRUE (track.isImported());
            EXPECT_EQ (readStored (storage, 0).size(), (size_t) track.getLength());

            if (c.expectedLength >= 0)
            {
                EXPECT_EQ (track.getLength(), c.expectedLength);
            }
        }
        else
        {
            EXPECT_FALSE (track.isImported());
            EXPECT_FALSE (storage.exists()) << "a refusal writes nothing";
        }

        // deleteRecursively removes a source that is either a file or the folder case's directory.
        source.deleteRecursively();
    }
}

TEST_F (GroupVRKWriterTest, AStereoFileBecomesTwoTracksLeftAndRight)
{
    const auto source = temp.getChildFile ("overheads.wav");
    TestAudioFiles::Recipe recipe;
    recipe.numChannels = 2;
    recipe.sampleRate = 48000;
    recipe.length = 40000;
    // The description is checked after reloading, on both tracks made from this file.
    recipe.metadata.set (juce::WavAudioFormat::bwavDescription, "Overheads, take 3");
    ASSERT_TRUE (TestAudioFiles::write (source, recipe));

    auto group = makeGroup();
    auto& left = addTrack (*group, source, 1);
    auto& right = addTrack (*group, source, 2);
    std::vector<double> progress;

    for (auto* track : { &left, &right })
    {
        GroupVRKWriter writer (*group, *track);
        progress.clear();
        ASSERT_EQ (writer.run ({ [&] (double p) { progress.push_back (p); }, {} }), JobOutcome::completed);
        EXPECT_TRUE (track->isImported());
        EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));
        EXPECT_EQ (progress.back(), 1.0);
    }

    const juce::File storage (group->getStoragePath());
    const auto expectedLeft = TestAudioFiles::readChannel (source, 0);
    const auto expectedRight = TestAudioFiles::readChannel (source, 1);
    ASSERT_NE (expectedLeft, expectedRight);
    EXPECT_EQ (readStored (storage, 0), expectedLeft);
    EXPECT_EQ (readStored (storage, 1), expectedRight);

    // The right track's region follows the left's, which takes 40000 × 4 + 65536 = 225536 bytes.
    EXPECT_EQ (right.getRecord().sampleOffset, (std::uint64_t) (40000 * 4 + 65536));
    EXPECT_EQ (right.getPeak(), std::abs (*std::min_element (expectedRight.begin(), expectedRight.end())));
    EXPECT_FALSE (group->isModified()) << "the trailer holds everything";
    EXPECT_TRUE (group->needsAnalysis());

    // The read-only reload shows that the rate, source channels, lengths, metadata and overviews
    // all reach the file.
    Group loaded (storage.getFullPathName(), thread, nullptr, nullptr, {}, Group::Access::readOnly);
    ASSERT_TRUE (loaded.isLoadedOk());
    ASSERT_EQ (loaded.getNumTracks(), 2);
    EXPECT_EQ (loaded.getSampleRate(), 48000.0);

    for (int i = 0; i < 2; ++i)
    {
        auto stored = loaded.getTrack (i);
        EXPECT_EQ (stored->getSourceChannel(), i + 1);
        EXPECT_EQ (stored->getLength(), 40000);
        EXPECT_EQ (stored->getMetadata()[juce::WavAudioFormat::bwavDescription], "Overheads, take 3");
        EXPECT_EQ (stored->getOverview()[100], (i == 0 ? left : right).getOverview()[100]);
    }
}

TEST_F (GroupVRKWriterTest, AFailedWriteLeavesTheFileAsItWasAndTheTrackNotImported)
{
    constexpr juce::int64 newLength = 100000;
    // 100000 × 4 + 65536 = 465536 bytes for the new track's region.
    constexpr juce::int64 newRegion = newLength * 4 + 65536;

    struct Case
    {
        const char* name;
        bool firstTrackWritten;
        std::function<long long (juce::int64 regionStart)> fileSizeLimit;   // null: none
        bool removeWorkFolder = false;
    };

    // With a 50000-sample first track, the new region starts at 50000 × 4 + 65536 = 265536. The
    // trailer limit is therefore 265536 + 465536 + 10 = 731082 bytes, so the samples fit and the
    // trailer does not.
    const Case cases[] = {
        { "disk full in the first track's samples", false, [] (juce::int64) { return 1000LL; } },
        { "disk full in the samples", true, [] (juce::int64 start) { return (long long) start + 1000; } },
        { "disk full in the trailer", true, [] (juce::int64 start) { return (long long) (start + newRegion + 10); } },
        { "the folder is gone", false, {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts without a work folder, so no storage file is carried over from the
        // previous case.
        workFolder.deleteRecursively();
        auto group = makeGroup();
        const juce::File storage (group->getStoragePath());

        if (c.firstTrackWritten)
        {
            GroupVRKWriter first (*group, addTrack (*group, writeAudio ("first.wav", 44100, 50000)));
            ASSERT_EQ (first.run ({}), JobOutcome::completed);
        }

        const auto bytesBefore = storage.existsAsFile() ? StorageTestFiles::load (storage) : juce::MemoryBlock();
        auto& track = addTrack (*group, writeAudio ("second.wav", 44100, newLength));
        // The region start is read before the write, because the size limits are placed relative
        // to it.
        const auto regionStart = group->getTrackRegionOffset (group->getNumTracks() - 1, false);
        // Marking the group modified lets the check below show that a failed write does not clear
        // the flag.
        group->setModified (true);
        TarvolinProblemReport::clear();

        // The folder is removed after the track is added, so only the write itself meets the
        // missing folder.
        if (c.removeWorkFolder)
            workFolder.deleteRecursively();

        {
            std::optional<FileSizeLimit> limit;

            if (c.fileSizeLimit != nullptr)
                limit.emplace (c.fileSizeLimit (regionStart));

            GroupVRKWriter writer (*group, track);
            EXPECT_EQ (writer.run ({}), JobOutcome::failed);
            EXPECT_TRUE (writer.getFailureMessage().contains (storage.getFullPathName()));
        }

        EXPECT_FALSE (track.isImported());
        EXPECT_EQ (track.getNumAllocatedSamples(), 0);
        EXPECT_TRUE (group->isModified()) << "nothing was saved";
        EXPECT_EQ (TarvolinProblemReport::getNumProblems(), 1) << "the source is fine, only short";
        // 100000 / 44100 = 2.2676, which is cut to 2.26.
        EXPECT_EQ (TarvolinProblemReport::getFilesWithCode (Code::shortTracksWarning), track.getPath() + " (2.26secs)\r\n");

        if (! c.firstTrackWritten)
        {
            // Without a first track the failed write must not even create the file.
            EXPECT_FALSE (storage.exists());
            continue;
        }

        EXPECT_EQ (StorageTestFiles::load (storage), bytesBefore);

        // The group and its file are still in step: the same write now succeeds.
        GroupVRKWriter again (*group, track);
        ASSERT_EQ (again.run ({}), JobOutcome::completed);
        EXPECT_EQ (readStored (storage, 1), TestAudioFiles::readChannel (temp.getChildFile ("second.wav")));
        // The first track's 50000 samples survive both the failed write and the retry.
        EXPECT_EQ (readStored (storage, 0).size(), 50000u);
    }
}

TEST_F (GroupVRKWriterTest, CancelIsHonouredAndUndone)
{
    auto group = makeGroup();
    const juce::File storage (group->getStoragePath());
    GroupVRKWriter first (*group, addTrack (*group, writeAudio ("first.wav", 44100, 50000)));
    ASSERT_EQ (first.run ({}), JobOutcome::completed);
    const auto bytesBefore = StorageTestFiles::load (storage);

    struct Case
    {
        const char* name;
        double stopAfterProgress;
    };

    // Progress runs to 0.5 while reading and on to 1 while writing.
    for (const auto& c : { Case { "while reading", 0.0 }, Case { "while writing", 0.5 } })
    {
        SCOPED_TRACE (c.name);
        // Each case uses its own 80000-sample file, 1.814 s, which is cut to the 1.81 expected
        // below.
        auto& track = addTrack (*group, writeAudio (juce::String (c.name) + ".wav", 44100, 80000));
        double progress = 0.0;
        GroupVRKWriter writer (*group, track);
        TarvolinProblemReport::clear();

        // The cancel predicate turns true once progress passes the case's threshold, stopping the
        // reading phase at its first report and the writing phase past 0.5.
        EXPECT_EQ (writer.run ({ [&] (double p) { progress = p; }, [&] { return progress > c.stopAfterProgress; } }),
                   JobOutcome::cancelled);
        EXPECT_FALSE (track.isImported());
        EXPECT_EQ (StorageTestFiles::load (storage), bytesBefore);
        EXPECT_EQ (TarvolinProblemReport::getNumProblems(), 1) << "a cancel is no problem of the file";
        EXPECT_EQ (TarvolinProblemReport::getFilesWithCode (Code::shortTracksWarning), track.getPath() + " (1.81secs)\r\n");

        // As the workspace does with tracks whose write did not complete.
        track.setRemoved (true);
        // Removing the cancelled track keeps the group in step with the file for the next case.
        EXPECT_EQ (group->removePendingTracks(), 1);
    }

    Group loaded (storage.getFullPathName(), thread, nullptr, nullptr, {}, Group::Access::readOnly);
    // Only the first track reached the file; neither cancelled track did.
    EXPECT_EQ (loaded.getNumTracks(), 1);
}
}
