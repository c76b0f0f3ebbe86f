#pragma once

#include "engine/jobs/Job.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

/**
    Opening a track's source audio file, the one way both the track (when it
    is made from a file) and the track-writing job do it: by content, not by
    extension, through the framework's basic formats, after checking what the
    framework's readers would otherwise trust.

    Threads: any; each call makes what it needs.
*/

/** A reader of the audio file at path, or nullptr, after adding the reason to
    the problem list: a missing file problem 2 (nothing for a folder), a file
    that cannot be opened, is damaged or is not audio problem 3.

    A WAV or AIFF header is checked against the file's size first
    (AudioFileHeaders); a file whose sample data ends before its header says is
    read for the frames it has (the reader's length is cut to them) and listed
    as problem 6 when enough is left to make a track. Metadata text that is not
    valid UTF-8 is taken byte by byte. */
std::unique_ptr<juce::AudioFormatReader> createSourceReader (const juce::String& path);

/** The samples per overview point of a track of this length (length / 16384,
    kept within 32 bits); 0 for a track too short to have an overview. */
std::uint32_t getOverviewStep (juce::int64 length) noexcept;

/** The most samples a track's buffer may hold on this machine: what half its
    memory takes as floats. */
juce::int64 getMaxTrackSamples();

/** How long the track from an opened source is, before anything is allocated
    by that length. */
struct SourceLength
{
    enum class Ending { measured, tooLong, cancelled };

    Ending ending = Ending::measured;
    juce::int64 samples = 0;
};

/** The length of the track an opened source gives: the reader's length, or,
    for FLAC and Ogg Vorbis, what the stream really decodes to (DecodedLength).
    A stream that ends early cuts the reader's length there and lists problem
    6 (when enough is left to make a track). A track longer than this machine
    can hold (getMaxTrackSamples) lists problem 3 and ends tooLong. The
    control sees the counting's progress and may stop it. */
SourceLength measureSourceLength (juce::AudioFormatReader& reader, const juce::String& path,
                                  const JobControl& control = {});
