/*
 * Tests Track against files written by TestAudioFiles and against tracks built in memory by
 * makeTrackInMemory. The file cases check what an opened track records and which
 * TarvolinProblemReport code names a file that cannot be used. The in-memory cases cover the
 * signed-peak overview, layer overviews, and the processed overview matching renderTrackBlock.
 * They also cover the A/B knob sets, layer buffer allocation, upgrading stored records, and moving
 * buffers into a new track.
 */
#include "engine/files/TarvolinProblemReport.h"
#include "engine/model/Track.h"
#include "engine/playback/RenderLaw.h"
#include "support/TemporaryFolder.h"
#include "support/TestAudioFiles.h"

#include <gtest/gtest.h>

namespace
{
struct TrackTest : testing::Test
{
    // The problem report is shared state, so it is cleared before and after each test to keep
    // problems from carrying over.
    void SetUp() override       { TarvolinProblemReport::clear(); }
    void TearDown() override    { TarvolinProblemReport::clear(); }

    juce::String writeFile (const juce::String& name, TestAudioFiles::Recipe recipe)
    {
        const auto file = temp.getChildFile (name);
        EXPECT_TRUE (TestAudioFiles::write (file, recipe));
        return file.getFullPathName();
    }

    // A track with length samples in memory, laid out as if read from a file.
    static std::unique_ptr<Track> makeTrackInMemory (juce::int64 length, const std::function<float (juce::int64)>& sample)
    {
        TrackRecord record;
        record.length = length;
        record.sampleRate = 44100.0;
        // Integer division: samples past overviewSize * overviewStep fall outside every overview
        // point.
        record.overviewStep = (std::uint32_t) (length / Track::overviewSize);

        auto track = std::make_unique<Track> ("/memory.wav", record, juce::StringPairArray());
        // The buffers must exist before samples are written into them.
        track->allocateLayerBuffers (length);

        for (juce::int64 i = 0; i < length; ++i)
            track->getSamples()[i] = sample (i);

        return track;
    }

    TemporaryFolder temp;
};

TEST_F (TrackTest, OpeningSourceFiles)
{
    juce::StringPairArray bwav;
    bwav.set (juce::WavAudioFormat::bwavDescription, "snare top");

    struct Case
    {
        juce::String name;
        TestAudioFiles::Recipe recipe;
        bool writeGarbage = false;
        bool makeFolder = false;
        bool leaveMissing = false;
        int expectedChannels;
        int expectedProblem;     // -1: none
        juce::int64 expectedLength;
    };

    // expectedProblem is the report code whose file list must name the file. A missing file and
    // unreadable content report codes, while a folder reports none. A file of 16383 samples also
    // reports a code, and its length comes back as 0.
    const Case table[] = {
        { "mono.wav",    { .numChannels = 1, .sampleRate = 44100.0, .bitsPerSample = 24, .length = 20000, .metadata = bwav }, false, false, false, 1, -1, 20000 },
        { "stereo.wav",  { .numChannels = 2, .sampleRate = 48000.0, .bitsPerSample = 16, .length = 16384 }, false, false, false, 2, -1, 16384 },
        { "aiff.aif",    { .numChannels = 1, .sampleRate = 96000.0, .bitsPerSample = 24, .length = 40000 }, false, false, false, 1, -1, 40000 },
        // An AIFF file named .wav still opens: readers are chosen by content.
        { "aiffnamedwav.wav", { .numChannels = 1, .sampleRate = 44100.0, .bitsPerSample = 16, .length = 17000 }, false, false, false, 1, -1, 17000 },
        { "short.wav",   { .numChannels = 1, .sampleRate = 44100.0, .bitsPerSample = 24, .length = 16383 }, false, false, false, 1, 9, 0 },
        { "garbage.wav", {}, true, false, false, 0, 3, 0 },
        { "folder.wav",  {}, false, true, false, 0, -1, 0 },
        { "missing.wav", {}, false, false, true, 0, 2, 0 },
    };

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.name);
        TarvolinProblemReport::clear();
        auto file = temp.getChildFile (c.name);

