/*
 * Checks TrackRecord's 144-byte serialised form. toBytes must put each field at a fixed offset,
 * least significant byte first, and leave the reserved gaps zero. fromBytes must ignore whatever
 * the reserved bytes hold and give back a record that serialises identically. A default record
 * must carry version 1.5 and drum type 1.
 */
#include "engine/model/TrackRecord.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
// memcpy reads in host byte order, so these reads match the little-endian layout only on
// little-endian hosts.
template <typename T>
T readLittleEndian (const TrackRecord::Bytes& bytes, size_t offset)
{
    // The tests run on little-endian machines; memcpy is the reference here.
    T value;
    std::memcpy (&value, bytes.data() + offset, sizeof (T));
    return value;
}

// Every field gets a distinct, patterned value, so a field written to the wrong offset or width
// shows up. The negative length checks the signed 64-bit field, and drumType 128 checks a value
// above one byte's signed range.
TrackRecord makeKnownRecord()
{
    TrackRecord r;
    r.sampleOffset = 0x0102030405060708ull;
    r.overviewOffset = 0x1112131415161718ull;
    r.namePosition = 0x2122232425262728ull;
    r.nameLength = 37;
    r.bitsPerSample = 24;
    r.sampleRate = 48000.0;
    r.length = -5;
    r.overviewStep = 17;
    r.numSourceChannels = 2;
    r.sourceChannel = 2;
    r.focusA = 1.25f;
    r.focusB = 2.5f;
    r.fineB = 0.75f;
    r.bypassB = 1.0f;
    r.abSelector = 1.0f;
    r.metadataEnd = 0x3132333435363738ull;
    r.fineA = 0.125f;
    r.bypassA = 1;
    r.drumType = 128;
    r.importMarker = 1;
    r.processed = 1;
    r.peak = 0.875f;
    r.processedPeak = 0.5f;
    r.removed = 1;
    return r;
}

TEST (TrackRecord, EveryFieldLandsAtItsOffset)
{
    const auto bytes = makeKnownRecord().toBytes();

    EXPECT_EQ (bytes.size(), 144u);
    EXPECT_EQ (readLittleEndian<std::uint64_t> (bytes, 0), 0x0102030405060708ull);
    EXPECT_EQ (bytes[0], 0x08);   // least significant byte first
    EXPECT_EQ (readLittleEndian<std::uint64_t> (bytes, 8), 0x1112131415161718ull);
    EXPECT_EQ (readLittleEndian<std::uint64_t> (bytes, 16), 0x2122232425262728ull);
    EXPECT_EQ (readLittleEndian<std::uint64_t> (bytes, 24), 37u);
    EXPECT_EQ (readLittleEndian<std::uint32_t> (bytes, 32), 24u);
    EXPECT_EQ (readLittleEndian<double> (bytes, 40), 48000.0);
    EXPECT_EQ (readLittleEndian<std::int64_t> (bytes, 48), -5);
    EXPECT_EQ (readLittleEndian<std::uint32_t> (bytes, 56), 17u);
    EXPECT_EQ (readLittleEndian<std::uint32_t> (bytes, 60), 2u);
    EXPECT_EQ (readLittleEndian<std::uint32_t> (bytes, 64), 2u);
    EXPECT_EQ (readLittleEndian<float> (bytes, 68), 1.25f);
    EXPECT_EQ (readLittleEndian<float> (bytes, 72), 2.5f);
    EXPECT_EQ (readLittleEndian<float> (bytes, 76), 0.75f);
    EXPECT_EQ (readLittleEndian<float> (bytes, 80), 1.0f);
    EXPECT_EQ (readLittleEndian<float> (bytes, 84), 1.0f);
    EXPECT_EQ (readLittleEndian<std::uint64_t> (bytes, 88), 0x3132333435363738ull);
    EXPECT_EQ (readLittleEndian<float> (bytes, 96), 0.125f);
    // bypassA takes a single byte at 102.
    EXPECT_EQ (bytes[102], 1);
    EXPECT_EQ (readLittleEndian<std::uint32_t> (bytes, 104), 128u);
    EXPECT_EQ (readLittleEndian<std::uint32_t> (bytes, 108), 1u);
    // processed is a single byte at 116, and removed a single byte at 135.
    EXPECT_EQ (bytes[116], 1);
    EXPECT_EQ (readLittleEndian<float> (bytes, 124), 0.875f);
    EXPECT_EQ (readLittleEndian<float> (bytes, 128), 0.5f);
    EXPECT_EQ (bytes[135], 1);
    // The version at 136 is never set by makeKnownRecord, so it comes from the default.
    EXPECT_EQ (readLittleEndian<float> (bytes, 136), 1.5f);
}

TEST (TrackRecord, ReservedBytesAreZero)
{
    const auto bytes = makeKnownRecord().toBytes();
    // Each pair is an offset and a byte count covering a gap between fields.
    const std::pair<size_t, size_t> reserved[] = { { 36, 4 }, { 100, 2 }, { 103, 1 }, { 112, 4 },
                                                   { 117, 7 }, { 132, 3 }, { 140, 4 } };

    for (auto [offset, count] : reserved)
        for (size_t i = offset; i < offset + count; ++i)
            EXPECT_EQ (bytes[i], 0) << "byte " << i;
}

TEST (TrackRecord, ReadsBackWhatItWrote)
{
    const auto original = makeKnownRecord();
    auto bytes = original.toBytes();

    // Reserved bytes with content are ignored.
    bytes[36] = 0xff;
    bytes[141] = 0x55;

    const auto back = TrackRecord::fromBytes (bytes.data());
    EXPECT_EQ (back.toBytes(), original.toBytes());
}

TEST (TrackRecord, ANewRecordIsVersionOnePointFiveOfTypeOther)
{
    const auto bytes = TrackRecord().toBytes();
    EXPECT_EQ (readLittleEndian<float> (bytes, 136), 1.5f);
    // Drum type 1 at offset 104 is the default the test name calls "other".
    EXPECT_EQ (readLittleEndian<std::uint32_t> (bytes, 104), 1u);
}
}
