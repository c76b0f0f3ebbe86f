/*
 * Plays a three-track group file and checks the exact samples that come out against what each
 * block should hold. The fixture writes a file with one unprocessed track and two processed ones,
 * and opens it as a Group with a read-ahead thread and a transport. Tests pull from the group
 * directly or through the transport. render builds expected output with renderTrackBlock from
 * sampleValue, which gives every track, channel and position a known value, so expected blocks are
 * described as position lists, wraps and fades included. The stress test runs the audio callback,
 * a reader-replacing job and random control changes on three threads against PlaybackModel.
 */
#include "engine/model/Group.h"
#include "engine/playback/RenderLaw.h"
#include "support/StorageTestFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace
{
using namespace StorageTestFiles;

/** What a group plays, modelled piece by piece, for checking whole blocks. */
struct PlaybackModel
{
    // Track the callback plays now.
    int track = 0;
    // Next read position in samples.
    juce::int64 position = 0;
    // Set after a fade out, so the next piece starts with a fade in over at most Group::fadeLength
    // samples.
    bool fadeInNext = false;
    // The loop range, read back from the group after every change.
    juce::int64 loopStart = 0, loopEnd = 0;
    // A track switch requested but not yet taken by the callback; -1 means none.
    int pendingTrack = -1;
    // A position jump waiting for the callback; -1 means none.
    juce::int64 pendingJump = -1;
};

struct GroupPlaybackTest : testing::Test
{
    // Each track's length in samples, about 1.13 s at 44100.
    static constexpr juce::int64 length = 50000;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        // The master gain input is static, so it is set here and in TearDown to keep one test's
        // level from reaching the next. gain is the factor every expected block is scaled by,
        // about 0.99993 at input 1 according to the breakpoints below.
        Group::setMasterGainInput (1.0f);
        gain = Group::getMasterGain (1.0f);

        std::vector<std::unique_ptr<Track>> made;
        made.push_back (makeTrack ("/plain.wav", length, false, 0));
        made.push_back (makeTrack ("/snare.wav", length, true, 1));
        made.push_back (makeTrack ("/kick.wav", length, true, 2));
        // The plain track is written unprocessed, and the snare and kick are written as processed,
        // with layers.
        ASSERT_TRUE (writeGroupFile (file, { made[0].get(), made[1].get(), made[2].get() }, "G", { 0, 1, 2 }, true));

        group = std::make_unique<Group> (file.getFullPathName(), thread, &transport);
        ASSERT_TRUE (group->isLoadedOk());
    }

    void TearDown() override
    {
        Group::setMasterGainInput (1.0f);
        // Detaches the group from the transport before destroying it, so the transport keeps no
        // pointer to a destroyed source.
        transport.setSource (nullptr);
        group.reset();
    }

    // Plays at 44100 with the given block size; the transport must report playing before a test
    // pulls.
    void startTransport (int samplesPerBlock = blockSize)
    {
        transport.prepareToPlay (samplesPerBlock, 44100.0);
        transport.setSource (group.get());
        transport.start();
        ASSERT_TRUE (transport.isPlaying());
    }

    /** One block from the group (or through the transport); channel 1 must equal channel 0. */
    std::vector<float> pull (int numSamples, bool throughTransport = false)
    {
        // Both channels start cleared, so any sample the group leaves untouched reads as zero.
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        const juce::AudioSourceChannelInfo info (&buffer, 0, numSamples);

        if (throughTransport)
            transport.getNextAudioBlock (info);
        else
            group->getNextAudioBlock (info);

        // The group must write the same mono signal to both channels; only channel 0 is returned.
        for (int i = 0; i < numSamples; ++i)
            EXPECT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << "channel 1 differs at " << i;

        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + numSamples };
    }

    // Polls every 5 ms, up to 1000 times (about five seconds), until the read-ahead ring holds
    // numSamples; returns false if it never does.
    static bool waitForBufferedIn (Group& g, juce::int64 numSamples = blockSize)
    {
        for (int i = 0; i < 1000; ++i)
        {
            if (g.getReadAheadBuffer().getNumBufferedSamples() >= numSamples)
                return true;

            juce::Thread::sleep (5);
        }

        return false;
    }

    bool waitForBuffered (juce::int64 numSamples)    { return waitForBufferedIn (*group, numSamples); }

    /** The next block that the read-ahead buffer can serve whole. */
    std::vector<float> pullSound (int numSamples, bool throughTransport = false)
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            // A block that runs dry after a loop wrap has moved on already:
            // pulled only once the ring holds a whole block, it cannot.
            waitForBuffered (numSamples);
            // An underrun during the pull shows as a higher count. Such a block is thrown away,
            // and the pull is repeated once the ring has filled again.
            const auto misses = group->getNumUnderruns();
            auto block = pull (numSamples, throughTransport);

            if (group->getNumUnderruns() == misses)
                return block;

            EXPECT_TRUE (waitForBuffered (numSamples));
        }

        // After 100 failed attempts the test fails and gets an empty block.
        ADD_FAILURE() << "the buffer never filled";
        return {};
    }

    /** Samples of a track rendered at knob values, as channel 0 of a buffer. */
    static juce::AudioBuffer<float> render (int track, bool processed, KnobValues knobs,
                                            const std::vector<juce::int64>& positions)
    {
        // Seven one-channel sources: channels 0 to 5 are the layers and 6 the samples. An
        // unprocessed track has zero layers and always renders bypassed, so only its samples come
        // through.
        const auto n = (int) positions.size();
        std::array<juce::AudioBuffer<float>, 7> sources;
        std::array<const juce::AudioBuffer<float>*, 7> pointers {};

        for (int c = 0; c < 7; ++c)
        {
            sources[(size_t) c].setSize (1, n);

            for (int i = 0; i < n; ++i)
                sources[(size_t) c].setSample (0, i, processed || c == 6 ? sampleValue (track, c, positions[(size_t) i]) : 0.0f);

            pointers[(size_t) c] = &sources[(size_t) c];
        }

        juce::AudioBuffer<float> output (1, n), scratch (1, n);
        output.clear();
        // Renders n samples from offset 0; callers scale the result by gain afterwards.
        renderTrackBlock (output, pointers, scratch, 0, n, knobs.focus, knobs.fine, processed ? knobs.bypass : true);
        return output;
    }

    // Returns start, start + 1, ... start + count - 1; callers join such ranges to describe a
    // wrap.
    static std::vector<juce::int64> range (juce::int64 start, int count)
    {
        std::vector<juce::int64> positions;

        for (int i = 0; i < count; ++i)
            positions.push_back (start + i);

        return positions;
    }

    // actual must hold at least offset plus the expected length; samples may differ by 1e-6, and
    // the first mismatch ends the check.
    static void expectSame (const std::vector<float>& actual, const juce::AudioBuffer<float>& expected, int offset = 0)
    {
        ASSERT_GE ((int) actual.size(), offset + expected.getNumSamples());

        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_NEAR (actual[(size_t) (offset + i)], expected.getSample (0, i), 1e-6f) << "sample " << offset + i;
    }

    TemporaryFolder temp;
    juce::File file = temp.getChildFile ("g.vrk");
    // Read-ahead thread shared by the fixture's group and by the groups made inside tests.
    juce::TimeSliceThread thread { "playbackReadAheadThreadName" };
    std::unique_ptr<Group> group;
    juce::AudioTransportSource transport;
    float gain = 1.0f;
};

