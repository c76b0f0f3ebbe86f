/*
 * Checks a WAV, RF64, AIFF or AIFC header by walking its chunks the way the framework's readers
 * walk them. check reads the first twelve bytes to pick a walker, and each walker steps chunk by
 * chunk through a Bytes view that refuses any read outside the stream. A walker returns as soon as
 * it finds something it turns down, with damage set to the reason. Otherwise it fills
 * declaredFrames, the frames the header promises, and availableFrames, the whole frames the file
 * actually holds. Input that is too short or of another kind gives a default Check.
 */
#include "engine/model/AudioFileHeaders.h"
#include "engine/files/XmlInput.h"

#include <array>
#include <cstring>

namespace AudioFileHeaders
{
namespace
{
    // Packs a four-letter tag big-endian, with the first letter in the top byte, so that it equals
    // what readTag returns for the same four bytes on disk. Example: "RIFF" gives 0x52494646.
    constexpr std::uint32_t fourCC (const char (&name)[5]) noexcept
    {
        return (std::uint32_t) (std::uint8_t) name[0] << 24 | (std::uint32_t) (std::uint8_t) name[1] << 16
             | (std::uint32_t) (std::uint8_t) name[2] << 8 | (std::uint32_t) (std::uint8_t) name[3];
    }

    /** Reads at absolute positions, refusing anything past the end. */
    struct Bytes
    {
        juce::InputStream& input;
        // The stream's total length, taken once when Bytes is made; fits measures every read
        // against it.
        juce::int64 size;

        bool fits (juce::int64 position, juce::int64 numBytes) const noexcept
        {
            // The test is written as numBytes <= size - position rather than as a sum, so a huge
            // length taken from a header cannot overflow. Negative values are refused. Example:
            // with size 100, position 96 fits 4 bytes but not 5.
            return position >= 0 && numBytes >= 0 && position <= size && numBytes <= size - position;
        }

        template <size_t numBytes>
        bool read (juce::int64 position, std::array<std::uint8_t, numBytes>& dest)
        {
            // fits runs first, so the stream is never positioned past its end, and a short read
            // also counts as failure.
            return fits (position, (juce::int64) numBytes) && input.setPosition (position)
                   && input.read (dest.data(), (int) numBytes) == (int) numBytes;
        }

        // The bytes are taken in file order, matching fourCC's packing.
        bool readTag (juce::int64 position, std::uint32_t& tag)
        {
            std::array<std::uint8_t, 4> b;

            if (! read (position, b))
                return false;

            tag = (std::uint32_t) b[0] << 24 | (std::uint32_t) b[1] << 16 | (std::uint32_t) b[2] << 8 | b[3];
            return true;
        }

        template <typename Value, bool bigEndian>
        bool readValue (juce::int64 position, Value& value)
        {
            std::array<std::uint8_t, sizeof (Value)> b;

            if (! read (position, b))
                return false;

            std::uint64_t bits = 0;

            // Byte i of the value lands at bits 8*i. Little-endian takes b[i] there, and
            // big-endian takes b[size-1-i]. Example: big-endian bytes 00 00 01 02 read as a uint32
            // give 0x102.
            for (size_t i = 0; i < sizeof (Value); ++i)
                bits |= (std::uint64_t) b[bigEndian ? sizeof (Value) - 1 - i : i] << (8 * i);

            value = static_cast<Value> (bits);
            return true;
        }

        template <typename Value> bool little (juce::int64 position, Value& value)  { return readValue<Value, false> (position, value); }
        template <typename Value> bool big (juce::int64 position, Value& value)     { return readValue<Value, true> (position, value); }

