// The modal progress window that every long job runs in: the job on its own
// thread, its title and progress, Cancel only where the job offers it, and a
// cancel that the job honours while the window waits; then the program's
// jobs in it.
#include "engine/model/Group.h"
#include "engine/storage/TarvolinFormatReader.h"
#include "support/AnalysisTestGroups.h"
#include "support/StorageTestFiles.h"
#include "support/TemporaryFolder.h"
#include "support/TestAudioFiles.h"
#include "ui/dialogs/JobProgressWindow.h"
#include "workspace/ExportGroupThread.h"
#include "workspace/ExportTrackThread.h"
#include "workspace/GroupSaveLock.h"
#include "workspace/GroupVRKWriter.h"
#include "workspace/SaveAsTrackThread.h"
#include "workspace/TarvolinProcess.h"
#include "workspace/TarvolinSettings.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
/** Counts to 20, or until asked to stop; then takes a while to tidy up. */
class CountingJob : public Job
{
public:
    // showsCancel becomes the answer of canCancel(). tidyUpMilliseconds is how long run() sleeps
    // after it sees a stop request and before it returns cancelled; the default of 0 returns at
    // once.
    explicit CountingJob (bool showsCancel, int tidyUpMilliseconds = 0)
        : cancellable (showsCancel), tidyUpTime (tidyUpMilliseconds) {}

    juce::String getTitle() const override      { return "Counting"; }
    bool canCancel() const override             { return cancellable; }

    // Makes 21 passes, i = 0 to 20, and sets progress to i / 20 on each (0, 0.05, … 1.0). Each
    // pass sleeps 5 ms and records steps = i + 1, so a run left alone ends with steps at 21.
    JobOutcome run (const JobControl& control) override
    {
        // The test thread sits in the modal loop on the message thread, so true here means the
        // window started the job on a thread of its own.
        ranOnThread = ! juce::MessageManager::getInstance()->isThisTheMessageThread();

        for (int i = 0; i <= 20; ++i)
        {
            control.setProgress (i / 20.0);
            juce::Thread::sleep (5);
            // steps is stored before the stop check, so a cancelled run still counts the pass on
            // which it saw the request.
            steps = i + 1;

            if (control.stopRequested())
            {
                // The window must wait for this, never kill the thread.
                juce::Thread::sleep (tidyUpTime);
                // Set only after the tidy-up sleep, so a test that reads true once runModally()
                // returns shows the window waited through the whole tidy-up.
                tidiedUp = true;
                return JobOutcome::cancelled;
            }

            // With holdUntilStopped, the decrement cancels the loop's ++i, so pass 10 repeats with
            // progress 0.5 and steps 11 until a stop is requested. The job then cannot complete
            // before Cancel is pressed.
            if (holdUntilStopped && i == 10)
                --i;
        }

        return JobOutcome::completed;
    }

    // cancellable and tidyUpTime are fixed by the constructor. holdUntilStopped must be set before
    // the window runs the job.
    bool cancellable;
    int tidyUpTime;
    bool holdUntilStopped = false;
    // These are atomic because the job thread writes them and the test thread reads them after
    // runModally() or inside a canceller's condition.
    std::atomic<int> steps { 0 };
    std::atomic<bool> ranOnThread { false }, tidiedUp { false };
};

/** Presses the window's "Cancel" once the condition holds. */
struct CancelWhen : juce::Timer
{
    // juce::Timer callbacks arrive on the message thread, which runModally() keeps pumping, so the
    // condition is polled every 5 ms while the window is up.
    CancelWhen (JobProgressWindow& w, std::function<bool()> c) : window (w), condition (std::move (c))
    {
        startTimer (5);
    }

    void timerCallback() override
    {
        // While the condition is false nothing happens, and the next tick tries again.
        if (! condition())
            return;

        // The click happens only when the alert window exists and has at least one button. A
        // window with no Cancel button leaves the timer ticking without ever pressing.
        if (auto* alert = window.getAlertWindow(); alert != nullptr && alert->getNumButtons() > 0)
        {
            alert->triggerButtonClick ("Cancel");
            // Stopping the timer right after the click makes it a single press. pressed lets a
            // test check that the cancel came through the button.
            stopTimer();
            pressed = true;
        }
    }

