// The two browser tables over a real workspace, without a display: clicks,
// keys, renaming, drum types, the row menus and exporting, with the
// workspace's questions answered by the scripted prompts.
#include "BrowserTestBench.h"
#include "workspace/TarvolinSettings.h"

#include <gtest/gtest.h>

namespace
{
using Kit = std::vector<BrowserTestBench::KitTrack>;
using Rows = std::vector<int>;

const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);

// Four kit entries. The third and fourth name the same file and differ only in their third field,
// and the tests read them back as rows "OH_L.wav" and "OH_R.wav". The entries also carry the drum
// types the selectors start with.
Kit fourTracks()
{
    return { { "Kick.wav", 1, 1, DrumType::kick }, { "Snare.wav", 1, 1, DrumType::snare },
             { "OH.wav", 2, 1, DrumType::overhead }, { "OH.wav", 2, 2, DrumType::overhead } };
}

/** The tracks table's rows as the user reads them. */
juce::StringArray shownTracks (BrowserTestBench& b)
{
    // Rows with no component are skipped, so the array can be shorter than getNumRows(). The test
    // then shows the missing names as a size mismatch.
    juce::StringArray names;

    for (int row = 0; row < b.tracksTable->getNumRows(); ++row)
        if (auto* component = b.trackRow (row))
            names.add (component->getName());

    return names;
}

// Delivers the delete key straight to the inner list, with no display or focus. The tests use it
// on both tables through their shared FileBrowserGroupComponent base and call settle() before
// checking what it caused.
void pressDelete (FileBrowserGroupComponent& table)
{
    table.getTable().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
}

//==============================================================================
TEST (FileBrowserTables, ClicksOnGroupRowsMakeGroupsCurrent)
{
    BrowserTestBench b;
    ASSERT_NE (b.openKit ("a.vrk", { { "Kick.wav" } }, false, "A"), nullptr);
    ASSERT_NE (b.openKit ("b.vrk", { { "Snare.wav" } }, false, "B"), nullptr);
    ASSERT_NE (b.openKit ("c.vrk", { { "OH.wav", 2, 1 }, { "OH.wav", 2, 2 } }, false, "C"), nullptr);

    // Opening three kits leaves the last one opened, row 2, both selected and current. The tracks
    // table already shows its two overhead rows.
    EXPECT_EQ (BrowserTestBench::selectedRows (*b.groupsTable), Rows { 2 });
    EXPECT_EQ (shownTracks (b), juce::StringArray ({ "OH_L.wav", "OH_R.wav" }));
    ASSERT_NE (b.groupRow (0), nullptr);
    EXPECT_EQ (b.groupRow (0)->getName(), "A");
    EXPECT_TRUE (b.groupRow (2)->isCurrentGroupRow());

    // A plain click makes the group current at once: the index is checked before settle(), but the
    // table's selection only after it.
    BrowserTestBench::click (*b.groupRow (0));
    EXPECT_EQ (b.workspace.getCurrentGroupIndex(), 0);
    b.settle();
    EXPECT_EQ (BrowserTestBench::selectedRows (*b.groupsTable), Rows { 0 });
    EXPECT_TRUE (b.groupRow (0)->isCurrentGroupRow());
    EXPECT_FALSE (b.groupRow (2)->isCurrentGroupRow());
    EXPECT_EQ (shownTracks (b), juce::StringArray ({ "Kick.wav" }));

    // ctrl adds a row, and the first selected row's group is current; shift
    // ranges from the row last clicked without modifiers.
    BrowserTestBench::click (*b.groupRow (2), ctrl);
    b.settle();
    // The ctrl-click added row 2 but left group 0 current, because the first selected row decides
    // the current group.
    EXPECT_EQ (BrowserTestBench::selectedRows (*b.groupsTable), (Rows { 0, 2 }));
    EXPECT_EQ (b.workspace.getCurrentGroupIndex(), 0);

    // Ctrl-clicking row 0 again drops it and leaves {2}. Row 2 is now the first selected row, so
    // group 2 becomes current.
    BrowserTestBench::click (*b.groupRow (0), ctrl);
    b.settle();
    EXPECT_EQ (BrowserTestBench::selectedRows (*b.groupsTable), Rows { 2 });
    EXPECT_EQ (b.workspace.getCurrentGroupIndex(), 2);

    // The ctrl-clicks did not move the anchor, which is still row 0 from the plain click. Shift on
    // row 1 therefore gives {0, 1}, and group 0 is current again.
    BrowserTestBench::click (*b.groupRow (1), shift);
    b.settle();
    EXPECT_EQ (BrowserTestBench::selectedRows (*b.groupsTable), (Rows { 0, 1 })) << "from the anchor, row 0";
    EXPECT_EQ (b.workspace.getCurrentGroupIndex(), 0);

    // The arrow keys move the selection, and the current group with it.
    BrowserTestBench::click (*b.groupRow (1));
    b.settle();
    // After the plain click on row 1, one press of the down key selects row 2 alone and makes
    // group 2 current.
    b.groupsTable->getTable().keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    b.settle();
    EXPECT_EQ (b.workspace.getCurrentGroupIndex(), 2);
    EXPECT_EQ (BrowserTestBench::selectedRows (*b.groupsTable), Rows { 2 });
}

