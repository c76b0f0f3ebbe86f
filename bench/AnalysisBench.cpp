// Times the analysis kernels on a generated group: 8 tracks of 3 minutes at
// 44100 Hz (kick, snare, hi-hat and three tom close microphones, two
// overheads). Prints the front end's time, the factorisation's time with the
// fused loops and with the BLAS per chunk, the literal reference's time, the
// speed-up, the difference between the results and the peak memory.
//
// Usage: tarvolin_bench_analysis [seconds] [threads]

#include "BenchMeasures.h"
#include "engine/analysis/Factorisation.h"
#include "engine/analysis/LiteralFactorisation.h"
#include "engine/analysis/MelFrontEnd.h"
#include "tools/AnalysisDataMaths.h"

#include <cblas.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace BenchMeasures;

namespace
{
    // One fixed setup: 80 mel bands for each of the 8 tracks make 640 rows, and a transform of
    // 1024 gives 513 bins.
    constexpr double sampleRate = 44100.0;
    constexpr int transformSize = 1024;
    constexpr int hopSize = 256;
    constexpr int numBands = 80;
    constexpr int numTracks = 8;
    // Tracks 0 to 5 are close microphones, one per drum; tracks 6 and 7 are the overheads.
    constexpr int numCloseMics = 6;
    constexpr int numComponents = 10;
    // Number of reference values the front end writes for each close microphone.
    constexpr int numReferenceFrames = 150;

    struct Noise
    {
        // Fixed seeds make every run generate the same group.
        unsigned state = 12345;
        // A linear congruential step; the top 24 bits over 8388608 give 0 up to just under 2,
        // minus 1 gives a value from -1 up to just under 1.
        float next() { state = state * 1664525u + 1013904223u; return (float) (state >> 8) / 8388608.0f - 1.0f; }
    };

    // One hit of drum d (0 kick, 1 snare, 2 hi-hat, 3..5 toms) at time t seconds after its start.
    float hitSample (int drum, double t, Noise& noise)
    {
        switch (drum)
        {
            // The kick's pitch starts at 120 Hz, because the exponential term is 1 at t = 0, and
            // falls toward 50 Hz.
            case 0:  return (float) (std::sin (2 * M_PI * (50 + 70 * std::exp (-t / 0.03)) * t) * std::exp (-t / 0.15));
            case 1:  return (float) ((0.6 * (double) noise.next() + 0.4 * std::sin (2 * M_PI * 185 * t)) * std::exp (-t / 0.09));
            case 2:  return (float) (0.4 * (double) noise.next() * std::exp (-t / 0.03));
            // Drums 3, 4 and 5 are toms at 210, 140 and 90 Hz.
            default: return (float) (std::sin (2 * M_PI * (drum == 3 ? 210 : drum == 4 ? 140 : 90) * t) * std::exp (-t / 0.3));
        }
    }

    // Track t: its own drum loud, the others as bleed; the overheads hear everything.
    std::vector<float> makeTrack (int track, std::int64_t length)
    {
        std::vector<float> samples ((size_t) length, 0.0f);
        Noise noise { 777u + (unsigned) track };
        // A beat of 22050 samples; hits start on steps of half a beat and last 26460 samples, so
        // consecutive hits overlap and add.
        const auto beat = (std::int64_t) (sampleRate * 0.5);
        const auto hitLength = (std::int64_t) (sampleRate * 0.6);

        for (int drum = 0; drum < numCloseMics; ++drum)
        {
            // Close microphones hear their own drum at 0.8 and each other drum at 0.08; overhead 6
            // rises from 0.3 to 0.55 from drum 0 to 5, overhead 7 falls from 0.5 to 0.25.
            const float gain = track >= numCloseMics ? (track == 6 ? 0.3f + 0.05f * (float) drum : 0.5f - 0.05f * (float) drum)
                                                     : (track == drum ? 0.8f : 0.08f);

            for (std::int64_t start = 0, n = 0; start < length; start += beat / 2, ++n)
            {
                // Per step n: kick on n%4 == 0 or n%16 == 7, snare on n%4 == 2, hi-hat on every
                // step, toms on n%32 of 24, 26 and 28.
                const bool hits = drum == 0 ? n % 4 == 0 || n % 16 == 7
                                : drum == 1 ? n % 4 == 2
                                : drum == 2 ? true
                                : n % 32 == 24 + 2 * (drum - 3);
                if (! hits)
                    continue;

                for (std::int64_t i = 0; i < hitLength && start + i < length; ++i)
                    samples[(size_t) (start + i)] += gain * hitSample (drum, (double) i / sampleRate, noise);
            }
        }

        for (auto& s : samples)
            s += 0.001f * noise.next();

        return samples;
    }

    // FNV-1a over the bytes of the floats: equal results give equal checksums.
    std::uint64_t checksum (const std::vector<float>& a, const std::vector<float>& b)
    {
        std::uint64_t hash = 14695981039346656037ull;

        for (const auto* v : { &a, &b })
            for (auto x : *v)
            {
                std::uint32_t bits;
                std::memcpy (&bits, &x, sizeof bits);

                for (int i = 0; i < 4; ++i)
                {
                    // Each float's bytes are hashed lowest first.
                    hash ^= (bits >> (8 * i)) & 0xffu;
                    hash *= 1099511628211ull;
                }
            }

        return hash;
    }

    double relativeDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        double largest = 0.0;