    JobProgressWindow& window;
    std::function<bool()> condition;
    bool pressed = false;
};

struct JobProgressWindowTest : testing::Test
{
    void SetUp() override
    {
        // The alert window needs a display, so each test is skipped when no DISPLAY variable is
        // set.
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display";
    }

    /** A group whose tracks (float samples) are written into its working file. */
    std::unique_ptr<Group> makeWrittenGroup (std::vector<std::unique_ptr<Track>> tracks)
    {
        // The group is given an empty name, the fixture's read-ahead thread, two null pointers and
        // a working file named "work" in the temporary folder.
        auto group = std::make_unique<Group> ("", thread, nullptr, nullptr, temp.getChildFile ("work"));

        for (auto& track : tracks)
        {
            // The depth is set to 32 before insertion so that the tracks are written as float
            // samples.
            track->getRecord().bitsPerSample = 32;
            group->insertTrack (std::move (track), DrumType::other, 1);
        }

        for (int i = 0; i < group->getNumTracks(); ++i)
        {
            // Track i is written into slot i from sample 0 to its full length, then its overviews.
            // The trailer follows once, after every track.
            EXPECT_TRUE (group->writeTrackSamples (group->getStoragePath(), i, i, 0, group->getTrack (i)->getLength()));
            EXPECT_TRUE (group->writeTrackOverviews (group->getStoragePath(), i, i));
        }

        EXPECT_TRUE (group->writeStorageTrailer (group->getStoragePath()));
        return group;
    }

    // Members are destroyed in reverse order, so the read-ahead thread goes before the temporary
    // folder it could read from.
    TemporaryFolder temp;
    juce::TimeSliceThread thread { "read-ahead test" };
};

//==============================================================================
TEST_F (JobProgressWindowTest, RunsAJobModallyOnItsOwnThread)
{
    // Cancellable, no tidy-up delay and no hold, so the job runs through all 21 passes unless
    // someone cancels it.
    CountingJob job (true);
    JobProgressWindow window (job);

    // The alert window's name is the job's getTitle(). A job that can cancel gets exactly one
    // button.
    EXPECT_EQ (window.getAlertWindow()->getName(), "Counting");
    EXPECT_EQ (window.getAlertWindow()->getNumButtons(), 1) << "Cancel";
    EXPECT_EQ (window.runModally(), JobOutcome::completed);
    // 21 steps means every pass from 0 to 20 ran before the window returned.
    EXPECT_EQ (job.steps.load(), 21);
    EXPECT_TRUE (job.ranOnThread.load());
}

TEST_F (JobProgressWindowTest, AJobThatCannotBeCancelledShowsNoCancelButton)
{
    // canCancel() returns false here, so the window must show no button at all.
    CountingJob job (false);
    JobProgressWindow window (job);

    EXPECT_EQ (window.getAlertWindow()->getNumButtons(), 0);
    EXPECT_EQ (window.runModally(), JobOutcome::completed);
}

TEST_F (JobProgressWindowTest, CancelIsHonouredAndTheWindowWaitsForTheJobToStop)
{
    // Far longer than the framework's usual grace before it kills a thread
    // would matter here: the window must simply wait.
    CountingJob job (true, 1500);
    // The job is held at pass 10, so it can only finish through Cancel. The canceller presses once
    // steps passes 5, that is, after at least six passes.
    job.holdUntilStopped = true;
    JobProgressWindow window (job);
    CancelWhen canceller (window, [&] { return job.steps.load() > 5; });

    // The outcome is cancelled only if the press reached the job. The 1500 ms tidy-up then runs
    // before run() returns.
    EXPECT_EQ (window.runModally(), JobOutcome::cancelled);
    EXPECT_TRUE (canceller.pressed);
    // If the window stopped waiting early, runModally() would return while tidiedUp is still
    // false.
    EXPECT_TRUE (job.tidiedUp.load()) << "the window returned before the job had stopped";
    // After the run, getOutcome() reports the same result that runModally() returned.
    EXPECT_EQ (window.getOutcome(), JobOutcome::cancelled);
}

