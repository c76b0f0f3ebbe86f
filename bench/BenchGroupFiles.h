#pragma once

#include "engine/model/Group.h"

#include <vector>

/**
    Moving audio into and out of a group for the benchmark and the end-to-end
    tests: a track imported from an audio file into the group's storage file,
    and a track rendered from the storage file at a focus and fine, in memory
    or as an exported file.

    The import does only what the analysis needs, through the group's own
    storage operations, so that these stay on the engine alone (the
    track-writing job belongs to the workspace). The export goes through the
    program's own exporter and naming rule.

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

    /** Exports every active track into folder under its export name, as the
        group export does: a processed track rendered at its selected knob
        set, an unprocessed one unchanged. */
    bool exportGroup (const Group& group, const juce::File& folder, juce::String& error);
}
