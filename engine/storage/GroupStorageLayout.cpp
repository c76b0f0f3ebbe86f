#include "engine/storage/GroupStorageLayout.h"
#include "engine/files/Utf8Text.h"
#include "engine/model/KnobValues.h"
#include "engine/model/SampleRates.h"
#include "engine/model/Track.h"
#include "engine/files/RawFileWriter.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

// Sample data goes to and from the file as the machine holds it.
static_assert (std::endian::native == std::endian::little, "the storage file is little-endian");

namespace GroupStorageLayout
{
namespace
{
    // Frames staged per write of a processed region; the file sees the same bytes
    // whatever the size, a smaller one only keeps the memory down.
    constexpr juce::int64 stagingFrames = 1 << 16;

    //==============================================================================
    // The error of the last failed write on this thread, for the caller's message.
    thread_local int lastWriteError = 0;

    // Through the system's own calls: every write reports exactly whether all
    // its bytes reached the file and why not, and nothing waits for the disk
    // (the caller syncs once, when the whole change is written).
    std::unique_ptr<RawFileWriter> openForWriting (const juce::File& file)
    {
        lastWriteError = 0;
        auto writer = std::make_unique<RawFileWriter> (file);

        if (! writer->isOpen())
        {
            lastWriteError = writer->getErrorNumber();
            return {};
        }

        return writer;
    }

    bool noteFailure (const RawFileWriter& writer)
    {
        lastWriteError = writer.getErrorNumber();
        return false;
    }

    bool writeFloats (RawFileWriter& writer, juce::int64 position, const float* data, juce::int64 count)
    {
        return writer.writeAt (position, data, (size_t) count * sizeof (float)) || noteFailure (writer);
    }

    void writeText (juce::MemoryOutputStream& out, const juce::String& text)
    {
        const auto numBytes = text.getNumBytesAsUTF8();
        out.write (text.toRawUTF8(), numBytes);
        out.writeInt64 ((juce::int64) numBytes);
    }

    //==============================================================================
    // Text from the file: taken as UTF-8 when it is valid, byte by byte
    // otherwise, so that damaged bytes never reach a String.
    juce::String decodeText (const juce::MemoryBlock& bytes)
    {
        return Utf8Text::fromBytes (bytes.getData(), bytes.getSize());
    }

    /** Reads from a stream at absolute positions, refusing anything outside it. */
    struct TrailerInput
    {
        juce::InputStream& input;
        juce::int64 length;

        bool fits (juce::int64 position, juce::uint64 numBytes) const noexcept
        {
            return position >= 0 && position <= length && numBytes <= (juce::uint64) (length - position);
        }

        bool readAt (juce::int64 position, void* dest, size_t numBytes)
        {
            if (! fits (position, numBytes))
                return false;

            if (! input.setPosition (position))
                return false;

            return input.read (dest, numBytes) == (int) numBytes;
        }

        bool readBlock (juce::int64 position, juce::uint64 numBytes, juce::MemoryBlock& dest)
        {
            if (! fits (position, numBytes))
                return false;

            dest.setSize ((size_t) numBytes, false);
            return numBytes == 0 || readAt (position, dest.getData(), (size_t) numBytes);
        }

        template <typename Value>
        bool readValue (juce::int64 position, Value& value)
        {
            std::uint8_t bytes[sizeof (Value)];

            if (! readAt (position, bytes, sizeof (Value)))
                return false;

            std::uint64_t bits = 0;

            for (size_t i = 0; i < sizeof (Value); ++i)
                bits |= (std::uint64_t) bytes[i] << (8 * i);

            if constexpr (std::is_same_v<Value, float>)
                value = std::bit_cast<float> ((std::uint32_t) bits);
            else
                value = static_cast<Value> (bits);

            return true;
        }
    };

    bool isPermutation (const std::vector<int>& order)
    {
        std::vector<bool> seen (order.size(), false);

        for (auto index : order)
        {
            if (! juce::isPositiveAndBelow (index, (int) order.size()) || seen[(size_t) index])
                return false;

            seen[(size_t) index] = true;
        }

        return true;
    }

