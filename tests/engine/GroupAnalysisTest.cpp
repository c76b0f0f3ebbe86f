/*
 * Checks the group analysis on synthetic drum groups. GroupAnalysis::computeValues is tested on
 * its own. Every other test builds a group with AnalysisTestGroups, calls orderTracksForAnalysis,
 * runs a GroupAnalysis into the helper's analysis folder and reads the stored channels back.
 * Channels 0 to 5 of a processed track are its six layers and channel 6 its samples, so
 * largestLayerSumError can check that the layers add back up to the samples. GroupState snapshots
 * what a failed or cancelled run must leave as it was, and tests compare a fresh snapshot against
 * it; trackNamed and indexOf find tracks by file name because the analysis reorders them.
 */
#include "support/AnalysisTestGroups.h"

#include "BenchGroupFiles.h"
#include "engine/analysis/GroupAnalysis.h"
#include "engine/files/ResourceFiles.h"
#include "engine/storage/GroupStorageLayout.h"
#include "engine/storage/TarvolinFormatReader.h"
#include "tools/AnalysisDataMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The rate every synthetic track is made at unless a test overrides a recipe's sampleRate; track
// lengths below are seconds times this.
constexpr double rate = 44100.0;

using Recipe = AnalysisTestGroups::TrackRecipe;

// Makes seconds * rate samples of periodic hits at the given pitch, starting at offset, so two
// seconds gives 88200 samples. Each track is given its own seed, so the close microphones are not
// copies of one another.
std::vector<float> hits (double seconds, double pitch, double offset, std::uint64_t seed, double period = 0.5)
{
    return AnalysisTestGroups::hits ((juce::int64) (seconds * rate), rate, pitch, period, offset, 0.5f, seed);
}

// The overheads hear the close microphones' drums.
std::vector<float> mix (const std::vector<std::vector<float>>& parts, juce::int64 length)
{
    // The result always has exactly length samples: parts shorter than that leave zeros at the
    // end, longer parts are cut, and each part is added at 0.4.
    std::vector<float> sum ((size_t) length, 0.0f);
    for (const auto& part : parts)
        for (size_t i = 0; i < sum.size() && i < part.size(); ++i)
            sum[i] += 0.4f * part[i];
    return sum;
}

// Snare, Kick and OH in that list order: the analysis sorts them Kick, Snare, OH.
std::vector<Recipe> snareKickOverhead (double seconds = 2.0)
{
    // The recipes are rebuilt from the same seeds on each call, so a later call gives exactly the
    // samples that a test compares the stored channels against.
    const auto snare = hits (seconds, 190.0, 0.25, 1), kick = hits (seconds, 55.0, 0.0, 2);
    return { { "Snare.wav", DrumType::snare, snare },
             { "Kick.wav", DrumType::kick, kick },
             { "OH.wav", DrumType::overhead, mix ({ snare, kick }, (juce::int64) (seconds * rate)) } };
}

// Everything of the group that a failed or cancelled analysis must put back.
struct GroupState
{
    // Reads the paths, the saved folder, the analysed flag and the display order, plus each
    // track's pointer and its record serialised to bytes, in the group's current track order.
    explicit GroupState (const Group& group)
        : storagePath (group.getStoragePath()), pendingPath (group.getPendingStoragePath()),
          savedFolder (group.getSavedFolder()), analysed (group.isAnalysed()), displayOrder (group.getDisplayOrder())
    {
        for (int i = 0; i < group.getNumTracks(); ++i)
        {
            auto* track = group.getTrack (i).get();
            tracks.push_back (track);
            records.push_back (track->getRecord().toBytes());
        }
    }

    // Track pointers are compared, so the same Track objects must come back in the same order.
    // Records are compared byte for byte up to the shorter list, with the label and the record
    // index in each failure message.
    void expectSameAs (const GroupState& before, const char* when) const
    {
        EXPECT_EQ (tracks, before.tracks) << when;
        EXPECT_EQ (displayOrder, before.displayOrder) << when;
        EXPECT_EQ (storagePath, before.storagePath) << when;
        EXPECT_EQ (pendingPath, before.pendingPath) << when;
        EXPECT_EQ (savedFolder, before.savedFolder) << when;
        EXPECT_EQ (analysed, before.analysed) << when;

        for (size_t i = 0; i < records.size() && i < before.records.size(); ++i)
            EXPECT_EQ (records[i], before.records[i]) << when << ", record " << i;
    }

