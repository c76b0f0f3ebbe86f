/*
 * Checks Factorisation, which splits a positive spectrogram V of m rows and f frames into W (m by
 * k) and H (k by f) by repeated multiplicative updates. A continuity weight λ ties each frame of H
 * to its neighbours. naiveIterations writes one iteration out plainly in double precision, and
 * both Factorisation's kernels and factoriseLiterally must stay close to it. Further tests pin the
 * seeded start values, unit-sum columns of W after each iteration, and bitwise equal results
 * across thread counts and instruction sets. They also cover recovery of planted components, the
 * points at which a stop request is honoured, and refusal of sizes without neighbouring frames.
 */
#include "engine/analysis/Factorisation.h"
#include "engine/analysis/GaussianGenerator.h"
#include "engine/analysis/LiteralFactorisation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The rules of one iteration written out plainly in double precision, with
// the model X stored: what the kernels are compared with. plainRule replaces
// the continuity update of H by Hold sqrt (Num / D) in every frame.
void naiveIterations (const std::vector<double>& v, std::vector<double>& w, std::vector<double>& h,
                      int m, int f, int k, double lambda, int iterations, bool plainRule = false)
{
    // A floor on divisors and on H, so a zero model entry or activation cannot divide by zero.
    const double eps = 1.0e-24;
    const auto floorAt = [eps] (double x) { return x >= eps ? x : eps; };
    // Column-major access: entry (r, c) of a matrix with the given number of rows is at c * rows +
    // r, the layout used here for V (m by f), W (m by k) and H (k by f).
    const auto at = [] (std::vector<double>& a, int rows, int r, int c) -> double& { return a[(size_t) (c * rows + r)]; };

    std::vector<double> x ((size_t) m * f), hold, num ((size_t) k * f), den ((size_t) k * f);

    const auto model = [&]
    {
        for (int c = 0; c < f; ++c)
            for (int r = 0; r < m; ++r)
            {
                double total = 0.0;
                for (int j = 0; j < k; ++j)
                    total += at (w, m, r, j) * at (h, k, j, c);
                at (x, m, r, c) = total;
            }
    };

    // X must hold W H before the first H update reads it.
    model();

    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        // H is floored before being kept as Hold, so the updates below see no zeros.
        for (auto& value : h)
            value = floorAt (value);
        hold = h;

        for (int c = 0; c < f; ++c)
            for (int j = 0; j < k; ++j)
            {
                // Num sums W·V/X² and D sums W/X over the rows of one frame, both using the X from
                // before this iteration's H update.
                double n = 0.0, d = 0.0;
                for (int r = 0; r < m; ++r)
                {
                    const auto xv = at (x, m, r, c);
                    n += at (w, m, r, j) * (v[(size_t) (c * m + r)] / floorAt (xv * xv));
                    d += at (w, m, r, j) / floorAt (xv);
                }
                at (num, k, j, c) = n;
                at (den, k, j, c) = d;
            }

        for (int c = 0; c < f; ++c)
            for (int j = 0; j < k; ++j)
            {
                const auto n = at (num, k, j, c), d = at (den, k, j, c), o = at (hold, k, j, c);

                // With the plain rule each entry becomes Hold·sqrt(Num / D).
                if (plainRule)
                    at (h, k, j, c) = o * std::sqrt (n / d);
                else if (c == 0)
                {
                    const auto a = d + lambda / floorAt (at (hold, k, j, 1));
                    at (h, k, j, c) = (std::sqrt (lambda * lambda + 4 * a * n * o * o) + lambda) / floorAt (2 * a);
                }
                else if (c < f - 1)
                    at (h, k, j, c) = std::sqrt ((n * o * o + lambda * at (h, k, j, c - 1)) / floorAt (d + lambda / floorAt (at (hold, k, j, c + 1))));
                else
                {
                    // The last frame has only the frame before; its new value is the positive root
                    // of D h² + λ h - b = 0.
                    const auto b = n * o * o + lambda * at (h, k, j, c - 1);
                    at (h, k, j, c) = (std::sqrt (lambda * lambda + 4 * d * b) - lambda) / (2 * floorAt (d));
                }
            }

        // X is remodelled with the new H before W is updated.
        model();

        // W's update sums V·H/X² and H/X over all frames and multiplies by their ratio without a
        // square root.
        std::vector<double> numW ((size_t) m * k, 0.0), denW ((size_t) m * k, 0.0);
        for (int c = 0; c < f; ++c)
            for (int r = 0; r < m; ++r)
            {
                const auto xv = at (x, m, r, c);
                for (int j = 0; j < k; ++j)
                {
                    at (numW, m, r, j) += v[(size_t) (c * m + r)] / floorAt (xv * xv) * at (h, k, j, c);
                    at (denW, m, r, j) += at (h, k, j, c) / floorAt (xv);
                }
            }

        for (size_t i = 0; i < w.size(); ++i)
            w[i] *= numW[i] / floorAt (denW[i]);

        // Each column of W is scaled to sum 1, and the matching row of H is multiplied by the same
        // sum, so W H is unchanged; the sum is taken before W is divided.
        for (int j = 0; j < k; ++j)
        {
            double sum = 0.0;
            for (int r = 0; r < m; ++r)
                sum += at (w, m, r, j);
            for (int c = 0; c < f; ++c)
                at (h, k, j, c) *= sum;
            for (int r = 0; r < m; ++r)
                at (w, m, r, j) /= floorAt (sum);
        }

        // X is brought up to date for the next iteration's H update.
        model();
    }
}

