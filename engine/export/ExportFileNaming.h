#pragma once

#include <juce_core/juce_core.h>

class Track;

/**
    The one naming rule of exported files, shared by the export jobs, their
    existence checks and deletions, and the tracks table.

    A track is written as its source file's name without extension, then "_L"
    or "_R" when it is one channel of a source with more than one channel, then
    "_Processed" when the track is processed, then the source's own extension.

    The source path comes from a group storage file, which may have been made
    elsewhere or crafted: only its last component counts (split on both "/" and
    "\"), and the result is always a plain file name directly inside the
    export folder.

    Plain functions without state; any thread.
*/

/** The export file of a track inside folder (a full path); an empty File when
    folder is not a full path. */
juce::File getExportFile (const juce::String& folder, const Track& track);

/** The file name alone, from the parts of the track that the rule reads. */
juce::String getExportFileName (const juce::String& sourcePath, int numSourceChannels,
                                int sourceChannel, bool processed);

/** True when the file is written as AIFF (extension ".aif" or ".aiff", any
    case); every other extension is written as WAV. */
bool isAiffExportFile (const juce::File& exportFile);
