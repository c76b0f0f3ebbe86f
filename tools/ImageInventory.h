#pragma once

#include <span>
#include <string_view>

/**
    Every picture the program loads from its Resources folder, by the path the
    program names it with, and the size in pixels at which the image generator
    draws it.

    Where a control draws an image at its natural size, stretches it into fixed
    bounds or derives a geometry from it (the knob layers turning about their
    centre, the dot ring, the meter's rows), the size here is the one that the
    control's drawing needs; elsewhere it matches the control's bounds.

    The generator draws exactly this list; the tests check the build's files
    and the program's sources against it. The build reads the paths out of
    ImageInventory.cpp to name the generator's outputs, so each path there
    stands as one whole string literal.

    Threads: any; the tables are constant.
*/
struct InventoryImage
{
    std::string_view path;      // "./Resources/...png", as the program names it
    int width = 0;
    int height = 0;
    bool optional = false;      // only for knob sizes that no control of the program has
};

/** The knob image sets: each file is the prefix, a layer role and ".png". */
struct KnobImageSet
{
    std::string_view prefix;    // for example "./Resources/mainKnob/main knob "
    bool hasDisabledBase;       // the other sets load their base for both states
};

std::span<const InventoryImage> getImageInventory() noexcept;

/** The entry of a path, or nullptr when the program loads no such image. */
const InventoryImage* findInventoryImage (std::string_view path) noexcept;

std::span<const KnobImageSet> getKnobImageSets() noexcept;

/** The layer roles in the order the knob loads them; "base disabled" exists only where the set says so. */
std::span<const std::string_view> getKnobLayerRoles() noexcept;

/** Whether a set has a file of its own for the role. */
bool knobSetHasRole (const KnobImageSet& set, std::string_view role) noexcept;