TEST (FileBrowserTables, ClicksOnTrackRowsSelectTracks)
{
    BrowserTestBench b;
    auto* group = b.openKit ("kit.vrk", fourTracks());
    ASSERT_NE (group, nullptr);

    // A first shift-click has no anchor: it selects its own row.
    BrowserTestBench::click (*b.trackRow (2), shift);
    b.settle();
    EXPECT_EQ (BrowserTestBench::selectedRows (*b.tracksTable), Rows { 2 });
    EXPECT_EQ (b.workspace.getSelectedTrackIndex(), 2);

    // Rows follow order positions, not track indexes, so the selected track is compared through
    // getTrackAtOrderPosition (1).
    BrowserTestBench::click (*b.trackRow (1));
    b.settle();
    EXPECT_EQ (BrowserTestBench::selectedRows (*b.tracksTable), Rows { 1 });
    EXPECT_EQ (b.workspace.getSelectedTrackIndex(), group->getTrackAtOrderPosition (1));

    // The plain click on row 1 set the anchor, so shift on row 3 selects rows 1 to 3. The selected
    // track is row 1's, the first in the selection.
    BrowserTestBench::click (*b.trackRow (3), shift);
    b.settle();
    EXPECT_EQ (BrowserTestBench::selectedRows (*b.tracksTable), (Rows { 1, 2, 3 }));
    EXPECT_EQ (b.workspace.getSelectedTrackIndex(), 1) << "the first selected row's track";

    // Ctrl adds row 0 to the three rows. Row 0 is now first, so its track becomes the selected
    // one.
    BrowserTestBench::click (*b.trackRow (0), ctrl);
    b.settle();
    EXPECT_EQ (BrowserTestBench::selectedRows (*b.tracksTable), (Rows { 0, 1, 2, 3 }));
    EXPECT_EQ (b.workspace.getSelectedTrackIndex(), 0);

    // The export button shows only on a selected processed row: none here.
    EXPECT_FALSE (b.trackRow (0)->getExportButton().isVisible());
}

TEST (FileBrowserTables, RefreshFollowsTheWorkspaceWithoutTellingItAnythingBack)
{
    BrowserTestBench b;
    auto* first = b.openKit ("a.vrk", fourTracks(), false, "A");
    ASSERT_NE (b.openKit ("b.vrk", { { "Snare.wav" } }, false, "B"), nullptr);
    ASSERT_NE (b.openKit ("c.vrk", { { "Kick.wav" } }, false, "C"), nullptr);

    // Counts the broadcasts raised by the change together with the settle() that follows it. An
    // echo back into the workspace would therefore show up as a count above 1.
    const auto broadcastsDuring = [&b] (const std::function<void()>& change)
    {
        const auto before = b.bench.broadcasts.count;
        change();
        b.settle();
        return b.bench.broadcasts.count - before;
    };

    // A notifying refresh would make the group current (or the track
    // selected) once more, which broadcasts again.
    EXPECT_EQ (broadcastsDuring ([&] { b.workspace.setCurrentGroup (0); }), 1);
    EXPECT_EQ (BrowserTestBench::selectedRows (*b.groupsTable), Rows { 0 });
    EXPECT_EQ (BrowserTestBench::selectedRows (*b.tracksTable), Rows { 0 });

    // Selecting the last track of the first group directly through the workspace moves the table's
    // selection to row 3 with exactly one broadcast.
    EXPECT_EQ (broadcastsDuring ([&] { b.workspace.setSelectedTrack (first, 3, true); }), 1);
    EXPECT_EQ (BrowserTestBench::selectedRows (*b.tracksTable), Rows { 3 });

    // Two rows selected, the second one's group goes: the table cuts its
    // selection quietly.
    BrowserTestBench::click (*b.groupRow (2), ctrl);
    b.settle();
    ASSERT_EQ (BrowserTestBench::selectedRows (*b.groupsTable), (Rows { 0, 2 }));
    // Removing group 2 broadcasts once. The table drops the removed row from its selection, and
    // group 0 stays current.
    EXPECT_EQ (broadcastsDuring ([&] { b.workspace.removeGroup (2); }), 1);
    EXPECT_EQ (BrowserTestBench::selectedRows (*b.groupsTable), Rows { 0 });
    EXPECT_EQ (b.workspace.getCurrentGroupIndex(), 0);
}

