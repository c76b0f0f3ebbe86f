/*
 * Tests the numeric building blocks of the analysis: float vector helpers, a seeded Gaussian
 * generator, a real FFT, column-major matrix products and a chunked worker pool. Each test pins
 * one contract as exactly as possible: NaN handling, double accumulation, stable descending order,
 * clamped interpolation, an unscaled forward and a scaled inverse transform, and exactly-once
 * chunk execution. randomVector supplies repeatable standard-normal inputs, so every test is
 * deterministic.
 */
#include "engine/analysis/ChunkWorkers.h"
#include "engine/analysis/GaussianGenerator.h"
#include "engine/analysis/MatrixProducts.h"
#include "engine/analysis/RealTransform.h"
#include "engine/analysis/VectorOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
// A quiet NaN, used to check how each vector operation treats NaN inputs.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Standard normal values from a fixed seed, so that a failure reproduces.
std::vector<float> randomVector (size_t n, std::uint64_t seed)
{
    GaussianGenerator generator (0.0f, 1.0f, seed);
    std::vector<float> v (n);
    generator.generate (v.data(), n);
    return v;
}

TEST (VectorOps, FloorTurnsSmallValuesAndNaNIntoTheLevel)
{
    std::vector<float> data { -1.0f, 0.0f, 1.0e-30f, nan, 1.0e-24f, 2.0f, -std::numeric_limits<float>::infinity() };
    // NaN, minus infinity and every value below the level become the level, so 0 and 1e-30 are
    // raised to it; the level itself and 2 pass unchanged.
    VectorOps::floorAt (data.data(), data.size(), 1.0e-24f);

    EXPECT_EQ (data, (std::vector<float> { 1.0e-24f, 1.0e-24f, 1.0e-24f, 1.0e-24f, 1.0e-24f, 2.0f, 1.0e-24f }));
}

TEST (VectorOps, SumsAccumulateInDouble)
{
    // In float every 1 added to 2^24 is lost.
    std::vector<float> data { 16777216.0f, 1.0f, 1.0f, 1.0f, 1.0f };

    // 2^24 + 4 = 16777220 is exact in double, while a float running sum would stay at 16777216.
    EXPECT_EQ (VectorOps::sum (data.data(), data.size()), 16777220.0);
    EXPECT_EQ (VectorOps::mean (data.data(), data.size()), 16777220.0 / 5.0);
    // Only the first two elements: 2^48 + 1 needs 49 bits, which fits in double's 53-bit
    // significand.
    EXPECT_EQ (VectorOps::sumOfSquares (data.data(), 2), 16777216.0 * 16777216.0 + 1.0);
    // An empty range has mean 0 rather than a division by zero.
    EXPECT_EQ (VectorOps::mean (data.data(), 0), 0.0);
}

TEST (VectorOps, MaximumIsSignedAndSkipsNaN)
{
    const std::vector<float> data { -5.0f, nan, -2.0f, -3.0f };

    // The NaN at index 1 is skipped, and the result is the largest signed value, -2, not the
    // largest magnitude.
    EXPECT_EQ (VectorOps::maximum (data.data(), data.size()), -2.0f);
    // Empty input gives minus infinity, the identity for a maximum.
    EXPECT_EQ (VectorOps::maximum (data.data(), 0), -std::numeric_limits<float>::infinity());
}

TEST (VectorOps, DescendingSortKeepsTiesInIndexOrderAndPutsNaNLast)
{
    std::vector<float> values { 1.0f, nan, 3.0f, 3.0f, -1.0f, nan, 2.0f, -std::numeric_limits<float>::infinity() };
    std::vector<std::int32_t> indices (values.size());

    // Sorts the values in place and writes, for each sorted slot, the original index of its value.
    VectorOps::sortDescendingWithIndices (values.data(), indices.data(), values.size());

    // The tied 3s keep index order 2 then 3, minus infinity ranks below -1, and both NaNs come
    // last in their original order, 1 then 5.
    EXPECT_EQ (indices, (std::vector<std::int32_t> { 2, 3, 6, 0, 4, 7, 1, 5 }));
    EXPECT_EQ (values[0], 3.0f);
    EXPECT_EQ (values[4], -1.0f);
    EXPECT_TRUE (std::isnan (values[6]) && std::isnan (values[7]));
}

