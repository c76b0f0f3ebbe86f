#pragma once

#include <vector>

/**
    The contents of the analysis data files: the sine window, the mel filter
    bank with its interpolation vector, and the tom templates. The generator
    writes them into the build's Resources folder; tests and benchmarks use
    the same functions instead of reading files.

    Plain code; no framework, any thread.
*/
namespace AnalysisDataMaths
{
    inline constexpr int numMelBands = 80;

    /** sin(pi (n + 1/2) / N), n = 0 .. N - 1. With a hop of N / 4 the squares
        of the four frames that overlap at any sample add up to 2, so framing,
        transform, inverse transform divided by 2 and overlap-add with this
        window return a signal unchanged. */
    std::vector<float> makeSineWindow (int transformSize);

    /** The mel value of a frequency: linear below 1 kHz (15 at 1 kHz), then
        logarithmic (27 per factor 6.4). */
    double hertzToMel (double hertz);

    /** 80 triangular bands spread evenly in mel from 0 Hz to half the rate, each
        rising from the centre of the band below to 1 at its own centre and
        falling to 0 at the centre of the band above. numBins = N / 2 + 1
        frequency bins; the weight of bin b in band m is at b * 80 + m.
        Neighbouring bands overlap so that an interior bin's two weights add
        up to 1. */
    std::vector<float> makeMelFilterBank (int sampleRate, int transformSize);

    /** For every frequency bin its fractional band position p, the inverse of
        the filter bank: a bin between the centres of bands i and i + 1 has
        weights 1 - u and u in them, and p = i + u. Bins below the first centre
        give 0, bins above the last centre just under 79, so 0 <= p and
        floor(p) + 1 < 80 always. */
    std::vector<float> makeInterpolationVector (int sampleRate, int transformSize);

    enum class Tom
    {
        high,
        low,
        floor
    };

    /** The nominal pitch of a tom: 200, 130 and 85 Hz. */
    double getTomPitch (Tom tom);

    /** One clean tom hit of length samples, onset at sample 0, peak 1: a
        decaying membrane mode whose pitch drops slightly after the strike,
        plus a few milliseconds of stick noise. The same on every call. */
    std::vector<float> makeTomTemplate (Tom tom, int sampleRate, int length);
}
