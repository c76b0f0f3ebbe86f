/*
 * Checks the mel front end stage by stage: it frames a signal into hop-spaced windowed frames,
 * runs the forward and inverse real transforms and the overlap-add back to samples. It also checks
 * the mel-weighted power written into one track's rows of a stacked spectrogram, the choice of
 * reference frames after a prepend region, and the writing of template-padded signals. The stages
 * are called in the order frameSignal, forwardTransform, inverseTransform, overlapAdd, and all of
 * them share one PassBuffers per pass. Inputs are known signals such as Gaussian noise, ramps,
 * constants and bursts. Results are compared with exact values or a plain double-precision DFT,
 * and the last test demands bitwise-equal results for one and eight threads.
 */
#include "engine/analysis/GaussianGenerator.h"
#include "engine/analysis/MelFrontEnd.h"
#include "tools/AnalysisDataMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
// Gaussian noise with mean 0 and deviation 0.3; seeding with the length in the round-trip test
// gives each length its own repeatable signal.
std::vector<float> noise (std::int64_t n, std::uint64_t seed)
{
    GaussianGenerator generator (0.0f, 0.3f, seed);
    std::vector<float> v ((size_t) n);
    generator.generate (v.data(), v.size());
    return v;
}

// The buffers of one track's pass, sized as the analysis sizes them.
struct PassBuffers
{
    // Frames hold transformSize samples per frame, spectra numBins interleaved real and imaginary
    // pairs per frame, and magnitudes one float per bin per frame; for a 1024 transform that is
    // 1024, 1026 and 513 floats per frame.
    PassBuffers (const MelFrontEnd& frontEnd, std::int64_t numFrames)
        : frames ((size_t) numFrames * (size_t) frontEnd.getTransformSize()),
          spectra ((size_t) numFrames * (size_t) frontEnd.getNumBins() * 2),
          magnitudes ((size_t) numFrames * (size_t) frontEnd.getNumBins())
    {}

    // The returned TrackBuffers point into these vectors, so the PassBuffers must outlive every
    // use of them.
    MelFrontEnd::TrackBuffers get()   { return { frames.data(), spectra.data(), magnitudes.data() }; }

    std::vector<float> frames, spectra, magnitudes;
};

// One row per sample rate; the hop is a quarter of the transform in every row, and templateLength
// sets the prepend region in the round-trip test.
struct Rate { int rate, transformSize, hopSize, templateLength; };

const Rate rates[] = {
    { 44100, 1024, 256, 8192 },
    { 48000, 1024, 256, 8916 },
    { 88200, 2048, 512, 16384 },
    { 96000, 2048, 512, 17833 },
    { 192000, 4096, 1024, 35666 },
};

// The sine window is applied once at framing and once at overlap-add, and the chain frame,
// forward, inverse, overlap-add must reproduce every input sample to within 2e-6 at every rate and
// length.
TEST (MelFrontEnd, FramesTransformsAndOverlapAddGiveTheSignalBack)
{
    for (const auto& rate : rates)
    {
        // The third argument is the thread count, as the thread test shows by building front ends
        // with 1 and 8.
        MelFrontEnd frontEnd (rate.transformSize, rate.hopSize, 4);
        const auto window = AnalysisDataMaths::makeSineWindow (rate.transformSize);

        // Lengths on and off the hop grid, shorter than one hop, and a
        // padded signal with a prepend region of ten tom templates.
        const std::int64_t hop = rate.hopSize;
        const std::int64_t prepend = 10 * (std::int64_t) rate.templateLength;
        // At 44100 Hz these are 1792, 1915, 255 and 81920 + 1280 + 77 = 83277 samples.
        const std::int64_t lengths[] = { 7 * hop, 7 * hop + 123, hop - 1, prepend + 5 * hop + 77 };

        for (auto length : lengths)
        {
            const auto signal = noise (length, (std::uint64_t) length);
            const auto numFrames = frontEnd.getNumFrames (length);
            PassBuffers buffers (frontEnd, numFrames);
            // Prefilled with 99 so that any sample overlapAdd fails to write shows up as an error
            // near 99.
            std::vector<float> output ((size_t) length, 99.0f);

            frontEnd.frameSignal (signal.data(), length, window.data(), buffers.frames.data(), numFrames);
            frontEnd.forwardTransform (buffers.frames.data(), buffers.spectra.data(), numFrames);
            // The inverse writes back into the frames buffer, replacing the windowed frames with
            // the resynthesised ones that overlapAdd then sums.
            frontEnd.inverseTransform (buffers.spectra.data(), buffers.frames.data(), numFrames);
            frontEnd.overlapAdd (buffers.frames.data(), numFrames, window.data(), output.data(), length);

            float largestError = 0.0f;
            for (size_t i = 0; i < signal.size(); ++i)
                largestError = std::max (largestError, std::abs (output[i] - signal[i]));

            EXPECT_LT (largestError, 2e-6f) << rate.rate << " Hz, length " << length;
        }
    }
}

