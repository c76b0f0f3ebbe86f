// Files dragged from the file manager onto the window, delivered as the
// platform delivers them: through the window's peer.
#include "MainComponentBench.h"

#include "app/TarvolinCommands.h"
#include "engine/files/TarvolinProblemReport.h"
#include "support/TestAudioFiles.h"

namespace
{
    class FileDropTest : public MainComponentTest
    {
    protected:
        // Looks the window up at each call rather than caching it, and throws instead of returning
        // null, so a test whose main component never got a desktop window fails loudly at the
        // first drag.
        juce::ComponentPeer& peer()
        {
            auto* found = main->getPeer();

            if (found == nullptr)
                throw std::runtime_error ("the component has no window");

            return *found;
        }

        // Builds the description the platform passes to the peer; the default position, 640 by
        // 400, is a point inside the main window, so the drag lands on it unless a test moves it.
        static juce::ComponentPeer::DragInfo drag (const juce::StringArray& files, juce::Point<int> position = { 640, 400 })
        {
            juce::ComponentPeer::DragInfo info;
            info.files = files;
            info.position = position;
            return info;
        }

        juce::File writeWav (const juce::String& name, double sampleRate = 44100.0)
        {
            TestAudioFiles::Recipe recipe;
            recipe.sampleRate = sampleRate;
            // The length is in samples: 31 seconds at the given rate, so 44100 Hz gives 1,367,100
            // samples and 48000 Hz gives 1,488,000.
            recipe.length = (juce::int64) sampleRate * 31;
            const auto file = bench->home.getChildFile (name);
            // Needed for names with a folder part such as "room/left.wav", whose directory does
            // not exist yet.
            EXPECT_TRUE (file.getParentDirectory().createDirectory());
            EXPECT_TRUE (TestAudioFiles::write (file, recipe));
            return file;
        }

        /** Group names with their track counts, pending tracks included. */
        juce::StringArray describeGroups()
        {
            // Each entry reads like "Name:4", so comparing two snapshots catches both a group
            // appearing or vanishing and a change in its track count.
            juce::StringArray groups;

            for (int i = 0; i < workspace().getNumGroups(); ++i)
                groups.add (workspace().getGroup (i)->getName() + ":" + juce::String (workspace().getGroup (i)->getNumTracks()));

            return groups;
        }

        // Counts only tracks already written into the group, so the files shown during a drag can
        // be told apart from the group's own tracks.
        int countImported (const Group& group)
        {
            int imported = 0;

            for (int i = 0; i < group.getNumTracks(); ++i)
                imported += group.isTrackImported (i) ? 1 : 0;

            return imported;
        }
    };
}

//==============================================================================
TEST_F (FileDropTest, EnteringStopsPlaybackAndShowsTheTracksBeforeTheDrop)
{
    makeMain();
    auto& group = openMixedGroup();
    const auto files = juce::StringArray { writeWav ("tom 1.wav").getFullPathName(), writeWav ("tom 2.wav").getFullPathName() };

    // Playback is started first so the test can show that the drag's entry stops it.
    main->getCommandManager().invokeDirectly (TarvolinCommands::playStop, false);
    ASSERT_TRUE (main->getTransport().isPlaying());

    EXPECT_TRUE (peer().handleDragMove (drag (files)));
    EXPECT_FALSE (main->getTransport().isPlaying());
    EXPECT_TRUE (main->isDragInProgress());

    // The tracks table is filled from posted messages, so they must be delivered before its row
    // count is checked.
    MessagePump::deliverPending();
    // The group starts with two imported tracks; the two dragged files add two rows that are not
    // imported yet, giving 4 rows and 2 imported.
    EXPECT_EQ (group.getNumTracks(), 4);
    EXPECT_EQ (countImported (group), 2);
    auto& tracksTable = child<FileBrowserTrackComponent> ("tracksTable");
    EXPECT_TRUE (tracksTable.isVisible());
    EXPECT_EQ (tracksTable.getTable().getModel()->getNumRows(), 4);

    // Moving about the window changes nothing.
    EXPECT_TRUE (peer().handleDragMove (drag (files, { 100, 100 })));
    EXPECT_TRUE (peer().handleDragMove (drag (files, { 1000, 700 })));
    EXPECT_EQ (workspace().getNumGroups(), 1);
    EXPECT_EQ (group.getNumTracks(), 4);
    // Hovering must not start any background job; writing happens only on a drop.
    EXPECT_TRUE (bench->prompts.getJobs().empty());
}