TEST (FileBrowserTables, DeleteClosesTheSelectedGroupsLastToFirstAskingAboutUnsavedWork)
{
    BrowserTestBench b;
    auto* a = b.openKit ("a.vrk", { { "Kick.wav" } }, false, "A");
    auto* mid = b.openKit ("b.vrk", { { "Snare.wav" } }, false, "B");
    auto* c = b.openKit ("c.vrk", { { "OH.wav" } }, false, "C");
    ASSERT_TRUE (a != nullptr && mid != nullptr && c != nullptr);

    // Changing a drum type in groups A and C leaves them unsaved, so closing them asks first.
    // Group B stays unchanged and closes with no question later.
    a->setTrackDrumType (0, DrumType::snare);
    c->setTrackDrumType (0, DrumType::kick);

    BrowserTestBench::click (*b.groupRow (0));
    b.settle();
    BrowserTestBench::click (*b.groupRow (2), ctrl);
    b.settle();
    ASSERT_EQ (BrowserTestBench::selectedRows (*b.groupsTable), (Rows { 0, 2 }));

    // Cancel at the first question (the last group) keeps every group.
    b.bench.prompts.pressNext ("Cancel");
    pressDelete (*b.groupsTable);
    b.settle();
    // Only one question is recorded. Closing starts from the last selected group, C, and "Cancel"
    // stops there before A is reached.
    ASSERT_EQ (b.bench.prompts.getQuestions().size(), 1u);
    EXPECT_EQ (b.bench.prompts.getQuestions()[0].question.message,
               "The group C is not saved. Would you like to save it now?");
    EXPECT_EQ (b.workspace.getNumGroups(), 3);

    // "No" closes without saving; the group left is selected and current.
    b.bench.prompts.pressNext ("No");
    b.bench.prompts.pressNext ("No");
    pressDelete (*b.groupsTable);
    b.settle();
    EXPECT_EQ (b.bench.prompts.getQuestions().size(), 3u);
    EXPECT_EQ (b.bench.prompts.getQuestions()[2].question.message,
               "The group A is not saved. Would you like to save it now?");
    ASSERT_EQ (b.workspace.getNumGroups(), 1);
    EXPECT_EQ (b.workspace.getGroup (0)->getName(), "B");
    EXPECT_EQ (b.workspace.getCurrentGroupIndex(), 0);
    EXPECT_EQ (BrowserTestBench::selectedRows (*b.groupsTable), Rows { 0 });

    // A saved, unchanged group closes without a question; none is left.
    pressDelete (*b.groupsTable);
    b.settle();
    EXPECT_EQ (b.bench.prompts.getQuestions().size(), 3u);
    EXPECT_EQ (b.workspace.getNumGroups(), 0);
    // With the last group closed the groups table has no rows, so its selection is empty.
    EXPECT_TRUE (BrowserTestBench::selectedRows (*b.groupsTable).empty());
}

TEST (FileBrowserTables, DeleteMarksTheSelectedTracksRemovedAndSelectsTheRowThatTookTheirPlace)
{
    struct Case
    {
        const char* what;
        std::vector<int> removedBefore;     // track indexes
        Rows selected;
        juce::StringArray shownAfter;
        Rows selectedAfter;
    };

    // Worked cases. Deleting the last of four rows leaves three and selects row 2, the new last
    // row. In the last case, track 1 is removed beforehand, so the rows are Kick, OH_L and OH_R.
    // Deleting row 0 then leaves the two overheads, with row 0 selected.
    const Case table[] = {
        { "the middle row",             {},    { 1 },          { "Kick.wav", "OH_L.wav", "OH_R.wav" },  { 1 } },
        { "the last row",               {},    { 3 },          { "Kick.wav", "Snare.wav", "OH_L.wav" }, { 2 } },
        { "two rows",                   {},    { 0, 2 },       { "Snare.wav", "OH_R.wav" },             { 0 } },
        { "every row",                  {},    { 0, 1, 2, 3 }, {},                                      {} },
        { "past a removed track",       { 1 }, { 0 },          { "OH_L.wav", "OH_R.wav" },              { 0 } },
    };

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.what);
        BrowserTestBench b;
        auto* group = b.openKit ("kit.vrk", fourTracks());
        ASSERT_NE (group, nullptr);

        // Each listed track is taken out through the workspace before the table is touched, so its
        // row is already absent when the selection is made.
        for (auto index : c.removedBefore)
            b.workspace.removeTrackFromGroup (index, 0);

        b.settle();

        // Each selected row becomes a one-row range [row, row + 1). For example, {0, 2} gives [0,
        // 1) and [2, 3).
        juce::SparseSet<int> rows;

        for (auto row : c.selected)
            rows.addRange ({ row, row + 1 });

        // The notification lets the table's selection-change handling run before delete is
        // pressed, as it would after clicks.
        b.tracksTable->setSelection (rows, juce::sendNotification);
        b.settle();

        pressDelete (*b.tracksTable);
        b.settle();

        EXPECT_EQ (shownTracks (b), c.shownAfter);
        EXPECT_EQ (BrowserTestBench::selectedRows (*b.tracksTable), c.selectedAfter);

        // Only marked: the tracks stay in the group until it is saved.
        EXPECT_EQ (group->getNumTracks(), 4);
        EXPECT_TRUE (b.bench.prompts.getQuestions().empty());

        // Skipped when every row was deleted, since no row is left to name a selected track.
        if (! c.selectedAfter.empty())
        {
            EXPECT_EQ (b.workspace.getSelectedTrackIndex(), group->getTrackAtOrderPosition (c.selectedAfter[0]));
        }
    }
}

