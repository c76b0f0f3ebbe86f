/*
 * Tests the group storage layout. Each track's sample and overview region is written back to back,
 * followed by a trailer that a reader finds by counting back from the end: metadata, names, group
 * name, display order, 144-byte records, a track count, a checksum, an 8-byte tag and the file
 * version. The golden test pins every byte offset, and the round-trip tests read files back
 * through TarvolinFormatReader. DamagedFileTest starts from one valid two-track file, damages
 * copies of it and expects a refusal with a given LoadProblem, or values clamped on load. The
 * StorageTestFiles helpers build tracks and read or poke raw bytes.
 */
#include "engine/storage/GroupStorageLayout.h"
#include "engine/storage/TarvolinFormatReader.h"
#include "support/FileSizeLimit.h"
#include "support/StorageTestFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace
{
using namespace StorageTestFiles;
using GroupStorageLayout::LoadProblem;

// Wraps the file's input stream in a reader; tests then ask it for validity, the group name,
// records, names and metadata.
std::unique_ptr<TarvolinFormatReader> openReader (const juce::File& file)
{
    return std::make_unique<TarvolinFormatReader> (file.createInputStream().release());
}

// Parses a trailer straight from memory without touching disk; a size smaller than the block acts
// as a file cut at that length, which lets the cut loop avoid copying.
GroupStorageLayout::StoredGroup loadBytes (const void* data, juce::int64 size)
{
    // The false argument keeps JUCE from copying the data, so the block must stay alive until
    // readStorageTrailer returns, which it does within this call.
    juce::MemoryInputStream stream (data, (size_t) size, false);
    return GroupStorageLayout::readStorageTrailer (stream);
}

/** Reads a file forwards from a position, the way the layout lays it out. */
struct Cursor
{
    // Held by reference, so the block must outlive the cursor.
    const juce::MemoryBlock& bytes;
    // Absolute byte offset of the next read; tests compare it with the offsets stored in records.
    juce::int64 position;

    template <typename Value>
    Value next()
    {
        // Reads with the same get helper used elsewhere, then steps over exactly the value's size:
        // 8 bytes for a u64, 4 for a u32.
        auto value = get<Value> (bytes, position);
        position += (juce::int64) sizeof (Value);
        return value;
    }

    std::string nextText (size_t numBytes)
    {
        // Copies numBytes raw bytes without looking for a terminator, so names and the tag compare
        // byte for byte, zero bytes included.
        std::string text (static_cast<const char*> (bytes.getData()) + position, numBytes);
        position += (juce::int64) numBytes;
        return text;
    }
};

struct GroupStorageLayoutTest : testing::Test
{
    // Each test gets its own folder, so files written by one test never reach another.
    TemporaryFolder temp;
    // Tests write and rewrite this one path; the damaged-file cases save each damaged copy over it
    // before reading.
    juce::File file = temp.getChildFile ("group.vrk");
};

//==============================================================================
TEST_F (GroupStorageLayoutTest, GoldenFileOfOnePlainAndOneProcessedTrack)
{
    // One plain and one processed track of 20000 samples each; the drum types only make the
    // records differ. Writing fills in each record's offsets, so the expectations below read them
    // back from the tracks themselves.
    auto plain = makeTrack ("/drums/kick.wav", 20000, false, 0);
    auto processed = makeTrack ("/drums/snare.wav", 20000, true, 1);
    plain->getMetadata().set ("Artist", "x");
    plain->getRecord().drumType = 2;
    processed->getRecord().drumType = 4;

    // Written analysed, with display order 1, 0; the order comes back in the trailer as two u32
    // values.
    ASSERT_TRUE (writeGroupFile (file, { plain.get(), processed.get() }, "Golden", { 1, 0 }, true));
    const auto bytes = load (file);

    // Regions: 20000 x 4 + 65536, then (20000 + 16384) x 28.
    constexpr juce::int64 plainRegion = 145536, processedRegion = 1018752, trailerStart = plainRegion + processedRegion;
    // The plain overview follows 20000 four-byte samples at 80000; the processed overview follows
    // 20000 frames of 28 bytes, seven floats each, at 145536 + 560000.
    EXPECT_EQ (plain->getRecord().sampleOffset, 0u);
    EXPECT_EQ (plain->getRecord().overviewOffset, 80000u);
    EXPECT_EQ (processed->getRecord().sampleOffset, (std::uint64_t) plainRegion);
    EXPECT_EQ (processed->getRecord().overviewOffset, (std::uint64_t) (plainRegion + 560000));

    // Plain samples are one float each, at 4 * i.
    for (juce::int64 i : { 0, 1, 19999 })
        EXPECT_EQ (get<float> (bytes, 4 * i), sampleValue (0, unprocessedChannel, i));

    EXPECT_EQ (get<float> (bytes, 80000 + 4 * 5), overviewValue (0, unprocessedChannel, 5));

    // Processed samples are interleaved: sample i of channel c sits at region start + 28 * i + 4 *
    // c.
    for (juce::int64 i : { 0, 7, 19999 })
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ (get<float> (bytes, plainRegion + 28 * i + 4 * c), sampleValue (1, c, i)) << i << " " << c;

    // Processed overviews are not interleaved: one 65536-byte block of 16384 floats per channel,
    // one after another.
    for (int block = 0; block < 7; ++block)
        EXPECT_EQ (get<float> (bytes, plainRegion + 560000 + 65536 * block + 4 * 3), overviewValue (1, block, 3));

    // The trailer, field by field.
    Cursor cursor { bytes, trailerStart };
    // Every string is its bytes followed by its u64 length, so a reader going backwards meets the
    // length first; a pair is key then value, followed by the track's pair count.
    EXPECT_EQ (cursor.nextText (6), "Artist");
    EXPECT_EQ (cursor.next<std::uint64_t>(), 6u);
    EXPECT_EQ (cursor.nextText (1), "x");
    EXPECT_EQ (cursor.next<std::uint64_t>(), 1u);
    EXPECT_EQ (cursor.next<std::uint64_t>(), 1u);                  // pair count
    // metadataEnd points just past a track's pair count, so the count is the 8 bytes before it;
    // the badMetadata cases below rely on this.
    EXPECT_EQ (plain->getRecord().metadataEnd, (std::uint64_t) cursor.position);
    EXPECT_EQ (cursor.next<std::uint64_t>(), 0u);                  // the second track has none
    EXPECT_EQ (processed->getRecord().metadataEnd, (std::uint64_t) cursor.position);

    // namePosition points at the first byte of the name text, not at its length.
    EXPECT_EQ (plain->getRecord().namePosition, (std::uint64_t) cursor.position);
    EXPECT_EQ (cursor.nextText (15), "/drums/kick.wav");
    EXPECT_EQ (cursor.next<std::uint64_t>(), 15u);
    EXPECT_EQ (processed->getRecord().namePosition, (std::uint64_t) cursor.position);
    EXPECT_EQ (cursor.nextText (16), "/drums/snare.wav");
    EXPECT_EQ (cursor.next<std::uint64_t>(), 16u);
    EXPECT_EQ (plain->getRecord().nameLength, 15u);
    EXPECT_EQ (processed->getRecord().nameLength, 16u);

    // After the track names come the group name with its length, then the display order, one u32
    // per track.
    EXPECT_EQ (cursor.nextText (6), "Golden");
    EXPECT_EQ (cursor.next<std::uint64_t>(), 6u);
    EXPECT_EQ (cursor.next<std::uint32_t>(), 1u);
    EXPECT_EQ (cursor.next<std::uint32_t>(), 0u);

    // Each record is 144 bytes, identical to what toBytes gives for the track's record.
    for (auto* track : { plain.get(), processed.get() })
    {
        EXPECT_EQ (0, std::memcmp (track->getRecord().toBytes().data(), (const char*) bytes.getData() + cursor.position, 144));
        cursor.position += 144;
    }

    // The track count follows the records, 24 bytes from the end.
    EXPECT_EQ (cursor.next<std::uint32_t>(), 2u);

    // Of each record only recordVersion 1.5 (00 00 c0 3f) and four zero bytes
    // survive the shifts: h = 0xffffc03f00000000, twice.
    EXPECT_EQ (cursor.next<std::uint64_t>(), 0xffff807e00000000ULL);
    // The tag and the file version close the file; version 1.5 is the same four bytes as in each
    // record.
    EXPECT_EQ (cursor.nextText (8), "NILOVRAT");
    EXPECT_EQ (cursor.nextText (4), std::string ("\x00\x00\xc0\x3f", 4));
    // Reading ended exactly at the end of the file, so no byte was left unchecked.
    EXPECT_EQ (cursor.position, (juce::int64) bytes.getSize());

    // The positions counted from the end agree.
    const auto length = (juce::int64) bytes.getSize();
    // From the end come 24 bytes of count, checksum, tag and version, 288 of records and 8 of
    // display order; the 8-byte group name length sits before them, starting at length - 32 - 296.
    EXPECT_EQ (get<std::uint64_t> (bytes, length - 32 - 148 * 2), 6u);
    EXPECT_EQ (get<std::uint32_t> (bytes, length - 24), 2u);

    // A group that is not analysed writes 0 as its tag.
    ASSERT_TRUE (GroupStorageLayout::writeStorageTrailer (file, std::vector<Track*> { plain.get(), processed.get() }, "Golden",
                                                          std::vector<int> { 1, 0 }, false));
    // Rewriting only the trailer with analysed false puts zero in the 8-byte tag at length - 12.
    EXPECT_EQ (get<std::uint64_t> (load (file), length - 12), 0u);
    EXPECT_EQ (load (file).getSize(), bytes.getSize());   // the old trailer was cut, not appended to
}

TEST_F (GroupStorageLayoutTest, RoundTripKeepsNamesMetadataKnobsAndRemovedTracks)
{
    // The path, group name and one metadata pair contain multi-byte UTF-8 sequences, so lengths
    // stored in bytes differ from character counts.
    const juce::String kickPath = juce::CharPointer_UTF8 ("/aufnahmen/k\xc3\xbc" "che/kick \xe5\xa4\xaa\xe9\xbc\x93.wav");
    const juce::String groupName = juce::CharPointer_UTF8 ("Sitzung \xc3\xa4\xc3\xb6\xc3\xbc \xf0\x9f\xa5\x81");

    auto kick = makeTrack (kickPath, 17000, false, 0);
    auto snare = makeTrack ("/snare.wav", 16500, true, 1);
    auto oh = makeTrack ("/oh.wav", 16400, false, 2);

    kick->getMetadata().set (juce::CharPointer_UTF8 ("K\xc3\xbcnstler"), juce::CharPointer_UTF8 ("J\xc3\xb6rg"));
    // An empty value and a key with a space check that pairs round-trip as they are.
    kick->getMetadata().set ("empty", "");
    kick->getMetadata().set ("bwav description", "kick in");
    oh->getMetadata().set ("Take", "3");

    kick->getRecord().drumType = 2;
    snare->getRecord().drumType = 4;
    oh->getRecord().drumType = 64;
    // Set A is set, the A/B setup is switched, then set B is set, so both knob sets and the
    // selector differ from their defaults.
    snare->setKnobValues (2.5f, 0.25f, false);
    snare->toggleABSetup();
    snare->setKnobValues (4.0f, 0.75f, true);
    snare->getRecord().importMarker = 1;
    // The kick is flagged removed, yet its record, name and metadata must still be stored and read
    // back.
    kick->setRemoved (true);

    std::vector<Track*> tracks { kick.get(), snare.get(), oh.get() };
    ASSERT_TRUE (writeGroupFile (file, tracks, groupName, { 2, 0, 1 }, true));

    auto reader = openReader (file);
    ASSERT_TRUE (reader->isValid());
    EXPECT_EQ (reader->getGroupName(), groupName);
    EXPECT_TRUE (reader->isAnalysed());
    // The reader reports the file version it found in the last four bytes.
    EXPECT_EQ (reader->getFileVersion(), 1.5f);
    EXPECT_EQ (reader->getDisplayOrder(), (std::vector<int> { 2, 0, 1 }));
    ASSERT_EQ (reader->getNumRecords(), 3);
    ASSERT_TRUE (reader->hasMetadata());

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (reader->getTrackNames()[i], tracks[(size_t) i]->getPath());
        // Records are compared in their 144-byte form, so every field round-trips, offsets
        // included.
        EXPECT_EQ (reader->getRecords()[(size_t) i].toBytes(), tracks[(size_t) i]->getRecord().toBytes());

        const auto metadata = reader->getMetadata (i);
        const auto& written = tracks[(size_t) i]->getMetadata();
        EXPECT_EQ (metadata.size(), written.size());

        for (auto& key : written.getAllKeys())
            EXPECT_EQ (metadata.getValue (key, "<missing>"), written[key]) << key;

        // Looking up the first key in upper case must still find it; a track without metadata
        // passes on the second clause.
        EXPECT_TRUE (metadata.containsKey (written.size() > 0 ? written.getAllKeys()[0].toUpperCase() : juce::String())
                     || written.size() == 0) << "keys ignore case";
    }

    const auto& loadedSnare = reader->getRecords()[1];
    // The removed flag loads as 0 or 1, matching what setRemoved wrote.
    EXPECT_EQ (loadedSnare.removed, 0);
    EXPECT_EQ (reader->getRecords()[0].removed, 1);
    EXPECT_EQ (loadedSnare.focusA, 2.5f);
    EXPECT_EQ (loadedSnare.fineB, 0.75f);
    EXPECT_EQ (loadedSnare.bypassB, 1.0f);
    EXPECT_EQ (loadedSnare.abSelector, 1.0f);
    // nameLength counts UTF-8 bytes, not characters.
    EXPECT_EQ (reader->getRecords()[0].nameLength, (std::uint64_t) kickPath.getNumBytesAsUTF8());
}

