// The browser's rules without a display: the names rows show, selection by
// clicks, where a drag inserts, the reorders of groups and tracks, which
// tracks a drop copies, and the row selected after Delete.
#include "engine/model/Group.h"
#include "support/TemporaryFolder.h"
#include "ui/browser/BrowserDropRules.h"
#include "ui/browser/BrowserNames.h"
#include "ui/browser/BrowserSelection.h"

#include <gtest/gtest.h>

namespace
{
// Adds each listed row as its own one-row range, so { 1, 4 } selects rows 1 and 4 but not 2 and 3;
// negative rows go in as given, which the limit tests rely on.
juce::SparseSet<int> rowsOf (std::initializer_list<int> rows)
{
    juce::SparseSet<int> set;

    for (auto row : rows)
        set.addRange ({ row, row + 1 });

    return set;
}

// Turns a selection into a plain vector so gtest can compare it with the expected rows and print
// both on failure.
std::vector<int> rowsIn (const juce::SparseSet<int>& set)
{
    return BrowserSelection::expandRows (set);
}

// A track whose record sets only the channel count and the channel it reads; every other record
// field keeps its default.
std::unique_ptr<Track> makeSourceTrack (const juce::String& path, int numSourceChannels, int sourceChannel)
{
    TrackRecord record;
    record.numSourceChannels = (std::uint32_t) numSourceChannels;
    record.sourceChannel = (std::uint32_t) sourceChannel;
    return std::make_unique<Track> (path, record, juce::StringPairArray());
}

TEST (BrowserNames, RowsShowTheSourceNameWithItsChannel)
{
    struct Case
    {
        const char* path;
        int channels, channel;
        const char* shown;
    };

    // Stereo sources get _L for channel 1 and _R for channel 2, placed before the extension, and
    // mono sources get neither. The extension is taken from the last path component only, so a dot
    // in a folder name is ignored, and a name with several dots is split at its last one.
    const Case table[] = {
        { "/takes/Kick In.wav",          1, 1, "Kick In.wav" },
        { "/takes/Kick In.wav",          2, 1, "Kick In_L.wav" },
        { "/takes/Kick In.wav",          2, 2, "Kick In_R.wav" },
        { "/takes/OH",                   2, 2, "OH_R" },               // no extension
        { "/takes/session.v2/OH",        2, 1, "OH_L" },               // a dot only in the folder
        { "/takes/session.v2/OH.aif",    2, 1, "OH_L.aif" },
        { "C:\\Drums\\Kick In.wav",      2, 1, "Kick In_L.wav" },      // stored on Windows
        { "D:\\Takes\\v1.2\\Snare",      1, 1, "Snare" },
        { "/takes/Snare.Top.wav",        2, 2, "Snare.Top_R.wav" },
    };

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.path);
        const auto track = makeSourceTrack (c.path, c.channels, c.channel);
        EXPECT_EQ (BrowserNames::getTrackDisplayName (*track), c.shown);
    }

    // Both slash kinds separate components, even mixed in one path, and a name with no separator
    // comes back whole.
    EXPECT_EQ (BrowserNames::getLastPathComponent ("C:\\Drums/sub\\Kick.wav"), "Kick.wav");
    EXPECT_EQ (BrowserNames::getLastPathComponent ("Kick.wav"), "Kick.wav");
}

TEST (BrowserNames, GroupNamesAreCutToWhatAStorageFileHolds)
{
    // 9000 one-byte letters are cut to 8192 bytes.
    const juce::String plain = juce::String::repeatedString ("a", 9000);
    EXPECT_EQ (BrowserNames::limitToStorableName (plain).getNumBytesAsUTF8(), 8192u);

    // Two bytes per letter: the cut never splits a letter.
    const auto twoByte = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 4097);
    // 4097 letters of two bytes make 8194 bytes; dropping one whole letter gives 8192 bytes and
    // 4096 letters.
    const auto cut = BrowserNames::limitToStorableName (twoByte);
    EXPECT_EQ (cut.getNumBytesAsUTF8(), 8192u);
    EXPECT_EQ (cut.length(), 4096);

    // After the one-byte "x", 8191 bytes remain, which hold 2730 whole three-byte letters (8190
    // bytes) and one spare byte, so the cut ends at 8191 bytes, one under the limit.
    const auto threeAfterOdd = "x" + juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 3000);
    EXPECT_EQ (BrowserNames::limitToStorableName (threeAfterOdd).getNumBytesAsUTF8(), 1u + 3u * 2730u);

    EXPECT_EQ (BrowserNames::limitToStorableName ("Kit"), "Kit");
}

