/*
 * Splits one track into component signals by masking its spectrum with a factorisation model, then
 * orders, scales and checks them as layers. synthesiseComponents sweeps the frames in chunks
 * spread over worker threads: each frame is windowed, transformed, masked once per component by
 * that component's share of the model, inverted and overlap-added into a per-worker span, and
 * reference frames are scored by cosine similarity; the spans' shared edges are summed in a second
 * pass. arrangeLayers then sets a gain from energies, chooses a layer order (hi-hat by likeness to
 * the track and to stored kick and snare envelopes, others by the scores), permutes and scales in
 * place, scales down against clipping and flags samples that are not finite. Kick and snare tracks
 * leave an envelope for later hi-hat tracks until clearEnvelopes, so they must be arranged first;
 * formResidual then makes layer 5.
 */
#include "engine/analysis/LayerSynthesis.h"

#include "engine/analysis/VectorOps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{
    // Frames per chunk of the sweep; the last chunk also takes the remainder,
    // so no chunk is shorter than this and no sample is covered by frames of
    // more than two chunks.
    constexpr std::int64_t framesPerChunk = 128;

    // Size of the blocks that forEachSampleBlock hands out and of each worker's block buffer,
    // which the edge pass in synthesiseComponents also borrows, so the overlap must not exceed it.
    constexpr std::int64_t samplesPerBlock = 1 << 16;

    // A causal filter over the current and up to four earlier samples; near the start the taps
    // that would reach before index 0 are skipped, e.g. i = 1 gives taps[0]·signal[1] +
    // taps[1]·signal[0].
    inline float smoothedSample (const float* signal, std::int64_t i, const std::array<float, 5>& taps) noexcept
    {
        float total = 0.0f;

        for (std::int64_t j = 0; j < 5 && j <= i; ++j)
            total += taps[(size_t) j] * signal[i - j];

        return total;
    }

    // The sums arrive in double and are narrowed to float; a non-positive sum, or a root that
    // comes out zero, is replaced by epsilon so one silent signal does not make the denominator
    // zero.
    inline float cosineFromSums (double dot, double sumA, double sumB, float epsilon) noexcept
    {
        const auto d = (float) dot;
        const auto rootOf = [epsilon] (double sum)
        {
            const auto root = std::sqrt (sum > 0.0 ? (float) sum : epsilon);
            return root == 0.0f ? epsilon : root;
        };

        return d / (rootOf (sumA) * rootOf (sumB));
    }
}

// The five coefficients smoothedSample applies, each given by its bit pattern so the tap is
// exactly that float.
const std::array<float, 5> LayerSynthesis::envelopeTaps {
    std::bit_cast<float> (0x3d1247cbu), std::bit_cast<float> (0x3e76db0eu), std::bit_cast<float> (0x3ee49279u),
    std::bit_cast<float> (0x3e76db0eu), std::bit_cast<float> (0x3d1247cbu)
};

// One set per worker thread, so chunks running at once never share buffers; spans holds
// numComponents regions of spanCapacity samples each.
struct LayerSynthesis::WorkerScratch
{
    WorkerScratch (const RealTransform& transform, int numComponents, std::int64_t spanCapacity)
        : transformScratch (transform),
          frame ((size_t) transform.getSize()),
          componentFrame ((size_t) transform.getSize()),
          spectrum (2 * (size_t) transform.getNumBins()),
          masked (2 * (size_t) transform.getNumBins()),
          model ((size_t) transform.getNumBins()),
          spans ((size_t) numComponents * (size_t) spanCapacity),
          block ((size_t) samplesPerBlock)
    {}

    RealTransform::Scratch transformScratch;
    std::vector<float> frame, componentFrame, spectrum, masked, model;
    std::vector<float> spans;   // per component, the overlap-add of the chunk's frames
    std::vector<float> block;   // one block of samples
};

LayerSynthesis::LayerSynthesis (int size, int hop, int components, int numThreads)
    : transformSize (size), hopSize (hop), numComponents (components), transform (size), workers (numThreads)
{
    // The last chunk takes the remainder of fewer than framesPerChunk frames, so a chunk holds at
    // most 2·128 − 1 frames and its span (frames − 1)·hop + size samples, e.g. 254·512 + 2048 =
    // 132096 for hop 512 and size 2048.
    for (int i = 0; i < workers.getNumThreads(); ++i)
        scratch.push_back (std::make_unique<WorkerScratch> (transform, numComponents,
                                                            (2 * framesPerChunk - 2) * hopSize + transformSize));
}

