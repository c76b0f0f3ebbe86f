/*
 * Tests TrackExporter by storing tracks in a group storage file with writeGroupFile, exporting
 * them into a temporary folder through writeTrack, and comparing what was written with a render
 * made in memory through renderTrackBlock. Exported files are read back by content through an
 * AudioFormatManager. The fixture's exportTrack wraps writeTrack in a JobControl whose progress
 * callback turns each progress fraction into a block size, appended to blocks. Unless told not to,
 * it then calls placeWrittenFiles. The tests check outcomes, getCreatedFiles and getProblems for
 * format choice, stopping, refused targets, name clashes, leftover temporaries and write failures.
 */
#include "engine/export/ExportFileNaming.h"
#include "engine/export/TrackExporter.h"
#include "engine/playback/RenderLaw.h"
#include "support/FileSizeLimit.h"
#include "support/StorageTestFiles.h"
#include "support/TemporaryFolder.h"
#include "support/TestAudioFiles.h"

#include <gtest/gtest.h>

namespace
{
using namespace StorageTestFiles;
using Outcome = TrackExporter::Outcome;

// One block of export is one storage piece, so renderInMemory and the expected progress steps both
// advance by this many samples.
constexpr int blockSize = GroupStorageLayout::samplesPerPiece;
}

// Lets gtest print an Outcome by name in failure messages. It indexes the array by the enum's
// integer value, so the names are right only while the enum keeps this order.
void PrintTo (TrackExporter::Outcome outcome, std::ostream* os)
{
    const char* names[] = { "written", "unchanged", "stopped", "skipped", "failed" };
    *os << names[(int) outcome];
}

namespace
{

/** What renderTrackBlock makes of a track held in memory, block by block as the export goes. */
std::vector<float> renderInMemory (Track& track, KnobValues knobs, bool bypass)
{
    // One single-channel buffer per channel index 0 to 6, each sized to a block and refilled for
    // every block.
    std::array<juce::AudioBuffer<float>, 7> sources;
    juce::AudioBuffer<float> scratch (1, blockSize), output (1, blockSize);
    std::vector<float> result;

    for (auto& source : sources)
        source.setSize (1, blockSize);

    // The last block may be short: a track of blockSize + 5000 samples gives one full block, then
    // one of 5000.
    for (juce::int64 start = 0; start < track.getLength(); start += blockSize)
    {
        const auto n = (int) juce::jmin<juce::int64> (blockSize, track.getLength() - start);

        for (int c = 0; c < 7; ++c)
        {
            // The unprocessedChannel slot always gets the raw samples. The other slots get layer c
            // only for a processed track, and are otherwise cleared, so an unprocessed track
            // renders from its raw samples alone.
            const float* data = c == unprocessedChannel ? track.getSamples()
                                                        : (track.isProcessed() ? track.getLayer (c) : nullptr);
            if (data != nullptr)
                sources[(size_t) c].copyFrom (0, 0, data + start, n);
            else
                sources[(size_t) c].clear();
        }

        // Cleared before each call, so no samples from the previous block remain whatever
        // renderTrackBlock does with existing content.
        output.clear();
        renderTrackBlock (output, { &sources[0], &sources[1], &sources[2], &sources[3], &sources[4], &sources[5], &sources[6] },
                          scratch, 0, n, knobs.focus, knobs.fine, bypass);
        // Only the first n samples are appended, so the result is exactly as long as the track.
        result.insert (result.end(), output.getReadPointer (0), output.getReadPointer (0) + n);
    }

    return result;
}

// What a reader reports about an exported file. It stays default (empty format name, zeros) when
// the file cannot be opened, so the checks fail instead of dereferencing a null reader.
struct ReadBack
{
    juce::String formatName;
    double sampleRate = 0;
    int bitsPerSample = 0, numChannels = 0;
    juce::int64 length = 0;
    juce::StringPairArray metadata;
};

/** Opens by content, as the program does: a ".caf" export holds WAV. */
std::unique_ptr<juce::AudioFormatReader> openExport (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // createReaderFor chooses the format from the stream's content, not the file's extension, and
    // yields null when no registered format recognises it.
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file.createInputStream()));
}