// Frame f covers samples f x 256 - 1024 to f x 256 - 1, so frames begin a whole transform before
// the signal and positions outside 0 .. length - 1 read as zero.
TEST (MelFrontEnd, FrameFactsAtOneSecond)
{
    // 44100 Hz, one second, a window of ones: frames are plain slices.
    MelFrontEnd frontEnd (1024, 256, 2);
    const std::int64_t length = 44100;
    const auto numFrames = frontEnd.getNumFrames (length);
    // The last frames lie wholly past the end: frame 180 starts at 45056, beyond sample 44099.
    ASSERT_EQ (numFrames, 181);

    // Frames start at -1 so that an unwritten sample cannot pass for zero padding.
    std::vector<float> ramp ((size_t) length), ones (1024, 1.0f), frames ((size_t) numFrames * 1024, -1.0f);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i + 1.0f;

    frontEnd.frameSignal (ramp.data(), length, ones.data(), frames.data(), numFrames);

    const auto sampleOf = [&] (std::int64_t frame, int n) { return frames[(size_t) (frame * 1024 + n)]; };

    for (int n = 0; n < 1024; ++n)
    {
        ASSERT_EQ (sampleOf (0, n), 0.0f);                                      // all before the signal
        ASSERT_EQ (sampleOf (3, n), n < 256 ? 0.0f : (float) (n - 256 + 1));     // begins before it
        ASSERT_EQ (sampleOf (4, n), (float) (n + 1));                           // samples 0 .. 1023
        // Frame 179 starts at 44800, already past sample 44099, so the expression gives zero for
        // every n here.
        ASSERT_EQ (sampleOf (179, n), 44800 + n < length ? (float) (44800 + n + 1) : 0.0f);
        ASSERT_EQ (sampleOf (180, n), 0.0f);                                    // 45056 .. 46079, past the end
    }
}

TEST (MelFrontEnd, ConstantSignalHasOnlyADcBinInsideTheSignal)
{
    MelFrontEnd frontEnd (1024, 256, 2);
    const std::int64_t length = 44100;
    const auto numFrames = frontEnd.getNumFrames (length);
    std::vector<float> signal ((size_t) length, 1.0f), ones (1024, 1.0f);
    PassBuffers buffers (frontEnd, numFrames);

    frontEnd.frameSignal (signal.data(), length, ones.data(), buffers.frames.data(), numFrames);
    frontEnd.forwardTransform (buffers.frames.data(), buffers.spectra.data(), numFrames);

    // Frames 4 .. 172 lie wholly inside the signal.
    for (std::int64_t f = 4; f <= 172; ++f)
    {
        // Frame 172 covers 43008 .. 44031, the last frame inside the 44100 samples; each spectrum
        // is 513 interleaved pairs, so frame f starts at f x 1026.
        const auto* spectrum = buffers.spectra.data() + f * 513 * 2;
        // The unscaled forward transform puts the plain sum of 1024 ones into the DC real part, a
        // value exact in float.
        ASSERT_EQ (spectrum[0], 1024.0f) << "frame " << f;

        for (int k = 1; k < 513; ++k)
            ASSERT_LT (std::abs (std::complex<float> (spectrum[2 * k], spectrum[2 * k + 1])), 1e-3f) << "frame " << f << " bin " << k;
    }
}