//==============================================================================
TEST (FileBrowserTables, RenamingAGroupRow)
{
    struct Case
    {
        const char* what;
        juce::String typed;
        bool escape;
        juce::String expected;
    };

    // 9000 characters, more than the 8192 that the over-long case expects to keep.
    const auto tooLong = juce::String::repeatedString ("x", 9000);

    // An empty text keeps the old name "Kit". The 9000-character text is cut to its first 8192
    // characters. Escape commits the typed name just as Return does.
    const Case table[] = {
        { "Return",              "Drums",  false, "Drums" },
        { "Escape renames too",  "Drums",  true,  "Drums" },
        { "an empty text",       "",       false, "Kit" },
        { "an over-long text",   tooLong,  false, tooLong.substring (0, 8192) },
    };

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.what);
        BrowserTestBench b;
        auto* group = b.openKit ("kit.vrk", fourTracks());
        ASSERT_NE (group, nullptr);

        auto* row = b.groupRow (0);
        // A double-click (click count 2) at a point inside the row starts renaming. The editor
        // opens holding "Kit" with the caret at 3, the end of the name.
        row->mouseDoubleClick (BrowserTestBench::mouseEvent (*row, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                                              { 30.0f, 20.0f }, 2));
        ASSERT_TRUE (row->isRenaming());
        EXPECT_TRUE (row->getNameEditor().isVisible());
        EXPECT_EQ (row->getNameEditor().getText(), "Kit");
        EXPECT_EQ (row->getNameEditor().getCaretPosition(), 3);

        // The text is set on the editor directly, then the Return or Escape handler is called as
        // the editor would call it.
        row->getNameEditor().setText (c.typed);

        if (c.escape)
            row->textEditorEscapeKeyPressed (row->getNameEditor());
        else
            row->textEditorReturnKeyPressed (row->getNameEditor());

        b.settle();
        EXPECT_EQ (group->getName(), c.expected);
        ASSERT_NE (b.groupRow (0), nullptr);
        EXPECT_FALSE (b.groupRow (0)->isRenaming());
        EXPECT_FALSE (b.groupRow (0)->getNameEditor().isVisible());
        EXPECT_EQ (b.groupRow (0)->getName(), c.expected);
        // The tooltip is compared with the full expected name, including the 8192-character one.
        EXPECT_EQ (b.groupRow (0)->getTooltip(), c.expected) << "the whole name";
    }
}

TEST (FileBrowserTables, ARenameAppliesToTheGroupItBeganOn)
{
    BrowserTestBench b;
    auto* a = b.openKit ("a.vrk", { { "Kick.wav" } }, false, "A");
    auto* other = b.openKit ("b.vrk", { { "Snare.wav" } }, false, "B");
    ASSERT_TRUE (a != nullptr && other != nullptr);

    // The menu's "Rename"; the rows are reused for other groups meanwhile.
    b.bench.prompts.pickNext (TarvolinTableGroupCustomComponent::renameItem);
    BrowserTestBench::rightClick (*b.groupRow (0));
    ASSERT_TRUE (b.groupRow (0)->isRenaming());

    // Swapping the two groups makes row 0 show B. The row stays in renaming mode even though it
    // now shows another group.
    ASSERT_TRUE (b.workspace.reorderGroups ({ 1, 0 }));
    b.settle();
    ASSERT_EQ (b.groupRow (0)->getName(), "B");
    ASSERT_TRUE (b.groupRow (0)->isRenaming());

    b.groupRow (0)->getNameEditor().setText ("Overheads");
    // Losing focus commits the rename, and it goes to A, the group it began on, which now sits at
    // row 1. B keeps its name.
    b.groupRow (0)->textEditorFocusLost (b.groupRow (0)->getNameEditor());
    b.settle();

    EXPECT_EQ (a->getName(), "Overheads");
    EXPECT_EQ (other->getName(), "B");
    EXPECT_EQ (b.groupRow (1)->getName(), "Overheads");
}