//==============================================================================
TEST_F (GroupPlaybackTest, PlaysTheSelectedTrackAtItsKnobs)
{
    // Pulls straight from the group, without the transport: three consecutive blocks from position
    // 1000.
    group->prepareToPlay (blockSize, 44100.0);
    group->updatePlaybackTrack (1);
    group->setSelectedTrackKnobs (4.5f, 0.25f, false);
    group->setNextReadPosition (1000);

    auto block = pullSound (blockSize);
    auto expected = render (1, true, { 4.5f, 0.25f, false }, range (1000, blockSize));
    expected.applyGain (gain);
    expectSame (block, expected);
    EXPECT_GT (group->getMeterValue(), 0.0f) << "the layers left out are measured";

    // unchanged keeps focus and fine and turns on only bypass; the next block continues from 1512.
    group->setSelectedTrackKnobs (KnobValues::unchanged, KnobValues::unchanged, true);
    block = pullSound (blockSize);
    expected = render (1, true, { 0, 0, true }, range (1000 + blockSize, blockSize));
    expected.applyGain (gain);
    expectSame (block, expected);

    // A plain track plays unprocessed and measures nothing.
    group->updatePlaybackTrack (0);
    // Continues at 2024 on track 0, rendered as unprocessed.
    block = pullSound (blockSize);
    expected = render (0, false, {}, range (1000 + 2 * blockSize, blockSize));
    expected.applyGain (gain);
    expectSame (block, expected);
    EXPECT_EQ (group->getMeterValue(), 0.0f);
}

