/*
 * Tests LayerSynthesis, which splits a track into per-component signals by masking its spectra
 * with a factorised model and scores each component against reference frames. It then arranges the
 * components into layers with a common gain and clip scale, and puts the rest into a residual
 * layer. Problem builds a random positive factorisation and the ComponentInput that points into
 * it. synthesise runs the class under test, and synthesiseLiterally redoes the same steps one at a
 * time with MelFrontEnd, MatrixProducts and VectorOps as the reference. Further tests cover
 * thread-count independence, reference handling, gains, non-finite samples, hi-hat ordering,
 * envelopes, cosine similarity, ranking and basis interpolation.
 */
#include "engine/analysis/GaussianGenerator.h"
#include "engine/analysis/LayerSynthesis.h"
#include "engine/analysis/MatrixProducts.h"
#include "engine/analysis/MelFrontEnd.h"
#include "engine/analysis/VectorOps.h"
#include "tools/AnalysisDataMaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace
{
// Floor for the model before dividing by it, and the guard passed to every similarity.
constexpr float epsilon = 1.0e-24f;

// Zero-mean Gaussian values of the given deviation from a generator seeded by the caller.
std::vector<float> noise (std::int64_t n, std::uint64_t seed, float deviation = 0.3f)
{
    GaussianGenerator generator (0.0f, deviation, seed);
    std::vector<float> v ((size_t) n);
    generator.generate (v.data(), v.size());
    return v;
}

// Absolute values plus 0.01, so every spectrum and activation is strictly positive and the model
// stays well above epsilon.
std::vector<float> positiveNoise (std::int64_t n, std::uint64_t seed)
{
    auto v = noise (n, seed, 1.0f);
    for (auto& x : v)
        x = std::abs (x) + 0.01f;
    return v;
}

// A track's rebuild problem with random positive component spectra and
// activations: signal (padded when prepend > 0), its frames and references.
struct Problem
{
    // signal holds prepend + length samples. Frames cover the whole padded signal, while
    // references count frames only from the end of the prepend region.
    Problem (int transformSize, int hopSize, int numComponents, std::int64_t prepend, std::int64_t length, std::uint64_t seed)
        : n (transformSize), hop (hopSize), k (numComponents), prependLength (prepend), trackLength (length)
    {
        signal = noise (prepend + length, seed);
        window = AnalysisDataMaths::makeSineWindow (n);
        numFrames = MelFrontEnd::getNumFrames (prepend + length, n, hop);
        bins = n / 2 + 1;

        // Every component's spectrum sits in a track of three, as the job lays them out.
        stride = 3 * (std::int64_t) bins;
        // Spectra for all three tracks of every component are random; only track 1 is read,
        // through the bins offset in input().
        spectra = positiveNoise (stride * k, seed + 1);
        activations = positiveNoise ((std::int64_t) k * numFrames, seed + 2);

        // With a prepend of 3 x 8192 and a hop of 256, the references start at frame 96.
        prependFrames = prependLength / hop;
        const auto candidates = numFrames - prependFrames;
        // At most 50 references, each (i x 7) mod candidates. For example, with 40 candidates, i =
        // 6 gives 42 mod 40 = 2.
        for (std::int32_t i = 0; i < std::min<std::int64_t> (50, candidates); ++i)
            references.push_back ((std::int32_t) ((i * 7) % candidates));
    }

    // The returned input points into this Problem's vectors, so the Problem must outlive any use
    // of it.
    LayerSynthesis::ComponentInput input() const
    {
        LayerSynthesis::ComponentInput in;
        in.signal = signal.data();
        in.signalLength = (std::int64_t) signal.size();
        in.numFrames = numFrames;
        in.window = window.data();
        in.componentSpectra = spectra.data() + bins;   // track 1 of 3
        in.componentStride = stride;
        in.activations = activations.data();
        in.references = references.data();
        in.numReferences = (int) references.size();
        // Matches the offset synthesiseLiterally adds to each reference (prependFrames + r).
        in.firstReferenceFrame = prependFrames;
        // The literal path sends samples before outputStart to prependOut and the next
        // outputLength samples to the component signals.
        in.outputStart = prependLength;
        in.outputLength = trackLength;
        in.epsilon = epsilon;
        return in;
    }

    int n, hop, k;
    std::int64_t prependLength, trackLength, numFrames = 0, stride = 0, prependFrames = 0;
    int bins = 0;
    std::vector<float> signal, window, spectra, activations;
    std::vector<std::int32_t> references;
};

// Result of one synthesis: a track-length signal per component, the raw pointers written through,
// the prepend region and one score per component.
struct Components
{
    // Every sample starts as NaN, so anything left unwritten shows as an infinite difference in
    // largestDifference.
    Components (int k, std::int64_t length, std::int64_t prepend)
        : signals ((size_t) k, std::vector<float> ((size_t) length, std::numeric_limits<float>::quiet_NaN())),
          prependOut ((size_t) prepend, std::numeric_limits<float>::quiet_NaN())
    {
        // The pointers are taken only after signals is fully built, so they point at the final
        // buffers.
        for (auto& s : signals)
            pointers.push_back (s.data());
    }

    std::vector<std::vector<float>> signals;
    std::vector<float*> pointers;
    std::vector<float> prependOut;
    std::vector<float> scores;
};

// prependOut is passed only when there is a prepend region; otherwise the class gets nullptr.
Components synthesise (const Problem& problem, int numThreads)
{
    LayerSynthesis synthesis (problem.n, problem.hop, problem.k, numThreads);
    Components result (problem.k, problem.trackLength, problem.prependLength);
    result.scores = synthesis.synthesiseComponents (problem.input(), result.pointers.data(),
                                                    problem.prependLength > 0 ? result.prependOut.data() : nullptr);
    return result;
}

// The rebuild as the steps read: every frame and spectrum of the track stored,
// the model by one matrix product, each component masked, transformed back and
// overlap-added on its own.
Components synthesiseLiterally (const Problem& p)
{
    // One front end, used only for framing, transforms and overlap-add, all over every frame at
    // once.
    MelFrontEnd frontEnd (p.n, p.hop, 1);
    const auto signalLength = (std::int64_t) p.signal.size();
    const auto frameCount = (size_t) p.numFrames * (size_t) p.n;
    const auto spectrumCount = (size_t) p.numFrames * (size_t) p.bins;

    // Complex spectra take two floats per bin, hence the doubled sizes. The model and each mask
    // hold one real value per frame and bin.
    std::vector<float> frames (frameCount), spectra (2 * spectrumCount), model (spectrumCount),
                       masked (2 * spectrumCount), componentFrames (frameCount), output ((size_t) signalLength);

    frontEnd.frameSignal (p.signal.data(), signalLength, p.window.data(), frames.data(), p.numFrames);
    frontEnd.forwardTransform (frames.data(), spectra.data(), p.numFrames);

    const auto* componentSpectra = p.spectra.data() + p.bins;
    // The model holds, per frame and bin, the sum of the products the mask loop below forms one
    // component at a time. So, while the model stays above epsilon, the masks of all components
    // add up to 1 in each bin.
    MatrixProducts::multiply (componentSpectra, p.activations.data(), model.data(), p.bins, (int) p.numFrames, p.k,
                              (int) p.stride, p.k, p.bins);
    // Flooring keeps the division below from dividing by zero.
    VectorOps::floorAt (model.data(), model.size(), epsilon);

    Components result (p.k, p.trackLength, p.prependLength);

    for (int k = 0; k < p.k; ++k)
    {
        std::vector<float> mask (spectrumCount);
        for (std::int64_t f = 0; f < p.numFrames; ++f)
            for (int b = 0; b < p.bins; ++b)
                mask[(size_t) (f * p.bins + b)] = componentSpectra[k * p.stride + b] * p.activations[(size_t) (f * p.k + k)];

        // Divides in place: component k's share of each bin.
        VectorOps::divide (mask.data(), model.data(), mask.data(), spectrumCount);
        VectorOps::multiplyComplexByReal (spectra.data(), mask.data(), masked.data(), spectrumCount);
        frontEnd.inverseTransform (masked.data(), componentFrames.data(), p.numFrames);

        // Score: mean cosine similarity between the track's frame and the component's frame over
        // the references, shifted by prependFrames and summed in double.
        double total = 0.0;
        for (auto r : p.references)
        {
            const auto offset = (size_t) (p.prependFrames + r) * (size_t) p.n;
            total += (double) LayerSynthesis::cosineSimilarity (frames.data() + offset, componentFrames.data() + offset, p.n, epsilon);
        }
        result.scores.push_back ((float) (total / (double) p.references.size()));

        // output is reused for every component; the part after the prepend region becomes this
        // component's signal.
        frontEnd.overlapAdd (componentFrames.data(), p.numFrames, p.window.data(), output.data(), signalLength);
        std::copy (output.begin() + p.prependLength, output.end(), result.signals[(size_t) k].begin());

        // Only the last component's prepend region is kept, so that is what the class's prependOut
        // is compared against.
        if (k == p.k - 1)
            std::copy (output.begin(), output.begin() + p.prependLength, result.prependOut.begin());
    }

    return result;
}

// A non-finite sample on either side counts as an infinite difference, so leftover NaN fails any
// bound. b must be at least as long as a.
float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, std::isfinite (a[i]) && std::isfinite (b[i]) ? std::abs (a[i] - b[i])
                                                                                  : std::numeric_limits<float>::infinity());
    return largest;
}
}