    juce::String storagePath, pendingPath, savedFolder;
    bool analysed;
    std::vector<int> displayOrder;
    std::vector<Track*> tracks;
    std::vector<TrackRecord::Bytes> records;
};

// Reads one stored channel of the track at its current index; a failed read is reported as a test
// failure and leaves the vector empty.
std::vector<float> storedChannel (const Group& group, int track, int channel)
{
    std::vector<float> samples;
    EXPECT_TRUE (BenchGroupFiles::readTrackChannel (group, track, channel, samples));
    return samples;
}

// The six stored layers of a processed track add up to its stored samples.
float largestLayerSumError (const Group& group, int track)
{
    // Channel 6 holds the track's samples and channels 0 to 5 its layers. The sums are kept in
    // double, and the result is the largest absolute difference over all samples, zero when the
    // track stores none.
    const auto samples = storedChannel (group, track, 6);
    std::vector<double> sum (samples.size(), 0.0);

    for (int layer = 0; layer < 6; ++layer)
    {
        const auto values = storedChannel (group, track, layer);
        for (size_t i = 0; i < sum.size(); ++i)
            sum[i] += (double) values[i];
    }

    double largest = 0.0;
    for (size_t i = 0; i < sum.size(); ++i)
        largest = std::max (largest, std::abs (sum[i] - (double) samples[i]));
    return (float) largest;
}

bool allFinite (const std::vector<float>& values)
{
    return std::all_of (values.begin(), values.end(), [] (float x) { return std::isfinite (x); });
}

// Matches on the file name of each track's path, so it finds a track wherever the analysis ordered
// it, removed tracks included; an unknown name throws, which fails the calling test.
const Track& trackNamed (const Group& group, const juce::String& name)
{
    for (int i = 0; i < group.getNumTracks(); ++i)
        if (juce::File (group.getTrack (i)->getPath()).getFileName() == name)
            return *group.getTrack (i).get();

    throw std::runtime_error ("no track " + name.toStdString());
}

int indexOf (const Group& group, const juce::String& name)
{
    return group.indexOfTrack (&trackNamed (group, name));
}
}

//==============================================================================
TEST (GroupAnalysisValues, ParameterTablePerRateAndTheMinuteBoundaries)
{
    // Each row gives a sample rate and the transform size, hop size and template length that
    // computeValues is expected to choose for it.
    struct Row { double rate; int transformSize, hop, templateLength; };
    const Row rows[] = {
        { 44100, 1024, 256, 8192 }, { 48000, 1024, 256, 8916 }, { 88200, 2048, 512, 16384 },
        { 96000, 2048, 512, 17833 }, { 192000, 4096, 1024, 35666 },
    };

    for (const auto& row : rows)
    {
        const auto minute = (juce::int64) (row.rate * 60.0);
        const auto ninetySeconds = (juce::int64) (row.rate * 90.0);

        // The last argument is the group length in samples; besides the rate, the tests vary only
        // it and the fourth argument, where zero means no toms.
        const auto atMinute = GroupAnalysis::computeValues (row.rate, 4, 3, 2, minute);
        ASSERT_TRUE (atMinute.has_value()) << row.rate;
        EXPECT_EQ (atMinute->transformSize, row.transformSize);
        EXPECT_EQ (atMinute->hopSize, row.hop);
        EXPECT_EQ (atMinute->templateLength, row.templateLength);
        EXPECT_EQ (atMinute->numBins, row.transformSize / 2 + 1);
        // Reference frames go from 50 to 150 once the length passes one minute by a single sample,
        // so exactly 60 s still counts as short.
        EXPECT_EQ (atMinute->numReferenceFrames, 50) << "exactly one minute";
        EXPECT_EQ (GroupAnalysis::computeValues (row.rate, 4, 3, 2, minute + 1)->numReferenceFrames, 150);

        const auto atNinety = GroupAnalysis::computeValues (row.rate, 4, 3, 2, ninetySeconds);
        // Templates are used only past 90 s, and only with toms.
        EXPECT_FALSE (atNinety->useTemplates) << "exactly 1.5 minutes";
        EXPECT_EQ (atNinety->prependLength, 0);

        const auto past = GroupAnalysis::computeValues (row.rate, 4, 3, 2, ninetySeconds + 1);
        EXPECT_TRUE (past->useTemplates);
        // With templates on, the prepended part is ten template lengths per tom: at 44100 with two
        // toms, 10 * 2 * 8192 = 163840 samples.
        EXPECT_EQ (past->prependLength, 10 * 2 * (juce::int64) row.templateLength);
        EXPECT_EQ (past->prependFrames, past->prependLength / row.hop);
        // Frames cover the prepended part plus the group, plus nine more. Example at 44100:
        // (163840 + 3969001) / 256 = 16143 by integer division, plus 9 gives 16152.
        EXPECT_EQ (past->numFrames, (past->prependLength + ninetySeconds + 1) / row.hop + 1 + 8);

        EXPECT_FALSE (GroupAnalysis::computeValues (row.rate, 4, 3, 0, ninetySeconds + 1)->useTemplates) << "no toms";
    }

    // One minute at 44100 without toms: 2646000 / 256 = 10335, plus 9 gives 10344, with nothing
    // prepended.
    EXPECT_EQ (GroupAnalysis::computeValues (44100, 3, 2, 0, 2646000)->numFrames, 10344);
    // A rate without a parameter row, and a rate that is not a whole number, give no values at
    // all.
    EXPECT_FALSE (GroupAnalysis::computeValues (22050, 3, 2, 0, 44100).has_value());
    EXPECT_FALSE (GroupAnalysis::computeValues (44100.5, 3, 2, 0, 44100).has_value());
}

