/*
 * Checks the maths that produce the analysis data. A window must let framed, transformed and
 * overlap-added audio come back unchanged. Mel filter banks must match their interpolation
 * vectors. Synthetic tom hits must start loud, decay and sound at their pitch.
 * frameTransformAndResynthesise mirrors the analysis framing so the window test runs end to end,
 * while findPitch and rms measure the generated tom templates. Each test loops over sizes or over
 * analysisDataRates, so a failure names its case through the streamed or scoped trace.
 */
#include "engine/analysis/AnalysisDataFiles.h"
#include "tools/AnalysisDataMaths.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

namespace
{
using namespace AnalysisDataMaths;

// Framing, unscaled forward transform, inverse transform divided by N and by
// 2, and overlap-add, with the buffer sizes and offsets the analysis uses.
std::vector<float> frameTransformAndResynthesise (const std::vector<float>& signal, const std::vector<float>& window)
{
    // Frames overlap by three quarters, so each sample lies under four frames. For n = 1024 and
    // length 5243: hop is 256 and length % hop is 123, so bufferSize = 3072 - 123 + 5243 = 8192
    // and numFrames = 20 + 1 + 8 = 29. The last frame starts at 7168 and ends exactly at 8192.
    const auto n = (int) window.size();
    const auto hop = n / 4;
    const auto length = (int) signal.size();
    const auto bufferSize = 3 * n - length % hop + length;
    const auto numFrames = length / hop + 1 + 2 * (n / hop);

    std::vector<float> padded ((size_t) bufferSize, 0.0f);
    // n zeros go before the signal so that its first samples are also covered by four frames; the
    // padding on both sides is cut away on return.
    std::copy (signal.begin(), signal.end(), padded.begin() + n);

    std::vector<float> frame ((size_t) n);
    std::vector<std::complex<float>> spectrum ((size_t) (n / 2 + 1));
    // std::complex<float> has the layout of two floats, so FFTW can work on the vector's storage
    // directly.
    auto* spectrumData = reinterpret_cast<fftwf_complex*> (spectrum.data());
    // Both plans share frame and spectrum, so executing them in turn takes each frame out to the
    // spectrum and back in place. FFTW_ESTIMATE planning leaves the buffers alone, and the
    // complex-to-real pass may overwrite spectrum, which the next forward pass refills.
    auto forward = fftwf_plan_dft_r2c_1d (n, frame.data(), spectrumData, FFTW_ESTIMATE);
    auto inverse = fftwf_plan_dft_c2r_1d (n, spectrumData, frame.data(), FFTW_ESTIMATE);

    std::vector<float> output ((size_t) bufferSize, 0.0f);

    for (int f = 0; f < numFrames; ++f)
    {
        for (int i = 0; i < n; ++i)
            frame[(size_t) i] = padded[(size_t) (f * hop + i)] * window[(size_t) i];

        fftwf_execute (forward);
        fftwf_execute (inverse);   // unscaled: N times the frame

        for (int i = 0; i < n; ++i)
            output[(size_t) (f * hop + i)] += frame[(size_t) i] / (float) n / 2.0f * window[(size_t) i];
    }

    fftwf_destroy_plan (forward);
    fftwf_destroy_plan (inverse);

    // Only the span that held the signal is returned, skipping the n leading zeros.
    return { output.begin() + n, output.begin() + n + length };
}

TEST (AnalysisDataMathsTest, WindowResynthesisReturnsTheSignal)
{
    // A fixed seed gives the same random signal on every run, so a failure repeats.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    for (int n : { 1024, 2048, 4096 })
    {
        const auto window = makeSineWindow (n);
        ASSERT_EQ ((int) window.size(), n);

        // A length that is not a whole number of hops.
        std::vector<float> signal ((size_t) (5 * n + 123));

        for (auto& s : signal)
            s = sample (random);

        const auto output = frameTransformAndResynthesise (signal, window);

        float worst = 0.0f;

        for (size_t i = 0; i < signal.size(); ++i)
            worst = std::max (worst, std::abs (output[i] - signal[i]));

        // The bound is close to float rounding, so any gap in the window's overlap sum fails.
        EXPECT_LT (worst, 2.0e-6f) << "N = " << n;
    }
}

TEST (AnalysisDataMathsTest, MelBanksAgreeWithTheirInterpolationVectors)
{
    for (const auto& rate : analysisDataRates)
    {
        SCOPED_TRACE (rate.sampleRate);
        const auto numBins = rate.getNumBins();
        // The bank holds numMelBands weights per bin, bin after bin, matching the pointer
        // arithmetic used for weights below.
        const auto bank = makeMelFilterBank (rate.sampleRate, rate.transformSize);
        const auto positions = makeInterpolationVector (rate.sampleRate, rate.transformSize);

        ASSERT_EQ ((int) bank.size(), getAnalysisDataFloatCount (rate, AnalysisDataKind::melFilterBank));
        ASSERT_EQ ((int) positions.size(), getAnalysisDataFloatCount (rate, AnalysisDataKind::interpolationVector));

        std::vector<float> bandTotals (numMelBands, 0.0f);

        for (int bin = 0; bin < numBins; ++bin)
        {
            const auto p = positions[(size_t) bin];
            ASSERT_GE (p, 0.0f) << "bin " << bin;
            // Keeps lower + 1 a valid band index for the interpolation.
            ASSERT_LT (std::floor (p) + 1.0f, (float) numMelBands) << "bin " << bin;

            if (bin > 0)
            {
                EXPECT_GE (p, positions[(size_t) bin - 1]) << "bin " << bin;
            }

            const auto lower = (int) std::floor (p);
            // For p = 3.25, lower is 3 and u is 0.25, so the bank must give band 3 about 0.75 and
            // band 4 about 0.25.
            const auto u = p - (float) lower;
            const auto* weights = bank.data() + bin * numMelBands;

            for (int band = 0; band < numMelBands; ++band)
            {
                EXPECT_GE (weights[band], 0.0f);
                EXPECT_LE (weights[band], 1.0f);
                bandTotals[(size_t) band] += weights[band];

                // Only the two bands the interpolation reads may weigh the bin.
                if (band != lower && band != lower + 1)
                {
                    EXPECT_EQ (weights[band], 0.0f) << "bin " << bin << " band " << band;
                }
            }

            // Between two band centres the bank's weights are the
            // interpolation's: 1 - u and u. Outside them only the end band has
            // weight (rising towards band 0, falling after band 79).
            if (p > 0.0f && p < (float) (numMelBands - 1) - 1.0e-3f)
            {
                EXPECT_NEAR (weights[lower], 1.0f - u, 1.0e-4f) << "bin " << bin;
                EXPECT_NEAR (weights[lower + 1], u, 1.0e-4f) << "bin " << bin;
            }
            else if (p == 0.0f)
            {
                EXPECT_LT (weights[0], 1.0f + 1.0e-6f) << "bin " << bin;
                EXPECT_EQ (weights[1], 0.0f) << "bin " << bin;
            }
            else
            {
                EXPECT_EQ (weights[numMelBands - 2], 0.0f) << "bin " << bin;
            }
        }

        // A band no bin reaches would give the factorisation an empty row.
        for (int band = 0; band < numMelBands; ++band)
            EXPECT_GT (bandTotals[(size_t) band], 0.5f) << "band " << band;

        // The bands reach the top of the spectrum.
        EXPECT_NEAR (positions.back(), (float) (numMelBands - 1), 1.0e-3f);
    }
}

// The strongest frequency between 50 and 300 Hz, to 1 Hz.
double findPitch (const std::vector<float>& signal, int sampleRate)
{
    // bestPower starts below any power, so the first frequency is taken even for silence; the
    // strict comparison keeps the lower frequency on ties.
    double bestFrequency = 0.0, bestPower = -1.0;

    for (double frequency = 50.0; frequency <= 300.0; frequency += 1.0)
    {
        // Goertzel.
        const auto coefficient = 2.0 * std::cos (2.0 * M_PI * frequency / sampleRate);
        double previous = 0.0, beforePrevious = 0.0;

        for (auto x : signal)
        {
            const auto current = (double) x + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }

        // The Goertzel end state gives the squared magnitude at this frequency: s1² + s2² -
        // coefficient·s1·s2.
        const auto power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;

        if (power > bestPower)
        {
            bestPower = power;
            bestFrequency = frequency;
        }
    }

    return bestFrequency;
}

double rms (const float* data, size_t count)
{
    double sum = 0.0;

    for (size_t i = 0; i < count; ++i)
        sum += (double) data[i] * (double) data[i];

    // count must be above zero; zero gives 0/0.
    return std::sqrt (sum / (double) count);
}

TEST (AnalysisDataMathsTest, TomTemplatesAreCleanHitsAtTheirPitch)
{
    for (const auto& rate : analysisDataRates)
    {
        for (auto tom : { Tom::high, Tom::low, Tom::floor })
        {
            SCOPED_TRACE (juce::String (rate.sampleRate) + " Hz, tom " + juce::String ((int) tom));
            const auto hit = makeTomTemplate (tom, rate.sampleRate, rate.templateLength);
            ASSERT_EQ ((int) hit.size(), rate.templateLength);

            // Two calls must give equal samples, so the template depends only on its arguments.
            EXPECT_EQ (hit, makeTomTemplate (tom, rate.sampleRate, rate.templateLength));

            float peak = 0.0f;
            size_t peakIndex = 0;

            for (size_t i = 0; i < hit.size(); ++i)
            {
                if (std::abs (hit[i]) > peak)
                {
                    peak = std::abs (hit[i]);
                    peakIndex = i;
                }
            }

            // The template is scaled so that its largest magnitude is exactly 1.
            EXPECT_EQ (peak, 1.0f);

            // The onset is at the start: the peak comes within the first half
            // period and the sound decays from there.
            EXPECT_LT ((double) peakIndex, rate.sampleRate / getTomPitch (tom) / 2.0);
            const auto quarter = hit.size() / 4;
            // The first quarter's RMS must exceed twice the last quarter's, and the final sample
            // must be near silence.
            EXPECT_GT (rms (hit.data(), quarter), 2.0 * rms (hit.data() + 3 * quarter, quarter));
            EXPECT_LT (std::abs (hit.back()), 1.0e-3f);

            // Within 5% of the pitch. findPitch searches only 50 to 300 Hz in 1 Hz steps, so the
            // tom pitches must lie in that range for this to pass.
            EXPECT_NEAR (findPitch (hit, rate.sampleRate), getTomPitch (tom), getTomPitch (tom) * 0.05);
        }
    }
}
}
