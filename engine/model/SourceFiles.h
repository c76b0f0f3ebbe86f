#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

/**
    Opening a track's source audio file, the one way both the track (when it
    is made from a file) and the track-writing job do it: by content, not by
    extension, through the framework's basic formats.

    Threads: any; each call makes what it needs.
*/

/** A reader of the audio file at path, or nullptr, after adding the reason
    to the problem list: a missing file problem 2 (nothing for a folder), a
    file that cannot be opened or read as audio problem 3. */
std::unique_ptr<juce::AudioFormatReader> createSourceReader (const juce::String& path);

/** The samples per overview point of a track of this length (length / 16384,
    kept within 32 bits); 0 for a track too short to have an overview. */
std::uint32_t getOverviewStep (juce::int64 length) noexcept;
