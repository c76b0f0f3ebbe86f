#pragma once

#include "engine/model/TrackRecord.h"

#include <juce_core/juce_core.h>
#include <cstdint>
#include <span>
#include <vector>

class Track;

/**
    The one place that knows the byte layout of a group storage file (".vrk").

    The file holds one region per track, in track-list order from offset 0 (the
    samples, or seven interleaved channels once the track is processed, then its
    overview blocks), followed by a trailer read from the end: the metadata and
    name of every track, the group name, the display order, one TrackRecord per
    track, the track count, a checksum, the analysed tag and the file version.

    Region positions follow from the records alone (their lengths and processed
    flags), so the writers below only need the tracks.

    The writers are called by the group on whichever thread runs a write (a job's
    thread while the message thread waits); the loader by whoever opens a file.
    None of them keeps state.
*/
namespace GroupStorageLayout
{
    /** "TARVOLIN", most significant byte first; stored little-endian. */
    constexpr std::uint64_t analysedTag = 0x544152564f4c494eULL;
    constexpr float fileVersion = 1.5f;

    /** Metadata is only stored by versions above this one. */
    constexpr float firstVersionWithMetadata = 1.2f;

    /** Records below this version predate set B and the A/B selector. */
    constexpr float firstRecordVersionWithSetB = 1.2f;

    constexpr int overviewSize = 16384;
    constexpr juce::int64 overviewBlockBytes = overviewSize * (juce::int64) sizeof (float);
    constexpr int numProcessedChannels = 7;   // six layers, then the unprocessed track

    /** The channel of a processed frame (and of every seven-channel read)
        that holds the unprocessed track. */
    constexpr int unprocessedChannel = numProcessedChannels - 1;

    /** A file with this many tracks or more is refused. */
    constexpr int maxNumTracks = 254;

    /** Longest group or track name, in bytes, that a file may hold. */
    constexpr std::uint64_t maxNameBytes = 8192;

    /** Samples (plain) or frames (processed) moved per piece by everything
        that reads, writes or exports a track's region: it bounds the buffers,
        and a job looks at its progress and its stop between pieces. */
    constexpr int samplesPerPiece = 1 << 21;

    //==============================================================================
    /** Bytes per sample frame of a region: 4 (plain) or 28 (processed). */
    int getFrameBytes (const TrackRecord&) noexcept;

    /** length x 4 + 65536 for a plain track, (length + 16384) x 28 for a processed one. */
    juce::int64 getRegionSize (const TrackRecord&) noexcept;

    /** The overview blocks at a region's end: 65536 or 458752 bytes. */
    juce::int64 getOverviewBlocksSize (const TrackRecord&) noexcept;

    /** The bytes a track takes in the file: its region size once its samples
        are there (imported), 0 before (a track waiting for its write, or
        refused by it). A refused track is about to leave the group, and the
        regions written after it must not move when it does. */
    juce::int64 getTrackRegionSize (const Track& track) noexcept;

    /** The tracks a stored track table lists, and its display order. */
    struct StoredTable
    {
        std::vector<Track*> tracks;
        std::vector<int> displayOrder;
    };

    /** What a group's file may list: only the tracks whose samples are in it
        (imported), in list order, with the display order renumbered to
        them; a track shown nowhere goes last. A table that named a track
        without its region would not open, and a crash may come between two
        tracks' writes or while a refused track is still in the group. */
    StoredTable selectStoredTracks (std::span<Track* const> tracks, std::span<const int> displayOrder);

    /** The sum of the region sizes of tracks 0 to index-1 (0 to index when
        throughTrack is set); -1 when index is not a track index. */
    juce::int64 getRegionOffset (std::span<Track* const> tracks, int index, bool throughTrack);

    //==============================================================================
    /** Writes samples start to start+count-1 of a track into its region, which
        begins at regionStart; the record's sampleOffset becomes regionStart.
        A processed track writes frames of layers 0 to 5 and the samples.

        Returns false, leaving the file as far as it got, when the file cannot be
        opened, the range lies outside the track or its buffers, or a write
        fails. Nothing is synced: the caller syncs once the change is whole.
    */
    bool writeTrackSamples (const juce::File& file, Track& track, juce::int64 regionStart,
                            juce::int64 start, juce::int64 count);

    /** Writes the track's overview blocks (the six layer overviews of a processed
        track, then the unprocessed overview) at overviewOffset, which becomes
        the record's overviewOffset. Returns false on a missing overview buffer
        or any failed open or write. */
    bool writeTrackOverviews (const juce::File& file, Track& track, juce::int64 overviewOffset);

    /** Writes the trailer after the last region and cuts the file where it
        ends. Stores metadataEnd, namePosition and nameLength into the tracks'
        records. Display entries missing from displayOrder are written as 0.

        Returns false when the file cannot be opened, written or cut.
    */
    bool writeStorageTrailer (const juce::File& file, std::span<Track* const> tracks,
                              const juce::String& groupName, std::span<const int> displayOrder,
                              bool analysed);

    /** The system's error number of the last write above that failed on this
        thread (0 when it gave none), for the caller's message. */
    int getLastWriteError() noexcept;

    /** The checksum over records: per record, h = (h << 8) ^ (each byte,
        sign-extended), summed over the records modulo 2^64. */
    std::uint64_t computeChecksum (std::span<const TrackRecord::Bytes> records) noexcept;

    //==============================================================================
    /** Why the loader refused a file. */
    enum class LoadProblem
    {
        none,
        noStream,
        tooShort,            // smaller than the fixed trailer fields need
        tooManyTracks,       // 255 tracks or more
        checksumMismatch,
        nameTooLong,         // a group or track name over 8192 bytes
        badDisplayOrder,     // not a permutation of the track indexes
        outOfBounds,         // a position, length or count beyond the file
        badMetadata,         // a metadata table that does not fit the file
        badFlag,             // a processed or removed flag other than 0 or 1
        unsupportedRate,     // a track at a sample rate no track may have
        regionsDisagree      // a record's region is not where the layout puts it, or the
                             // regions do not end where the trailer begins
    };

    /** What the loader read from a trailer. */
    struct StoredGroup
    {
        LoadProblem problem = LoadProblem::noStream;
        float version = 0.0f;
        bool analysed = false;
        std::vector<TrackRecord> records;
        std::vector<int> displayOrder;
        juce::StringArray trackNames;
        juce::String groupName;
        bool hasMetadata = false;                       // version above 1.2
        std::vector<juce::StringPairArray> metadataTables; // one per record when hasMetadata

        bool isValid() const noexcept   { return problem == LoadProblem::none; }
    };

    /** Parses the trailer from the end of the stream. Every position, length and
        count taken from the file is checked against the stream's length before
        it is used, so a truncated, damaged or crafted file is refused rather
        than read out of bounds. The records must agree with the file's layout:
        flags 0 or 1, supported sample rates, and the regions their lengths and
        processed flags make, one after another from offset 0, ending where the
        trailer begins, each active track's record pointing at its own; so
        nothing that reads or writes the file afterwards works from a wrong
        picture of it. Knob values outside their ranges, or not a number, are
        clamped into them.

        On refusal the tables hold what was read so far. */
    StoredGroup readStorageTrailer (juce::InputStream& input);
}
