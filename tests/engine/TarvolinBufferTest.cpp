/*
 * Checks TarvolinBuffer, a ring of read-ahead samples for one track of a group file. setReader,
 * setTrack and setLoopRange choose what to buffer, and useTimeSlice fills the ring from the
 * reader. read hands out seven channels at a position, and gives zeros, counting a miss when a
 * reader is set but the samples are not buffered. The TimeSliceThread is never started, so each
 * test calls useTimeSlice by hand and decides exactly when fills happen. GatedInputStream stalls a
 * fill inside a file read, so that a test can reset the buffer or swap its reader while that fill
 * is in flight.
 */
#include "engine/playback/TarvolinBuffer.h"
#include "support/StorageTestFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
using namespace StorageTestFiles;

/** A file stream whose reads can be held up, to catch a fill in the middle of a read. */
class GatedInputStream : public juce::InputStream
{
public:
    // Only read is gated; the other stream calls pass straight to the wrapped file stream.
    explicit GatedInputStream (const juce::File& file) : stream (file) {}

    void arm()                  { armed = true; }
    // armed is cleared before the signal, so the read that is waiting goes on and later reads are
    // not held again.
    void release()              { armed = false; opened.signal(); }
    // Waits up to five seconds for a read to reach the gate. It returns false if none arrived in
    // that time.
    bool waitUntilEntered()     { return entered.wait (5000); }

    juce::int64 getTotalLength() override           { return stream.getTotalLength(); }
    bool isExhausted() override                     { return stream.isExhausted(); }
    juce::int64 getPosition() override              { return stream.getPosition(); }
    bool setPosition (juce::int64 p) override       { return stream.setPosition (p); }

    int read (void* dest, int numBytes) override
    {
        // While armed, a read first reports that it has started. It then blocks until release, or
        // for five seconds, before it touches the file.
        if (armed)
        {
            entered.signal();
            opened.wait (5000);
        }

        return stream.read (dest, numBytes);
    }

private:
    juce::FileInputStream stream;
    // armed is atomic because the test thread sets it while the fill thread reads it.
    std::atomic<bool> armed { false };
    juce::WaitableEvent entered, opened;
};

struct TarvolinBufferTest : testing::Test
{
    static constexpr juce::int64 shortLength = 20000, longLength = 140000;
    // The tags mark each track's sample values, so sampleValue can tell which track a read came
    // from.
    static constexpr int shortTag = 2, longTag = 4;

    void SetUp() override
    {
        auto shortTrack = makeTrack ("/short.wav", shortLength, true, shortTag);
        auto longTrack = makeTrack ("/long.wav", longLength, true, longTag);
        // As in the reader tests, true makes a processed track, so all seven channels carry tagged
        // data. The two tracks become records 0 and 1.
        ASSERT_TRUE (writeGroupFile (file, { shortTrack.get(), longTrack.get() }, "G", { 0, 1 }, false));
        reader = openReader();
    }

    std::unique_ptr<TarvolinFormatReader> openReader() const
    {
        // Each call opens a fresh stream on the same file, so readers made here do not share a
        // read position.
        return std::make_unique<TarvolinFormatReader> (file.createInputStream().release());
    }

    /** Reads n samples at position and checks every channel against the track. */
    void expectRead (TarvolinBuffer& buffer, juce::int64 position, int n, int tag, juce::int64 loopStart, juce::int64 loopEnd)
    {
        std::array<std::vector<float>, 7> channels;
        std::array<float*, 7> pointers {};

        for (size_t c = 0; c < 7; ++c)
            pointers[c] = (channels[c] = std::vector<float> ((size_t) n, -1.0f)).data();

        // read returns how many samples it delivered, and a full n is required.
        ASSERT_EQ (buffer.read (pointers.data(), position, n), n) << "at " << position;

        for (int i = 0; i < n; ++i)
        {
            // The expected source index wraps inside the loop. With loop 1000 to 131000, a read of
            // 200 at 130900 expects indices 130900 to 130999, then 1000 to 1099.
            const auto index = loopStart + (position - loopStart + i) % (loopEnd - loopStart);

            for (int c = 0; c < 7; ++c)
                ASSERT_EQ (channels[(size_t) c][(size_t) i], sampleValue (tag, c, index)) << "channel " << c << " index " << index;
        }
    }

