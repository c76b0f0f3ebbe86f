#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    How clicks and keys select rows of the browser tables, as plain functions
    on row numbers: the table components apply the results.

    Rows are display positions 0 .. numRows - 1; every result is cut to them,
    so no selection ever holds a row without a group or track behind it.

    Plain functions without state; any thread.
*/
namespace BrowserSelection
{
    /** The rows of the set that lie in 0 .. numRows - 1. */
    juce::SparseSet<int> limitToRows (const juce::SparseSet<int>& rows, int numRows);

    /** Every row of the set, ascending. */
    std::vector<int> expandRows (const juce::SparseSet<int>& rows);

    /** The selection after a click with shift or ctrl held on clickedRow:
        shift selects the range from the anchor (the row last clicked or
        dragged without modifiers; the clicked row itself when there is none,
        anchorRow < 0) to the clicked row, added to the current selection when
        ctrl is held too; ctrl alone adds or removes the clicked row. */
    juce::SparseSet<int> modifierClick (const juce::SparseSet<int>& current, int anchorRow, int clickedRow,
                                        bool shift, bool ctrl, int numRows);

    /** The rows from the first selected one to the end of the last selected
        range: 0 when nothing is selected, 1 for exactly one row. */
    int getSpan (const juce::SparseSet<int>& rows);

    /** The row to select once rows were deleted: the smallest deleted row,
        limited to the rows left; -1 when none is left. */
    int getRowAfterDelete (int smallestDeletedRow, int numRowsLeft);
}