TEST_F (FileDropTest, LeavingTheWindowPutsTheGroupsBackWithoutAQuestion)
{
    makeMain();

    // Another group's storage file, a folder of two takes, and two files.
    auto track = StorageTestFiles::makeTrack ("/takes/ride.wav", 1000, false, 3);
    const auto otherGroup = bench->home.getChildFile ("Other.vrk");
    ASSERT_TRUE (StorageTestFiles::writeGroupFile (otherGroup, { track.get() }, "Other", { 0 }, false));
    const auto otherGroupBytes = StorageTestFiles::load (otherGroup);

    writeWav ("room/left.wav");
    writeWav ("room/right.wav");
    const auto folder = bench->home.getChildFile ("room");
    const auto takes = juce::StringArray { writeWav ("tom 1.wav").getFullPathName(), writeWav ("tom 2.wav").getFullPathName() };

    // Each case gives the files and whether a group is open beforehand. groupsDuring is how many
    // groups are open while the drag hovers: a folder or storage file dragged over an open group
    // adds a second group, while loose files join the open group.
    const struct { const char* what; bool groupBefore; juce::StringArray files; int groupsDuring; } drags[]
    {
        { "two files, no group open",   false, takes,                                  1 },
        { "two files into a group",     true,  takes,                                  1 },
        { "a folder",                   true,  { folder.getFullPathName() },           2 },
        { "a storage file",             true,  { otherGroup.getFullPathName() },       2 },
        { "a storage file and a file",  false, { otherGroup.getFullPathName(), takes[0] }, 1 }
    };

    for (const auto& d : drags)
    {
        SCOPED_TRACE (d.what);

        if (d.groupBefore)
            openMixedGroup();

        // Snapshot taken after the optional group opens, so the exit must restore exactly this
        // state.
        const auto before = describeGroups();
        const auto questions = bench->prompts.getQuestions().size();

        ASSERT_TRUE (peer().handleDragMove (drag (d.files)));
        MessagePump::deliverPending();
        EXPECT_EQ (workspace().getNumGroups(), d.groupsDuring);
        // The hover must visibly change the groups, or the restore check below would prove
        // nothing.
        EXPECT_NE (describeGroups(), before);

        peer().handleDragExit (drag (d.files));
        MessagePump::deliverPending();

        EXPECT_EQ (describeGroups(), before);
        EXPECT_FALSE (main->isDragInProgress());
        EXPECT_EQ (bench->prompts.getQuestions().size(), questions);
        // Leaving must close the storage file it opened and write nothing to it, byte for byte.
        EXPECT_FALSE (workspace().isStoragePathOpen (otherGroup.getFullPathName()));
        EXPECT_EQ (StorageTestFiles::load (otherGroup), otherGroupBytes);

        // Clears every group so the next case starts from an empty workspace.
        while (workspace().getNumGroups() > 0)
            workspace().removeGroup (0);
    }

    EXPECT_TRUE (bench->prompts.getJobs().empty());
}

TEST_F (FileDropTest, ADropCommitsThroughFilesDroppedAndTellsOfAnotherRate)
{
    makeMain();
    auto& group = openMixedGroup();
    const auto same = writeWav ("tom 1.wav");
    const auto other = writeWav ("tom 2.wav", 48000.0);
    const auto files = juce::StringArray { same.getFullPathName(), other.getFullPathName() };

    ASSERT_TRUE (peer().handleDragMove (drag (files)));
    ASSERT_TRUE (peer().handleDragDrop (drag (files, { 700, 300 })));

    // The drop only notes the files: the platform's call returns at once.
    EXPECT_EQ (countImported (group), 2);
    // The filesDropped command runs later from the message loop, not inside the platform's drop
    // call.
    EXPECT_EQ (main->countPerformed (TarvolinCommands::filesDropped), 0);

    // Waits until the posted command has run exactly once before checking its effects.
    EXPECT_TRUE (MessagePump::until ([&] { return main->countPerformed (TarvolinCommands::filesDropped) == 1; }));
    MessagePump::deliverPending();

    // A group keeps one rate: the other rate's file is refused when written.
    EXPECT_FALSE (main->isDragInProgress());
    EXPECT_EQ (bench->prompts.getJobs().size(), 2u);
    // Two imported tracks plus the 44.1 kHz file give 3; the 48 kHz file is neither imported nor
    // kept as a row.
    EXPECT_EQ (countImported (group), 3);
    EXPECT_EQ (group.getNumTracks(), 3);
    EXPECT_TRUE (group.isCommitted());

    // Told once, after the tracks were written, naming the other rate's file.
    const auto rateTitle = TarvolinProblemReport::getMessageForCode (TarvolinProblemReport::differentSampleRate);
    int rateQuestions = 0;

    for (const auto& asked : bench->prompts.getQuestions())
    {
        if (asked.question.title == rateTitle)
        {
            ++rateQuestions;
            EXPECT_TRUE (asked.question.message.contains (other.getFileName()));
            EXPECT_FALSE (asked.question.message.contains (same.getFileName()));
        }
    }

    EXPECT_EQ (rateQuestions, 1);

    // The drop is committed once.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (main->countPerformed (TarvolinCommands::filesDropped), 1);
    EXPECT_EQ (group.getNumTracks(), 3);
}

TEST_F (FileDropTest, NothingIsImportedWhileAModalWindowIsUp)
{
    makeMain();
    const auto files = juce::StringArray { writeWav ("tom 1.wav").getFullPathName() };

    {
        juce::Component modal;
        modal.setSize (100, 100);
        modal.addToDesktop (0);
        modal.setVisible (true);
        // With a modal component up, the main window refuses drags: handleDragMove returns false
        // and the drop and exit that follow must have no effect.
        modal.enterModalState (false);

        EXPECT_FALSE (peer().handleDragMove (drag (files)));
        peer().handleDragDrop (drag (files));
        peer().handleDragExit (drag (files));
        // Gives any deferred work 150 ms to run, so the checks below cover late messages too.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150);

        EXPECT_EQ (workspace().getNumGroups(), 0);
        EXPECT_FALSE (main->isDragInProgress());
        EXPECT_EQ (main->countPerformed (TarvolinCommands::filesDropped), 0);

        // Leaves the modal state before the component is destroyed at the end of the block.
        modal.exitModalState (0);
    }

    // Once it is gone, the same drag imports.
    EXPECT_TRUE (peer().handleDragMove (drag (files)));
    EXPECT_EQ (workspace().getNumGroups(), 1);
    peer().handleDragExit (drag (files));
    EXPECT_EQ (workspace().getNumGroups(), 0);
}
