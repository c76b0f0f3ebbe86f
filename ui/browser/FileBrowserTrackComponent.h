#pragma once

#include "FileBrowserGroupComponent.h"
#include "TrackSettingsClipboard.h"

/**
    The right column of the file browser: one row per active track of the
    workspace's current group, in the group's display order. Each row is a
    TarvolinTableTrackCustomComponent with the track's file name, its
    drum-type selector and, on the selected row of a processed track, an
    export button.

    Selecting rows selects the first one's track in the workspace; Delete
    marks the selected tracks removed; a row's selector changes its track's
    type; rows are reordered by dragging them within this table and copied
    into groups by dropping them on the groups table. It takes over the
    groups table's painting, its clicks on the empty area and its drag and
    drop state, and accepts only drags of its own rows.

    It also carries what the track rows' menu does, so that the work goes on
    when the menu's row is deleted by a refresh inside a modal loop: copying
    tracks into a new group, the settings clipboard, exporting and showing a
    track's folder.

    Owner: the main component, like the groups table. Threads: message
    thread only; an export job runs on its own thread while the message
    thread waits in the prompts.
*/
class FileBrowserTrackComponent : public FileBrowserGroupComponent,
                                  public juce::ComboBox::Listener
{
public:
    FileBrowserTrackComponent (TarvolinWorkspace& workspace, juce::ApplicationCommandManager& commandManager);
    ~FileBrowserTrackComponent() override;

    void refreshTable() override;

    /** The current group's track index shown at row; -1 without one. */
    int getTrackIndexForRow (int row) const;

    /** True when the current group's track at row exists and is processed. */
    bool isRowTrackProcessed (int row) const;

    /** Exports the processed track shown at row of an analysed current
        group: into the default export folder, or, when the export setting
        asks for a target, into a chosen folder; asks before replacing an
        earlier export. Does nothing for any other row. */
    void exportTrackAtRow (int row);

    //==============================================================================
    // The track menu's work (the rows call these)

    /** Copies the tracks of the selected rows into a new group, which
        becomes current; with no row selected the new group stays empty. */
    void copySelectedTracksToNewGroup();

    /** Keeps the focus and fine of the set the track uses (a track of the
        current group; nullptr does nothing). */
    void copyTrackSettings (const Track* track);

    /** Writes the kept focus and fine into the set the track uses, keeping
        its bypass, selects the track and marks its group changed. */
    void pasteTrackSettings (Track* track);

    /** Exports every selected processed track, one after another. */
    void exportSelectedTracks();

    /** Opens the folder of the track's source file in the file manager;
        says so when the file is gone. */
    void showTrackInFileManager (const Track* track);

    TrackSettingsClipboard& getClipboard() noexcept             { return clipboard; }

    //==============================================================================
    void comboBoxChanged (juce::ComboBox* box) override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool isRowSelected,
                                              juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    /** The title of the folder chooser, before the selected track's file name. */
    static constexpr const char* exportChooserTitle = "Choose a directory to export your audio - ";

private:
    /** The rows of the current group's tracks among the selected rows, in
        track-list order. */
    std::vector<int> getSelectedRowsInTrackOrder() const;

    TrackSettingsClipboard clipboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileBrowserTrackComponent)
};