//==============================================================================
TEST (LayerSynthesis, ComponentsAddUpToTheTrackForRandomPositiveFactors)
{
    struct Case { int n, hop; std::int64_t prepend, length; };

    // One chunk of frames, several chunks, a prepend region of tom templates,
    // and the largest transform.
    const Case cases[] = {
        { 1024, 256, 0, 40 * 256 + 17 },
        { 1024, 256, 0, 700 * 256 + 3 },
        { 1024, 256, 3 * 8192, 300 * 256 + 100 },
        { 4096, 1024, 0, 300 * 1024 + 5 },
    };

    for (const auto& c : cases)
    {
        // Ten components and seed 11, synthesised with four threads.
        const Problem problem (c.n, c.hop, 10, c.prepend, c.length, 11);
        const auto components = synthesise (problem, 4);

        // Only the track part is summed; the prepend region is not checked here.
        float largestError = 0.0f;
        for (std::int64_t i = 0; i < c.length; ++i)
        {
            float sum = 0.0f;
            for (const auto& s : components.signals)
                sum += s[(size_t) i];
            // The track part of the padded signal starts at c.prepend.
            largestError = std::max (largestError, std::abs (sum - problem.signal[(size_t) (c.prepend + i)]));
        }

        // Because the masks share out each bin in full, the components' sum must give back the
        // signal within 1e-5.
        EXPECT_LT (largestError, 1e-5f) << "N " << c.n << ", length " << c.length << ", prepend " << c.prepend;
    }
}

