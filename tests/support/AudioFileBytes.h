#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <vector>

/**
    Builds WAV and AIFF files byte by byte, chunk by chunk, for tests that need
    files the framework's writers would never make: any size field, any bit
    depth, any chunk order. Also patches the length fields of FLAC and Ogg
    files the framework wrote.

    Sample data is a ramp of bytes, so a read of the wrong place shows.
*/
namespace AudioFileBytes
{
    struct Chunk
    {
        juce::String type;                        // four characters
        juce::MemoryBlock payload;
        std::optional<std::uint32_t> sizeField;   // written instead of the payload's size
    };

    /** A RIFF (or, with form "RF64", an RF64) WAVE file of these chunks; the
        RIFF size is the real one unless given. */
    juce::MemoryBlock wav (const std::vector<Chunk>& chunks, const juce::String& form = "RIFF",
                           std::optional<std::uint32_t> riffSize = {});

    /** An AIFF (or "AIFC") FORM of these chunks, sizes big-endian. */
    juce::MemoryBlock aiff (const std::vector<Chunk>& chunks, const juce::String& formType = "AIFF");

    /** A WAV "fmt " chunk: format 1 PCM, 3 float, 0xfffe extensible (with a
        PCM or float sub-format as isFloat says). */
    Chunk wavFormat (int format, int channels, int sampleRate, int bitsPerSample, bool isFloat = false);

    /** A "data" (WAV) chunk of frames x bytesPerFrame bytes. */
    Chunk wavData (juce::int64 frames, int bytesPerFrame, std::optional<std::uint32_t> sizeField = {});

    /** The "ds64" chunk of an RF64 file. */
    Chunk rf64Sizes (std::uint64_t riffSize, std::int64_t dataSize);

    /** A chunk of some bytes with any size field. */
    Chunk chunk (const juce::String& type, const juce::MemoryBlock& payload, std::optional<std::uint32_t> sizeField = {});

    /** An AIFF "COMM" chunk, with a compression type for AIFC. */
    Chunk aiffCommon (int channels, std::int32_t frames, int bitsPerSample, double sampleRate,
                      const juce::String& compression = {});

    /** An AIFF "SSND" chunk of frames x bytesPerFrame bytes after the offset. */
    Chunk aiffSound (juce::int64 frames, int bytesPerFrame, std::int32_t offset = 0,
                     std::optional<std::uint32_t> sizeField = {});

    /** Text as bytes (no terminator). */
    juce::MemoryBlock bytes (const char* text, size_t numBytes);

    /** Sets the sample count of a FLAC file's stream information. */
    bool setFlacTotalSamples (juce::MemoryBlock& flac, std::uint64_t totalSamples);

    /** Sets the granule position (the sample count so far) of an Ogg file's
        last page, and its checksum to match. */
    bool setOggLastGranulePosition (juce::MemoryBlock& ogg, std::uint64_t granulePosition);

    void write (const juce::File& file, const juce::MemoryBlock& bytes);
}
