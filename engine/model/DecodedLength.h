#pragma once

#include "engine/jobs/Job.h"

#include <juce_audio_formats/juce_audio_formats.h>

/**
    How many samples a compressed source (FLAC or Ogg Vorbis) really decodes
    to. Its header's count cannot be checked against the file's size (silence
    compresses very well), and the framework's readers pad a stream that ends
    early with silence without a word; so the stream is decoded once, counting,
    before the track's buffer is allocated by that count.

    Threads: any (the track-writing job's thread); each call decodes on its own.
*/
namespace DecodedLength
{
    /** The result of counting: the samples decoded (at most the limit), and
        whether counting was stopped from outside. */
    struct Count
    {
        juce::int64 samples = 0;
        bool cancelled = false;
    };

    /** True for the formats whose length is counted (FLAC and Ogg Vorbis). */
    bool isCounted (const juce::AudioFormatReader& reader);

    /** Decodes the file's one stream with the library the reader uses and counts
        its samples per channel, stopping at limit, at the stream's end, at a
        decode that yields nothing, or when the control asks to stop. A file
        that cannot be decoded at all counts 0. */
    Count countSamples (const juce::File& file, const juce::AudioFormatReader& reader, juce::int64 limit,
                        const JobControl& control = {});
}
