/*
 * Drives the group table: the table asks this model for its rows, which are read from the
 * workspace on every paint or refresh, and selection changes made by the user are handed back to
 * the workspace in selectedRowsChanged. Changes the code makes itself go through
 * updateContentQuietly and setSelectionQuietly, which raise the refreshing flag so that
 * selectedRowsChanged ignores them and nothing is sent back to the workspace. Drag and drop shares
 * insertIndex, hoveredRow, hoverFromDrag and showDropHint across three steps: dragFromRow starts a
 * drag of the selected rows, itemDragMove updates the marker or the hover from the mouse, and
 * itemDropped reorders groups or copies tracks before endDragFeedback clears that state. The Style
 * handed to the protected constructor picks the pictures and the column, so the track table reuses
 * the same painting.
 */
#include "FileBrowserGroupComponent.h"
#include "BrowserDropRules.h"
#include "BrowserNames.h"
#include "BrowserSelection.h"
#include "TarvolinDragDetails.h"
#include "TarvolinTableGroupCustomComponent.h"
#include "engine/files/ResourceFiles.h"

namespace
{
    // A function-local static built on the first call; its fields follow Style's order: six image
    // paths, the column name, width 135, height 371 and an insertion-line x offset of 3.
    const FileBrowserGroupComponent::Style& getGroupsStyle()
    {
        static const FileBrowserGroupComponent::Style style {
            "./Resources/fileBrowser/fileBrowserTrackEmpty.png",
            "./Resources/fileBrowser/fileBrowserTrackNormal.png",
            "./Resources/fileBrowser/fileBrowserTrackSelected.png",
            "./Resources/fileBrowser/fileBrowserTrackTop.png",
            "./Resources/fileBrowser/fileBrowserTrackBottom.png",
            "./Resources/fileBrowser/fileBrowserTrackHover.png",
            "Groups", 135, 371, 3
        };

        return style;
    }

    // ImageCache gives an invalid image when the file cannot be loaded, which is why paint and
    // paintInsertMarker test isValid before drawing the empty and insert pictures.
    juce::Image loadImage (const char* path)
    {
        return juce::ImageCache::getFromFile (getResourceFile (path));
    }

    // A negative row gives an empty set, so a current group index of -1 clears the selection
    // instead of selecting a row that does not exist.
    juce::SparseSet<int> singleRow (int row)
    {
        juce::SparseSet<int> rows;

        if (row >= 0)
            rows.addRange ({ row, row + 1 });

        return rows;
    }
}

//==============================================================================
FileBrowserGroupComponent::FileBrowserGroupComponent (TarvolinWorkspace& workspaceToUse,
                                                      juce::ApplicationCommandManager& commands)
    : FileBrowserGroupComponent (workspaceToUse, commands, getGroupsStyle())
{
}

FileBrowserGroupComponent::FileBrowserGroupComponent (TarvolinWorkspace& workspaceToUse,
                                                      juce::ApplicationCommandManager& commands,
                                                      const Style& styleToUse)
    : workspace (workspaceToUse),
      commandManager (commands),
      style (styleToUse)
{
    setWantsKeyboardFocus (true);

    addAndMakeVisible (table);
    // From here on the table calls back into this object's TableListBoxModel methods for row
    // counts, painting and row components.
    table.setModel (this);

    loadImages();

    // Vertical scroll bar shown, horizontal one hidden: the single column is exactly as wide as
    // the component.
    table.getViewport()->setScrollBarsShown (true, false, false, false);
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (0xFF808080));
    table.setOutlineThickness (0);

    auto& header = table.getHeader();
    header.removeAllColumns();
    // Minimum, maximum and initial width are all style.width, so the column cannot be resized.
    header.addColumn (style.columnName, 1, style.width, style.width, style.width,
                      juce::TableHeaderComponent::visible | juce::TableHeaderComponent::draggable
                          | juce::TableHeaderComponent::appearsOnColumnMenu);
    // A header height of 0 hides the header, which leaves the column name unseen.
    table.setHeaderHeight (0);
    table.setRowHeight (rowHeight);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);

    setSize (style.width, style.height);

    // The table's own events only: clicks on the area below the last row.
    table.addMouseListener (this, false);
}

