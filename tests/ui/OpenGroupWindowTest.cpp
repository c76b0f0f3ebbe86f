// Opening a group through the program's own prompts, in the real progress
// window: the group is added once the window has closed, and Cancel pressed
// at once ends the window quickly and adds nothing.
#include "support/WorkspaceTestBench.h"
#include "ui/dialogs/DesktopUserPrompts.h"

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
    bool showsProgress() const override             { return job.showsProgress(); }
    juce::String getFailureMessage() const override { return job.getFailureMessage(); }

    JobOutcome run (const JobControl& control) override
    {
        while (! control.stopRequested())
            juce::Thread::sleep (1);

        return job.run (control);
    }

    Job& job;
};

/** Watches the modal window while a job runs: notes its title and whether
    it has a progress bar and, when asked, presses its "Cancel" as soon as it
    is up. */
struct WindowWatcher : juce::Timer
{
    explicit WindowWatcher (bool shouldPressCancel) : pressCancel (shouldPressCancel)    { startTimer (1); }

    void timerCallback() override
    {
        auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

        if (window == nullptr)
            return;

        title = window->getName();

        for (auto* child : window->getChildren())
            hasProgressBar = hasProgressBar || dynamic_cast<juce::ProgressBar*> (child) != nullptr;

        stopTimer();

        if (pressCancel)
        {
            pressedAt = juce::Time::getMillisecondCounterHiRes();
            window->triggerButtonClick ("Cancel");
        }
    }

    const bool pressCancel;
    juce::String title;
    bool hasProgressBar = false;
    double pressedAt = 0.0;
};

/** The program's prompts, watched. */
struct WatchedPrompts : DesktopUserPrompts
{
    JobOutcome showJob (Job& job) override
    {
        WindowWatcher watcher (pressCancelAtOnce);
        HeldUntilCancelled held (job);
        const auto outcome = DesktopUserPrompts::showJob (pressCancelAtOnce ? static_cast<Job&> (held) : job);

        windowTitles.add (watcher.title);
        anyProgressBar = anyProgressBar || watcher.hasProgressBar;

        if (pressCancelAtOnce)
            secondsFromPressToReturn = (juce::Time::getMillisecondCounterHiRes() - watcher.pressedAt) / 1000.0;

        return outcome;
    }

    bool pressCancelAtOnce = false;
    double secondsFromPressToReturn = -1.0;
    juce::StringArray windowTitles;
    bool anyProgressBar = false;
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
    WatchedPrompts prompts;
    juce::File file;
    std::unique_ptr<TarvolinWorkspace> workspace;
};

TEST_F (OpenGroupWindowTest, AnOpenAddsTheGroupOnceTheWindowHasClosed)
{
    auto* group = workspace->openGroupWithProgress (file.getFullPathName());

    ASSERT_NE (group, nullptr);
    EXPECT_EQ (prompts.windowTitles, juce::StringArray ("Loading Group " + file.getFullPathName()));
    EXPECT_FALSE (prompts.anyProgressBar) << "loading cannot tell how far it has come";
    EXPECT_EQ (group->getNumTracks(), 2);
    EXPECT_EQ (workspace->getCurrentGroup(), group);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST_F (OpenGroupWindowTest, CancelPressedAtOnceReturnsPromptlyAddingNothing)
{
    prompts.pressCancelAtOnce = true;

    EXPECT_EQ (workspace->openGroupWithProgress (file.getFullPathName()), nullptr);

    // What the user waits for once the button is pressed.
    EXPECT_EQ (prompts.windowTitles, juce::StringArray ("Loading Group " + file.getFullPathName()));
    EXPECT_GE (prompts.secondsFromPressToReturn, 0.0);
    // A second on a quiet machine; the margin is for loaded test machines.
    EXPECT_LT (prompts.secondsFromPressToReturn, 5.0);
    EXPECT_EQ (workspace->getNumGroups(), 0);
    EXPECT_TRUE (workspace->getRecentFiles().isEmpty());
    EXPECT_TRUE (file.existsAsFile());
}

}
