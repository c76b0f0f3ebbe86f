#pragma once

#include <juce_core/juce_core.h>

/**
    The header of a WAV (RIFF or RF64) or AIFF (AIFF or AIFC) file checked
    against the file's size, before the framework's readers see it.

    The framework's readers trust their headers: a chunk size they allocate
    by, a bit depth or channel count whose frame outgrows their buffer (their
    read loop then never ends), a sample count no file could hold. The check
    walks the chunks as those readers do and refuses whatever would make them
    read, allocate or loop beyond the file; it also says how many whole frames
    the file's sample data really holds, so that a file cut short is read for
    what it has.

    Files of other kinds (FLAC, Ogg, anything else) are left to the readers.

    Threads: any; no state.
*/
namespace AudioFileHeaders
{
    /** More channels than any real recording has. */
    constexpr int maxChannels = 256;

    /** What the check found. */
    struct Check
    {
        enum class Kind { other, wav, aiff };

        Kind kind = Kind::other;

        /** Why the file is refused; empty when it may be handed to a reader. */
        juce::String damage;

        /** Frames the header declares, and whole frames the file's bytes
            hold from the start of the sample data; -1 when no sample data
            was found (the reader then finds none either). */
        juce::int64 declaredFrames = -1;
        juce::int64 availableFrames = -1;

        bool isRefused() const noexcept         { return damage.isNotEmpty(); }
        bool endsEarly() const noexcept         { return availableFrames >= 0 && availableFrames < declaredFrames; }
    };

    /** Checks the header of the stream from its start; the stream's position
        is left anywhere. */
    Check check (juce::InputStream& input);
}
