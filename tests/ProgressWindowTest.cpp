// The modal progress window that every long job of the program runs in.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Runs 21 counting steps on the window's own thread, recording how many ran and whether the work
// ran off the message thread.
class CountingJob : public juce::ThreadWithProgressWindow
{
public:
    CountingJob() : ThreadWithProgressWindow ("Counting", true, true) {}

    void run() override
    {
        // The loop runs for i from 0 to 20, so progress goes from 0.0 to 1.0 in steps of 0.05;
        // threadShouldExit ends it early if the job is cancelled.
        for (int i = 0; i <= 20 && ! threadShouldExit(); ++i)
        {
            setProgress (i / 20.0);
            ranOnThread = ! juce::MessageManager::getInstance()->isThisTheMessageThread();
            wait (5);
            steps = i + 1;
        }
    }

    std::atomic<int> steps { 0 };
    std::atomic<bool> ranOnThread { false };
};

TEST (ProgressWindow, RunsAJobModallyOnItsOwnThread)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";

    CountingJob job;
    EXPECT_TRUE (job.runThread());
    EXPECT_EQ (job.steps.load(), 21);
    EXPECT_TRUE (job.ranOnThread.load());
}
}
