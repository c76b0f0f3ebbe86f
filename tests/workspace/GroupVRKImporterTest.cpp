/*
 * Tests that GroupVRKImporter copies one track of an already loaded group file into another
 * group's storage file. SetUp writes a source file with a plain kick and a processed snare and
 * loads it as a Group, and makeDestination builds a destination group holding one fully written
 * plain track. Each test makes an importer from source, destination and track index and runs
 * importTrack with a JobControl made of a progress callback and a cancel predicate. It then checks
 * the outcome, the destination's tracks and file bytes, and a read-only reload of that file.
 * readStoredChannels reads a track's channels straight from a file, so copied samples can be
 * compared with the source's. TarvolinProblemReport is global state and is cleared around each
 * test.
 */
#include "engine/files/TarvolinProblemReport.h"
#include "engine/model/Group.h"
#include "engine/storage/TarvolinFormatReader.h"
#include "support/FileSizeLimit.h"
#include "support/StorageTestFiles.h"
#include "support/TemporaryFolder.h"
#include "workspace/GroupVRKImporter.h"

#include <gtest/gtest.h>

namespace
{
using namespace StorageTestFiles;

/** Every channel of track index as a reader gives it: seven for a processed
    track (six layers and the unprocessed track), one for a plain one. */
std::vector<std::vector<float>> readStoredChannels (const juce::File& file, int index)
{
    TarvolinFormatReader reader (file.createInputStream().release());

    // An invalid file or an index past the last record gives an empty vector, which then compares
    // unequal to any stored track.
    if (! reader.isValid() || index >= reader.getNumRecords())
        return {};

    const auto& record = reader.getRecords()[(size_t) index];
    // The record's processed flag decides between seven channels and one, and every channel is
    // sized to the record's length.
    const int numChannels = record.processed != 0 ? 7 : 1;
    std::vector<std::vector<float>> channels ((size_t) numChannels, std::vector<float> ((size_t) record.length));
    std::vector<float*> pointers;

    for (auto& channel : channels)
        pointers.push_back (channel.data());

    // The track is selected before the read, which then fills every channel over the record's
    // whole length.
    reader.setCurrentTrack (index);
    reader.readFloatSamples (pointers.data(), numChannels, 0, 0, (int) record.length);
    return channels;
}

struct GroupVRKImporterTest : testing::Test
{
    void SetUp() override
    {
        // Clearing first keeps entries left by earlier tests out of this one's counts.
        TarvolinProblemReport::clear();

        // The other storage file: a plain kick and a processed snare at 44100 Hz.
        auto kick = makeTrack ("/drums/kick.wav", 20000, false, 1);
        // The fourth argument picks the sample pattern that sampleValue and overviewValue
        // reproduce later: 2 for the snare here, 5 for the destination's track.
        auto snare = makeTrack ("/drums/snare.wav", 17000, true, 2);
        kick->getRecord().drumType = 2;
        snare->getRecord().drumType = 4;
        snare->getRecord().focusA = 2.5f;
        snare->getMetadata().set ("Artist", "Somebody");
        ASSERT_TRUE (writeGroupFile (sourceFile, { kick.get(), snare.get() }, "Other session", { 1, 0 }, true));

        source = std::make_unique<Group> (sourceFile.getFullPathName(), thread, nullptr);
        ASSERT_TRUE (source->isLoadedOk());
        // Cleared again so that the tests count only what the importer itself reports, not what
        // loading the source reported.
        TarvolinProblemReport::clear();
    }

    void TearDown() override    { TarvolinProblemReport::clear(); }

