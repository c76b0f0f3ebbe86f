/*
 * Collects the files an export must not overwrite, and decides whether an existing export file
 * would be replaced by a new export.
 */
#include "workspace/ExportTargets.h"
#include "engine/export/TrackExporter.h"
#include "engine/files/FilePaths.h"
#include "engine/model/Group.h"

namespace ExportTargets
{
juce::Array<juce::File> getSourceFiles (const Group& group)
{
    juce::Array<juce::File> files;

    for (int i = 0; i < group.getNumTracks(); ++i)
        if (auto track = group.getTrack (i))
            files.add (TrackExporter::getSourceFile (*track));

    return files;
}

juce::File getStorageFile (const Group& group)
{
    return fileFromPath (group.getStoragePath());
}

bool isEarlierExport (const juce::File& exportFile, const juce::Array<juce::File>& sourceFiles)
{
    // A default File has no path, so it never counts as an earlier export.
    if (exportFile == juce::File() || ! exportFile.exists())
        return false;

    // A match with any source file means the path holds a track's source, not an export.
    for (auto& source : sourceFiles)
        if (TrackExporter::isSameFile (exportFile, source))
            return false;

    return true;
}
}