TEST_F (JobProgressWindowTest, TheBarShowsTheJobsProgress)
{
    // Half the work, then waits to be stopped.
    struct HalfwayJob : Job
    {
        // It sets progress to 0.5 once and then only polls for a stop, so it ends only when
        // cancelled.
        juce::String getTitle() const override      { return "Halfway"; }

        JobOutcome run (const JobControl& control) override
        {
            control.setProgress (0.5);

            while (! control.stopRequested())
                juce::Thread::sleep (5);

            return JobOutcome::cancelled;
        }
    } job;

    // What the bar draws, seen when the test paints it.
    struct ShownValue : juce::LookAndFeel_V4
    {
        // The progress value the bar passes in is recorded before the normal drawing runs.
        void drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                              double progress, const juce::String& text) override
        {
            shown = progress;
            LookAndFeel_V4::drawProgressBar (g, bar, width, height, progress, text);
        }

        // Starts at -1, outside 0 to 1, so a bar that was never painted can be told apart from one
        // painted at 0.
        double shown = -1.0;
    } look;

    JobProgressWindow window (job);
    juce::ProgressBar* bar = nullptr;

    // The bar is found by type among the alert window's children. If there were several, the last
    // one would be kept.
    for (auto* child : window.getAlertWindow()->getChildren())
        if (auto* found = dynamic_cast<juce::ProgressBar*> (child))
            bar = found;

    ASSERT_NE (bar, nullptr);
    // The look-and-feel is set on the bar alone, so only its drawing is recorded.
    bar->setLookAndFeel (&look);

    bool reachedHalfway = false;
    // A 10 second cap, so a bar that never shows 0.5 cannot keep the window open forever. Cancel
    // is pressed either way, and reachedHalfway tells the two cases apart.
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 10000;
    CancelWhen canceller (window, [&]
    {
        // Taking a snapshot paints the bar, which calls drawProgressBar and updates look.shown.
        // Polling each tick retries until the painted value is exactly 0.5.
        bar->createComponentSnapshot (bar->getLocalBounds());
        reachedHalfway = look.shown == 0.5;
        return reachedHalfway || juce::Time::getMillisecondCounter() > giveUpAt;
    });

    EXPECT_EQ (window.runModally(), JobOutcome::cancelled);
    EXPECT_TRUE (reachedHalfway) << "the bar stayed at " << look.shown;
    // The look-and-feel is detached from the bar before the test's locals go away.
    bar->setLookAndFeel (nullptr);
}

