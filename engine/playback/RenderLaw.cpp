/*
 * RenderGains turns focus into six layer weights and fine into a residual gain. renderTrackBlock
 * adds the weighted layers to the output, then adds back, scaled by that gain, what the sum leaves
 * out of the unprocessed track.
 */
#include "engine/playback/RenderLaw.h"

#include <cmath>

RenderGains::RenderGains (float focus, float fine) noexcept
{
    const auto wholeFocus = std::trunc (focus);
    const auto boundaryGain = std::pow (0.001f, focus - wholeFocus);

    for (int i = 0; i < numLayers; ++i)
    {
        const auto layer = static_cast<float> (i);

        // Focus 2.5 keeps layers 0 to 2 at 1, gives layer 3 the fade 0.001^0.5 ≈ 0.0316 and drops
        // layers 4 and 5. Focus 2 keeps layers 0 to 3 whole.
        if (layer <= 5.0f - focus)
            layerWeights[(size_t) i] = 1.0f;
        else if (layer < 6.0f - wholeFocus)
            layerWeights[(size_t) i] = boundaryGain;
        else
            layerWeights[(size_t) i] = 0.0f;
    }

    // 1001^fine, written as a power of 0.001 so that single precision gives
    // the same values everywhere this law is used.
    const float exponentScale = std::log (1001.0f) / std::log (0.001f);
    // Fine 0 gives 0. Fine 1 gives (1001 - 1) / 1000 = 1, so a cleared region then ends up equal
    // to the unprocessed track.
    fineGain = (std::pow (0.001f, fine * exponentScale) - 1.0f) / 1000.0f;
}

float renderTrackBlock (juce::AudioBuffer<float>& output,
                        const std::array<const juce::AudioBuffer<float>*, GroupStorageLayout::numProcessedChannels>& sources,
                        juce::AudioBuffer<float>& scratch,
                        int destStart, int numSamples,
                        float focus, float fine, bool bypass) noexcept
{
    if (numSamples <= 0)
        return 0.0f;

    auto* out = output.getWritePointer (0, destStart);
    const auto* unprocessed = sources[GroupStorageLayout::unprocessedChannel]->getReadPointer (0);

    if (bypass)
    {
        juce::FloatVectorOperations::add (out, unprocessed, numSamples);
    }
    else
    {
        const RenderGains gains (focus, fine);

        for (int i = 0; i < RenderGains::numLayers; ++i)
        {
            const auto weight = gains.getLayerWeight (i);
            const auto* layer = sources[(size_t) i]->getReadPointer (0);

            // Whole weights skip the multiply, and zero weights skip the layer.
            if (weight == 1.0f)
                juce::FloatVectorOperations::add (out, layer, numSamples);
            else if (weight != 0.0f)
                juce::FloatVectorOperations::addWithMultiply (out, layer, weight, numSamples);
        }

        auto* residual = scratch.getWritePointer (0);
        // The residual is taken after the layers are summed, so it holds exactly what the kept
        // layers miss.
        juce::FloatVectorOperations::subtract (residual, unprocessed, out, numSamples);
        juce::FloatVectorOperations::addWithMultiply (out, residual, gains.getFineGain(), numSamples);
    }

    return output.getMagnitude (0, destStart, numSamples);
}