// Both are undone before the members go, so the table no longer routes mouse events or model
// callbacks to this object while it is being destroyed.
FileBrowserGroupComponent::~FileBrowserGroupComponent()
{
    table.removeMouseListener (this);
    table.setModel (nullptr);
}

void FileBrowserGroupComponent::loadImages()
{
    emptyImage = loadImage (style.emptyImage);
    normalImage = loadImage (style.normalImage);
    selectedImage = loadImage (style.selectedImage);
    topImage = loadImage (style.topImage);
    bottomImage = loadImage (style.bottomImage);
    // Each picture comes from the style, so the group and track tables load different sets through
    // this same code.
    hoverImage = loadImage (style.hoverImage);

    // Both tables draw the same insertion line.
    insertImage = loadImage ("./Resources/fileBrowser/fileBrowserChannelInsert.png");
}

//==============================================================================
juce::SparseSet<int> FileBrowserGroupComponent::getSelectedRows() const
{
    return table.getSelectedRows();
}

Group* FileBrowserGroupComponent::getCurrentGroup() const
{
    return workspace.getCurrentGroup();
}

void FileBrowserGroupComponent::setHoveredRow (int row)
{
    // A hover set by the row's own mouse handling clears hoverFromDrag, so that itemDragExit and
    // endDragFeedback leave this hover alone.
    hoveredRow = row;
    hoverFromDrag = false;
    repaint();
}

void FileBrowserGroupComponent::setSelection (const juce::SparseSet<int>& rows, juce::NotificationType notification)
{
    // Rows past the end are dropped: {3..6} with 4 rows left becomes {3}.
    table.setSelectedRows (BrowserSelection::limitToRows (rows, getNumRows()), notification);
}

void FileBrowserGroupComponent::setSelectionQuietly (const juce::SparseSet<int>& rows)
{
    // ScopedValueSetter puts back the earlier value on return, so a quiet call nested inside
    // another keeps the flag raised until the outer one ends.
    const juce::ScopedValueSetter<bool> quiet (refreshing, true);
    setSelection (rows, juce::dontSendNotification);
}

void FileBrowserGroupComponent::updateContentQuietly()
{
    // updateContent tells the model when it cuts the selection to fewer rows.
    const juce::ScopedValueSetter<bool> quiet (refreshing, true);
    table.updateContent();
}

void FileBrowserGroupComponent::selectRowAlone (int row)
{
    // isPositiveAndBelow rejects both negative rows and rows at or past getNumRows; selectRow then
    // scrolls the row into view, deselects the others first and tells the model.
    if (juce::isPositiveAndBelow (row, getNumRows()))
        table.selectRow (row, false, true);
}

void FileBrowserGroupComponent::selectRowAndNotify (int row)
{
    // Without a current group there is nothing for a new selection to point at, so the table is
    // left as it is.
    if (getCurrentGroup() == nullptr)
        return;

    // The table learns the current row count before the selection is set, so it does not cut the
    // new selection against a stale count; a row of -1 gives an empty selection, which is still
    // announced.
    updateContentQuietly();
    setSelection (singleRow (row), juce::sendNotification);
}

void FileBrowserGroupComponent::renameGroup (int index, const juce::String& name)
{
    // When getGroup gives null for the index nothing changes.
    if (auto* group = workspace.getGroup (index))
        group->setName (BrowserNames::limitToStorableName (name));
}