TEST_F (GroupPlaybackTest, LoopEndFadesOutAndInAroundTheWrap)
{
    // Loop from 0 to 1000; setting only the end keeps the start at 0.
    group->prepareToPlay (blockSize, 44100.0);
    group->updatePlaybackTrack (2);
    group->setLoopEnd (1000);
    ASSERT_EQ (group->getLoopStart(), 0);
    ASSERT_EQ (group->getLoopEnd(), 1000);

    // The first block, 0 to 511, ends before the loop end and has no fades.
    auto first = render (2, true, {}, range (0, blockSize));
    first.applyGain (gain);
    expectSame (pullSound (blockSize), first);

    // 488 samples to the loop end, the last 20 faded out, then the wrap and
    // 24 samples from the loop start, the first 20 faded in.
    auto positions = range (512, 488);
    const auto fromStart = range (0, 24);
    positions.insert (positions.end(), fromStart.begin(), fromStart.end());
    auto second = render (2, true, {}, positions);
    // The fade out covers samples 468 to 487 of the block and the fade in covers 488 to 507.
    second.applyGainRamp (0, 468, 20, 1.0f, 0.0f);
    second.applyGainRamp (0, 488, 20, 0.0f, 1.0f);
    second.applyGain (gain);
    expectSame (pullSound (blockSize), second);
    // 24 samples were played past the wrap, so 24 is next.
    EXPECT_EQ (group->getNextReadPosition(), 24);

    // A block that ends exactly at the loop end wraps without fades.
    group->setNextReadPosition (1000 - 256);
    auto exact = render (2, true, {}, range (1000 - 256, 256));
    exact.applyGain (gain);
    expectSame (pullSound (256), exact);
    auto after = render (2, true, {}, range (0, 256));
    after.applyGain (gain);
    expectSame (pullSound (256), after);
}

TEST_F (GroupPlaybackTest, TrackSwitchesFadeWithinTwentySamples)
{
    // Runs through the transport, so the switch below happens while playing.
    startTransport();
    auto expected = render (0, false, {}, range (0, blockSize));
    expected.applyGain (gain);
    expectSame (pullSound (blockSize, true), expected);

    EXPECT_TRUE (group->updatePlaybackTrack (2));
    // While playing, the index changes only in the next callback.
    EXPECT_EQ (group->getPlaybackTrackIndex(), 0) << "the switch waits for the callback";

    // The old track fades out over 20 samples; the ring is empty after the
    // switch, so the rest of the block is silent.
    const auto switchBlock = pull (blockSize, true);
    auto fadeOut = render (0, false, {}, range (512, 20));
    fadeOut.applyGainRamp (0, 0, 20, 1.0f, 0.0f);
    fadeOut.applyGain (gain);
    expectSame (switchBlock, fadeOut);

    for (int i = 20; i < blockSize; ++i)
        ASSERT_EQ (switchBlock[(size_t) i], 0.0f) << i;

    EXPECT_EQ (group->getPlaybackTrackIndex(), 2);
    // 512 plus the 20 samples played during the fade out.
    EXPECT_EQ (group->getNextReadPosition(), 532);

    // The new track comes in where the old one left, fading in.
    auto fadeIn = render (2, true, {}, range (532, blockSize));
    fadeIn.applyGainRamp (0, 0, 20, 0.0f, 1.0f);
    fadeIn.applyGain (gain);
    expectSame (pullSound (blockSize, true), fadeIn);

    // Stopped, a switch happens at once and without fades.
    transport.stop();
    // With the transport stopped, the new index is set at once, and the next block continues at
    // 1044 with no fade.
    EXPECT_TRUE (group->updatePlaybackTrack (1));
    EXPECT_EQ (group->getPlaybackTrackIndex(), 1);
    auto immediate = render (1, true, {}, range (532 + blockSize, blockSize));
    immediate.applyGain (gain);
    expectSame (pullSound (blockSize), immediate);
}

