/*
 * Each vector operation is one loop in index order over caller-owned arrays, with no state kept
 * between calls. The complex operations step two floats per element. The sums widen every element
 * to double before adding it. The sort orders a vector of indices and then gathers the values
 * through it, so values and indices end up in the same order.
 */
#include "engine/analysis/VectorOps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace VectorOps
{

void complexMagnitudes (const float* complexSource, float* dest, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
    {
        // Element i takes floats 2i and 2i + 1, so the pair (3, 4) gives 5.
        const auto re = complexSource[2 * i];
        const auto im = complexSource[2 * i + 1];
        dest[i] = std::sqrt (re * re + im * im);
    }
}

void multiplyComplexByReal (const float* complexSource, const float* factor, float* complexDest, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
    {
        // Both parts are scaled by the same real factor, so the phase is kept and only the
        // magnitude changes.
        complexDest[2 * i] = complexSource[2 * i] * factor[i];
        complexDest[2 * i + 1] = complexSource[2 * i + 1] * factor[i];
    }
}

void square (float* data, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        data[i] = data[i] * data[i];
}

void floorAt (float* data, std::size_t count, float level) noexcept
{
    // Uses the single-value floor, whose >= comparison is false for NaN, so a NaN becomes level.
    for (std::size_t i = 0; i < count; ++i)
        data[i] = floorAt (data[i], level);
}

void multiply (const float* a, const float* b, float* dest, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        dest[i] = a[i] * b[i];
}

void divide (const float* a, const float* b, float* dest, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        dest[i] = a[i] / b[i];
}

void reciprocal (const float* source, float* dest, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        dest[i] = 1.0f / source[i];
}

void add (const float* a, const float* b, float* dest, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        dest[i] = a[i] + b[i];
}

void subtract (const float* a, const float* b, float* dest, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        dest[i] = a[i] - b[i];
}

void multiplyByConstant (float* data, float factor, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        data[i] *= factor;
}

void divideByConstant (float* data, float divisor, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        data[i] /= divisor;
}

void addConstant (float* data, float value, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        data[i] += value;
}

void addScaled (float* dest, const float* source, float factor, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        dest[i] += factor * source[i];
}

void absolute (float* data, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        data[i] = std::abs (data[i]);
}

double sum (const float* data, std::size_t count) noexcept
{
    double total = 0.0;

    for (std::size_t i = 0; i < count; ++i)
        total += (double) data[i];

    return total;
}

double mean (const float* data, std::size_t count) noexcept
{
    // An empty vector returns 0 instead of dividing 0 by 0.
    return count == 0 ? 0.0 : sum (data, count) / (double) count;
}

double sumOfSquares (const float* data, std::size_t count) noexcept
{
    double total = 0.0;

    for (std::size_t i = 0; i < count; ++i)
        total += (double) data[i] * (double) data[i];

    return total;
}

float dotProduct (const float* a, const float* b, std::size_t count) noexcept
{
    // Unlike sum, this accumulates in float, so rounding grows over long vectors.
    float total = 0.0f;

    for (std::size_t i = 0; i < count; ++i)
        total += a[i] * b[i];

    return total;
}

float maximum (const float* data, std::size_t count) noexcept
{
    auto largest = -std::numeric_limits<float>::infinity();

    for (std::size_t i = 0; i < count; ++i)
        if (data[i] > largest)
            largest = data[i];

    return largest;
}

void sortDescendingWithIndices (float* values, std::int32_t* indices, std::size_t count)
{
    std::vector<std::int32_t> order (count);
    // order starts as 0, 1, 2, and so on, and it is the vector that is actually sorted; values is
    // only read during the sort.
    std::iota (order.begin(), order.end(), 0);

    // A strict weak order that puts NaN after every number; stable_sort keeps
    // equal values in index order.
    std::stable_sort (order.begin(), order.end(), [values] (std::int32_t a, std::int32_t b)
    {
        const auto va = values[a], vb = values[b];

        // Two NaNs compare as equivalent, and a NaN is never ordered before a number. So {1, NaN,
        // 3, 3} gives 3, 3, 1, NaN with indices 2, 3, 0, 1.
        if (std::isnan (vb))
            return ! std::isnan (va);

        return va > vb;
    });

    // The gather goes through a copy because writing values in place would overwrite entries that
    // later positions still read.
    std::vector<float> sorted (count);

    for (std::size_t i = 0; i < count; ++i)
        sorted[i] = values[order[i]];

    std::copy (sorted.begin(), sorted.end(), values);
    std::copy (order.begin(), order.end(), indices);
}

void interpolateBands (const float* bands, int numBands, const float* positions, float* dest, std::size_t numBins) noexcept
{
    if (numBands < 2)
    {
        // No bands gives zeros and one band gives its value everywhere, since interpolation needs
        // two bands.
        std::fill (dest, dest + numBins, numBands == 1 ? bands[0] : 0.0f);
        return;
    }

    const auto lastPosition = (float) (numBands - 1);

    for (std::size_t b = 0; b < numBins; ++b)
    {
        const auto p = positions[b];
        const auto held = p >= 0.0f ? std::min (p, lastPosition) : 0.0f;   // NaN goes to 0 too
        // Capping i at numBands - 2 keeps bands[i + 1] in range at the last position. With 4
        // bands, p = 3 gives i = 2 and u = 1, so dest is bands[3]; p = 1.25 gives 0.75 of bands[1]
        // plus 0.25 of bands[2].
        const auto i = std::min ((int) held, numBands - 2);
        const auto u = held - (float) i;

        dest[b] = (bands[i] - bands[i] * u) + u * bands[i + 1];
    }
}

void firFilter5 (const float* source, float* dest, std::size_t count, const std::array<float, 5>& taps) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
    {
        float total = 0.0f;

        // The test j <= i keeps i - j non-negative, so dest[1] is only taps[0] x source[1] +
        // taps[1] x source[0].
        for (std::size_t j = 0; j < 5 && j <= i; ++j)
            total += taps[j] * source[i - j];

        dest[i] = total;
    }
}

}