        if (c.writeGarbage)
            file.replaceWithText ("this is not audio at all, just text that is long enough to be read");
        else if (c.makeFolder)
            file.createDirectory();
        else if (! c.leaveMissing)
        {
            // Writes an AIFF and renames it to .wav, so only the content says which format it is.
            if (c.name == "aiffnamedwav.wav")
            {
                auto aiff = temp.getChildFile ("real.aiff");
                ASSERT_TRUE (TestAudioFiles::write (aiff, c.recipe));
                ASSERT_TRUE (aiff.moveFileTo (file));
            }
            else
            {
                ASSERT_TRUE (TestAudioFiles::write (file, c.recipe));
            }
        }

        // Requests source channel 1, which is kept even when opening fails.
        Track track (file.getFullPathName(), 1);

        EXPECT_EQ (track.getNumSourceChannels(), c.expectedChannels);
        EXPECT_EQ (track.getLength(), c.expectedLength);
        EXPECT_EQ (track.getSourceChannel(), 1);
        EXPECT_EQ (track.getDrumType(), DrumType::other);
        EXPECT_EQ (track.getRecord().recordVersion, 1.5f);
        // The name length counts the path's UTF-8 bytes, whether or not the file opened.
        EXPECT_EQ (track.getRecord().nameLength, (std::uint64_t) file.getFullPathName().getNumBytesAsUTF8());

        if (c.expectedProblem < 0)
            EXPECT_FALSE (TarvolinProblemReport::hasProblems());
        else
            EXPECT_EQ (TarvolinProblemReport::getFilesWithCode (static_cast<TarvolinProblemReport::Code> (c.expectedProblem)), file.getFullPathName() + "\r\n");

        if (c.expectedLength > 0)
        {
            EXPECT_EQ (track.getSampleRate(), c.recipe.sampleRate);
            EXPECT_EQ (track.getBitsPerSample(), c.recipe.bitsPerSample);
            // One overview point per 16384 samples, rounded down.
            EXPECT_EQ (track.getRecord().overviewStep, (std::uint32_t) (c.expectedLength / 16384));
        }
        else
        {
            // A track that failed to open has sample rate and bit depth 0.
            EXPECT_EQ (track.getSampleRate(), 0.0);
            EXPECT_EQ (track.getBitsPerSample(), 0);
        }
    }

    // Reopens the mono file asking for channel 2; the request is recorded as given.
    Track withMetadata (temp.getChildFile ("mono.wav").getFullPathName(), 2);
    EXPECT_EQ (withMetadata.getSourceChannel(), 2);
    EXPECT_EQ (withMetadata.getMetadata()["BWAV DESCRIPTION"], "snare top");   // keys ignore case
}

TEST_F (TrackTest, NonAsciiPathsCountUtf8Bytes)
{
    // The name holds a non-ASCII character, so the path's UTF-8 byte count is larger than its
    // character count.
    const auto path = writeFile (juce::CharPointer_UTF8 ("caj\xc3\xb3n.wav"), { .numChannels = 1, .sampleRate = 44100.0, .bitsPerSample = 16, .length = 16384 });
    Track track (path, 1);
    EXPECT_EQ (track.getRecord().nameLength, (std::uint64_t) path.getNumBytesAsUTF8());
    EXPECT_GT (track.getRecord().nameLength, (std::uint64_t) path.length());
}

