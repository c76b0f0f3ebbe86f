#pragma once

#include <array>

/** The sample rates a track may have: those the analysis has data for. A
    source at any other rate is not imported, and a storage file that records
    another is damaged. */
inline constexpr std::array<double, 5> supportedSampleRates { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };

constexpr bool isSupportedSampleRate (double rate) noexcept
{
    for (auto supported : supportedSampleRates)
        if (rate == supported)
            return true;

    return false;
}