LayerSynthesis::~LayerSynthesis() = default;

//==============================================================================
void LayerSynthesis::interpolateBasis (const float* basis, int numBands, int numTracks, int numComponents,
                                       const float* positions, int numBins, float* dest)
{
    // basis is component-major with numTracks blocks of numBands rows per component; dest is
    // component-major, then track, with numBins per track. With 80 bands and 3 tracks, component 2
    // of track 1 is read from offset 2·240 + 80 = 560.
    const auto numRows = (std::int64_t) numBands * numTracks;

    for (int k = 0; k < numComponents; ++k)
        for (int t = 0; t < numTracks; ++t)
            VectorOps::interpolateBands (basis + k * numRows + (std::int64_t) t * numBands, numBands, positions,
                                         dest + ((std::int64_t) k * numTracks + t) * numBins, (size_t) numBins);
}

//==============================================================================
std::int64_t LayerSynthesis::getChunkStart (int chunk) const noexcept
{
    // Past the last chunk it answers sweepFrames, so the last chunk ends at the final frame. With
    // 300 frames there are 2 chunks: frames 0 to 128 and 128 to 300.
    return chunk >= numChunks ? sweepFrames : chunk * framesPerChunk;
}

// Returns each component's mean similarity over the reference slots that named a frame.
// componentSignals receive the window of outputLength samples from outputStart;
// lastComponentPrepend, when given, receives the last component's samples before outputStart at
// their own signal positions.
std::vector<float> LayerSynthesis::synthesiseComponents (const ComponentInput& input, float* const* componentSignals,
                                                         float* lastComponentPrepend,
                                                         const std::function<void (double)>& progress)
{
    const auto report = [&progress] (double fraction) { if (progress) progress (fraction); };
    const auto numFrames = std::max ((std::int64_t) 0, input.numFrames);
    const auto overlap = (std::int64_t) (transformSize - hopSize);

    sweepFrames = numFrames;
    // floor(numFrames / 128), at least 1, so an empty or short sweep still has one chunk.
    numChunks = (int) std::max ((std::int64_t) 1, numFrames / framesPerChunk);

    // Which reference slot each frame fills. A reference that names no frame
    // is left out of the score, and a frame named twice fills its first slot,
    // which the later one copies.
    const int numSlots = std::max (0, input.numReferences);
    referenceSlots.assign ((size_t) numFrames, -1);
    std::vector<int> slotSource ((size_t) numSlots, -1);

    for (int i = 0; i < numSlots; ++i)
    {
        // A reference counts from firstReferenceFrame, so references are offsets into the sweep.
        const auto frame = input.firstReferenceFrame + (std::int64_t) input.references[i];

        if (frame < 0 || frame >= numFrames)
            continue;

        auto& slot = referenceSlots[(size_t) frame];

        if (slot < 0)
            slot = i;

        // slotSource stays −1 for an out-of-range reference; otherwise it names the slot actually
        // filled, its own or the first slot of the same frame.
        slotSource[(size_t) i] = slot;
    }

    similarities.assign ((size_t) numComponents * (size_t) numSlots, 0.0f);
    // Per chunk and component, the head then the tail of the span, each overlap samples long.
    chunkEdges.assign ((size_t) numChunks * (size_t) numComponents * 2 * (size_t) overlap, 0.0f);

    report (1.0 / 6.0);

    if (numFrames > 0)
    {
        // In as many batches as there are components, so that the progress
        // moves as it would component by component.
        for (int batch = 0; batch < numComponents; ++batch)
        {
            // With 25 chunks and 10 components, batch 0 runs chunks 0 to 1 and batch 1 chunks 2 to
            // 4; with fewer chunks than components some batches run nothing.
            const auto first = (int) ((std::int64_t) numChunks * batch / numComponents);
            const auto end = (int) ((std::int64_t) numChunks * (batch + 1) / numComponents);

            workers.run (end - first, [&] (int chunk, int worker)
            {
                processChunk (input, first + chunk, worker, componentSignals, lastComponentPrepend);
            });

            report (1.0 / 6.0 + (batch + 1) / (6.0 * numComponents));
        }

        // Where two chunks meet, the tail of the first and the head of the
        // second add up.
        workers.run (numChunks - 1, [&] (int boundary, int worker)
        {
            // Borrowed as a sum buffer of one overlap; it holds samplesPerBlock floats.
            auto& sum = scratch[(size_t) worker]->block;
            // A span starts one transform before its first frame's hop position, and the previous
            // span's tail ends one hop before that frame, so both edges cover the same overlap
            // samples from here.
            const auto position = getChunkStart (boundary + 1) * hopSize - transformSize;

            for (int k = 0; k < numComponents; ++k)
            {
                const auto* tail = chunkEdges.data() + (((size_t) boundary * (size_t) numComponents + (size_t) k) * 2 + 1) * (size_t) overlap;
                const auto* head = chunkEdges.data() + (((size_t) (boundary + 1) * (size_t) numComponents + (size_t) k) * 2) * (size_t) overlap;

                for (std::int64_t i = 0; i < overlap; ++i)
                    sum[(size_t) i] = tail[i] + head[i];

                // Only the part inside [outputStart, outputStart + outputLength) is kept; the rest
                // is dropped.
                const auto lo = std::max (position, input.outputStart);
                const auto hi = std::min (position + overlap, input.outputStart + input.outputLength);

                if (lo < hi)
                    std::memcpy (componentSignals[k] + (lo - input.outputStart), sum.data() + (lo - position),
                                 sizeof (float) * (size_t) (hi - lo));

                // Only the last component also keeps what lies before outputStart, from signal
                // index 0 on.
                if (k == numComponents - 1 && lastComponentPrepend != nullptr)
                {
                    const auto from = std::max (position, (std::int64_t) 0);
                    const auto to = std::min (position + overlap, input.outputStart);

                    if (from < to)
                        std::memcpy (lastComponentPrepend + from, sum.data() + (from - position), sizeof (float) * (size_t) (to - from));
                }
            }
        });
    }

    // Duplicate references were never written by the sweep; they take their first slot's values
    // here.
    for (int i = 0; i < numSlots; ++i)
        if (const auto source = slotSource[(size_t) i]; source >= 0 && source != i)
            for (int k = 0; k < numComponents; ++k)
                similarities[(size_t) (k * numSlots + i)] = similarities[(size_t) (k * numSlots + source)];

    std::vector<float> scores ((size_t) numComponents, 0.0f);

    // Slots whose frame was out of range are left out of the mean, e.g. three references with one
    // outside give the mean of two; no valid slot gives 0.
    for (int k = 0; k < numComponents; ++k)
    {
        double total = 0.0;
        int count = 0;

        for (int i = 0; i < numSlots; ++i)
        {
            if (slotSource[(size_t) i] < 0)
                continue;

            total += (double) similarities[(size_t) (k * numSlots + i)];
            ++count;
        }

        scores[(size_t) k] = count > 0 ? (float) (total / count) : 0.0f;
    }

    return scores;
}