TEST_F (TrackTest, OverviewKeepsTheSignedPeakOfEachStep)
{
    constexpr juce::int64 step = 3;
    // Seven samples past the samples the points use, one of them holding the largest magnitude.
    constexpr juce::int64 length = Track::overviewSize * step + 7;

    // Point k covers samples (k-1)*step+1 .. k*step. Plant, per step, one
    // negative peak at the window's first sample, a tie at its last, or
    // a positive peak in the middle.
    auto sample = [] (juce::int64 i) -> float
    {
        // Point 0 stands for sample 0 alone.
        if (i == 0) return -0.125f;
        if (i >= Track::overviewSize * step + 1) return i == length - 1 ? -0.99f : 0.0f;   // beyond the last point

        // k is i divided by step, rounded up. For i = 4: k = 6 / 3 = 2, first = 4, position = 0.
        const auto k = (i + step - 1) / step;
        const auto first = (k - 1) * step + 1;
        const auto position = i - first;

        switch (k % 3)
        {
            case 0:  return position == 0 ? -0.75f : 0.1f;                       // negative peak at the left edge
            // -0.5 and 0.5 tie in magnitude, and the later sample gives the point its sign.
            case 1:  return position == 0 ? -0.5f : (position == 2 ? 0.5f : 0.0f); // tie: the later sample wins
            default: return position == 1 ? 0.25f : -0.0625f;
        }
    };

    auto track = makeTrackInMemory (length, sample);
    track->computeOverview();
    const auto* overview = track->getOverview();

    // The first point is sample 0 with its sign kept.
    EXPECT_EQ (overview[0], -0.125f);

    for (int k = 1; k < Track::overviewSize; ++k)
    {
        const float expected = k % 3 == 0 ? -0.75f : (k % 3 == 1 ? 0.5f : 0.25f);
        ASSERT_EQ (overview[k], expected) << "point " << k;
    }

    // The peak sees every sample, also those after the last point.
    EXPECT_EQ (track->getPeak(), 0.99f);
}

TEST_F (TrackTest, OverviewOfTheShortestTrackIsEverySample)
{
    // With exactly overviewSize samples the step is 1, so each point is one sample.
    auto track = makeTrackInMemory (Track::overviewSize, [] (juce::int64 i) { return (float) (i % 100) / 100.0f - 0.5f; });
    track->computeOverview();

    for (int k = 0; k < Track::overviewSize; ++k)
        ASSERT_EQ (track->getOverview()[k], (float) (k % 100) / 100.0f - 0.5f);

    // The largest magnitude is the -0.5 at every hundredth sample, above the largest positive
    // value 0.49.
    EXPECT_EQ (track->getPeak(), 0.5f);
}

TEST_F (TrackTest, ProcessedTrackLayerOverviewsFollowThePeakIndexes)
{
    constexpr juce::int64 length = Track::overviewSize * 2;
    // The raw samples peak at their even indexes (0.9 against 0.1).
    auto track = makeTrackInMemory (length, [] (juce::int64 i) { return (i % 2 == 0) ? 0.9f : -0.1f; });
    track->setProcessedFlag (true);

    for (int j = 0; j < 6; ++j)
        for (juce::int64 i = 0; i < length; ++i)
            track->getLayer (j)[i] = (float) (j + 1) * (i % 2 == 0 ? 1.0f : -1.0f);

    track->computeOverview();

    // Every window (2k-1, 2k) peaks at its even sample 2k.
    for (int j = 0; j < 6; ++j)
        for (int k = 0; k < Track::overviewSize; k += 1000)
            EXPECT_EQ (track->getLayerOverview (j)[k], (float) (j + 1));
}

