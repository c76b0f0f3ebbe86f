#pragma once

#include <cstddef>
#include <cstdint>

/**
    Normally distributed floats from a seed, the same sequence on every
    machine and standard library: Marsaglia's polar method in double
    precision over xoshiro256** (seeded through SplitMix64).

    One object per sequence, used by one thread at a time.
*/
class GaussianGenerator
{
public:
    GaussianGenerator (float mean, float standardDeviation, std::uint64_t seed) noexcept;

    float next() noexcept;

    /** Fills count values, continuing the sequence. */
    void generate (float* dest, std::size_t count) noexcept;

private:
    double nextUniform() noexcept;   // in (-1, 1)
    std::uint64_t nextBits() noexcept;

    float mean, standardDeviation;
    std::uint64_t state[4] {};
    double spare = 0.0;
    bool hasSpare = false;
};