// Runs on one worker for one chunk: every frame writes only into that worker's scratch, its own
// reference slots and its own edge region, so chunks need no locking.
void LayerSynthesis::processChunk (const ComponentInput& input, int chunk, int worker, float* const* componentSignals,
                                   float* lastComponentPrepend)
{
    auto& s = *scratch[(size_t) worker];
    const auto n = (std::int64_t) transformSize;
    const auto hop = (std::int64_t) hopSize;
    const auto numBins = (std::int64_t) getNumBins();
    const auto overlap = n - hop;
    const auto spanCapacity = (std::int64_t) (s.spans.size() / (size_t) numComponents);
    const int numSlots = std::max (0, input.numReferences);

    const auto firstFrame = getChunkStart (chunk);
    const auto endFrame = getChunkStart (chunk + 1);
    // Frame f covers signal samples [f·hop − n, f·hop), so frame 0 lies wholly before index 0 and
    // comes out zero.
    const auto spanStart = firstFrame * hop - n;               // signal index of the span's first sample
    // E.g. 128 frames, hop 512, size 2048: 127·512 + 2048 = 67072 samples.
    const auto spanLength = (endFrame - firstFrame - 1) * hop + n;
    const auto scale = 0.5f / (float) transformSize;           // the inverse's 1 / N, then the division by 2

    for (int k = 0; k < numComponents; ++k)
        std::fill_n (s.spans.data() + k * spanCapacity, spanLength, 0.0f);

    for (auto f = firstFrame; f < endFrame; ++f)
    {
        // The track's windowed frame, zero outside the signal.
        const auto frameStart = f * hop - n;
        // from and to bound the part of the frame inside [0, signalLength); frameStart −512 with n
        // 2048 gives from 512.
        const auto from = std::clamp (-frameStart, (std::int64_t) 0, n);
        const auto to = std::clamp (input.signalLength - frameStart, from, n);

        std::fill (s.frame.begin(), s.frame.begin() + from, 0.0f);

        for (auto i = from; i < to; ++i)
            s.frame[(size_t) i] = input.signal[frameStart + i] * input.window[i];

        std::fill (s.frame.begin() + to, s.frame.end(), 0.0f);

        // The spectrum is interleaved: bin b's real part at 2b, imaginary part at 2b + 1.
        transform.forward (s.frame.data(), s.spectrum.data(), s.transformScratch);

        // The model of this frame: the sum of every component's spectrum
        // times its activation, floored.
        const auto* activations = input.activations + f * numComponents;

        for (int k = 0; k < numComponents; ++k)
        {
            const auto* spectrum = input.componentSpectra + k * input.componentStride;
            const auto activation = activations[k];

            if (k == 0)
                for (std::int64_t b = 0; b < numBins; ++b)
                    s.model[(size_t) b] = spectrum[b] * activation;
            else
                for (std::int64_t b = 0; b < numBins; ++b)
                    s.model[(size_t) b] += spectrum[b] * activation;
        }

        // The floor keeps the mask division finite; where the model is not floored, the
        // components' masks add up to 1, so their frames sum back to the windowed frame.
        VectorOps::floorAt (s.model.data(), s.model.size(), input.epsilon);

        // −1 for a frame that fills no reference slot.
        const auto slot = referenceSlots[(size_t) f];

        for (int k = 0; k < numComponents; ++k)
        {
            const auto* spectrum = input.componentSpectra + k * input.componentStride;
            const auto activation = activations[k];

            for (std::int64_t b = 0; b < numBins; ++b)
            {
                const auto mask = (spectrum[b] * activation) / s.model[(size_t) b];
                s.masked[(size_t) (2 * b)] = s.spectrum[(size_t) (2 * b)] * mask;
                s.masked[(size_t) (2 * b + 1)] = s.spectrum[(size_t) (2 * b + 1)] * mask;
            }

            transform.inverse (s.masked.data(), s.componentFrame.data(), scale, s.transformScratch);

            // Compared before the second windowing, against the windowed track frame.
            if (slot >= 0)
                similarities[(size_t) (k * numSlots + slot)] = cosineSimilarity (s.frame.data(), s.componentFrame.data(),
                                                                                 n, input.epsilon);

            auto* sum = s.spans.data() + k * spanCapacity + (f - firstFrame) * hop;

            // The window is applied a second time before overlap-adding into this frame's place in
            // the span.
            for (std::int64_t i = 0; i < n; ++i)
                sum[i] += s.componentFrame[(size_t) i] * input.window[i];
        }
    }

    // The span's samples that no other chunk reaches go straight to the
    // output; its head and tail wait for the neighbouring chunks.
    const bool headIsShared = chunk > 0;
    // Only the first chunk keeps its head and only the last its tail; every other span gives its
    // first and last overlap samples to chunkEdges.
    const bool tailIsShared = chunk < numChunks - 1;
    const auto middleFrom = headIsShared ? overlap : 0;
    const auto middleTo = tailIsShared ? spanLength - overlap : spanLength;

    for (int k = 0; k < numComponents; ++k)
    {
        const auto* span = s.spans.data() + k * spanCapacity;
        // Same layout the edge pass reads: head at offset 0, tail at offset overlap.
        auto* edges = chunkEdges.data() + ((size_t) chunk * (size_t) numComponents + (size_t) k) * 2 * (size_t) overlap;

        if (headIsShared)
            std::memcpy (edges, span, sizeof (float) * (size_t) overlap);

        if (tailIsShared)
            std::memcpy (edges + overlap, span + spanLength - overlap, sizeof (float) * (size_t) overlap);

        const auto position = spanStart + middleFrom;
        const auto lo = std::max (position, input.outputStart);
        // Clipped to the output window, as in the edge pass.
        const auto hi = std::min (spanStart + middleTo, input.outputStart + input.outputLength);

        if (lo < hi)
            std::memcpy (componentSignals[k] + (lo - input.outputStart), span + (lo - spanStart),
                         sizeof (float) * (size_t) (hi - lo));

        // As in the edge pass, the last component's samples before outputStart go to the prepend
        // buffer.
        if (k == numComponents - 1 && lastComponentPrepend != nullptr)
        {
            const auto prependFrom = std::max (position, (std::int64_t) 0);
            const auto prependTo = std::min (spanStart + middleTo, input.outputStart);

            if (prependFrom < prependTo)
                std::memcpy (lastComponentPrepend + prependFrom, span + (prependFrom - spanStart),
                             sizeof (float) * (size_t) (prependTo - prependFrom));
        }
    }
}

