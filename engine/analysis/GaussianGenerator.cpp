/*
 * Draws normally distributed values from a 64-bit seed. SplitMix64 expands the seed into four
 * state words. nextBits steps that 256-bit state and scrambles one word into its output.
 * nextUniform maps the top 53 bits onto [-1, 1). next applies the polar method to two uniforms,
 * returning one deviate and keeping its partner for the following call, so the values come in
 * pairs. generate only repeats next.
 */
#include "engine/analysis/GaussianGenerator.h"

#include <cmath>

namespace
{
    std::uint64_t splitMix64 (std::uint64_t& x) noexcept
    {
        auto z = (x += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    std::uint64_t rotateLeft (std::uint64_t x, int k) noexcept
    {
        // k must lie in 1..63; a shift by 64 is undefined, and the callers pass only 7 and 45.
        return (x << k) | (x >> (64 - k));
    }
}

GaussianGenerator::GaussianGenerator (float m, float sd, std::uint64_t seed) noexcept
    : mean (m), standardDeviation (sd)
{
    // Each call advances the local copy of the seed, so the four words are four successive
    // outputs.
    for (auto& word : state)
        word = splitMix64 (seed);
}

std::uint64_t GaussianGenerator::nextBits() noexcept
{
    // The output is taken from the old second word before the state moves on.
    const auto result = rotateLeft (state[1] * 5, 7) * 9;
    const auto t = state[1] << 17;

    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = rotateLeft (state[3], 45);

    return result;
}

double GaussianGenerator::nextUniform() noexcept
{
    // 53 random bits give a double in [0, 1), then mapped to [-1, 1).
    const auto unit = (double) (nextBits() >> 11) * 0x1.0p-53;
    // Examples: unit 0 gives -1 and unit 0.5 gives 0; 1 itself is never reached.
    return 2.0 * unit - 1.0;
}

float GaussianGenerator::next() noexcept
{
    double value;

    // The spare from the last pair is used first and no bits are drawn, so the sequence depends on
    // calls made since construction.
    if (hasSpare)
    {
        value = spare;
        hasSpare = false;
    }
    else
    {
        double u, v, s;

        do
        {
            u = nextUniform();
            v = nextUniform();
            s = u * u + v * v;
        }
        while (s >= 1.0 || s == 0.0);

        // Example: s = 0.25 gives sqrt (-2 ln 0.25 / 0.25) = sqrt (11.09), about 3.33.
        const auto factor = std::sqrt (-2.0 * std::log (s) / s);
        value = u * factor;
        spare = v * factor;
        hasSpare = true;
    }

    // Scaling is done in double and rounded to float once.
    return (float) ((double) mean + (double) standardDeviation * value);
}

void GaussianGenerator::generate (float* dest, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        dest[i] = next();
}
