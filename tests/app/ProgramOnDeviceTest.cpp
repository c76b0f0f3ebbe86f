// The main window on the JACK dummy device, and the real program started
// alone: its quit signals. Both need a display and the test server.
#include "ProgramProcess.h"
#include "ShellTestBench.h"

#include "app/TarvolinCommands.h"
#include "engine/storage/RandomName.h"
#include "support/ModalHelpers.h"
#include "support/Polling.h"
#include "workspace/TarvolinWorkspace.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
    bool hasDisplay()
    {
        return ModalHelpers::hasDisplay();
    }

    /** Window names on the display, as xwininfo lists them. */
    juce::String listWindows()
    {
        juce::ChildProcess lister;

        if (! lister.start (juce::StringArray ({ "xwininfo", "-root", "-tree" })))
            return {};

        return lister.readAllProcessOutput();
    }

    bool waitUntil (std::function<bool()> condition, int timeoutMs)
    {
        return pollUntil (condition, timeoutMs);
    }

    bool hasWorkingFile (const juce::File& folder)
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
            if (isRandomName (file.getFileName()))
                return true;

        return false;
    }
}

TEST (MainWindowOnDevice, BuiltAndDestroyedWhileAGroupPlays)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    ShellTestBench bench;
    bench.makeWindow();
    auto& main = bench.getMain();

    ASSERT_NE (main.getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (bench.prompts.getQuestions().empty());

    // Long enough to play through the whole test.
    auto& workspace = main.getWorkspace();
    workspace.importFiles ({ bench.writeWav ("kick.wav", 44100 * 40).getFullPathName() });
    workspace.commitPendingTracks();
    ASSERT_EQ (workspace.getNumGroups(), 1);

    main.getCommandManager().invokeDirectly (TarvolinCommands::playStop, false);
    ASSERT_TRUE (main.getTransport().isPlaying());

    const auto start = main.getTransport().getCurrentPosition();
    ShellTestBench::pump (500);
    EXPECT_GT (main.getTransport().getCurrentPosition(), start);

    bench.destroyWindow();
}

//==============================================================================
class ProgramAlone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "needs a display";

        ASSERT_TRUE (ProgramProcess::getProgram().existsAsFile());

        // An earlier start: no settings dialog now.
        bench.writeSettings ({ { TarvolinWorkspace::firstTimeKey, "TRUE" } });
    }

    std::unique_ptr<ProgramProcess> start (const juce::StringArray& arguments)
    {
        return std::make_unique<ProgramProcess> (arguments, bench.home.getFolder(), bench.home.getFolder(),
                                                 bench.home.getChildFile ("errors.txt"));
    }

    ShellTestBench bench;
};

TEST_F (ProgramAlone, ATermSignalQuitsCleanlyWithNothingOpen)
{
    // A working file an earlier run left behind.
    const auto leftOver = bench.getUserFolder().getChildFile (makeRandomName());
    ASSERT_TRUE (leftOver.replaceWithText ("left over"));

    auto program = start ({});
    ASSERT_TRUE (program->started());

    // The window is shown, and the folder cleaned, before the signal comes.
    ASSERT_TRUE (waitUntil ([&] { return ! leftOver.exists() || ! program->isRunning(); }, 60000));
    ASSERT_TRUE (program->isRunning()) << program->readErrors();

    program->sendSignal (SIGTERM);
    EXPECT_EQ (program->waitForExit (60000), 0) << program->readErrors();

    // The start-up line comes first, before anything the run itself writes.
    EXPECT_TRUE (program->readOutput().startsWith ("Go for the eyes bou!\n")) << program->readOutput();
}

TEST_F (ProgramAlone, ATermSignalAsksAboutAnUnsavedGroupAndWaitsForTheAnswer)
{
    const auto take = bench.writeWav ("kick.wav");
    auto program = start ({ "kick.wav" });
    ASSERT_TRUE (program->started());

    // The file named on the command line becomes a group with a working file.
    ASSERT_TRUE (waitUntil ([&] { return hasWorkingFile (bench.getUserFolder()) || ! program->isRunning(); }, 60000));
    ASSERT_TRUE (program->isRunning()) << program->readErrors();
    EXPECT_FALSE (listWindows().contains ("\"Warning\""));

    program->sendSignal (SIGTERM);

    // The save question is up, and the program waits for it; a quit request
    // waits for the import's progress windows, slow on a busy machine.
    EXPECT_TRUE (waitUntil ([] { return listWindows().contains ("\"Warning\""); }, 120000)) << listWindows();
    juce::Thread::sleep (500);
    EXPECT_TRUE (program->isRunning());

    // Ended by its process id when the test ends.
}