//==============================================================================
template <typename Function>
void LayerSynthesis::forEachSampleBlock (std::int64_t length, Function&& function)
{
    // Ceiling division: 150000 samples give 3 blocks, the last of 18928; a length of 0 or less
    // gives none.
    const auto numBlocks = (int) ((std::max ((std::int64_t) 0, length) + samplesPerBlock - 1) / samplesPerBlock);

    workers.run (numBlocks, [&] (int blockIndex, int worker)
    {
        const auto start = blockIndex * samplesPerBlock;
        function (start, std::min (length, start + samplesPerBlock), worker);
    });
}

// Expects layers to hold numComponents component signals of length samples; on return they are
// reordered, scaled by gain and clipScale, and result.failed is set.
LayerSynthesis::Arrangement LayerSynthesis::arrangeLayers (float* const* layers, const float* samples, std::int64_t length,
                                                           const std::vector<float>& scores, const TrackFacts& facts,
                                                           const std::function<void (double)>& progress)
{
    const auto report = [&progress] (double fraction) { if (progress) progress (fraction); };
    const auto count = (size_t) std::max ((std::int64_t) 0, length);
    Arrangement result;

    // Energies of the components and of the track, each summed in order.
    std::vector<double> energies ((size_t) numComponents + 1);

    // One task per component plus one, the last for the track itself.
    workers.run (numComponents + 1, [&] (int task, int)
    {
        energies[(size_t) task] = VectorOps::sumOfSquares (task < numComponents ? layers[task] : samples, count);
    });

    double componentEnergy = 0.0;

    for (int k = 0; k < numComponents; ++k)
        componentEnergy += energies[(size_t) k];

    // The components' energies times gain squared match the track's energy: components 4.0 and
    // track 1.0 give 0.5.
    result.gain = getGain (componentEnergy, energies[(size_t) numComponents]);
    report (5.0 / 12.0);

    if (facts.type == DrumType::hiHat)
    {
        std::vector<float> hiHat ((size_t) numComponents, 0.0f), kick (hiHat), snare (hiHat);
        // A stored envelope is used only when it covers this whole track.
        const bool useKick = facts.groupHasKick && kickEnvelope.size() >= count;
        const bool useSnare = facts.groupHasSnare && snareEnvelope.size() >= count;

        workers.run (numComponents, [&] (int k, int)
        {
            hiHat[(size_t) k] = cosineSimilarity (layers[k], samples, length, facts.epsilon);

            if (useKick)
                kick[(size_t) k] = envelopeSimilarity (layers[k], kickEnvelope.data(), length, facts.epsilon);

            if (useSnare)
                snare[(size_t) k] = envelopeSimilarity (layers[k], snareEnvelope.data(), length, facts.epsilon);
        });

        // Hi-hat layers ignore the reference scores.
        result.layerOrder = assignHiHatLayers (hiHat, std::move (kick), std::move (snare), facts.similarityThreshold);
    }
    else
    {
        // Layer i takes the component with the i-th highest score.
        result.layerOrder = rankComponents (scores);
    }

    permuteAndScale (layers, result.layerOrder, result.gain, length);
    report (0.5);

    // Layer 0 must not clip; the others keep their proportion to it.
    const auto numBlocks = (size_t) ((count + (size_t) samplesPerBlock - 1) / (size_t) samplesPerBlock);
    std::vector<float> blockPeaks (numBlocks);

    forEachSampleBlock (length, [&] (std::int64_t start, std::int64_t end, int)
    {
        // Each block writes only its own entry, so blocks can run at once.
        blockPeaks[(size_t) (start / samplesPerBlock)] = VectorOps::maximum (layers[0] + start, (size_t) (end - start));
    });

    const auto peak = VectorOps::maximum (blockPeaks.data(), blockPeaks.size());

    if (peak > 1.0f)
    {
        // Every layer is scaled alike, e.g. a peak of 2.0 gives 0.49995, so their proportions
        // stay.
        result.clipScale = 0.9999f / peak;

        forEachSampleBlock (length, [&] (std::int64_t start, std::int64_t end, int)
        {
            for (int k = 0; k < numComponents; ++k)
                VectorOps::multiplyByConstant (layers[k] + start, result.clipScale, (size_t) (end - start));
        });
    }

    // One sample that is not finite spoils the layer: playback and export
    // would carry it.
    std::vector<char> blockFailed (numBlocks, 0);

    forEachSampleBlock (length, [&] (std::int64_t start, std::int64_t end, int)
    {
        for (int k = 0; k < numComponents; ++k)
            for (auto i = start; i < end; ++i)
                if (! std::isfinite (layers[k][i]))
                {
                    blockFailed[(size_t) (start / samplesPerBlock)] = 1;
                    // Leaves only this block; one bad sample is enough to mark it.
                    return;
                }
    });

    // An empty track counts as failed too.
    result.failed = count == 0 || std::find (blockFailed.begin(), blockFailed.end(), 1) != blockFailed.end();

    // A kick or snare track stores its layer 0 envelope only once, after clip scaling, and only
    // when the group also has a hi-hat track that will read it.
    if (facts.groupHasHiHat)
    {
        auto* envelope = facts.type == DrumType::kick ? &kickEnvelope
                       : facts.type == DrumType::snare ? &snareEnvelope
                       : nullptr;

        if (envelope != nullptr && envelope->empty() && count > 0)
        {
            envelope->resize (count);
            makeEnvelope (layers[0], length, envelope->data());
        }
    }

    return result;
}