std::vector<double> toDouble (const std::vector<float>& a)   { return { a.begin(), a.end() }; }

double largestRelativeDifference (const std::vector<float>& a, const std::vector<double>& b)
{
    double largest = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, std::abs ((double) a[i] - b[i]) / std::abs (b[i]));
    return largest;
}

// A positive spectrogram with structure across rows and frames.
std::vector<float> makeSpectrogram (int m, int f, std::uint64_t seed)
{
    GaussianGenerator generator (0.0f, 1.0f, seed);
    std::vector<float> v ((size_t) m * f);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = std::abs (generator.next()) * (1.0f + (float) (i % 7)) + 0.05f;
    return v;
}

// One problem's V and start values; copying it gives each run the same inputs.
struct Problem
{
    Problem (int rows, int frames, int components, std::uint64_t seed = 3)
        : m (rows), f (frames), k (components), v (makeSpectrogram (rows, frames, seed)),
          w ((size_t) rows * components), h ((size_t) components * frames)
    {
        Factorisation::makeStartValues (w.data(), m, k, h.data(), f);
    }

    int m, f, k;
    std::vector<float> v, w, h;
};

Factorisation::Settings settingsFor (float lambda, int iterations)
{
    Factorisation::Settings settings;
    settings.continuityWeight = lambda;
    settings.numIterations = iterations;
    return settings;
}

TEST (Factorisation, StartValuesFollowOneSeededSequence)
{
    const int m = 20, k = 3, f = 9;
    std::vector<float> w ((size_t) m * k), h ((size_t) k * f), w2 (w.size()), h2 (h.size());
    Factorisation::makeStartValues (w.data(), m, k, h.data(), f);
    Factorisation::makeStartValues (w2.data(), m, k, h2.data(), f);

    EXPECT_EQ (w, w2);
    EXPECT_EQ (h, h2);

    // Checked at both ends of W and H, the start values are the first m·k + k·f draws of a
    // generator seeded with 1. Here W takes draws 0 to 59 as |g| + 1, and H takes the rest as |g|
    // + 0.0001.
    GaussianGenerator generator (0.0f, 1.0f, 1);
    std::vector<float> sequence (w.size() + h.size());
    generator.generate (sequence.data(), sequence.size());

    EXPECT_EQ (w[0], std::abs (sequence[0]) + 1.0f);
    EXPECT_EQ (w.back(), std::abs (sequence[w.size() - 1]) + 1.0f);
    EXPECT_EQ (h[0], std::abs (sequence[w.size()]) + 0.0001f);
    EXPECT_EQ (h.back(), std::abs (sequence.back()) + 0.0001f);
}