        /** True when the bytes of a range, up to their first zero byte, may
            be given to the framework's XML parser (XmlInput). */
        bool isParsableXml (juce::int64 position, juce::int64 numBytes)
        {
            // An empty range passes without touching the stream.
            if (numBytes == 0)
                return true;

            juce::MemoryBlock block;

            if (! fits (position, numBytes) || ! input.setPosition (position)
                || input.readIntoMemoryBlock (block, (ssize_t) numBytes) != (size_t) numBytes)
                return false;

            const auto* data = static_cast<const char*> (block.getData());
            // Only the bytes before the first zero are checked, because the parser stops there;
            // anything after that zero is ignored.
            const auto* zero = static_cast<const char*> (std::memchr (data, 0, (size_t) numBytes));
            return XmlInput::isSafeToParse (data, zero != nullptr ? (size_t) (zero - data) : (size_t) numBytes);
        }
    };

    // PCM depths are whole bytes up to 32, and float depths are 32 or 64.
    bool isPcmDepth (int bits) noexcept     { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }
    bool isFloatDepth (int bits) noexcept   { return bits == 32 || bits == 64; }

    /** Whole frames of frameBytes each from dataStart to dataEnd, cut at the file's end. */
    juce::int64 framesHeld (juce::int64 dataStart, juce::int64 dataEnd, juce::int64 fileSize, int frameBytes) noexcept
    {
        // A frame size of zero, as when no format chunk has set it, gives no frames instead of a
        // division by zero.
        if (frameBytes <= 0)
            return 0;

        // Example: data from 44 to 1044, 4-byte frames and a 600-byte file give end 600 and (600 -
        // 44) / 4 = 139 frames; the partial last frame is dropped.
        const auto end = juce::jmin (dataEnd, fileSize);
        return end > dataStart ? (end - dataStart) / frameBytes : 0;
    }

