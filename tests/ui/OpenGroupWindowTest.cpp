// Opening a group in the real progress window: the group is added once the
// window has closed, and Cancel pressed at once ends the window quickly and
// adds nothing.
#include "support/WorkspaceTestBench.h"
#include "ui/dialogs/JobProgressWindow.h"

#include <gtest/gtest.h>

namespace
{
/** A job held until Cancel has been pressed, then run: the press lands while
    the job runs, however fast the machine loads the file. */
struct HeldUntilCancelled : Job
{
    explicit HeldUntilCancelled (Job& jobToHold) : job (jobToHold) {}

    juce::String getTitle() const override          { return job.getTitle(); }
    bool canCancel() const override                 { return job.canCancel(); }
    juce::String getFailureMessage() const override { return job.getFailureMessage(); }

    JobOutcome run (const JobControl& control) override
    {
        while (! control.stopRequested())
            juce::Thread::sleep (1);

        return job.run (control);
    }

    Job& job;
};

/** Jobs run in the program's progress window; the rest stays scripted. */
struct WindowPrompts : ScriptedPrompts
{
    JobOutcome runJob (Job& job) override
    {
        HeldUntilCancelled held (job);
        JobProgressWindow window (pressCancelAtOnce ? static_cast<Job&> (held) : job);
        titles.add (window.getAlertWindow()->getName());

        if (pressCancelAtOnce)
            cancelPresser = std::make_unique<CancelPresser> (window);

        const auto outcome = window.runModally();

        if (cancelPresser != nullptr)
            secondsFromPressToReturn = (juce::Time::getMillisecondCounterHiRes() - cancelPresser->pressedAt) / 1000.0;

        cancelPresser.reset();
        return outcome;
    }

    /** Presses "Cancel" as soon as the window is up. */
    struct CancelPresser : juce::Timer
    {
        explicit CancelPresser (JobProgressWindow& w) : window (w)   { startTimer (1); }

        void timerCallback() override
        {
            if (auto* alert = window.getAlertWindow(); alert != nullptr && alert->isCurrentlyModal())
            {
                pressedAt = juce::Time::getMillisecondCounterHiRes();
                alert->triggerButtonClick ("Cancel");
                stopTimer();
            }
        }

        JobProgressWindow& window;
        double pressedAt = 0.0;
    };

    bool pressCancelAtOnce = false;
    double secondsFromPressToReturn = -1.0;
    juce::StringArray titles;
    std::unique_ptr<CancelPresser> cancelPresser;
};

struct OpenGroupWindowTest : testing::Test
{
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display";

        file = bench.writeGroupFile ("session.vrk", { { "Kick", 2000, false, DrumType::kick },
                                                      { "Snare", 2000, false, DrumType::snare } });
        workspace = std::make_unique<TarvolinWorkspace> (prompts, bench.transport, bench.pool,
                                                         TarvolinWorkspace::Controls {}, bench.userFolder);
    }

    void TearDown() override
    {
        workspace.reset();
    }

    WorkspaceTestBench bench;
    WindowPrompts prompts;
    juce::File file;
    std::unique_ptr<TarvolinWorkspace> workspace;
};

TEST_F (OpenGroupWindowTest, AnOpenAddsTheGroupOnceTheWindowHasClosed)
{
    auto* group = workspace->openGroupWithProgress (file.getFullPathName());

    ASSERT_NE (group, nullptr);
    EXPECT_EQ (prompts.titles, juce::StringArray ("Loading Group " + file.getFullPathName()));
    EXPECT_EQ (group->getNumTracks(), 2);
    EXPECT_EQ (workspace->getCurrentGroup(), group);
}

TEST_F (OpenGroupWindowTest, CancelPressedAtOnceReturnsWithinASecondAddingNothing)
{
    prompts.pressCancelAtOnce = true;

    EXPECT_EQ (workspace->openGroupWithProgress (file.getFullPathName()), nullptr);

    // What the user waits for once the button is pressed.
    EXPECT_GE (prompts.secondsFromPressToReturn, 0.0);
    EXPECT_LT (prompts.secondsFromPressToReturn, 1.0);
    EXPECT_EQ (workspace->getNumGroups(), 0);
    EXPECT_TRUE (workspace->getRecentFiles().isEmpty());
    EXPECT_TRUE (prompts.getQuestions().empty());
    EXPECT_TRUE (file.existsAsFile());
}

}