TEST (FileBrowserTables, ADrumTypeChangeMarksTheGroupForAnalysisOnlyWhenTheTypeChanges)
{
    BrowserTestBench b;
    auto* group = b.openKit ("kit.vrk", fourTracks(), true);
    ASSERT_NE (group, nullptr);
    ASSERT_FALSE (group->needsAnalysis());
    ASSERT_FALSE (group->isModified());

    // Row 1 is the snare, and its selector shows both the type and its text.
    auto& selector = b.trackRow (1)->getDrumTypeSelector();
    EXPECT_EQ (selector.getDrumType(), DrumType::snare);
    EXPECT_EQ (selector.getText(), "Snare");

    // The same type written back, and refreshes of the rows, change nothing.
    b.tracksTable->comboBoxChanged (&selector);
    b.tracksTable->refreshTable();
    b.settle();
    EXPECT_FALSE (group->needsAnalysis());
    EXPECT_FALSE (group->isModified());

    // The synchronous notification applies the change before the checks, without settle(). Only
    // the track at order position 1 changes, and the kick at position 0 keeps its type.
    selector.setSelectedId ((int) DrumType::floorTom, juce::sendNotificationSync);
    EXPECT_EQ (group->getTrackDrumType (group->getTrackAtOrderPosition (1)), DrumType::floorTom);
    EXPECT_TRUE (group->needsAnalysis());
    EXPECT_TRUE (group->isModified());
    EXPECT_EQ (group->getTrackDrumType (group->getTrackAtOrderPosition (0)), DrumType::kick);
}

//==============================================================================
struct ExportFromTheTable : testing::Test
{
    void SetUp() override
    {
        // Kick and snare are the processed tracks and the overhead is not; row 2 is later shown to
        // export nothing. Exports also need the group analysed, which one test switches off.
        group = b.openKit ("kit.vrk", { { "Kick.wav", 1, 1, DrumType::kick, true },
                                        { "Snare.wav", 1, 1, DrumType::snare, true },
                                        { "OH.wav", 1, 1, DrumType::overhead, false } }, true);
        ASSERT_NE (group, nullptr);
        // The folder must exist so it can be returned by the scripted chooser and hold an earlier
        // export.
        exports.createDirectory();
    }

    juce::String storedExportFolder()
    {
        // Reads the folder the workspace stored under lastExportFolderKey in its properties file.
        // The tests use it to see whether an export updated that folder.
        return b.workspace.getPropertiesFile().getValue (TarvolinWorkspace::lastExportFolderKey);
    }

    static void setExportAsks (bool asks)
    {
        // With false the tests see no file chooser and the file goes to the sources folder. With
        // true a folder is chosen first.
        TarvolinSettings::getInstance().setUnset (TarvolinSettings::Field::exportPath, asks);
    }

    BrowserTestBench b;
    Group* group = nullptr;
    const juce::File exports { b.bench.temp.getChildFile ("exports") };
};

TEST_F (ExportFromTheTable, WithoutAskingItExportsIntoTheDefaultFolder)
{
    setExportAsks (false);
    BrowserTestBench::click (*b.trackRow (0));
    b.settle();
    EXPECT_TRUE (b.trackRow (0)->getExportButton().isVisible());
    // The export button shows only on the selected row, even though row 1 is processed too.
    EXPECT_FALSE (b.trackRow (1)->getExportButton().isVisible()) << "not selected";

    // The button handler is called directly. The export runs as one job, without a chooser.
    b.trackRow (0)->buttonClicked (&b.trackRow (0)->getExportButton());

    EXPECT_TRUE (b.bench.prompts.getFileChoices().empty());
    ASSERT_EQ (b.bench.prompts.getJobs().size(), 1u);
    EXPECT_EQ (b.bench.prompts.getJobs()[0].title, "Exporting Track to folder " + b.getSourcesFolder().getFullPathName());
    EXPECT_EQ (b.bench.prompts.getJobs()[0].outcome, JobOutcome::completed);
    // The output name is the source name with "_Processed" added, written next to the source file.
    EXPECT_TRUE (b.getSourcesFolder().getChildFile ("Kick_Processed.wav").existsAsFile());
    EXPECT_EQ (storedExportFolder(), b.getSourcesFolder().getFullPathName());

    // An unprocessed track, or a group that is not analysed, exports nothing.
    b.tracksTable->exportTrackAtRow (2);
    group->setAnalysed (false);
    b.tracksTable->exportTrackAtRow (1);
    // Neither the unprocessed row 2 nor row 1 of an unanalysed group starts a job, so the count
    // stays 1.
    EXPECT_EQ (b.bench.prompts.getJobs().size(), 1u);
}