TEST (LayerSynthesis, SweepGivesWhatTheStepsGiveOneByOne)
{
    // Several chunks with a prepend region, and a track that fits one chunk.
    for (auto [prepend, length] : { std::pair<std::int64_t, std::int64_t> { 2 * 8192, 500 * 256 + 91 }, { 0, 30 * 256 } })
    {
        // The same problem goes through both paths: the class with three threads, the reference
        // with its one front end.
        const Problem problem (1024, 256, 10, prepend, length, 23);
        const auto swept = synthesise (problem, 3);
        const auto literal = synthesiseLiterally (problem);

        // The tolerance allows for the two paths doing their float operations in different orders.
        for (int k = 0; k < problem.k; ++k)
            EXPECT_LT (largestDifference (swept.signals[(size_t) k], literal.signals[(size_t) k]), 2e-6f) << "component " << k;

        // With a prepend of 0 both prependOut vectors are empty and the difference is 0.
        EXPECT_LT (largestDifference (swept.prependOut, literal.prependOut), 2e-6f);

        for (int k = 0; k < problem.k; ++k)
            EXPECT_NEAR (swept.scores[(size_t) k], literal.scores[(size_t) k], 1e-5f) << "component " << k;
    }
}

TEST (LayerSynthesis, ResultsAreIdenticalForAnyThreadCount)
{
    // 900 hops plus 31 samples of track, after a prepend of 8192.
    const Problem problem (1024, 256, 10, 8192, 900 * 256 + 31, 5);
    const auto one = synthesise (problem, 1);

    for (int threads : { 2, 7 })
    {
        const auto many = synthesise (problem, threads);
        // Exact equality: the thread count must not change a single float.
        EXPECT_EQ (many.signals, one.signals) << threads << " threads";
        EXPECT_EQ (many.prependOut, one.prependOut) << threads << " threads";
        EXPECT_EQ (many.scores, one.scores) << threads << " threads";
    }

    // The arrangement too, a hi-hat track's included.
    for (auto type : { DrumType::kick, DrumType::hiHat })
    {
        // Both runs start from the same one-thread components and differ only in the thread count
        // of the LayerSynthesis that arranges them.
        std::vector<std::vector<float>> results;
        for (int threads : { 1, 5 })
        {
            auto components = synthesise (problem, 1);
            LayerSynthesis synthesis (1024, 256, 10, threads);
            const auto* samples = problem.signal.data() + problem.prependLength;
            // A Kick arrangement first, then the tested type on the same, already arranged
            // buffers; with type kick this arranges twice.
            synthesis.arrangeLayers (components.pointers.data(), samples, problem.trackLength, components.scores,
                                     { DrumType::kick, true, true, false });
            synthesis.arrangeLayers (components.pointers.data(), samples, problem.trackLength, components.scores,
                                     { type, true, true, false });
            // formResidual finishes the layers; all ten are then joined into one vector for an
            // exact comparison.
            synthesis.formResidual (components.pointers.data(), samples, problem.trackLength);

            std::vector<float> all;
            for (const auto& s : components.signals)
                all.insert (all.end(), s.begin(), s.end());
            results.push_back (std::move (all));
        }

        EXPECT_EQ (results[0], results[1]) << getDrumTypeName (type);
    }
}