//==============================================================================
TEST (BrowserSelection, ModifierClicks)
{
    struct Case
    {
        const char* what;
        std::vector<int> current;
        int anchor, clicked;
        bool shift, ctrl;
        std::vector<int> expected;
    };

    // Six rows exist. Shift selects the anchor-to-click range and drops the rest unless ctrl is
    // also held; ctrl alone toggles the clicked row. An anchor of -1 makes shift select only the
    // clicked row, an anchor of 9 is clamped so the range 4 to 9 keeps only 4 and 5, and row -1 is
    // dropped from the current selection.
    const Case table[] = {
        { "shift from the anchor down",           { 1 },    1, 3, true,  false, { 1, 2, 3 } },
        { "shift from the anchor up",             { 4 },    4, 2, true,  false, { 2, 3, 4 } },
        { "shift replaces the selection",         { 0, 5 }, 2, 3, true,  false, { 2, 3 } },
        { "shift without an anchor",              { 0 },   -1, 3, true,  false, { 3 } },
        { "ctrl adds a row",                      { 1 },    1, 3, false, true,  { 1, 3 } },
        { "ctrl removes a row",                   { 1, 3 }, 1, 3, false, true,  { 1 } },
        { "ctrl-shift adds the range",            { 0 },    2, 4, true,  true,  { 0, 2, 3, 4 } },
        { "rows that do not exist are dropped",   { -1, 0 }, 0, 1, false, true, { 0, 1 } },
        { "an anchor beyond the rows",            { },      9, 4, true,  false, { 4, 5 } },
    };

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.what);
        juce::SparseSet<int> current;

        for (auto row : c.current)
            current.addRange ({ row, row + 1 });

        EXPECT_EQ (rowsIn (BrowserSelection::modifierClick (current, c.anchor, c.clicked, c.shift, c.ctrl, 6)), c.expected);
    }
}

TEST (BrowserSelection, SpanAndTheRowAfterDelete)
{
    // The span runs from the first to the last selected row, gaps included: rows 1 and 4 give 4 -
    // 1 + 1 = 4.
    EXPECT_EQ (BrowserSelection::getSpan ({}), 0);
    EXPECT_EQ (BrowserSelection::getSpan (rowsOf ({ 3 })), 1);
    EXPECT_EQ (BrowserSelection::getSpan (rowsOf ({ 1, 4 })), 4);

    // Arguments are the deleted row and the number of rows left; the row stays put unless it is
    // now past the end, when it becomes count - 1.
    EXPECT_EQ (BrowserSelection::getRowAfterDelete (1, 2), 1);    // the next row took its place
    EXPECT_EQ (BrowserSelection::getRowAfterDelete (2, 2), 1);    // the last one went
    EXPECT_EQ (BrowserSelection::getRowAfterDelete (0, 0), -1);   // none left

    // Only rows 0 to count - 1 survive: with three rows, -2 and 7 go.
    EXPECT_TRUE (BrowserSelection::limitToRows (rowsOf ({ -1 }), 3).isEmpty());
    EXPECT_EQ (rowsIn (BrowserSelection::limitToRows (rowsOf ({ -2, 1, 2, 7 }), 3)), (std::vector<int> { 1, 2 }));
}

