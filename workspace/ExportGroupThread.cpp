#include "workspace/ExportGroupThread.h"
#include "engine/export/ExportFileNaming.h"
#include "engine/export/TrackExporter.h"
#include "engine/files/Diagnostics.h"
#include "engine/model/Group.h"
#include "workspace/ExportTargets.h"

ExportGroupThread::ExportGroupThread (const juce::String& folderPath, Group* groupToExport)
    : folder (folderPath), group (groupToExport)
{
}

ExportGroupThread::~ExportGroupThread()
{
    group = nullptr;
}

JobOutcome ExportGroupThread::run (const JobControl& control)
{
    createdFiles.clear();
    problems.clear();

    // The progress is kept for the caller as well.
    const JobControl reporting { [this, &control] (double value)
                                 {
                                     reportedProgress = value;
                                     control.setProgress (value);
                                 },
                                 [&control] { return control.stopRequested(); } };
    reporting.setProgress (0.0);

    auto* g = group.get();

    if (g == nullptr)
    {
        problems.add ("The group to export is no longer there.");
        return JobOutcome::failed;
    }

    const auto storageFile = ExportTargets::getStorageFile (*g);
    TrackExporter exporter (storageFile, ExportTargets::getSourceFiles (*g));

    if (! exporter.canRead())
    {
        printDiagnostic (g->getStoragePath() + " - Failed to open file.");
        problems.add ("The group's storage file " + storageFile.getFullPathName() + " could not be read.");
        return JobOutcome::failed;
    }

    // Progress counts samples over all tracks to be written, so it runs evenly
    // to 1 whatever the tracks' lengths: each track is a stage of its length.
    juce::int64 total = 0, done = 0;

    for (int i = 0; i < g->getNumTracks(); ++i)
        if (auto track = g->getTrack (i); track != nullptr && ! track->isRemoved())
            total += track->getLength();

    bool stopped = false, anyStarted = false, failed = false;

    for (int i = 0; i < g->getNumTracks(); ++i)
    {
        auto track = g->getTrack (i);

        if (track == nullptr)
            break;

        if (track->isRemoved())
            continue;

        // A stop ends the job after the block in progress: the exporter looks
        // after each block, and here it is looked at after each track, not
        // before the first.
        if (anyStarted && control.stopRequested())
        {
            stopped = true;
            break;
        }

        anyStarted = true;
        const auto length = track->getLength();
        const auto stage = total > 0 ? reporting.forStage ((double) done / (double) total, (double) (done + length) / (double) total)
                                     : reporting.forStage (1.0, 1.0);

        const auto outcome = exporter.writeTrack (i, *track, getExportFile (folder, *track), ! track->isProcessed(), stage);
        done += length;

        if (outcome == TrackExporter::Outcome::stopped)
        {
            stopped = true;
            break;
        }

        if (outcome == TrackExporter::Outcome::failed)
        {
            failed = true;
            break;
        }

        if (outcome == TrackExporter::Outcome::unchanged || outcome == TrackExporter::Outcome::skipped)
            stage.setProgress (1.0);
    }

    // All or nothing: earlier exports are only replaced once every track is written.
    if (stopped || failed)
    {
        if (exporter.discardWrittenFiles() > 0 && failed)
            printDiagnostic ("Export stopped - Earlier exports left as they were.");
    }
    else
    {
        exporter.placeWrittenFiles();
    }

    createdFiles = exporter.getCreatedFiles();
    problems = exporter.getProblems();

    // A cancel wins: the caller removes what the run wrote, and still reads the problems.
    if (stopped)
        return JobOutcome::cancelled;

    return problems.isEmpty() ? JobOutcome::completed : JobOutcome::failed;
}

bool ExportGroupThread::anyOutputFileExists() const
{
    auto* g = group.get();

    if (g == nullptr)
        return false;

    const auto sources = ExportTargets::getSourceFiles (*g);

    for (int i = 0; i < g->getNumTracks(); ++i)
    {
        auto track = g->getTrack (i);

        if (track == nullptr)
            return false;

        if (ExportTargets::isEarlierExport (getExportFile (folder, *track), sources))
            return true;
    }

    return false;
}

void ExportGroupThread::deleteOutputFiles()
{
    TrackExporter::deleteCreatedFiles (createdFiles);
    createdFiles.clear();
}