    /** Reads one track's metadata table backwards from metadataEnd; bytesUsed
        grows by the bytes it covers. */
    bool readMetadataTable (TrailerInput& in, std::uint64_t metadataEnd, juce::StringPairArray& table,
                            juce::uint64& bytesUsed, juce::int64& tableStart)
    {
        if (metadataEnd < 8 || metadataEnd > (std::uint64_t) in.length)
            return false;

        auto position = (juce::int64) metadataEnd - 8;
        std::uint64_t numPairs = 0;

        if (! in.readValue (position, numPairs))
            return false;

        // Each pair takes at least its two byte counts.
        if (numPairs > (std::uint64_t) position / 16)
            return false;

        // Reads the text that ends at position, preceded by its u64 byte count.
        auto readTextBefore = [&in, &position] (juce::String& text)
        {
            std::uint64_t numBytes = 0;

            if (position < 8 || ! in.readValue (position - 8, numBytes))
                return false;

            position -= 8;

            if (numBytes > (std::uint64_t) position)
                return false;

            juce::MemoryBlock bytes;

            if (! in.readBlock (position - (juce::int64) numBytes, numBytes, bytes))
                return false;

            position -= (juce::int64) numBytes;
            text = decodeText (bytes);
            return true;
        };

        for (std::uint64_t pair = 0; pair < numPairs; ++pair)
        {
            juce::String key, value;

            if (! readTextBefore (value) || ! readTextBefore (key))
                return false;

            // Read backwards, so a repeated key ends up with the value that
            // stands first in the file.
            table.set (key, value);
        }

        bytesUsed += metadataEnd - (std::uint64_t) position;
        tableStart = position;
        return true;
    }

    //==============================================================================
    bool isFlag (std::uint8_t value) noexcept     { return value == 0 || value == 1; }

    /** Where the file's trailer begins by what was read of it: the first
        track's metadata, or without stored metadata its name, or without
        tracks the group name. */
    juce::int64 findTrailerStart (const StoredGroup& group, juce::int64 firstTableStart, juce::int64 groupNameStart)
    {
        if (group.records.empty())
            return groupNameStart;

        return group.hasMetadata ? firstTableStart : (juce::int64) group.records.front().namePosition;
    }

    /** True when the regions that the records' lengths and processed flags
        make, one after another from offset 0, end where the trailer starts
        (exactly, or, for files without stored metadata, whose trailer's start
        is not known exactly, at the latest), and every active track's record
        points at its own region. A removed track's region is never read; an
        analysis leaves its offsets as they were in the file it came from. */
    bool regionsAgreeWithLayout (const std::vector<TrackRecord>& records, juce::int64 trailerStart, bool exactEnd)
    {
        juce::int64 start = 0;

        for (const auto& record : records)
        {
            const auto end = start + getRegionSize (record);

            if (record.removed == 0
                && (record.sampleOffset != (std::uint64_t) start
                    || record.overviewOffset != (std::uint64_t) (end - getOverviewBlocksSize (record))))
                return false;

            start = end;
        }

        return exactEnd ? start == trailerStart : start <= trailerStart;
    }

    float clampKnob (float value, float maximum) noexcept
    {
        return std::isnan (value) ? 0.0f : juce::jlimit (0.0f, maximum, value);
    }