TEST (LayerSynthesis, ScoresFollowTheReferenceFramesThereAre)
{
    Problem problem (1024, 256, 4, 0, 20 * 256, 3);

    // Fewer references than asked for, one past the frames and one twice: the
    // score is the mean over the frames that exist, the twice-named counted twice.
    const auto lastFrame = (std::int32_t) (problem.numFrames - 1);
    // Valid frames run from 0 to lastFrame, so lastFrame + 1 and -3 are dropped and 9 counts
    // twice.
    problem.references = { 5, 9, lastFrame + 1, 9, -3 };
    const auto components = synthesise (problem, 2);

    // A copy holding only the references that survive, run through the literal path.
    auto literal = problem;
    literal.references = { 5, 9, 9 };
    const auto expected = synthesiseLiterally (literal);

    for (int k = 0; k < problem.k; ++k)
        EXPECT_NEAR (components.scores[(size_t) k], expected.scores[(size_t) k], 1e-6f);

    // No reference at all gives scores of 0 rather than a division by zero.
    problem.references.clear();
    for (auto score : synthesise (problem, 2).scores)
        EXPECT_EQ (score, 0.0f);
}

//==============================================================================
TEST (LayerSynthesis, SixLayersAddUpToTheTrackWhateverTheComponents)
{
    const std::int64_t length = 200000;

    // The track's energy is shared out by the gain; a loud track whose first
    // ranked component carries most of it makes layer 0 clip.
    struct Case { const char* name; float trackDeviation, firstComponentScale; DrumType type; };
    const Case cases[] = {
        { "ordinary", 0.2f, 0.05f, DrumType::snare },
        { "layer 0 clips", 0.6f, 5.0f, DrumType::kick },
        { "hi-hat order", 0.2f, 0.05f, DrumType::hiHat },
    };

    for (const auto& c : cases)
    {
        // Track noise, plus ten components of deviation 0.05, except component 1, which takes the
        // case's scale.
        const auto samples = noise (length, 77, c.trackDeviation);
        std::vector<std::vector<float>> layers;
        std::vector<float*> pointers;
        for (int k = 0; k < 10; ++k)
        {
            layers.push_back (noise (length, (std::uint64_t) (100 + k), k == 1 ? c.firstComponentScale : 0.05f));
            pointers.push_back (layers.back().data());
        }

        // A copy of the components before arrangement, because arrangeLayers rewrites the buffers
        // behind the pointers in place.
        const auto componentsBefore = layers;
        // Descending scores rank the components 1, 5, 8, 9, 3, 7, 2, 4, 0, 6, the order checked
        // below for the non-hi-hat types.
        std::vector<float> scores { 0.1f, 0.9f, 0.3f, 0.5f, 0.2f, 0.8f, 0.0f, 0.4f, 0.7f, 0.6f };

        LayerSynthesis synthesis (1024, 256, 10, 3);
        const auto arrangement = synthesis.arrangeLayers (pointers.data(), samples.data(), length, scores,
                                                          { c.type, false, false, false });
        // Layer 5 is left out of the per-layer check: after formResidual it holds whatever makes
        // layers 0 to 5 add up to the track.
        synthesis.formResidual (pointers.data(), samples.data(), length);

        EXPECT_FALSE (arrangement.failed) << c.name;

        // Each layer is its component times the gain and the clip scale.
        for (int i = 0; i < 10; ++i)
        {
            if (i == 5)
                continue;

            // Layer i holds the component ranked i-th, compared exactly every 997 samples.
            const auto& component = componentsBefore[(size_t) arrangement.layerOrder[(size_t) i]];
            for (std::int64_t s = 0; s < length; s += 997)
                ASSERT_EQ (layers[(size_t) i][(size_t) s], component[(size_t) s] * arrangement.gain * arrangement.clipScale)
                    << c.name << ", layer " << i;
        }

        if (c.type != DrumType::hiHat)
        {
            EXPECT_EQ (arrangement.layerOrder, (std::vector<int> { 1, 5, 8, 9, 3, 7, 2, 4, 0, 6 })) << c.name;
        }

        // Layer 0 holds the top-ranked component 1, the loud one in the clipping case.
        const auto peak = VectorOps::maximum (layers[0].data(), (size_t) length);
        EXPECT_LE (peak, 0.9999f) << c.name;

        // The clip scale differs from 1 exactly when component 1 is scaled above 1, which happens
        // only in the clipping case.
        EXPECT_EQ (arrangement.clipScale != 1.0f, c.firstComponentScale > 1.0f) << c.name;

        if (arrangement.clipScale != 1.0f)
        {
            // Dividing the clip scale out gives the peak before scaling. That peak must exceed 1
            // and be brought down to 0.9999.
            const auto unscaledPeak = peak / arrangement.clipScale;
            EXPECT_GT (unscaledPeak, 1.0f);
            EXPECT_NEAR (arrangement.clipScale, 0.9999f / unscaledPeak, 1e-6f);
        }

        // Layers 6 to 9 keep their scaled components and are not part of this sum.
        float largestError = 0.0f;
        for (std::int64_t s = 0; s < length; ++s)
        {
            float sum = 0.0f;
            for (int i = 0; i < 6; ++i)
                sum += layers[(size_t) i][(size_t) s];
            largestError = std::max (largestError, std::abs (sum - samples[(size_t) s]));
        }
        EXPECT_LT (largestError, 1e-6f) << c.name;
    }
}