void FileBrowserGroupComponent::refreshTable()
{
    updateContentQuietly();

    const auto selected = table.getSelectedRows();
    const auto current = workspace.getCurrentGroupIndex();

    // Only a mismatch is corrected: selected {2} with current group 4 becomes {4}, and with no
    // current group (-1) the selection ends up empty.
    if (selected.isEmpty() || selected[0] != current)
        setSelectionQuietly (singleRow (current));

    repaint();
}

int FileBrowserGroupComponent::getScrollY() const
{
    return table.getViewport()->getViewPositionY();
}

//==============================================================================
void FileBrowserGroupComponent::resized()
{
    // The table covers the whole component and has a transparent background, so the frame that
    // paint draws shows through around and below the rows.
    table.setBounds (getLocalBounds());
}

void FileBrowserGroupComponent::paint (juce::Graphics& g)
{
    // Top picture, then the empty-row tile repeated from below it, then the bottom picture at the
    // lower edge: the rows are drawn over this frame by the table.
    g.drawImageAt (topImage, 0, 0);

    if (emptyImage.isValid())
    {
        g.setTiledImageFill (emptyImage, 0, 0, 1.0f);
        g.fillRect (0, topImage.getHeight(), getWidth(), getHeight() - bottomImage.getHeight());
    }

    g.setOpacity (1.0f);
    g.drawImageAt (bottomImage, 0, getHeight() - bottomImage.getHeight());

    const auto numRows = getNumRows();

    // With 3 rows and no scrolling the text area starts at y = (3 + 1) * 42 = 168.
    if (showDropHint)
    {
        // One empty row slot between the last row and the text.
        const auto y = (numRows + 1) * rowHeight - getScrollY();
        g.setColour (juce::Colour (dropHintColour));
        g.drawFittedText ("Dropping the files here will create a new Group",
                          0, y, table.getWidth(), getHeight() - y, juce::Justification::centred, 10, 0.7f);
    }

    if (insertIndex == numRows && insertImage.isValid())
    {
        // The lower half of the line after the last row; the row draws the upper one.
        const auto half = insertImage.getHeight() / 2;
        // Example: 5 rows, unscrolled, image 10 pixels high: source rows 5..9 of the image are
        // drawn 5 pixels high at y = 210.
        g.drawImage (insertImage, 0, numRows * rowHeight - getScrollY(), getWidth(), half,
                     0, half, insertImage.getWidth(), insertImage.getHeight() - half);
    }
}

void FileBrowserGroupComponent::mouseDown (const juce::MouseEvent& event)
{
    // Only popup-menu presses (a right-click or the platform's equivalent) open the menu; other
    // presses do nothing here.
    if (event.mods.isPopupMenu())
        showEmptyAreaMenu();
}

void FileBrowserGroupComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    // invokeDirectly with true runs the command asynchronously, so the new group is made after
    // this mouse event returns.
    commandManager.invokeDirectly (newGroupCommand, true);
}

void FileBrowserGroupComponent::showEmptyAreaMenu()
{
    const auto result = workspace.getPrompts().showMenu ({ { 1, "New Group" }, { 2, "Open Group" } },
                                                         emptyAreaMenuItemHeight);

    // Any other result, such as dismissing the menu, invokes nothing.
    if (result == 1)
        commandManager.invokeDirectly (newGroupCommand, true);
    else if (result == 2)
        commandManager.invokeDirectly (openGroupCommand, true);
}

//==============================================================================
int FileBrowserGroupComponent::getNumRows()
{
    // Rows are groups in the workspace's order, so row n is workspace.getGroup (n).
    return workspace.getNumGroups();
}

void FileBrowserGroupComponent::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool)
{
    // The current group is highlighted, whatever the table's selection.
    const auto& image = row == workspace.getCurrentGroupIndex() ? selectedImage
                      : row == hoveredRow.load()                ? hoverImage
                                                                : normalImage;

    g.drawImage (image, 0, 0, width, height, 0, 0, image.getWidth(), image.getHeight());
    paintInsertMarker (g, row, width, height);
}

