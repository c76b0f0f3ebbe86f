/*
 * Runs each frame-level step as chunks of 256 frames handed to the worker pool. Overlap-add uses
 * chunks of 65536 output samples instead. Each task writes only its own frames or samples, so no
 * result depends on which thread ran which chunk. analyseTrack chains framing, forward transform,
 * magnitudes and the mel product, then ranks the windowed frames by energy to pick reference
 * frames. writePaddedSignal puts the tom-template prefix ahead of a track's samples.
 */
#include "engine/analysis/MelFrontEnd.h"

#include "engine/analysis/MatrixProducts.h"
#include "engine/analysis/VectorOps.h"

#include <algorithm>
#include <cstring>

namespace
{
    constexpr std::int64_t framesPerChunk = 256;
    constexpr std::int64_t samplesPerChunk = 1 << 16;
}

MelFrontEnd::MelFrontEnd (int size, int hop, int numThreads)
    : transformSize (size), hopSize (hop), transform (size), workers (numThreads)
{
    // There is one scratch per worker thread, indexed by the worker number that workers.run
    // passes, so concurrent transforms never share a buffer.
    for (int i = 0; i < workers.getNumThreads(); ++i)
        scratch.push_back (std::make_unique<RealTransform::Scratch> (transform));
}

std::int64_t MelFrontEnd::getNumFrames (std::int64_t signalLength, int size, int hop) noexcept
{
    // For 1000 samples, size 1024 and hop 256: 1000 / 256 = 3, plus 1, plus 2 x 4 gives 12 frames;
    // frame 0 spans samples -1024 .. -1 and holds only zeros.
    return signalLength / hop + 1 + 2 * (size / hop);
}

std::int64_t MelFrontEnd::getNumFrames (std::int64_t signalLength) const noexcept
{
    return getNumFrames (signalLength, transformSize, hopSize);
}

template <typename Function>
void MelFrontEnd::forEachFrameChunk (std::int64_t numFrames, Function&& function)
{
    // Rounds up: 600 frames make 3 chunks, the last of 88 frames.
    const auto numChunks = (int) ((numFrames + framesPerChunk - 1) / framesPerChunk);

    workers.run (numChunks, [&] (int chunk, int worker)
    {
        const auto start = chunk * framesPerChunk;
        function (start, std::min (numFrames, start + framesPerChunk), worker);
    });
}

void MelFrontEnd::frameSignal (const float* signal, std::int64_t signalLength, const float* window,
                                    float* frames, std::int64_t numFrames)
{
    const auto n = (std::int64_t) transformSize;

    forEachFrameChunk (numFrames, [&] (std::int64_t first, std::int64_t end, int)
    {
        for (auto f = first; f < end; ++f)
        {
            auto* frame = frames + f * n;
            const auto frameStart = f * hopSize - n;   // signal index of the frame's first sample

            // The part of the frame that lies inside the signal.
            const auto from = std::clamp (-frameStart, (std::int64_t) 0, n);
            // to is clamped at from, so a frame past the end gets from = to and is all zeros. With
            // n 1024, hop 256 and 1000 samples, frame 7 starts at 768 and takes samples 768 .. 999
            // into positions 0 .. 231.
            const auto to = std::clamp (signalLength - frameStart, from, n);

            std::fill (frame, frame + from, 0.0f);

            for (auto i = from; i < to; ++i)
                frame[i] = signal[frameStart + i] * window[i];

            std::fill (frame + to, frame + n, 0.0f);
        }
    });
}

void MelFrontEnd::forwardTransform (const float* frames, float* spectra, std::int64_t numFrames)
{
    const auto n = (std::int64_t) transformSize;
    const auto binFloats = 2 * (std::int64_t) getNumBins();

    forEachFrameChunk (numFrames, [&] (std::int64_t first, std::int64_t end, int worker)
    {
        for (auto f = first; f < end; ++f)
            transform.forward (frames + f * n, spectra + f * binFloats, *scratch[(size_t) worker]);
    });
}

void MelFrontEnd::inverseTransform (const float* spectra, float* frames, std::int64_t numFrames)
{
    const auto n = (std::int64_t) transformSize;
    const auto binFloats = 2 * (std::int64_t) getNumBins();

    // A power of two: the same as dividing by transformSize, then by 2.
    const auto scale = 0.5f / (float) transformSize;

    forEachFrameChunk (numFrames, [&] (std::int64_t first, std::int64_t end, int worker)
    {
        for (auto f = first; f < end; ++f)
            transform.inverse (spectra + f * binFloats, frames + f * n, scale, *scratch[(size_t) worker]);
    });
}

