/*
 * Checks the render law that mixes six processed layers and an unprocessed track into an output
 * block under a focus and a fine control. Sources builds the seven inputs. renderedWeights turns
 * each layer into an impulse so that one render reads off every layer weight, and those weights
 * are compared with RenderGains. Other tests check that fine 1 and bypass give the unprocessed
 * track, that focus 0 with fine 0 is the plain sum of the layers, and that renderTrackBlock adds
 * only into the requested range of channel 0. They also check that renderTrackBlock returns the
 * block's peak.
 */
#include "engine/playback/RenderLaw.h"

#include <gtest/gtest.h>

namespace
{
// Seven one-channel sources of n samples; source i holds fill (i, sample).
struct Sources
{
    // Index 6 is the unprocessed track and indices 0 to 5 are the layers. The fine and bypass
    // tests below compare against source 6, and the sum test leaves it out.
    Sources (int n, const std::function<float (int, int)>& fill)
    {
        for (int s = 0; s < 7; ++s)
        {
            buffers[(size_t) s].setSize (1, n);

            for (int i = 0; i < n; ++i)
                buffers[(size_t) s].setSample (0, i, fill (s, i));

            // renderTrackBlock takes the pointer array. Each pointer points into this object's own
            // buffers, so a Sources must outlive any render that uses it.
            pointers[(size_t) s] = &buffers[(size_t) s];
        }
    }

