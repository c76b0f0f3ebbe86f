#include "ExportGroupThread.h"
#include "ExportTargets.h"
#include "engine/ExportFileNaming.h"
#include "engine/Group.h"
#include "engine/TrackExporter.h"

#include <iostream>

ExportGroupThread::ExportGroupThread (const juce::String& folderPath, Group* groupToExport)
    : ThreadWithProgressWindow ("Exporting Group to folder " + folderPath, true, true, 10000, "Cancel"),
      folder (folderPath), group (groupToExport)
{
}

ExportGroupThread::~ExportGroupThread()
{
    group = nullptr;
}

void ExportGroupThread::reportProgress (double value)
{
    reportedProgress = value;
    setProgress (value);
}

void ExportGroupThread::run()
{
    createdFiles.clear();
    problems.clear();
    reportProgress (0.0);

    auto* g = group.get();

    if (g == nullptr)
    {
        problems.add ("The group to export is no longer there.");
        return;
    }

    const auto storageFile = ExportTargets::getStorageFile (*g);
    TrackExporter exporter (storageFile, ExportTargets::getSourceFiles (*g));

    if (! exporter.canRead())
    {
        std::cout << g->getStoragePath() << " - Failed to open file." << std::endl;
        problems.add ("The group's storage file " + storageFile.getFullPathName() + " could not be read.");
        return;
    }

    // Progress counts samples over all tracks to be written, so it runs evenly
    // to 1 whatever the tracks' lengths.
    juce::int64 total = 0, done = 0;

    for (int i = 0; i < g->getNumTracks(); ++i)
        if (auto track = g->getTrack (i); track != nullptr && ! track->isRemoved())
            total += track->getLength();

    const auto addDone = [this, &done, total] (juce::int64 numSamples)
    {
        done += numSamples;
        reportProgress (total > 0 ? (double) done / (double) total : 1.0);
    };

    // A stop ends the job after the block in progress, so it is checked after
    // each block (by the exporter) and after each track, not before the first.
    for (int i = 0; i < g->getNumTracks(); ++i)
    {
        auto track = g->getTrack (i);

        if (track == nullptr)
            break;

        if (track->isRemoved())
            continue;

        const auto outcome = exporter.writeTrack (i, *track, getExportFile (folder, *track), ! track->isProcessed(),
                                                  addDone, [this] { return threadShouldExit(); });

        if (outcome == TrackExporter::Outcome::failed || outcome == TrackExporter::Outcome::stopped)
            break;

        if (outcome == TrackExporter::Outcome::unchanged || outcome == TrackExporter::Outcome::skipped)
            addDone (track->getLength());

        if (threadShouldExit())
            break;
    }

    createdFiles = exporter.getCreatedFiles();
    problems = exporter.getProblems();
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