void MelFrontEnd::overlapAdd (const float* frames, std::int64_t numFrames, const float* window,
                                   float* output, std::int64_t outputLength)
{
    const auto n = (std::int64_t) transformSize;
    const auto numChunks = (int) ((outputLength + samplesPerChunk - 1) / samplesPerChunk);

    // Each output chunk adds the frames that reach it in frame order, so
    // every sample is the same sum, in the same order, as a single pass of
    // all frames into one buffer would give.
    workers.run (numChunks, [&] (int chunk, int)
    {
        const auto start = chunk * samplesPerChunk;
        const auto end = std::min (outputLength, start + samplesPerChunk);
        // Each task zeroes and fills only its own output range, so chunks never add into the same
        // sample.
        std::fill (output + start, output + end, 0.0f);

        // Frame f covers output samples f x hop - n .. f x hop - 1.
        const auto firstFrame = std::max ((std::int64_t) 0, start / hopSize);
        // firstFrame may be one frame early and then adds nothing: with hop 256, start 65536 gives
        // frame 256, which ends at 65535. endFrame is one past the last frame starting at or
        // before end - 1, capped at numFrames.
        const auto endFrame = std::min (numFrames, (end - 1 + n) / hopSize + 1);

        for (auto f = firstFrame; f < endFrame; ++f)
        {
            const auto frameStart = f * hopSize - n;
            // from and to cut each frame to this chunk, which also drops the parts before sample 0
            // and after outputLength.
            const auto from = std::max (start, frameStart);
            const auto to = std::min (end, frameStart + n);
            const auto* frame = frames + f * n;

            for (auto i = from; i < to; ++i)
                output[i] += frame[i - frameStart] * window[i - frameStart];
        }
    });
}

void MelFrontEnd::magnitudes (const float* spectra, float* dest, std::int64_t numFrames)
{
    const auto bins = (std::int64_t) getNumBins();

    forEachFrameChunk (numFrames, [&] (std::int64_t first, std::int64_t end, int)
    {
        // Spectra hold two floats per bin, so a chunk starts 2 x first x bins floats into the
        // input but first x bins floats into the output.
        VectorOps::complexMagnitudes (spectra + 2 * first * bins, dest + first * bins, (size_t) ((end - first) * bins));
    });
}

void MelFrontEnd::melSpectrogram (const float* magnitudeFrames, const float* melBank, int numBands,
                                       float* dest, std::int64_t destStride, std::int64_t numFrames)
{
    // One product per call: the BLAS partitions the result, not the sums,
    // so its own threads do not change the values.
    MatrixProducts::multiply (melBank, magnitudeFrames, dest, numBands, (int) numFrames, getNumBins(),
                              numBands, getNumBins(), (int) destStride);

    forEachFrameChunk (numFrames, [&] (std::int64_t first, std::int64_t end, int)
    {
        // Squaring one frame's numBands values at a time leaves the rows between numBands and
        // destStride, another track's part of a stacked spectrogram, untouched.
        for (auto f = first; f < end; ++f)
            VectorOps::square (dest + f * destStride, (size_t) numBands);
    });
}

int MelFrontEnd::pickReferenceFrames (const float* frames, std::int64_t numFrames, std::int64_t firstFrame,
                                           std::int32_t* references, int numReferences)
{
    // A firstFrame past the last frame gives count 0; then nothing is written and 0 is returned.
    const auto count = std::max ((std::int64_t) 0, numFrames - firstFrame);
    const auto n = (std::int64_t) transformSize;

    std::vector<float> energies ((size_t) count);
    std::vector<std::int32_t> order ((size_t) count);

    // Energies come from the windowed time frames, not the spectra, and are stored as floats for
    // the sort.
    forEachFrameChunk (count, [&] (std::int64_t first, std::int64_t end, int)
    {
        for (auto i = first; i < end; ++i)
            energies[(size_t) i] = (float) VectorOps::sumOfSquares (frames + (firstFrame + i) * n, (size_t) n);
    });

    VectorOps::sortDescendingWithIndices (energies.data(), order.data(), (size_t) count);

    // A negative numReferences counts as 0; asking for 50 of 30 frames writes 30.
    const auto numPicked = (int) std::min ((std::int64_t) std::max (0, numReferences), count);
    std::copy (order.begin(), order.begin() + numPicked, references);
    return numPicked;
}

int MelFrontEnd::analyseTrack (const float* signal, std::int64_t signalLength, std::int64_t numFrames,
                                    const float* window, const float* melBank, int numBands,
                                    const TrackBuffers& buffers, float* dest, std::int64_t destStride,
                                    std::int64_t firstReferenceFrame, std::int32_t* references, int numReferences)
{
    frameSignal (signal, signalLength, window, buffers.frames, numFrames);
    forwardTransform (buffers.frames, buffers.spectra, numFrames);
    magnitudes (buffers.spectra, buffers.magnitudes, numFrames);
    melSpectrogram (buffers.magnitudes, melBank, numBands, dest, destStride, numFrames);

    // Reference picking reads buffers.frames, which still hold the windowed samples because
    // forwardTransform only reads them.
    if (references == nullptr)
        return 0;

    return pickReferenceFrames (buffers.frames, numFrames, firstReferenceFrame, references, numReferences);
}

void MelFrontEnd::writePaddedSignal (float* padded, std::int64_t prependLength,
                                          const float* tomTemplate, int templateLength, int numCopies,
                                          const float* samples, std::int64_t length) noexcept
{
    if (tomTemplate != nullptr && templateLength > 0)
    {
        for (std::int64_t copy = 0; copy < numCopies; ++copy)
        {
            const auto start = copy * templateLength;

            // Copies stop at numCopies or at prependLength, and the last one may be cut short. A
            // 300-sample template, prepend 1000 and 5 copies fill 0 .. 999, the last copy giving
            // only its first 100 samples. With 2 copies, 600 .. 999 keep their old contents.
            if (start >= prependLength)
                break;

            const auto count = std::min ((std::int64_t) templateLength, prependLength - start);
            std::memcpy (padded + start, tomTemplate, sizeof (float) * (size_t) count);
        }
    }

    std::memcpy (padded + prependLength, samples, sizeof (float) * (size_t) length);
}