    void clampKnobValues (TrackRecord& record) noexcept
    {
        record.focusA = clampKnob (record.focusA, KnobValues::maxFocus);
        record.focusB = clampKnob (record.focusB, KnobValues::maxFocus);
        record.fineA = clampKnob (record.fineA, KnobValues::maxFine);
        record.fineB = clampKnob (record.fineB, KnobValues::maxFine);
        record.bypassA = record.bypassA != 0 ? 1 : 0;
        record.bypassB = record.bypassB != 0.0f && ! std::isnan (record.bypassB) ? 1.0f : 0.0f;
    }
}

//==============================================================================
int getFrameBytes (const TrackRecord& record) noexcept
{
    return (record.processed != 0 ? numProcessedChannels : 1) * (int) sizeof (float);
}

juce::int64 getOverviewBlocksSize (const TrackRecord& record) noexcept
{
    return (record.processed != 0 ? numProcessedChannels : 1) * overviewBlockBytes;
}

juce::int64 getRegionSize (const TrackRecord& record) noexcept
{
    return record.length * getFrameBytes (record) + getOverviewBlocksSize (record);
}

juce::int64 getTrackRegionSize (const Track& track) noexcept
{
    return track.isImported() ? getRegionSize (track.getRecord()) : 0;
}

StoredTable selectStoredTracks (std::span<Track* const> tracks, std::span<const int> displayOrder)
{
    StoredTable table;
    std::vector<int> storedIndex (tracks.size(), -1);

    for (size_t i = 0; i < tracks.size(); ++i)
    {
        if (tracks[i]->isImported())
        {
            storedIndex[i] = (int) table.tracks.size();
            table.tracks.push_back (tracks[i]);
        }
    }

    std::vector<bool> shown (table.tracks.size(), false);

    for (auto entry : displayOrder)
    {
        if (! juce::isPositiveAndBelow (entry, (int) tracks.size()) || storedIndex[(size_t) entry] < 0)
            continue;

        const auto index = storedIndex[(size_t) entry];

        if (! shown[(size_t) index])
        {
            shown[(size_t) index] = true;
            table.displayOrder.push_back (index);
        }
    }

    for (size_t index = 0; index < shown.size(); ++index)
        if (! shown[index])
            table.displayOrder.push_back ((int) index);

    return table;
}

juce::int64 getRegionOffset (std::span<Track* const> tracks, int index, bool throughTrack)
{
    if (! juce::isPositiveAndBelow (index, (int) tracks.size()))
        return -1;

    juce::int64 offset = 0;
    const auto end = throughTrack ? index + 1 : index;

    for (int i = 0; i < end; ++i)
        offset += getTrackRegionSize (*tracks[(size_t) i]);

    return offset;
}

std::uint64_t computeChecksum (std::span<const TrackRecord::Bytes> records) noexcept
{
    std::uint64_t sum = 0;

    for (const auto& bytes : records)
    {
        std::uint64_t h = 0;

        for (auto byte : bytes)
            h = (h << 8) ^ (std::uint64_t) (std::int64_t) (std::int8_t) byte;

        sum += h;
    }

    return sum;
}

//==============================================================================
bool writeTrackSamples (const juce::File& file, Track& track, juce::int64 regionStart,
                        juce::int64 start, juce::int64 count)
{
    auto& record = track.getRecord();
    const bool processed = record.processed != 0;
    const auto end = start + count;

    if (regionStart < 0 || start < 0 || count < 0 || end > record.length)
        return false;

    if (end > track.getNumAllocatedSamples())
        return false;

    if (processed)
        for (int layer = 0; layer < Track::numStoredLayers; ++layer)
            if (end > track.getNumAllocatedLayerSamples (layer))
                return false;

    record.sampleOffset = (std::uint64_t) regionStart;

    auto writer = openForWriting (file);

    if (writer == nullptr)
        return false;

    auto position = regionStart + start * getFrameBytes (record);

    if (! processed)
    {
        for (auto done = start; done < end; done += samplesPerPiece)
        {
            const auto piece = juce::jmin<juce::int64> (samplesPerPiece, end - done);

            if (! writeFloats (*writer, position, track.getSamples() + done, piece))
                return false;

            position += piece * (juce::int64) sizeof (float);
        }

        return true;
    }

    LargeVector<float> staging ((size_t) (juce::jmin (count, stagingFrames) * numProcessedChannels));

    for (auto done = start; done < end; done += stagingFrames)
    {
        const auto frames = juce::jmin (stagingFrames, end - done);
        auto* frame = staging.data();

        for (juce::int64 i = done; i < done + frames; ++i)
        {
            for (int layer = 0; layer < Track::numStoredLayers; ++layer)
                *frame++ = track.getLayer (layer)[i];

            *frame++ = track.getSamples()[i];
        }

        if (! writeFloats (*writer, position, staging.data(), frames * numProcessedChannels))
            return false;

        position += frames * numProcessedChannels * (juce::int64) sizeof (float);
    }

    return true;
}

bool writeTrackOverviews (const juce::File& file, Track& track, juce::int64 overviewOffset)
{
    if (overviewOffset < 0 || track.getOverview() == nullptr)
        return false;

    const bool processed = track.isProcessed();

    if (processed)
        for (int layer = 0; layer < Track::numStoredLayers; ++layer)
            if (track.getLayerOverview (layer) == nullptr)
                return false;

    track.getRecord().overviewOffset = (std::uint64_t) overviewOffset;

    auto writer = openForWriting (file);

    if (writer == nullptr)
        return false;

    auto position = overviewOffset;

    if (processed)
    {
        for (int layer = 0; layer < Track::numStoredLayers; ++layer)
        {
            if (! writeFloats (*writer, position, track.getLayerOverview (layer), overviewSize))
                return false;

            position += overviewBlockBytes;
        }
    }

    return writeFloats (*writer, position, track.getOverview(), overviewSize);
}

bool writeStorageTrailer (const juce::File& file, std::span<Track* const> tracks,
                          const juce::String& groupName, std::span<const int> displayOrder,
                          bool analysed)
{
    const auto numTracks = (int) tracks.size();
    const auto regionEnd = numTracks > 0 ? getRegionOffset (tracks, numTracks - 1, true) : 0;

    auto writer = openForWriting (file);

    if (writer == nullptr)
        return false;

    // The trailer is put together in memory and written in one go; positions
    // stored in the records count from the end of the regions.
    juce::MemoryOutputStream trailer;
    auto filePosition = [&] { return (std::uint64_t) (regionEnd + (juce::int64) trailer.getPosition()); };

    for (auto* track : tracks)
    {
        const auto metadata = track->getMetadata();
        const auto& keys = metadata.getAllKeys();
        const auto& values = metadata.getAllValues();

        for (int i = 0; i < keys.size(); ++i)
        {
            writeText (trailer, keys[i]);
            writeText (trailer, values[i]);
        }

        trailer.writeInt64 ((juce::int64) keys.size());
        track->getRecord().metadataEnd = filePosition();
    }

    for (auto* track : tracks)
    {
        auto& record = track->getRecord();
        record.namePosition = filePosition();
        record.nameLength = (std::uint64_t) track->getPath().getNumBytesAsUTF8();
        writeText (trailer, track->getPath());
    }

    writeText (trailer, groupName);

    for (int i = 0; i < numTracks; ++i)
        trailer.writeInt ((int) (i < (int) displayOrder.size() ? juce::jmax (0, displayOrder[(size_t) i]) : 0));

    std::vector<TrackRecord::Bytes> recordBytes;
    recordBytes.reserve (tracks.size());

    for (auto* track : tracks)
    {
        recordBytes.push_back (track->getRecord().toBytes());
        trailer.write (recordBytes.back().data(), TrackRecord::size);
    }

    trailer.writeInt (numTracks);
    trailer.writeInt64 ((juce::int64) computeChecksum (recordBytes));
    trailer.writeInt64 ((juce::int64) (analysed ? analysedTag : 0));
    trailer.writeFloat (fileVersion);

    // Written over the old trailer first and cut after: the file only grows
    // where the new trailer is longer, so a full disk fails before anything
    // of the old one is given up.
    const auto trailerEnd = regionEnd + (juce::int64) trailer.getDataSize();

    if (! writer->writeAt (regionEnd, trailer.getData(), trailer.getDataSize()))
        return noteFailure (*writer);

    if (writer->getSize() != trailerEnd && ! writer->truncate (trailerEnd))
        return noteFailure (*writer);

    return true;
}

int getLastWriteError() noexcept
{
    return lastWriteError;
}

//==============================================================================
StoredGroup readStorageTrailer (juce::InputStream& input)
{
    StoredGroup group;
    TrailerInput in { input, input.getTotalLength() };
    const auto fileLength = in.length;

    auto refuse = [&group] (LoadProblem problem) -> StoredGroup&
    {
        group.problem = problem;
        return group;
    };

    // Version, tag, checksum, track count and the group name's byte count.
    if (fileLength < 32)
        return refuse (LoadProblem::tooShort);

    std::uint64_t tag = 0, storedChecksum = 0;
    std::uint32_t numTracks = 0;

    if (! in.readValue (fileLength - 4, group.version)
        || ! in.readValue (fileLength - 12, tag)
        || ! in.readValue (fileLength - 20, storedChecksum)
        || ! in.readValue (fileLength - 24, numTracks))
        return refuse (LoadProblem::tooShort);

    group.analysed = tag == analysedTag;

    if (numTracks > (std::uint32_t) maxNumTracks)
        return refuse (LoadProblem::tooManyTracks);

    const auto n = (juce::int64) numTracks;
    const auto recordsStart = fileLength - 24 - (juce::int64) TrackRecord::size * n;
    const auto displayOrderStart = recordsStart - 4 * n;
    const auto groupNameCountPosition = displayOrderStart - 8;

    if (groupNameCountPosition < 0)
        return refuse (LoadProblem::tooShort);

    // Records; the oldest ones carry no set B and no selector.
    std::vector<TrackRecord::Bytes> recordBytes ((size_t) n);

    for (juce::int64 i = 0; i < n; ++i)
    {
        auto& bytes = recordBytes[(size_t) i];
        bytes.fill (0);

        if (! in.readAt (recordsStart + i * (juce::int64) TrackRecord::size, bytes.data(), TrackRecord::size))
            return refuse (LoadProblem::tooShort);

        if (TrackRecord::fromBytes (bytes.data()).recordVersion < firstRecordVersionWithSetB)
        {
            std::fill (bytes.begin() + TrackRecord::Offsets::focusB, bytes.begin() + TrackRecord::Offsets::metadataEnd, 0);
            std::fputs ("v1.0 vrk\n", stdout);
        }

        group.records.push_back (TrackRecord::fromBytes (bytes.data()));
    }

    if (computeChecksum (recordBytes) != storedChecksum)
        return refuse (LoadProblem::checksumMismatch);

    for (juce::int64 i = 0; i < n; ++i)
    {
        std::uint32_t entry = 0;

        if (! in.readValue (displayOrderStart + 4 * i, entry))
            return refuse (LoadProblem::tooShort);

        group.displayOrder.push_back (entry > (std::uint32_t) maxNumTracks ? -1 : (int) entry);
    }

    if (! isPermutation (group.displayOrder))
        return refuse (LoadProblem::badDisplayOrder);

    std::uint64_t groupNameBytes = 0;
    juce::MemoryBlock text;

    if (! in.readValue (groupNameCountPosition, groupNameBytes))
        return refuse (LoadProblem::tooShort);

    if (groupNameBytes > maxNameBytes)
        return refuse (LoadProblem::nameTooLong);

    if (groupNameBytes > (std::uint64_t) groupNameCountPosition
        || ! in.readBlock (groupNameCountPosition - (juce::int64) groupNameBytes, groupNameBytes, text))
        return refuse (LoadProblem::outOfBounds);

    group.groupName = decodeText (text);

    for (const auto& record : group.records)
    {
        if (record.nameLength > maxNameBytes)
            return refuse (LoadProblem::nameTooLong);

        if (record.namePosition > (std::uint64_t) fileLength
            || ! in.readBlock ((juce::int64) record.namePosition, record.nameLength, text))
            return refuse (LoadProblem::outOfBounds);

        group.trackNames.add (decodeText (text));
    }

    // A region lies inside the file, so its length is bounded by the file's
    // size before anyone allocates by it.
    for (const auto& record : group.records)
    {
        const auto frameBytes = (juce::uint64) getFrameBytes (record);

        if (record.length < 0 || (juce::uint64) record.length > (juce::uint64) fileLength / frameBytes
            || record.sampleOffset > (std::uint64_t) fileLength
            || record.overviewOffset > (std::uint64_t) fileLength)
            return refuse (LoadProblem::outOfBounds);
    }

    // The processed flag says how large a region is: any other value would
    // give it a size the file was not written with.
    for (const auto& record : group.records)
        if (! isFlag (record.processed) || ! isFlag (record.removed))
            return refuse (LoadProblem::badFlag);

    for (const auto& record : group.records)
        if (! isSupportedSampleRate (record.sampleRate))
            return refuse (LoadProblem::unsupportedRate);

    juce::int64 firstTableStart = 0;

    if (group.version > firstVersionWithMetadata)
    {
        group.hasMetadata = true;

        // The tracks' tables lie side by side in the file; together they cannot
        // cover more bytes than it has.
        juce::uint64 metadataBytes = 0;

        for (const auto& record : group.records)
        {
            juce::StringPairArray table (true);
            juce::int64 tableStart = 0;

            if (! readMetadataTable (in, record.metadataEnd, table, metadataBytes, tableStart)
                || metadataBytes > (juce::uint64) fileLength)
                return refuse (LoadProblem::badMetadata);

            if (group.metadataTables.empty())
                firstTableStart = tableStart;

            group.metadataTables.push_back (table);
        }
    }

    const auto groupNameStart = groupNameCountPosition - (juce::int64) groupNameBytes;

    if (! regionsAgreeWithLayout (group.records, findTrailerStart (group, firstTableStart, groupNameStart),
                                  group.hasMetadata || group.records.empty()))
        return refuse (LoadProblem::regionsDisagree);

    for (auto& record : group.records)
        clampKnobValues (record);

    group.problem = LoadProblem::none;
    return group;
}
}
