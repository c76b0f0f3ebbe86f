/*
 * Converts a TrackRecord to and from its fixed byte layout: toBytes writes each member at its
 * Offsets position into a zeroed array, and fromBytes reads the same positions back into a fresh
 * record. Integers go through byte-by-byte little-endian helpers, and floating-point members go
 * through their raw bit patterns, so the bytes come out the same whatever the host byte order or
 * struct packing. Both functions list the fields in the same order, and a field added to one must
 * be added to the other at the same offset.
 */
#include "engine/model/TrackRecord.h"

#include <bit>
#include <cstring>

namespace
{
    // Writes sizeof (Int) bytes, lowest first. Going through the unsigned type makes the right
    // shifts well defined for negative values. Example: a uint32 of 0x01020304 becomes the bytes
    // 04 03 02 01.
    template <typename Int>
    void putLittleEndian (std::uint8_t* dest, Int value) noexcept
    {
        using Unsigned = std::make_unsigned_t<Int>;
        auto bits = static_cast<Unsigned> (value);

        for (std::size_t i = 0; i < sizeof (Int); ++i)
            dest[i] = static_cast<std::uint8_t> ((bits >> (8 * i)) & 0xff);
    }

    template <typename Int>
    Int getLittleEndian (const std::uint8_t* source) noexcept
    {
        using Unsigned = std::make_unsigned_t<Int>;
        Unsigned bits = 0;

        for (std::size_t i = 0; i < sizeof (Int); ++i)
            bits |= static_cast<Unsigned> (static_cast<Unsigned> (source[i]) << (8 * i));

        // The final cast restores negative values for signed types such as the int64 length.
        return static_cast<Int> (bits);
    }

    // Floats and doubles travel as their 32- and 64-bit patterns, so a value read back is
    // bit-identical to the one written.
    void putFloat (std::uint8_t* dest, float value) noexcept     { putLittleEndian (dest, std::bit_cast<std::uint32_t> (value)); }
    void putDouble (std::uint8_t* dest, double value) noexcept   { putLittleEndian (dest, std::bit_cast<std::uint64_t> (value)); }
    float getFloat (const std::uint8_t* source) noexcept         { return std::bit_cast<float> (getLittleEndian<std::uint32_t> (source)); }
    double getDouble (const std::uint8_t* source) noexcept       { return std::bit_cast<double> (getLittleEndian<std::uint64_t> (source)); }
}

TrackRecord::Bytes TrackRecord::toBytes() const noexcept
{
    // Value-initialised, so the reserved gaps between the offsets stay zero.
    Bytes bytes {};
    auto* b = bytes.data();
    using O = Offsets;

    putLittleEndian (b + O::sampleOffset, sampleOffset);
    putLittleEndian (b + O::overviewOffset, overviewOffset);
    putLittleEndian (b + O::namePosition, namePosition);
    putLittleEndian (b + O::nameLength, nameLength);
    putLittleEndian (b + O::bitsPerSample, bitsPerSample);
    putDouble (b + O::sampleRate, sampleRate);
    putLittleEndian (b + O::length, length);
    putLittleEndian (b + O::overviewStep, overviewStep);
    putLittleEndian (b + O::numSourceChannels, numSourceChannels);
    putLittleEndian (b + O::sourceChannel, sourceChannel);
    putFloat (b + O::focusA, focusA);
    putFloat (b + O::focusB, focusB);
    putFloat (b + O::fineB, fineB);
    putFloat (b + O::bypassB, bypassB);
    putFloat (b + O::abSelector, abSelector);
    putLittleEndian (b + O::metadataEnd, metadataEnd);
    putFloat (b + O::fineA, fineA);
    // The one-byte flags are stored as they are, with no byte order involved.
    b[O::bypassA] = bypassA;
    putLittleEndian (b + O::drumType, drumType);
    putLittleEndian (b + O::importMarker, importMarker);
    b[O::processed] = processed;
    putFloat (b + O::peak, peak);
    putFloat (b + O::processedPeak, processedPeak);
    b[O::removed] = removed;
    putFloat (b + O::recordVersion, recordVersion);

    return bytes;
}

// Reads at fixed offsets up to the last field, so b must point at a complete record; its contents
// are not checked.
TrackRecord TrackRecord::fromBytes (const std::uint8_t* b) noexcept
{
    TrackRecord r;
    using O = Offsets;

    r.sampleOffset      = getLittleEndian<std::uint64_t> (b + O::sampleOffset);
    r.overviewOffset    = getLittleEndian<std::uint64_t> (b + O::overviewOffset);
    r.namePosition      = getLittleEndian<std::uint64_t> (b + O::namePosition);
    r.nameLength        = getLittleEndian<std::uint64_t> (b + O::nameLength);
    r.bitsPerSample     = getLittleEndian<std::uint32_t> (b + O::bitsPerSample);
    r.sampleRate        = getDouble (b + O::sampleRate);
    r.length            = getLittleEndian<std::int64_t> (b + O::length);
    r.overviewStep      = getLittleEndian<std::uint32_t> (b + O::overviewStep);
    r.numSourceChannels = getLittleEndian<std::uint32_t> (b + O::numSourceChannels);
    r.sourceChannel     = getLittleEndian<std::uint32_t> (b + O::sourceChannel);
    r.focusA            = getFloat (b + O::focusA);
    r.focusB            = getFloat (b + O::focusB);
    r.fineB             = getFloat (b + O::fineB);
    r.bypassB           = getFloat (b + O::bypassB);
    r.abSelector        = getFloat (b + O::abSelector);
    r.metadataEnd       = getLittleEndian<std::uint64_t> (b + O::metadataEnd);
    r.fineA             = getFloat (b + O::fineA);
    r.bypassA           = b[O::bypassA];
    r.drumType          = getLittleEndian<std::uint32_t> (b + O::drumType);
    r.importMarker      = getLittleEndian<std::uint32_t> (b + O::importMarker);
    r.processed         = b[O::processed];
    r.peak              = getFloat (b + O::peak);
    r.processedPeak     = getFloat (b + O::processedPeak);
    r.removed           = b[O::removed];
    r.recordVersion     = getFloat (b + O::recordVersion);

    return r;
}
