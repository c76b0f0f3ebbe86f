// The two export jobs over a real group: what they write, what they count as
// existing, and what a stop leaves.
#include "engine/export/TrackExporter.h"
#include "engine/files/TarvolinProblemReport.h"
#include "engine/model/Group.h"
#include "engine/playback/RenderLaw.h"
#include "support/FileSizeLimit.h"
#include "support/StorageTestFiles.h"
#include "support/TemporaryFolder.h"
#include "support/TestAudioFiles.h"
#include "workspace/ExportGroupThread.h"
#include "workspace/ExportTrackThread.h"

#include <gtest/gtest.h>

namespace juce
{
    // Lets gtest print a StringArray in failure messages, as its names joined by commas inside
    // braces.
    void PrintTo (const StringArray& names, std::ostream* os)   { *os << "{ " << names.joinIntoString (", ") << " }"; }
}

namespace
{
using namespace StorageTestFiles;

// The size of one storage piece. The stop test makes a track ten samples longer than this.
constexpr int blockSize = GroupStorageLayout::samplesPerPiece;

/** Asks every job to stop from the start. */
const JobControl stopAtOnce { nullptr, [] { return true; } };

/** What renderTrackBlock makes of a track held in memory (one block is enough here). */
std::vector<float> renderInMemory (Track& track, float focus, float fine, bool bypass)
{
    // Builds the seven sources that renderTrackBlock takes. Channel unprocessedChannel always
    // holds the track's own samples. The other channels hold its layers when it is processed and
    // silence otherwise. The whole track is rendered as one block, so its length must fit in an
    // int.
    const auto n = (int) track.getLength();
    std::array<juce::AudioBuffer<float>, 7> sources;
    juce::AudioBuffer<float> scratch (1, n), output (1, n);

    for (int c = 0; c < 7; ++c)
    {
        auto& source = sources[(size_t) c];
        source.setSize (1, n);
        const float* data = c == unprocessedChannel ? track.getSamples()
                                                    : (track.isProcessed() ? track.getLayer (c) : nullptr);
        if (data != nullptr)
            source.copyFrom (0, 0, data, n);
        else
            source.clear();
    }

    output.clear();
    renderTrackBlock (output, { &sources[0], &sources[1], &sources[2], &sources[3], &sources[4], &sources[5], &sources[6] },
                      scratch, 0, n, focus, fine, bypass);
    // Returns the result as a vector so it compares element by element with Export::samples.
    return { output.getReadPointer (0), output.getReadPointer (0) + n };
}

/** Reads an export back by content. */
struct Export
{
    // Reads only the left channel with the basic formats. An unreadable file leaves sampleRate 0
    // and samples empty, so any comparison against it fails.
    explicit Export (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file.createInputStream()));

        if (reader == nullptr)
            return;

        sampleRate = reader->sampleRate;
        juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
        samples.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    }

    double sampleRate = 0;
    std::vector<float> samples;
};

struct ExportJobsTest : testing::Test
{
    // The problem report is cleared before and after each test, so the problems a job reports come
    // from that test alone.
    void SetUp() override
    {
        TarvolinProblemReport::clear();
        exports.createDirectory();
    }

    void TearDown() override    { TarvolinProblemReport::clear(); }

    /** A track of the group, float samples so that exports compare exactly. */
    std::unique_ptr<Track> makeExportTrack (const juce::String& path, juce::int64 length, bool processed, int tag,
                                            int numSourceChannels = 1, int sourceChannel = 1, double rate = 44100.0)
    {
        // Source channels are counted from 1. The two OH tracks below take channels 1 and 2 of 2
        // and export as OH_L and OH_R.
        auto track = makeTrack (path, length, processed, tag, rate);
        auto& record = track->getRecord();
        record.bitsPerSample = 32;
        record.numSourceChannels = (std::uint32_t) numSourceChannels;
        record.sourceChannel = (std::uint32_t) sourceChannel;
        return track;
    }