TEST_F (GroupStorageLayoutTest, EmptyGroupRoundTrips)
{
    // With no tracks the file is the trailer alone: a 7-byte name, its 8-byte length, a 4-byte
    // count of zero, an 8-byte checksum, an 8-byte tag and a 4-byte version.
    ASSERT_TRUE (GroupStorageLayout::writeStorageTrailer (file, std::vector<Track*>(), "Group-1", std::vector<int>(), false));
    EXPECT_EQ (file.getSize(), 7 + 8 + 4 + 8 + 8 + 4);

    auto reader = openReader (file);
    EXPECT_TRUE (reader->isValid());
    EXPECT_EQ (reader->getGroupName(), "Group-1");
    EXPECT_EQ (reader->getNumRecords(), 0);
    EXPECT_FALSE (reader->isAnalysed());

    // A group name count that reaches before the file's start.
    auto bytes = load (file);
    // With no records or display entries the group name length sits at size - 32; 100 is more than
    // the whole file, so the name would have to start before byte 0.
    put<std::uint64_t> (bytes, (juce::int64) bytes.getSize() - 32, 100);
    EXPECT_EQ ((int) loadBytes (bytes.getData(), (juce::int64) bytes.getSize()).problem, (int) LoadProblem::outOfBounds);
}

//==============================================================================
struct DamagedFileTest : GroupStorageLayoutTest
{
    void SetUp() override
    {
        // A plain track of 16384 samples and a processed one of 16400, with one metadata pair on
        // the plain track, written not analysed; every case damages a copy of valid.
        plain = makeTrack ("/p.wav", 16384, false, 0);
        processed = makeTrack ("/q.wav", 16400, true, 1);
        plain->getMetadata().set ("a", "b");
        ASSERT_TRUE (writeGroupFile (file, { plain.get(), processed.get() }, "G", { 0, 1 }, false));
        valid = load (file);
        // The undamaged bytes must load, so any refusal below comes from the damage alone.
        ASSERT_TRUE (loadBytes (valid.getData(), size()).isValid());
    }