//==============================================================================
TEST (GroupAnalysis, CloseMicrophonesGetSixLayersAndTheGroupMovesOntoTheNewFile)
{
    // Runs a full analysis with a progress callback and no cancel check. It then checks the track
    // order, which tracks got layers, where the group's file now is, the new file's header and
    // records, and the shape of the progress reports.
    AnalysisTestGroups groups;
    auto group = groups.makeGroup (snareKickOverhead());
    ASSERT_NE (group, nullptr);

    // Kept to check that the group's file name stays this path after the storage path has moved to
    // the new analysis file.
    const auto previousFile = group->getStoragePath();
    group->orderTracksForAnalysis();

    std::vector<double> progress;
    GroupAnalysis analysis (*group, groups.getAnalysisFolder(), 3);
    // The second member of the run argument is left empty, so nothing can cancel this run.
    ASSERT_EQ (analysis.run ({ [&] (double p) { progress.push_back (p); }, {} }), JobOutcome::completed) << analysis.getProblem();
    EXPECT_FALSE (analysis.hasFailed());

    // The analysis order stays; close microphones are processed, the overhead is not.
    EXPECT_EQ (indexOf (*group, "Kick.wav"), 0);
    EXPECT_EQ (indexOf (*group, "Snare.wav"), 1);
    EXPECT_EQ (indexOf (*group, "OH.wav"), 2);
    EXPECT_TRUE (group->getTrack (0)->isProcessed());
    EXPECT_TRUE (group->getTrack (1)->isProcessed());
    EXPECT_FALSE (group->getTrack (2)->isProcessed());

    // The group works on the new file, which carries the analysed tag.
    const auto files = groups.getAnalysisFiles();
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (juce::File (group->getStoragePath()), files[0]);
    EXPECT_EQ (group->getFileName(), previousFile);
    EXPECT_TRUE (group->isAnalysed());
    EXPECT_TRUE (group->needsAnalysis());
    EXPECT_TRUE (group->isNeverSaved());
    EXPECT_EQ (group->getSavedFolder(), groups.getAnalysisFolder().getParentDirectory().getFullPathName());

    // Opens the new file on its own, apart from the group, to check that its header carries the
    // analysed tag and one record per track.
    TarvolinFormatReader reader (files[0].createInputStream().release());
    ASSERT_TRUE (reader.isValid());
    EXPECT_TRUE (reader.isAnalysed());
    EXPECT_EQ (reader.getNumRecords(), 3);

    for (int i : { 0, 1 })
        EXPECT_LT (largestLayerSumError (*group, i), 1e-5f) << "track " << i;

    // The overhead is stored with its samples only, unchanged.
    const auto recipes = snareKickOverhead();
    EXPECT_EQ (storedChannel (*group, 2, 6), recipes[2].samples);
    // After ordering, the kick is track 0, so its channel 6 must hold the kick recipe's samples
    // unchanged.
    EXPECT_EQ (storedChannel (*group, 0, 6), recipes[1].samples);

    ASSERT_FALSE (progress.empty());
    // Progress reports never go backwards, and the last one lies in (0.99, 1].
    EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));
    EXPECT_LE (progress.back(), 1.0);
    EXPECT_GT (progress.back(), 0.99);
}