    //==============================================================================
    // The WAV reader's walk: chunk by chunk from byte 12 while inside the RIFF
    // size and the file; an unknown empty chunk ends it.
    Check checkWav (Bytes& in, bool rf64)
    {
        Check result;
        result.kind = Check::Kind::wav;

        // Each refusal sets damage and returns the partly filled result. Returning result with no
        // damage instead leaves the file as it is.
        auto refuse = [&result] (const juce::String& why) { result.damage = why; return result; };

        juce::int64 end = 0;
        juce::int64 position = 12;
        // The value -1 means no ds64 size has been read, which is always so for plain RIFF.
        juce::int64 rf64DataLength = -1;

        if (rf64)
        {
            std::uint32_t tag = 0, length = 0;
            std::uint64_t riffSize = 0;
            std::int64_t dataLength = 0;

            if (! in.readTag (12, tag) || tag != fourCC ("ds64"))
                return result;   // the reader refuses it by itself

            // A ds64 chunk shorter than 28 bytes, or one whose body passes the file's end, is
            // refused before its two sizes are read.
            if (! in.little (16, length) || length < 28 || ! in.fits (20, length)
                || ! in.little (20, riffSize) || ! in.little (28, dataLength))
                return refuse ("its ds64 chunk runs past the end");

            // The RIFF size is capped at the file size before the 8-byte header is added, so a
            // huge 64-bit value cannot overflow end.
            end = (juce::int64) juce::jmin<std::uint64_t> (riffSize, (std::uint64_t) in.size) + 8;
            rf64DataLength = dataLength;
            // The walk resumes after the ds64 body and its pad byte. Example: length 28 gives
            // position 48.
            position = 20 + (juce::int64) length + (length & 1);
        }
        else
        {
            std::uint32_t riffSize = 0;
            in.little (4, riffSize);
            // This read cannot fail, because check has already required at least twelve bytes.
            end = (juce::int64) riffSize + 8;
        }

        // However large the RIFF size claims to be, the walk stays within the file.
        end = juce::jmin (end, in.size);

        int frameBytes = 0;
        bool sawFormat = false;
        juce::int64 sampleDataStart = -1, sampleDataEnd = -1;

        // Because end lies within the file, each chunk starts inside it, though its header may
        // still be cut short.
        while (position < end)
        {
            std::uint32_t type = 0, length = 0;

            // A chunk header cut by the file's end ends the walk, as it does the reader's.
            if (! in.readTag (position, type) || ! in.little (position + 4, length))
                break;

            const auto dataStart = position + 8;
            // chunkEnd includes the pad byte of an odd length. Example: a chunk at 36 with length
            // 5 has its body from 44, and the next chunk starts at 50.
            auto chunkEnd = dataStart + (juce::int64) length + (length & 1);
            // True only when the whole body lies inside the file. Most branches below refuse the
            // file when it is false.
            const bool fits = in.fits (dataStart, length);

            if (type == fourCC ("fmt "))
            {
                std::uint16_t format = 0, channels = 0, bits = 0;
                std::int32_t rate = 0;

                if (length < 16 || ! fits)
                    return refuse ("its format chunk is too short or runs past the end");

                // These offsets follow the format chunk's layout: tag at 0, channels at 2, sample
                // rate at 4 and bits per sample at 14. The fields in between are not read.
                in.little (dataStart, format);
                in.little (dataStart + 2, channels);
                in.little (dataStart + 4, rate);
                in.little (dataStart + 14, bits);

                // A plain tag of 3 is floating point and a tag of 1 is PCM. The extensible tag
                // takes its kind from the subformat instead.
                bool isFloat = format == 3;

                // The extensible form carries a 16-byte subformat at offset 24 of the body, which
                // is compared whole against three accepted values.
                if (format == 0xfffe)
                {
                    static constexpr std::array<std::uint8_t, 16> pcm { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
                    static constexpr std::array<std::uint8_t, 16> ieeeFloat { 3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
                    static constexpr std::array<std::uint8_t, 16> ambisonic { 1, 0, 0, 0, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0, 0, 0 };
                    std::array<std::uint8_t, 16> subFormat {};

                    if (length < 40 || ! in.read (dataStart + 24, subFormat))
                        return refuse ("its extensible format chunk is too short");

                    isFloat = subFormat == ieeeFloat;

                    if (! isFloat && subFormat != pcm && subFormat != ambisonic)
                        return refuse ("its samples are neither PCM nor floating point");
                }
                else if (format != 1 && format != 3)
                {
                    // Any other plain tag is refused, with its number given in the reason.
                    return refuse ("its samples are neither PCM nor floating point (format " + juce::String (format) + ")");
                }

                if (channels < 1 || channels > maxChannels)
                    return refuse ("it has " + juce::String (channels) + " channels");

                // Example: float samples of 24 bits, or PCM samples of 12 bits, are refused.
                if (isFloat ? ! isFloatDepth (bits) : ! isPcmDepth (bits))
                    return refuse ("it has " + juce::String (bits) + " bits per sample");

                // The rate is read as a signed value, so one with its top bit set is refused here
                // as negative.
                if (rate <= 0)
                    return refuse ("its sample rate is " + juce::String (rate));

                // Example: 2 channels of 24 bits give 6 bytes per frame. A later format chunk
                // overwrites this value, and a data chunk uses whichever value is set when it is
                // met.
                frameBytes = channels * bits / 8;
                sawFormat = true;
            }
            else if (type == fourCC ("data"))
            {
                // RF64 keeps the data's size in its ds64 chunk, which then also
                // says where the chunk ends.
                auto dataLength = (juce::int64) length;
                auto span = (juce::int64) length;

                if (rf64)
                {
                    if (rf64DataLength < 0)
                        return refuse ("its data size is negative");

                    // A ds64 data size of zero makes the counted length zero, while the chunk's
                    // own length is still used as the span to skip.
                    dataLength = rf64DataLength;

                    if (rf64DataLength > 0)
                        span = rf64DataLength;
                }

                // Counted as the reader counts it, with the frame size known so far.
                result.declaredFrames = frameBytes > 0 ? dataLength / frameBytes : 0;
                // With the count above, 48000 data bytes in 6-byte frames declare 8000 frames, and
                // a data chunk met before any format chunk declares 0. The range saved here is
                // what framesHeld measures later, cut at the file's size.
                sampleDataStart = dataStart;
                sampleDataEnd = dataStart + juce::jmin (dataLength, in.size - dataStart);

                // Data that runs past the end (a file cut short) ends the walk.
                if (span >= in.size - dataStart)
                    break;

                // The walk stops instead when the span reaches or passes the file's end. Otherwise
                // it resumes after the data and its pad byte, skipping by the ds64 size for RF64.
                chunkEnd = dataStart + span + (span & 1);
            }
            else if (type == fourCC ("bext") || type == fourCC ("smpl") || type == fourCC ("inst")
                     || type == fourCC ("INST") || type == fourCC ("cue ") || type == fourCC ("acid")
                     || type == fourCC ("Trkn"))
            {
                // The reader allocates by these sizes and reads them whole.
                if (! fits)
                    return refuse ("a metadata chunk runs past the end");
            }
            else if (type == fourCC ("axml") || type == fourCC ("iXML"))
            {
                if (! fits)
                    return refuse ("a metadata chunk runs past the end");

                // The XML bytes, up to their first zero byte, must pass XmlInput's rules.
                if (! in.isParsableXml (dataStart, length))
                    return refuse ("its XML metadata is damaged");
            }
            else if (type == fourCC ("LIST"))
            {
                // A list needs at least its 4-byte type inside the file.
                if (! fits || length < 4)
                    return refuse ("a list chunk runs past the end");

                std::uint32_t listType = 0;
                // This read cannot fail, because of the test just above.
                in.readTag (dataStart, listType);

                // Only associated-data lists are walked; lists of any other type are skipped
                // whole.
                if (listType == fourCC ("adtl"))
                {
                    // Labels, notes and text: each inside the list, each long
                    // enough for the fields the reader takes from it.
                    const auto listEnd = dataStart + (juce::int64) length;

                    // Each sub-chunk's header and body must lie inside the list, and the list has
                    // already been checked to lie inside the file.
                    for (auto sub = dataStart + 4; sub < listEnd;)
                    {
                        std::uint32_t subType = 0, subLength = 0;

                        if (sub + 8 > listEnd || ! in.readTag (sub, subType) || ! in.little (sub + 4, subLength)
                            || sub + 8 + (juce::int64) subLength > listEnd)
                            return refuse ("a label runs past its list");

                        // labl and note need 4 bytes and ltxt needs 20; sub-chunks of any other
                        // kind only have to fit.
                        if (((subType == fourCC ("labl") || subType == fourCC ("note")) && subLength < 4)
                            || (subType == fourCC ("ltxt") && subLength < 20))
                            return refuse ("a label is too short for its fields");

                        // Sub-chunks are padded to an even length as well. Example: a labl of
                        // length 5 moves sub on by 14.
                        sub += 8 + (juce::int64) subLength + (subLength & 1);
                    }
                }
            }
            else if (length == 0)
            {
                break;   // where the reader stops
            }

            // An unknown chunk with a nonzero length is skipped by that length even when it runs
            // past the end, and the loop condition then ends the walk.
            position = chunkEnd;
        }

        // The reader reads with the last format it saw.
        if (! sawFormat || sampleDataStart < 0)
            result.declaredFrames = -1;
        else
            result.availableFrames = juce::jmin (result.declaredFrames,
                                                 framesHeld (sampleDataStart, sampleDataEnd, in.size, frameBytes));

        // Example: a declared 8000 frames in a file whose data bytes hold 7500 gives
        // availableFrames 7500. With no format chunk or no data chunk, declaredFrames is -1 and
        // availableFrames is not set.
        return result;
    }

    //==============================================================================
    // The AIFF reader's walk: chunk by chunk from byte 12 while inside the FORM
    // size; chunks start on even positions.
    Check checkAiff (Bytes& in)
    {
        Check result;
        result.kind = Check::Kind::aiff;

        auto refuse = [&result] (const juce::String& why) { result.damage = why; return result; };

        // The FORM size is big-endian and signed. A size of 4 or less, negative included, puts end
        // at or before byte 12, so no chunk is walked.
        std::int32_t formSize = 0;
        in.big (4, formSize);
        const auto end = juce::jmin (8 + (juce::int64) formSize, in.size);

        juce::int64 position = 12;
        // dataStart and dataEnd stay at -1 until a sound chunk is met, and the three flags decide
        // the result after the loop.
        juce::int64 declaredFrames = 0, dataStart = -1, dataEnd = -1;
        int frameBytes = 0;
        bool sawCommon = false, sawVersion = false, sawData = false;

        while (position < end)
        {
            std::uint32_t type = 0, length = 0;

            if (! in.readTag (position, type) || ! in.big (position + 4, length))
                break;

            const auto chunkStart = position + 8;
            // Unlike in the WAV walk, chunkEnd leaves out the pad byte; the pad is added only when
            // stepping on.
            const auto chunkEnd = chunkStart + (juce::int64) length;
            const bool fits = in.fits (chunkStart, length);

            if (type == fourCC ("FVER"))
            {
                sawVersion = true;
                std::int32_t version = 0;

                if (! fits || length < 4)
                    return refuse ("its version chunk is damaged");

                in.big (chunkStart, version);

                // A version other than these two ends the walk, and the chunks seen so far decide
                // the result.
                if (version != 0 && version != (std::int32_t) 0xa2805140)
                    break;
            }
            else if (type == fourCC ("COMM"))
            {
                sawCommon = true;
                std::int16_t channels = 0, bits = 0;
                std::int32_t frames = 0;
                std::array<std::uint8_t, 10> rate {};

                // The 18 bytes hold the channels, frame count and bits, then the 10-byte sample
                // rate.
                if (! fits || length < 18)
                    return refuse ("its common chunk is too short or runs past the end");

                // The fields sit at offsets 0, 2, 6 and 8 of the body. The rate is kept as the raw
                // bytes of its 80-bit extended value.
                in.big (chunkStart, channels);
                in.big (chunkStart + 2, frames);
                in.big (chunkStart + 6, bits);
                in.read (chunkStart + 8, rate);

                bool isFloat = false;

                // A chunk longer than 18 bytes must hold a full 4-byte compression tag, so a
                // length of 19 to 21 is refused as cut short.
                if (length > 18)
                {
                    std::uint32_t compression = 0;

                    if (length < 22)
                        return refuse ("its compression type is cut short");

                    in.readTag (chunkStart + 18, compression);

                    if (compression == fourCC ("fl32") || compression == fourCC ("FL32"))
                        isFloat = true;
                    else if (compression != fourCC ("NONE") && compression != fourCC ("twos") && compression != fourCC ("sowt"))
                        return refuse ("its samples are compressed");
                }

                // The reader takes these before it looks at the rate.
                if (channels < 1 || channels > maxChannels)
                    return refuse ("it has " + juce::String (channels) + " channels");

                if (isFloat ? bits != 32 : ! isPcmDepth (bits))
                    return refuse ("it has " + juce::String (bits) + " bits per sample");

                if (frames < 0)
                    return refuse ("its frame count is negative");

                declaredFrames = frames;
                // Example: 2 channels of 16 bits give 4 bytes per frame. If the rate test below
                // breaks the walk before any sound chunk, the check after the loop refuses the
                // file whenever frames is above 0.
                frameBytes = channels * bits / 8;

                // A rate the reader cannot take ends its walk, as here.
                if ((rate[0] & 0x80) != 0 || rate[0] <= 0x3f || rate[0] > 0x40 || (rate[0] == 0x40 && rate[1] > 0x1c))
                    break;
            }
            else if (type == fourCC ("SSND"))
            {
                sawData = true;
                std::int32_t offset = 0;

                // The sample data may run past the end (a file cut short).
                if (length < 8 || ! in.big (chunkStart, offset))
                    return refuse ("its sound chunk is too short");

                // The offset must leave its own 8 bytes of fields and the start of the data within
                // the chunk's declared length. Example: length 108 allows an offset of up to 100.
                if (offset < 0 || offset > (juce::int64) length - 8)
                    return refuse ("its sound data starts outside its chunk");

                // dataEnd is the declared end of the chunk; framesHeld later cuts it at the file's
                // size.
                dataStart = chunkStart + 8 + offset;
                dataEnd = chunkEnd;
            }
            else if (type == fourCC ("MARK") || type == fourCC ("COMT"))
            {
                // Markers and comments: counted entries with texts, all inside the chunk.
                if (! fits || length < 2)
                    return refuse ("a marker chunk runs past the end");

                // count is unsigned, so at most 65535 entries are walked, and each one is checked
                // against the chunk's end.
                std::uint16_t count = 0;
                in.big (chunkStart, count);
                auto entry = chunkStart + 2;

                for (int i = 0; i < count; ++i)
                {
                    if (type == fourCC ("MARK"))
                    {
                        // A marker has a 2-byte id and a 4-byte position before its length byte.
                        // The length byte and text together are padded to an even size. Example:
                        // text length 5 gives 7 + 5 = 12 bytes, and text length 4 gives 7 + 4 + 1
                        // = 12.
                        std::uint8_t textLength = 0;

                        if (! in.little (entry + 6, textLength))
                            return refuse ("a marker runs past the end");

                        entry += 7 + textLength + ((textLength & 1) == 0 ? 1 : 0);
                    }
                    else
                    {
                        // A comment has a 4-byte time, a 2-byte marker id and a 2-byte text length
                        // before its text, which is padded to even. Example: text length 5 gives 8
                        // + 5 + 1 = 14 bytes.
                        std::uint16_t textLength = 0;

                        if (! in.big (entry + 6, textLength))
                            return refuse ("a comment runs past the end");

                        entry += 8 + textLength + (textLength & 1);
                    }

                    // The test comes only after stepping past an entry, so the last entry may end
                    // exactly at chunkEnd.
                    if (entry > chunkEnd)
                        return refuse ("a marker runs past its chunk");
                }
            }
            else if (type == fourCC ("INST") || type == fourCC ("basc") || type == fourCC ("cate"))
            {
                if (! fits)
                    return refuse ("a metadata chunk runs past the end");
            }
            else if ((sawVersion && sawData && sawCommon) || ! fits)
            {
                // An unlisted chunk that fits is skipped while any of the version, common or sound
                // chunks is still missing.
                break;
            }

            // Chunks start on even positions. Example: a chunkEnd of 51 moves the walk to 52.
            position = chunkEnd + (chunkEnd & 1);
        }

        // A common chunk that promises frames with no sound chunk is refused, including when the
        // walk broke before reaching one.
        if (sawCommon && ! sawData && declaredFrames > 0)
            return refuse ("it has frames but no sound data");

        if (sawCommon && sawData)
        {
            // The declared count is capped by what the sound chunk's declared size holds. Example:
            // 1000 frames of 4 bytes with 2000 data bytes declare 500 frames.
            result.declaredFrames = frameBytes > 0 ? juce::jmin (declaredFrames, (dataEnd - dataStart) / frameBytes) : 0;
            // availableFrames is cut further at the file's actual end.
            result.availableFrames = juce::jmin (result.declaredFrames, framesHeld (dataStart, dataEnd, in.size, frameBytes));
        }

        // Without both a common and a sound chunk, the frame counts are left as a default Check
        // has them.
        return result;
    }

}

Check check (juce::InputStream& input)
{
    // The total length is taken once, and every read below is checked against it.
    Bytes in { input, input.getTotalLength() };
    std::uint32_t first = 0, second = 0;

    // Fewer than twelve bytes, or a failed tag read, gives a default-constructed Check.
    if (in.size < 12 || ! in.readTag (0, first) || ! in.readTag (8, second))
        return {};

    // RIFF and RF64 share the walk; only RF64 reads a ds64 chunk first.
    if ((first == fourCC ("RIFF") || first == fourCC ("RF64")) && second == fourCC ("WAVE"))
        return checkWav (in, first == fourCC ("RF64"));

    if (first == fourCC ("FORM") && (second == fourCC ("AIFF") || second == fourCC ("AIFC")))
        return checkAiff (in);

    // A container of any other kind also gives a default-constructed Check.
    return {};
}
}
