/*
 * Turns mouse positions into browser rows and dragged rows into new orders, and applies or reads
 * those drags on a Group. getInsertionIndex and getHoveredRow work in content coordinates (mouse Y
 * plus scroll) with the fixed row height. reorder only computes a permutation and changes nothing.
 * moveTracks and getFlagsForRows map display rows to track indices through the group's order
 * positions.
 */
#include "BrowserDropRules.h"
#include "engine/model/Group.h"

#include <algorithm>
#include <cmath>

namespace BrowserDropRules
{

// Example with rows 42 high and no scroll: mouseY 60 gives 60 / 42 = 1.43, so boundary 1; mouseY
// 63 gives exactly 1.5, which rounds up to 2. A negative content Y rounds to zero or below and is
// clamped to 0. A negative numRows is treated as 0.
int getInsertionIndex (int mouseY, int scrollY, int numRows)
{
    // std::round takes halves away from zero.
    const auto nearest = (int) std::round ((double) (mouseY + scrollY) / (double) rowHeight);
    return juce::jlimit (0, juce::jmax (0, numRows), nearest);
}

// Content Y is known to be non-negative here, so integer division is a floor: content Y 84 lands
// on row 2 and 83 on row 1.
int getHoveredRow (int mouseX, int mouseY, int scrollY, int listWidth, int numRows)
{
    const auto contentY = mouseY + scrollY;

    if (mouseX < 0 || mouseX >= listWidth || contentY < 0)
        return -1;

    const auto row = contentY / rowHeight;
    return row < numRows ? row : -1;
}

// The flag vector drops dragged positions that are out of range and counts duplicates only once.
// Example: numItems 5, dragged {1, 3}, insertIndex 3 gives rest {0, 2, 4} with two of them below
// 3. The order is then {0, 2, 1, 3, 4}, with firstMoved 2 and numMoved 2.
Reorder reorder (int numItems, const std::vector<int>& dragged, int insertIndex)
{
    insertIndex = juce::jlimit (0, juce::jmax (0, numItems), insertIndex);

    std::vector<bool> isDragged ((size_t) juce::jmax (0, numItems), false);

    for (auto position : dragged)
        if (juce::isPositiveAndBelow (position, numItems))
            isDragged[(size_t) position] = true;

    Reorder result;
    std::vector<int> rest;

    for (int position = 0; position < numItems; ++position)
        if (! isDragged[(size_t) position])
            rest.push_back (position);

    // The items that stay before the insertion point keep their places.
    const auto numBefore = (int) std::count_if (rest.begin(), rest.end(), [insertIndex] (int p) { return p < insertIndex; });

    result.order.assign (rest.begin(), rest.begin() + numBefore);
    result.firstMoved = numBefore;

    for (int position = 0; position < numItems; ++position)
        if (isDragged[(size_t) position])
            result.order.push_back (position);

    result.numMoved = (int) result.order.size() - numBefore;
    result.order.insert (result.order.end(), rest.begin() + numBefore, rest.end());

    // With nothing valid dragged, the order is the identity and firstMoved is reset, so callers
    // can tell that no move happened.
    if (result.numMoved == 0)
        result.firstMoved = -1;

    return result;
}

int moveTracks (Group& group, const std::vector<int>& draggedRows, int insertIndex)
{
    // The tracks first: each move changes the rows of the others.
    std::vector<int> tracks;

    for (auto row : draggedRows)
        if (const auto index = group.getTrackAtOrderPosition (row); index >= 0)
            tracks.push_back (index);

    if (tracks.empty())
        return -1;

    auto position = insertIndex;

    // Each later track goes one past the position the group reports for the previous one, so the
    // moved tracks end up consecutive in the order they were dragged.
    for (auto index : tracks)
        position = group.moveTrackInOrder (group.getOrderPosition (index), position) + 1;

    return group.getOrderPosition (tracks.front());
}

// Tracks for which the group reports a negative order position are left unflagged.
std::vector<bool> getFlagsForRows (const Group& group, const std::vector<int>& rows)
{
    std::vector<bool> flags ((size_t) group.getNumTracks(), false);

    for (int index = 0; index < group.getNumTracks(); ++index)
        if (const auto row = group.getOrderPosition (index); row >= 0)
            flags[(size_t) index] = std::find (rows.begin(), rows.end(), row) != rows.end();

    return flags;
}

}