    // Returns what read delivered and reports whether all seven channels came back as exact zeros,
    // which is what a miss must write.
    static int readSilently (TarvolinBuffer& buffer, juce::int64 position, int n, bool& allZero)
    {
        std::array<std::vector<float>, 7> channels;
        std::array<float*, 7> pointers {};

        for (size_t c = 0; c < 7; ++c)
            pointers[c] = (channels[c] = std::vector<float> ((size_t) n, -1.0f)).data();

        const auto result = buffer.read (pointers.data(), position, n);
        allZero = true;

        for (auto& channel : channels)
            for (auto value : channel)
                allZero = allZero && value == 0.0f;

        return result;
    }

    static void fillUp (TarvolinBuffer& buffer)
    {
        // Stops at capacity or after 100 slices, so a buffer that never fills cannot hang the
        // test.
        for (int slice = 0; slice < 100 && buffer.getNumBufferedSamples() < TarvolinBuffer::capacity; ++slice)
            buffer.useTimeSlice();
    }

    TemporaryFolder temp;
    juce::File file = temp.getChildFile ("g.vrk");
    std::unique_ptr<TarvolinFormatReader> reader;
    juce::TimeSliceThread thread { "read-ahead test" };   // never started: slices are driven by hand
};

TEST_F (TarvolinBufferTest, SequentialReadsFollowTheFileAcrossTheRingWrapAndTheLoopEnd)
{
    TarvolinBuffer buffer (thread);
    constexpr juce::int64 loopStart = 1000, loopEnd = 131000;
    ASSERT_TRUE (buffer.setReader (reader.get()));
    ASSERT_TRUE (buffer.setTrack (1));
    ASSERT_TRUE (buffer.setLoopRange (loopStart, loopEnd));

    bool silent = false;
    juce::int64 position = loopStart;
    // The first read at a new position finds nothing buffered and returns 0, but it moves the ring
    // to loopStart so that the slices below fill from there.
    EXPECT_EQ (readSilently (buffer, position, 700, silent), 0);   // positions the ring
    fillUp (buffer);
    EXPECT_EQ (buffer.getNumBufferedSamples(), TarvolinBuffer::capacity);

    // Three times round the ring and twice round the loop, in uneven reads;
    // the ring is topped up as a read-ahead thread would.
    juce::uint64 missesBefore = buffer.getNumMisses();

    for (juce::int64 done = 0; done < 300000;)
    {
        // Reads of 700 to 712 samples land at uneven offsets against the ring and loop edges. One
        // slice after each read keeps the ring ahead.
        const int n = 700 + (int) (done % 13);
        expectRead (buffer, position, n, longTag, loopStart, loopEnd);

        if (testing::Test::HasFatalFailure())
            return;

        // The position wraps to loopStart exactly as the expected index does in expectRead.
        position = loopStart + (position - loopStart + n) % (loopEnd - loopStart);
        done += n;
        buffer.useTimeSlice();
    }

    // With no new misses, every read in the run was served from the ring, across its wrap and the
    // loop end.
    EXPECT_EQ (buffer.getNumMisses(), missesBefore);
    EXPECT_EQ (buffer.getReadPosition(), position);
}

TEST_F (TarvolinBufferTest, UnderrunsAndMissingReadersGiveZeros)
{
    TarvolinBuffer buffer (thread);
    bool silent = false;

    // With no reader, a read gives zeros without counting a miss. The slice returns 1, the delay
    // in milliseconds before the thread calls again, against 100 for an empty loop below.
    EXPECT_EQ (readSilently (buffer, 0, 64, silent), 0);
    EXPECT_TRUE (silent);
    EXPECT_EQ (buffer.getNumMisses(), 0u) << "no reader: nothing was missed";
    EXPECT_EQ (buffer.useTimeSlice(), 1);

    buffer.setReader (reader.get());
    buffer.setTrack (0);
    buffer.setLoopRange (0, shortLength);

    // With a reader but nothing buffered, the read is a miss: all zeros, and the count becomes
    // one.
    EXPECT_EQ (readSilently (buffer, 0, 64, silent), 0);
    EXPECT_TRUE (silent);
    EXPECT_EQ (buffer.getNumMisses(), 1u);

    buffer.useTimeSlice();
    // One slice adds at most maxSamplesPerSlice samples.
    EXPECT_EQ (buffer.getNumBufferedSamples(), TarvolinBuffer::maxSamplesPerSlice);
    // Asking for one more than is buffered gives no partial read. The whole request is zeros and
    // counts as a miss.
    EXPECT_EQ (readSilently (buffer, 0, TarvolinBuffer::maxSamplesPerSlice + 1, silent), 0) << "more than is buffered";
    EXPECT_TRUE (silent);
    EXPECT_EQ (buffer.getNumMisses(), 2u);
    // The failed read consumed nothing, so reading 4096 from position 0 is served from that single
    // slice.
    expectRead (buffer, 0, 4096, shortTag, 0, shortLength);

    // A deleted reader is no reader.
    reader.reset();
    // Once the reader is deleted, reads give zeros and the slice is back to the no-reader delay of
    // 1.
    EXPECT_EQ (readSilently (buffer, 4096, 16, silent), 0);
    EXPECT_TRUE (silent);
    EXPECT_EQ (buffer.useTimeSlice(), 1);
}