    juce::int64 size() const                 { return (juce::int64) valid.getSize(); }
    // Absolute offset of a field in a track's record within a two-track file; field is a byte
    // offset taken from TrackRecord::Offsets.
    juce::int64 recordField (int track, size_t field) const   { return recordStart (valid, 2, track) + (juce::int64) field; }

    std::unique_ptr<Track> plain, processed;
    juce::MemoryBlock valid;
};

TEST_F (DamagedFileTest, RefusedWithTheirProblem)
{
    using O = TrackRecord::Offsets;

    struct Case
    {
        const char* name;
        std::function<void (juce::MemoryBlock&)> damage;
        std::optional<LoadProblem> expected;   // none: refused for whatever the cut leaves
    };

    // Builds a damage that truncates the copy to newSize bytes.
    const auto cutTo = [] (juce::int64 newSize) { return [newSize] (juce::MemoryBlock& b) { b.setSize ((size_t) newSize); }; };

    // Sizes under 24 bytes cannot hold the count, checksum, tag and version. recordStart - 4 is
    // the second display entry, so 0 repeats the first entry and 2 points past both tracks.
    // metadataEnd - 8 is the plain track's pair count and metadataEnd - 16 its value length. A
    // name position of ~0ULL - 2 sits near the 64-bit limit, so position plus length wraps.
    // Lengths of 16384 ^ 4 and 16399 keep the regions from tiling up to the trailer. 16384 * 4 - 4
    // puts the overview 4 bytes before the end of the samples.
    const Case cases[] = {
        { "empty file",            cutTo (0),  LoadProblem::tooShort },
        { "3 bytes",               cutTo (3),  LoadProblem::tooShort },
        { "23 bytes",              cutTo (23), LoadProblem::tooShort },
        { "cut in the records",    [this] (auto& b) { b.setSize ((size_t) (size() - 100)); }, std::nullopt },
        { "flipped checksum byte", [this] (auto& b) { static_cast<char*> (b.getData())[size() - 15] ^= 0x01; }, LoadProblem::checksumMismatch },
        { "damaged record version", [this] (auto& b) { put (b, recordField (1, O::recordVersion), 1.25f); }, LoadProblem::checksumMismatch },
        { "255 tracks",            [this] (auto& b) { put<std::uint32_t> (b, size() - 24, 255); }, LoadProblem::tooManyTracks },
        { "4 billion tracks",      [this] (auto& b) { put<std::uint32_t> (b, size() - 24, 0xffffffffu); }, LoadProblem::tooManyTracks },
        { "repeated display entry", [this] (auto& b) { put<std::uint32_t> (b, recordStart (b, 2, 0) - 4, 0); }, LoadProblem::badDisplayOrder },
        { "display entry too big", [this] (auto& b) { put<std::uint32_t> (b, recordStart (b, 2, 0) - 4, 2); }, LoadProblem::badDisplayOrder },
        { "group name over 8192",  [this] (auto& b) { put<std::uint64_t> (b, size() - 32 - 296, 8193); }, LoadProblem::nameTooLong },
        { "track name over 8192",  [this] (auto& b) { put<std::uint64_t> (b, recordField (0, O::nameLength), 8193); }, LoadProblem::nameTooLong },
        { "name past the end",     [this] (auto& b) { put<std::uint64_t> (b, recordField (0, O::namePosition), (std::uint64_t) size() - 3); }, LoadProblem::outOfBounds },
        { "name position huge",    [this] (auto& b) { put<std::uint64_t> (b, recordField (0, O::namePosition), ~0ULL - 2); }, LoadProblem::outOfBounds },
        { "length beyond file",    [this] (auto& b) { put<std::int64_t> (b, recordField (1, O::length), std::int64_t (1) << 40); }, LoadProblem::outOfBounds },
        { "largest length",        [this] (auto& b) { put<std::int64_t> (b, recordField (0, O::length), std::numeric_limits<std::int64_t>::max()); }, LoadProblem::outOfBounds },
        { "negative length",       [this] (auto& b) { put<std::int64_t> (b, recordField (0, O::length), -5); }, LoadProblem::outOfBounds },
        { "region beyond file",    [this] (auto& b) { put<std::int64_t> (b, recordField (0, O::length), size() / 4 + 1); }, LoadProblem::outOfBounds },
        { "sample offset beyond",  [this] (auto& b) { put<std::uint64_t> (b, recordField (1, O::sampleOffset), (std::uint64_t) size() + 1); }, LoadProblem::outOfBounds },
        { "huge metadata count",   [this] (auto& b) { put<std::uint64_t> (b, (juce::int64) plain->getRecord().metadataEnd - 8, 1ULL << 62); }, LoadProblem::badMetadata },
        { "metadata count too big", [this] (auto& b) { put<std::uint64_t> (b, (juce::int64) plain->getRecord().metadataEnd - 8, 2); }, LoadProblem::badMetadata },
        { "huge value length",     [this] (auto& b) { put<std::uint64_t> (b, (juce::int64) plain->getRecord().metadataEnd - 16, 1ULL << 63); }, LoadProblem::badMetadata },
        { "metadata end past file", [this] (auto& b) { put<std::uint64_t> (b, recordField (0, O::metadataEnd), (std::uint64_t) size() + 8); }, LoadProblem::badMetadata },
        { "metadata end at zero",  [this] (auto& b) { put<std::uint64_t> (b, recordField (0, O::metadataEnd), 0); }, LoadProblem::badMetadata },

        // The records against the layout: one damaged byte each, none of them
        // covered by the checksum.
        { "processed flag 188",    [this] (auto& b) { put<std::uint8_t> (b, recordField (0, O::processed), 188); }, LoadProblem::badFlag },
        { "removed flag 2",        [this] (auto& b) { put<std::uint8_t> (b, recordField (1, O::removed), 2); }, LoadProblem::badFlag },
        { "plain flagged processed", [this] (auto& b) { put<std::uint8_t> (b, recordField (0, O::processed), 1); }, LoadProblem::regionsDisagree },
        { "processed flagged plain", [this] (auto& b) { put<std::uint8_t> (b, recordField (1, O::processed), 0); }, LoadProblem::regionsDisagree },
        { "length bit flipped",    [this] (auto& b) { put<std::int64_t> (b, recordField (0, O::length), 16384 ^ 4); }, LoadProblem::regionsDisagree },
        { "last length one short", [this] (auto& b) { put<std::int64_t> (b, recordField (1, O::length), 16399); }, LoadProblem::regionsDisagree },
        { "overlapping regions",   [this] (auto& b) { put<std::uint64_t> (b, recordField (1, O::sampleOffset), 1000); }, LoadProblem::regionsDisagree },
        // A removed track's offsets may be stale (an analysis leaves them), but
        // its region's size still places the others.
        { "removed, flagged processed", [this] (auto& b) { put<std::uint8_t> (b, recordField (0, O::removed), 1);
                                                           put<std::uint8_t> (b, recordField (0, O::processed), 1); }, LoadProblem::regionsDisagree },
        { "overview offset moved", [this] (auto& b) { put<std::uint64_t> (b, recordField (0, O::overviewOffset), 16384 * 4 - 4); }, LoadProblem::regionsDisagree },
        { "rate 32000",            [this] (auto& b) { put<double> (b, recordField (1, O::sampleRate), 32000.0); }, LoadProblem::unsupportedRate },
        { "negative rate",         [this] (auto& b) { put<double> (b, recordField (0, O::sampleRate), -44100.0); }, LoadProblem::unsupportedRate },
        { "rate not a number",     [this] (auto& b) { put<double> (b, recordField (0, O::sampleRate), std::nan ("")); }, LoadProblem::unsupportedRate },
    };

    // Each case damages a fresh copy of valid, saves it over file and reads it through the reader,
    // which must refuse it; when a problem is named, it must be the one reported.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bytes = valid;
        c.damage (bytes);
        save (file, bytes);

        auto reader = openReader (file);
        EXPECT_FALSE (reader->isValid());

        // A cut inside the records can fail in several ways, so for that case only the refusal is
        // checked.
        if (c.expected.has_value())
        {
            EXPECT_EQ ((int) reader->getLoadProblem(), (int) *c.expected);
        }
    }
}