TEST_F (ExportFromTheTable, OntoAnEarlierExportItAsksAndDecliningStoresTheFolder)
{
    setExportAsks (true);
    const auto earlier = exports.getChildFile ("Snare_Processed.wav");
    // An earlier export of the same name is what triggers the overwrite question.
    ASSERT_TRUE (earlier.replaceWithText ("earlier export"));
    // The chooser is expected to open at this stored folder.
    b.workspace.setLastExportFolder (b.bench.temp.getFolder());

    BrowserTestBench::click (*b.trackRow (1));
    b.settle();

    b.bench.prompts.chooseNext ({ exports });
    b.bench.prompts.pressNext ("Cancel");
    b.tracksTable->exportTrackAtRow (1);

    ASSERT_EQ (b.bench.prompts.getFileChoices().size(), 1u);
    const auto& choice = b.bench.prompts.getFileChoices()[0];
    EXPECT_EQ (choice.title, "Choose a directory to export your audio - Snare.wav");
    EXPECT_EQ (choice.mode, UserPrompts::FileChoice::Mode::openFolders);
    EXPECT_EQ (choice.initialLocation, b.bench.temp.getFolder()) << "the last export folder";

    ASSERT_EQ (b.bench.prompts.getQuestions().size(), 1u);
    const auto& question = b.bench.prompts.getQuestions()[0].question;
    EXPECT_EQ (question.title, "Warning");
    EXPECT_EQ (question.message, "Do you want to overwrite previously exported files?");
    ASSERT_EQ (question.buttons.size(), 2u);
    EXPECT_EQ (question.buttons[0].text, "Overwrite");
    EXPECT_EQ (question.buttons[0].result, 1);
    EXPECT_EQ (question.buttons[1].text, "Cancel");
    EXPECT_EQ (question.buttons[1].result, 0);

    EXPECT_TRUE (b.bench.prompts.getJobs().empty());
    EXPECT_EQ (earlier.loadFileAsString(), "earlier export");
    // Declining leaves the earlier file and starts no job, yet the chosen folder is still stored.
    EXPECT_EQ (storedExportFolder(), exports.getFullPathName());

    // Overwriting writes the export and leaves the stored folder alone.
    b.workspace.setLastExportFolder (b.bench.temp.getFolder());
    b.bench.prompts.chooseNext ({ exports });
    b.bench.prompts.pressNext ("Overwrite");
    b.tracksTable->exportTrackAtRow (1);

    ASSERT_EQ (b.bench.prompts.getJobs().size(), 1u);
    // The 14-character text was replaced by the export, which is over 4000 bytes.
    EXPECT_GT (earlier.getSize(), 4000);
    EXPECT_EQ (storedExportFolder(), b.bench.temp.getFolder().getFullPathName());

    // A cancelled chooser ends the export without a word.
    b.bench.prompts.chooseNext ({});
    b.tracksTable->exportTrackAtRow (1);
    EXPECT_EQ (b.bench.prompts.getJobs().size(), 1u);
    // The empty choice starts no job and asks no new question, so the counts stay at 1 and 2.
    EXPECT_EQ (b.bench.prompts.getQuestions().size(), 2u);
}

TEST_F (ExportFromTheTable, ExportSelectedTracksExportsEachSelectedProcessedTrack)
{
    setExportAsks (false);
    // The range [0, 3) selects all three rows, processed or not.
    b.tracksTable->setSelection ([] { juce::SparseSet<int> s; s.addRange ({ 0, 3 }); return s; }(), juce::sendNotification);
    b.settle();

    b.bench.prompts.pickNext (TarvolinTableTrackCustomComponent::exportItem);
    BrowserTestBench::rightClick (*b.trackRow (1));

    // The menu item exports each selected processed track once: two jobs, and no file for the
    // overhead.
    EXPECT_EQ (b.bench.prompts.getJobs().size(), 2u);
    EXPECT_TRUE (b.getSourcesFolder().getChildFile ("Kick_Processed.wav").existsAsFile());
    EXPECT_TRUE (b.getSourcesFolder().getChildFile ("Snare_Processed.wav").existsAsFile());
    EXPECT_FALSE (b.getSourcesFolder().getChildFile ("OH_Processed.wav").exists());
}