// Checks every frame and band of one track's mel power against a direct double-precision
// computation.
TEST (MelFrontEnd, MelSpectrogramIsTheSquaredMelWeightedMagnitudeInTheTracksRows)
{
    const int n = 1024, bins = 513, bands = 80;
    MelFrontEnd frontEnd (n, 256, 3);
    const auto window = AnalysisDataMaths::makeSineWindow (n);
    const auto bank = AnalysisDataMaths::makeMelFilterBank (44100, n);
    const std::int64_t length = 5 * 256 + 40;
    const auto signal = noise (length, 5);
    const auto numFrames = frontEnd.getNumFrames (length);
    PassBuffers buffers (frontEnd, numFrames);

    // Track 1 of 2: rows 80 .. 159 of a 160-row stacked spectrogram.
    const int stackedRows = 2 * bands;
    // The spectrogram is frame-major, with element (frame f, row r) at f x stackedRows + r; the -7
    // fill exposes any write into track 0's rows.
    std::vector<float> stacked ((size_t) stackedRows * (size_t) numFrames, -7.0f);

    // Passing the base offset by 80 with a row stride of 160 places this track in rows 80 .. 159
    // of each frame.
    frontEnd.analyseTrack (signal.data(), length, numFrames, window.data(), bank.data(), bands, buffers.get(),
                           stacked.data() + bands, stackedRows, 0, nullptr, 0);

    for (std::int64_t f = 0; f < numFrames; ++f)
    {
        // The frame's magnitudes by a plain DFT in double.
        std::vector<double> magnitude ((size_t) bins);
        for (int k = 0; k < bins; ++k)
        {
            std::complex<double> x;
            for (int i = 0; i < n; ++i)
            {
                // Sample i of frame f comes from signal index f x 256 - 1024 + i, the same framing
                // as frameSignal, with out-of-range indices taken as zero.
                const auto index = f * 256 - n + i;
                if (index >= 0 && index < length)
                    x += (double) signal[(size_t) index] * (double) window[(size_t) i] * std::polar (1.0, -2.0 * M_PI * k * i / n);
            }
            magnitude[(size_t) k] = std::abs (x);
        }

        for (int m = 0; m < bands; ++m)
        {
            double weighted = 0.0;
            for (int k = 0; k < bins; ++k)
                weighted += (double) bank[(size_t) (k * bands + m)] * magnitude[(size_t) k];

            const auto got = stacked[(size_t) (f * stackedRows + bands + m)];
            // Relative tolerance of 1e-3 on the power, plus 1e-6 for bands near zero.
            ASSERT_NEAR (got, weighted * weighted, 1e-3 * weighted * weighted + 1e-6) << "frame " << f << " band " << m;
            ASSERT_EQ (stacked[(size_t) (f * stackedRows + m)], -7.0f) << "track 0's rows must stay untouched";
        }
    }
}

// Only frames from prependFrames on can be chosen, and the returned indices count from that frame.
TEST (MelFrontEnd, ReferenceFramesAreTheStrongestCountedFromTheFirstFrame)
{
    MelFrontEnd frontEnd (1024, 256, 2);
    const std::vector<float> ones (1024, 1.0f);
    const std::int64_t prependFrames = 40;
    // 40 prepend frames span samples 0 .. 10239, and 30 more hops follow, 17920 samples in all.
    const std::int64_t length = prependFrames * 256 + 30 * 256;
    const auto numFrames = frontEnd.getNumFrames (length);
    std::vector<float> signal ((size_t) length, 0.0f), frames ((size_t) numFrames * 1024);

    // A loud region inside the prepend region is not a candidate; a burst of
    // one hop at sample prepend + 2048 fills four frames equally.
    for (int i = 0; i < 2000; ++i)
        signal[(size_t) (1000 + i)] = 10.0f;
    for (int i = 0; i < 256; ++i)
        signal[(size_t) (prependFrames * 256 + 2048 + i)] = 1.0f;

    frontEnd.frameSignal (signal.data(), length, ones.data(), frames.data(), numFrames);

    // Six slots but only four asked for, so the last two must keep -1.
    std::vector<std::int32_t> references (6, -1);
    // Frames 48 and 53 overlap only part of the burst, so they rank below frames 49 .. 52.
    EXPECT_EQ (frontEnd.pickReferenceFrames (frames.data(), numFrames, prependFrames, references.data(), 4), 4);

    // Frame 40 + r covers samples (40 + r) x 256 - 1024 ..; the burst lies
    // wholly in frames 49 .. 52 (r = 9 .. 12), in frame order as they tie.
    EXPECT_EQ (references, (std::vector<std::int32_t> { 9, 10, 11, 12, -1, -1 }));

    // A silent track: all energies tie, so the frames come in order; there
    // are fewer frames than asked for, and only those are written.
    std::fill (frames.begin(), frames.end(), 0.0f);
    std::vector<std::int32_t> all (100, -1);
    // After the prepend region only numFrames - 40 candidates exist, so asking for 100 returns
    // that count.
    const auto count = numFrames - prependFrames;
    ASSERT_EQ (frontEnd.pickReferenceFrames (frames.data(), numFrames, prependFrames, all.data(), 100), (int) count);

    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (all[(size_t) i], i < count ? i : -1);
}

