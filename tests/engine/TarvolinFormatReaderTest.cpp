/*
 * Checks TarvolinFormatReader against a group file holding one plain track and one processed
 * track. The tests cover how one or seven destination channels are filled for each kind of track,
 * zeros past a track's end or where the file was cut short, and silent failures with no valid
 * track or no stream. They also cover the seven overview arrays, and Track::readSourceSamples,
 * which loads a track from a group file in pieces with progress and cancellation. expected states
 * the channel rule that every read is checked against, and untouched marks destination memory that
 * must stay unwritten.
 */
#include "engine/storage/TarvolinFormatReader.h"
#include "support/StorageTestFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <cmath>
#include <unistd.h>

namespace
{
using namespace StorageTestFiles;

// Prefill for destination memory; any slot still holding it was not written by the reader.
constexpr float untouched = -99.0f;

struct TarvolinFormatReaderTest : testing::Test
{
    static constexpr juce::int64 plainLength = 20000, processedLength = 100000;
    static constexpr int plainTag = 3, processedTag = 5;

    void SetUp() override
    {
        plain = makeTrack ("/plain.wav", plainLength, false, plainTag);
        processed = makeTrack ("/processed.wav", processedLength, true, processedTag);
        // The plain track is made without layers (false) and the processed one with them. They
        // become records 0 and 1.
        ASSERT_TRUE (writeGroupFile (file, { plain.get(), processed.get() }, "G", { 0, 1 }, true));
    }

    std::unique_ptr<TarvolinFormatReader> open (const juce::File& f) const
    {
        auto reader = std::make_unique<TarvolinFormatReader> (f.createInputStream().release());
        // isValid is checked here, so every test starts from a reader that parsed the file.
        EXPECT_TRUE (reader->isValid());
        return reader;
    }

    /** What a destination channel must hold for track sample index. */
    static float expected (int track, int numChannels, int channel, juce::int64 index)
    {
        const bool isProcessed = track == 1;
        const auto length = isProcessed ? processedLength : plainLength;

        // Outside 0 to length, every channel must be zero, negative indices included.
        if (index < 0 || index >= length)
            return 0.0f;

        // A processed track fills each destination channel with its own data. With a single
        // channel the destination gets channel 0, the first layer.
        if (isProcessed)
            return sampleValue (processedTag, channel, index);

        // A plain track has only unprocessed data. A single destination channel gets it; with
        // seven it goes only to unprocessedChannel and the others are zeroed.
        if (numChannels == 1 || channel == unprocessedChannel)
            return sampleValue (plainTag, unprocessedChannel, index);

        return 0.0f;
    }

