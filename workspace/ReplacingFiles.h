#pragma once

#include <juce_core/juce_core.h>

/**
    Putting a finished file in the place of another in one step, so that
    after a crash at any moment the target names either its old file or the
    new one, never a part of either.

    The framework's own moves delete the target first; these never do.

    Plain functions; any thread, one caller per file.
*/
namespace ReplacingFiles
{
    /** Makes target name replacement's content and replacement go away:
        replacement's data is synced, then renamed over target (on another file
        system it is first copied beside target under a hidden temporary name,
        synced, and that copy renamed over target), and target's folder is
        synced. A folder standing at target is refused.

        On failure target is untouched, no temporary is left, replacement is
        where it was, and why says what went wrong (words that follow
        "because"). */
    bool replace (const juce::File& replacement, const juce::File& target, juce::String& why);
}
