#include "ExportTrackThread.h"
#include "ExportTargets.h"
#include "engine/ExportFileNaming.h"
#include "engine/Group.h"
#include "engine/TrackExporter.h"

#include <iostream>

ExportTrackThread::ExportTrackThread (const juce::String& folderPath, Group* groupToExport, int indexOfTrack)
    : ThreadWithProgressWindow ("Exporting Track to folder " + folderPath, true, true, 10000, "Cancel"),
      folder (folderPath), group (groupToExport), trackIndex (indexOfTrack)
{
}

ExportTrackThread::~ExportTrackThread()
{
    group = nullptr;
}

void ExportTrackThread::reportProgress (double value)
{
    reportedProgress = value;
    setProgress (value);
}

void ExportTrackThread::run()
{
    createdFiles.clear();
    problems.clear();
    reportProgress (0.0);

    auto* g = group.get();
    auto track = g != nullptr ? g->getTrack (trackIndex) : nullptr;

    if (track == nullptr)
    {
        problems.add ("The track to export is no longer there.");
        return;
    }

    const auto storageFile = ExportTargets::getStorageFile (*g);
    TrackExporter exporter (storageFile, ExportTargets::getSourceFiles (*g));

    if (! exporter.canRead())
    {
        std::cout << g->getStoragePath() << " - Failed to create file." << std::endl;
        problems.add ("The group's storage file " + storageFile.getFullPathName() + " could not be read.");
        return;
    }

    const auto length = track->getLength();
    juce::int64 done = 0;

    // An unprocessed track is copied as it is; a processed one rendered at its knob set.
    exporter.writeTrack (trackIndex, *track, getExportFile (folder, *track), ! track->isProcessed(),
                         [this, &done, length] (int numSamples)
                         {
                             done += numSamples;
                             reportProgress ((double) done / (double) length);
                         },
                         [this] { return threadShouldExit(); });

    createdFiles = exporter.getCreatedFiles();
    problems = exporter.getProblems();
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
    if (createdFiles.isEmpty())
        return false;

    const auto deleted = TrackExporter::deleteCreatedFiles (createdFiles);
    createdFiles.clear();
    return deleted;
}
