// A group played through a real device: the JACK server of the test fixture.
#include "engine/model/Group.h"
#include "engine/playback/RenderLaw.h"
#include "support/StorageTestFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>

namespace
{
using namespace StorageTestFiles;

/** Passes the device's callback on to the player and keeps what it produced,
    with the group's state around every block. Allocates nothing while it runs. */
class RecordingCallback : public juce::AudioIODeviceCallback
{
public:
    // Records one callback: the group's read position and track before the player ran, the track
    // and underrun count before and after, and where its channel-0 samples start in samples.
    struct Block
    {
        juce::int64 position;
        int trackBefore, trackAfter;
        juce::uint64 missesBefore, missesAfter;
        size_t start;
        int numSamples;
    };

    // The reserves let the callback append without allocating. Once either vector is full, later
    // blocks are dropped rather than grown.
    RecordingCallback (juce::AudioSourcePlayer& p, Group& g) : player (p), group (g)
    {
        blocks.reserve (4000);
        samples.reserve (44100 * 12);
    }

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override
    {
        // Position, track and underruns are read before the player pulls audio, so each block
        // knows which track and position its samples came from. The -1 for trackAfter is
        // overwritten just below.
        Block block { group.getNextReadPosition(), group.getPlaybackTrackIndex(), -1, group.getNumUnderruns(), 0, 0, numSamples };
        player.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
        block.trackAfter = group.getPlaybackTrackIndex();
        block.missesAfter = group.getNumUnderruns();

        // Only channel 0 is kept. Recording stops at capacity instead of reallocating on the audio
        // thread.
        if (numOutputs > 0 && outputs[0] != nullptr && blocks.size() < blocks.capacity()
            && samples.size() + (size_t) numSamples <= samples.capacity())
        {
            block.start = samples.size();
            samples.insert (samples.end(), outputs[0], outputs[0] + numSamples);
            blocks.push_back (block);
            // numBlocks gives the test thread a count it can read while the audio thread is still
            // pushing.
            numBlocks = (int) blocks.size();
        }
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override   { player.audioDeviceAboutToStart (device); }
    void audioDeviceStopped() override                                     { player.audioDeviceStopped(); }

    std::vector<Block> blocks;
    std::vector<float> samples;
    std::atomic<int> numBlocks { 0 };

private:
    juce::AudioSourcePlayer& player;
    Group& group;
};

/** Track tag's samples at positions rendered at knobs, times gain. */
std::vector<float> expectedSamples (int tag, KnobValues knobs, juce::int64 start, int count, juce::int64 length, float gain)
{
    // Builds each of the 7 channels from sampleValue at positions wrapped by length. It renders
    // them through renderTrackBlock with the knobs' focus, fine and bypass, then applies gain.
    std::array<juce::AudioBuffer<float>, 7> sources;
    std::array<const juce::AudioBuffer<float>*, 7> pointers {};

    for (int c = 0; c < 7; ++c)
    {
        sources[(size_t) c].setSize (1, count);

        for (int i = 0; i < count; ++i)
            sources[(size_t) c].setSample (0, i, sampleValue (tag, c, (start + i) % length));

        pointers[(size_t) c] = &sources[(size_t) c];
    }

    juce::AudioBuffer<float> output (1, count), scratch (1, count);
    output.clear();
    renderTrackBlock (output, pointers, scratch, 0, count, knobs.focus, knobs.fine, knobs.bypass);
    output.applyGain (gain);
    return { output.getReadPointer (0), output.getReadPointer (0) + count };
}

void waitFor (int milliseconds)
{
    // Runs the message loop instead of sleeping, so messages posted during the wait are handled.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

TEST (GroupOnADevice, PlaysTheSelectedTrackSwitchesWithAFadeAndKeepsUp)
{
    // A 140000-sample loop lasts about 3.2 s at 44100 Hz, so playback passes the end within the
    // run.
    constexpr juce::int64 length = 140000;
    const KnobValues snareKnobs { 2.5f, 0.75f, false }, kickKnobs { 4.25f, 0.1f, false };

    TemporaryFolder temp;
    const auto file = temp.getChildFile ("device.vrk");
    {
        auto plain = makeTrack ("/oh.wav", length, false, 0);
        auto snare = makeTrack ("/snare.wav", length, true, 1);
        auto kick = makeTrack ("/kick.wav", length, true, 2);
        ASSERT_TRUE (writeGroupFile (file, { plain.get(), snare.get(), kick.get() }, "Device", { 0, 1, 2 }, true));
    }

    juce::TimeSliceThread readAheadThread ("playbackReadAheadThreadName");
    juce::AudioTransportSource transport;
    Group group (file.getFullPathName(), readAheadThread, &transport);
    ASSERT_TRUE (group.isLoadedOk());
    Group::setMasterGainInput (1.0f);
    const auto gain = Group::getMasterGain (1.0f);

    // setSelectedTrackKnobs is called while each track is the playback track, so each one gets its
    // own knobs. Track 1 is then chosen to start.
    for (auto [index, knobs] : { std::pair { 1, snareKnobs }, { 2, kickKnobs } })
    {
        group.updatePlaybackTrack (index);
        group.setSelectedTrackKnobs (knobs.focus, knobs.fine, knobs.bypass);
    }

    group.updatePlaybackTrack (1);

    juce::AudioDeviceManager manager;
    manager.getAvailableDeviceTypes();
    manager.setCurrentAudioDeviceType ("JACK", true);
    ASSERT_EQ (manager.getCurrentAudioDeviceType(), "JACK") << "no JACK device type";
    const auto error = manager.initialise (0, 2, nullptr, false);
    ASSERT_TRUE (error.isEmpty()) << error;
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);

    juce::AudioSourcePlayer player;
    player.setSource (&transport);
    // Audio flows from the device through recorder and player to transport, which pulls from
    // group.
    transport.setSource (&group);
    RecordingCallback recorder (player, group);
    manager.addAudioCallback (&recorder);
    transport.start();

    // Fill, play the snare for a while, switch to the kick, play on.
    waitFor (1500);
    const auto blocksBeforeSwitch = recorder.numBlocks.load();
    group.updatePlaybackTrack (2);
    waitFor (800);
    const auto missesAfterSwitch = group.getNumUnderruns();
    const auto blocksSettled = recorder.numBlocks.load();
    waitFor (3000);
    const auto missesAtEnd = group.getNumUnderruns();

    // The callback goes before the sources are detached, so no block runs against a source being
    // removed.
    manager.removeAudioCallback (&recorder);
    transport.stop();
    transport.setSource (nullptr);
    player.setSource (nullptr);
    manager.closeAudioDevice();

    const auto& blocks = recorder.blocks;
    ASSERT_GT (blocks.size(), 300u) << "the device did not run";

    // Several seconds without an underrun once the buffer had filled.
    EXPECT_EQ (missesAtEnd, missesAfterSwitch);

    // The counters tally blocks that matched the snare exactly, the kick exactly, and the switch.
    int snareBlocks = 0, kickBlocks = 0, switchBlocks = 0;
    bool kickFadedIn = false;

    for (size_t b = 0; b < blocks.size(); ++b)
    {
        const auto& block = blocks[b];
        const auto* samples = recorder.samples.data() + block.start;
        const auto n = block.numSamples;
        const bool wraps = block.position + n > length;

        // Exactly one block sees the track change during the player's call. Its check is handled
        // here and then skipped by the general comparison.
        if (block.trackBefore == 1 && block.trackAfter == 2)
        {
            // The switch: 20 samples of the snare fading out, then silence
            // while the ring refills with the kick.
            ++switchBlocks;
            // The snare is rendered at unit gain, ramped linearly from 1 to 0 over fadeLength,
            // then scaled by the master gain to build the expected fade.
            auto expected = expectedSamples (1, snareKnobs, block.position, Group::fadeLength, length, 1.0f);
            juce::AudioBuffer<float> ramp (1, Group::fadeLength);
            ramp.copyFrom (0, 0, expected.data(), Group::fadeLength);
            ramp.applyGainRamp (0, 0, Group::fadeLength, 1.0f, 0.0f);
            ramp.applyGain (gain);

            for (int i = 0; i < Group::fadeLength; ++i)
                EXPECT_NEAR (samples[i], ramp.getSample (0, i), 1e-6f) << "fade sample " << i;

            for (int i = Group::fadeLength; i < n; ++i)
                ASSERT_EQ (samples[i], 0.0f) << "after the fade, sample " << i;

            continue;
        }

        // Blocks with an underrun, a wrap past length, or a track change are left out of the exact
        // comparison.
        if (block.missesAfter != block.missesBefore || wraps || block.trackBefore != block.trackAfter)
            continue;

        const auto track = block.trackBefore;
        const auto expected = expectedSamples (track, track == 1 ? snareKnobs : kickKnobs, block.position, n, length, gain);
        int from = 0;

        // The kick's first block after the switch fades in.
        if (track == 2 && ! kickFadedIn)
        {
            kickFadedIn = true;
            // The kick's first block starts at zero and is still quieter than full level at sample
            // 10. Exact matching starts only at fadeLength.
            EXPECT_EQ (samples[0], 0.0f);
            EXPECT_LT (std::abs (samples[10]), std::abs (expected[10]));
            from = Group::fadeLength;
        }

        for (int i = from; i < n; ++i)
            ASSERT_NEAR (samples[i], expected[(size_t) i], 1e-6f) << "track " << track << " block " << b << " sample " << i;

        ++(track == 1 ? snareBlocks : kickBlocks);
    }

    EXPECT_EQ (switchBlocks, 1);
    // At least half the blocks recorded before the switch, and half of those after settling, must
    // match exactly. This leaves room for the blocks skipped above.
    EXPECT_GT (snareBlocks, blocksBeforeSwitch / 2);
    EXPECT_GT (kickBlocks, ((int) blocks.size() - blocksSettled) / 2);
}
}