// order must be a permutation of 0 to n − 1. With order {2, 0, 1}: layer 0 is kept, then layer 0
// takes layer 2, layer 2 takes layer 1, and layer 1 takes the kept copy, all times gain; a fixed
// point is copied and scaled from the kept block.
void LayerSynthesis::permuteAndScale (float* const* layers, const std::vector<int>& order, float gain, std::int64_t length)
{
    // Layer i takes component order[i], which lies in slot order[i]: walk each
    // cycle of the permutation with one block of the first slot kept aside.
    std::vector<int> cycleStarts;
    std::vector<char> seen (order.size(), 0);

    for (size_t i = 0; i < order.size(); ++i)
    {
        if (seen[i])
            continue;

        cycleStarts.push_back ((int) i);

        for (auto j = i; ! seen[j]; j = (size_t) order[j])
            seen[j] = 1;
    }

    forEachSampleBlock (length, [&] (std::int64_t start, std::int64_t end, int worker)
    {
        const auto count = (size_t) (end - start);
        // Each worker keeps its block aside in its own buffer, so blocks move independently.
        auto* kept = scratch[(size_t) worker]->block.data();

        for (auto first : cycleStarts)
        {
            std::memcpy (kept, layers[first] + start, sizeof (float) * count);

            for (auto j = first;;)
            {
                const auto source = order[(size_t) j];
                const auto* from = source == first ? kept : layers[source] + start;
                auto* dest = layers[j] + start;

                for (size_t i = 0; i < count; ++i)
                    dest[i] = from[i] * gain;

                if (source == first)
                    break;

                j = source;
            }
        }
    });
}