TEST_F (GroupPlaybackTest, SwitchingBackBeforeTheCallbackKeepsTheTrackPlaying)
{
    startTransport();
    pullSound (blockSize, true);
    // Switching away and back before any callback cancels the switch: the next block continues at
    // 512 on track 0 with no fade and no gap.
    group->updatePlaybackTrack (2);
    group->updatePlaybackTrack (0);
    EXPECT_EQ (group->getSelectedTrackIndex(), 0);

    auto expected = render (0, false, {}, range (blockSize, blockSize));
    expected.applyGain (gain);
    expectSame (pull (blockSize, true), expected);
    EXPECT_EQ (group->getPlaybackTrackIndex(), 0);
}

TEST_F (GroupPlaybackTest, MasterGainAndClipping)
{
    struct Breakpoint { float input, gain; };

    // Pairs of input level and master gain, checked to within 1e-6.
    const Breakpoint breakpoints[] = {
        { 0.0f, 0.0f }, { 0.04f, 0.05f }, { 0.08f, 0.1f }, { 0.0801f, 0.0997550f },
        { 0.5f, 0.3365248f }, { 1.0f, 0.9999326f }, { 1.4f, 2.1985075f },
    };

    for (const auto& b : breakpoints)
        EXPECT_NEAR (Group::getMasterGain (b.input), b.gain, 1e-6f) << b.input;

    group->prepareToPlay (blockSize, 44100.0);
    group->updatePlaybackTrack (1);
    // Focus 5 on a processed track; the first pull happens before the gain changes.
    group->setSelectedTrackKnobs (5.0f, 0.0f, false);
    pullSound (blockSize);

    // Silent at level 0, but still rendered and measured.
    Group::setMasterGainInput (0.0f);
    const auto silent = pullSound (blockSize);
    EXPECT_TRUE (std::all_of (silent.begin(), silent.end(), [] (float v) { return v == 0.0f; }));
    // Level 0 silences the output, but the meter still sees the rendered signal.
    EXPECT_GT (group->getMeterValue(), 0.0f);

    Group::setMasterGainInput (0.5f);
    // Positions continue at 1024 because two blocks were pulled before this one.
    auto expected = render (1, true, { 5.0f, 0.0f, false }, range (2 * blockSize, blockSize));
    expected.applyGain (Group::getMasterGain (0.5f));
    expectSame (pullSound (blockSize), expected);

    // The clip flag: a peak of 1.04 does not set it, 1.06 does, and it stays.
    Group::setMasterGainInput (1.0f);

    for (auto [peak, clips] : { std::pair { 1.04f, false }, { 1.06f, true } })
    {
        SCOPED_TRACE (peak);
        auto loud = makeTrack ("/loud.wav", 20000, false, 0);
        // Filling with peak / gain makes the output after master gain come out at peak.
        std::fill (loud->getSamples(), loud->getSamples() + 20000, peak / gain);
        const auto loudFile = temp.getChildFile ("loud.vrk");
        ASSERT_TRUE (writeGroupFile (loudFile, { loud.get() }, "L", { 0 }, false));

        // A group with no transport, pulled directly.
        Group loudGroup (loudFile.getFullPathName(), thread, nullptr);
        loudGroup.prepareToPlay (blockSize, 44100.0);
        // Two blocks are pulled, each only after the ring holds a full block, and the second one
        // is measured.
        ASSERT_TRUE (waitForBufferedIn (loudGroup));
        juce::AudioBuffer<float> buffer (2, blockSize);
        loudGroup.getNextAudioBlock ({ &buffer, 0, blockSize });
        ASSERT_TRUE (waitForBufferedIn (loudGroup));
        loudGroup.getNextAudioBlock ({ &buffer, 0, blockSize });
        EXPECT_NEAR (buffer.getMagnitude (0, 0, blockSize), peak, 1e-5f);
        // The flag's threshold lies between 1.04 and 1.06.
        EXPECT_EQ (loudGroup.getClipFlag(), clips);
        loudGroup.getNextAudioBlock ({ &buffer, 0, blockSize });
        EXPECT_EQ (loudGroup.getClipFlag(), clips) << "sticky until reset";
        loudGroup.resetClipFlag();
        EXPECT_FALSE (loudGroup.getClipFlag());
        loudGroup.releaseResources();
    }
}

