/*
 * Specialises the shared browser table for the tracks of the current group: a row number is a
 * position in the group's track order, and getTrackIndexForRow turns it into the track index that
 * the group's methods take. A selection change made by the user makes the first selected row's
 * track the workspace's selected track, while refreshTable brings the table back to that track
 * quietly. Drags are taken only from this table and reorder tracks within the group where they
 * began. The remaining methods act on selected or given tracks: exporting through a folder chooser
 * and a job, copying into a new group, copying and pasting knob settings through the clipboard
 * member, and showing a track file's folder.
 */
#include "FileBrowserTrackComponent.h"
#include "BrowserDropRules.h"
#include "BrowserNames.h"
#include "BrowserSelection.h"
#include "TarvolinDragDetails.h"
#include "TarvolinTableTrackCustomComponent.h"
#include "engine/files/FilePaths.h"
#include "ui/look/TarvolinFonts.h"
#include "workspace/ExportTrackThread.h"
#include "workspace/TarvolinSettings.h"

namespace
{
    // Fields in Style's order: six channel pictures, the column name, width 285, height 371 and an
    // insertion-line x offset of 0.
    const FileBrowserGroupComponent::Style& getTracksStyle()
    {
        static const FileBrowserGroupComponent::Style style {
            "./Resources/fileBrowser/fileBrowserChannelEmpty.png",
            "./Resources/fileBrowser/fileBrowserChannelNormal.png",
            "./Resources/fileBrowser/fileBrowserChannelSelected.png",
            "./Resources/fileBrowser/fileBrowserChannelTop.png",
            "./Resources/fileBrowser/fileBrowserChannelBottom.png",
            "./Resources/fileBrowser/fileBrowserChannelHover.png",
            "Tracks", 285, 371, 0
        };

        return style;
    }

    // A negative first or a count of zero or less gives an empty set; (2, 3) gives rows {2, 3, 4}.
    juce::SparseSet<int> rowRange (int first, int count)
    {
        juce::SparseSet<int> rows;

        if (first >= 0 && count > 0)
            rows.addRange ({ first, first + count });

        return rows;
    }
}

FileBrowserTrackComponent::FileBrowserTrackComponent (TarvolinWorkspace& workspaceToUse,
                                                      juce::ApplicationCommandManager& commands)
    : FileBrowserGroupComponent (workspaceToUse, commands, getTracksStyle())
{
}

FileBrowserTrackComponent::~FileBrowserTrackComponent()
{
    // The rows go first: each stops listening to its selector with this table.
    table.setModel (nullptr);
}

//==============================================================================
int FileBrowserTrackComponent::getTrackIndexForRow (int row) const
{
    // The row is a display position; the group's order maps it to a track index, and -1 comes back
    // when there is no current group.
    const auto* group = getCurrentGroup();
    return group != nullptr ? group->getTrackAtOrderPosition (row) : -1;
}

bool FileBrowserTrackComponent::isRowTrackProcessed (int row) const
{
    const auto* group = getCurrentGroup();
    const auto index = getTrackIndexForRow (row);
    // False for a row with no group or no track behind it.
    return group != nullptr && index >= 0 && group->isTrackProcessed (index);
}

int FileBrowserTrackComponent::getNumRows()
{
    const auto* group = getCurrentGroup();
    // The number of active tracks, so a track only marked as removed gets no row.
    return group != nullptr ? group->getNumActiveTracks() : 0;
}

void FileBrowserTrackComponent::refreshTable()
{
    updateContentQuietly();

    if (const auto* group = getCurrentGroup())
    {
        const auto selected = table.getSelectedRows();
        // An empty selection counts as row 0 for the comparison.
        const auto first = selected.isEmpty() ? 0 : selected[0];

        // The table is corrected only when nothing is selected or the group's selected track is
        // not at the first selected row's position.
        if (selected.isEmpty() || group->getOrderPosition (group->getSelectedTrackIndex()) != first)
        {
            // A removed selected track has no row: nothing shows selected.
            const auto position = group->getOrderPosition (workspace.getSelectedTrackIndex());
            // The row is taken from the workspace's selected track; with position 3 the selection
            // becomes {3}, and a negative position leaves it empty.
            setSelectionQuietly (rowRange (position, 1));
        }
    }

    repaint();
}

