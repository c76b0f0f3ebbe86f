#pragma once

#include <juce_core/juce_core.h>

class Track;

/**
    The texts the browser shows for tracks and accepts for groups.

    Plain functions without state; any thread.
*/
namespace BrowserNames
{
    /** A track's file name as the rows show it: the source's name, "_L" or
        "_R" for one channel of a source with more than one, then the
        source's extension ("Kick In_L.wav"). It is the unprocessed export
        name, so a file without extension or in a folder with a dot in its
        name keeps its suffix. */
    juce::String getTrackDisplayName (const Track& track);

    /** The text after the last "/" and then after the last "\": stored paths
        may come from either kind of system. */
    juce::String getLastPathComponent (const juce::String& path);

    /** The name cut, at a character boundary, to the longest a group storage
        file may hold (longer names make the file unreadable). */
    juce::String limitToStorableName (const juce::String& name);
}