TEST (GroupAnalysis, CancelInEachStageRestoresOrderFlagsRecordsAndLeavesNoFile)
{
    // Each point cancels the run once the reported progress passes its threshold; the thresholds
    // are set to land in the stage named.
    struct Point { const char* name; double progressAbove; };
    const Point points[] = {
        { "while the data files load", 0.01 },
        { "in the first pass", 0.05 },
        { "in the factorisation", 0.3 },
        { "in the second pass, one track written", 0.75 },
    };

    // The analysed pass first runs a complete analysis, so a cancel must also keep the earlier
    // analysed file, its processed tracks and its records.
    for (bool analysedBefore : { false, true })
    {
        for (const auto& point : points)
        {
            const auto when = juce::String (point.name) + (analysedBefore ? ", analysed before" : "");
            AnalysisTestGroups groups;
            auto group = groups.makeGroup (snareKickOverhead());
            ASSERT_NE (group, nullptr);

            if (analysedBefore)
            {
                group->orderTracksForAnalysis();
                ASSERT_EQ (GroupAnalysis (*group, groups.getAnalysisFolder()).run ({}), JobOutcome::completed);
            }

            // Taken before orderTracksForAnalysis, so in the first pass the cancelled run must
            // also undo the reordering into Kick, Snare, OH.
            const GroupState before (*group);
            const auto filesBefore = groups.getAnalysisFiles();

            group->orderTracksForAnalysis();
            double lastProgress = 0.0;
            bool cancelled = false;
            GroupAnalysis analysis (*group, groups.getAnalysisFolder(), 2);
            // The cancel check latches: once progress passes the threshold it keeps returning
            // true, and cancelled records that it fired at all.
            const auto outcome = analysis.run ({ [&] (double p) { lastProgress = p; },
                                                 [&] { return cancelled = cancelled || lastProgress > point.progressAbove; } });

            EXPECT_EQ (outcome, JobOutcome::cancelled) << when;
            EXPECT_TRUE (cancelled) << when;
            EXPECT_FALSE (analysis.hasFailed()) << when;
            GroupState (*group).expectSameAs (before, when.toRawUTF8());
            // No analysis file is left behind: the folder lists exactly the files it listed before
            // the run.
            EXPECT_EQ (groups.getAnalysisFiles(), filesBefore) << when;

            // The group's file still serves every track as before.
            const auto recipes = snareKickOverhead();
            for (const auto& recipe : recipes)
                EXPECT_EQ (storedChannel (*group, indexOf (*group, recipe.name), 6), recipe.samples) << when << ", " << recipe.name;

            // Only a group analysed before has processed tracks afterwards, and even then the
            // overhead is not processed.
            for (int i = 0; i < group->getNumTracks(); ++i)
                EXPECT_EQ (group->getTrack (i)->isProcessed(),
                           analysedBefore && group->getTrack (i)->getDrumType() != DrumType::overhead) << when;
        }
    }
}