TEST_F (DamagedFileTest, EveryCutAndEveryByteFlipOfTheTrailerIsSurvived)
{
    // The offset past the second region, which is where the trailer begins; only trailer bytes are
    // cut or flipped below.
    const auto trailerStart = GroupStorageLayout::getRegionOffset (std::vector<Track*> { plain.get(), processed.get() }, 1, true);

    // Whatever a cut or a damaged byte makes of the trailer, it is read within
    // the file (AddressSanitizer watches) and what is accepted is complete. A
    // few cuts leave bytes that read as a group without tracks.
    auto expectComplete = [] (const GroupStorageLayout::StoredGroup& loaded, size_t numTracks)
    {
        // A refusal is acceptable; an accepted load must hold exactly one name and one display
        // entry per record.
        if (! loaded.isValid())
            return;

        EXPECT_EQ (loaded.records.size(), numTracks);
        EXPECT_EQ ((size_t) loaded.trackNames.size(), loaded.records.size());
        EXPECT_EQ (loaded.displayOrder.size(), loaded.records.size());
    };

    // Every cut from the trailer's start to one byte short of the file; any cut that is accepted
    // may only read as a group without tracks.
    for (auto cut = trailerStart; cut < size(); ++cut)
    {
        const auto loaded = loadBytes (valid.getData(), cut);

        if (loaded.isValid())
            expectComplete (loaded, 0);
    }

    // Flips go into valid itself and are undone right after each load, so each flip starts from
    // the undamaged bytes.
    auto* bytes = static_cast<std::uint8_t*> (valid.getData());

    for (auto position = trailerStart; position < size(); ++position)
    {
        // A low bit, the top bit and all bits of each byte; a load that survives must still have
        // both tracks.
        for (std::uint8_t flip : { 0x01, 0x80, 0xff })
        {
            bytes[position] ^= flip;
            const auto loaded = loadBytes (bytes, size());
            bytes[position] ^= flip;

            expectComplete (loaded, 2);
        }
    }
}