TEST (VectorOps, FirFilterStartsFromAZeroDelayLine)
{
    const std::array<float, 5> taps { 0.035713f, 0.24107f, 0.44643f, 0.24107f, 0.035713f };
    const std::vector<float> impulse { 1, 0, 0, 0, 0, 0, 0 };
    std::vector<float> out (impulse.size());

    // The delay line starts at zero, so an impulse gives the five taps in order and then zeros.
    VectorOps::firFilter5 (impulse.data(), out.data(), impulse.size(), taps);
    EXPECT_EQ (out, (std::vector<float> { taps[0], taps[1], taps[2], taps[3], taps[4], 0, 0 }));

    // A step: the output reaches the sum of the taps after four samples and
    // is centred two samples late.
    const std::vector<float> step (8, 2.0f);
    // Only 7 of the 8 samples are filtered; out[k] is 2 times the sum of taps 0 .. k until all
    // five taps are in, from out[4] on.
    VectorOps::firFilter5 (step.data(), out.data(), 7, taps);
    EXPECT_FLOAT_EQ (out[0], 2.0f * taps[0]);
    EXPECT_FLOAT_EQ (out[2], 2.0f * (taps[0] + taps[1] + taps[2]));
    EXPECT_FLOAT_EQ (out[6], 2.0f * (taps[0] + taps[1] + taps[2] + taps[3] + taps[4]));
}

TEST (VectorOps, ComplexMagnitudeAndRealTimesComplex)
{
    const std::vector<float> complexValues { 3, 4, -5, 12, 0, -2 };
    const std::vector<float> factor { 2, 0.5f, -1 };
    std::vector<float> magnitudes (3), product (6);

    VectorOps::complexMagnitudes (complexValues.data(), magnitudes.data(), 3);
    // Values are interleaved real, imaginary pairs, and each real factor scales both parts of one
    // pair.
    VectorOps::multiplyComplexByReal (complexValues.data(), factor.data(), product.data(), 3);

    // (3, 4) gives 5, (-5, 12) gives 13 and (0, -2) gives 2; the last product's real part is 0
    // times -1, a negative zero that still compares equal to 0.
    EXPECT_EQ (magnitudes, (std::vector<float> { 5, 13, 2 }));
    EXPECT_EQ (product, (std::vector<float> { 6, 8, -2.5f, 6, 0, 2 }));
}

TEST (VectorOps, InterpolatesBandsToBinsAndStaysInsideTheBands)
{
    const std::vector<float> bands { 10, 20, 40, 80 };
    const std::vector<float> positions { 0.0f, 0.5f, 1.25f, 2.0f, 2.75f, 3.0f, 7.5f, -1.0f, nan };
    std::vector<float> out (positions.size());

    // Positions are fractional band indices: 1.25 gives 20 + 0.25 x (40 - 20) = 25, 2.75 gives 40
    // + 0.75 x 40 = 70, and NaN falls to the first band, like -1.
    VectorOps::interpolateBands (bands.data(), 4, positions.data(), out.data(), out.size());

    // The last band is reached at its own position; beyond and below the
    // ends the end values hold.
    EXPECT_EQ (out, (std::vector<float> { 10, 15, 25, 40, 70, 80, 80, 10, 10 }));
}

TEST (GaussianGenerator, SameSeedSameSequence)
{
    // a and b share seed 1, while other uses seed 2.
    GaussianGenerator a (0.0f, 1.0f, 1), b (0.0f, 1.0f, 1), other (0.0f, 1.0f, 2);
    std::vector<float> first (1001), second (1001), third (1001);

    // One call or several: the sequence continues across calls.
    a.generate (first.data(), first.size());
    b.generate (second.data(), 500);
    b.generate (second.data() + 500, 501);
    other.generate (third.data(), third.size());

    EXPECT_EQ (first, second);
    EXPECT_NE (first, third);

    // Mean and deviation scale the same sequence.
    GaussianGenerator scaled (5.0f, 2.0f, 1);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_NEAR (scaled.next(), 5.0f + 2.0f * first[i], 1e-5f);
}

TEST (GaussianGenerator, IsNormallyDistributed)
{
    const auto values = randomVector (200000, 1);
    const auto mean = VectorOps::mean (values.data(), values.size());
    // Variance is the mean of squares minus the squared mean, both accumulated in double.
    const auto variance = VectorOps::sumOfSquares (values.data(), values.size()) / (double) values.size() - mean * mean;
    const auto within1 = std::count_if (values.begin(), values.end(), [] (float v) { return std::abs (v) < 1.0f; });

    EXPECT_NEAR (mean, 0.0, 0.01);
    EXPECT_NEAR (variance, 1.0, 0.01);
    // About 68.27 % of a normal distribution lies within one deviation of the mean.
    EXPECT_NEAR ((double) within1 / (double) values.size(), 0.6827, 0.005);
}