TEST_F (GroupPlaybackTest, PositionsOutsideTheGroupGoToTheStart)
{
    group->prepareToPlay (blockSize, 44100.0);

    // A position at or past the end, or a negative one, goes to 0; 300 is set first so that a 0
    // cannot be left over from before.
    for (juce::int64 p : { length, length + 10, (juce::int64) -1 })
    {
        group->setNextReadPosition (300);
        group->setNextReadPosition (p);
        EXPECT_EQ (group->getNextReadPosition(), 0) << p;
    }

    // The last valid sample position is kept as it is.
    group->setNextReadPosition (length - 1);
    EXPECT_EQ (group->getNextReadPosition(), length - 1);
}

TEST_F (GroupPlaybackTest, EmptyAndTinyLoops)
{
    // A group whose only track has no samples has nothing to loop over: the
    // callback returns silence at once.
    {
        // A group made with no file path, on the fixture's thread, using the temporary folder.
        Group empty ("", thread, nullptr, nullptr, temp.getFolder());
        empty.insertTrack (makeTrack ("/empty.wav", 0, false, 0), DrumType::kick, 1);
        empty.prepareToPlay (blockSize, 44100.0);
        EXPECT_EQ (empty.getLoopEnd(), empty.getLoopStart());
        juce::AudioBuffer<float> buffer (2, blockSize);
        empty.getNextAudioBlock ({ &buffer, 0, blockSize });
        EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f);
        empty.releaseResources();
    }

    // A loop of 100 samples is served from the ring lap after lap.
    group->prepareToPlay (64, 44100.0);
    group->updatePlaybackTrack (2);
    group->setLoopStart (100);
    group->setLoopEnd (200);
    pullSound (64);
    // Waits until half the ring is full before counting underruns, so the warm-up does not count.
    ASSERT_TRUE (waitForBuffered (TarvolinBuffer::capacity / 2));
    const auto misses = group->getNumUnderruns();

    for (int block = 0; block < 300; ++block)
    {
        const auto samples = pull (64);
        // Each of the 300 blocks, pulled without waiting, must hold sound, and the underrun count
        // must not grow.
        ASSERT_GT (*std::max_element (samples.begin(), samples.end()), 0.0f) << "block " << block;
    }

    EXPECT_EQ (group->getNumUnderruns(), misses);
}

TEST_F (GroupPlaybackTest, RemovingTheLastTrackWhilePlayingStopsTheTransportLater)
{
    // Leaves track 0 as the only track before playing.
    group->removeTrack (1);
    group->removeTrack (2);
    startTransport();
    pullSound (blockSize, true);

    // The removal is accepted at once but applied by the callback.
    EXPECT_TRUE (group->removeTrack (0));
    EXPECT_FALSE (group->getTrack (0)->isRemoved()) << "left to the callback";

    const auto start = juce::Time::getMillisecondCounterHiRes();
    pull (blockSize, true);
    // The callback must not block: it marks the track removed and returns within 200 ms, with the
    // transport still running.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 200.0) << "the callback waited for the stop";
    EXPECT_TRUE (group->getTrack (0)->isRemoved());
    EXPECT_TRUE (transport.isPlaying());

    // The stop reaches the transport only through the message thread, so the message loop runs for
    // 1.5 s before the check.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
    EXPECT_FALSE (transport.isPlaying());
}

TEST_F (GroupPlaybackTest, ReplacingTheReaderWhilePlaying)
{
    startTransport();
    std::atomic<bool> done { false };

    // As a save or an analysis does it, from its own thread.
    std::thread job ([&]
    {
        // Thirty reopenings 3 ms apart, while the main thread pulls a block through the transport
        // about every millisecond.
        for (int i = 0; i < 30; ++i)
        {
            group->openStorageReader (true);
            juce::Thread::sleep (3);
        }

        done = true;
    });

    while (! done)
    {
        pull (blockSize, true);
        juce::Thread::sleep (1);
    }

    job.join();

    // Whatever was cut short, the group plays the file through its last reader.
    transport.stop();
    // Positioned at 1000 after stopping, track 0 must play exactly the file's samples.
    group->setNextReadPosition (1000);
    auto expected = render (0, false, {}, range (1000, blockSize));
    expected.applyGain (gain);
    expectSame (pullSound (blockSize), expected);
}