void FileBrowserGroupComponent::paintInsertMarker (juce::Graphics& g, int row, int width, int height)
{
    // The insertion line is split across the boundary between row insertIndex - 1 and row
    // insertIndex. With insertIndex 2 and a 10-pixel image, row 2 draws image rows 5..9 at its top
    // and row 1 draws image rows 0..4 at its bottom. An insertIndex of -1 matches no row, so
    // nothing is drawn.
    if (! insertImage.isValid())
        return;

    const auto half = insertImage.getHeight() / 2;

    if (row == insertIndex)
        g.drawImage (insertImage, style.insertMarkerX, 0, width, half,
                     0, half, insertImage.getWidth(), insertImage.getHeight() - half);

    if (row == insertIndex - 1)
        g.drawImage (insertImage, style.insertMarkerX, height - half, width, half,
                     0, 0, insertImage.getWidth(), half);
}

// Left empty: every cell in column 1 gets a row component from refreshComponentForCell.
void FileBrowserGroupComponent::paintCell (juce::Graphics&, int, int, int, int, bool)
{
}

juce::Component* FileBrowserGroupComponent::refreshComponentForCell (int row, int columnId, bool,
                                                                     juce::Component* existing)
{
    // An existing component of the right type is reused; any other is deleted here, since the
    // table drops whatever it passed in and keeps the returned component.
    auto* rowComponent = dynamic_cast<TarvolinTableGroupCustomComponent*> (existing);

    if (columnId != 1 || rowComponent == nullptr)
        delete existing;

    if (columnId != 1)
        return nullptr;

    const auto* group = workspace.getGroup (row);
    // A row with no group behind it shows an empty name.
    const auto name = group != nullptr ? group->getName() : juce::String();

    if (rowComponent == nullptr)
        rowComponent = new TarvolinTableGroupCustomComponent (*this, name);

    // update runs on every refresh as well, because a reused component may now stand for a
    // different row, name or current state.
    rowComponent->update (name, row, row == workspace.getCurrentGroupIndex());
    return rowComponent;
}

int FileBrowserGroupComponent::getColumnAutoSizeWidth (int)
{
    // Auto-sizing keeps the fixed style width.
    return style.width;
}

void FileBrowserGroupComponent::selectedRowsChanged (int)
{
    if (refreshing)
        return;

    // The first selected row becomes the current group; an empty selection leaves the current
    // group as it was.
    if (const auto rows = BrowserSelection::limitToRows (table.getSelectedRows(), getNumRows()); ! rows.isEmpty())
        workspace.setCurrentGroup (rows[0]);
}

void FileBrowserGroupComponent::deleteKeyPressed (int)
{
    // expandRows returns rows in ascending order, so rows.front() is the smallest selected row.
    const auto rows = BrowserSelection::expandRows (BrowserSelection::limitToRows (table.getSelectedRows(), getNumRows()));

    if (rows.empty())
        return;

    // Closing asks about unsaved work and may run save jobs: the groups are
    // held by reference, as the list changes under the questions.
    std::vector<juce::WeakReference<Group>> groups;

    // Each row's Group is held through a WeakReference; one that gets closed during the loop reads
    // back as null instead of dangling.
    for (auto row : rows)
        groups.emplace_back (workspace.getGroup (row));

    // Groups are closed from the last selected row up to the first.
    for (auto group = groups.rbegin(); group != groups.rend(); ++group)
    {
        // The index is looked up again for each group, since earlier closes shift the positions of
        // the groups after them.
        const auto index = workspace.indexOfGroup (group->get());

        // A group that is no longer in the workspace is skipped.
        if (index < 0)
            continue;

        // Cancel keeps this group and the ones before it.
        if (! workspace.closeGroup (index, false))
            return;
    }

    // The smallest deleted row, clamped to the groups left: deleting rows 2 and 3 of 5 leaves 3
    // groups, so row 2 is selected; with none left the row is -1 and nothing is selected.
    selectRowAndNotify (BrowserSelection::getRowAfterDelete (rows.front(), workspace.getNumGroups()));
}