        for (size_t i = 0; i < a.size(); ++i)
            largest = std::max (largest, std::abs ((double) a[i] - (double) b[i]) / std::max (1e-6, std::abs ((double) b[i])));

        return largest;
    }
}

int main (int argc, char** argv)
{
    // atof of text that is not a number gives 0 seconds.
    const double seconds = argc > 1 ? std::atof (argv[1]) : 180.0;
    // hardware_concurrency may report 0, so at least one thread is used.
    const int threads = argc > 2 ? std::atoi (argv[2]) : (int) std::max (1u, std::thread::hardware_concurrency());

    const auto length = (std::int64_t) (seconds * sampleRate);
    const auto numFrames = MelFrontEnd::getNumFrames (length, transformSize, hopSize);
    const int numRows = numBands * numTracks;
    const int numBins = transformSize / 2 + 1;

    std::printf ("group: %d tracks x %.0f s at %.0f Hz, %d threads; M = %d, F = %lld, K = %d\n",
                 numTracks, seconds, sampleRate, threads, numRows, (long long) numFrames, numComponents);

    const auto window = AnalysisDataMaths::makeSineWindow (transformSize);
    const auto melBank = AnalysisDataMaths::makeMelFilterBank ((int) sampleRate, transformSize);

    // Track t's front-end output begins at offset t * numBands: track 3 starts at 240.
    std::vector<float> spectrogram ((size_t) numRows * (size_t) numFrames);
    std::vector<std::int32_t> references ((size_t) numCloseMics * numReferenceFrames);
    double frontEndTime = 0.0;

    {
        std::vector<float> frames ((size_t) numFrames * transformSize);
        std::vector<float> spectra ((size_t) numFrames * numBins * 2);
        std::vector<float> magnitudes ((size_t) numFrames * numBins);
        MelFrontEnd frontEnd (transformSize, hopSize, threads);

        for (int t = 0; t < numTracks; ++t)
        {
            const auto samples = makeTrack (t, length);
            // Only the front end is timed, not the track generation.
            const auto start = std::chrono::steady_clock::now();

            frontEnd.analyseTrack (samples.data(), length, numFrames, window.data(), melBank.data(), numBands,
                                   { frames.data(), spectra.data(), magnitudes.data() },
                                   spectrogram.data() + t * numBands, numRows,
                                   0, t < numCloseMics ? references.data() + t * numReferenceFrames : nullptr,
                                   numReferenceFrames);

            frontEndTime += secondsSince (start);
        }
    }

    std::printf ("front end:                         %7.3f s  (peak so far %.0f MB)\n", frontEndTime, peakMegabytes());

    std::vector<float> startBasis ((size_t) numRows * numComponents);
    std::vector<float> startActivations ((size_t) numComponents * (size_t) numFrames);
    // Every kernel starts from these same W and H.
    Factorisation::makeStartValues (startBasis.data(), numRows, numComponents, startActivations.data(), numFrames);

    const Factorisation::Settings settings;

    // Copies the start values into w and h and times only the factorisation.
    const auto timeKernel = [&] (const char* name, int numThreads, Factorisation::ChunkArithmetic arithmetic,
                                 std::vector<float>& w, std::vector<float>& h)
    {
        w = startBasis;
        h = startActivations;
        Factorisation factorisation (numThreads, arithmetic);
        const auto start = std::chrono::steady_clock::now();
        factorisation.factorise (spectrogram.data(), w.data(), h.data(), numRows, numFrames, numComponents, settings);
        const auto elapsed = secondsSince (start);
        std::printf ("factorisation, %-19s%7.3f s  (peak so far %.0f MB)\n", name, elapsed, peakMegabytes());
        return elapsed;
    };

    std::vector<float> fastW, fastH, otherW, otherH;
    const auto fastTime = timeKernel ("fused loops:", threads, Factorisation::ChunkArithmetic::fusedLoops, fastW, fastH);
    // The one-thread result is compared exactly with the many-thread one: "identical" means the
    // thread count does not change W or H.
    timeKernel ("fused, 1 thread:", 1, Factorisation::ChunkArithmetic::fusedLoops, otherW, otherH);
    std::printf ("  fused, 1 thread vs %d threads: %s; checksum of W and H %016llx\n", threads,
                 otherW == fastW && otherH == fastH ? "identical" : "DIFFERENT",
                 (unsigned long long) checksum (fastW, fastH));
    // The BLAS result overwrites the one-thread result and is only timed.
    timeKernel ("BLAS per chunk:", threads, Factorisation::ChunkArithmetic::blas, otherW, otherH);

    auto literalW = startBasis;
    auto literalH = startActivations;
    // OpenBLAS is held to one thread for the literal run and restored after, so that run is timed
    // on one thread.
    const auto blasThreads = openblas_get_num_threads();
    openblas_set_num_threads (1);
    const auto start = std::chrono::steady_clock::now();
    factoriseLiterally (spectrogram.data(), literalW.data(), literalH.data(), numRows, numFrames, numComponents, settings);
    const auto literalTime = secondsSince (start);
    openblas_set_num_threads (blasThreads);

    std::printf ("literal, 1 thread:                 %7.3f s  (peak so far %.0f MB)\n", literalTime, peakMegabytes());
    // Literal time over fused time: 30 s against 2 s prints 15.0 x.
    std::printf ("speed-up of the fused kernel:      %7.1f x\n", literalTime / fastTime);
    // Only W is compared with the literal version.
    std::printf ("largest relative difference of W from the literal version: %.2e\n",
                 relativeDifference (fastW, literalW));
    return 0;
}