    Group& makeGroup (std::vector<std::unique_ptr<Track>> tracks)
    {
        // An empty file name makes the group work on a file in the temporary folder. Every track
        // is inserted as Other.
        group = std::make_unique<Group> ("", readAheadThread, nullptr, nullptr, temp.getFolder());

        for (auto& track : tracks)
            group->insertTrack (std::move (track), DrumType::other, 1);

        return *group;
    }

    /** Writes every track and the trailer into the group's storage file. */
    void store()
    {
        // Track i is written to storage slot i, samples and then overviews. The trailer is written
        // after all tracks.
        for (int i = 0; i < group->getNumTracks(); ++i)
        {
            ASSERT_TRUE (group->writeTrackSamples (group->getStoragePath(), i, i, 0, group->getTrack (i)->getLength()));
            ASSERT_TRUE (group->writeTrackOverviews (group->getStoragePath(), i, i));
        }

        ASSERT_TRUE (group->writeStorageTrailer (group->getStoragePath()));
    }

    juce::String folder() const     { return exports.getFullPathName(); }

    juce::StringArray filesInExports() const
    {
        juce::StringArray names;

        // Hidden ones too: the exports are written under hidden temporary names.
        for (auto& file : exports.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (file.getFileName());

        // Sorted so that the comparison does not depend on the directory listing order.
        names.sort (false);
        return names;
    }

    // Members are destroyed in reverse order, so the group goes before the read-ahead thread and
    // the temporary folder it uses. exports is initialised after temp, which it is made from.
    TemporaryFolder temp;
    juce::File exports = temp.getChildFile ("exports");
    juce::TimeSliceThread readAheadThread { "read-ahead test" };
    std::unique_ptr<Group> group;
};

//==============================================================================
TEST_F (ExportJobsTest, GroupJobWritesEveryActiveTrackUnderItsName)
{
    // The five tracks cover several cases. Two channels of one file export under _L and _R names.
    // A processed track gets _Processed and .wav, even when its path is a Windows one. The
    // unprocessed Room.aif keeps its name and format. The track removed after storing exports
    // nothing.
    std::vector<std::unique_ptr<Track>> tracks;
    tracks.push_back (makeExportTrack ("/takes/OH.wav", 20000, true, 0, 2, 1));
    tracks.push_back (makeExportTrack ("/takes/OH.wav", 20000, true, 1, 2, 2));
    tracks.push_back (makeExportTrack ("D:\\Takes\\Kick.wav", 20000, true, 2));
    tracks.push_back (makeExportTrack ("/takes/Room.aif", 30000, false, 3, 1, 1, 48000.0));
    tracks.push_back (makeExportTrack ("/takes/Gone.wav", 20000, true, 4));
    auto& kickRecord = tracks[2]->getRecord();
    kickRecord.focusA = 3.5f;
    kickRecord.fineA = 0.75f;
    kickRecord.bypassA = 1;   // a knob set's bypass plays no part in export
    tracks[3]->getRecord().bitsPerSample = 24;

    auto& g = makeGroup (std::move (tracks));
    store();
    ASSERT_TRUE (g.removeTrack (4));

    ExportGroupThread job (folder(), &g);
    // Nothing is in the exports folder yet.
    EXPECT_FALSE (job.anyOutputFileExists());

    EXPECT_EQ (job.run ({}), JobOutcome::completed);

    EXPECT_FALSE (job.hasFailed()) << job.getProblems().joinIntoString ("\n");
    EXPECT_EQ (job.getProgress(), 1.0);
    EXPECT_EQ (filesInExports(), juce::StringArray ({ "Kick_Processed.wav", "OH_L_Processed.wav", "OH_R_Processed.wav", "Room.aif" }));
    EXPECT_EQ (job.getCreatedFiles().size(), 4);

    // Kick is rendered with its set A knobs, 3.5 and 0.75, while its bypass flag plays no part.
    EXPECT_EQ (Export (exports.getChildFile ("Kick_Processed.wav")).samples,
               renderInMemory (*g.getTrack (2), 3.5f, 0.75f, false));
    // OH_R has the default knobs, focus 0 and fine 0.
    EXPECT_EQ (Export (exports.getChildFile ("OH_R_Processed.wav")).samples,
               renderInMemory (*g.getTrack (1), 0.0f, 0.0f, false));

    // An unprocessed track is a plain copy at its own rate (24 bits here).
    const Export room (exports.getChildFile ("Room.aif"));
    EXPECT_EQ (room.sampleRate, 48000.0);
    // A bypassed render gives the unprocessed channel. Every 101st sample must lie within one
    // 24-bit step (2^-23) of it.
    const auto plain = renderInMemory (*g.getTrack (3), 0.0f, 0.0f, true);
    ASSERT_EQ (room.samples.size(), plain.size());
    for (size_t i = 0; i < plain.size(); i += 101)
        ASSERT_NEAR (room.samples[i], plain[i], 1.0f / (1 << 23));

    EXPECT_TRUE (job.anyOutputFileExists());
}

// An earlier Gone_Processed.wav, the name the removed track would export to, makes
// anyOutputFileExists true. The run leaves that file alone. deleteOutputFiles then removes only
// the Kick_Processed.wav this run wrote.
TEST_F (ExportJobsTest, ARemovedTrackCountsAsExistingButOnlyTheRunsFilesAreDeleted)
{
    std::vector<std::unique_ptr<Track>> tracks;
    tracks.push_back (makeExportTrack ("/takes/Kick.wav", 20000, true, 0));
    tracks.push_back (makeExportTrack ("/takes/Gone.wav", 20000, true, 1));
    auto& g = makeGroup (std::move (tracks));
    store();
    ASSERT_TRUE (g.removeTrack (1));

    ExportGroupThread job (folder(), &g);
    EXPECT_FALSE (job.anyOutputFileExists());

    const auto earlier = exports.getChildFile ("Gone_Processed.wav");
    earlier.replaceWithText ("an earlier export of a removed track");
    EXPECT_TRUE (job.anyOutputFileExists());

    EXPECT_EQ (job.run ({}), JobOutcome::completed);
    EXPECT_EQ (earlier.loadFileAsString(), "an earlier export of a removed track");

    job.deleteOutputFiles();
    EXPECT_EQ (filesInExports(), juce::StringArray ({ "Gone_Processed.wav" }));
}

TEST_F (ExportJobsTest, AStopWritesAtMostOneBlockAndLeavesEveryEarlierExport)
{
    std::vector<std::unique_ptr<Track>> tracks;
    for (auto name : { "Kick", "Snare", "Tom", "Ride" })
        tracks.push_back (makeExportTrack (juce::String ("/takes/") + name + ".wav", 20000, true, 0));
    // The Long track is one block plus ten samples and unprocessed, so it exports as Long.wav.
    tracks.push_back (makeExportTrack ("/takes/Long.wav", blockSize + 10, false, 1));
    auto& g = makeGroup (std::move (tracks));
    store();

    const auto earlierKick = exports.getChildFile ("Kick_Processed.wav");
    const auto earlierTom = exports.getChildFile ("Tom_Processed.wav");
    const auto earlierLong = exports.getChildFile ("Long.wav");

    for (auto& earlier : { earlierKick, earlierTom, earlierLong })
        earlier.replaceWithText ("an earlier export");

    // Only the three earlier files are expected after each stopped run.
    const juce::StringArray before ({ "Kick_Processed.wav", "Long.wav", "Tom_Processed.wav" });

    {
        SCOPED_TRACE ("track job on a track longer than a block");
        // The job exports track 4. stopAtOnce says stop at the first question, yet the progress of
        // blockSize out of blockSize + 10 shows one block was written before the stop took effect.
        ExportTrackThread job (folder(), &g, 4);
        EXPECT_EQ (job.run (stopAtOnce), JobOutcome::cancelled);
        EXPECT_EQ (job.getProgress(), (double) blockSize / (blockSize + 10));

        // This run placed nothing, so there is nothing to delete, and the earlier Long.wav stays.
        EXPECT_FALSE (job.deleteOutputFile()) << "nothing of this run to delete";
        EXPECT_EQ (filesInExports(), before);
    }
    {
        SCOPED_TRACE ("group job");
        // With Long removed, four 20000-sample tracks remain, each a quarter of the work.
        ASSERT_TRUE (g.removeTrack (4));
        ExportGroupThread job (folder(), &g);
        EXPECT_EQ (job.run (stopAtOnce), JobOutcome::cancelled);

        // Four active tracks of equal length: the first one is a quarter. The
        // track written is dropped whole; nothing earlier was replaced.
        EXPECT_EQ (job.getProgress(), 0.25);
        EXPECT_TRUE (job.getCreatedFiles().isEmpty());
        EXPECT_EQ (filesInExports(), before);

        // A stopped run created no files, so deleting its outputs touches nothing.
        job.deleteOutputFiles();
        EXPECT_EQ (filesInExports(), before);
    }

    for (auto& earlier : { earlierKick, earlierTom, earlierLong })
        EXPECT_EQ (earlier.loadFileAsString(), "an earlier export");
}

TEST_F (ExportJobsTest, AGroupExportThatFailsReplacesNothing)
{
    std::vector<std::unique_ptr<Track>> tracks;
    tracks.push_back (makeExportTrack ("/takes/Kick.wav", 20000, true, 0));
    tracks.push_back (makeExportTrack ("/takes/Snare.wav", 60000, true, 1));
    auto& g = makeGroup (std::move (tracks));
    store();

    const auto earlierKick = exports.getChildFile ("Kick_Processed.wav");
    const auto earlierSnare = exports.getChildFile ("Snare_Processed.wav");
    earlierKick.replaceWithText ("an earlier export");
    earlierSnare.replaceWithText ("an earlier export");

    ExportGroupThread job (folder(), &g);

    {
        // Room for the first export (20000 floats) but not the second (60000).
        FileSizeLimit limit (150000);
        EXPECT_EQ (job.run ({}), JobOutcome::failed);
    }

    ASSERT_EQ (job.getProblems().size(), 1);
    EXPECT_TRUE (job.getProblems()[0].contains ("the disk is full")) << job.getProblems()[0];
    EXPECT_TRUE (job.getCreatedFiles().isEmpty());
    // Kick was written, yet its earlier file is unchanged, and the failed run lists no created
    // file.
    EXPECT_EQ (earlierKick.loadFileAsString(), "an earlier export") << "the written first track was not placed";
    EXPECT_EQ (earlierSnare.loadFileAsString(), "an earlier export");
    // The hidden temporary names are listed too, so this shows that none of them is left behind.
    EXPECT_EQ (filesInExports(), juce::StringArray ({ "Kick_Processed.wav", "Snare_Processed.wav" }));

    // Run again with room: both are replaced.
    EXPECT_EQ (job.run ({}), JobOutcome::completed);
    EXPECT_EQ (Export (earlierKick).samples.size(), 20000u);
    EXPECT_EQ (Export (earlierSnare).samples.size(), 60000u);
}

TEST_F (ExportJobsTest, TrackJobRendersTheSelectedSetAtTheTracksOwnRate)
{
    std::vector<std::unique_ptr<Track>> tracks;
    tracks.push_back (makeExportTrack ("/takes/Kick.wav", 20000, true, 0));
    tracks.push_back (makeExportTrack ("/takes/Snare.wav", 20000, true, 1, 1, 1, 48000.0));
    auto& snare = tracks[1]->getRecord();
    // abSelector 1 selects set B, focus 4.5 and fine 0.25. The comparison below renders with
    // bypass false, so the export leaves bypassB out.
    snare.abSelector = 1.0f;
    snare.focusB = 4.5f;
    snare.fineB = 0.25f;
    snare.bypassB = 1.0f;
    auto& g = makeGroup (std::move (tracks));
    store();

    const auto target = exports.getChildFile ("Snare_Processed.wav");
    target.replaceWithText ("an earlier export");

    ExportTrackThread job (folder(), &g, 1);
    // The earlier text file at the target's name counts as an existing output. deleteOutputFile
    // refuses it because this job has not yet written anything.
    EXPECT_TRUE (job.outputFileExists());
    EXPECT_FALSE (job.deleteOutputFile()) << "nothing written yet, so nothing to delete";
    EXPECT_TRUE (target.exists());

    EXPECT_EQ (job.run ({}), JobOutcome::completed);

    EXPECT_FALSE (job.hasFailed());
    EXPECT_EQ (job.getProgress(), 1.0);
    const Export written (target);
    EXPECT_EQ (written.sampleRate, 48000.0);
    EXPECT_EQ (written.samples, renderInMemory (*g.getTrack (1), 4.5f, 0.25f, false));
}

TEST_F (ExportJobsTest, SourcesAreNeitherCountedNorReplacedAndFailuresAreReported)
{
    // Kick.wav in the exports folder is track 0's own source. Being unprocessed, that track would
    // export under the same name, and so would /other/Kick.wav.
    const auto kickSource = exports.getChildFile ("Kick.wav");
    ASSERT_TRUE (TestAudioFiles::write (kickSource, { 1, 44100.0, 24, 20000 }));
    const auto kickBytes = load (kickSource);

    std::vector<std::unique_ptr<Track>> tracks;
    tracks.push_back (makeExportTrack (kickSource.getFullPathName(), 20000, false, 0));
    tracks.push_back (makeExportTrack ("/other/Kick.wav", 20000, false, 1));   // its export would be that source
    auto& g = makeGroup (std::move (tracks));
    store();

    ExportGroupThread job (folder(), &g);
    EXPECT_FALSE (job.anyOutputFileExists()) << "a source is no earlier export";

    // The run fails with a single "source file" problem and leaves the source's bytes as they
    // were. Its progress still reaches 1.0.
    EXPECT_EQ (job.run ({}), JobOutcome::failed);
    EXPECT_EQ (load (kickSource), kickBytes);
    EXPECT_TRUE (job.hasFailed());
    ASSERT_EQ (job.getProblems().size(), 1);
    EXPECT_TRUE (job.getProblems()[0].contains ("source file"));
    EXPECT_EQ (job.getProgress(), 1.0);

    // A group whose storage file is gone writes nothing and says so.
    ASSERT_TRUE (juce::File (g.getStoragePath()).deleteFile());
    ExportTrackThread trackJob (folder(), &g, 1);
    ExportGroupThread groupJob (temp.getFolder().getFullPathName(), &g);

    for (auto* each : std::initializer_list<Job*> { &trackJob, &groupJob })
        EXPECT_EQ (each->run ({}), JobOutcome::failed);

    EXPECT_TRUE (trackJob.hasFailed());
    EXPECT_TRUE (groupJob.hasFailed());
    EXPECT_TRUE (trackJob.getCreatedFiles().isEmpty());
    EXPECT_TRUE (groupJob.getCreatedFiles().isEmpty());
    EXPECT_EQ (filesInExports(), juce::StringArray ({ "Kick.wav" }));

    // A job whose group is gone reports failure and finds nothing.
    ExportTrackThread orphan (folder(), &g, 0);
    group.reset();
    EXPECT_FALSE (orphan.outputFileExists());
    EXPECT_EQ (orphan.run ({}), JobOutcome::failed);
    EXPECT_TRUE (orphan.hasFailed());
}
}