//==============================================================================
void FileBrowserGroupComponent::dragFromRow (juce::Component& rowComponent, int rowNumber, const juce::MouseEvent& event)
{
    // Each mouseDrag event calls this; once a drag is running the later events are ignored.
    if (isDragAndDropActive())
        return;

    const auto rows = BrowserSelection::limitToRows (getSelectedRows(), getNumRows());

    if (! rows.contains (rowNumber))
    {
        // The first drag event of an unselected row selects it; the next one drags.
        anchorRow = rowNumber;
        selectRowAlone (rowNumber);
        return;
    }

    // The row a drag begins on becomes the anchor for later shift-clicks.
    anchorRow = rowNumber;

    // The var holds the reference-counted details with the rows, the current group and this table
    // as source; drop targets read them back through fromDescription.
    juce::var description (new TarvolinDragDetails (rows, workspace.getCurrentGroup(), *this));

    int imageX = 0, imageY = 0;
    // imageX and imageY receive where the snapshot sits in the table's coordinates.
    auto image = table.createSnapshotOfRows (rows, imageX, imageY);

    // Where windows cannot be see-through (X11 without a compositor) the
    // framework fills the picture's window white first: the rows come dimmed
    // on black instead.
    if (! juce::Desktop::canUseSemiTransparentWindows())
    {
        // A cleared ARGB image of the same size, filled black and then overdrawn with the rows.
        juce::Image opaque (juce::Image::ARGB, image.getImage().getWidth(), image.getImage().getHeight(), true);
        juce::Graphics g (opaque);
        g.fillAll (juce::Colours::black);
        g.drawImageAt (image.getImage(), 0, 0);
        image = juce::ScaledImage (opaque, image.getScale());
    }

    const auto mouse = event.getEventRelativeTo (&table).getMouseDownPosition();
    // The image's offset from the pointer keeps the picture where the rows were: snapshot at (0,
    // 84) and mouse-down at (50, 100) give (-50, -16).
    const juce::Point<int> offset (imageX - mouse.x, imageY - mouse.y);

    // The image floats in a window of its own: as a child of this table it
    // could not find the other table to drop on.
    startDragging (description, &rowComponent, image, true, &offset, &event.source);
}

// Drags from either table are accepted as long as their details name a source.
bool FileBrowserGroupComponent::isInterestedInDragSource (const SourceDetails& details)
{
    const auto* drag = TarvolinDragDetails::fromDescription (details.description);
    return drag != nullptr && drag->getSource() != nullptr;
}

void FileBrowserGroupComponent::updateInsertIndex (juce::Point<int> position)
{
    // The insertion index comes from the y position, the scroll position and the row count;
    // scrolling to that row lets a drag near the edge move the list.
    insertIndex = BrowserDropRules::getInsertionIndex (position.y, getScrollY(), getNumRows());
    table.scrollToEnsureRowIsOnscreen (insertIndex);
    // A reorder never makes a new group, so the hint stays off.
    showDropHint = false;
}

void FileBrowserGroupComponent::updateHoveredRowForDrop (juce::Point<int> position)
{
    // -1 means the mouse is over no row; the hint then shows, since dropTracks makes a new group
    // for a drop there.
    hoveredRow = BrowserDropRules::getHoveredRow (position.x, position.y, getScrollY(), table.getWidth(), getNumRows());
    hoverFromDrag = true;
    showDropHint = hoveredRow.load() < 0;
}

void FileBrowserGroupComponent::itemDragMove (const SourceDetails& details)
{
    // Groups dragged from this table move the insertion line; tracks from the other table move the
    // hover. Details that cannot be read only cause a repaint.
    if (const auto* drag = TarvolinDragDetails::fromDescription (details.description))
    {
        if (drag->getSource() == this)
            updateInsertIndex (details.localPosition);
        else
            updateHoveredRowForDrop (details.localPosition);
    }

    repaint();
}

