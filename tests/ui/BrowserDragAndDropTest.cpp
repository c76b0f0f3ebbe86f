// Dragging browser rows under Xvfb, with real mouse events handed to the
// window's peer: reordering groups and tracks, copying tracks onto a group
// row and below the rows; and pictures of the tables (hover, selection, the
// insertion line, the drop hint) checked by probes.
#include "BrowserTestBench.h"
#include "support/ImageProbes.h"
#include "support/ModalHelpers.h"
#include "support/PictureResources.h"
#include "support/SolidColourResources.h"
#include "ui/browser/TarvolinDragDetails.h"
#include "ui/look/TarvolinLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using Kit = std::vector<BrowserTestBench::KitTrack>;
using Rows = std::vector<int>;

// Every point in these tests is built from this pitch, which assumes each table's row 0 starts at
// y 0 and rows follow each other without gaps.
constexpr int rowHeight = FileBrowserGroupComponent::rowHeight;

Kit fiveTracks()
{
    // Five single-entry tracks named t0 to t4, so a new order can be read back by name alone.
    return { { "t0.wav" }, { "t1.wav" }, { "t2.wav" }, { "t3.wav" }, { "t4.wav" } };
}

juce::StringArray groupNames (TarvolinWorkspace& workspace)
{
    // Lists names in workspace index order, which is the order the groups table shows them in.
    juce::StringArray names;

    for (int i = 0; i < workspace.getNumGroups(); ++i)
        names.add (workspace.getGroup (i)->getName());

    return names;
}

/** The file names of a group's tracks in the order shown. */
juce::StringArray shownTrackFiles (const Group& group)
{
    juce::StringArray names;

    // The loop ends at the first order position that maps to a negative track index. Each name
    // loses its folder and extension, so "t3.wav" reads back as "t3".
    for (int row = 0; group.getTrackAtOrderPosition (row) >= 0; ++row)
        names.add (juce::File (group.getTrackName (group.getTrackAtOrderPosition (row))).getFileNameWithoutExtension());

    return names;
}

/** The mouse, as the window system would move it: every event goes to the
    window's peer, with a clock of its own so that no two presses count as a
    double-click. The server's own pointer waits in a far corner: its events
    (it has no button down) would end a drag. */