TEST_F (TarvolinBufferTest, ResetsOnlyWhenTrackLoopOrPositionChange)
{
    TarvolinBuffer buffer (thread);
    buffer.setReader (reader.get());
    buffer.setTrack (1);
    buffer.setLoopRange (0, longLength);
    bool silent = false;
    readSilently (buffer, 0, 16, silent);
    fillUp (buffer);
    const auto full = buffer.getNumBufferedSamples();
    ASSERT_EQ (full, TarvolinBuffer::capacity);

    // Setting the same loop range again returns false and keeps the ring.
    EXPECT_FALSE (buffer.setLoopRange (0, longLength));
    EXPECT_EQ (buffer.getNumBufferedSamples(), full);

    // The file has only records 0 and 1, so indices 2 and -1 are refused and leave the track and
    // the ring as they were.
    EXPECT_FALSE (buffer.setTrack (2)) << "no such record";
    EXPECT_FALSE (buffer.setTrack (-1));
    EXPECT_EQ (buffer.getNumBufferedSamples(), full);
    EXPECT_EQ (buffer.getTrack(), 1);

    // A read at the following position takes buffered samples without the file.
    expectRead (buffer, 0, 500, longTag, 0, longLength);
    // A served read removes the samples it took from the ring.
    EXPECT_EQ (buffer.getNumBufferedSamples(), full - 500);

    // A jump empties the ring and refills it from the new position.
    EXPECT_EQ (readSilently (buffer, 70000, 500, silent), 0);
    EXPECT_EQ (buffer.getNumBufferedSamples(), 0);
    fillUp (buffer);
    expectRead (buffer, 70000, 500, longTag, 0, longLength);

    // A real change of track or loop returns true and empties the ring.
    EXPECT_TRUE (buffer.setTrack (0));
    EXPECT_EQ (buffer.getNumBufferedSamples(), 0);
    EXPECT_TRUE (buffer.setLoopRange (10, 20000));
    EXPECT_EQ (buffer.getNumBufferedSamples(), 0);
}

TEST_F (TarvolinBufferTest, ShortAndEmptyLoops)
{
    TarvolinBuffer buffer (thread);
    buffer.setReader (reader.get());
    buffer.setTrack (0);

    // A loop of 100 samples read in pieces that stop at its end, as the group
    // reads it: after the first fill, every lap is served from the ring.
    constexpr juce::int64 loopStart = 300, loopEnd = 400;
    buffer.setLoopRange (loopStart, loopEnd);
    bool silent = false;
    readSilently (buffer, loopStart, 64, silent);
    buffer.useTimeSlice();
    // The loop is only 100 samples long, yet a slice still fills maxSamplesPerSlice, so the ring
    // must hold the loop repeated.
    EXPECT_EQ (buffer.getNumBufferedSamples(), TarvolinBuffer::maxSamplesPerSlice) << "a short loop fills as fast as a long one";
    const auto misses = buffer.getNumMisses();

    juce::int64 position = loopStart;

    for (int piece = 0; piece < 400; ++piece)
    {
        // Pieces are at most 64 samples and end exactly at loopEnd, so each lap is a read of 64
        // followed by one of 36.
        const auto n = (int) juce::jmin<juce::int64> (64, loopEnd - position);
        expectRead (buffer, position, n, shortTag, loopStart, loopEnd);

        if (testing::Test::HasFatalFailure())
            return;

        position += n;

        if (position >= loopEnd)
            position = loopStart;

        buffer.useTimeSlice();
    }

    // Four hundred pieces of looping without a new miss shows each lap came from the ring.
    EXPECT_EQ (buffer.getNumMisses(), misses);

    // Nothing to loop over: silence, and the thread is not asked back soon.
    buffer.setLoopRange (500, 500);
    // An empty range such as 500 to 500 reads as zeros, and the slice asks for a 100 ms delay
    // instead of 1.
    EXPECT_EQ (readSilently (buffer, 500, 32, silent), 0);
    EXPECT_TRUE (silent);
    EXPECT_EQ (buffer.useTimeSlice(), 100);
}