//==============================================================================
TEST (BrowserDropRules, TheInsertionPointIsTheNearestRowBoundary)
{
    struct Case
    {
        const char* what;
        int y, scroll, rows, expected;
    };

    // Rows are 42 pixels high, so boundaries lie at 0, 42, 84 and so on, shifted by the scroll. y
    // 20 is nearer 0 and y 22 nearer 42; y 21 is midway and goes to boundary 1. Results are
    // clamped to 0..rows, so y 400 with five rows gives 5 and a negative y gives 0.
    const Case table[] = {
        { "y 20 at the top",             20,   0, 5, 0 },
        { "y 22 at the top",             22,   0, 5, 1 },
        { "half a row rounds down",      21,   0, 5, 1 },
        { "below the last row",         400,   0, 5, 5 },
        { "above the list",             -30,   0, 5, 0 },
        // Scrolled by 469 (20 rows in 371 pixels): y 20 lies 15 pixels above
        // boundary 12 and 27 below boundary 11.
        { "scrolled, y 20",              20, 469, 20, 12 },
        { "scrolled, y 0",                0, 469, 20, 11 },
        { "scrolled to the end",        371, 469, 20, 20 },
    };

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (BrowserDropRules::getInsertionIndex (c.y, c.scroll, c.rows), c.expected);
    }
}

TEST (BrowserDropRules, TheRowHoveredByADragFromTheOtherTable)
{
    // Arguments are x, y, scroll, list width and row count. y 41 is still row 0 and 42 starts row
    // 1; y 130 would be row 3 of three, so -1; x must lie in 0..134. Scrolled by 84, y 10 reaches
    // 94, which is row 2.
    EXPECT_EQ (BrowserDropRules::getHoveredRow (10, 41, 0, 135, 3), 0);
    EXPECT_EQ (BrowserDropRules::getHoveredRow (10, 42, 0, 135, 3), 1);
    EXPECT_EQ (BrowserDropRules::getHoveredRow (10, 130, 0, 135, 3), -1) << "below the rows";
    EXPECT_EQ (BrowserDropRules::getHoveredRow (135, 10, 0, 135, 3), -1) << "right of the list";
    EXPECT_EQ (BrowserDropRules::getHoveredRow (-1, 10, 0, 135, 3), -1);
    EXPECT_EQ (BrowserDropRules::getHoveredRow (10, 10, 84, 135, 3), 2) << "scrolled by two rows";
}

struct ReorderCase
{
    const char* what;
    int count;
    std::vector<int> dragged;
    int insertIndex;
    std::vector<int> order;     // old positions in their new order
    int firstMoved;
};

// The insertion boundary drops by one for each dragged row above it, and the dragged rows go there
// in their old order while the rest close up. Rows 0 and 2 of five dropped at 4: two lie above, so
// they land at 2, giving { 1, 3, 0, 2, 4 }. Dropping a row just below itself, or onto a dragged
// row, leaves the order as it was.
const ReorderCase reorderCases[] = {
    { "the first of three below the last",   3, { 0 },       3, { 1, 2, 0 },       2 },
    { "rows 0 and 2 of five to 4",           5, { 0, 2 },    4, { 1, 3, 0, 2, 4 }, 2 },
    { "the last two to the top",             5, { 3, 4 },    0, { 3, 4, 0, 1, 2 }, 0 },
    { "up into the middle",                  5, { 3, 4 },    1, { 0, 3, 4, 1, 2 }, 1 },
    { "dropped just below itself",           4, { 1 },       2, { 0, 1, 2, 3 },    1 },
    { "dropped onto one of the dragged",     4, { 1, 2 },    2, { 0, 1, 2, 3 },    1 },
    { "every row to the end",                3, { 0, 1, 2 }, 3, { 0, 1, 2 },       0 },
    { "spread rows gathered",                6, { 0, 3, 5 }, 2, { 1, 0, 3, 5, 2, 4 }, 1 },
};

TEST (BrowserDropRules, GroupReorders)
{
    for (const auto& c : reorderCases)
    {
        SCOPED_TRACE (c.what);
        const auto reorder = BrowserDropRules::reorder (c.count, c.dragged, c.insertIndex);
        EXPECT_EQ (reorder.order, c.order);
        EXPECT_EQ (reorder.firstMoved, c.firstMoved);
        // Every dragged row in these cases exists, so all of them count as moved.
        EXPECT_EQ (reorder.numMoved, (int) c.dragged.size());
    }
}