TEST (LayerSynthesis, ClipScaleOfAPeakOfTwo)
{
    const std::int64_t length = 1000;
    // Ten components of 0.25 at every sample. Scored 1 against zeros, component 0 ranks first and
    // goes to layer 0.
    std::vector<std::vector<float>> layers (10, std::vector<float> ((size_t) length, 0.25f));
    std::vector<float*> pointers;
    for (auto& l : layers)
        pointers.push_back (l.data());

    // Component 0 peaks at 2.0 once the gain of exactly 1 is applied.
    layers[0][500] = 2.0f;
    std::vector<float> samples ((size_t) length, 0.0f);
    // One sample of sqrt(energy) gives the track the components' total energy, which makes the
    // gain 1.
    double energy = 0.0;
    for (const auto& l : layers)
        energy += VectorOps::sumOfSquares (l.data(), l.size());
    samples[0] = (float) std::sqrt (energy);

    LayerSynthesis synthesis (1024, 256, 10, 1);
    const auto arrangement = synthesis.arrangeLayers (pointers.data(), samples.data(), length,
                                                      { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
                                                      { DrumType::kick });
    ASSERT_NEAR (arrangement.gain, 1.0f, 1e-6f);
    // 0.9999 / 2 = 0.49995 for the peak of 2 in layer 0.
    EXPECT_NEAR (arrangement.clipScale, 0.49995f, 1e-6f);
    // The clip scale applies to every layer, not only layer 0; layer 3 holds one of the all-0.25
    // components.
    EXPECT_NEAR (layers[3][0], 0.25f * arrangement.gain * 0.49995f, 1e-6f);
}

TEST (LayerSynthesis, SilentTracksAndSilentComponentsLeaveTheTrackInTheResidual)
{
    const std::int64_t length = 50000;

    for (bool silentTrack : { true, false })
    {
        const auto samples = silentTrack ? std::vector<float> ((size_t) length, 0.0f) : noise (length, 9);

        // A silent track gives silent components; silent components of a
        // sounding track (a damaged factorisation) as well: 0/0 both times.
        std::vector<std::vector<float>> layers (10, std::vector<float> ((size_t) length, 0.0f));
        std::vector<float*> pointers;
        for (auto& l : layers)
            pointers.push_back (l.data());

        LayerSynthesis synthesis (1024, 256, 10, 2);
        // Zero scores and zero components give a gain of 0 without marking the arrangement failed.
        const auto arrangement = synthesis.arrangeLayers (pointers.data(), samples.data(), length,
                                                          std::vector<float> (10, 0.0f), { DrumType::snare });
        synthesis.formResidual (pointers.data(), samples.data(), length);

        EXPECT_EQ (arrangement.gain, 0.0f);
        EXPECT_FALSE (arrangement.failed);

        for (int i = 0; i < 10; ++i)
        {
            // Layer 5 takes the whole track, silent or not.
            if (i == 5)
                EXPECT_EQ (layers[5], samples);
            else
                EXPECT_EQ (VectorOps::sumOfSquares (layers[(size_t) i].data(), (size_t) length), 0.0) << "layer " << i;
        }
    }

    // The expected values fit the square root of the second argument over the first. For example,
    // 4 and 1 give 0.5, and 1e-300 and 1 give 1e150, which float cannot hold, so 0. A zero first
    // argument gives 0.
    EXPECT_EQ (LayerSynthesis::getGain (0.0, 0.0), 0.0f);
    EXPECT_EQ (LayerSynthesis::getGain (0.0, 5.0), 0.0f);
    EXPECT_EQ (LayerSynthesis::getGain (1.0e-300, 1.0), 0.0f);   // beyond float: not finite
    EXPECT_EQ (LayerSynthesis::getGain (4.0, 1.0), 0.5f);
}

TEST (LayerSynthesis, OneSampleThatIsNotFiniteFailsTheTrack)
{
    // Long enough that index 123456 lies inside every component.
    const std::int64_t length = 300000;
    const auto samples = noise (length, 4);

    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        // A bad value fails the track whether it sits in the first or the last of the ten
        // components.
        for (int badComponent : { 0, 9 })
        {
            std::vector<std::vector<float>> layers;
            std::vector<float*> pointers;
            for (int k = 0; k < 10; ++k)
            {
                layers.push_back (noise (length, (std::uint64_t) (200 + k), 0.01f));
                pointers.push_back (layers.back().data());
            }

            layers[(size_t) badComponent][123456] = bad;

            LayerSynthesis synthesis (1024, 256, 10, 2);
            const auto arrangement = synthesis.arrangeLayers (pointers.data(), samples.data(), length,
                                                              std::vector<float> (10, 0.0f), { DrumType::kick });
            EXPECT_TRUE (arrangement.failed) << bad << " in component " << badComponent;
        }
    }
}