    TemporaryFolder temp;
    juce::File file = temp.getChildFile ("g.vrk");
    std::unique_ptr<Track> plain, processed;
};

TEST_F (TarvolinFormatReaderTest, ChannelTable)
{
    struct Case
    {
        const char* name;
        int track, numChannels;
        juce::int64 start;
        int count, destOffset;
    };

    // Rows read inside, across and past each track's end, at destination offsets, with a count of
    // zero and from a negative start. One row reads 97000 samples of the processed track in one
    // call.
    const Case cases[] = {
        { "plain, one channel, inside",        0, 1, 100, 500, 0 },
        { "plain, seven channels, inside",     0, 7, 5, 64, 3 },
        { "plain, seven, straddling the end",  0, 7, 19990, 32, 0 },
        { "plain, one, straddling the end",    0, 1, 19999, 2, 7 },
        { "plain, seven, past the end",        0, 7, 25000, 16, 0 },
        { "processed, seven, inside",          1, 7, 12345, 300, 11 },
        { "processed, one channel is layer 1", 1, 1, 40, 100, 0 },
        { "processed, seven, straddling",      1, 7, 99990, 32, 0 },
        { "processed, seven, past the end",    1, 7, 100000, 8, 1 },
        { "processed, across the pass",        1, 7, 1000, 97000, 5 },
        { "processed, nothing",                1, 7, 0, 0, 0 },
        { "plain, from before its start",      0, 7, -3, 20010, 0 },
    };

    auto reader = open (file);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The guard samples after the region catch writes that run past it.
        constexpr int guard = 16;
        std::vector<std::vector<float>> channels ((size_t) c.numChannels,
                                                  std::vector<float> ((size_t) (c.destOffset + c.count + guard), untouched));
        std::vector<float*> pointers;

        for (auto& channel : channels)
            pointers.push_back (channel.data());

        reader->setCurrentTrack (c.track);
        // readSamples takes int pointers, but the buffers here are float and are checked as
        // floats.
        ASSERT_TRUE (reader->readSamples (reinterpret_cast<int* const*> (pointers.data()), c.numChannels,
                                          c.destOffset, c.start, c.count));

        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            const auto& data = channels[(size_t) ch];

            for (int i = 0; i < c.destOffset; ++i)
                ASSERT_EQ (data[(size_t) i], untouched) << "before the region, channel " << ch;

            for (int i = 0; i < c.count; ++i)
                ASSERT_EQ (data[(size_t) (c.destOffset + i)], expected (c.track, c.numChannels, ch, c.start + i))
                    << "channel " << ch << " sample " << c.start + i;

            for (int i = c.destOffset + c.count; i < (int) data.size(); ++i)
                ASSERT_EQ (data[(size_t) i], untouched) << "after the region, channel " << ch;
        }
    }
}

TEST_F (TarvolinFormatReaderTest, ReadsWithoutATrackOrStreamAreSilentFailures)
{
    auto reader = open (file);
    std::vector<float> channel (64, untouched);
    float* pointer = channel.data();

    for (int index : { 2, -1 })
    {
        reader->setCurrentTrack (index);
        // Index 2 or -1 makes the read return false, but it still zeroes the 32 requested samples
        // and nothing past them.
        EXPECT_FALSE (reader->readFloatSamples (&pointer, 1, 0, 0, 32));
        EXPECT_EQ (channel[0], 0.0f);
        EXPECT_EQ (channel[31], 0.0f);
        EXPECT_EQ (channel[32], untouched);
    }

    // A null stream gives an invalid reader whose load problem is noStream.
    TarvolinFormatReader withoutStream (nullptr);
    EXPECT_FALSE (withoutStream.isValid());
    EXPECT_EQ ((int) withoutStream.getLoadProblem(), (int) GroupStorageLayout::LoadProblem::noStream);
    EXPECT_FALSE (withoutStream.readFloatSamples (&pointer, 1, 0, 0, 16));

    std::array<std::vector<float>, 7> overviews;
    std::array<float*, 7> overviewPointers {};

    for (size_t k = 0; k < 7; ++k)
        overviewPointers[k] = (overviews[k] = std::vector<float> (16384, untouched)).data();

    // Overviews fail there too and leave zeros in the arrays.
    EXPECT_FALSE (withoutStream.readTrackOverviews (overviewPointers.data()));
    EXPECT_EQ (overviews[3][100], 0.0f);
}