    /** A new group holding one written plain track at the given rate. */
    std::unique_ptr<Group> makeDestination (double rate = 44100.0)
    {
        // An empty path makes a group that is not loaded from a file, with the temporary folder
        // passed as its work folder.
        auto group = std::make_unique<Group> ("", thread, nullptr, nullptr, temp.getFolder());
        group->insertTrack (makeTrack ("/drums/oh.wav", 18000, false, 5, rate), DrumType::overhead, 1);
        const auto& path = group->getStoragePath();
        // Samples, overviews and trailer are written in this order, so the destination file is
        // complete on disk before any import and its bytes can be compared afterwards.
        EXPECT_TRUE (group->writeTrackSamples (path, 0, 0, 0, 18000));
        EXPECT_TRUE (group->writeTrackOverviews (path, 0, 0));
        EXPECT_TRUE (group->writeStorageTrailer (path));
        // Freeing the buffers and clearing needsAnalysis sets the baseline: an importer must set
        // needsAnalysis itself, and allocated sample counts start at zero.
        group->getTrack (0)->freeLayerBuffers();
        group->setNeedsAnalysis (false);
        return group;
    }

    TemporaryFolder temp;
    juce::File sourceFile = temp.getChildFile ("other.vrk");
    juce::TimeSliceThread thread { "read-ahead test" };
    std::unique_ptr<Group> source;
};

//==============================================================================
TEST_F (GroupVRKImporterTest, ATrackIsTakenOverWithItsLayers)
{
    struct Case
    {
        const char* name;
        int index;
        bool processed;
        juce::int64 regionSize;
        bool destinationHasATrack;
    };

    // Region sizes are (length + 16384) × 4 bytes per channel: the processed snare has seven
    // channels, so (17000 + 16384) × 28 = 934752 bytes, while the plain kick takes 20000 × 4 +
    // 65536 = 145536.
    const Case cases[] = {
        { "processed, into a group with a track", 1, true, (17000 + 16384) * 28, true },
        { "processed, into an empty group", 1, true, (17000 + 16384) * 28, false },
        { "plain", 0, false, 20000 * 4 + 65536, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto destination = c.destinationHasATrack ? makeDestination()
                                                  : std::make_unique<Group> ("", thread, nullptr, nullptr, temp.getFolder());
        // The imported track is appended, so its index is the count before the import: 1 beside
        // the destination's own track, 0 in an empty group.
        const auto newIndex = destination->getNumTracks();
        std::vector<double> progress;

        GroupVRKImporter importer (*source, *destination, c.index, "Importing data");
        // Every reported progress value is recorded so that the checks below can require a rising
        // sequence that ends at exactly 1.0.
        ASSERT_EQ (importer.importTrack ({ [&] (double p) { progress.push_back (p); }, {} }), JobOutcome::completed);
        EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));
        EXPECT_EQ (progress.back(), 1.0);

        ASSERT_EQ (destination->getNumTracks(), newIndex + 1);
        auto imported = destination->getTrack (newIndex);
        EXPECT_EQ (importer.getImportedTrack().get(), imported.get());
        EXPECT_TRUE (imported->isImported());
        EXPECT_EQ (imported->isProcessed(), c.processed);
        EXPECT_EQ (imported->getDrumType(), source->getTrackDrumType (c.index));
        // Neither the imported track nor the source track is left holding sample or layer buffers
        // after the copy.
        EXPECT_EQ (imported->getNumAllocatedSamples(), 0);
        EXPECT_EQ (source->getTrack (c.index)->getNumAllocatedSamples(), 0);
        EXPECT_EQ (source->getTrack (c.index)->getNumAllocatedLayerSamples (0), 0);

        // The region, at the end of the destination's regions.
        const auto regionStart = destination->getTrackRegionOffset (newIndex, false);
        // The region runs from the track's start offset to its end offset, and the stored record's
        // sampleOffset must point at that start.
        EXPECT_EQ (destination->getTrackRegionOffset (newIndex, true) - regionStart, c.regionSize);
        EXPECT_EQ (imported->getRecord().sampleOffset, (std::uint64_t) regionStart);

        // Every layer and the unprocessed track, identical.
        const juce::File destinationFile (destination->getStoragePath());
        const auto copied = readStoredChannels (destinationFile, newIndex);
        EXPECT_EQ (copied.size(), c.processed ? 7u : 1u);
        // Vector equality compares every sample of every channel, so any layer copied out of order
        // or truncated fails here.
        EXPECT_EQ (copied, readStoredChannels (sourceFile, c.index));

        // Analysed when a processed track came in; analysis needed either way.
        EXPECT_EQ (destination->isAnalysed(), c.processed);
        // Analysis is requested in both cases, yet the group counts as unmodified because the
        // import leaves nothing unsaved.
        EXPECT_TRUE (destination->needsAnalysis());
        EXPECT_FALSE (destination->isModified());

        // A read-only reload checks that the file itself, not just the in-memory group, holds the
        // name, knob values, metadata and overviews.
        Group reloaded (destinationFile.getFullPathName(), thread, nullptr, nullptr, {}, Group::Access::readOnly);
        ASSERT_TRUE (reloaded.isLoadedOk());
        ASSERT_EQ (reloaded.getNumTracks(), newIndex + 1);
        EXPECT_EQ (reloaded.isAnalysed(), c.processed);
        auto stored = reloaded.getTrack (newIndex);
        EXPECT_EQ (stored->getPath(), source->getTrackName (c.index));
        EXPECT_EQ (stored->getKnobValues(), source->getTrack (c.index)->getKnobValues());
        EXPECT_EQ (stored->getMetadata()["artist"], source->getTrack (c.index)->getMetadata()["artist"]);

        // Indices 0, 9000 and 16383 probe the first, a middle and the last overview entry.
        for (int k : { 0, 9000, 16383 })
        {
            EXPECT_EQ (stored->getOverview()[k], source->getTrack (c.index)->getOverview()[k]);

            if (c.processed)
            {
                EXPECT_EQ (stored->getLayerOverview (4)[k], overviewValue (2, 4, k));
            }
        }

        // The destination's last sample of its own track still matches its pattern, so writing the
        // new region did not overwrite the one before it.
        if (c.destinationHasATrack)
        {
            EXPECT_EQ (readStoredChannels (destinationFile, 0)[0][17999], sampleValue (5, unprocessedChannel, 17999));
        }
    }
}