TEST (Factorisation, FirstIterationsAgreeWithThePlainRules)
{
    // Sizes with a tail below the 16-row vectors, the smallest frame count,
    // several chunks of frames, and the ten components of the analysis.
    struct Case { int m, f, k; float lambda; };
    const Case cases[] = {
        { 160, 40, 10, 50.0f },
        { 20, 9, 3, 50.0f },
        { 37, 600, 4, 50.0f },
        { 80, 700, 10, 5.0f },
    };

    for (const auto& c : cases)
    {
        for (int iterations = 1; iterations <= 3; ++iterations)
        {
            // The kernel run and the literal run start from identical copies.
            Problem kernel (c.m, c.f, c.k);
            auto literal = kernel;
            auto w = toDouble (kernel.w), h = toDouble (kernel.h);

            naiveIterations (toDouble (kernel.v), w, h, c.m, c.f, c.k, c.lambda, iterations);

            Factorisation factorisation (3);
            ASSERT_TRUE (factorisation.factorise (kernel.v.data(), kernel.w.data(), kernel.h.data(), c.m, c.f, c.k,
                                                  settingsFor (c.lambda, iterations)));
            ASSERT_TRUE (factoriseLiterally (literal.v.data(), literal.w.data(), literal.h.data(), c.m, c.f, c.k,
                                             settingsFor (c.lambda, iterations)));

            // 2e-5 allows for float rounding against the double reference over up to three
            // iterations.
            EXPECT_LT (largestRelativeDifference (kernel.w, w), 2e-5) << c.m << " x " << c.f << ", " << iterations << " iterations";
            EXPECT_LT (largestRelativeDifference (kernel.h, h), 2e-5) << c.m << " x " << c.f << ", " << iterations << " iterations";
            EXPECT_LT (largestRelativeDifference (literal.w, w), 2e-5) << c.m << " x " << c.f << ", " << iterations << " iterations (literal)";
            EXPECT_LT (largestRelativeDifference (literal.h, h), 2e-5) << c.m << " x " << c.f << ", " << iterations << " iterations (literal)";
        }
    }
}

TEST (Factorisation, WithoutContinuityTheUpdateIsThePlainRule)
{
    Problem kernel (48, 30, 5);
    auto w = toDouble (kernel.w), h = toDouble (kernel.h);

    // With λ zero each continuity rule reduces to Hold·sqrt(Num / D). For the first frame a = D,
    // and the root is sqrt(4·D·Num·Hold²) / (2D) = Hold·sqrt(Num / D), so the plain rule is the
    // reference here.
    naiveIterations (toDouble (kernel.v), w, h, kernel.m, kernel.f, kernel.k, 0.0, 2, true);

    Factorisation factorisation (2);
    ASSERT_TRUE (factorisation.factorise (kernel.v.data(), kernel.w.data(), kernel.h.data(), kernel.m, kernel.f, kernel.k,
                                          settingsFor (0.0f, 2)));

    EXPECT_LT (largestRelativeDifference (kernel.w, w), 2e-5);
    EXPECT_LT (largestRelativeDifference (kernel.h, h), 2e-5);
}

TEST (Factorisation, EveryColumnOfWSumsToOneAfterEachIteration)
{
    Problem p (160, 200, 10);
    Factorisation factorisation (4);
    std::vector<int> seen;

    // The progress after iteration n is n / 6.
    JobControl control;
    control.onProgress = [&] (double progress)
    {
        // Rounding turns a progress of 0.5 back into iteration 3.
        const auto iteration = (int) std::lround (progress * 6.0);
        seen.push_back (iteration);

        for (int j = 0; j < p.k; ++j)
        {
            double sum = 0.0;
            for (int r = 0; r < p.m; ++r)
                sum += (double) p.w[(size_t) (j * p.m + r)];
            // The check runs inside the progress callback, so it sees W between iterations while
            // factorise is still running.
            EXPECT_NEAR (sum, 1.0, 1e-5) << "iteration " << iteration << " column " << j;
        }
    };

    ASSERT_TRUE (factorisation.factorise (p.v.data(), p.w.data(), p.h.data(), p.m, p.f, p.k, settingsFor (50.0f, 6), control));
    // One progress report per iteration, in order.
    EXPECT_EQ (seen, (std::vector<int> { 1, 2, 3, 4, 5, 6 }));
}

