#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The typefaces the program names.

    Tables and combo boxes write in "Lucida Sans Unicode" where the machine has
    it, else in DejaVu Sans; the choice is made once per process, on the first
    call. Everything else writes in the look-and-feel's default sans-serif
    typeface, DejaVu Sans. An unknown family would still draw, through the
    framework's fallback typeface, but that is whatever the machine offers.

    Threads: any.
*/
namespace TarvolinFonts
{
    /** The default sans-serif typeface the program's look-and-feel sets. */
    inline constexpr const char* sansSerifTypefaceName = "DejaVu Sans";

    /** "Lucida Sans Unicode" when installed, else DejaVu Sans. */
    juce::String getTableTypefaceName();

    /** The table and combo-box font: that typeface, height 16, plain. */
    juce::Font getTableFont();
}