TEST_F (GroupVRKImporterTest, ATrackOfAnotherRateOrNoTrackIsRefused)
{
    // The destination runs at 48000 Hz while the source was written at 44100 Hz, so the snare
    // cannot be taken over.
    auto destination = makeDestination (48000.0);
    const juce::File destinationFile (destination->getStoragePath());
    // The bytes are kept to prove that a refusal leaves the file untouched.
    const auto bytesBefore = load (destinationFile);

    GroupVRKImporter importer (*source, *destination, 1, "Importing data");
    EXPECT_EQ (importer.importTrack ({}), JobOutcome::refused);
    // The report holds the source track's path, with each entry ending in CRLF.
    EXPECT_EQ (TarvolinProblemReport::getFilesWithCode (TarvolinProblemReport::differentSampleRate), "/drums/snare.wav\r\n");
    EXPECT_EQ (destination->getNumTracks(), 1);
    EXPECT_FALSE (destination->needsAnalysis());
    EXPECT_EQ (load (destinationFile), bytesBefore);
    EXPECT_EQ (source->getTrack (1)->getNumAllocatedSamples(), 0);

    // Index 2 lies past the source's two tracks.
    GroupVRKImporter noTrack (*source, *destination, 2, "Importing data");
    EXPECT_EQ (noTrack.importTrack ({}), JobOutcome::refused);
    EXPECT_EQ (destination->getNumTracks(), 1);
    EXPECT_TRUE (destination->needsAnalysis());
    EXPECT_EQ (load (destinationFile), bytesBefore);
}