    std::array<juce::AudioBuffer<float>, 7> buffers;
    std::array<const juce::AudioBuffer<float>*, 7> pointers {};
};

// Layer i is a unit impulse at sample i, the unprocessed track is silent:
// with fine 0 the output's sample i is the weight of layer i.
std::array<float, 6> renderedWeights (float focus)
{
    Sources sources (6, [] (int s, int i) { return s == i ? 1.0f : 0.0f; });
    juce::AudioBuffer<float> output (1, 6), scratch (1, 6);
    output.clear();

    // Going by how the tests vary them, the arguments after scratch are the start sample, sample
    // count, focus, fine and bypass.
    renderTrackBlock (output, sources.pointers, scratch, 0, 6, focus, 0.0f, false);

    std::array<float, 6> weights {};
    for (int i = 0; i < 6; ++i)
        weights[(size_t) i] = output.getSample (0, i);
    return weights;
}

TEST (RenderLaw, LayerWeights)
{
    struct Case { float focus; std::array<float, 6> weights; };
    // In each row the layer being faded has weight 0.001 raised to the fraction of focus past its
    // whole part. Focus 2.25 gives layer 3 0.001^0.25 ≈ 0.178 and has removed layers 4 and 5.
    // Focus 4.5 gives layer 1 0.001^0.5 ≈ 0.0316. Layer 0 stays at 1 even at focus 5.
    const Case table[] = {
        { 0.0f,   { 1, 1, 1, 1, 1, 1 } },
        { 0.5f,   { 1, 1, 1, 1, 1, 0.0316f } },
        { 1.0f,   { 1, 1, 1, 1, 1, 0 } },
        { 2.25f,  { 1, 1, 1, 0.178f, 0, 0 } },
        { 4.5f,   { 1, 0.0316f, 0, 0, 0, 0 } },
        { 4.999f, { 1, std::pow (0.001f, 0.999f), 0, 0, 0, 0 } },
        { 5.0f,   { 1, 0, 0, 0, 0, 0 } },
    };

    for (const auto& c : table)
    {
        const auto weights = renderedWeights (c.focus);
        const RenderGains gains (c.focus, 0.0f);

        for (int i = 0; i < 6; ++i)
        {
            EXPECT_NEAR (weights[(size_t) i], c.weights[(size_t) i], 5e-4f) << "focus " << c.focus << " layer " << i;
            // Exact equality ties the rendered mix to the very weights RenderGains reports, on top
            // of the tolerance check against the table.
            EXPECT_EQ (weights[(size_t) i], gains.getLayerWeight (i));
        }
    }

    // 4.999 keeps a trace of layer 2, 5.0 none.
    EXPECT_GT (renderedWeights (4.999f)[1], 0.0f);
    EXPECT_EQ (renderedWeights (5.0f)[1], 0.0f);
}

TEST (RenderLaw, FineGains)
{
    const std::pair<float, float> table[] = { { 0.0f, 0.0f }, { 0.25f, 0.00462f }, { 0.5f, 0.0306f },
                                              { 0.75f, 0.177f }, { 1.0f, 1.0f } };

    for (auto [fine, gain] : table)
        EXPECT_NEAR (RenderGains (0.0f, fine).getFineGain(), gain, gain * 2e-3f + 1e-6f) << "fine " << fine;

    // A nonzero focus with fine 0 still gives a fine gain of exactly 0.
    EXPECT_EQ (RenderGains (3.0f, 0.0f).getFineGain(), 0.0f);
}

TEST (RenderLaw, FineOneAndBypassGiveTheUnprocessedTrack)
{
    // The fixed seed gives the same random sources on every run.
    juce::Random random (7);
    Sources sources (64, [&] (int, int) { return random.nextFloat() * 2.0f - 1.0f; });
    juce::AudioBuffer<float> output (1, 64), scratch (1, 64);

    for (float focus : { 0.0f, 1.7f, 3.0f, 5.0f })
    {
        output.clear();
        renderTrackBlock (output, sources.pointers, scratch, 0, 64, focus, 1.0f, false);

        for (int i = 0; i < 64; ++i)
            EXPECT_NEAR (output.getSample (0, i), sources.buffers[6].getSample (0, i), 1e-5f);

        output.clear();
        // Fine 1 above is compared within a tolerance. Bypass must copy the unprocessed source
        // exactly, even with fine at 0.3, at every focus.
        renderTrackBlock (output, sources.pointers, scratch, 0, 64, focus, 0.3f, true);

        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (output.getSample (0, i), sources.buffers[6].getSample (0, i));
    }
}

TEST (RenderLaw, FocusZeroFineZeroIsTheSumOfTheLayers)
{
    // Each layer gets a small ramp of its own, and the unprocessed track a constant 0.9. Any leak
    // of it into the fine-0 mix would show as an offset.
    Sources sources (16, [] (int s, int i) { return s == 6 ? 0.9f : 0.01f * (float) (s + 1) * (float) (i + 1); });
    juce::AudioBuffer<float> output (1, 16), scratch (1, 16);
    output.clear();

    // The return value is the largest absolute output sample of the block, checked against the
    // largest absolute layer sum.
    const auto peak = renderTrackBlock (output, sources.pointers, scratch, 0, 16, 0.0f, 0.0f, false);

    float expectedPeak = 0.0f;
    for (int i = 0; i < 16; ++i)
    {
        float sum = 0.0f;
        for (int s = 0; s < 6; ++s)
            sum += sources.buffers[(size_t) s].getSample (0, i);

        EXPECT_NEAR (output.getSample (0, i), sum, 1e-6f);
        expectedPeak = std::max (expectedPeak, std::abs (sum));
    }

    EXPECT_NEAR (peak, expectedPeak, 1e-6f);
}

TEST (RenderLaw, OnlyTheRequestedRegionIsTouchedAndAddedTo)
{
    // Six layers of 0.25 at focus 0 and fine 0 add 1.5 to each sample in the region.
    Sources sources (10, [] (int s, int) { return s == 6 ? 1.0f : 0.25f; });
    juce::AudioBuffer<float> output (2, 30), scratch (1, 10);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 30; ++i)
            output.setSample (c, i, 7.0f);

    // Start 5 and count 10 cover output samples 5 to 14. The 7.0 prefill shows the render adds
    // rather than overwrites. Channel 1 keeps its values, because the sources have one channel.
    renderTrackBlock (output, sources.pointers, scratch, 5, 10, 0.0f, 0.0f, false);

    for (int i = 0; i < 30; ++i)
    {
        const bool inside = i >= 5 && i < 15;
        EXPECT_FLOAT_EQ (output.getSample (0, i), inside ? 7.0f + 1.5f : 7.0f) << i;
        EXPECT_EQ (output.getSample (1, i), 7.0f) << i;
    }
}

TEST (RenderLaw, ASilentBlockReturnsZero)
{
    Sources sources (8, [] (int, int) { return 0.0f; });
    juce::AudioBuffer<float> output (1, 8), scratch (1, 8);
    output.clear();

    EXPECT_EQ (renderTrackBlock (output, sources.pointers, scratch, 0, 8, 2.0f, 0.5f, false), 0.0f);
    // A zero-length block also returns 0 and touches nothing.
    EXPECT_EQ (renderTrackBlock (output, sources.pointers, scratch, 0, 0, 2.0f, 0.5f, false), 0.0f);
}
}