TEST_F (TrackTest, ProcessedOverviewIsTheRenderLawAppliedToTheOverviewPoints)
{
    constexpr juce::int64 length = Track::overviewSize;
    // A fixed seed makes the random samples the same on every run.
    juce::Random random (3);
    auto track = makeTrackInMemory (length, [&] (juce::int64) { return random.nextFloat() * 2.0f - 1.0f; });
    track->setProcessedFlag (true);

    for (int j = 0; j < 6; ++j)
        for (juce::int64 i = 0; i < length; ++i)
            track->getLayer (j)[i] = random.nextFloat() - 0.5f;

    track->computeOverview();

    for (auto [focus, fine] : { std::pair { 0.0f, 0.0f }, { 2.25f, 0.5f }, { 4.999f, 0.1f }, { 5.0f, 1.0f } })
    {
        track->setKnobValues (focus, fine, true);   // bypass does not enter the overview
        track->updateProcessedOverview();

        // The six layer overviews fill slots 0 to 5 and the raw overview goes in slot 6, so the
        // reference render runs over overview points as if they were samples.
        std::array<juce::AudioBuffer<float>, 7> sources;
        std::array<const juce::AudioBuffer<float>*, 7> pointers {};

        for (int s = 0; s < 7; ++s)
        {
            const float* data = s < 6 ? track->getLayerOverview (s) : track->getOverview();
            sources[(size_t) s].setSize (1, Track::overviewSize);
            sources[(size_t) s].copyFrom (0, 0, data, Track::overviewSize);
            pointers[(size_t) s] = &sources[(size_t) s];
        }

        juce::AudioBuffer<float> rendered (1, Track::overviewSize), scratch (1, Track::overviewSize);
        rendered.clear();
        // renderTrackBlock returns the block's peak, which the processed peak must match.
        const auto peak = renderTrackBlock (rendered, pointers, scratch, 0, Track::overviewSize, focus, fine, false);

        for (int k = 0; k < Track::overviewSize; ++k)
            ASSERT_NEAR (track->getProcessedOverview()[k], rendered.getSample (0, k), 1e-5f) << "focus " << focus << " point " << k;

        EXPECT_NEAR (track->getProcessedPeak(), peak, 1e-5f);
    }
}

TEST_F (TrackTest, KnobSetsAndTheirToggle)
{
    // The 16 silent samples only give the knobs a track to belong to.
    auto track = makeTrackInMemory (16, [] (juce::int64) { return 0.0f; });

    // A new track selects set A with zero focus, zero fine and no bypass.
    EXPECT_EQ (track->getKnobValues(), (KnobValues { 0.0f, 0.0f, false }));
    EXPECT_FALSE (track->isSetBSelected());

    track->setKnobValues (2.0f, 0.4f, true);
    EXPECT_EQ (track->getKnobValues(), (KnobValues { 2.0f, 0.4f, true }));
    // Set A's bypass is stored as 1.
    EXPECT_EQ (track->getRecord().bypassA, 1);

    // KnobValues::unchanged leaves that knob as it is and sets only the other.
    track->setKnobValues (KnobValues::unchanged, 0.7f, false);
    EXPECT_EQ (track->getKnobValues(), (KnobValues { 2.0f, 0.7f, false }));

    track->setKnobValues (3.0f, KnobValues::unchanged, false);
    EXPECT_EQ (track->getKnobValues(), (KnobValues { 3.0f, 0.7f, false }));

    // The toggle returns whether set B is now selected; set B starts at zeros.
    EXPECT_TRUE (track->toggleABSetup());
    EXPECT_EQ (track->getRecord().abSelector, 1.0f);
    EXPECT_EQ (track->getKnobValues(), (KnobValues { 0.0f, 0.0f, false }));

    track->setKnobValues (4.0f, 0.1f, false);
    track->setKnobValues (KnobValues::unchanged, 0.3f, true);
    EXPECT_EQ (track->getKnobValues(), (KnobValues { 4.0f, 0.3f, true }));
    EXPECT_EQ (track->getRecord().bypassB, 1.0f);
    // Changing set B leaves set A's stored focus as it was.
    EXPECT_EQ (track->getRecord().focusA, 3.0f);

    EXPECT_FALSE (track->toggleABSetup());
    // Toggling back restores set A's values from before the switch.
    EXPECT_EQ (track->getKnobValues(), (KnobValues { 3.0f, 0.7f, false }));

    // Any non-zero stored selector is set B; toggling it selects set A.
    track->getRecord().abSelector = 0.5f;
    EXPECT_TRUE (track->isSetBSelected());
    EXPECT_FALSE (track->toggleABSetup());
    EXPECT_EQ (track->getRecord().abSelector, 0.0f);
}

