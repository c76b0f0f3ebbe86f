#pragma once

#include "engine/Group.h"

#include <vector>

/**
    Moving audio into and out of a group for the benchmark and the end-to-end
    tests: a track imported from an audio file into the group's storage file,
    and a track rendered from the storage file at a focus and fine, in memory
    or as an exported file.

    These do only what the analysis needs around it, through the group's own
    storage operations: the program's import and export jobs, with their
    progress windows and problem reports, are elsewhere.

    Plain code on the caller's thread; the group must not be playing.
*/
namespace BenchGroupFiles
{
    /** Appends channel 1 of an audio file as a track of the given type, writes
        its samples, overview and the trailer into the group's storage file and
        marks it imported. */
    bool importAudioFile (Group& group, const juce::File& file, DrumType type, juce::String& error);

    /** Track trackIndex of the group's storage file rendered at focus and
        fine (an unprocessed track passes unchanged). */
    bool renderTrack (const Group& group, int trackIndex, float focus, float fine, std::vector<float>& output);

    /** Channel channel (0 to 5 the layers, 6 the unprocessed track) of track
        trackIndex of the group's storage file. */
    bool readTrackChannel (const Group& group, int trackIndex, int channel, std::vector<float>& output);

    /** The exported file's name: the source's name, "_L" or "_R" for one
        channel of a multichannel source, "_Processed" for a processed track,
        the source's extension. */
    juce::File getExportFile (const juce::File& folder, const Track& track);

    /** Renders the track at focus and fine into its export file in folder, at
        its source's rate and bit depth (WAV, or AIFF by extension). */
    bool exportTrack (const Group& group, int trackIndex, const juce::File& folder, float focus, float fine,
                      juce::String& error);
}