TEST_F (TarvolinBufferTest, AFillThatBeganBeforeAResetCommitsNothing)
{
    // Each row names a reset, the action that performs it while a fill is held, and what the ring
    // must give after refilling: the track's tag, the read position and the loop end.
    struct Reset
    {
        const char* name;
        std::function<void (TarvolinBuffer&)> apply;
        int tagAfter;
        juce::int64 positionAfter, loopEndAfter;
    };

    const Reset resets[] = {
        { "new track", [] (TarvolinBuffer& b) { b.setTrack (0); }, shortTag, 0, longLength },
        { "new loop",  [] (TarvolinBuffer& b) { b.setLoopRange (0, 10000); }, longTag, 0, 10000 },
        { "jump",      [] (TarvolinBuffer& b) { bool s; readSilently (b, 5000, 16, s); }, longTag, 5000, longLength },
    };

    for (const auto& reset : resets)
    {
        SCOPED_TRACE (reset.name);
        // The reader reads the file's header through the gate while it is still unarmed, which
        // isValid then confirms.
        auto* gate = new GatedInputStream (file);
        TarvolinFormatReader gatedReader (gate);
        ASSERT_TRUE (gatedReader.isValid());

        TarvolinBuffer buffer (thread);
        buffer.setReader (&gatedReader);
        buffer.setTrack (1);
        buffer.setLoopRange (0, longLength);
        bool silent = false;
        // This first read sets position 0 as the place the held fill starts from.
        readSilently (buffer, 0, 16, silent);

        gate->arm();
        // The fill runs on its own thread, so the test can act while that fill is stalled inside a
        // file read.
        std::thread filler ([&] { buffer.useTimeSlice(); });
        ASSERT_TRUE (gate->waitUntilEntered());

        // The reset lands while the fill is still inside its read. The fill must then find on
        // return that its samples belong to the old state.
        reset.apply (buffer);
        gate->release();
        filler.join();

        EXPECT_EQ (buffer.getNumBufferedSamples(), 0) << "stale samples were committed";

        fillUp (buffer);
        // The refill has to follow the state the reset set up, not the one the held fill started
        // with.
        expectRead (buffer, reset.positionAfter, 256, reset.tagAfter, 0, reset.loopEndAfter);
    }
}

TEST_F (TarvolinBufferTest, TheReaderIsReplacedOnlyBetweenFills)
{
    auto* gate = new GatedInputStream (file);
    auto gatedReader = std::make_unique<TarvolinFormatReader> (gate);

    TarvolinBuffer buffer (thread);
    buffer.setReader (gatedReader.get());
    buffer.setTrack (1);
    buffer.setLoopRange (0, longLength);
    bool silent = false;
    readSilently (buffer, 0, 16, silent);

    gate->arm();
    // As above, a fill is stalled inside a file read of the gated reader.
    std::thread filler ([&] { buffer.useTimeSlice(); });
    ASSERT_TRUE (gate->waitUntilEntered());

    std::atomic<bool> replaced { false };
    // setReader runs on a third thread, and the test expects it to block until the held fill
    // finishes.
    std::thread replacer ([&]
    {
        buffer.setReader (reader.get());
        replaced = true;
    });

    // The test gives setReader 100 ms to finish early. If replaced is still false after that,
    // setReader waited for the fill.
    juce::Thread::sleep (100);
    EXPECT_FALSE (replaced.load()) << "replaced while a fill was reading";

    gate->release();
    filler.join();
    replacer.join();
    EXPECT_TRUE (replaced.load());

    // The old reader can go; the ring holds nothing from it.
    gatedReader.reset();
    EXPECT_EQ (buffer.getNumBufferedSamples(), 0);
    // Track 0 is chosen after the swap, so the refill reads the short track through the new
    // reader. The loop range stays 0 to longLength, and the read of 1000 stays within the short
    // track.
    buffer.setTrack (0);
    readSilently (buffer, 0, 16, silent);
    fillUp (buffer);
    expectRead (buffer, 0, 1000, shortTag, 0, longLength);
}
}