//==============================================================================
// Switches tracks, loops and positions while an audio thread pulls blocks and
// the playback reader is replaced from a job thread, and checks every block
// against a model of the group. Run it under ThreadSanitizer as well.
TEST_F (GroupPlaybackTest, StressSwitchingWhileTheCallbackRuns)
{
    // Blocks of 256 samples, pulled about every 1.5 ms.
    constexpr int stressBlock = 256;

    // Selects each track in turn to turn on its bypass, so every output sample equals the track's
    // unprocessed channel value at its position.
    for (int i = 0; i < 3; ++i)
    {
        group->updatePlaybackTrack (i);
        group->setSelectedTrackKnobs (0.0f, 0.0f, true);   // bypass: every sample names its track and position
    }

    group->updatePlaybackTrack (0);
    startTransport (stressBlock);

    // Guards model. The control loop and the audio thread each hold it for a whole change or a
    // whole block, so the model and the group see the same changes in the same order.
    std::mutex stateMutex;
    PlaybackModel model;
    model.loopStart = group->getLoopStart();
    model.loopEnd = group->getLoopEnd();
    model.position = group->getNextReadPosition();

    std::atomic<bool> running { true };
    std::vector<std::string> failures;
    int blocksWithSound = 0, blocks = 0;

    // The audio thread builds the model's expected block, pulls a real block through the transport
    // and compares the two.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> actual (2, stressBlock), expected (1, stressBlock);
        const juce::AudioSourceChannelInfo info (&actual, 0, stressBlock);

        while (running)
        {
            {
                const std::lock_guard<std::mutex> scope (stateMutex);

                // The model's block, piece by piece, with its state before each piece.
                std::vector<std::pair<int, PlaybackModel>> pieces;
                // Works on a copy, so the stored model only moves as far as the group is shown to
                // have played.
                auto m = model;
                expected.clear();

                for (int done = 0, remaining = stressBlock; remaining > 0;)
                {
                    // A position outside the loop, left by a jump or a loop change, starts again
                    // at the loop start.
                    if (m.position >= m.loopEnd || m.position < m.loopStart)
                        m.position = m.loopStart;

                    const auto available = m.loopEnd - m.position;
                    auto n = (int) juce::jmin<juce::int64> (available, remaining);
                    // A piece that reaches the loop end with part of the block still to fill fades
                    // out; one that ends exactly with the block does not. Example: at position
                    // 900, with loop end 1000 and 256 samples left, n is 100 and the piece fades
                    // out.
                    bool fadeOut = n == available && available < remaining;

                    // A pending switch or jump cuts the piece to at most fadeLength samples, all
                    // of them fading out, before the change is taken.
                    if (m.pendingTrack >= 0 || m.pendingJump >= 0)
                    {
                        fadeOut = true;
                        n = juce::jmin (n, Group::fadeLength);
                    }

                    // Records the piece's start in the block and the state before it, so the model
                    // can be set back to that point if the piece was not played.
                    pieces.emplace_back (done, m);
                    remaining -= n;

                    for (int i = 0; i < n; ++i)
                        expected.setSample (0, done + i, sampleValue (m.track, unprocessedChannel, m.position + i));

                    if (m.fadeInNext)
                    {
                        expected.applyGainRamp (0, done, juce::jmin (n, Group::fadeLength), 0.0f, 1.0f);
                        m.fadeInNext = false;
                    }

                    m.position += n;
                    done += n;

                    if (m.position >= m.loopEnd)
                        m.position = m.loopStart;

                    if (fadeOut)
                    {
                        const auto fade = juce::jmin (n, Group::fadeLength);
                        expected.applyGainRamp (0, done - fade, fade, 1.0f, 0.0f);
                        m.fadeInNext = true;
                    }

                    // Pending changes take effect only after their fade out has been played.
                    if (m.pendingTrack >= 0)
                        m.track = std::exchange (m.pendingTrack, -1);

                    if (m.pendingJump >= 0)
                        m.position = std::exchange (m.pendingJump, -1);
                }

                // A closing entry with the end of the block and the final state.
                pieces.emplace_back (stressBlock, m);
                expected.applyGain (gain);

                actual.clear();
                transport.getNextAudioBlock (info);
                ++blocks;

                // Pieces match until one was not buffered; from there on silence.
                size_t piece = 0;

                for (; piece + 1 < pieces.size(); ++piece)
                {
                    const auto from = pieces[piece].first, to = pieces[piece + 1].first;
                    bool same = true;

                    for (int i = from; i < to && same; ++i)
                        same = actual.getSample (0, i) == expected.getSample (0, i);

                    if (! same)
                        break;
                }

                for (int i = pieces[piece].first; i < stressBlock; ++i)
                {
                    if (actual.getSample (0, i) != 0.0f && failures.size() < 5)
                    {
                        failures.push_back ("block " + std::to_string (blocks) + ": sample " + std::to_string (i)
                                            + " is " + std::to_string (actual.getSample (0, i)) + ", expected "
                                            + std::to_string (expected.getSample (0, i)));
                        break;
                    }
                }

                // A block counts as having sound when at least its first piece matched.
                if (piece > 0)
                    ++blocksWithSound;

                // The model moves to the state before the first unplayed piece, or to the final
                // state when all pieces matched; the group's position and track must agree with
                // it.
                model = pieces[piece].second;

                if (group->getNextReadPosition() != model.position || group->getPlaybackTrackIndex() != model.track)
                    if (failures.size() < 5)
                        failures.push_back ("block " + std::to_string (blocks) + ": group at track "
                                            + std::to_string (group->getPlaybackTrackIndex()) + " position "
                                            + std::to_string (group->getNextReadPosition()) + ", model at track "
                                            + std::to_string (model.track) + " position " + std::to_string (model.position));
            }

            std::this_thread::sleep_for (std::chrono::microseconds (1500));
        }
    });

    // The job thread reopens the playback reader every 40 ms for as long as the test runs.
    std::thread job ([&]
    {
        while (running)
        {
            group->openStorageReader (true);
            std::this_thread::sleep_for (std::chrono::milliseconds (40));
        }
    });

    // A fixed seed makes the sequence of control changes the same on each run.
    juce::Random random (42);
    const auto end = juce::Time::getMillisecondCounter() + 3000;

    while (juce::Time::getMillisecondCounter() < end)
    {
        {
            const std::lock_guard<std::mutex> scope (stateMutex);

            switch (random.nextInt (4))
            {
                case 0:
                {
                    const auto track = random.nextInt (3);
                    group->updatePlaybackTrack (track);
                    // Choosing the track already playing clears any pending switch, as in
                    // SwitchingBackBeforeTheCallbackKeepsTheTrackPlaying.
                    model.pendingTrack = track == model.track ? -1 : track;
                    break;
                }
                case 1:
                {
                    const auto target = (juce::int64) random.nextInt ((int) length);
                    group->setNextReadPosition (target);
                    // The model keeps only the latest jump, replacing any that is still pending.
                    model.pendingJump = target;
                    break;
                }
                case 2:
                    group->setLoopStart (random.nextInt ((int) length));
                    group->setLoopEnd (random.nextInt ((int) length));
                    // The loop bounds are read back from the group, not taken from the random
                    // values.
                    model.loopStart = group->getLoopStart();
                    model.loopEnd = group->getLoopEnd();
                    break;
                default:
                    break;   // let it play
            }
        }

        // A random pause of a few milliseconds between changes.
        juce::Thread::sleep (random.nextInt ({ 2, 15 }));
    }

    running = false;
    audio.join();
    job.join();

    // Failures are collected on the audio thread, capped at five, and reported here on the test
    // thread.
    for (const auto& failure : failures)
        ADD_FAILURE() << failure;

    // More than a tenth of all blocks must start with correctly played sound, so the test cannot
    // pass on silence alone.
    EXPECT_GT (blocksWithSound, blocks / 10) << blocks << " blocks";
}
}