// Needs at least six layers; layer 5 becomes the track minus layers 0 to 4, summed in a fixed
// order so the result is the same on every run.
void LayerSynthesis::formResidual (float* const* layers, const float* samples, std::int64_t length)
{
    forEachSampleBlock (length, [&] (std::int64_t start, std::int64_t end, int)
    {
        for (auto i = start; i < end; ++i)
        {
            const auto sum = (((layers[0][i] + layers[1][i]) + layers[2][i]) + layers[3][i]) + layers[4][i];
            layers[5][i] = samples[i] - sum;
        }
    });
}

// Swapping with empty vectors releases their memory, which clear() would keep.
void LayerSynthesis::clearEnvelopes()
{
    LargeVector<float>().swap (kickEnvelope);
    LargeVector<float>().swap (snareEnvelope);
}

//==============================================================================
float LayerSynthesis::cosineSimilarity (const float* a, const float* b, std::int64_t count, float epsilon) noexcept
{
    // Sums run in double over the full length before narrowing.
    double dot = 0.0, sumA = 0.0, sumB = 0.0;

    for (std::int64_t i = 0; i < count; ++i)
    {
        dot += (double) a[i] * (double) b[i];
        sumA += (double) a[i] * (double) a[i];
        sumB += (double) b[i] * (double) b[i];
    }

    return cosineFromSums (dot, sumA, sumB, epsilon);
}

