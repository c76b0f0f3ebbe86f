#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <cstdint>

/**
    The drum a track carries: exactly one bit per type, stored as such in the
    track record.
*/
enum class DrumType : std::uint32_t
{
    other    = 1,
    kick     = 2,
    snare    = 4,
    highTom  = 8,
    lowTom   = 16,
    floorTom = 32,
    overhead = 64,
    hiHat    = 128
};

/** The types in the order that the type menus and the analysis list them. */
inline constexpr std::array<DrumType, 8> drumTypesInMenuOrder { DrumType::kick, DrumType::snare, DrumType::hiHat,
                                                                DrumType::highTom, DrumType::lowTom, DrumType::floorTom,
                                                                DrumType::overhead, DrumType::other };

/** True when value is exactly one of the type bits. */
bool isValidDrumType (std::uint32_t value) noexcept;

/** The name shown for a type: "Kick", "Snare", "HiHat", "High Tom", "Low Tom", "Floor Tom", "OH", "Other". */
juce::String getDrumTypeName (DrumType type);

/** True for the types that are a close microphone of one drum (not OH, not Other). */
bool isCloseMicrophone (DrumType type) noexcept;