TEST_F (GroupVRKImporterTest, AFailedOrCancelledImportLeavesNoHalfImportedTrack)
{
    // The snare's region size, 934752 bytes, as in the first test.
    const auto processedRegion = (17000 + 16384) * 28;

    struct Case
    {
        const char* name;
        JobOutcome expected;
        // A stop threshold of 2.0 is never passed, because progress reaches at most 1.0.
        std::function<long long (juce::int64 fileSize)> fileSizeLimit;    // null: none
        double stopAfterProgress = 2.0;                                     // never
        bool damageTheSource = false;
    };

    // The trailer case limits the file to the destination's region (18000 × 4 + 65536 = 137536)
    // plus the snare's 934752 plus 10 bytes, so 1072298: the samples fit but the trailer does not.
    // The samples case allows only 4096 bytes beyond the current size.
    const Case cases[] = {
        { "disk full in the samples", JobOutcome::failed, [] (juce::int64 size) { return (long long) size + 4096; } },
        { "disk full in the trailer", JobOutcome::failed,
          [&] (juce::int64) { return (long long) (18000 * 4 + 65536 + processedRegion + 10); } },
        { "cancelled while reading", JobOutcome::cancelled, {}, 0.0 },
        { "cancelled while writing", JobOutcome::cancelled, {}, 0.5 },
        { "the source region runs past the file's end", JobOutcome::failed, {}, 2.0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto destination = makeDestination();
        const juce::File destinationFile (destination->getStoragePath());
        const auto bytesBefore = load (destinationFile);
        const auto sourceBytes = load (sourceFile);

        // The snare's record says its region starts near the file's end, so
        // that most of it lies beyond: the reader would give silence there.
        if (c.damageTheSource)
        {
            auto damaged = sourceBytes;
            // The snare's sample offset is moved to 1000 bytes before the file's end, so most of
            // its 934752-byte region lies beyond it.
            put<std::uint64_t> (damaged, recordStart (damaged, 2, 1) + TrackRecord::Offsets::sampleOffset,
                                (std::uint64_t) damaged.getSize() - 1000);
            // The checksum is recomputed after the change, so the offset is the only thing wrong
            // with the file.
            updateChecksum (damaged, 2);
            save (sourceFile, damaged);
        }

        double progress = 0.0;
        // The cancel predicate turns true once the last reported progress exceeds the case's
        // threshold: at once for 0.0, past halfway for 0.5.
        const JobControl control { [&] (double p) { progress = p; }, [&] { return progress > c.stopAfterProgress; } };
        GroupVRKImporter importer (*source, *destination, 1, "Importing data");

        {
            // The limit lives only in this scope, so it is lifted before the checks and before the
            // retry below.
            std::optional<FileSizeLimit> limit;

            if (c.fileSizeLimit != nullptr)
                limit.emplace (c.fileSizeLimit ((juce::int64) bytesBefore.getSize()));

            EXPECT_EQ (importer.importTrack (control), c.expected);
        }

        // A failure message is present exactly when the outcome is failed; cancellation leaves it
        // empty.
        EXPECT_EQ (importer.getFailureMessage().isEmpty(), c.expected != JobOutcome::failed);
        EXPECT_EQ (importer.getImportedTrack().get(), nullptr);
        EXPECT_EQ (destination->getNumTracks(), 1);
        EXPECT_FALSE (destination->isAnalysed());
        EXPECT_EQ (load (destinationFile), bytesBefore);
        EXPECT_EQ (source->getTrack (1)->getNumAllocatedSamples(), 0);
        EXPECT_EQ (source->getTrack (1)->getNumAllocatedLayerSamples (6), 0);

        // Restoring the source's original bytes undoes the damage before the retry.
        save (sourceFile, sourceBytes);

        // Nothing was left behind: the same import now completes.
        GroupVRKImporter again (*source, *destination, 1, "Importing data");
        EXPECT_EQ (again.importTrack ({}), JobOutcome::completed);
        EXPECT_EQ (destination->getNumTracks(), 2);
        EXPECT_EQ (readStoredChannels (destinationFile, 1), readStoredChannels (sourceFile, 1));
    }
}
}
