/*
 * Makes and recognises twelve-letter names drawn from 'a' to 'y'.
 */
#include "engine/storage/RandomName.h"

juce::String makeRandomName()
{
    juce::Random random;
    random.setSeedRandomly();

    juce::String name;

    // nextInt (25) yields 0 to 24, so the letters run from 'a' to 'y', the range isRandomName
    // accepts.
    for (int i = 0; i < 12; ++i)
        name += juce::String::charToString ((juce::juce_wchar) ('a' + random.nextInt (25)));

    return name;
}

bool isRandomName (const juce::String& fileName)
{
    if (fileName.length() != 12)
        return false;

    for (auto c : fileName)
        if (c < 'a' || c > 'y')
            return false;

    return true;
}
