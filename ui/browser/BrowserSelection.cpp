/*
 * Works on row selections held as SparseSets. It clamps them to the current row count and flattens
 * them into ascending row lists. It also applies shift and ctrl clicks, measures a selection's
 * span and picks the row to select after a delete.
 */
#include "BrowserSelection.h"

namespace BrowserSelection
{

juce::SparseSet<int> limitToRows (const juce::SparseSet<int>& rows, int numRows)
{
    juce::SparseSet<int> limited;

    for (int i = 0; i < rows.getNumRanges(); ++i)
        if (const auto range = rows.getRange (i).getIntersectionWith ({ 0, juce::jmax (0, numRows) }); ! range.isEmpty())
            limited.addRange (range);

    return limited;
}

std::vector<int> expandRows (const juce::SparseSet<int>& rows)
{
    std::vector<int> expanded;

    for (int i = 0; i < rows.getNumRanges(); ++i)
        for (auto row = rows.getRange (i).getStart(); row < rows.getRange (i).getEnd(); ++row)
            expanded.push_back (row);

    return expanded;
}

// A click without modifiers returns an empty selection. Ctrl starts from the current selection and
// toggles the clicked row. Shift adds the inclusive range from the anchor (or from the clicked row
// when there is no anchor) to the clicked row: anchor 5 and click 2 give rows 2 to 5. Shift with
// ctrl adds that range to the current selection.
juce::SparseSet<int> modifierClick (const juce::SparseSet<int>& current, int anchorRow, int clickedRow,
                                    bool shift, bool ctrl, int numRows)
{
    juce::SparseSet<int> selection;

    if (ctrl)
        selection = limitToRows (current, numRows);

    if (shift)
    {
        const auto from = anchorRow < 0 ? clickedRow : anchorRow;
        selection.addRange ({ juce::jmin (from, clickedRow), juce::jmax (from, clickedRow) + 1 });
    }
    else if (ctrl)
    {
        if (selection.contains (clickedRow))
            selection.removeRange ({ clickedRow, clickedRow + 1 });
        else
            selection.addRange ({ clickedRow, clickedRow + 1 });
    }

    return limitToRows (selection, numRows);
}

int getSpan (const juce::SparseSet<int>& rows)
{
    // The span counts the gaps between selected rows: {1, 2, 7} covers rows 1 to 7, so the span is
    // 7.
    return rows.isEmpty() ? 0 : rows.getTotalRange().getLength();
}

// Keeps the focus at the position of the first deleted row, clamped to the last remaining row.
// Deleting rows 8 and 9 of 10 leaves 8 rows, so the result is 7.
int getRowAfterDelete (int smallestDeletedRow, int numRowsLeft)
{
    if (numRowsLeft <= 0)
        return -1;

    return juce::jlimit (0, numRowsLeft - 1, smallestDeletedRow);
}

}