TEST (Factorisation, SameResultsOnEveryRunAndForAnyThreadCount)
{
    // Within each arithmetic mode, splitting the frames over one or eight threads may not change
    // any value.
    for (auto arithmetic : { Factorisation::ChunkArithmetic::fusedLoops, Factorisation::ChunkArithmetic::blas })
    {
        const Problem start (160, 3000, 10);

        const auto run = [&] (int threads)
        {
            auto p = start;
            Factorisation factorisation (threads, arithmetic);
            EXPECT_TRUE (factorisation.factorise (p.v.data(), p.w.data(), p.h.data(), p.m, p.f, p.k, settingsFor (50.0f, 4)));
            return p;
        };

        // A second eight-thread run checks repeatability as well as agreement with one thread.
        const auto one = run (1), eight = run (8), again = run (8);

        EXPECT_EQ (one.w, eight.w);
        EXPECT_EQ (one.h, eight.h);
        EXPECT_EQ (eight.w, again.w);
        EXPECT_EQ (eight.h, again.h);
    }
}

TEST (Factorisation, EveryInstructionSetCopyGivesTheSameValues)
{
    using Set = Factorisation::InstructionSet;
    const auto widest = Factorisation::getWidestInstructionSet();

    // Ten components take the loops made for ten, seven the general ones.
    for (int components : { 10, 7 })
    {
        const Problem start (150, 700, components);

        const auto run = [&] (Set set)
        {
            auto p = start;
            Factorisation factorisation (3, Factorisation::ChunkArithmetic::fusedLoops, set);
            EXPECT_TRUE (factorisation.factorise (p.v.data(), p.w.data(), p.h.data(), p.m, p.f, p.k, settingsFor (50.0f, 3)));
            return p;
        };

        const auto baseline = run (Set::baseline);

        for (auto set : { Set::x86_64_v3, Set::x86_64_v4 })
        {
            // Sets wider than the processor supports are skipped.
            if (set > widest)
                continue;

            SCOPED_TRACE (testing::Message() << components << " components, set " << (int) set);
            const auto wider = run (set);
            // Exact equality: each instruction set must round exactly like the baseline.
            EXPECT_EQ (wider.w, baseline.w);
            EXPECT_EQ (wider.h, baseline.h);
        }
    }
}

TEST (Factorisation, FindsPlantedComponentsAgain)
{
    // Four spectra with separate peaks, switched on and off at random.
    const int m = 80, f = 500, k = 4;
    std::vector<float> w0 ((size_t) m * k), h0 ((size_t) k * f), v ((size_t) m * f, 0.0f);

    // Column j is a Gaussian peak of width 4 centred on row 10 + 20 j above a 0.01 floor, so the
    // four spectra barely overlap.
    for (int j = 0; j < k; ++j)
        for (int r = 0; r < m; ++r)
            w0[(size_t) (j * m + r)] = 0.01f + std::exp (-0.5f * std::pow ((float) (r - 10 - 20 * j) / 4.0f, 2.0f));

    GaussianGenerator generator (0.0f, 1.0f, 42);
    for (auto& a : h0)
    {
        const auto g = generator.next();
        // A component is on with 1 + 2g when g > 0.5 and otherwise 0.001, which keeps every
        // activation, and so V, positive.
        a = g > 0.5f ? 1.0f + 2.0f * g : 0.001f;
    }

    for (int c = 0; c < f; ++c)
        for (int r = 0; r < m; ++r)
            for (int j = 0; j < k; ++j)
                v[(size_t) (c * m + r)] += w0[(size_t) (j * m + r)] * h0[(size_t) (c * k + j)];

    std::vector<float> w ((size_t) m * k), h ((size_t) k * f);
    Factorisation::makeStartValues (w.data(), m, k, h.data(), f);

    // Itakura-Saito divergence of V from W H: the sum of ratio - log ratio - 1, which is zero only
    // where every ratio is 1.
    const auto divergence = [&]
    {
        double total = 0.0;
        for (int c = 0; c < f; ++c)
            for (int r = 0; r < m; ++r)
            {
                double x = 0.0;
                for (int j = 0; j < k; ++j)
                    x += (double) w[(size_t) (j * m + r)] * (double) h[(size_t) (c * k + j)];
                const auto ratio = (double) v[(size_t) (c * m + r)] / x;
                total += ratio - std::log (ratio) - 1.0;
            }
        return total;
    };

    const auto before = divergence();
    Factorisation factorisation (4);
    // No continuity weight and 300 iterations.
    ASSERT_TRUE (factorisation.factorise (v.data(), w.data(), h.data(), m, f, k, settingsFor (0.0f, 300)));
    const auto after = divergence();

    EXPECT_LT (after, 0.01 * before);

    // Every planted spectrum, scaled to unit sum, has its own found column.
    std::vector<bool> taken ((size_t) k, false);
    for (int j = 0; j < k; ++j)
    {
        const auto* planted = w0.data() + j * m;
        double plantedSum = 0.0;
        for (int r = 0; r < m; ++r)
            plantedSum += (double) planted[r];

        int best = -1;
        double bestError = 1.0e9;
        // A found column matches a planted spectrum by the largest difference over the rows, after
        // the planted spectrum is scaled to unit sum as W's columns are.
        for (int candidate = 0; candidate < k; ++candidate)
        {
            double error = 0.0;
            for (int r = 0; r < m; ++r)
                error = std::max (error, std::abs ((double) w[(size_t) (candidate * m + r)] - (double) planted[r] / plantedSum));
            if (error < bestError)
            {
                bestError = error;
                best = candidate;
            }
        }

        EXPECT_LT (bestError, 0.01) << "planted component " << j;
        // No found column may serve two planted spectra.
        EXPECT_FALSE (taken[(size_t) best]) << "planted component " << j;
        taken[(size_t) best] = true;
    }
}