TEST_F (TrackTest, LayerBuffersFollowTheRequestedLength)
{
    auto track = makeTrackInMemory (100, [] (juce::int64) { return 0.5f; });
    track->getLayer (3)[99] = 1.0f;

    // Same length: existing layers keep their content, the samples restart at zero.
    track->allocateLayerBuffers (100);
    EXPECT_EQ (track->getLayer (3)[99], 1.0f);
    EXPECT_EQ (track->getSamples()[0], 0.0f);

    // A longer length must not leave slots of the old size behind.
    track->allocateLayerBuffers (300);
    EXPECT_EQ (track->getNumAllocatedSamples(), 300);

    // Every slot must have been reallocated at 300 samples.
    for (int slot = 0; slot < Track::numLayerSlots; ++slot)
    {
        auto* layer = track->getLayer (slot);
        ASSERT_NE (layer, nullptr);
        std::fill (layer, layer + 300, 0.25f);   // overruns a 100-float slot under AddressSanitizer
    }

    // Freeing leaves null pointers for the samples and the layers.
    track->freeLayerBuffers();
    EXPECT_EQ (track->getSamples(), nullptr);
    EXPECT_EQ (track->getLayer (0), nullptr);
}

TEST_F (TrackTest, StoredRecordsAreUpgradedAndFlagsRestore)
{
    TrackRecord old;
    // A stored record at version 1.2, processed, with drum type 4.
    old.recordVersion = 1.2f;
    old.processed = 1;
    old.drumType = 4;

    juce::StringPairArray metadata;
    metadata.set ("Artist", "someone");

    Track track ("/stored.wav", old, metadata);
    // Loading upgrades the record to version 1.5.
    EXPECT_EQ (track.getRecord().recordVersion, 1.5f);
    // Compares the highest byte of the stored version float with a new record's.
    EXPECT_EQ (track.getRecord().toBytes()[136 + 3], TrackRecord().toBytes()[136 + 3]);
    // Metadata keys are looked up without regard to case.
    EXPECT_EQ (track.getMetadata()["artist"], "someone");
    EXPECT_EQ (track.getDrumType(), DrumType::snare);

    // Clearing the flag returns true because it changed; restoreProcessedFlag brings back the
    // stored value.
    EXPECT_TRUE (track.setProcessedFlag (false));
    EXPECT_FALSE (track.isProcessed());
    track.restoreProcessedFlag();
    EXPECT_TRUE (track.isProcessed());

    // Setting the drum type it already has returns false. hiHat is stored as 128.
    EXPECT_FALSE (track.setDrumType (DrumType::snare));
    EXPECT_TRUE (track.setDrumType (DrumType::hiHat));
    EXPECT_EQ (track.getRecord().drumType, 128u);
}

TEST_F (TrackTest, CopyIntoNewTrackMovesBuffersAndCopiesOverviews)
{
    auto track = makeTrackInMemory (Track::overviewSize, [] (juce::int64 i) { return (float) i / 65536.0f; });
    track->setProcessedFlag (true);

    for (int j = 0; j < 6; ++j)
        std::fill (track->getLayer (j), track->getLayer (j) + Track::overviewSize, 0.01f * (float) j);

    track->computeOverview();
    auto* samples = track->getSamples();

    // The copy takes over the sample buffers: it gets the same pointer and the original is left
    // with none.
    auto copy = track->copyIntoNewTrack();

    EXPECT_EQ (copy->getSamples(), samples);
    EXPECT_EQ (track->getSamples(), nullptr);
    EXPECT_EQ (track->getLayer (0), nullptr);
    EXPECT_EQ (copy->getPath(), "/memory.wav");
    EXPECT_TRUE (copy->isProcessed());

    // Every 997th point is sampled; the original keeps its overview after the move.
    for (int k = 0; k < Track::overviewSize; k += 997)
    {
        EXPECT_EQ (copy->getOverview()[k], track->getOverview()[k]);
        EXPECT_EQ (copy->getLayerOverview (5)[k], 0.01f * 5.0f);
    }

    // The copy's processed overview is the sum of its layers at focus 0, fine 0.
    EXPECT_NEAR (copy->getProcessedOverview()[10], 0.15f, 1e-6f);
}
}
