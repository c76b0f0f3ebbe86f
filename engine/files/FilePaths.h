#pragma once

#include <juce_core/juce_core.h>

/**
    The file that a path kept as text names: a track's source path, a group's
    storage path, a folder from the settings. An absolute path is used as it
    is, a relative one counts from the current working folder (as on import);
    an empty path names no file (juce::File()), never the working folder.

    Threads: any.
*/
juce::File fileFromPath (const juce::String& path);