ReadBack readBack (const juce::File& file)
{
    auto reader = openExport (file);

    if (reader == nullptr)
        return {};

    return { reader->getFormatName(), reader->sampleRate, (int) reader->bitsPerSample, (int) reader->numChannels,
             reader->lengthInSamples, reader->metadataValues };
}

std::vector<float> readSamples (const juce::File& file)
{
    auto reader = openExport (file);

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
    // Reads only the reader's first channel into channel 0; every export checked here is mono.
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

struct TrackExporterTest : testing::Test
{
    /** Writes the tracks into the storage file. */
    void store (const std::vector<Track*>& tracks)
    {
        // An identity order 0..n-1, so the index a test passes to writeTrack is the track's
        // position in the vector given to store.
        std::vector<int> order;

        for (int i = 0; i < (int) tracks.size(); ++i)
            order.push_back (i);

        // ASSERT_TRUE in a void helper only leaves the helper, so a failed store still lets the
        // test continue.
        ASSERT_TRUE (writeGroupFile (storage, tracks, "G", order, true));
    }

    /** Exports a track, noting the size of every written block (from the
        share of the track written after it), and puts a written track in
        its export file's place unless told not to. */
    Outcome exportTrack (TrackExporter& exporter, int index, Track& track, bool bypass,
                         std::function<bool()> shouldStop = nullptr, bool place = true)
    {
        // Samples reported so far, carried between callback calls by reference.
        juce::int64 written = 0;
        const auto length = track.getLength();
        const JobControl control { [this, &written, length] (double progress)
                                   {
                                       // Progress times length, rounded, gives the samples written
                                       // so far. For a track of blockSize + 5000 the calls see
                                       // blockSize and then blockSize + 5000, pushing blockSize
                                       // and 5000. blocks is never reset, so successive exports in
                                       // one test append in order.
                                       const auto now = (juce::int64) std::llround (progress * (double) length);
                                       blocks.push_back ((int) (now - written));
                                       written = now;
                                   },
                                   shouldStop };

        // The target comes from getExportFile, which appends "_Processed" to the source's stem for
        // a processed track and keeps the extension, as the expected names in these tests show.
        const auto outcome = exporter.writeTrack (index, track, getExportFile (exports.getFullPathName(), track), bypass, control);

        // Only a written track has a file waiting to be placed; the other outcomes leave nothing
        // to place.
        if (outcome == Outcome::written && place)
        {
            EXPECT_TRUE (exporter.placeWrittenFiles());
        }

        return outcome;
    }

    /** Every name in the export folder, hidden ones too. */
    juce::StringArray filesInExports() const
    {
        juce::StringArray names;

        // Not recursive. Directories are listed too, so a folder standing at a target shows up.
        // Hidden files are not excluded, so dot-named temporaries are listed as well.
        for (const auto& entry : juce::RangedDirectoryIterator (exports, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        // Case-sensitive sort gives a fixed order for comparing with expected lists; dot-named
        // files sort first.
        names.sort (false);
        return names;
    }

    // A fresh folder for each test holds the storage file and the export folder.
    TemporaryFolder temp;
    juce::File storage = temp.getChildFile ("group.vrk");
    juce::File exports = temp.getChildFile ("exports");
    std::vector<int> blocks;

    // The export folder must exist before any export, since writeTrack into a missing folder
    // fails.
    void SetUp() override   { exports.createDirectory(); }
};

//==============================================================================
TEST_F (TrackExporterTest, RoundTripEqualsTheRenderAtTheSelectedKnobSet)
{
    // Longer than one block, so the second block must come from the right place.
    auto processed = makeTrack ("/takes/Snare Top.wav", blockSize + 5000, true, 1, 48000.0);
    // Set A is zeroed and set B is selected with other values, so a render at the wrong set would
    // not match.
    auto& record = processed->getRecord();
    record.bitsPerSample = 32;   // float WAV: the samples come back exactly
    record.focusA = 0.0f; record.fineA = 0.0f;
    // Any non-zero selector picks set B.
    record.abSelector = 1.0f;
    record.focusB = 2.25f; record.fineB = 0.5f; record.bypassB = 1.0f;   // set B's bypass plays no part
    processed->getMetadata().set (juce::WavAudioFormat::bwavDescription, "snare top, take 2");
    processed->getMetadata().set (juce::WavAudioFormat::bwavOriginator, "Tarvolin tests");

    auto plain = makeTrack ("/takes/Room.wav", 30000, false, 2, 96000.0);
    plain->getRecord().bitsPerSample = 32;
    // plain becomes index 0 and processed index 1, which is why processed is exported with index
    // 1.
    store ({ plain.get(), processed.get() });

    // No source files are passed in to be protected.
    TrackExporter exporter (storage, {});
    ASSERT_TRUE (exporter.canRead());

    ASSERT_EQ (exportTrack (exporter, 1, *processed, false), Outcome::written);
    ASSERT_EQ (exportTrack (exporter, 0, *plain, true), Outcome::written);
    // The processed track is written as a full block and then its remaining 5000 samples. The
    // plain track's 30000 samples come as a single block.
    EXPECT_EQ (blocks, (std::vector<int> { blockSize, 5000, 30000 }));

    const auto processedFile = exports.getChildFile ("Snare Top_Processed.wav");
    const auto plainFile = exports.getChildFile ("Room.wav");
    // Created files are listed in the order they were exported.
    EXPECT_EQ (exporter.getCreatedFiles(), (juce::Array<juce::File> { processedFile, plainFile }));
    EXPECT_TRUE (exporter.getProblems().isEmpty());

    const auto info = readBack (processedFile);
    EXPECT_EQ (info.formatName, "WAV file");
    EXPECT_EQ (info.sampleRate, 48000.0);
    EXPECT_EQ (info.bitsPerSample, 32);
    EXPECT_EQ (info.numChannels, 1);
    EXPECT_EQ (info.length, blockSize + 5000);
    EXPECT_EQ (info.metadata[juce::WavAudioFormat::bwavDescription], "snare top, take 2");
    EXPECT_EQ (info.metadata[juce::WavAudioFormat::bwavOriginator], "Tarvolin tests");

    // The render uses set B's focus and fine. Bypass comes from the writeTrack argument (false),
    // not from the stored bypassB of 1.
    const KnobValues setB { 2.25f, 0.5f, false };
    const auto expected = renderInMemory (*processed, setB, false);
    const auto written = readSamples (processedFile);
    ASSERT_EQ (written.size(), expected.size());
    // Exact equality holds because the export is 32-bit float.
    EXPECT_TRUE (written == expected);

    // And it is no plain copy of the unprocessed track.
    EXPECT_NE (written, renderInMemory (*processed, setB, true));

    // An unprocessed track is a plain copy, at its own rate.
    EXPECT_EQ (readBack (plainFile).sampleRate, 96000.0);
    // With default knobs and bypass on, the reference render is the raw samples, so the plain
    // export must match them sample for sample.
    EXPECT_TRUE (readSamples (plainFile) == renderInMemory (*plain, {}, true));
}

TEST_F (TrackExporterTest, FormatFollowsTheSourceExtension)
{
    // source is the track's path, bits its stored depth, exportName the expected file name, format
    // the name the reader reports, and writtenBits the depth it reports.
    struct Case { const char* source; int bits; const char* exportName; const char* format; int writtenBits; };
    // The extension and its case carry over to the export name. A .caf export is WAV inside, and a
    // 32-bit AIFF request comes out at 24 bits.
    const Case cases[] = {
        { "/t/take.wav",  24, "take_Processed.wav",  "WAV file",  24 },
        { "/t/take.WAV",  16, "take_Processed.WAV",  "WAV file",  16 },
        { "/t/take.caf",  24, "take_Processed.caf",  "WAV file",  24 },
        { "/t/take.AIF",  16, "take_Processed.AIF",  "AIFF file", 16 },
        { "/t/take.aiff", 24, "take_Processed.aiff", "AIFF file", 24 },
        { "/t/take.aif",  32, "take_Processed.aif",  "AIFF file", 24 },   // AIFF has no 32-bit samples
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.source);
        auto track = makeTrack (c.source, 20000, true, 0);   // tag 0 renders inside (-1, 1)
        track->getRecord().bitsPerSample = (std::uint32_t) c.bits;
        track->getRecord().focusA = 1.5f;
        track->getRecord().fineA = 0.25f;
        // Only a lowercase ".aiff" source carries this metadata, which checks that it survives
        // into an AIFF export.
        if (juce::String (c.source).endsWithIgnoreCase ("aiff"))
            track->getMetadata().set ("MidiUnityNote", "38");
        store ({ track.get() });

        // A new exporter for each case, reading the storage file that store just rewrote with this
        // single track.
        TrackExporter exporter (storage, {});
        ASSERT_EQ (exportTrack (exporter, 0, *track, false), Outcome::written);

        const auto file = exports.getChildFile (c.exportName);
        const auto info = readBack (file);
        EXPECT_EQ (info.formatName, c.format);
        EXPECT_EQ (info.bitsPerSample, c.writtenBits);
        EXPECT_EQ (info.length, 20000);
        if (juce::String (c.source).endsWithIgnoreCase ("aiff"))
        {
            EXPECT_EQ (info.metadata["MidiUnityNote"], "38");
        }

        const auto expected = renderInMemory (*track, { 1.5f, 0.25f, false }, false);
        const auto written = readSamples (file);
        ASSERT_EQ (written.size(), expected.size());
        // One quantisation step at the written depth: 16 bits gives 1/32768 and 24 bits gives
        // 1/8388608.
        const auto tolerance = 1.0f / (float) (1 << (c.writtenBits - 1));

        // Every 97th sample is checked to keep the loop short.
        for (size_t i = 0; i < written.size(); i += 97)
            ASSERT_NEAR (written[i], expected[i], tolerance) << "sample " << i;
    }
}

TEST_F (TrackExporterTest, AStopWritesAtMostOneBlockAndLeavesTheEarlierExport)
{
    // Two full blocks plus 10 samples, so an export needs three blocks and a stop after the first
    // leaves most of it unwritten.
    auto longTrack = makeTrack ("/takes/Kick.wav", 2 * blockSize + 10, false, 4);
    auto other = makeTrack ("/takes/Tom.wav", 20000, false, 5);
    store ({ longTrack.get(), other.get() });

    // Earlier exports of both tracks.
    const auto earlierKick = exports.getChildFile ("Kick.wav");
    const auto earlierTom = exports.getChildFile ("Tom.wav");
    // Earlier exports in plain text, so any replacement would show in their contents.
    earlierKick.replaceWithText ("an earlier export of the kick");
    earlierTom.replaceWithText ("an earlier export of the tom");

    {
        TrackExporter exporter (storage, {});
        // The tom is written but not placed, so its file waits beside Tom.wav.
        EXPECT_EQ (exportTrack (exporter, 1, *other, true, nullptr, false), Outcome::written);
        // shouldStop always answers true, so the export stops after one block.
        EXPECT_EQ (exportTrack (exporter, 0, *longTrack, true, [] { return true; }), Outcome::stopped);
        // The tom reports all 20000 samples as one block; the kick reports a single full block
        // before stopping.
        EXPECT_EQ (blocks, (std::vector<int> { 20000, blockSize }));

        // Until the run places them, written tracks wait beside their targets.
        EXPECT_EQ (filesInExports().size(), 3);
        // Discarding removes the tom's waiting file and counts it; nothing was placed, so no file
        // is recorded as created.
        EXPECT_EQ (exporter.discardWrittenFiles(), 1);
        EXPECT_TRUE (exporter.getCreatedFiles().isEmpty());
    }

    EXPECT_EQ (earlierKick.loadFileAsString(), "an earlier export of the kick");
    EXPECT_EQ (earlierTom.loadFileAsString(), "an earlier export of the tom");
    EXPECT_EQ (filesInExports(), juce::StringArray ({ "Kick.wav", "Tom.wav" })) << "no partial file left";

    // An exporter that goes without placing its tracks leaves nothing either.
    {
        TrackExporter exporter (storage, {});
        // This exporter is destroyed without placing or discarding, and its waiting file is gone
        // afterwards as well.
        EXPECT_EQ (exportTrack (exporter, 1, *other, true, nullptr, false), Outcome::written);
    }

    EXPECT_EQ (filesInExports(), juce::StringArray ({ "Kick.wav", "Tom.wav" }));
}

TEST_F (TrackExporterTest, ASourceFileIsNeverReplaced)
{
    // Real source files on disk, whose bytes are kept for comparison after the refused exports.
    const auto takes = temp.getChildFile ("takes");
    takes.createDirectory();
    const auto kickSource = takes.getChildFile ("Kick.wav");
    const auto oddSource = takes.getChildFile ("Snare_Processed.wav");   // a source named like an export
    ASSERT_TRUE (TestAudioFiles::write (kickSource, { 1, 44100.0, 24, 20000 }));
    ASSERT_TRUE (TestAudioFiles::write (oddSource, { 1, 44100.0, 16, 20000 }));
    const auto kickBytes = load (kickSource);
    const auto oddBytes = load (oddSource);

    // The kick is unprocessed and its path is the real source, so its export in the takes folder
    // is the source itself.
    auto kick = makeTrack (kickSource.getFullPathName(), 20000, false, 6);
    // A processed snare exports as "Snare_Processed.wav", which in the takes folder is oddSource.
    auto snare = makeTrack ("/elsewhere/Snare.wav", 20000, true, 7);
    store ({ kick.get(), snare.get() });

    // The folder that holds the sources, by its own path and through a link.
    const auto link = temp.getChildFile ("link");
    // Creates link pointing at the takes folder, so a target reached through the link must still
    // be recognised as a source file.
    ASSERT_TRUE (takes.createSymbolicLink (link, true));

    for (auto& folder : { takes, link })
    {
        SCOPED_TRACE (folder.getFullPathName());
        // The sources are handed to the exporter as files not to be replaced.
        TrackExporter exporter (storage, { kickSource, oddSource });
        const auto folderPath = folder.getFullPathName();

        // An unprocessed track's export there is its own source: left as it is, no complaint.
        EXPECT_EQ (exporter.writeTrack (0, *kick, getExportFile (folderPath, *kick), true),
                   Outcome::unchanged);

        // Rendered, it would replace its source: refused.
        EXPECT_EQ (exporter.writeTrack (0, *kick, getExportFile (folderPath, *kick), false),
                   Outcome::skipped);

        // Another track's source is refused.
        EXPECT_EQ (exporter.writeTrack (1, *snare, getExportFile (folderPath, *snare), false),
                   Outcome::skipped);

        EXPECT_EQ (load (kickSource), kickBytes);
        EXPECT_EQ (load (oddSource), oddBytes);
        EXPECT_TRUE (exporter.getCreatedFiles().isEmpty());
        // The two skips each add a problem; the unchanged result adds none. Index 1 is the snare's
        // refusal.
        ASSERT_EQ (exporter.getProblems().size(), 2);
        EXPECT_TRUE (exporter.getProblems()[1].contains ("source file"));
    }

    // Nor the storage file the export reads from, whatever a track is called.
    auto named = makeTrack (storage.getFullPathName(), 20000, true, 7);
    TrackExporter exporter (storage, {});
    // Written to a separate file next to the storage file and never placed.
    EXPECT_EQ (exporter.writeTrack (0, *named, getExportFile (temp.getFolder().getFullPathName(), *named), false),
               Outcome::written);   // "group_Processed.vrk"
    // Unprocessed, its export name would be the storage file's own name.
    named->getRecord().processed = 0;
    // Refused even though no source list was given, because the target is the file the exporter
    // reads from.
    EXPECT_EQ (exporter.writeTrack (0, *named, temp.getChildFile ("group.vrk"), false),
               Outcome::skipped);
    // The storage file is still intact and readable.
    EXPECT_TRUE (TrackExporter (storage, {}).canRead());
}

TEST_F (TrackExporterTest, TwoTracksOfOneNameDoNotOverwriteEachOther)
{
    // Both takes map to the same export name "Kick_Processed.wav".
    auto first = makeTrack ("/take 1/Kick.wav", 20000, true, 1);
    auto second = makeTrack ("/take 2/Kick.wav", 20000, true, 2);
    // 32-bit float, so the readback can be compared exactly.
    first->getRecord().bitsPerSample = second->getRecord().bitsPerSample = 32;
    store ({ first.get(), second.get() });

    TrackExporter exporter (storage, {});
    EXPECT_EQ (exportTrack (exporter, 0, *first, false), Outcome::written);
    // The second track's target was already written by this exporter in this run, so it is skipped
    // with one problem.
    EXPECT_EQ (exportTrack (exporter, 1, *second, false), Outcome::skipped);

    EXPECT_TRUE (readSamples (exports.getChildFile ("Kick_Processed.wav"))
                 == renderInMemory (*first, {}, false));
    EXPECT_EQ (exporter.getProblems().size(), 1);
}

TEST_F (TrackExporterTest, AnEarlierExportIsReplacedOnlyWhenTheNewOneIsPlaced)
{
    auto track = makeTrack ("/takes/Kick.wav", 20000, true, 1);
    store ({ track.get() });
    const auto target = exports.getChildFile ("Kick_Processed.wav");
    // A long earlier export, so a partly replaced file would differ from it.
    const auto earlier = juce::String::repeatedString ("old export ", 100000);
    target.replaceWithText (earlier);

    // A dead temporary of an earlier run goes; a live one, locked by its writer, stays.
    const auto dead = exports.getChildFile (".Kick_Processed.wav.tarvolin-abcdefgh.tmp");
    const auto live = exports.getChildFile (".Kick_Processed.wav.tarvolin-livelive.tmp");
    const auto unrelated = exports.getChildFile (".Kick_Processed.wav.tarvolin-notours.txt");
    dead.replaceWithText ("left by a run that was killed");
    unrelated.replaceWithText ("not named by the program");
    AdvisoryFileLock::Result result;
    // This test holds a lock on live, marking it as in use by a running writer; createNew creates
    // the file.
    const auto liveLock = AdvisoryFileLock::acquire (live, result, AdvisoryFileLock::Creation::createNew);
    ASSERT_NE (liveLock, nullptr);

    TrackExporter exporter (storage, {});
    EXPECT_EQ (exportTrack (exporter, 0, *track, false, nullptr, false), Outcome::written);
    // Writing goes to a temporary, so the target keeps its earlier content until
    // placeWrittenFiles.
    EXPECT_EQ (target.loadFileAsString(), earlier) << "not replaced before it is placed";
    // The unlocked temporary is removed during the export; the locked one and the unrelated file
    // stay.
    EXPECT_FALSE (dead.exists());
    EXPECT_TRUE (live.exists());
    EXPECT_TRUE (unrelated.exists());

    EXPECT_TRUE (exporter.placeWrittenFiles());
    EXPECT_EQ (readBack (target).length, 20000);
    EXPECT_EQ (exporter.getCreatedFiles(), juce::Array<juce::File> { target });
    // The new export replaces the target, and the exporter's own temporary is gone.
    EXPECT_EQ (filesInExports(), juce::StringArray ({ ".Kick_Processed.wav.tarvolin-livelive.tmp",
                                                      ".Kick_Processed.wav.tarvolin-notours.txt",
                                                      "Kick_Processed.wav" }));
}

TEST_F (TrackExporterTest, AFolderAtTheExportFileIsNotReplaced)
{
    auto track = makeTrack ("/takes/Kick.wav", 20000, true, 1);
    store ({ track.get() });
    const auto target = exports.getChildFile ("Kick_Processed.wav");
    // A directory stands where the export file would go.
    ASSERT_TRUE (target.createDirectory());

    TrackExporter exporter (storage, {});
    // Skipped rather than failed, and the folder is left in place.
    EXPECT_EQ (exportTrack (exporter, 0, *track, false), Outcome::skipped);
    EXPECT_TRUE (target.isDirectory());
    ASSERT_EQ (exporter.getProblems().size(), 1);
    EXPECT_TRUE (exporter.getProblems()[0].contains ("a folder of that name stands there"));
    EXPECT_EQ (filesInExports(), juce::StringArray ({ "Kick_Processed.wav" }));
}

TEST_F (TrackExporterTest, FailuresAreReportedAndLeaveNoPartialFile)
{
    auto track = makeTrack ("/takes/Snare.wav", blockSize + 100, true, 1);
    auto odd = makeTrack ("/takes/Odd.wav", 20000, true, 2);
    // 12 bits is a depth with no writer, so the export is refused before any file is touched.
    odd->getRecord().bitsPerSample = 12;
    store ({ track.get(), odd.get() });
    const auto target = exports.getChildFile ("Snare_Processed.wav");

    {
        SCOPED_TRACE ("no record for the track in the storage file");
        TrackExporter exporter (storage, {});
        // Index 7 has no record in a storage file holding two tracks.
        EXPECT_EQ (exporter.writeTrack (7, *track, target, false), Outcome::failed);
        EXPECT_FALSE (target.exists());
        EXPECT_TRUE (exporter.getCreatedFiles().isEmpty());
        EXPECT_EQ (exporter.getProblems().size(), 1);
    }
    {
        SCOPED_TRACE ("a bit depth no writer offers");
        const auto earlier = exports.getChildFile ("Odd_Processed.wav");
        earlier.replaceWithText ("an earlier export");
        TrackExporter exporter (storage, {});
        EXPECT_EQ (exportTrack (exporter, 1, *odd, false), Outcome::skipped);
        EXPECT_EQ (earlier.loadFileAsString(), "an earlier export");   // not deleted for nothing
        EXPECT_TRUE (exporter.getCreatedFiles().isEmpty());
        EXPECT_EQ (exporter.getProblems().size(), 1);
    }
    {
        SCOPED_TRACE ("an output that cannot be created");
        TrackExporter exporter (storage, {});
        // The target's parent folder does not exist, so the output cannot be created.
        const auto missingFolder = temp.getChildFile ("missing").getChildFile ("Snare_Processed.wav");
        EXPECT_EQ (exporter.writeTrack (0, *track, missingFolder, false), Outcome::failed);
        EXPECT_EQ (exporter.getProblems().size(), 1);
    }
    {
        SCOPED_TRACE ("a missing storage file");
        // A storage file that does not exist cannot be read, and every export from it fails.
        TrackExporter exporter (temp.getChildFile ("gone.vrk"), {});
        EXPECT_FALSE (exporter.canRead());
        EXPECT_EQ (exportTrack (exporter, 0, *track, false), Outcome::failed);
        EXPECT_FALSE (target.exists());
    }
    {
        SCOPED_TRACE ("a disk that fills up in the first block");
        TrackExporter exporter (storage, {});
        FileSizeLimit limit (1 << 20);
        EXPECT_EQ (exportTrack (exporter, 0, *track, false), Outcome::failed);
        EXPECT_FALSE (target.exists());
        EXPECT_TRUE (exporter.getCreatedFiles().isEmpty());
        ASSERT_EQ (exporter.getProblems().size(), 1);
        EXPECT_TRUE (exporter.getProblems()[0].contains ("the disk is full")) << exporter.getProblems()[0];
    }
    {
        SCOPED_TRACE ("a disk that fills up with the last bytes, over an earlier export");
        target.replaceWithText ("an earlier export");
        TrackExporter exporter (storage, {});
        // Room for every sample but not for the last buffered bytes.
        FileSizeLimit limit ((juce::int64) (blockSize + 100) * 3 + 20);
        EXPECT_EQ (exportTrack (exporter, 0, *track, false), Outcome::failed);
        // The failure happens before placement, so the earlier export keeps its text.
        EXPECT_EQ (target.loadFileAsString(), "an earlier export");
        EXPECT_TRUE (exporter.getProblems()[0].contains ("An earlier export of that name is unchanged"));
    }

    // Only the earlier exports remain, and no temporary is left by any failed case.
    EXPECT_EQ (filesInExports(), juce::StringArray ({ "Odd_Processed.wav", "Snare_Processed.wav" }))
        << "no partial file left";
}
}