void FileBrowserGroupComponent::itemDragExit (const SourceDetails&)
{
    // With insertIndex at -1 neither paint nor any row draws an insertion line.
    insertIndex = -1;
    showDropHint = false;

    // A hover that the drag set would stay: the rows do not hear the mouse
    // leave while another row holds it.
    if (hoverFromDrag)
    {
        hoveredRow = -1;
        hoverFromDrag = false;
    }

    repaint();
}

void FileBrowserGroupComponent::endDragFeedback()
{
    insertIndex = -1;
    showDropHint = false;

    if (hoverFromDrag)
    {
        hoveredRow = -1;
        hoverFromDrag = false;
    }

    // The rows are refreshed after a reorder or a new group without the resulting selection change
    // reaching the workspace.
    updateContentQuietly();
    repaint();
}

void FileBrowserGroupComponent::itemDropped (const SourceDetails& details)
{
    // Held for the whole drop: a copy runs jobs, in whose loops the drag ends.
    const TarvolinDragDetails::Ptr drag (TarvolinDragDetails::fromDescription (details.description));

    // A drag with no readable details or no rows only clears the feedback.
    if (drag != nullptr && ! drag->rows.isEmpty())
    {
        // The dragged rows in ascending order, as dropGroups and dropTracks expect.
        const auto dragged = BrowserSelection::expandRows (drag->rows);

        if (drag->getSource() == this)
            dropGroups (dragged, details.localPosition);
        else
            dropTracks (*drag, dragged, details.localPosition);
    }

    endDragFeedback();
}

void FileBrowserGroupComponent::dropGroups (const std::vector<int>& dragged, juce::Point<int> position)
{
    // From where the rows were let go: a drop may come without any move before it.
    const auto numGroups = workspace.getNumGroups();
    const auto target = BrowserDropRules::getInsertionIndex (position.y, getScrollY(), numGroups);
    // BrowserDropRules::reorder turns the group count, the dragged rows and the target into the
    // new order, the first moved row and the number of rows moved.
    const auto reorder = BrowserDropRules::reorder (numGroups, dragged, target);

    // Nothing is reordered when no row moves.
    if (reorder.numMoved == 0)
        return;

    workspace.reorderGroups (reorder.order);

    updateContentQuietly();
    juce::SparseSet<int> moved;
    // The moved groups lie together from firstMoved on: firstMoved 1 and numMoved 2 select rows
    // {1, 2}.
    moved.addRange ({ reorder.firstMoved, reorder.firstMoved + reorder.numMoved });
    // Set quietly, so the selection does not change the current group.
    setSelectionQuietly (moved);
}

void FileBrowserGroupComponent::dropTracks (TarvolinDragDetails& drag, const std::vector<int>& dragged,
                                            juce::Point<int> position)
{
    // The group the drag began in, held weakly; when it has been closed, nothing is copied.
    auto* source = drag.group.get();

    if (source == nullptr)
        return;

    // Worked out again from the drop position rather than from the last hover, since a drop may
    // arrive without a move before it.
    const auto row = BrowserDropRules::getHoveredRow (position.x, position.y, getScrollY(), table.getWidth(), getNumRows());
    auto* target = workspace.getGroup (row);

    if (target == nullptr)
    {
        // A row is named but no group is behind it, so the drop is ignored; only -1, the area
        // below the rows, makes a new group.
        if (row != -1)
            return;

        // The hint and the marker are cleared before newGroup, so they are not drawn while the
        // group is being made.
        insertIndex = -1;
        showDropHint = false;
        target = workspace.newGroup (true, true);

        if (target == nullptr)
            return;
    }

    // getFlagsForRows picks out which of the source group's tracks the dragged rows stand for.
    workspace.importTracksFromGroup (source, target, BrowserDropRules::getFlagsForRows (*source, dragged));
}