//==============================================================================
TEST (LayerSynthesis, HiHatAssignmentTable)
{
    struct Case
    {
        const char* name;
        std::vector<float> hiHat, kick, snare;
        std::vector<int> expected;
    };

    const std::vector<float> likeness { 0.2f, 0.9f, 0.5f, 0.7f, 0.1f };   // order 1, 3, 2, 0, 4
    const std::vector<float> none (5, 0.0f);

    // Unflagged components keep descending likeness, and flagged ones follow in descending
    // component index, so the lowest flagged index lands in the last layer. A component is flagged
    // when its kick or snare value, divided by that list's maximum, reaches 0.7.
    const Case cases[] = {
        { "without kick and snare nothing is flagged", likeness, none, none, { 1, 3, 2, 0, 4 } },
        { "a normalised 0.7 flags; the maximum always does",
          likeness, { 0.0f, 0.0f, 0.0f, 0.35f, 0.5f }, none, { 1, 2, 0, 4, 3 } },
        { "just under 0.7 does not flag",
          likeness, { 0.0f, 0.0f, 0.0f, 0.3499f, 0.5f }, none, { 1, 3, 2, 0, 4 } },
        { "normalised by the maximum, not the raw values",
          likeness, { 0.07f, 0.0f, 0.0f, 0.0f, 0.1f }, none, { 1, 3, 2, 4, 0 } },
        { "the snare alone, normalised by its own maximum",
          likeness, none, { 0.0f, 0.69f, 0.0f, 0.6f, 0.0f }, { 2, 0, 4, 3, 1 } },
        { "kick or snare: first flagged to the last layer",
          likeness, { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f }, { 0.9f, 0.0f, 0.0f, 0.0f, 0.3f }, { 1, 3, 4, 2, 0 } },
        { "every component flagged",
          likeness, { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f }, none, { 4, 3, 2, 1, 0 } },
    };

    // In the second case, 0.35 / 0.5 = 0.7 and 0.5 / 0.5 = 1 flag components 3 and 4, so the
    // result is 1, 2, 0 by likeness, then 4, 3.
    for (const auto& c : cases)
        EXPECT_EQ (LayerSynthesis::assignHiHatLayers (c.hiHat, c.kick, c.snare, 0.7f), c.expected) << c.name;

    // Normalisation by the maximum; a zero maximum leaves the values as they are.
    struct Normalised { std::vector<float> values, expected; };
    // In the first list the maximum is 0.4, so 0.2 becomes 0.5 and 0.1 becomes 0.25. The third
    // list holds negatives, but its maximum is 0, so it stays as it is.
    const Normalised normalised[] = {
        { { 0.2f, 0.4f, 0.1f }, { 0.5f, 1.0f, 0.25f } },
        { { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f } },
        { { -0.5f, 0.0f, -0.25f }, { -0.5f, 0.0f, -0.25f } },
    };

    // Taken by value, so each list is normalised in a copy.
    for (auto n : normalised)
    {
        LayerSynthesis::normaliseByMaximum (n.values);
        EXPECT_EQ (n.values, n.expected);
    }
}

