#pragma once

#include "engine/storage/GroupStorageLayout.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>

/**
    The law by which a processed track becomes what the user hears and exports:
    focus drops the six processed layers one by one from the last (a fractional
    focus fades the boundary layer), fine mixes back part of what the kept
    layers leave out of the unprocessed track.

    Playback, export and the processed waveform overview all take their gains
    from here, so the three never disagree.
*/
struct RenderGains
{
    static constexpr int numLayers = 6;

    /** focus 0..5, fine 0..1. */
    RenderGains (float focus, float fine) noexcept;

    /** The weight of layer i (0..5): 1, the boundary fade, or 0 when left out. */
    float getLayerWeight (int layer) const noexcept   { return layerWeights[(size_t) layer]; }

    /** The gain of the mixed-back residual: (1001^fine - 1) / 1000. */
    float getFineGain() const noexcept                 { return fineGain; }

private:
    std::array<float, numLayers> layerWeights {};
    float fineGain = 0.0f;
};

/**
    Renders numSamples samples of one track into channel 0 of output from
    destStart, adding to what is there (callers clear the region first).

    sources[0..5] are the six layers and sources[6] the unprocessed track, each
    read from its sample 0. scratch needs at least numSamples samples and is
    overwritten. Returns the peak of the written region of output.

    Allocates nothing; safe on the audio thread.
*/
float renderTrackBlock (juce::AudioBuffer<float>& output,
                        const std::array<const juce::AudioBuffer<float>*, GroupStorageLayout::numProcessedChannels>& sources,
                        juce::AudioBuffer<float>& scratch,
                        int destStart, int numSamples,
                        float focus, float fine, bool bypass) noexcept;
