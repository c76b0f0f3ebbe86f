/*
 * Writes WAV, AIFF and RF64 files in memory. Each chunk helper returns a Chunk of type, payload
 * and optional false size, and wav or aiff lays the chunks out in the given order behind their
 * form header. Sample payloads come from one byte ramp, so a misplaced read shows in the values it
 * gets. Two patchers rewrite the length fields of FLAC and Ogg bytes in place, the Ogg one
 * recomputing its page checksum, and write puts any result on disk.
 */
#include "AudioFileBytes.h"

#include <cmath>
#include <cstring>

namespace AudioFileBytes
{
namespace
{
    void putTag (juce::MemoryOutputStream& out, const juce::String& tag)
    {
        // Exactly four bytes of the tag's UTF-8 are written, so tags must be four ASCII
        // characters; "fmt " keeps its trailing space.
        out.write (tag.toRawUTF8(), 4);
    }

    juce::MemoryBlock sampleBytes (juce::int64 numBytes)
    {
        // A negative size gives an empty block.
        juce::MemoryBlock block ((size_t) juce::jmax<juce::int64> (0, numBytes));

        // Byte i is i x 7 + 3 modulo 256 (3, 10, 17, ...); because 7 is odd, the ramp repeats only
        // every 256 bytes.
        for (size_t i = 0; i < block.getSize(); ++i)
            block[i] = (char) (i * 7 + 3);

        return block;
    }