TEST (GroupAnalysis, RefusalsBeforeTheStartChangeNothing)
{
    // Each case makes the run fail before it starts: through the sample rate, an empty data
    // folder, or a data file holding a NaN.
    struct Case { const char* name; double sampleRate; juce::String damagedFile; };
    const Case cases[] = {
        { "a rate without data files", 22050.0, {} },
        { "missing data files", rate, "missing" },
        { "a data file with a value that is not a number", rate, "resources03/interpVector_44100_1024.dat" },
    };

    for (const auto& c : cases)
    {
        AnalysisTestGroups groups;
        auto recipes = snareKickOverhead();
        for (auto& recipe : recipes)
            recipe.sampleRate = c.sampleRate;

        auto group = groups.makeGroup (recipes);
        ASSERT_NE (group, nullptr);

        // A copy of the data files, damaged or left out.
        if (c.damagedFile.isNotEmpty())
        {
            // The override points the data lookup at this temporary folder, so the build's own
            // data files are not touched.
            const auto root = groups.getTemporaryFolder().getChildFile ("data");
            const auto resources = root.getChildFile ("Resources");

            if (c.damagedFile == "missing")
            {
                // The Resources folder exists but holds none of the data files.
                resources.createDirectory();
            }
            else
            {
                ASSERT_TRUE (juce::File (TARVOLIN_BUILD_DIR).getChildFile ("Resources").copyDirectoryTo (resources));
                // Copies all data files, then overwrites one with a freshly computed interpolation
                // vector in which one value is NaN, written as raw floats.
                auto positions = AnalysisDataMaths::makeInterpolationVector (44100, 1024);
                positions[100] = std::numeric_limits<float>::quiet_NaN();
                ASSERT_TRUE (resources.getChildFile (c.damagedFile).replaceWithData (positions.data(), positions.size() * sizeof (float)));
            }

            setResourceRootOverride (root);
        }

        const GroupState before (*group);
        group->orderTracksForAnalysis();
        GroupAnalysis analysis (*group, groups.getAnalysisFolder());

        // Failing before the start must report a problem, leave the group as the snapshot found
        // it, and write no file.
        EXPECT_EQ (analysis.run ({}), JobOutcome::failed) << c.name;
        EXPECT_TRUE (analysis.hasFailed()) << c.name;
        EXPECT_TRUE (analysis.getProblem().isNotEmpty()) << c.name;
        GroupState (*group).expectSameAs (before, c.name);
        EXPECT_TRUE (groups.getAnalysisFiles().isEmpty()) << c.name;
    }
}

TEST (GroupAnalysis, SilentTrackKeepsItsSilenceInTheResidual)
{
    AnalysisTestGroups groups;
    auto recipes = snareKickOverhead();
    // The kick is zeroed after the recipes are made, so the overhead mix still contains the kick.
    std::fill (recipes[1].samples.begin(), recipes[1].samples.end(), 0.0f);   // the kick

    auto group = groups.makeGroup (recipes);
    ASSERT_NE (group, nullptr);
    group->orderTracksForAnalysis();

    GroupAnalysis analysis (*group, groups.getAnalysisFolder());
    ASSERT_EQ (analysis.run ({}), JobOutcome::completed) << analysis.getProblem();
    EXPECT_FALSE (analysis.hasFailed());

    const auto kick = indexOf (*group, "Kick.wav");
    EXPECT_TRUE (group->getTrack (kick)->isProcessed());

    // All seven channels, layers and samples alike, must stay exactly zero and pick up nothing
    // from the other tracks.
    for (int channel = 0; channel < 7; ++channel)
    {
        const auto values = storedChannel (*group, kick, channel);
        EXPECT_TRUE (std::all_of (values.begin(), values.end(), [] (float x) { return x == 0.0f; })) << "channel " << channel;
    }

    EXPECT_LT (largestLayerSumError (*group, indexOf (*group, "Snare.wav")), 1e-5f);
}

TEST (GroupAnalysis, SamplesThatAreNotFiniteBecomeZero)
{
    AnalysisTestGroups groups;
    auto recipes = snareKickOverhead();
    auto& kick = recipes[1].samples;
    // Puts NaN, +infinity and -infinity at three places in the kick.
    kick[1000] = std::numeric_limits<float>::quiet_NaN();
    kick[30000] = std::numeric_limits<float>::infinity();
    kick[60000] = -std::numeric_limits<float>::infinity();

    auto group = groups.makeGroup (recipes);
    ASSERT_NE (group, nullptr);
    group->orderTracksForAnalysis();

    GroupAnalysis analysis (*group, groups.getAnalysisFolder());
    ASSERT_EQ (analysis.run ({}), JobOutcome::completed) << analysis.getProblem();
    EXPECT_FALSE (analysis.hasFailed());

    const auto index = indexOf (*group, "Kick.wav");

    for (int channel = 0; channel < 7; ++channel)
        EXPECT_TRUE (allFinite (storedChannel (*group, index, channel))) << "channel " << channel;

    const auto stored = storedChannel (*group, index, 6);
    // The non-finite samples are stored as zero while their neighbours stay unchanged, so only
    // those samples are replaced.
    EXPECT_EQ (stored[1000], 0.0f);
    EXPECT_EQ (stored[30000], 0.0f);
    EXPECT_EQ (stored[1001], kick[1001]);
    EXPECT_LT (largestLayerSumError (*group, index), 1e-5f);
}