//==============================================================================
void FileBrowserTrackComponent::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool rowIsSelected)
{
    // Here the table's own selection decides.
    const auto& image = rowIsSelected                  ? selectedImage
                      : row == hoveredRow.load()       ? hoverImage
                                                       : normalImage;

    g.drawImage (image, 0, 0, width, height, 0, 0, image.getWidth(), image.getHeight());
    paintInsertMarker (g, row, width, height);
}

void FileBrowserTrackComponent::paintCell (juce::Graphics& g, int row, int, int width, int height, bool rowIsSelected)
{
    // Only reached for a cell without a row component.
    const auto* group = getCurrentGroup();
    const auto index = getTrackIndexForRow (row);

    if (group == nullptr || index < 0)
        return;

    // White text on a selected row, black otherwise; a track that is not imported is drawn at 30%
    // opacity.
    g.setColour (rowIsSelected ? juce::Colours::white : juce::Colours::black);
    g.setOpacity (group->isTrackImported (index) ? 1.0f : 0.3f);
    g.setFont (TarvolinFonts::getTableFont());
    // Only the last path component of the track's name is shown, starting 35 pixels in.
    g.drawText (BrowserNames::getLastPathComponent (group->getTrackName (index)), 35, 0, width - 4, height,
                juce::Justification::centredLeft, true);
}

juce::Component* FileBrowserTrackComponent::refreshComponentForCell (int row, int columnId, bool isRowSelected,
                                                                     juce::Component* existing)
{
    // As in the group table: a component of the right type is reused and any other is deleted
    // before a new one is returned.
    auto* rowComponent = dynamic_cast<TarvolinTableTrackCustomComponent*> (existing);

    if (columnId != 1 || rowComponent == nullptr)
        delete existing;

    if (columnId != 1)
        return nullptr;

    const auto* group = getCurrentGroup();
    const auto index = getTrackIndexForRow (row);

    if (rowComponent == nullptr)
        rowComponent = new TarvolinTableTrackCustomComponent (*this, group != nullptr ? group->getTrackName (index)
                                                                                      : juce::String());

    // update runs on every refresh, as a reused component may now stand for another row; without a
    // group it shows an empty name and Other.
    if (group == nullptr)
        rowComponent->update ({}, row, DrumType::other, isRowSelected);
    else if (const auto track = group->getTrack (index); track != nullptr)
        rowComponent->update (BrowserNames::getTrackDisplayName (*track), row, group->getTrackDrumType (index), isRowSelected);

    return rowComponent;
}

void FileBrowserTrackComponent::selectedRowsChanged (int)
{
    auto* group = getCurrentGroup();

    // Selection changes made quietly, and any while no group is current, do not reach the
    // workspace.
    if (isRefreshing() || group == nullptr)
        return;

    const auto rows = BrowserSelection::limitToRows (table.getSelectedRows(), getNumRows());

    // With nothing selected the first track shown stands in: track 0 may be removed.
    if (rows.isEmpty())
    {
        // The first row's track is selected with the third argument true; when the group has no
        // track at position 0 nothing happens.
        if (const auto first = group->getTrackAtOrderPosition (0); first >= 0)
            workspace.setSelectedTrack (group, first, true);

        return;
    }

    // Only the first selected row decides: rows {2..4} make the track at position 2 the selected
    // track.
    if (const auto index = group->getTrackAtOrderPosition (rows[0]); index >= 0)
        workspace.setSelectedTrack (group, index, false);
}

void FileBrowserTrackComponent::deleteKeyPressed (int)
{
    const auto* group = getCurrentGroup();

    if (group == nullptr)
        return;

    const auto rows = BrowserSelection::expandRows (BrowserSelection::limitToRows (table.getSelectedRows(), getNumRows()));
    std::vector<int> indexes;

    // Rows with no track behind them are left out.
    for (auto row : rows)
        if (const auto index = group->getTrackAtOrderPosition (row); index >= 0)
            indexes.push_back (index);

    if (indexes.empty())
        return;

    // Sorted so that the loop below removes tracks from the highest index down.
    std::sort (indexes.begin(), indexes.end());

    // Removed tracks are only marked: closing without saving brings them back.
    const auto groupIndex = workspace.getCurrentGroupIndex();

    for (auto index = indexes.rbegin(); index != indexes.rend(); ++index)
        workspace.removeTrackFromGroup (*index, groupIndex);

    // The smallest deleted row clamped to the rows left: deleting rows 4 and 5 of 6 leaves 4 rows,
    // so row 3 is selected.
    selectRowAndNotify (BrowserSelection::getRowAfterDelete (rows.front(), getNumRows()));
}

