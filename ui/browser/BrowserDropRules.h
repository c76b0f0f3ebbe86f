#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class Group;

/**
    Where dragged browser rows go, as plain functions: the insertion point
    under the mouse, the row a drag from the other table hovers, the new order
    after a reorder and which tracks a drop copies.

    Positions are display rows; a drag carries the dragged rows ascending.
    The functions on a Group read and change only its display order; they
    run where the group may be changed (the message thread).
*/
namespace BrowserDropRules
{
    /** The height of every browser row. */
    constexpr int rowHeight = 42;

    /** The row boundary nearest the mouse (halves away from zero), in the
        list's own coordinates: mouseY within the list plus how far it is
        scrolled. Limited to 0 .. numRows (after the last row). */
    int getInsertionIndex (int mouseY, int scrollY, int numRows);

    /** The row under the mouse during a drag from the other table; -1 over
        the empty area below the rows or outside the list's width. */
    int getHoveredRow (int mouseX, int mouseY, int scrollY, int listWidth, int numRows);

    /** What a reorder does: the old positions in their new order, and where
        the dragged rows now start (they stay consecutive, in their old
        relative order). */
    struct Reorder
    {
        std::vector<int> order;
        int firstMoved = -1;
        int numMoved = 0;
    };

    /** Moves the dragged positions (ascending, each below numItems) before
        the item that stood at insertIndex (numItems: to the end). */
    Reorder reorder (int numItems, const std::vector<int>& dragged, int insertIndex);

    /** Moves the tracks shown at the dragged rows of the group before the
        row insertIndex, one after another as the group moves a track; rows
        without a track are skipped. Returns the first moved track's new row,
        -1 when nothing moved. */
    int moveTracks (Group& group, const std::vector<int>& draggedRows, int insertIndex);

    /** One flag per track index of the group (removed tracks included): set
        for the tracks shown at the given rows. A removed track is never shown,
        so it is never flagged. */
    std::vector<bool> getFlagsForRows (const Group& group, const std::vector<int>& rows);
}