TEST (GroupAnalysis, TracksOfDifferentLengthsAndARemovedTrack)
{
    AnalysisTestGroups groups;
    // The kick lasts 3 s, the snare 2 s and the floor tom 2.5 s; the overhead mix is cut to one
    // second.
    const auto kick = hits (3.0, 55.0, 0.0, 2), snare = hits (2.0, 190.0, 0.25, 1), tom = hits (2.5, 120.0, 0.1, 4);
    auto group = groups.makeGroup ({ { "Snare.wav", DrumType::snare, snare },
                                     { "Floor.wav", DrumType::floorTom, tom },
                                     { "OH.wav", DrumType::overhead, mix ({ kick, snare }, (juce::int64) rate) },
                                     { "Kick.wav", DrumType::kick, kick } });
    ASSERT_NE (group, nullptr);

    // The floor tom is removed before ordering, and its record is read after the removal, so the
    // check below compares against the removed state.
    ASSERT_TRUE (group->removeTrack (indexOf (*group, "Floor.wav")));
    const auto removedRecord = trackNamed (*group, "Floor.wav").getRecord();

    group->orderTracksForAnalysis();
    GroupAnalysis analysis (*group, groups.getAnalysisFolder());
    ASSERT_EQ (analysis.run ({}), JobOutcome::completed) << analysis.getProblem();
    // The analysis length is that of the longest remaining track, the kick's three seconds, and
    // three tracks count as active: kick, snare and overhead.
    EXPECT_EQ (analysis.getValues().length, (juce::int64) (3.0 * rate));
    EXPECT_EQ (analysis.getValues().numActiveTracks, 3);

    for (auto [name, length] : { std::pair<const char*, size_t> { "Kick.wav", kick.size() }, { "Snare.wav", snare.size() } })
    {
        const auto index = indexOf (*group, name);
        EXPECT_TRUE (group->getTrack (index)->isProcessed()) << name;
        // Each processed track keeps its own length in storage and is not padded to the group
        // length.
        EXPECT_EQ (storedChannel (*group, index, 6).size(), length) << name;
        EXPECT_LT (largestLayerSumError (*group, index), 1e-5f) << name;
    }

    EXPECT_EQ (storedChannel (*group, indexOf (*group, "OH.wav"), 6).size(), (size_t) rate);

    // The removed track is left as it was (the trailer notes where its name
    // and metadata now stand).
    const auto& removed = trackNamed (*group, "Floor.wav");
    EXPECT_FALSE (removed.isProcessed());
    EXPECT_EQ (removed.getRecord().sampleOffset, removedRecord.sampleOffset);
    EXPECT_EQ (removed.getRecord().overviewOffset, removedRecord.overviewOffset);
}

TEST (GroupAnalysis, LongTomGroupIsAnalysedWithTemplatesInFront)
{
    AnalysisTestGroups groups;
    // One second past the 90 s limit, so this single-tom group uses templates.
    const double seconds = 91.0;
    const auto tom = hits (seconds, 120.0, 0.1, 5, 2.0);
    auto group = groups.makeGroup ({ { "Tom.wav", DrumType::highTom, tom },
                                     { "OH.wav", DrumType::overhead, mix ({ tom }, (juce::int64) (seconds * rate)) } });
    ASSERT_NE (group, nullptr);
    group->orderTracksForAnalysis();

    GroupAnalysis analysis (*group, groups.getAnalysisFolder());
    ASSERT_EQ (analysis.run ({}), JobOutcome::completed) << analysis.getProblem();
    EXPECT_TRUE (analysis.getValues().useTemplates);
    // One tom at 44100 gives ten template lengths of 8192 samples.
    EXPECT_EQ (analysis.getValues().prependLength, 10 * 8192);
    EXPECT_FALSE (analysis.hasFailed());
    EXPECT_LT (largestLayerSumError (*group, 0), 1e-5f);
    // After ordering, the tom is track 0 and the overhead track 1, stored at the tom's length.
    EXPECT_EQ (storedChannel (*group, 1, 6).size(), tom.size());
}
