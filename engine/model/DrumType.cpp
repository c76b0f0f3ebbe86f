/*
 * Helpers over the one-bit DrumType values: a check against the menu list, the display names, and
 * the close-microphone test.
 */
#include "engine/model/DrumType.h"

bool isValidDrumType (std::uint32_t value) noexcept
{
    // A linear scan of the eight listed types, so 0, combined bits such as 3, and unlisted bits
    // such as 256 are all rejected.
    for (auto type : drumTypesInMenuOrder)
        if (value == static_cast<std::uint32_t> (type))
            return true;

    return false;
}

juce::String getDrumTypeName (DrumType type)
{
    switch (type)
    {
        case DrumType::kick:     return "Kick";
        case DrumType::snare:    return "Snare";
        case DrumType::hiHat:    return "HiHat";
        case DrumType::highTom:  return "High Tom";
        case DrumType::lowTom:   return "Low Tom";
        case DrumType::floorTom: return "Floor Tom";
        case DrumType::overhead: return "OH";
        case DrumType::other:    break;
    }

    // other, and any value outside the enum, ends up as "Other".
    return "Other";
}

bool isCloseMicrophone (DrumType type) noexcept
{
    return type != DrumType::overhead && type != DrumType::other;
}
