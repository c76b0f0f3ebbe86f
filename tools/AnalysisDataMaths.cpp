#include "AnalysisDataMaths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace AnalysisDataMaths
{
namespace
{
    constexpr double linearMelPerHertz = 3.0 / 200.0;
    constexpr double breakHertz = 1000.0;
    constexpr double breakMel = breakHertz * linearMelPerHertz;
    const double logMelPerOctaveRatio = 27.0 / std::log (6.4);

    int getNumBins (int transformSize)      { return transformSize / 2 + 1; }

    // Band m rises from edge m, peaks at edge m + 1 and falls to edge m + 2;
    // the edges are evenly spaced in mel from 0 to the mel value of half the rate.
    double getEdgeSpacing (int sampleRate)
    {
        return hertzToMel (sampleRate / 2.0) / (numMelBands + 1);
    }

    double getBinMel (int bin, int sampleRate, int transformSize)
    {
        return hertzToMel ((double) bin * sampleRate / transformSize);
    }

    struct TomModel
    {
        double pitch;           // Hz, once the strike's pitch rise has gone
        double decaySeconds;    // membrane mode amplitude time constant
    };

    TomModel getModel (Tom tom)
    {
        switch (tom)
        {
            case Tom::high:  return { 200.0, 0.10 };
            case Tom::low:   return { 130.0, 0.13 };
            case Tom::floor: break;
        }

        return { 85.0, 0.17 };
    }

    // A fixed generator, so that the templates are the same on every build.
    struct NoiseSource
    {
        std::uint64_t state = 0x9e3779b97f4a7c15ULL;

        double next() noexcept
        {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return (double) (state >> 11) / (double) (1ULL << 53) * 2.0 - 1.0;
        }
    };
}

std::vector<float> makeSineWindow (int transformSize)
{
    std::vector<float> window ((size_t) transformSize);

    for (int n = 0; n < transformSize; ++n)
        window[(size_t) n] = (float) std::sin (std::numbers::pi * (n + 0.5) / transformSize);

    return window;
}

double hertzToMel (double hertz)
{
    if (hertz < breakHertz)
        return hertz * linearMelPerHertz;

    return breakMel + std::log (hertz / breakHertz) * logMelPerOctaveRatio;
}

std::vector<float> makeMelFilterBank (int sampleRate, int transformSize)
{
    const auto numBins = getNumBins (transformSize);
    const auto spacing = getEdgeSpacing (sampleRate);
    std::vector<float> bank ((size_t) (numBins * numMelBands), 0.0f);

    for (int bin = 0; bin < numBins; ++bin)
    {
        // In units of the edge spacing, the bin lies between the centres of
        // bands i and i + 1, which are edges i + 1 and i + 2.
        const auto position = getBinMel (bin, sampleRate, transformSize) / spacing;

        for (int band = 0; band < numMelBands; ++band)
        {
            const auto weight = 1.0 - std::abs (position - (band + 1));

            if (weight > 0.0)
                bank[(size_t) (bin * numMelBands + band)] = (float) weight;
        }
    }

    return bank;
}

std::vector<float> makeInterpolationVector (int sampleRate, int transformSize)
{
    const auto numBins = getNumBins (transformSize);
    const auto spacing = getEdgeSpacing (sampleRate);
    const auto highest = std::nextafter ((float) (numMelBands - 1), 0.0f);
    std::vector<float> vector ((size_t) numBins);

    for (int bin = 0; bin < numBins; ++bin)
    {
        const auto position = getBinMel (bin, sampleRate, transformSize) / spacing - 1.0;
        vector[(size_t) bin] = std::clamp ((float) position, 0.0f, highest);
    }

    return vector;
}

double getTomPitch (Tom tom)
{
    return getModel (tom).pitch;
}

std::vector<float> makeTomTemplate (Tom tom, int sampleRate, int length)
{
    const auto model = getModel (tom);

    // The strike stretches the membrane: the pitch starts this much higher
    // and settles with this time constant.
    constexpr double pitchRise = 0.06;
    constexpr double pitchSettleSeconds = 0.03;
    constexpr double stickLevel = 0.5;
    constexpr double stickDecaySeconds = 0.0015;
    constexpr double fadeOutSeconds = 0.005;

    std::vector<double> hit ((size_t) std::max (length, 0));
    NoiseSource noise;
    double previousNoise = 0.0;

    for (size_t n = 0; n < hit.size(); ++n)
    {
        const auto t = (double) n / sampleRate;

        // The phase is the integral of pitch (1 + rise e^(-t / settle)).
        const auto phase = 2.0 * std::numbers::pi * model.pitch
                             * (t + pitchRise * pitchSettleSeconds * (1.0 - std::exp (-t / pitchSettleSeconds)));
        const auto membrane = std::exp (-t / model.decaySeconds) * std::sin (phase);

        // The stick: a click of differenced (bright) noise.
        const auto white = noise.next();
        const auto stick = stickLevel * std::exp (-t / stickDecaySeconds) * (white - previousNoise);
        previousNoise = white;

        hit[n] = membrane + stick;
    }

    // A short fade at the end, as templates are laid back to back.
    const auto fadeLength = std::min (hit.size(), (size_t) std::lround (fadeOutSeconds * sampleRate));

    for (size_t i = 0; i < fadeLength; ++i)
        hit[hit.size() - 1 - i] *= 0.5 - 0.5 * std::cos (std::numbers::pi * (double) i / (double) fadeLength);

    double peak = 0.0;

    for (auto value : hit)
        peak = std::max (peak, std::abs (value));

    std::vector<float> result (hit.size());

    for (size_t n = 0; n < hit.size(); ++n)
        result[n] = (float) (peak > 0.0 ? hit[n] / peak : 0.0);

    return result;
}
}
