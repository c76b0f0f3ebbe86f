#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/**
    The fixed description of one track as the group storage file keeps it:
    144 bytes, little-endian, one field after the other at fixed offsets, the
    reserved bytes zero.

    In memory the fields are plain members; toBytes() and fromBytes() are the
    only places that know the byte layout, so the file does not depend on the
    compiler's struct packing or the machine's byte order.
*/
struct TrackRecord
{
    static constexpr std::size_t size = 144;
    static constexpr float currentVersion = 1.5f;

    using Bytes = std::array<std::uint8_t, size>;

    std::uint64_t sampleOffset     = 0;    // file position of the sample region
    std::uint64_t overviewOffset   = 0;    // file position of the overview blocks
    std::uint64_t namePosition     = 0;    // file position of the name bytes in the trailer
    std::uint64_t nameLength       = 0;    // UTF-8 bytes of the path
    std::uint32_t bitsPerSample    = 0;
    double        sampleRate       = 0.0;
    std::int64_t  length           = 0;    // samples
    std::uint32_t overviewStep     = 0;    // length / 16384
    std::uint32_t numSourceChannels = 0;   // 0 when the source was unreadable
    std::uint32_t sourceChannel    = 1;    // 1 = left (also mono), 2 = right
    float         focusA           = 0.0f;
    float         focusB           = 0.0f;
    float         fineB            = 0.0f;
    float         bypassB          = 0.0f; // 0.0 or 1.0
    float         abSelector       = 0.0f; // 0 = set A, anything else = set B
    std::uint64_t metadataEnd      = 0;    // file position just after this track's metadata pair count
    float         fineA            = 0.0f;
    std::uint8_t  bypassA          = 0;    // 0 or 1
    std::uint32_t drumType         = 1;
    std::uint32_t importMarker     = 0;
    std::uint8_t  processed        = 0;
    float         peak             = 0.0f;
    float         processedPeak    = 0.0f;
    std::uint8_t  removed          = 0;
    float         recordVersion    = currentVersion;

    /** The 144 bytes of the record, reserved bytes zero. */
    Bytes toBytes() const noexcept;

    /** Reads a record from its 144 bytes; the reserved bytes are ignored. */
    static TrackRecord fromBytes (const std::uint8_t* bytes) noexcept;

    /** Byte offsets of the fields. */
    struct Offsets
    {
        static constexpr std::size_t sampleOffset = 0, overviewOffset = 8, namePosition = 16, nameLength = 24,
                                     bitsPerSample = 32, sampleRate = 40, length = 48, overviewStep = 56,
                                     numSourceChannels = 60, sourceChannel = 64, focusA = 68, focusB = 72,
                                     fineB = 76, bypassB = 80, abSelector = 84, metadataEnd = 88, fineA = 96,
                                     bypassA = 102, drumType = 104, importMarker = 108, processed = 116,
                                     peak = 124, processedPeak = 128, removed = 135, recordVersion = 136;
    };

    static_assert (Offsets::recordVersion + sizeof (float) + 4 == size, "the record is 144 bytes");
};