    // An 80-bit extended float, as AIFF stores its sample rate.
    void putExtended (juce::MemoryOutputStream& out, double value)
    {
        int exponent = 0;
        const auto fraction = std::frexp (value, &exponent);   // value = fraction x 2^exponent, 0.5 <= fraction < 1
        const auto mantissa = (std::uint64_t) std::ldexp (fraction, 64);
        // frexp leaves the fraction in [0.5, 1), so shifting it up 64 bits puts its leading one in
        // the mantissa's top bit, the explicit integer bit. The value is then 1.x x 2^(exponent -
        // 1), stored with the bias 16383: for 44100, fraction 0.673 and exponent 16 give 16398.
        // Zero gets exponent field 0 and mantissa 0.
        out.writeShortBigEndian ((short) (value > 0 ? 16382 + exponent : 0));
        out.writeInt64BigEndian ((juce::int64) mantissa);
    }
}

juce::MemoryBlock wav (const std::vector<Chunk>& chunks, const juce::String& form, std::optional<std::uint32_t> riffSize)
{
    juce::MemoryOutputStream body;
    putTag (body, "WAVE");

    for (const auto& c : chunks)
    {
        putTag (body, c.type);
        // The size field may lie, but the whole payload is always written.
        body.writeInt ((int) c.sizeField.value_or ((std::uint32_t) c.payload.getSize()));
        body.write (c.payload.getData(), c.payload.getSize());

        // This keeps chunks at even offsets: an odd payload gets one zero pad byte, and its size
        // field does not count it.
        if ((c.payload.getSize() & 1) != 0)
            body.writeByte (0);
    }

    juce::MemoryOutputStream out;
    putTag (out, form);
    // The real RIFF size counts "WAVE" and every chunk with its pad. For RF64 the default is
    // 0xffffffff, which says the real size is kept in "ds64".
    out.writeInt ((int) riffSize.value_or (form == "RF64" ? 0xffffffffu : (std::uint32_t) body.getDataSize()));
    out.write (body.getData(), body.getDataSize());
    return out.getMemoryBlock();
}

juce::MemoryBlock aiff (const std::vector<Chunk>& chunks, const juce::String& formType)
{
    juce::MemoryOutputStream body;
    putTag (body, formType);

    for (const auto& c : chunks)
    {
        putTag (body, c.type);
        body.writeIntBigEndian ((int) c.sizeField.value_or ((std::uint32_t) c.payload.getSize()));
        body.write (c.payload.getData(), c.payload.getSize());

        if ((c.payload.getSize() & 1) != 0)
            body.writeByte (0);
    }

    juce::MemoryOutputStream out;
    putTag (out, "FORM");
    // Unlike wav, the FORM size is always the real one and cannot be overridden.
    out.writeIntBigEndian ((int) body.getDataSize());
    out.write (body.getData(), body.getDataSize());
    return out.getMemoryBlock();
}

Chunk wavFormat (int format, int channels, int sampleRate, int bitsPerSample, bool isFloat)
{
    juce::MemoryOutputStream out;
    // Example: two channels of 24 bits give 6 bytes per frame and, at 44100 Hz, 264600 bytes per
    // second.
    const auto bytesPerFrame = channels * bitsPerSample / 8;
    out.writeShort ((short) format);
    out.writeShort ((short) channels);
    out.writeInt (sampleRate);
    out.writeInt (sampleRate * bytesPerFrame);
    out.writeShort ((short) bytesPerFrame);
    out.writeShort ((short) bitsPerSample);

    if (format == 0xfffe)
    {
        // The extension: 22 more bytes, then valid bits equal to the container's, then the
        // sub-format, whose first byte chooses float (3) or PCM (1).
        out.writeShort (22);
        out.writeShort ((short) bitsPerSample);
        out.writeInt (0);   // channel mask
        const std::uint8_t guid[] { (std::uint8_t) (isFloat ? 3 : 1), 0, 0, 0, 0, 0, 0x10, 0,
                                    0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
        out.write (guid, sizeof (guid));
    }

    return { "fmt ", out.getMemoryBlock(), {} };
}

Chunk wavData (juce::int64 frames, int bytesPerFrame, std::optional<std::uint32_t> sizeField)
{
    return { "data", sampleBytes (frames * bytesPerFrame), sizeField };
}

Chunk rf64Sizes (std::uint64_t riffSize, std::int64_t dataSize)
{
    juce::MemoryOutputStream out;
    // Both sizes are written little-endian, like every WAV field; the sample count and table stay
    // zero.
    out.writeInt64 ((juce::int64) riffSize);
    out.writeInt64 (dataSize);
    out.writeInt64 (0);   // sample count
    out.writeInt (0);     // table entries
    return { "ds64", out.getMemoryBlock(), {} };
}

Chunk chunk (const juce::String& type, const juce::MemoryBlock& payload, std::optional<std::uint32_t> sizeField)
{
    return { type, payload, sizeField };
}

Chunk aiffCommon (int channels, std::int32_t frames, int bitsPerSample, double sampleRate, const juce::String& compression)
{
    juce::MemoryOutputStream out;
    out.writeShortBigEndian ((short) channels);
    // The frame count is only 32 bits here, whatever the sound chunk actually holds.
    out.writeIntBigEndian (frames);
    out.writeShortBigEndian ((short) bitsPerSample);
    putExtended (out, sampleRate);

    if (compression.isNotEmpty())
    {
        putTag (out, compression);
        out.writeByte (0);   // an empty name, padded
        out.writeByte (0);
    }

    return { "COMM", out.getMemoryBlock(), {} };
}

Chunk aiffSound (juce::int64 frames, int bytesPerFrame, std::int32_t offset, std::optional<std::uint32_t> sizeField)
{
    juce::MemoryOutputStream out;
    out.writeIntBigEndian (offset);
    out.writeIntBigEndian (0);
    // The offset bytes and the samples come from one ramp, so the samples begin partway into it. A
    // negative offset is written as given but adds no bytes.
    const auto samples = sampleBytes (juce::jmax (0, offset) + frames * bytesPerFrame);
    out.write (samples.getData(), samples.getSize());
    return { "SSND", out.getMemoryBlock(), sizeField };
}

juce::MemoryBlock bytes (const char* text, size_t numBytes)
{
    return { text, numBytes };
}

bool setFlacTotalSamples (juce::MemoryBlock& flac, std::uint64_t totalSamples)
{
    // "fLaC", then the stream information block: its header (4 bytes), sizes
    // (10), rate, channels and depth (28 bits), then the count (36 bits).
    if (flac.getSize() < 42 || std::memcmp (flac.getData(), "fLaC", 4) != 0)
        return false;

    // 42 bytes cover the marker, the block header and the 34-byte stream information block.
    auto* b = static_cast<std::uint8_t*> (flac.getData());
    // The count's top four bits share byte 21 with the low bits of the depth, and those depth bits
    // are kept. Bytes 22 to 25 take the low 32 bits, most significant first.
    b[21] = (std::uint8_t) ((b[21] & 0xf0) | ((totalSamples >> 32) & 0x0f));

    for (int i = 0; i < 4; ++i)
        b[22 + i] = (std::uint8_t) (totalSamples >> (8 * (3 - i)));

    return true;
}

bool setOggLastGranulePosition (juce::MemoryBlock& ogg, std::uint64_t granulePosition)
{
    // The last page: "OggS", version, flags, then the granule position (8
    // bytes little-endian) and, at 22, the page's checksum over all of it.
    auto* b = static_cast<std::uint8_t*> (ogg.getData());
    const auto size = ogg.getSize();
    if (size < 27)
        return false;

    // The search starts at the last place a 27-byte header fits and walks back to the nearest
    // "OggS"; position 0 is checked after the loop.
    size_t page = size - 27;

    while (page > 0 && std::memcmp (b + page, "OggS", 4) != 0)
        --page;

    if (std::memcmp (b + page, "OggS", 4) != 0)
        return false;

    // A page header is 27 bytes plus one lacing value per segment, and byte 26 holds the segment
    // count.
    const auto pageSize = 27 + (size_t) b[page + 26];

    if (page + pageSize > size)
        return false;

    size_t dataSize = 0;

    for (size_t s = 0; s < b[page + 26]; ++s)
        dataSize += b[page + 27 + s];

    // The page found must end exactly at the end of the bytes. This also rejects an "OggS" that
    // happens to sit inside packet data.
    if (page + pageSize + dataSize != size)
        return false;

    // The granule position fills bytes 6 to 13, least significant first.
    for (int i = 0; i < 8; ++i)
        b[page + 6 + (size_t) i] = (std::uint8_t) (granulePosition >> (8 * i));

    // Ogg's CRC-32: polynomial 0x04c11db7, not reflected, starting at 0, over
    // the page with its checksum field zeroed. A page whose checksum fails is
    // skipped by the decoder, which would hide the claim.
    std::memset (b + page + 22, 0, 4);
    std::uint32_t crc = 0;

    // The loop runs to the end of the bytes, which the check above proved is the end of this page.
    for (size_t i = page; i < size; ++i)
    {
        crc ^= (std::uint32_t) b[i] << 24;

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }

    // The checksum is stored least significant byte first.
    for (int i = 0; i < 4; ++i)
        b[page + 22 + (size_t) i] = (std::uint8_t) (crc >> (8 * i));

    return true;
}

void write (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.replaceWithData (bytes.getData(), bytes.getSize());

    // An empty block still leaves a file on disk, zero bytes long.
    if (bytes.isEmpty())
        file.create();
}
}