TEST (RealTransform, ForwardIsTheUnscaledDftAndInverseUndoesIt)
{
    for (int size : { 4, 16, 1024, 4096 })
    {
        // Scratch holds the working memory, so the transform itself stays const through forward
        // and inverse.
        const RealTransform transform (size);
        RealTransform::Scratch scratch (transform);
        const auto input = randomVector ((size_t) size, (std::uint64_t) size);
        std::vector<float> spectrum (2 * (size_t) transform.getNumBins()), output ((size_t) size);

        // The output is getNumBins() interleaved pairs, checked below against a direct DFT; the
        // error bound grows with size as rounding accumulates.
        transform.forward (input.data(), spectrum.data(), scratch);

        double largestError = 0.0;
        for (int k = 0; k < transform.getNumBins(); ++k)
        {
            std::complex<double> expected;
            for (int n = 0; n < size; ++n)
                expected += (double) input[(size_t) n] * std::polar (1.0, -2.0 * M_PI * k * n / size);

            largestError = std::max (largestError, std::abs (expected - std::complex<double> (spectrum[2 * (size_t) k], spectrum[2 * (size_t) k + 1])));
        }
        EXPECT_LT (largestError, 1e-5 * size) << "size " << size;
        // The DC bin and the last bin of a real input are real, so their imaginary parts must be
        // exactly zero.
        EXPECT_EQ (spectrum[1], 0.0f);
        EXPECT_EQ (spectrum[2 * (size_t) transform.getNumBins() - 1], 0.0f);

        // The forward pass is unscaled, so the inverse is given 1 / size to return the input.
        transform.inverse (spectrum.data(), output.data(), 1.0f / (float) size, scratch);

        for (int n = 0; n < size; ++n)
            ASSERT_NEAR (output[(size_t) n], input[(size_t) n], 1e-5f) << "size " << size << " sample " << n;
    }
}

TEST (MatrixProducts, AllThreeTranspositionPairs)
{
    // C is 3 x 5 and the sums run over 4, with every operand stored
    // column-major in the shape its function expects.
    const int rows = 3, cols = 5, inner = 4;
    const auto a = randomVector (rows * inner, 11);   // rows x inner (also read as inner x rows)
    const auto b = randomVector (inner * cols, 12);   // inner x cols (also read as cols x inner)

    std::vector<float> c ((size_t) rows * cols);

    const auto check = [&] (auto aAt, auto bAt, const char* name)
    {
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
            {
                double expected = 0.0;
                for (int p = 0; p < inner; ++p)
                    expected += (double) aAt (i, p) * (double) bAt (p, j);

                // C is column-major, with element (i, j) at j x rows + i.
                EXPECT_NEAR (c[(size_t) (j * rows + i)], expected, 1e-5) << name << " (" << i << ", " << j << ")";
            }
    };

    MatrixProducts::multiply (a.data(), b.data(), c.data(), rows, cols, inner);
    // A B reads A as rows x inner and B as inner x cols, both column-major.
    check ([&] (int i, int p) { return a[(size_t) (p * rows + i)]; },
           [&] (int p, int j) { return b[(size_t) (j * inner + p)]; }, "A B");

    MatrixProducts::multiplyTransposedA (a.data(), b.data(), c.data(), rows, cols, inner);
    // A^T B reads the same buffer as inner x rows, so A's element (i, p) sits at i x inner + p.
    check ([&] (int i, int p) { return a[(size_t) (i * inner + p)]; },
           [&] (int p, int j) { return b[(size_t) (j * inner + p)]; }, "A^T B");

    MatrixProducts::multiplyTransposedB (a.data(), b.data(), c.data(), rows, cols, inner);
    // A B^T reads b as cols x inner, so B's element (p, j) sits at p x cols + j.
    check ([&] (int i, int p) { return a[(size_t) (p * rows + i)]; },
           [&] (int p, int j) { return b[(size_t) (p * cols + j)]; }, "A B^T");
}

TEST (ChunkWorkers, RunsEveryChunkOnceOnEveryRun)
{
    for (int threads : { 1, 3, 8 })
    {
        ChunkWorkers workers (threads);
        EXPECT_EQ (workers.getNumThreads(), threads);

        for (int run = 0; run < 50; ++run)
        {
            // The chunk count varies from 1 to 40 across runs: run 0 has 1 chunk, and run 6 has 42
            // % 40 + 1 = 3.
            const int numChunks = 1 + (run * 7) % 40;
            // The counters are atomic because chunks may run on several threads at once; a chunk
            // run twice or never leaves a count other than 1.
            std::vector<std::atomic<int>> counts ((size_t) numChunks);
            std::atomic<bool> badWorker { false };

            workers.run (numChunks, [&] (int chunk, int worker)
            {
                counts[(size_t) chunk]++;
                // Worker indices must lie in 0 .. threads - 1.
                if (worker < 0 || worker >= threads)
                    badWorker = true;
            });

            // These checks run right after run returns, so they pass only if every chunk has
            // finished by then.
            for (auto& count : counts)
                ASSERT_EQ (count.load(), 1) << threads << " threads, run " << run;

            ASSERT_FALSE (badWorker.load());
        }
    }
}
}