TEST_F (TarvolinFormatReaderTest, RegionsCutByTheFileEndingReadZeros)
{
    // A file cut short after the reader took in its trailer (another program
    // truncated it): reads that run into the end give what is there, then zeros.
    auto reader = open (file);
    const auto& records = reader->getRecords();
    // truncate shortens the file on disk after the reader has read its records. The offsets below
    // come from those records.
    const auto cutAt = [this] (juce::uint64 size) { ASSERT_EQ (truncate (file.getFullPathName().toRawUTF8(), (off_t) size), 0); };

    // Two floats of the processed track's first overview block.
    cutAt (records[1].overviewOffset + 8);
    std::array<std::vector<float>, 7> overviews;
    std::array<float*, 7> pointers {};

    for (size_t k = 0; k < 7; ++k)
        pointers[k] = (overviews[k] = std::vector<float> (16384, untouched)).data();

    reader->setCurrentTrack (1);
    ASSERT_TRUE (reader->readTrackOverviews (pointers.data()));
    EXPECT_EQ (overviews[0][0], overviewValue (processedTag, 0, 0));
    EXPECT_EQ (overviews[0][1], overviewValue (processedTag, 0, 1));
    EXPECT_EQ (overviews[0][2], 0.0f);
    EXPECT_EQ (overviews[6][0], 0.0f);

    // One whole frame of the processed track and two bytes of the next: the
    // partial frame is silent.
    cutAt (records[1].sampleOffset + 30);
    std::array<std::vector<float>, 7> frames;

    for (size_t c = 0; c < 7; ++c)
        pointers[c] = (frames[c] = std::vector<float> (4, untouched)).data();

    // The read still succeeds, and only the complete frame carries data.
    ASSERT_TRUE (reader->readFloatSamples (pointers.data(), 7, 0, 0, 4));

    for (size_t c = 0; c < 7; ++c)
    {
        EXPECT_EQ (frames[c][0], sampleValue (processedTag, (int) c, 0));
        EXPECT_EQ (frames[c][1], 0.0f);
        EXPECT_EQ (frames[c][3], 0.0f);
    }

    // Ten samples of the plain track.
    cutAt (records[0].sampleOffset + 40);
    reader->setCurrentTrack (0);
    std::vector<float> channel (32, untouched);
    float* pointer = channel.data();
    ASSERT_TRUE (reader->readFloatSamples (&pointer, 1, 0, 0, 32));

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (channel[(size_t) i], sampleValue (plainTag, unprocessedChannel, i));

    for (int i = 10; i < 32; ++i)
        EXPECT_EQ (channel[(size_t) i], 0.0f);
}

TEST_F (TarvolinFormatReaderTest, Overviews)
{
    auto reader = open (file);
    std::array<std::vector<float>, 7> overviews;
    std::array<float*, 7> pointers {};

    for (int track : { 0, 1 })
    {
        SCOPED_TRACE (track);

        for (size_t k = 0; k < 7; ++k)
            pointers[k] = (overviews[k] = std::vector<float> (16384, untouched)).data();

        reader->setCurrentTrack (track);
        ASSERT_TRUE (reader->readTrackOverviews (pointers.data()));

        for (int k = 0; k < 7; ++k)
            for (int point : { 0, 1, 9999, 16383 })
            {
                // A plain track's overviews carry data only in array 6, and the other six come
                // back zero.
                const float value = track == 1 ? overviewValue (processedTag, k, point)
                                               : (k == 6 ? overviewValue (plainTag, unprocessedChannel, point) : 0.0f);
                EXPECT_EQ (overviews[(size_t) k][(size_t) point], value) << k << " " << point;
            }
    }
}