//==============================================================================
TEST_F (JobProgressWindowTest, ExportsRunInTheWindowAndACancelLeavesNoFileOfTheRun)
{
    // Each "Long" track is three pieces of GroupStorageLayout::samplesPerPiece samples long. The
    // kick track is 20000 samples long.
    constexpr int blockSize = GroupStorageLayout::samplesPerPiece;
    std::vector<std::unique_ptr<Track>> tracks;
    tracks.push_back (StorageTestFiles::makeTrack ("/takes/Kick.wav", 20000, true, 0));
    for (auto name : { "Long A", "Long B", "Long C" })
        tracks.push_back (StorageTestFiles::makeTrack (juce::String ("/takes/") + name + ".wav", 3 * blockSize, false, 1));
    auto group = makeWrittenGroup (std::move (tracks));

    const auto exports = temp.getChildFile ("exports");
    exports.createDirectory();
    // A file already sits where the group export would write "Long C", so the cancelled run must
    // leave its text untouched.
    const auto earlier = exports.getChildFile ("Long C.wav");
    earlier.replaceWithText ("an earlier export");

    {
        SCOPED_TRACE ("a run to its end");
        // Exports track 0, the kick, whose output the test expects as "Kick_Processed.wav".
        ExportTrackThread job (exports.getFullPathName(), group.get(), 0);
        JobProgressWindow window (job);
        EXPECT_EQ (window.getAlertWindow()->getName(), "Exporting Track to folder " + exports.getFullPathName());
        EXPECT_EQ (window.runModally(), JobOutcome::completed);
        EXPECT_FALSE (job.hasFailed());
        EXPECT_TRUE (exports.getChildFile ("Kick_Processed.wav").existsAsFile());
    }
    {
        SCOPED_TRACE ("a cancelled run");
        // The time and size of the first run's output are taken now to show the cancelled group
        // export did not replace it.
        const auto kick = exports.getChildFile ("Kick_Processed.wav");
        const auto kickBefore = kick.getLastModificationTime();
        const auto kickSize = kick.getSize();
        ExportGroupThread job (exports.getFullPathName(), group.get());
        JobProgressWindow window (job);
        EXPECT_EQ (window.getAlertWindow()->getName(), "Exporting Group to folder " + exports.getFullPathName());
        // Cancel is pressed as soon as any progress is reported, while the group export is still
        // under way.
        CancelWhen canceller (window, [&] { return job.getProgress() > 0.0; });

        EXPECT_EQ (window.runModally(), JobOutcome::cancelled);
        EXPECT_TRUE (canceller.pressed);
        EXPECT_LT (job.getProgress(), 1.0);

        // Nothing of the run takes an earlier export's place, the first run's included.
        EXPECT_TRUE (job.getCreatedFiles().isEmpty());
        job.deleteOutputFiles();
        auto left = exports.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no);
        // Sorting makes the comparison independent of listing order. "Kick_Processed.wav" sorts
        // before "Long C.wav", which matches the expected array.
        left.sort();
        EXPECT_EQ (left, (juce::Array<juce::File> { kick, earlier }));
        EXPECT_EQ (kick.getLastModificationTime(), kickBefore);
        EXPECT_EQ (kick.getSize(), kickSize);
        EXPECT_EQ (earlier.loadFileAsString(), "an earlier export");
    }
}

TEST_F (JobProgressWindowTest, ACancelledSaveAsIsUndone)
{
    std::vector<std::unique_ptr<Track>> tracks;
    tracks.push_back (StorageTestFiles::makeTrack ("/drums/kick.wav", 20000, false, 0));
    auto group = makeWrittenGroup (std::move (tracks));
    const juce::File workingFile (group->getStoragePath());
    // A copy of the working file's bytes, compared after the cancel to show the save changed
    // nothing.
    const auto workingBytes = StorageTestFiles::load (workingFile);
    const auto chosen = temp.getChildFile ("chosen");
    chosen.createDirectory();
    const auto target = chosen.getChildFile ("Session.vrk");

    SaveAsTrackThread job (*group, workingFile, target);
    JobProgressWindow window (job);

    // Another save holds the lock until the job has been asked to stop, so
    // that the Cancel button is pressed while the job is surely running.
    juce::WaitableEvent lockHeld;
    // The lambda holds the save lock and then polls every 10 ms for up to 1000 rounds, about 10
    // seconds. It lets go once the window's job thread is asked to exit.
    std::thread otherSave ([&]
    {
        const juce::ScopedLock another (getGroupSaveLock());
        lockHeld.signal();

        for (int i = 0; i < 1000 && ! window.threadShouldExit(); ++i)
            juce::Thread::sleep (10);
    });

    // The window runs only after the lock is surely held, with a 5 second limit on the wait.
    ASSERT_TRUE (lockHeld.wait (5000));
    // The condition is always true, so Cancel is pressed on the first tick that finds the button.
    CancelWhen canceller (window, [] { return true; });

    EXPECT_EQ (window.runModally(), JobOutcome::cancelled);
    // The thread's lambda refers to window and lockHeld, so it is joined before those locals can
    // be destroyed.
    otherSave.join();

    EXPECT_TRUE (canceller.pressed);
    EXPECT_EQ (job.getOutcome(), JobOutcome::cancelled);
    // Neither the target nor any other entry may remain in the chosen folder. The group must still
    // point at its working file, still count as never saved, and the working file must hold the
    // same bytes.
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (chosen.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 0) << "hidden ones too";
    EXPECT_EQ (group->getStoragePath(), workingFile.getFullPathName());
    EXPECT_TRUE (group->isNeverSaved());
    EXPECT_EQ (StorageTestFiles::load (workingFile), workingBytes);
}

