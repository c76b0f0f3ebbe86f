#pragma once

#include <vector>

/**
    What the rows of the import-from-group dialog and its caller ask of the
    dialog: which tracks are ticked, and ticking a row's track.

    Implemented by FileBrowserTrackImportComponent. Threads: message thread.
*/
class FileBrowserTrackImportComponentInterface
{
public:
    virtual ~FileBrowserTrackImportComponentInterface() = default;

    /** One flag per track index of the source group (removed tracks
        included): true to import the track. */
    virtual std::vector<bool> getImportFlags() const = 0;

    /** Ticks or unticks the track shown at row. */
    virtual void toggleTrack (int row) = 0;
};