//==============================================================================
TEST (FileBrowserTables, TheTrackMenuAndTheSettingsClipboardAcrossSetsAAndB)
{
    BrowserTestBench b;
    // The two processed tracks carry two knob sets each. The paste below shows the sixth field is
    // set A and the seventh is set B.
    auto* group = b.openKit ("kit.vrk", {
        { "Kick.wav",  1, 1, DrumType::kick,     true,  { 1.0f, 0.1f, false }, { 2.5f, 0.4f, true }, true },
        { "Snare.wav", 1, 1, DrumType::snare,    true,  { 1.0f, 0.1f, true },  { 4.0f, 0.9f, false }, false },
        { "OH.wav",    1, 1, DrumType::overhead, false } }, true);
    ASSERT_NE (group, nullptr);
    auto& prompts = b.bench.prompts;

    // An unprocessed track: only copying and showing.
    BrowserTestBench::click (*b.trackRow (2));
    b.settle();
    // Picking 0 chooses no item, so the menu is only recorded for comparison.
    prompts.pickNext (0);
    BrowserTestBench::rightClick (*b.trackRow (2));
    // With one unprocessed row, only "Copy To New Group", "Export Selected Tracks" and "Show in
    // Explorer" carry (+); the copy and paste settings items carry (-).
    EXPECT_EQ (b.lastMenu(), juce::StringArray ({ "Copy To New Group (+)", "-", "Copy Track Settings (-)",
                                                  "Paste Track Settings (-)", "-", "Export Selected Tracks (-)",
                                                  "Show in Explorer (+)" }));
    EXPECT_EQ (prompts.getMenuItemHeights().back(), 25);

    // Nothing to paste yet; copying set B of the first track.
    BrowserTestBench::click (*b.trackRow (0));
    b.settle();
    prompts.pickNext (TarvolinTableTrackCustomComponent::copySettingsItem);
    BrowserTestBench::rightClick (*b.trackRow (0));
    EXPECT_TRUE (b.lastMenu().contains ("Copy Track Settings (+)"));
    EXPECT_TRUE (b.lastMenu().contains ("Paste Track Settings (-)"));
    EXPECT_TRUE (b.tracksTable->getClipboard().hasSettings());

    // Pasting into set A of the second track, which keeps its bypass.
    BrowserTestBench::click (*b.trackRow (1));
    b.settle();
    prompts.pickNext (TarvolinTableTrackCustomComponent::pasteSettingsItem);
    BrowserTestBench::rightClick (*b.trackRow (1));
    EXPECT_TRUE (b.lastMenu().contains ("Paste Track Settings (+)"));

    // The kick's set B (2.5, 0.4, bypass on) lands in the snare's set A. The snare's own set B
    // stays at 4.0.
    const auto& snare = group->getTrack (1)->getRecord();
    EXPECT_FLOAT_EQ (snare.focusA, 2.5f);
    EXPECT_FLOAT_EQ (snare.fineA, 0.4f);
    EXPECT_EQ (snare.bypassA, 1);
    EXPECT_FLOAT_EQ (snare.focusB, 4.0f) << "set B untouched";
    EXPECT_EQ (b.workspace.getSelectedTrackIndex(), 1);
    EXPECT_TRUE (group->isModified()) << "pasted settings are saved or asked about";
    // The pasted values reach the cached knobs and the focus knob, while the control listener
    // records no call.
    EXPECT_EQ (group->getCachedKnobs(), (KnobValues { 2.5f, 0.4f, true })) << "the track plays them";
    EXPECT_FLOAT_EQ ((float) b.bench.focusKnob.getValue(), 2.5f);
    EXPECT_EQ (b.bench.controlListener.calls, 0);

    // Two rows: no copying, pasting or showing; exporting stays.
    BrowserTestBench::click (*b.trackRow (0), shift);
    b.settle();
    prompts.pickNext (0);
    BrowserTestBench::rightClick (*b.trackRow (0));
    EXPECT_EQ (b.lastMenu(), juce::StringArray ({ "Copy To New Group (+)", "-", "Copy Track Settings (-)",
                                                  "Paste Track Settings (-)", "-", "Export Selected Tracks (+)",
                                                  "Show in Explorer (-)" }));
    b.settle();
}

TEST (FileBrowserTables, ShowInExplorerOpensTheSourceFolderOrSaysTheFileIsGone)
{
    BrowserTestBench b;
    ASSERT_NE (b.openKit ("kit.vrk", fourTracks()), nullptr);
    auto& prompts = b.bench.prompts;

    prompts.pickNext (TarvolinTableTrackCustomComponent::showInFileManagerItem);
    BrowserTestBench::rightClick (*b.trackRow (0));
    // The folder holding the track's source file is opened, not the file itself.
    EXPECT_EQ (prompts.getOpenedWithSystem(), juce::StringArray (b.getSourcesFolder().getFullPathName()));

    ASSERT_TRUE (b.getSourcesFolder().getChildFile ("Kick.wav").deleteFile());
    prompts.pickNext (TarvolinTableTrackCustomComponent::showInFileManagerItem);
    BrowserTestBench::rightClick (*b.trackRow (0));
    // With the file deleted, nothing more is opened; a warning with one "Ok" button is asked
    // instead.
    EXPECT_EQ (prompts.getOpenedWithSystem().size(), 1);
    ASSERT_EQ (prompts.getQuestions().size(), 1u);
    EXPECT_EQ (prompts.getQuestions()[0].question.title, "Warning");
    EXPECT_EQ (prompts.getQuestions()[0].question.message, "File does not exist!");
    EXPECT_EQ (prompts.getQuestions()[0].question.buttons[0].text, "Ok");
}

TEST (FileBrowserTables, CopyToNewGroupCopiesTheSelectedTracksIntoANewCurrentGroup)
{
    BrowserTestBench b;
    auto* source = b.openKit ("kit.vrk", fourTracks(), false, "Kit");
    ASSERT_NE (source, nullptr);
    auto& prompts = b.bench.prompts;

    juce::SparseSet<int> rows;
    // Two ranges select rows 1 and 3, Snare and OH_R. Row 0, where the menu is opened, stays
    // unselected.
    rows.addRange ({ 1, 2 });
    rows.addRange ({ 3, 4 });
    b.tracksTable->setSelection (rows, juce::sendNotification);
    b.settle();

    prompts.pickNext (TarvolinTableTrackCustomComponent::copyToNewGroupItem);
    BrowserTestBench::rightClick (*b.trackRow (0));
    b.settle();

    ASSERT_EQ (b.workspace.getNumGroups(), 2);
    EXPECT_EQ (b.workspace.getCurrentGroupIndex(), 1);
    EXPECT_EQ (b.workspace.getCurrentGroup()->getNumTracks(), 2);
    EXPECT_EQ (shownTracks (b), juce::StringArray ({ "Snare.wav", "OH_R.wav" })) << "the clicked row was not selected";
    // Copying leaves the source group with all four tracks active.
    EXPECT_EQ (source->getNumActiveTracks(), 4);

    for (const auto& job : prompts.getJobs())
        EXPECT_EQ (job.title, "Importing data");

    // Nothing selected: an empty new group.
    b.tracksTable->setSelection ({}, juce::dontSendNotification);
    prompts.pickNext (TarvolinTableTrackCustomComponent::copyToNewGroupItem);
    BrowserTestBench::rightClick (*b.trackRow (0));
    b.settle();
    ASSERT_EQ (b.workspace.getNumGroups(), 3);
    EXPECT_EQ (b.workspace.getCurrentGroup()->getNumTracks(), 0);
}