void FileBrowserTrackComponent::comboBoxChanged (juce::ComboBox* box)
{
    auto* group = getCurrentGroup();
    const auto* selector = dynamic_cast<FileBrowserComboBox*> (box);

    // The selector carries its row number, set by the row, and the track behind it is looked up
    // through the current order; a row with no track changes nothing.
    if (group == nullptr || selector == nullptr)
        return;

    // The group notes a need for analysis only when the type really changes.
    if (const auto index = getTrackIndexForRow (selector->getRowNumber()); index >= 0)
        group->setTrackDrumType (index, selector->getDrumType());
}

//==============================================================================
bool FileBrowserTrackComponent::isInterestedInDragSource (const SourceDetails& details)
{
    // Only this table's own rows: group rows name no tracks.
    const auto* drag = TarvolinDragDetails::fromDescription (details.description);
    // Only drags started in this table are accepted.
    return drag != nullptr && drag->getSource() == this;
}

void FileBrowserTrackComponent::itemDropped (const SourceDetails& details)
{
    const TarvolinDragDetails::Ptr drag (TarvolinDragDetails::fromDescription (details.description));
    auto* group = getCurrentGroup();

    // The rows name positions in the group the drag began in.
    if (drag != nullptr && drag->getSource() == this && ! drag->rows.isEmpty()
        && group != nullptr && drag->group.get() == group)
    {
        const auto dragged = BrowserSelection::expandRows (drag->rows);
        // The target is worked out from the drop position, the scroll and the current row count.
        const auto target = BrowserDropRules::getInsertionIndex (details.localPosition.y, getScrollY(), getNumRows());
        // moveTracks reorders the group and returns the row where the moved block begins.
        const auto first = BrowserDropRules::moveTracks (*group, dragged, target);

        int numMoved = 0;

        // Only dragged rows that still exist are counted: {1, 2, 9} with 5 rows gives 2.
        for (auto row : dragged)
            if (row < getNumRows())
                ++numMoved;

        updateContentQuietly();
        // The moved tracks are selected without this selection change reaching the workspace.
        setSelectionQuietly (rowRange (first, numMoved));
    }

    endDragFeedback();
}

//==============================================================================
std::vector<int> FileBrowserTrackComponent::getSelectedRowsInTrackOrder() const
{
    std::vector<int> rows;
    const auto* group = getCurrentGroup();

    if (group == nullptr)
        return rows;

    const auto selected = getSelectedRows();

    // Track indexes are walked in ascending order, so the rows come out in track order, not
    // display order: with track 0 at row 2 and track 1 at row 0, the selection {0, 2} gives [2,
    // 0].
    for (int index = 0; index < group->getNumTracks(); ++index)
        if (const auto row = group->getOrderPosition (index); row >= 0 && selected.contains (row))
            rows.push_back (row);

    return rows;
}

void FileBrowserTrackComponent::exportTrackAtRow (int row)
{
    auto* group = getCurrentGroup();
    const auto index = getTrackIndexForRow (row);

    // Only a processed track of an analysed group is exported; anything else returns before any
    // prompt.
    if (group == nullptr || ! group->isAnalysed() || index < 0 || ! group->isTrackProcessed (index))
        return;

    auto& prompts = workspace.getPrompts();
    const juce::WeakReference<Group> exportedGroup (group);
    auto folder = workspace.getDefaultExportFolder();

    // A folder is asked for only while the export path setting is unset; otherwise the default
    // export folder is used.
    if (TarvolinSettings::getInstance().isUnset (TarvolinSettings::Field::exportPath))
    {
        const auto stored = workspace.getPropertiesFile().getValue (TarvolinWorkspace::lastExportFolderKey);
        const auto* selectedTrack = workspace.getSelectedTrack();

        UserPrompts::FileChoice choice;
        choice.mode = UserPrompts::FileChoice::Mode::openFolders;
        choice.title = exportChooserTitle
                       + (selectedTrack != nullptr ? BrowserNames::getLastPathComponent (selectedTrack->getPath()) : juce::String());
        // The chooser opens at the last export folder when one is stored, otherwise at the default
        // one.
        choice.initialLocation = stored.isNotEmpty() ? workspace.getLastExportFolder() : workspace.getDefaultExportFolder();
        choice.patterns = "*.wav;*.aiff";

        const auto chosen = prompts.chooseFiles (choice);

        // Cancelling the chooser gives an empty result and nothing is exported.
        if (chosen.isEmpty())
            return;

        folder = chosen.getFirst();
    }

    // The chooser ran a modal loop: the group must still be there.
    if (exportedGroup == nullptr || exportedGroup->getTrack (index) == nullptr)
        return;

    // The job is built with the folder's path, the group and the track index; it tells below
    // whether its output file already exists.
    ExportTrackThread job (folder.getFullPathName(), exportedGroup.get(), index);

    if (job.outputFileExists())
    {
        const auto answer = prompts.ask ({ "Warning", "Do you want to overwrite previously exported files?",
                                           { { "Overwrite", 1, UserPrompts::Key::returnKey },
                                             { "Cancel", 0, UserPrompts::Key::escapeKey } }, {} });

        // Any answer but Overwrite keeps the folder as the last export folder and stops before the
        // job runs.
        if (answer.result != 1)
        {
            workspace.setLastExportFolder (folder);
            return;
        }
    }
    else
    {
        workspace.setLastExportFolder (folder);
    }

    // runJob reports whether the job finished, was cancelled or failed.
    const auto outcome = prompts.runJob (job);

    // A cancelled job's output file is deleted; a failure is shown only when the job gave a
    // message.
    if (outcome == JobOutcome::cancelled)
        job.deleteOutputFile();
    else if (outcome == JobOutcome::failed && job.getFailureMessage().isNotEmpty())
        prompts.warn (job.getFailureMessage());
}

