/*
 * Runs a one-track export. run() checks that the group and track still exist, opens a
 * TrackExporter on the group's storage file, writes the track while mirroring progress into
 * reportedProgress, and places the file only when it was fully written. outputFileExists() and
 * deleteOutputFile() use the same folder and track index before and after a run, and createdFiles
 * carries what run() left for deleteOutputFile().
 */
#include "workspace/ExportTrackThread.h"
#include "engine/export/ExportFileNaming.h"
#include "engine/export/TrackExporter.h"
#include "engine/files/Diagnostics.h"
#include "engine/model/Group.h"
#include "workspace/ExportTargets.h"

ExportTrackThread::ExportTrackThread (const juce::String& folderPath, Group* groupToExport, int indexOfTrack)
    : folder (folderPath), group (groupToExport), trackIndex (indexOfTrack)
{
}

ExportTrackThread::~ExportTrackThread()
{
    group = nullptr;
}

JobOutcome ExportTrackThread::run (const JobControl& control)
{
    // Both are reset so that a second run reports only its own files and problems.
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
    // A group that is gone and an index that no longer yields a track both end as a failure with
    // one problem line.
    auto track = g != nullptr ? g->getTrack (trackIndex) : nullptr;

    if (track == nullptr)
    {
        problems.add ("The track to export is no longer there.");
        return JobOutcome::failed;
    }

    const auto storageFile = ExportTargets::getStorageFile (*g);
    TrackExporter exporter (storageFile, ExportTargets::getSourceFiles (*g));

    if (! exporter.canRead())
    {
        printDiagnostic (g->getStoragePath() + " - Failed to create file.");
        problems.add ("The group's storage file " + storageFile.getFullPathName() + " could not be read.");
        return JobOutcome::failed;
    }

    // An unprocessed track is copied as it is; a processed one rendered at its knob set.
    const auto written = exporter.writeTrack (trackIndex, *track, getExportFile (folder, *track), ! track->isProcessed(),
                                              reporting);

    // A stopped export leaves the earlier one in place.
    if (written == TrackExporter::Outcome::written)
        exporter.placeWrittenFiles();

    // Copied on every path, so a cancelled or failed run still hands its problems to the caller.
    createdFiles = exporter.getCreatedFiles();
    problems = exporter.getProblems();

    // A stop is reported as cancelled even when the exporter also recorded problems.
    if (written == TrackExporter::Outcome::stopped)
        return JobOutcome::cancelled;

    return problems.isEmpty() ? JobOutcome::completed : JobOutcome::failed;
}

bool ExportTrackThread::outputFileExists() const
{
    auto* g = group.get();
    auto track = g != nullptr ? g->getTrack (trackIndex) : nullptr;

    if (track == nullptr)
        return false;

    return ExportTargets::isEarlierExport (getExportFile (folder, *track), ExportTargets::getSourceFiles (*g));
}

bool ExportTrackThread::deleteOutputFile()
{
    // With nothing recorded, this returns false without asking the exporter to delete anything.
    if (createdFiles.isEmpty())
        return false;

    const auto deleted = TrackExporter::deleteCreatedFiles (createdFiles);
    createdFiles.clear();
    return deleted;
}
