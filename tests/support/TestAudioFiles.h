#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <functional>

/**
    Writes audio files for tests. The sample of channel c at index i is
    generator (c, i); the default is a ramp that differs per channel, so a
    read of the wrong channel or offset shows.
*/
namespace TestAudioFiles
{
    using Generator = std::function<float (int channel, juce::int64 index)>;

    float defaultGenerator (int channel, juce::int64 index);

    /** What a test audio file holds. */
    struct Recipe
    {
        int numChannels = 1;
        double sampleRate = 44100.0;
        int bitsPerSample = 24;
        juce::int64 length = 44100;
        Generator generator = defaultGenerator;
        juce::StringPairArray metadata;
    };

    /** Writes a WAV file, or an AIFF, FLAC or Ogg Vorbis file when the
        extension says so (".aif", ".aiff", ".flac", ".ogg"); returns success. */
    bool write (const juce::File& file, const Recipe& recipe);

    /** Reads channel 0 (or another channel) of an audio file into a vector. */
    std::vector<float> readChannel (const juce::File& file, int channel = 0);
}