TEST_F (JobProgressWindowTest, WritesATrackInTheWindow)
{
    auto group = std::make_unique<Group> ("", thread, nullptr, nullptr, temp.getChildFile ("work"));
    const auto source = temp.getChildFile ("kick.wav");
    TestAudioFiles::Recipe recipe;
    recipe.sampleRate = 96000;
    // Three seconds at 96 kHz is 288000 samples, the record length checked at the end.
    recipe.length = 3 * 96000;
    ASSERT_TRUE (TestAudioFiles::write (source, recipe));

    auto newTrack = std::make_unique<Track> (source.getFullPathName(), 1);
    auto& track = *newTrack;
    group->insertTrack (std::move (newTrack), DrumType::kick, 1);

    GroupVRKWriter writer (*group, track);
    JobProgressWindow window (writer);

    // The title names the track by its path.
    EXPECT_EQ (window.getAlertWindow()->getName(), "Calculating Waveforms for " + track.getPath());
    EXPECT_EQ (window.runModally(), JobOutcome::completed);
    EXPECT_EQ (writer.getOutcome(), JobOutcome::completed);
    EXPECT_TRUE (track.isImported());

    // The group's storage file is read back. It must hold one record whose length is the 288000
    // samples of the source.
    TarvolinFormatReader reader (juce::File (group->getStoragePath()).createInputStream().release());
    ASSERT_EQ (reader.getNumRecords(), 1);
    EXPECT_EQ (reader.getRecords()[0].length, 3 * 96000);
}

TEST_F (JobProgressWindowTest, AnalysesInTheWindow)
{
    AnalysisTestGroups groups;
    auto& settings = TarvolinSettings::getInstance();
    // Whether the temporary-file setting was unset, and its old path, are saved so both can be put
    // back at the end.
    const auto wasUnset = settings.isUnset (TarvolinSettings::Field::tempFileLocation);
    const auto previous = settings.getPath (TarvolinSettings::Field::tempFileLocation);
    settings.setPath (TarvolinSettings::Field::tempFileLocation, groups.getAnalysisFolder().getParentDirectory().getFullPathName());

    constexpr double rate = 44100.0;
    // Two seconds at 44100 Hz gives a length of 88200 samples for each track.
    const auto length = (juce::int64) (2.0 * rate);
    const auto snare = AnalysisTestGroups::hits (length, rate, 190.0, 0.5, 0.25, 0.5f, 1);
    const auto kick = AnalysisTestGroups::hits (length, rate, 55.0, 0.5, 0.0, 0.5f, 2);
    auto group = groups.makeGroup ({ { "Snare.wav", DrumType::snare, snare }, { "Kick.wav", DrumType::kick, kick } });
    ASSERT_NE (group, nullptr);
    // Tracks are put in analysis order before the job is built.
    group->orderTracksForAnalysis();

    {
        TarvolinProcess job (*group);
        JobProgressWindow window (job);
        EXPECT_EQ (window.getAlertWindow()->getName(), "Analyzing " + group->getName());
        EXPECT_EQ (window.runModally(), JobOutcome::completed);
        EXPECT_FALSE (job.hasFailed());
    }

    EXPECT_TRUE (group->isAnalysed());
    // After analysis, the group's storage file must lie in the analysis folder.
    EXPECT_EQ (juce::File (group->getStoragePath()).getParentDirectory(), groups.getAnalysisFolder());

    // setUnset runs after setPath, so the unset state recorded at the start is the one left in
    // place.
    settings.setPath (TarvolinSettings::Field::tempFileLocation, previous);
    settings.setUnset (TarvolinSettings::Field::tempFileLocation, wasUnset);
}
}
