/*
 * Chooses the table typeface once per process and builds the table font from it.
 */
#include "TarvolinFonts.h"

namespace TarvolinFonts
{

juce::String getTableTypefaceName()
{
    // The static is set up on the first call only, so later calls reuse that answer. The name
    // lookup ignores case.
    static const juce::String name = []
    {
        const juce::String preferred ("Lucida Sans Unicode");
        return juce::String (juce::Font::findAllTypefaceNames().contains (preferred, true) ? preferred
                                                                                          : juce::String (sansSerifTypefaceName));
    }();

    return name;
}

juce::Font getTableFont()
{
    return juce::Font (getTableTypefaceName(), 16.0f, juce::Font::plain);
}

}