TEST (LayerSynthesis, HiHatLayersFollowItsOwnLikenessAndPushTheKickBack)
{
    // Components: 0 follows the kick's rhythm, 1 and 2 are hi-hat-like noise.
    const std::int64_t length = 44100;
    std::vector<float> kickHits ((size_t) length, 0.0f);
    // Four decaying sine bursts of 2000 samples, starting at sample 1000 and every 11025 samples
    // after.
    for (std::int64_t hit = 1000; hit < length; hit += 11025)
        for (int i = 0; i < 2000; ++i)
            kickHits[(size_t) (hit + i)] = std::sin ((float) i * 0.05f) * std::exp (-(float) i / 400.0f);

    const auto hat = noise (length, 31, 0.1f);
    const auto other = noise (length, 32, 0.1f);
    std::vector<float> samples ((size_t) length);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.2f * kickHits[i] + hat[i] + 0.3f * other[i];

    // One LayerSynthesis serves every call, so the kick envelope from the first Kick arrangement
    // is still there for the hi-hat call.
    LayerSynthesis synthesis (1024, 256, 3, 1);

    // The group's Kick track goes first and leaves its envelope.
    {
        auto kickLayer = kickHits, second = other, third = hat;
        std::vector<float*> pointers { kickLayer.data(), second.data(), third.data() };
        synthesis.arrangeLayers (pointers.data(), kickHits.data(), length, { 1.0f, 0.0f, -1.0f },
                                 { DrumType::kick, true, true, false });
        // Arranging a Kick track records a kick envelope as long as the track, and no snare
        // envelope.
        ASSERT_EQ (synthesis.getKickEnvelope().size(), (size_t) length);
        EXPECT_TRUE (synthesis.getSnareEnvelope().empty());

        // A second Kick track does not replace it.
        const auto envelope = synthesis.getKickEnvelope();
        // The same buffers in another order, with another track, must leave the stored envelope as
        // it was.
        std::vector<float*> again { third.data(), second.data(), kickLayer.data() };
        synthesis.arrangeLayers (again.data(), hat.data(), length, { 0.0f, 0.0f, 1.0f }, { DrumType::kick, true, true, false });
        EXPECT_EQ (synthesis.getKickEnvelope(), envelope);
    }

    auto c0 = kickHits, c1 = other, c2 = hat;
    std::vector<float*> pointers { c0.data(), c1.data(), c2.data() };
    // By scores alone the order would be 0, 1, 2. The hi-hat arrangement instead puts the hat
    // noise first and the kick-like component last.
    const auto arrangement = synthesis.arrangeLayers (pointers.data(), samples.data(), length, { 1.0f, 0.5f, 0.0f },
                                                      { DrumType::hiHat, true, true, false });

    EXPECT_EQ (arrangement.layerOrder, (std::vector<int> { 2, 1, 0 }));
}