void FileBrowserTrackComponent::exportSelectedTracks()
{
    // Each export may ask for a folder and runs a job: the rows are taken first.
    for (auto row : getSelectedRowsInTrackOrder())
        exportTrackAtRow (row);
}

void FileBrowserTrackComponent::copySelectedTracksToNewGroup()
{
    auto* source = getCurrentGroup();

    if (source == nullptr)
        return;

    // The flags and a weak reference are taken before newGroup, so the copy uses the rows selected
    // now and is skipped if the source group is gone by then.
    const auto copyFlags = BrowserDropRules::getFlagsForRows (*source, BrowserSelection::expandRows (getSelectedRows()));
    const juce::WeakReference<Group> sourceGroup (source);

    if (auto* target = workspace.newGroup (true, true); target != nullptr && sourceGroup != nullptr)
        workspace.importTracksFromGroup (sourceGroup.get(), target, copyFlags);
}

void FileBrowserTrackComponent::copyTrackSettings (const Track* track)
{
    const auto* group = getCurrentGroup();

    // Only a track of the current group is copied; the clipboard holds its knob values.
    if (track != nullptr && group != nullptr && group->indexOfTrack (track) >= 0)
        clipboard.copy (track->getKnobValues());
}

void FileBrowserTrackComponent::pasteTrackSettings (Track* track)
{
    auto* group = getCurrentGroup();
    const auto index = group != nullptr && track != nullptr ? group->indexOfTrack (track) : -1;

    if (index < 0 || ! clipboard.hasSettings())
        return;

    // The track's own bypass is kept; only focus and fine come from the clipboard.
    const auto bypass = track->getKnobValues().bypass;

    // Through the group while the track is selected: the playing side reads
    // the group's copy of the knobs, and the group is marked changed.
    workspace.setSelectedTrack (group, index, false);

    // When the selection took effect the group's copy of the knobs is set; otherwise the track is
    // set directly and the group is marked changed by hand.
    if (group->getSelectedTrack() == track)
    {
        group->setSelectedTrackKnobs (clipboard.getFocus(), clipboard.getFine(), bypass);
    }
    else
    {
        track->setKnobValues (clipboard.getFocus(), clipboard.getFine(), bypass);
        group->setModified (true);
    }

    // The track is selected again with the third argument true once its knobs are set, and the
    // group queues an overview job for the new values.
    workspace.setSelectedTrack (group, index, true);
    group->queueOverviewJob();
}

void FileBrowserTrackComponent::showTrackInFileManager (const Track* track)
{
    const auto* group = getCurrentGroup();

    if (track == nullptr || group == nullptr || group->indexOfTrack (track) < 0)
        return;

    // The path is turned into a File; only an existing file has its parent folder opened by the
    // system.
    const auto file = fileFromPath (track->getPath());

    // A path that names no existing file gets a warning instead.
    if (file.existsAsFile())
        workspace.getPrompts().openWithSystem (file.getParentDirectory().getFullPathName());
    else
        workspace.getPrompts().warn ("File does not exist!");
}