TEST_F (DamagedFileTest, ARemovedTrackMayKeepOffsetsFromAnEarlierFile)
{
    // As an analysis writes it: the removed track's region is where the
    // layout puts it, its record still points where it stood before.
    using O = TrackRecord::Offsets;
    auto bytes = valid;
    // The removed track's offsets move to 12345 and 500, nowhere near its region, yet the file
    // loads: a removed track's offsets are not held to the layout.
    put<std::uint8_t> (bytes, recordField (0, O::removed), 1);
    put<std::uint64_t> (bytes, recordField (0, O::sampleOffset), 12345);
    put<std::uint64_t> (bytes, recordField (0, O::overviewOffset), 500);
    EXPECT_TRUE (loadBytes (bytes.getData(), size()).isValid());
}

TEST_F (DamagedFileTest, KnobValuesOutsideTheirRangesAreClampedOnLoad)
{
    using O = TrackRecord::Offsets;
    const auto infinity = std::numeric_limits<float>::infinity();

    struct Case { const char* name; size_t field; float stored, loaded; };

    // Fine values clamp to 0..1 and focus values to 0..5, NaN becomes 0 and infinity the top;
    // bypassB is a float that loads as 0 or 1, so 0.5 becomes 1 and NaN 0.
    const Case cases[] = {
        { "fine A of 20",        O::fineA,  20.0f,     1.0f },
        { "fine B negative",     O::fineB,  -0.5f,     0.0f },
        { "fine A not a number", O::fineA,  std::nanf (""), 0.0f },
        { "focus A of 7",        O::focusA, 7.0f,      5.0f },
        { "focus B negative",    O::focusB, -3.0f,     0.0f },
        { "focus B infinite",    O::focusB, infinity,  5.0f },
        { "focus A in range",    O::focusA, 2.75f,     2.75f },
        { "bypass B of 0.5",     O::bypassB, 0.5f,     1.0f },
        { "bypass B not a number", O::bypassB, std::nanf (""), 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bytes = valid;
        // Only the processed track's record changes and the load must succeed, so these knob
        // fields are outside the checksum.
        put (bytes, recordField (1, c.field), c.stored);

        const auto loaded = loadBytes (bytes.getData(), size());
        ASSERT_TRUE (loaded.isValid());
        float value = 0.0f;
        // Reads the field back from the record's byte form at the same offset the case stored it.
        std::memcpy (&value, loaded.records[1].toBytes().data() + c.field, sizeof (float));
        EXPECT_EQ (value, c.loaded);
    }

    // A bypass byte of 188 means bypassed, and is stored as 1 from now on.
    auto bytes = valid;
    // bypassA is a single byte in the record, unlike the float bypassB.
    put<std::uint8_t> (bytes, recordField (0, O::bypassA), 188);
    EXPECT_EQ (loadBytes (bytes.getData(), size()).records[0].bypassA, 1);
}

TEST_F (GroupStorageLayoutTest, NamesUpTo8192BytesAreAccepted)
{
    // 8192 bytes is the longest name accepted, for track names and the group name alike; 8193 is
    // refused.
    for (int nameBytes : { 8192, 8193 })
    {
        SCOPED_TRACE (nameBytes);
        const auto longName = juce::String::repeatedString ("n", nameBytes);

        // The slash replaces the first character, so the path is exactly nameBytes bytes long.
        auto track = makeTrack ("/" + longName.substring (1), 16384, false, 0);
        ASSERT_TRUE (writeGroupFile (file, { track.get() }, "G", { 0 }, false));
        EXPECT_EQ (openReader (file)->isValid(), nameBytes <= 8192);

        // The same limit for the group name, this time with a short track name.
        auto shortTrack = makeTrack ("/t.wav", 16384, false, 0);
        ASSERT_TRUE (writeGroupFile (file, { shortTrack.get() }, longName, { 0 }, false));
        auto reader = openReader (file);
        EXPECT_EQ (reader->isValid(), nameBytes <= 8192);

        if (reader->isValid())
        {
            EXPECT_EQ (reader->getGroupName(), longName);
        }
    }
}

//==============================================================================
TEST_F (GroupStorageLayoutTest, MetadataIsReadOnlyAboveVersion1Point2)
{
    auto track = makeTrack ("/t.wav", 16384, false, 0);
    track->getMetadata().set ("Artist", "x");
    ASSERT_TRUE (writeGroupFile (file, { track.get() }, "G", { 0 }, false));
    const auto written = load (file);

    // The file version is the last four bytes; metadata is read only when it is strictly above
    // 1.2, so the smallest float above 1.2 already reads it, while 1.0 does not.
    for (auto [version, expectMetadata] : { std::pair { 1.2f, false }, { std::nextafter (1.2f, 2.0f), true }, { 1.0f, false }, { 1.5f, true } })
    {
        SCOPED_TRACE (version);
        auto bytes = written;
        // Only the file version changes, so the file stays valid and the names are still read.
        put (bytes, (juce::int64) bytes.getSize() - 4, version);
        save (file, bytes);

        auto reader = openReader (file);
        ASSERT_TRUE (reader->isValid());
        EXPECT_EQ (reader->hasMetadata(), expectMetadata);
        // Keys are looked up ignoring case, so artist finds Artist; without metadata the lookup
        // yields an empty string.
        EXPECT_EQ (reader->getMetadata (0)["artist"], expectMetadata ? "x" : "");
        EXPECT_EQ (reader->getTrackNames()[0], "/t.wav");
    }
}

TEST_F (GroupStorageLayoutTest, OldRecordsLoseSetBButKeepSetA)
{
    // Set A is 3.0, 0.5, bypassed; after the switch, set B is 1.0, 0.25, bypassed.
    auto track = makeTrack ("/t.wav", 16384, false, 0);
    track->setKnobValues (3.0f, 0.5f, true);
    track->toggleABSetup();
    track->setKnobValues (1.0f, 0.25f, true);
    ASSERT_TRUE (writeGroupFile (file, { track.get() }, "G", { 0 }, false));

    // A record version of 1.0 loads set B and the selector as zeros; 1.2 keeps them.
    for (auto [recordVersion, expectSetB] : { std::pair { 1.0f, false }, { 1.2f, true } })
    {
        SCOPED_TRACE (recordVersion);
        auto bytes = load (file);
        // The record version is inside the checksum, so the checksum is rewritten to match;
        // otherwise the file would be refused with checksumMismatch.
        put (bytes, recordStart (bytes, 1, 0) + (juce::int64) TrackRecord::Offsets::recordVersion, recordVersion);
        updateChecksum (bytes, 1);
        const auto copy = temp.getChildFile ("old.vrk");
        save (copy, bytes);

        auto reader = openReader (copy);
        ASSERT_TRUE (reader->isValid());
        const auto& record = reader->getRecords()[0];
        EXPECT_EQ (record.focusA, 3.0f);
        EXPECT_EQ (record.fineA, 0.5f);
        EXPECT_EQ (record.bypassA, 1);
        EXPECT_EQ (record.focusB, expectSetB ? 1.0f : 0.0f);
        EXPECT_EQ (record.fineB, expectSetB ? 0.25f : 0.0f);
        EXPECT_EQ (record.bypassB, expectSetB ? 1.0f : 0.0f);
        EXPECT_EQ (record.abSelector, expectSetB ? 1.0f : 0.0f);

        // Loaded as a track, the record is upgraded.
        Track loaded (reader->getTrackNames()[0], record, reader->getMetadata (0));
        EXPECT_EQ (loaded.getRecord().recordVersion, 1.5f);
    }
}

//==============================================================================
TEST_F (GroupStorageLayoutTest, FailedWritesReportFailure)
{
    auto plain = makeTrack ("/p.wav", 16384, false, 0);
    auto processed = makeTrack ("/q.wav", 16384, true, 1);
    const std::vector<Track*> tracks { plain.get(), processed.get() };
    const std::vector<int> order { 0, 1 };

    // /dev/full can be opened but fails every write; the other path's folder does not exist.
    const juce::File full ("/dev/full");
    const auto unreachable = temp.getChildFile ("no such folder").getChildFile ("g.vrk");

    for (const auto& target : { full, unreachable })
    {
        SCOPED_TRACE (target.getFullPathName());

        for (auto* track : tracks)
        {
            // Every write call must return false for both targets, not just the trailer write.
            EXPECT_FALSE (GroupStorageLayout::writeTrackSamples (target, *track, 0, 0, track->getLength()));
            EXPECT_FALSE (GroupStorageLayout::writeTrackOverviews (target, *track, 100));
        }

        EXPECT_FALSE (GroupStorageLayout::writeStorageTrailer (target, tracks, "G", order, false));
    }

    // The failed writes did not create the missing folder or the file.
    EXPECT_FALSE (unreachable.exists());

    // A disk that fills up in the middle: the short write is seen.
    ASSERT_TRUE (writeGroupFile (file, tracks, "G", order, false));
    const auto regionEnd = GroupStorageLayout::getRegionOffset (tracks, 1, true);
    {
        // With the file size capped 20 bytes past the regions, only part of the trailer fits, and
        // the call must see the short write.
        FileSizeLimit limit (regionEnd + 20);
        EXPECT_FALSE (GroupStorageLayout::writeStorageTrailer (file, tracks, "G", order, false));
    }
    {
        // A 1000-byte cap is far below the 65536 bytes of the plain track's samples.
        FileSizeLimit limit (1000);
        EXPECT_FALSE (GroupStorageLayout::writeTrackSamples (temp.getChildFile ("small.vrk"), *plain, 0, 0, plain->getLength()));
    }
    // Deleted so the checks below can see that nothing was written.
    file.deleteFile();

    // Ranges outside the track or its buffers write nothing.
    EXPECT_FALSE (GroupStorageLayout::writeTrackSamples (file, *plain, 0, 16000, 385));
    EXPECT_FALSE (GroupStorageLayout::writeTrackSamples (file, *plain, 0, -1, 10));
    EXPECT_FALSE (GroupStorageLayout::writeTrackSamples (file, *plain, -4, 0, 10));
    processed->freeLayerBuffers();
    EXPECT_FALSE (GroupStorageLayout::writeTrackSamples (file, *processed, 0, 0, 10));
    EXPECT_FALSE (file.exists());

    // A piece in the middle of a region lands at its place.
    ASSERT_TRUE (GroupStorageLayout::writeTrackSamples (file, *plain, 1000, 100, 10));
    EXPECT_EQ (file.getSize(), 1000 + 110 * 4);
    EXPECT_EQ (get<float> (load (file), 1000 + 4 * 105), sampleValue (0, unprocessedChannel, 105));
}
}