TEST (LayerSynthesis, EnvelopeIsTheSmoothedMagnitudeTwoSamplesLate)
{
    std::vector<float> impulse (9, 0.0f), envelope (9);
    impulse[2] = -1.0f;
    // The -1 at index 2 gives the five taps, positive, at indices 2 to 6, so taps[2] lands at
    // index 4, two samples after the impulse.
    LayerSynthesis::makeEnvelope (impulse.data(), 9, envelope.data());

    const auto& taps = LayerSynthesis::envelopeTaps;
    EXPECT_EQ (taps[0], 0.035713f);
    EXPECT_EQ (taps[2], 0.44643f);
    EXPECT_EQ (envelope, (std::vector<float> { 0, 0, taps[0], taps[1], taps[2], taps[3], taps[4], 0, 0 }));

    // The fused similarity equals the envelope made first.
    const auto a = noise (5000, 1), b = noise (5000, 2);
    std::vector<float> envelopeA (a.size()), envelopeB (b.size());
    LayerSynthesis::makeEnvelope (a.data(), 5000, envelopeA.data());
    LayerSynthesis::makeEnvelope (b.data(), 5000, envelopeB.data());
    // Exact equality: working from a's samples must give the same float as making a's envelope
    // first and taking the cosine similarity.
    EXPECT_EQ (LayerSynthesis::envelopeSimilarity (a.data(), envelopeB.data(), 5000, epsilon),
               LayerSynthesis::cosineSimilarity (envelopeA.data(), envelopeB.data(), 5000, epsilon));
}

TEST (LayerSynthesis, CosineSimilarityIsSignedAndZeroForSilence)
{
    const std::vector<float> a { 1.0f, 2.0f, 3.0f }, minusA { -1.0f, -2.0f, -3.0f }, zero (3, 0.0f);

    EXPECT_NEAR (LayerSynthesis::cosineSimilarity (a.data(), a.data(), 3, epsilon), 1.0f, 1e-6f);
    EXPECT_NEAR (LayerSynthesis::cosineSimilarity (a.data(), minusA.data(), 3, epsilon), -1.0f, 1e-6f);
    // A silent side gives 0 rather than NaN.
    EXPECT_EQ (LayerSynthesis::cosineSimilarity (zero.data(), a.data(), 3, epsilon), 0.0f);
    EXPECT_EQ (LayerSynthesis::cosineSimilarity (zero.data(), zero.data(), 3, epsilon), 0.0f);
}

TEST (LayerSynthesis, RankingIsByDescendingScoreWithTiesInComponentOrder)
{
    // 0.7 (component 4) comes first, then the tie at 0.5 as 1 before 2, then 0.1 (0) and -0.2 (3).
    EXPECT_EQ (LayerSynthesis::rankComponents ({ 0.1f, 0.5f, 0.5f, -0.2f, 0.7f }), (std::vector<int> { 4, 1, 2, 0, 3 }));
}

TEST (LayerSynthesis, BasisIsInterpolatedPerComponentAndTrack)
{
    const int bands = 80, tracks = 2, components = 3, bins = 513;
    // basis[i] = i, so each band's value is its own flat index.
    std::vector<float> basis ((size_t) (bands * tracks * components));
    for (size_t i = 0; i < basis.size(); ++i)
        basis[i] = (float) i;

    // One band position per bin, for the 513 bins of a 1024-point transform at 44100 Hz.
    const auto positions = AnalysisDataMaths::makeInterpolationVector (44100, 1024);
    // dest is laid out like basis, with bins in place of bands. The -1 fill makes any bin left
    // unwritten fail the check.
    std::vector<float> dest ((size_t) (bins * tracks * components), -1.0f);
    LayerSynthesis::interpolateBasis (basis.data(), bands, tracks, components, positions.data(), bins, dest.data());

    // Band m of component k in track t is (k x 2 + t) x 80 + m: interpolating
    // gives that offset plus the position itself.
    for (int k = 0; k < components; ++k)
        for (int t = 0; t < tracks; ++t)
            for (int b = 0; b < bins; ++b)
                ASSERT_NEAR (dest[(size_t) ((k * tracks + t) * bins + b)], (float) ((k * tracks + t) * bands) + positions[(size_t) b], 1e-3f);
}
