#pragma once

#include "engine/model/Group.h"
#include "TemporaryFolder.h"

#include <functional>
#include <memory>
#include <vector>

/**
    Groups for the analysis tests: audio files written into a temporary folder
    and imported into a group that works there, with the analysis data files
    of the build and an analysis folder of the test's own (which the test
    hands to the analysis).

    One object per test, on the test's thread.
*/
class AnalysisTestGroups
{
public:
    AnalysisTestGroups();
    ~AnalysisTestGroups();

    /** How to make one track of a test group. */
    struct TrackRecipe
    {
        juce::String name;                  // file name, extension included
        DrumType type;
        std::vector<float> samples;
        double sampleRate = 44100.0;
        int bitsPerSample = 32;             // 32: float
    };

    /** A new group with the tracks imported in the given order; empty when a
        file could not be written or imported. */
    std::unique_ptr<Group> makeGroup (const std::vector<TrackRecipe>& tracks);

    /** The folder "Tarvolin" in which the analysis writes its files. */
    juce::File getAnalysisFolder() const;

    /** Every file in the analysis folder. */
    juce::Array<juce::File> getAnalysisFiles() const;

    const TemporaryFolder& getTemporaryFolder() const noexcept   { return temp; }

    /** Drum-like test signals: decaying tones at pitch, struck every period seconds. */
    static std::vector<float> hits (juce::int64 length, double sampleRate, double pitch, double period,
                                    double offset, float level, std::uint64_t seed);

    /** Two seconds of a snare, a kick and an overhead microphone that hears
        both, in that list order ("Snare.wav", "Kick.wav", "OH.wav"). */
    static std::vector<TrackRecipe> snareKickOverhead (double sampleRate = 44100.0);

private:
    TemporaryFolder temp;
    juce::TimeSliceThread readAheadThread { "read-ahead" };
};