class Pointer
{
public:
    explicit Pointer (juce::Component& windowToUse) : window (windowToUse)
    {
        // Parks the server's pointer and gives the loop 50 ms to handle that move before any
        // synthetic event is sent.
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition ({ 1910.0f, 1070.0f });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    void moveTo (juce::Point<float> position)       { send (position, {}); }
    // The 1000 ms jump keeps this press out of double-click range of any earlier one. Moving first
    // lets the row see the mouse arrive before the button goes down.
    void press (juce::Point<float> position)        { time += 1000; moveTo (position); send (position, left()); }
    // An event with no buttons held is what ends the press, so release is only a move with empty
    // modifiers.
    void release (juce::Point<float> position)      { send (position, {}); }

    void pressRight (juce::Point<float> position)   { time += 1000; moveTo (position); send (position, right()); }
    void releaseRight (juce::Point<float> position) { send (position, {}); }

    /** Two clicks close enough in time and place to count as one double-click. */
    void doubleClick (juce::Point<float> position)
    {
        // Each pair is a press with the left button and a release with none. Since every event
        // adds only 30 ms, the second press comes 60 ms after the first and at the same place.
        time += 1000;
        moveTo (position);

        for (int i = 0; i < 2; ++i)
        {
            send (position, left());
            send (position, {});
        }
    }

    /** Moves with the button held, in small steps, as a hand would. */
    void dragTo (juce::Point<float> target, int steps = 6)
    {
        // Steps are taken from the last point sent, not from the target's row. For example, with
        // steps of 1 the mouse jumps straight to the target. With 6 steps, each event covers a
        // sixth of the way, and all of them carry the left button so the table sees a drag.
        const auto start = last;

        for (int i = 1; i <= steps; ++i)
            send (start + (target - start) * ((float) i / (float) steps), left());
    }

private:
    static juce::ModifierKeys left()                 { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    static juce::ModifierKeys right()                { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

    void send (juce::Point<float> position, juce::ModifierKeys mods)
    {
        auto* peer = window.getPeer();
        // The gtest assertion only returns from this helper when the window has no peer; the
        // calling test continues.
        ASSERT_NE (peer, nullptr);

        last = position;
        // Keeps timestamps rising by 30 ms per event, so the order and spacing of events stay
        // fixed whatever the real clock does.
        time += 30;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        // The short loop lets the components handle the event and repaint before the next one, so
        // checks made between events see its effects.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (15);
    }

    juce::Component& window;
    juce::Point<float> last;
    juce::int64 time = juce::Time::currentTimeMillis();
};

/** The bench's window on the desktop. */
struct OnScreen
{
    explicit OnScreen (BrowserTestBench& benchToShow) : b (benchToShow)
    {
        b.window.setTopLeftPosition (300, 200);
        // addToDesktop gives the window the peer that Pointer sends every event through.
        b.window.addToDesktop (0);
        b.window.setVisible (true);
        b.settle();
    }

    ~OnScreen()
    {
        // A dropped picture fades out in a window of its own, which must go
        // while the display is still there.
        auto& animator = juce::Desktop::getInstance().getAnimator();

        // Waits at most 100 rounds of 20 ms, about two seconds, then removes the window whether or
        // not the animation has ended.
        for (int i = 0; i < 100 && animator.isAnimating(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        b.window.removeFromDesktop();
    }

    BrowserTestBench& b;
};

/** Points in the window: a row's middle in either table, and below the rows. */
juce::Point<float> groupRowAt (int row, float dy = 0.0f)  { return { 60.0f, (float) (row * rowHeight + rowHeight / 2) + dy }; }
// The tracks table sits 135 px right of the groups table, so x 195 is 60 px into it, as x 60 is
// for groups. For example, row 2 with dy 4 is y 2*rowHeight + rowHeight/2 + 4.
juce::Point<float> trackRowAt (int row, float dy = 0.0f)  { return { 135.0f + 60.0f, (float) (row * rowHeight + rowHeight / 2) + dy }; }

//==============================================================================
struct BrowserDragAndDrop : testing::Test
{
    void SetUp() override
    {
        // Tests that need a real window and mouse are skipped, not failed, when no display is
        // present.
        if (! ModalHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display for the mouse";
    }
};

TEST_F (BrowserDragAndDrop, PressingAnUnselectedRowAndDraggingSelectsItFirstThenDragsIt)
{
    BrowserTestBench b;
    ASSERT_NE (b.openKit ("a.vrk", { { "Kick.wav" } }, false, "A"), nullptr);
    ASSERT_NE (b.openKit ("b.vrk", { { "Snare.wav" } }, false, "B"), nullptr);
    ASSERT_NE (b.openKit ("c.vrk", { { "OH.wav" } }, false, "C"), nullptr);
    OnScreen screen (b);
    Pointer pointer (b.window);

    const auto* a = b.workspace.getGroup (0);
    // After three openings the last kit opened, C, is current.
    ASSERT_EQ (b.workspace.getCurrentGroupIndex(), 2);

    pointer.press (groupRowAt (0));
    // One step of 4 px within row 0 is the first drag event. The table answers it by making the
    // row current rather than starting a drag.
    pointer.dragTo (groupRowAt (0, 4.0f), 1);
    b.settle();
    EXPECT_EQ (b.workspace.getCurrentGroupIndex(), 0) << "the first drag event selects the row";
    EXPECT_FALSE (b.groupsTable->isDragAndDropActive());

    pointer.dragTo (groupRowAt (0, 8.0f), 1);
    EXPECT_TRUE (b.groupsTable->isDragAndDropActive()) << "the next one drags";

    // Below C: the insertion point 3.
    pointer.dragTo ({ 60.0f, 3.0f * rowHeight + 5.0f });
    // A point 5 px into the slot below C lies past the last boundary, so the insertion index is
    // the row count, 3.
    EXPECT_EQ (b.groupsTable->getInsertIndex(), 3);
    pointer.release ({ 60.0f, 3.0f * rowHeight + 5.0f });
    b.settle();
    // The group is compared by pointer: its index will change with the move, but the same object
    // must stay current.
    EXPECT_EQ (b.workspace.getCurrentGroup(), a) << "the release is no click";

    // The drag's picture fades out.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);

    // A moves from first to last, and the selection follows it to row 2.
    EXPECT_EQ (groupNames (b.workspace), juce::StringArray ({ "B", "C", "A" }));
    EXPECT_EQ (BrowserTestBench::selectedRows (*b.groupsTable), Rows { 2 });
    EXPECT_EQ (b.workspace.getCurrentGroup(), a) << "the dragged group stays current";
    EXPECT_EQ (b.groupsTable->getInsertIndex(), -1);
    EXPECT_FALSE (b.groupsTable->isDragAndDropActive());
}

TEST_F (BrowserDragAndDrop, DraggingTrackRowsReordersTheTracks)
{
    BrowserTestBench b;
    auto* group = b.openKit ("kit.vrk", fiveTracks());
    ASSERT_NE (group, nullptr);
    OnScreen screen (b);
    Pointer pointer (b.window);

    // Rows 0 and 2 selected by clicks, then row 2 dragged to the boundary 4.
    pointer.press (trackRowAt (0));
    pointer.release (trackRowAt (0));
    // SparseSet ranges are half open, so {0,1} and {2,3} select rows 0 and 2 alone.
    // sendNotification lets the table's listeners react as they would to clicks.
    b.tracksTable->setSelection ([] { juce::SparseSet<int> s; s.addRange ({ 0, 1 }); s.addRange ({ 2, 3 }); return s; }(),
                                 juce::sendNotification);
    b.settle();

    // Row 2 is already selected, so the first drag events start the drag without changing the
    // selection.
    pointer.press (trackRowAt (2));
    pointer.dragTo (trackRowAt (2, 6.0f), 2);
    ASSERT_TRUE (b.tracksTable->isDragAndDropActive());

    pointer.dragTo ({ 195.0f, 4.0f * rowHeight + 3.0f });
    EXPECT_EQ (b.tracksTable->getInsertIndex(), 4);
    pointer.release ({ 195.0f, 4.0f * rowHeight + 3.0f });
    b.settle();

    // t0 and t2 are taken out and put back together before t4, the track that was at boundary 4.
    // That leaves t1, t3, t0, t2, t4, and the moved rows stay selected as rows 2 and 3.
    EXPECT_EQ (shownTrackFiles (*group), juce::StringArray ({ "t1", "t3", "t0", "t2", "t4" }));
    EXPECT_EQ (BrowserTestBench::selectedRows (*b.tracksTable), (Rows { 2, 3 }));
    EXPECT_EQ (b.workspace.getNumGroups(), 1) << "the groups table took no part";
}

TEST_F (BrowserDragAndDrop, TrackRowsDroppedOnAGroupRowAreCopiedIntoThatGroup)
{
    BrowserTestBench b;
    auto* target = b.openKit ("b.vrk", { { "Snare.wav" } }, false, "B");
    // Opened last, A is current and fills the tracks table. Its rows 1 and 2 share one file;
    // judging by the check after the drop, the third number is the source channel.
    auto* source = b.openKit ("a.vrk", { { "Kick.wav" }, { "OH.wav", 2, 1 }, { "OH.wav", 2, 2 } }, false, "A");
    ASSERT_TRUE (source != nullptr && target != nullptr);
    OnScreen screen (b);
    Pointer pointer (b.window);

    // Clicking first selects row 1, so the press that follows starts a drag of that row only.
    pointer.press (trackRowAt (1));
    pointer.release (trackRowAt (1));
    b.settle();

    pointer.press (trackRowAt (1));
    pointer.dragTo (trackRowAt (1, 6.0f), 2);
    ASSERT_TRUE (b.tracksTable->isDragAndDropActive());

    pointer.dragTo (groupRowAt (0));
    EXPECT_EQ (b.groupsTable->getHoveredRow(), 0);
    EXPECT_FALSE (b.groupsTable->isShowingDropHint());
    // A drag of tracks over a group row lights that row; the insertion line is only for reordering
    // rows within their own table.
    EXPECT_EQ (b.groupsTable->getInsertIndex(), -1) << "no insertion line for tracks";

    pointer.release (groupRowAt (0));
    b.settle();

    EXPECT_EQ (shownTrackFiles (*target), juce::StringArray ({ "Snare", "OH" }));
    // The copy keeps the channel of the row that was dragged.
    EXPECT_EQ (target->getTrack (1)->getSourceChannel(), 1);
    EXPECT_EQ (source->getNumActiveTracks(), 3) << "the source keeps its tracks";
    // Copying into B leaves A current, so the tracks table still shows the source.
    EXPECT_EQ (b.workspace.getCurrentGroup(), source);
    EXPECT_EQ (b.workspace.getNumGroups(), 2);
}

TEST_F (BrowserDragAndDrop, TrackRowsDroppedBelowTheGroupRowsMakeANewCurrentGroup)
{
    BrowserTestBench b;
    auto* source = b.openKit ("a.vrk", { { "Kick.wav" }, { "Snare.wav" }, { "OH.wav" } }, false, "A");
    ASSERT_NE (source, nullptr);
    OnScreen screen (b);
    Pointer pointer (b.window);

    // Rows 0 to 1 by a click and a shift-click.
    pointer.press (trackRowAt (0));
    pointer.release (trackRowAt (0));
    // The half-open range {0,2} covers rows 0 and 1.
    b.tracksTable->setSelection ([] { juce::SparseSet<int> s; s.addRange ({ 0, 2 }); return s; }(), juce::sendNotification);
    b.settle();

    pointer.press (trackRowAt (1));
    pointer.dragTo (trackRowAt (1, 6.0f), 2);
    ASSERT_TRUE (b.tracksTable->isDragAndDropActive());

    // Groups table coordinates well below the only group row.
    const juce::Point<float> belowTheRows { 60.0f, 300.0f };
    pointer.dragTo (belowTheRows);
    EXPECT_TRUE (b.groupsTable->isShowingDropHint());
    // Over the empty area the hint replaces any row hover.
    EXPECT_EQ (b.groupsTable->getHoveredRow(), -1);

    pointer.release (belowTheRows);
    b.settle();

    ASSERT_EQ (b.workspace.getNumGroups(), 2);
    // The new group is appended after A and becomes current. It holds copies of the two dragged
    // rows, in the order shown.
    EXPECT_EQ (b.workspace.getCurrentGroupIndex(), 1);
    EXPECT_EQ (shownTrackFiles (*b.workspace.getCurrentGroup()), juce::StringArray ({ "Kick", "Snare" }));
    EXPECT_FALSE (b.groupsTable->isShowingDropHint());
    EXPECT_EQ (source->getNumActiveTracks(), 3);
}

TEST_F (BrowserDragAndDrop, GroupRowsDroppedOnTheTracksTableDoNothing)
{
    BrowserTestBench b;
    ASSERT_NE (b.openKit ("a.vrk", { { "Kick.wav" } }, false, "A"), nullptr);
    auto* second = b.openKit ("b.vrk", { { "Snare.wav" }, { "OH.wav" } }, false, "B");
    ASSERT_NE (second, nullptr);
    OnScreen screen (b);
    Pointer pointer (b.window);

    pointer.press (groupRowAt (1));
    pointer.dragTo (groupRowAt (1, 6.0f), 2);
    ASSERT_TRUE (b.groupsTable->isDragAndDropActive());

    // A group row held over a track row must neither show an insertion line nor change anything
    // when dropped.
    pointer.dragTo (trackRowAt (0));
    EXPECT_EQ (b.tracksTable->getInsertIndex(), -1);
    pointer.release (trackRowAt (0));
    b.settle();

    EXPECT_EQ (groupNames (b.workspace), juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (shownTrackFiles (*second), juce::StringArray ({ "Snare", "OH" }));
    // B was current after being opened, and dragging its own row leaves it current.
    EXPECT_EQ (b.workspace.getCurrentGroup(), second);
}

TEST_F (BrowserDragAndDrop, RowsHearTheMouseAndTheAreaBelowThemHearsItsClicks)
{
    BrowserTestBench b;
    ASSERT_NE (b.openKit ("a.vrk", { { "Kick.wav" } }, false, "A"), nullptr);
    ASSERT_NE (b.openKit ("b.vrk", { { "Snare.wav" }, { "OH.wav" } }, false, "B"), nullptr);
    OnScreen screen (b);
    Pointer pointer (b.window);

    pointer.moveTo (groupRowAt (0));
    EXPECT_EQ (b.groupsTable->getHoveredRow(), 0);
    pointer.moveTo (trackRowAt (1));
    // Leaving the groups table clears its hover while the tracks table takes up its own.
    EXPECT_EQ (b.groupsTable->getHoveredRow(), -1);
    EXPECT_EQ (b.tracksTable->getHoveredRow(), 1);

    pointer.press (groupRowAt (0));
    pointer.release (groupRowAt (0));
    b.settle();
    EXPECT_EQ (b.workspace.getCurrentGroupIndex(), 0);

    // Below the rows, a right-click offers the menu and a double-click makes a group.
    b.bench.prompts.pickNext (2);
    const juce::Point<float> below { 60.0f, 250.0f };
    pointer.pressRight (below);
    pointer.releaseRight (below);
    // Compares the item texts of the menu the bench last saw open.
    EXPECT_EQ (b.lastMenu(), juce::StringArray ({ "New Group (+)", "Open Group (+)" }));

    pointer.doubleClick (below);
    // Lets events queued by the double-click run before the invoked commands are read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // Compares the full list of commands the bench reports after both the right-click and the
    // double-click.
    EXPECT_EQ (b.getInvokedCommands(), (std::vector<int> { 17, 16 }));
}

//==============================================================================
/** The browser's pictures, each file its own colour (the skin's are left
    out: a missing picture draws nothing). */
std::vector<SolidColourResources::File> browserFiles()
{
    // Each entry is a path, a width and a height. Groups rows use the 135-wide "Track" pictures
    // and track rows the 285-wide "Channel" ones: 42 high for rows, 6 high for the edges and the
    // insertion line.
    std::vector<SolidColourResources::File> files;

    for (auto* part : { "Empty", "Normal", "Hover", "Selected" })
    {
        files.push_back ({ juce::String ("./Resources/fileBrowser/fileBrowserTrack") + part + ".png", 135, 42 });
        files.push_back ({ juce::String ("./Resources/fileBrowser/fileBrowserChannel") + part + ".png", 285, 42 });
    }

    for (auto* part : { "Top", "Bottom" })
    {
        files.push_back ({ juce::String ("./Resources/fileBrowser/fileBrowserTrack") + part + ".png", 135, 6 });
        files.push_back ({ juce::String ("./Resources/fileBrowser/fileBrowserChannel") + part + ".png", 285, 6 });
    }

    files.push_back ({ "./Resources/fileBrowser/fileBrowserChannelInsert.png", 285, 6 });
    files.push_back ({ "./Resources/fileBrowser/fileBrowserTrackCloseNormal.png", 16, 18 });
    files.push_back ({ "./Resources/fileBrowser/fileBrowserTrackCloseHover.png", 16, 18 });

    for (auto* part : { "Normal", "Hover", "Active" })
        files.push_back ({ juce::String ("./Resources/exportChannel/exportChannel") + part + ".png", 28, 28 });

    return files;
}

// Builds paths the same way browserFiles does, so names from fileShownBy compare equal to these.
juce::String trackImage (const char* part)   { return juce::String ("./Resources/fileBrowser/fileBrowserTrack") + part + ".png"; }
juce::String channelImage (const char* part) { return juce::String ("./Resources/fileBrowser/fileBrowserChannel") + part + ".png"; }

/** What a drag of this table's own rows, or of the other table's, would
    hand the table under the mouse. */
juce::DragAndDropTarget::SourceDetails dragOver (FileBrowserGroupComponent& source, juce::Point<int> position,
                                                 const juce::SparseSet<int>& rows)
{
    // The table named as source decides the case. Passing the tracks table to the groups table's
    // itemDragMove stands for track rows dragged over group rows, while passing a table to its own
    // handler is a reorder.
    return { juce::var (new TarvolinDragDetails (rows, source.getCurrentGroup(), source)), &source, position };
}

juce::SparseSet<int> firstRow()
{
    // A half-open range holding row 0 alone.
    juce::SparseSet<int> rows;
    rows.addRange ({ 0, 1 });
    return rows;
}

TEST (BrowserPictures, RowsShowTheCurrentGroupTheSelectionTheHoverAndTheInsertionLine)
{
    // Each picture is drawn in its own solid colour, so any pixel of a snapshot can be traced back
    // to the file it came from.
    SolidColourResources resources (browserFiles());
    TarvolinLookAndFeel lf;
    BrowserTestBench b;
    b.window.setLookAndFeel (&lf);

    ASSERT_NE (b.openKit ("a.vrk", { { "Kick.wav" } }, false, "A"), nullptr);
    ASSERT_NE (b.openKit ("b.vrk", fiveTracks(), true, "B"), nullptr);
    ASSERT_NE (b.openKit ("c.vrk", { { "OH.wav" } }, false, "C"), nullptr);
    // B, at index 1, becomes current; its five tracks fill the tracks table.
    b.workspace.setCurrentGroup (1);
    b.settle();
    b.groupsTable->setHoveredRow (2);
    b.tracksTable->setHoveredRow (3);

    // Reads one pixel and names the picture file its colour belongs to.
    const auto shown = [&resources] (const juce::Image& image, int x, int y) { return resources.fileShownBy (image.getPixelAt (x, y)); };

    // Groups: the current group is highlighted, the hovered row lit, the
    // empty slots below, the list's bottom edge.
    auto groups = ImageProbes::snapshot (*b.groupsTable);
    // Probes are 42 px apart at x 125, near each row's right side: A plain, B selected as the
    // current group, C lit by the hover. Further down come an empty slot and, at y 369, the bottom
    // edge of the 371-high table.
    EXPECT_EQ (shown (groups, 125, 20), trackImage ("Normal"));
    EXPECT_EQ (shown (groups, 125, 62), trackImage ("Selected"));
    EXPECT_EQ (shown (groups, 125, 104), trackImage ("Hover"));
    EXPECT_EQ (shown (groups, 125, 200), trackImage ("Empty"));
    EXPECT_EQ (shown (groups, 125, 369), trackImage ("Bottom"));
    EXPECT_EQ (shown (groups, 100, 21), "./Resources/fileBrowser/fileBrowserTrackCloseNormal.png");

    // Tracks: the table's selection, the hovered row.
    auto tracks = ImageProbes::snapshot (*b.tracksTable);
    // Row 0 shows as selected, row 1 plain, and row 3 at y 146 lit by the hover.
    EXPECT_EQ (shown (tracks, 140, 20), channelImage ("Selected"));
    EXPECT_EQ (shown (tracks, 140, 62), channelImage ("Normal"));
    EXPECT_EQ (shown (tracks, 140, 146), channelImage ("Hover"));
    EXPECT_EQ (shown (tracks, 140, 230), channelImage ("Empty"));

    // A drag of track rows within the table, between rows 1 and 2: half the
    // line at the bottom of row 1, half at the top of row 2.
    b.tracksTable->itemDragMove (dragOver (*b.tracksTable, { 100, 2 * rowHeight + 3 }, firstRow()));
    ASSERT_EQ (b.tracksTable->getInsertIndex(), 2);
    tracks = ImageProbes::snapshot (*b.tracksTable);
    const auto insert = channelImage ("Insert");
    EXPECT_EQ (shown (tracks, 100, 2 * rowHeight - 2), insert);
    EXPECT_EQ (shown (tracks, 100, 2 * rowHeight + 1), insert);
    EXPECT_EQ (shown (tracks, 100, 2 * rowHeight - 5), channelImage ("Normal"));
    EXPECT_EQ (shown (tracks, 100, 2 * rowHeight + 4), channelImage ("Normal"));
    // Even at x 1 the probe hits the line, so it starts at the table's left edge.
    EXPECT_EQ (shown (tracks, 1, 2 * rowHeight + 1), insert) << "from the tracks table's left edge";

    // After the last row: the row's half and the table's half below it.
    b.tracksTable->itemDragMove (dragOver (*b.tracksTable, { 100, 5 * rowHeight - 2 }, firstRow()));
    // A point 2 px above the last row's bottom still counts as after it, giving boundary 5, one
    // past the last row.
    ASSERT_EQ (b.tracksTable->getInsertIndex(), 5);
    tracks = ImageProbes::snapshot (*b.tracksTable);
    EXPECT_EQ (shown (tracks, 100, 5 * rowHeight - 2), insert);
    EXPECT_EQ (shown (tracks, 100, 5 * rowHeight + 1), insert);
    EXPECT_EQ (shown (tracks, 100, 5 * rowHeight + 4), channelImage ("Empty"));

    b.tracksTable->itemDragExit (dragOver (*b.tracksTable, {}, firstRow()));
    // Leaving the table removes the line, and the empty slot shows again.
    EXPECT_EQ (shown (ImageProbes::snapshot (*b.tracksTable), 100, 5 * rowHeight + 1), channelImage ("Empty"));

    // The groups table draws its line from x 3, over its pictures' clear edge.
    b.groupsTable->itemDragMove (dragOver (*b.groupsTable, { 60, rowHeight + 2 }, firstRow()));
    ASSERT_EQ (b.groupsTable->getInsertIndex(), 1);
    groups = ImageProbes::snapshot (*b.groupsTable);
    // Starting the line at x 3 leaves x 1 showing the row picture, while x 4 is already on the
    // line, which uses the channel insert picture.
    EXPECT_EQ (shown (groups, 1, rowHeight + 1), trackImage ("Selected"));
    EXPECT_EQ (shown (groups, 4, rowHeight + 1), insert);
    b.groupsTable->itemDragExit (dragOver (*b.groupsTable, {}, firstRow()));

    // Tracks over the empty area: the hint, light on the dark slots, one
    // empty slot below the last row; over a row: that row lit.
    b.groupsTable->setHoveredRow (-1);
    b.groupsTable->itemDragMove (dragOver (*b.tracksTable, { 60, 250 }, firstRow()));
    ASSERT_TRUE (b.groupsTable->isShowingDropHint());
    groups = ImageProbes::snapshot (*b.groupsTable);
    const auto empty = resources.colourOf (trackImage ("Empty"));
    // If the colour that differs most from the empty slot is that slot's own colour, nothing was
    // drawn in the slot just below row 2.
    EXPECT_EQ (ImageProbes::strongestDifference (groups, { 0, 3 * rowHeight, 135, rowHeight }, empty), empty)
        << "the slot right below the rows stays empty";
    // The area from slot 4 down stops 8 px above the table's bottom, which keeps the bottom edge
    // picture out. Its most different colour is taken to be the hint text.
    const auto text = ImageProbes::strongestDifference (groups, { 0, 4 * rowHeight, 135, 371 - 4 * rowHeight - 8 }, empty);
    // Index 0 means the text colour is closer to a blend of the empty slot with the hint colour
    // than with black.
    EXPECT_EQ (ImageProbes::closestBlend (text, empty, { juce::Colour (FileBrowserGroupComponent::dropHintColour),
                                                         juce::Colours::black }), 0);

    b.groupsTable->itemDragMove (dragOver (*b.tracksTable, { 60, rowHeight * 2 + 10 }, firstRow()));
    EXPECT_FALSE (b.groupsTable->isShowingDropHint());
    // y = 2*rowHeight + 10 lies on row 2, so the hint gives way to that row's hover.
    EXPECT_EQ (shown (ImageProbes::snapshot (*b.groupsTable), 125, 104), trackImage ("Hover"));
    b.groupsTable->itemDragExit (dragOver (*b.tracksTable, {}, firstRow()));
    // The hover the drag set must end with the drag.
    EXPECT_EQ (shown (ImageProbes::snapshot (*b.groupsTable), 125, 104), trackImage ("Normal")) << "the drag's hover goes with it";

    // Detaches the local look-and-feel while it still exists.
    b.window.setLookAndFeel (nullptr);
}

/** The part of the main window the browser lives in: the window's
    background and the browser's header, with the tables where the main
    component places them. */
struct BrowserInTheWindow : juce::Component
{
    BrowserInTheWindow (FileBrowserGroupComponent& groups, FileBrowserTrackComponent& tracks)
    {
        // The size and the table bounds are in window pixels. The tracks table starts at x 971,
        // where the 135-wide groups table ends, and both are 371 high.
        setSize (1280, 760);
        addAndMakeVisible (groups);
        addAndMakeVisible (tracks);
        groups.setBounds (groupsBounds);
        tracks.setBounds (971, 259, 285, 371);
    }

    void paint (juce::Graphics& g) override
    {
        // The background is stretched over the whole component, behind the tables.
        g.drawImage (background, getLocalBounds().toFloat());
        g.drawImageAt (header, headerX, 231);
    }

    static inline const juce::Rectangle<int> groupsBounds { 836, 259, 135, 371 };
    static constexpr int headerX = 838;
    // An area that contains the header and both tables: x 826 to 1266 and y 221 to 640.
    static inline const juce::Rectangle<int> browserArea { 826, 221, 440, 419 };

    // The cache returns an invalid image when a file cannot be loaded; the test checks the header
    // before relying on it.
    juce::Image background = juce::ImageCache::getFromFile (getResourceFile ("./Resources/bg.png"));
    juce::Image header = juce::ImageCache::getFromFile (getResourceFile ("./Resources/fileBrowser/fileBrowserHeader.png"));
};

TEST (BrowserPictures, TheBrowserAsAUserSeesIt)
{
    PictureResources resources;
    TarvolinLookAndFeel lf;
    BrowserTestBench b;
    BrowserInTheWindow window (*b.groupsTable, *b.tracksTable);
    window.setLookAndFeel (&lf);

    ASSERT_NE (b.openKit ("a.vrk", { { "Kick In.wav" } }, false, "Rock kit"), nullptr);
    ASSERT_NE (b.openKit ("b.vrk", { { "Kick In.wav", 1, 1, DrumType::kick, true },
                                     { "Snare Top.wav", 1, 1, DrumType::snare, true },
                                     { "Snare Bottom.wav", 1, 1, DrumType::snare, true },
                                     { "Floor Tom.wav", 1, 1, DrumType::floorTom, true },
                                     { "Overheads.wav", 2, 1, DrumType::overhead, true },
                                     { "Overheads.wav", 2, 2, DrumType::overhead, true },
                                     { "Room with a rather long name.wav", 1, 1, DrumType::other, false } },
                           true, "Jazz session, second day"), nullptr);
    ASSERT_NE (b.openKit ("c.vrk", { { "OH.wav" } }, false, "Ballad"), nullptr);
    b.workspace.setCurrentGroup (1);
    b.settle();
    // Selects track row 1 by a click on the row component rather than through the window's peer.
    BrowserTestBench::click (*b.trackRow (1));
    b.settle();
    b.groupsTable->setHoveredRow (2);
    b.tracksTable->setHoveredRow (4);

    const auto picture = [&window] (const juce::String& name)
    {
        // Snapshots only the browser area at scale 1, so picture pixels map one to one onto window
        // pixels shifted by the area's corner.
        auto image = window.createComponentSnapshot (BrowserInTheWindow::browserArea, true, 1.0f);
        ImageProbes::writePicture (image, name);
        return image;
    };

    const auto plain = picture ("browser-selection-and-hover");
    EXPECT_FALSE (ImageProbes::isBlank (plain.convertedToFormat (juce::Image::ARGB)));

    // The groups' pictures leave their first two columns clear, so the
    // panel lines up with the header two pixels right of the table.
    if (window.header.isValid())
    {
        // For example, the table's left edge at window x 836 becomes x 10 in the picture.
        const auto inPicture = [] (int x, int y) { return juce::Point<int> (x, y) - BrowserInTheWindow::browserArea.getPosition(); };
        const auto rowY = BrowserInTheWindow::groupsBounds.getY() + rowHeight / 2;
        // This pixel comes straight from the loaded background at the table's edge, for comparison
        // with the painted picture.
        const auto backgroundOnly = window.background.getPixelAt (BrowserInTheWindow::groupsBounds.getX(), rowY);
        const auto edge = inPicture (BrowserInTheWindow::groupsBounds.getX(), rowY);
        EXPECT_EQ (plain.getPixelAt (edge.x, edge.y), backgroundOnly) << "the window shows through the edge";

        const auto panel = inPicture (BrowserInTheWindow::headerX, rowY);
        EXPECT_NE (plain.getPixelAt (panel.x, panel.y), backgroundOnly) << "the row starts under the header's edge";
    }

    // y = 3 * rowHeight lies exactly on the boundary under row 2, so the picture shows the line
    // between two tracks.
    b.tracksTable->itemDragMove (dragOver (*b.tracksTable, { 100, 3 * rowHeight }, firstRow()));
    picture ("browser-insertion-line");
    b.tracksTable->itemDragExit (dragOver (*b.tracksTable, {}, firstRow()));

    b.groupsTable->setHoveredRow (-1);
    // Track rows over the groups table's empty area at y 300 bring up the drop hint for this
    // picture.
    b.groupsTable->itemDragMove (dragOver (*b.tracksTable, { 60, 300 }, firstRow()));
    picture ("browser-drop-hint");
    b.groupsTable->itemDragExit (dragOver (*b.tracksTable, {}, firstRow()));

    auto* renamed = b.groupRow (0);
    // The handler is called with a click count of 2 at (30, 20) on the first group row, which
    // opens its name editor for the picture.
    renamed->mouseDoubleClick (BrowserTestBench::mouseEvent (*renamed, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                                             { 30.0f, 20.0f }, 2));
    picture ("browser-renaming");
    // Ends the edit through the return-key handler before the window and tables are torn down.
    renamed->textEditorReturnKeyPressed (renamed->getNameEditor());

    // Detaches the look-and-feel before lf goes out of scope.
    window.setLookAndFeel (nullptr);
}
}