TEST (MelFrontEnd, PaddedSignalsKeepTheLastTomsTemplates)
{
    // A group with a High Tom, a Floor Tom and an OH track: two tom tracks,
    // so the prepend region is 20 template lengths.
    const int templateLength = 8, copies = 10;
    // The prepend length is 160 = 10 copies x 2 toms x 8 samples; each tom's 10 copies fill
    // samples 0 .. 79, and 80 .. 159 stay zero.
    const std::int64_t prependLength = copies * 2 * templateLength, length = 5;
    const std::vector<float> highTom (templateLength, 1.0f), floorTom (templateLength, 3.0f);
    const std::vector<float> samples (length, 9.0f);
    // One padded buffer is reused for every track, so each call sees whatever the previous call
    // left in it.
    std::vector<float> padded ((size_t) (prependLength + length), 0.0f);

    const auto expectRegion = [&] (float templateValue, const char* track)
    {
        for (std::int64_t i = 0; i < prependLength; ++i)
            ASSERT_EQ (padded[(size_t) i], i < copies * templateLength ? templateValue : 0.0f) << track << " sample " << i;
        for (std::int64_t i = 0; i < length; ++i)
            ASSERT_EQ (padded[(size_t) (prependLength + i)], 9.0f) << track;
    };

    MelFrontEnd::writePaddedSignal (padded.data(), prependLength, highTom.data(), templateLength, copies, samples.data(), length);
    expectRegion (1.0f, "High Tom");

    MelFrontEnd::writePaddedSignal (padded.data(), prependLength, floorTom.data(), templateLength, copies, samples.data(), length);
    expectRegion (3.0f, "Floor Tom");

    // A null template writes no prepend samples, so the OH track keeps the Floor Tom copies from
    // the call before, while its own samples still land after the prepend region.
    MelFrontEnd::writePaddedSignal (padded.data(), prependLength, nullptr, templateLength, copies, samples.data(), length);
    expectRegion (3.0f, "OH");
}

// Splitting work across threads must not change any output: frames, mel values, reference frames
// and resynthesised samples must be exactly equal for one and eight threads.
TEST (MelFrontEnd, SameResultsForAnyThreadCount)
{
    const auto window = AnalysisDataMaths::makeSineWindow (1024);
    const auto bank = AnalysisDataMaths::makeMelFilterBank (44100, 1024);
    // 512017 samples give roughly two thousand frames, enough work to spread over eight workers.
    const std::int64_t length = 2000 * 256 + 17;
    const auto signal = noise (length, 9);

    struct Result { std::vector<float> mel, frames, resynthesised; std::vector<std::int32_t> references; };

    const auto analyse = [&] (int threads)
    {
        MelFrontEnd frontEnd (1024, 256, threads);
        const auto numFrames = frontEnd.getNumFrames (length);
        PassBuffers buffers (frontEnd, numFrames);
        Result result { std::vector<float> ((size_t) numFrames * 80), {}, std::vector<float> ((size_t) length), std::vector<std::int32_t> (150) };

        frontEnd.analyseTrack (signal.data(), length, numFrames, window.data(), bank.data(), 80, buffers.get(),
                               result.mel.data(), 80, 3, result.references.data(), 150);
        // Copied before inverseTransform, which overwrites buffers.frames with its own output.
        result.frames = buffers.frames;
        frontEnd.inverseTransform (buffers.spectra.data(), buffers.frames.data(), numFrames);
        frontEnd.overlapAdd (buffers.frames.data(), numFrames, window.data(), result.resynthesised.data(), length);
        return result;
    };

    const auto one = analyse (1);
    const auto eight = analyse (8);

    EXPECT_EQ (one.frames, eight.frames);
    EXPECT_EQ (one.mel, eight.mel);
    EXPECT_EQ (one.references, eight.references);
    EXPECT_EQ (one.resynthesised, eight.resynthesised);
}
}