struct GroupFixture : testing::Test
{
    /** A group of tracks t0, t1, ... shown in list order, without a file. */
    std::unique_ptr<Group> makeGroup (int numTracks)
    {
        // The empty path gives a group without a file; the temporary folder and thread outlive
        // every group made here, since groups are test locals.
        auto group = std::make_unique<Group> ("", readAheadThread, nullptr, nullptr, temp.getFolder());

        // Tracks go in one by one, so track i is shown at row i until a test moves something.
        for (int i = 0; i < numTracks; ++i)
            group->insertTrack (makeSourceTrack ("/takes/t" + juce::String (i) + ".wav", 1, 1), DrumType::other, 1);

        return group;
    }

    /** The track indexes in the order shown. */
    static std::vector<int> shownOrder (const Group& group)
    {
        std::vector<int> order;

        // Stops at the first position with no track; removed tracks are not shown, so they never
        // appear.
        for (int row = 0; group.getTrackAtOrderPosition (row) >= 0; ++row)
            order.push_back (group.getTrackAtOrderPosition (row));

        return order;
    }

    TemporaryFolder temp;
    juce::TimeSliceThread readAheadThread { "test read-ahead" };
};

TEST_F (GroupFixture, TrackReordersMoveTheTracksAsTheGroupReorderDoes)
{
    for (const auto& c : reorderCases)
    {
        SCOPED_TRACE (c.what);
        auto group = makeGroup (c.count);

        // Tracks start in list order, so row numbers equal track indexes and the group reorder
        // cases must give the same first position and order.
        EXPECT_EQ (BrowserDropRules::moveTracks (*group, c.dragged, c.insertIndex), c.firstMoved);
        EXPECT_EQ (shownOrder (*group), c.order) << "tracks were shown in list order";
    }
}

TEST_F (GroupFixture, TrackReordersSkipRowsWithoutATrackAndLookPastRemovedTracks)
{
    // Shown: t0 t1 (t2 removed) t3 t4, i.e. rows 0..3 are tracks 0, 1, 3, 4.
    auto group = makeGroup (5);
    // Removing track 2 takes it out of the shown rows, so rows 2 and 3 now hold tracks 3 and 4.
    group->removeTrack (2);

    // Row 7 has no track and is skipped; track 0 alone moves to boundary 4, the end of four rows,
    // landing at row 3.
    EXPECT_EQ (BrowserDropRules::moveTracks (*group, { 0, 7 }, 4), 3);
    EXPECT_EQ (shownOrder (*group), (std::vector<int> { 1, 3, 4, 0 }));

    // Row 9 has no track, so nothing moves and -1 reports it.
    EXPECT_EQ (BrowserDropRules::moveTracks (*group, { 9 }, 0), -1) << "no track dragged";
}

TEST_F (GroupFixture, CopyFlagsAreOnePerTrackIndexAndNeverFlagRemovedTracks)
{
    // Six tracks shown as t5 t0 t3 t1 t4 (t2 removed): rows 0..4.
    auto group = makeGroup (6);
    // The track at position 5 goes to the top: 5 0 1 2 3 4.
    group->moveTrackInOrder (5, 0);
    // Track 3 has moved from position 3 to 4, so its position is looked up; moving it to 2 gives 5
    // 0 3 1 2 4, and removing 2 leaves five rows.
    group->moveTrackInOrder (group->getOrderPosition (3), 2);
    group->removeTrack (2);
    ASSERT_EQ (shownOrder (*group), (std::vector<int> { 5, 0, 3, 1, 4 }));

    struct Case
    {
        std::vector<int> rows;
        std::vector<bool> flags;
    };

    // Flags are indexed by track, not row, six of them including the removed track. Rows 1 and 3
    // show tracks 0 and 1; all five rows flag every track but 2; rows outside 0..4 flag nothing.
    const Case table[] = {
        { {},            { false, false, false, false, false, false } },
        { { 0 },         { false, false, false, false, false, true } },
        { { 1, 3 },      { true, true, false, false, false, false } },
        { { 0, 1, 2, 3, 4 }, { true, true, false, true, true, true } },
        { { -1, 5, 9 },  { false, false, false, false, false, false } },
    };

    for (const auto& c : table)
        EXPECT_EQ (BrowserDropRules::getFlagsForRows (*group, c.rows), c.flags);
}
}