//==============================================================================
TEST (FileBrowserTables, TheGroupRowMenuAndCloseButton)
{
    BrowserTestBench b;
    ASSERT_NE (b.openKit ("a.vrk", { { "Kick.wav" }, { "Snare.wav" } }, false, "A"), nullptr);
    ASSERT_NE (b.openKit ("b.vrk", { { "OH.wav" } }, false, "B"), nullptr);
    auto& prompts = b.bench.prompts;

    prompts.pickNext (TarvolinTableGroupCustomComponent::duplicateItem);
    BrowserTestBench::rightClick (*b.groupRow (0));
    b.settle();
    // All three group-menu items carry (+). Duplicating row 0 appends a copy named "A" at index 2
    // and makes it current.
    EXPECT_EQ (b.lastMenu(), juce::StringArray ({ "Rename (+)", "Duplicate (+)", "Close (+)" }));
    ASSERT_EQ (b.workspace.getNumGroups(), 3);
    EXPECT_EQ (b.workspace.getGroup (2)->getName(), "A");
    EXPECT_EQ (b.workspace.getCurrentGroupIndex(), 2);
    EXPECT_EQ (b.workspace.getGroup (2)->getNumTracks(), 2);
    ASSERT_FALSE (prompts.getJobs().empty());
    // The job title counts tracks, starting at 1 of the two in the copied group.
    EXPECT_TRUE (prompts.getJobs()[0].title.startsWith ("Duplicating Group (track: 1/2)"));

    // The close button of a row that is not current closes that row's group.
    ASSERT_NE (b.groupRow (1), nullptr);
    b.groupRow (1)->buttonClicked (&b.groupRow (1)->getCloseButton());
    b.settle();
    ASSERT_EQ (b.workspace.getNumGroups(), 2);
    // Closing B leaves the original A and its copy.
    EXPECT_EQ (b.workspace.getGroup (0)->getName(), "A");
    EXPECT_EQ (b.workspace.getGroup (1)->getName(), "A");

    prompts.pickNext (TarvolinTableGroupCustomComponent::closeItem);
    BrowserTestBench::rightClick (*b.groupRow (0));
    b.settle();
    EXPECT_EQ (b.workspace.getNumGroups(), 1);
    EXPECT_TRUE (prompts.getQuestions().empty() || prompts.getQuestions().back().answer.result != 0);
}

TEST (FileBrowserTables, TheEmptyAreaOffersNewAndOpenGroup)
{
    BrowserTestBench b;
    auto& prompts = b.bench.prompts;

    // Both tables are driven through their shared base class, so the same calls cover each one.
    for (auto* table : { static_cast<FileBrowserGroupComponent*> (b.groupsTable.get()),
                         static_cast<FileBrowserGroupComponent*> (b.tracksTable.get()) })
    {
        auto& list = table->getTable();
        prompts.pickNext (2);
        // The press at (40, 300) is tested as the area below the rows. The queued pick answers the
        // menu it opens.
        table->mouseDown (BrowserTestBench::mouseEvent (list, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                                                        { 40.0f, 300.0f }));
        EXPECT_EQ (b.lastMenu(), juce::StringArray ({ "New Group (+)", "Open Group (+)" }));

        table->mouseDoubleClick (BrowserTestBench::mouseEvent (list, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                                               { 40.0f, 300.0f }, 2));
        prompts.pickNext (0);
        // This menu is dismissed with 0 and adds no command. The left press that follows opens no
        // menu, so each table records two menus.
        table->mouseDown (BrowserTestBench::mouseEvent (list, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                                                        { 40.0f, 300.0f }));
        // A left press offers nothing.
        table->mouseDown (BrowserTestBench::mouseEvent (list, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    }

    // Runs the message loop for 50 ms so that work posted to it has run before the commands are
    // checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // Per table, the menu pick and the double-click each invoke one command, so the same pair
    // appears twice.
    EXPECT_EQ (b.getInvokedCommands(), (std::vector<int> { 17, 16, 17, 16 }));
    EXPECT_EQ (prompts.getMenus().size(), 4u);
}
}