// Compares the smoothed, rectified signal with an envelope from makeEnvelope, so both are shaped
// the same way.
float LayerSynthesis::envelopeSimilarity (const float* signal, const float* envelope, std::int64_t count, float epsilon) noexcept
{
    double dot = 0.0, sumA = 0.0, sumB = 0.0;

    for (std::int64_t i = 0; i < count; ++i)
    {
        const auto a = std::abs (smoothedSample (signal, i, envelopeTaps));
        dot += (double) a * (double) envelope[i];
        sumA += (double) a * (double) a;
        sumB += (double) envelope[i] * (double) envelope[i];
    }

    return cosineFromSums (dot, sumA, sumB, epsilon);
}

void LayerSynthesis::makeEnvelope (const float* signal, std::int64_t length, float* dest) noexcept
{
    for (std::int64_t i = 0; i < length; ++i)
        dest[i] = std::abs (smoothedSample (signal, i, envelopeTaps));
}

// A component energy that is zero, negative or NaN gives 0, as does a gain that is not finite.
float LayerSynthesis::getGain (double componentEnergy, double trackEnergy) noexcept
{
    if (! (componentEnergy > 0.0))
        return 0.0f;

    const auto gain = std::sqrt ((float) (trackEnergy / componentEnergy));
    return std::isfinite (gain) ? gain : 0.0f;
}

// Returns the component indices by score from highest to lowest.
std::vector<int> LayerSynthesis::rankComponents (const std::vector<float>& scores)
{
    auto values = scores;
    std::vector<std::int32_t> indices (scores.size());
    VectorOps::sortDescendingWithIndices (values.data(), indices.data(), values.size());
    return { indices.begin(), indices.end() };
}

// Scales the values so the largest becomes 1; a largest of zero or not finite leaves them
// unchanged.
void LayerSynthesis::normaliseByMaximum (std::vector<float>& values) noexcept
{
    const auto largest = VectorOps::maximum (values.data(), values.size());

    if (largest != 0.0f && std::isfinite (largest))
        VectorOps::divideByConstant (values.data(), largest, values.size());
}

// Components that reach the threshold for kick or snare go to the back, the lowest index last; the
// rest fill the front by hi-hat likeness. With 4 components, 1 and 3 flagged and likeness order 2,
// 0 among the rest, the order is {2, 0, 3, 1}.
std::vector<int> LayerSynthesis::assignHiHatLayers (const std::vector<float>& hiHatSimilarities,
                                                    std::vector<float> kickSimilarities,
                                                    std::vector<float> snareSimilarities, float threshold)
{
    const auto numComponents = hiHatSimilarities.size();
    kickSimilarities.resize (numComponents, 0.0f);
    snareSimilarities.resize (numComponents, 0.0f);

    auto byLikeness = hiHatSimilarities;
    std::vector<std::int32_t> likenessOrder (numComponents);
    VectorOps::sortDescendingWithIndices (byLikeness.data(), likenessOrder.data(), numComponents);

    // After this, a similarity vector whose largest value is positive has that value at exactly 1,
    // so with a threshold of at most 1 that component is always flagged.
    normaliseByMaximum (kickSimilarities);
    normaliseByMaximum (snareSimilarities);

    std::vector<int> order (numComponents, -1);
    std::vector<char> flagged (numComponents, 0);
    auto back = numComponents;

    for (size_t k = 0; k < numComponents; ++k)
    {
        if (kickSimilarities[k] >= threshold || snareSimilarities[k] >= threshold)
        {
            flagged[k] = 1;
            order[--back] = (int) k;
        }
    }

    size_t front = 0;

    for (auto k : likenessOrder)
        if (! flagged[(size_t) k])
            order[front++] = k;

    return order;
}
