#pragma once

#include "workspace/TarvolinWorkspace.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/**
    The left column of the file browser: a one-column table with one row per
    open group, in the workspace's order. The current group's row is drawn
    highlighted and a click on a row makes its group current; each row is a
    TarvolinTableGroupCustomComponent with the name, the rename editor, the
    close button and the row menu. A right-click on the empty area below the
    rows offers "New Group" and "Open Group"; a double-click there makes a new
    group.

    It is the drag source and drop target of group rows (reordering them) and
    the drop target of track rows (copying the tracks into the group under
    the mouse, or into a new group below the rows). FileBrowserTrackComponent
    derives from it and shares its painting, its clicks on the empty area and
    its drag-and-drop state.

    The table keeps no copy of the workspace's data: names, rows and the
    highlighted row are read whenever the framework repaints or refreshes a
    row. The main component owns one of each table, calls refreshTable on
    both after every change broadcast of the workspace, and outlives the
    drags and menus the tables start. The rows are the table's.

    Menus and questions go through the workspace's prompts; commands 16 and
    17 are invoked through the main component's command manager.

    Threads: message thread only.
*/
class FileBrowserGroupComponent : public juce::Component,
                                  public juce::TableListBoxModel,
                                  public juce::DragAndDropContainer,
                                  public juce::DragAndDropTarget
{
public:
    FileBrowserGroupComponent (TarvolinWorkspace& workspace, juce::ApplicationCommandManager& commandManager);
    ~FileBrowserGroupComponent() override;

    /** Brings the table in line with the workspace, without telling the
        workspace anything back. */
    virtual void refreshTable();

    /** A copy of the table's selected rows. */
    juce::SparseSet<int> getSelectedRows() const;

    Group* getCurrentGroup() const;

    /** With a current group, makes row the only selected row and tells the
        model (so the group or track behind it becomes current or selected);
        a row that does not exist leaves nothing selected. */
    void selectRowAndNotify (int row);

    /** Sets the name of the group at index, cut to what a storage file holds. */
    void renameGroup (int index, const juce::String& name);

    //==============================================================================
    // What the rows use

    TarvolinWorkspace& getWorkspace() const noexcept            { return workspace; }
    juce::TableListBox& getTable() noexcept                     { return table; }

    int getHoveredRow() const noexcept                          { return hoveredRow.load(); }
    void setHoveredRow (int row);

    int getAnchorRow() const noexcept                           { return anchorRow; }
    void setAnchorRow (int row) noexcept                        { anchorRow = row; }

    int getInsertIndex() const noexcept                         { return insertIndex; }
    bool isShowingDropHint() const noexcept                     { return showDropHint; }

    /** Makes the rows the selection, cut to the rows that exist, telling
        the model or not. */
    void setSelection (const juce::SparseSet<int>& rows, juce::NotificationType notification);

    /** Selects this row alone, scrolled into view, telling the model. */
    void selectRowAlone (int row);

    /** A row's drag: starts dragging the selected rows when the row is one
        of them, else selects the row (the next drag event starts the drag).
        Called from the row's mouseDrag. */
    void dragFromRow (juce::Component& rowComponent, int rowNumber, const juce::MouseEvent& event);

    //==============================================================================
    /** The two tables' pictures and their one column. */
    struct Style
    {
        const char* emptyImage;
        const char* normalImage;
        const char* selectedImage;
        const char* topImage;
        const char* bottomImage;
        const char* hoverImage;
        const char* columnName;
        int width, height;
        int insertMarkerX;
    };

    //==============================================================================
    // The command manager's commands that the menu on the empty area invokes.
    static constexpr int newGroupCommand = 16;
    static constexpr int openGroupCommand = 17;

    static constexpr int rowHeight = 42;
    static constexpr int emptyAreaMenuItemHeight = 25;

    /** The drop hint's text colour: light, for the dark empty rows. */
    static constexpr juce::uint32 dropHintColour = 0xFFD6D6D6;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool isRowSelected,
                                              juce::Component* existing) override;
    int getColumnAutoSizeWidth (int columnId) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

protected:
    FileBrowserGroupComponent (TarvolinWorkspace& workspace, juce::ApplicationCommandManager& commandManager,
                               const Style& style);

    /** The list's scroll position: how far its rows are moved up. */
    int getScrollY() const;

    /** Where a drag within this table would insert its rows, from the mouse. */
    void updateInsertIndex (juce::Point<int> position);

    /** The hovered row of a drag from the other table, from the mouse. */
    void updateHoveredRowForDrop (juce::Point<int> position);

    /** Resets what a drag over the table showed and redraws. */
    void endDragFeedback();

    /** Draws the halves of the insertion line that fall on a row. */
    void paintInsertMarker (juce::Graphics& g, int row, int width, int height);

    /** While set, selection changes the table makes itself (updateContent,
        refreshTable) are not handed to the workspace. */
    bool isRefreshing() const noexcept                          { return refreshing; }

    /** Runs updateContent and a selection change without telling the model. */
    void updateContentQuietly();
    void setSelectionQuietly (const juce::SparseSet<int>& rows);

    TarvolinWorkspace& workspace;
    juce::ApplicationCommandManager& commandManager;
    juce::TableListBox table;

    juce::Image emptyImage, normalImage, selectedImage, topImage, bottomImage, hoverImage, insertImage;

    std::atomic<int> hoveredRow { -1 };
    bool showDropHint = false;
    bool hoverFromDrag = false;
    int anchorRow = -1;
    int insertIndex = -1;

private:
    void loadImages();
    void showEmptyAreaMenu();
    void dropGroups (const std::vector<int>& dragged, juce::Point<int> position);
    void dropTracks (class TarvolinDragDetails& details, const std::vector<int>& dragged, juce::Point<int> position);

    const Style style;
    bool refreshing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileBrowserGroupComponent)
};
