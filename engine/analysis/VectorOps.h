#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/**
    The element-wise float vector operations, sums and sort of the analysis.

    Plain loops without hidden threads or allocation (the sort allocates its
    index order); callable from any thread on data the caller owns. Sums,
    means and sums of squares accumulate in double precision and in index
    order, so equal input gives equal output on every run.

    Complex vectors are interleaved (real, imaginary) float pairs; a count is
    always a number of elements (complex values for the complex operations).
*/
namespace VectorOps
{
    /** dest[i] = |source[i]| of count complex values. */
    void complexMagnitudes (const float* complexSource, float* dest, std::size_t count) noexcept;

    /** dest[i] = factor[i] x source[i]: a real vector times a complex one. */
    void multiplyComplexByReal (const float* complexSource, const float* factor, float* complexDest, std::size_t count) noexcept;

    /** data[i] = data[i]^2. */
    void square (float* data, std::size_t count) noexcept;

    /** Every value below level, and every NaN, becomes level. */
    void floorAt (float* data, std::size_t count, float level) noexcept;

    /** The same floor for a single value. */
    inline float floorAt (float value, float level) noexcept   { return value >= level ? value : level; }

    void multiply (const float* a, const float* b, float* dest, std::size_t count) noexcept;      // a x b
    void divide (const float* a, const float* b, float* dest, std::size_t count) noexcept;        // a / b
    void reciprocal (const float* source, float* dest, std::size_t count) noexcept;               // 1 / source
    void add (const float* a, const float* b, float* dest, std::size_t count) noexcept;           // a + b
    void subtract (const float* a, const float* b, float* dest, std::size_t count) noexcept;      // a - b
    void multiplyByConstant (float* data, float factor, std::size_t count) noexcept;
    void divideByConstant (float* data, float divisor, std::size_t count) noexcept;
    void addConstant (float* data, float value, std::size_t count) noexcept;
    void addScaled (float* dest, const float* source, float factor, std::size_t count) noexcept;  // dest += factor x source
    void absolute (float* data, std::size_t count) noexcept;

    /** Sum, mean and sum of squares with double accumulation; 0 for an empty vector. */
    double sum (const float* data, std::size_t count) noexcept;
    double mean (const float* data, std::size_t count) noexcept;
    double sumOfSquares (const float* data, std::size_t count) noexcept;

    /** Single-precision dot product. */
    float dotProduct (const float* a, const float* b, std::size_t count) noexcept;

    /** The largest value (signed, not the largest magnitude); NaNs are passed
        over. An empty or all-NaN vector gives -infinity. */
    float maximum (const float* data, std::size_t count) noexcept;

    /** Sorts values into descending order and writes, for every sorted
        position, the index the value had before. Equal values keep their
        index order and NaNs go last, so the result is the same on every run. */
    void sortDescendingWithIndices (float* values, std::int32_t* indices, std::size_t count);

    /** Maps numBands band values to numBins frequency bins: for position
        p = positions[b], i = floor (p) and u = p - i,
        dest[b] = (bands[i] - bands[i] u) + u bands[i + 1].
        Positions outside 0 .. numBands - 1 (or NaN) are held at the nearest
        end, so a damaged interpolation vector cannot read past the bands. */
    void interpolateBands (const float* bands, int numBands, const float* positions, float* dest, std::size_t numBins) noexcept;

    /** A 5-tap FIR filter whose delay line starts at zero:
        dest[i] = sum over j of taps[j] x source[i - j], source before 0 being 0.
        dest may not overlap source. */
    void firFilter5 (const float* source, float* dest, std::size_t count, const std::array<float, 5>& taps) noexcept;
}