TEST_F (TarvolinFormatReaderTest, TrackReadsItsSourceSamplesBack)
{
    for (int index : { 0, 1 })
    {
        SCOPED_TRACE (index);
        auto& source = index == 0 ? *plain : *processed;
        // The Track starts from the source's path and record with no samples, and is filled from
        // the group file.
        Track loaded (source.getPath(), source.getRecord(), {});
        ASSERT_EQ (loaded.readSourceSamples (index, file.getFullPathName()), JobOutcome::completed);
        // With no buffers beforehand, exactly the track's length is allocated.
        ASSERT_EQ (loaded.getNumAllocatedSamples(), source.getLength());

        const auto tag = index == 0 ? plainTag : processedTag;

        for (juce::int64 i = 0; i < source.getLength(); i += 997)
        {
            ASSERT_EQ (loaded.getSamples()[i], sampleValue (tag, unprocessedChannel, i));

            // Only the processed track has layers to compare. Every 997th sample is checked, and
            // then the last one below.
            for (int layer = 0; index == 1 && layer < 6; ++layer)
                ASSERT_EQ (loaded.getLayer (layer)[i], sampleValue (tag, layer, i));
        }

        EXPECT_EQ (loaded.getSamples()[source.getLength() - 1], sampleValue (tag, unprocessedChannel, source.getLength() - 1));
    }

    // A caller's larger buffers are kept and filled from the start.
    Track intoLarger (plain->getPath(), plain->getRecord(), {});
    intoLarger.allocateLayerBuffers (plainLength + 100);
    ASSERT_EQ (intoLarger.readSourceSamples (0, file.getFullPathName()), JobOutcome::completed);
    // Buffers larger than the track are kept, not shrunk.
    EXPECT_EQ (intoLarger.getNumAllocatedSamples(), plainLength + 100);
    EXPECT_EQ (intoLarger.getSamples()[5], sampleValue (plainTag, unprocessedChannel, 5));

    Track other (plain->getPath(), plain->getRecord(), {});
    // A record index out of range on either side, or a missing file, fails.
    EXPECT_EQ (other.readSourceSamples (2, file.getFullPathName()), JobOutcome::failed);
    EXPECT_EQ (other.readSourceSamples (-1, file.getFullPathName()), JobOutcome::failed);
    EXPECT_EQ (other.readSourceSamples (0, temp.getChildFile ("missing.vrk").getFullPathName()), JobOutcome::failed);
}

TEST_F (TarvolinFormatReaderTest, ATracksRegionIsReadInPiecesThatReportAndStop)
{
    // Longer than one piece, so there is a look at the stop before the end.
    const juce::int64 length = GroupStorageLayout::samplesPerPiece + 1000;
    // This track is plain and tagged 7.
    auto longTrack = makeTrack ("/long.wav", length, false, 7);
    const auto longFile = temp.getChildFile ("long.vrk");
    ASSERT_TRUE (writeGroupFile (longFile, { longTrack.get() }, "G", { 0 }, false));

    {
        Track loaded (longTrack->getPath(), longTrack->getRecord(), {});
        std::vector<double> progress;
        // The third argument holds a progress callback and a stop callback.
        EXPECT_EQ (loaded.readSourceSamples (0, longFile.getFullPathName(), { [&] (double p) { progress.push_back (p); }, {} }),
                   JobOutcome::completed);
        // Progress is reported after each piece as the fraction read: samplesPerPiece / length
        // after the first piece, then 1.0 after the last 1000 samples.
        EXPECT_EQ (progress, (std::vector<double> { (double) GroupStorageLayout::samplesPerPiece / (double) length, 1.0 }));
        EXPECT_EQ (loaded.getSamples()[length - 1], sampleValue (7, unprocessedChannel, length - 1));
    }
    {
        Track loaded (longTrack->getPath(), longTrack->getRecord(), {});
        // A stop callback that always returns true cancels the load at its first check, which
        // comes before the end because this track needs two pieces.
        EXPECT_EQ (loaded.readSourceSamples (0, longFile.getFullPathName(), { {}, [] { return true; } }),
                   JobOutcome::cancelled);
    }
    {
        // A region that runs past the file's end would read as silence.
        auto damaged = load (longFile);
        // The record's sample offset is moved to 1000 bytes before the file's end, so the track's
        // region runs past the end.
        put<std::uint64_t> (damaged, recordStart (damaged, 1, 0) + TrackRecord::Offsets::sampleOffset,
                            (std::uint64_t) damaged.getSize() - 1000);
        // The checksum is rewritten, so the failure comes from the region rather than from a
        // checksum mismatch.
        updateChecksum (damaged, 1);
        save (longFile, damaged);

        Track loaded (longTrack->getPath(), longTrack->getRecord(), {});
        // The load fails rather than filling the track with silence.
        EXPECT_EQ (loaded.readSourceSamples (0, longFile.getFullPathName()), JobOutcome::failed);
    }
}
}