TEST (Factorisation, StopsWhenAskedToExit)
{
    // 40 frames: each iteration asks once before, once per middle frame (38)
    // and once after.
    struct Case { int stopAtCall; int finishedIterations; };
    // There are 40 asks per iteration. Stopping at ask 1 or 10 ends the first iteration before it
    // finishes. Ask 40 is the one after the first iteration and comes after its progress report.
    // Ask 41 is the one before the second iteration, and ask 45 falls inside it.
    const Case cases[] = { { 1, 0 }, { 10, 0 }, { 40, 1 }, { 41, 1 }, { 45, 1 } };

    for (const auto& c : cases)
    {
        Problem p (32, 40, 10);
        int calls = 0, finished = 0;
        JobControl control;
        control.shouldStop = [&] { return ++calls >= c.stopAtCall; };
        control.onProgress = [&] (double) { ++finished; };

        Factorisation factorisation (2);
        EXPECT_FALSE (factorisation.factorise (p.v.data(), p.w.data(), p.h.data(), p.m, p.f, p.k, settingsFor (50.0f, 75), control));
        // No ask follows the one that said stop.
        EXPECT_EQ (calls, c.stopAtCall);
        EXPECT_EQ (finished, c.finishedIterations) << "stopped at call " << c.stopAtCall;

        Problem q (32, 40, 10);
        calls = 0;
        // The literal version must ask at the same points.
        EXPECT_FALSE (factoriseLiterally (q.v.data(), q.w.data(), q.h.data(), q.m, q.f, q.k, settingsFor (50.0f, 75), control));
        EXPECT_EQ (calls, c.stopAtCall);
    }
}

TEST (Factorisation, RefusesSizesWithoutNeighbouringFrames)
{
    Problem p (16, 2, 2);
    Factorisation factorisation (1);

    // One frame has no neighbour and zero rows leave nothing to factorise, so both are refused,
    // while two frames are accepted.
    EXPECT_FALSE (factorisation.factorise (p.v.data(), p.w.data(), p.h.data(), p.m, 1, p.k, settingsFor (50.0f, 1)));
    EXPECT_FALSE (factorisation.factorise (p.v.data(), p.w.data(), p.h.data(), 0, p.f, p.k, settingsFor (50.0f, 1)));
    EXPECT_TRUE (factorisation.factorise (p.v.data(), p.w.data(), p.h.data(), p.m, 2, p.k, settingsFor (50.0f, 1)));
}
}
