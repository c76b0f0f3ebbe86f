// Files handed over by later starts and quit signals that arrive while the
// program is in the middle of something: they wait until it is free, then
// run in the order they came. The main window with scripted questions, the
// program's own listener, a real second start and a real SIGTERM; they need
// a display.
#include "ProgramProcess.h"
#include "ShellTestBench.h"

#include "app/OutsideRequests.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "app/TarvolinCommands.h"
#include "engine/files/ResourceFiles.h"
#include "engine/model/Group.h"
#include "support/ModalHelpers.h"
#include "support/SearchPath.h"
#include "support/TemporaryFolder.h"
#include "ui/dialogs/DesktopUserPrompts.h"
#include "support/StorageTestFiles.h"
#include "workspace/TarvolinWorkspace.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
using Moment = ScriptedPrompts::Moment;
using Invocation = juce::ApplicationCommandTarget::InvocationInfo;

enum class Request { files, quit };
enum class Flow { analysis, saveAs, warning };

struct Row
{
    const char* name;
    Flow flow;
    Moment moment;
};

// Where the program's loop runs while a flow is on its way: in the job's
// window before, while and after it works, and under an open warning.
const Row moments[] =
{
    { "analysis, before its window",    Flow::analysis, Moment::jobStarting },
    { "analysis, while it works",       Flow::analysis, Moment::jobRunning },
    { "analysis, after it worked",      Flow::analysis, Moment::jobEnded },
    { "save as, before its window",     Flow::saveAs,   Moment::jobStarting },
    { "save as, while it works",        Flow::saveAs,   Moment::jobRunning },
    { "save as, after it worked",       Flow::saveAs,   Moment::jobEnded },
    { "a warning is open",              Flow::warning,  Moment::questionShown }
};

class OutsideRequestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! ModalHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display";

        ASSERT_TRUE (ProgramProcess::getProgram().existsAsFile());
        setResourceRootOverride (juce::File (TARVOLIN_BUILD_DIR));
    }

    void TearDown() override
    {
        setResourceRootOverride ({});
    }

    /** A fresh program: window, listener and the requests' timer. */
    struct Program
    {
        Program()
        {
            bench.writeSettings ({ { TarvolinWorkspace::analysisTipsKey, "FALSE" },
                                   { TarvolinWorkspace::shortTracksWarningKey, "FALSE" } });
            bench.makeWindow();

            SingleInstance::Claim claim {};
            juce::String error;
            instance = SingleInstance::claim (bench.getUserFolder(), claim, error);
            EXPECT_EQ (claim, SingleInstance::Claim::first) << error;

            if (instance != nullptr)
                instance->startListening();

            QuitSignals::install();
            QuitSignals::takeRequest();
            requests = std::make_unique<OutsideRequests> (bench.getWindow(), instance.get());
        }

        ~Program()
        {
            end();
        }

        /** As the program ends: the window goes, and cleans the user folder. */
        void end()
        {
            if (requests == nullptr)
                return;

            requests.reset();
            instance.reset();
            bench.destroyWindow();
            QuitSignals::takeRequest();
        }

        TarvolinMainComponent& main()       { return bench.getMain(); }
        TarvolinWorkspace& workspace()      { return main().getWorkspace(); }

        /** A group of one committed kick track, never saved. */
        void openKick()
        {
            workspace().importFiles ({ bench.writeWav ("kick.wav", 44100 * 6).getFullPathName() });
            workspace().commitPendingTracks();
            ASSERT_EQ (workspace().getNumGroups(), 1);
        }

        /** Hands two files over through a real later start, which must end
            with 0 once the listener has them. */
        void handOverFiles()
        {
            bench.writeWav ("late kick.wav", 44100 * 6);
            bench.writeWav ("late snare.wav", 44100 * 6);

            ProgramProcess secondStart ({ "late kick.wav", "late snare.wav" }, bench.home.getFolder(),
                                        bench.home.getFolder(), bench.home.getChildFile ("second start.txt"));
            EXPECT_EQ (secondStart.waitForExit (60000), 0) << secondStart.readErrors();
        }

        void deliver (Request request)
        {
            if (request == Request::files)
                handOverFiles();
            else
                ::raise (SIGTERM);
        }

        bool isWaiting (Request request) const
        {
            return request == Request::files ? instance->getWaitingRequest() != 0
                                             : QuitSignals::getWaitingRequest() != 0;
        }

        /** How often each handed-over file became a track. */
        int countTracksOf (const juce::String& fileName)
        {
            int count = 0;

            for (int g = 0; g < workspace().getNumGroups(); ++g)
                for (int t = 0; t < workspace().getGroup (g)->getNumTracks(); ++t)
                    if (auto track = workspace().getGroup (g)->getTrack (t); track != nullptr
                        && juce::File (track->getPath()).getFileName() == fileName)
                        ++count;

            return count;
        }

        /** Runs the message loop until the request has been carried out. */
        bool waitUntilCarriedOut (Request request)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + 60000;

            while (juce::Time::getMillisecondCounter() < deadline)
            {
                ShellTestBench::pump (50);

                // A quit closes every group; without a running application
                // that is as far as it goes here.
                if (! isWaiting (request) && (request == Request::quit ? workspace().getNumGroups() == 0
                                                                       : countTracksOf ("late snare.wav") > 0))
                    return true;
            }

            return false;
        }

        /** Starts the flow; it returns when the flow has ended. */
        void run (Flow flow)
        {
            switch (flow)
            {
                case Flow::analysis:
                    main().perform (Invocation (TarvolinCommands::analyseGroup));
                    break;

                case Flow::saveAs:
                    bench.prompts.chooseNext ({ savedFile });
                    main().perform (Invocation (TarvolinCommands::saveGroupAs));
                    break;

                case Flow::warning:
                    main().perform (Invocation (TarvolinCommands::exportGroup));
                    break;
            }
        }

        static bool isTheFlowsOwn (Flow flow, const juce::String& titleOrMessage)
        {
            switch (flow)
            {
                case Flow::analysis:    return titleOrMessage.startsWith ("Analyzing");
                case Flow::saveAs:      return titleOrMessage.startsWith ("Saving");
                case Flow::warning:     return titleOrMessage.contains ("not analyzed");
            }

            return false;
        }

        ShellTestBench bench;
        std::unique_ptr<SingleInstance> instance;
        std::unique_ptr<OutsideRequests> requests;
        juce::File savedFile = bench.home.getChildFile ("drums.vrk");
    };

    /** The user folder holds what the program keeps and nothing else. */
    static void expectOnlyWhatTheProgramKeeps (const juce::File& userFolder)
    {
        for (const auto& item : userFolder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
            EXPECT_TRUE (item.hasFileExtension ("config") || (item.isDirectory() && item.getFileName() == "instance"))
                << item.getFullPathName();
    }
};

TEST_F (OutsideRequestsTest, WhatArrivesInTheMiddleOfAFlowWaitsForItsEnd)
{
    for (const auto request : { Request::files, Request::quit })
    {
        for (const auto& row : moments)
        {
            SCOPED_TRACE (juce::String (request == Request::files ? "files handed over: " : "SIGTERM: ") + row.name);

            {
                Program program;
                program.openKick();

                bool delivered = false;

                program.bench.prompts.setWhileShowing ([&] (Moment moment, const juce::String& text)
                {
                    if (delivered || moment != row.moment || ! Program::isTheFlowsOwn (row.flow, text))
                        return;

                    delivered = true;
                    program.deliver (request);

                    // The program's loop runs in its windows meanwhile, and
                    // with it several looks at what waits.
                    ShellTestBench::pump (OutsideRequests::intervalMs * 5);
                    EXPECT_TRUE (program.isWaiting (request));
                    EXPECT_EQ (program.workspace().getNumGroups(), 1);
                    EXPECT_EQ (program.countTracksOf ("late kick.wav"), 0);
                });

                // An unsaved group asks before the program quits.
                if (request == Request::quit && row.flow != Flow::saveAs)
                    program.bench.prompts.pressNext ("No");

                program.run (row.flow);
                EXPECT_TRUE (delivered);

                EXPECT_TRUE (program.waitUntilCarriedOut (request));

                if (request == Request::files)
                {
                    EXPECT_EQ (program.countTracksOf ("late kick.wav"), 1);
                    EXPECT_EQ (program.countTracksOf ("late snare.wav"), 1);
                    EXPECT_EQ (program.countTracksOf ("kick.wav"), 1);
                }
                else
                {
                    EXPECT_EQ (program.workspace().getNumGroups(), 0);
                }

                if (row.flow == Flow::saveAs)
                {
                    // The saved file is whole: it opens with its track, and
                    // the handed-over files were imported into it.
                    juce::TimeSliceThread readAhead ("read-ahead");
                    Group saved (program.savedFile.getFullPathName(), readAhead, nullptr, nullptr, {}, Group::Access::readOnly);
                    EXPECT_TRUE (saved.isLoadedOk());
                    EXPECT_EQ (saved.getNumTracks(), request == Request::files ? 3 : 1);
                }

                if (request == Request::quit)
                {
                    program.end();
                    expectOnlyWhatTheProgramKeeps (program.bench.getUserFolder());
                }
            }
        }
    }
}

TEST_F (OutsideRequestsTest, RequestsRunInTheOrderTheyArrived)
{
    for (const bool filesFirst : { true, false })
    {
        SCOPED_TRACE (filesFirst ? "files, then SIGTERM" : "SIGTERM, then files");

        Program program;
        program.openKick();

        // What the user is shown from the warning on: the quit's question
        // and the jobs that write the handed-over tracks.
        juce::StringArray shown;

        program.bench.prompts.setWhileShowing ([&] (Moment moment, const juce::String& text)
        {
            if (moment == Moment::questionShown && Program::isTheFlowsOwn (Flow::warning, text))
            {
                program.deliver (filesFirst ? Request::files : Request::quit);
                program.deliver (filesFirst ? Request::quit : Request::files);
            }
            else if (moment == Moment::questionShown || moment == Moment::jobStarting)
            {
                shown.add (text);
            }
        });

        // Asked by the quit, whenever it runs.
        program.bench.prompts.pressNext ("No");
        program.run (Flow::warning);

        ASSERT_TRUE (program.waitUntilCarriedOut (filesFirst ? Request::quit : Request::files));

        const auto question = [&]
        {
            for (int i = 0; i < shown.size(); ++i)
                if (shown[i].contains ("is not saved"))
                    return i;

            return -1;
        }();
        const auto firstWrite = [&]
        {
            for (int i = 0; i < shown.size(); ++i)
                if (shown[i].contains ("late kick.wav"))
                    return i;

            return -1;
        }();

        ASSERT_GE (question, 0) << shown.joinIntoString ("\n");
        ASSERT_GE (firstWrite, 0) << shown.joinIntoString ("\n");
        EXPECT_EQ (firstWrite < question, filesFirst) << shown.joinIntoString ("\n");

        // Files before the quit go with the group it closes; after it they
        // make a group of their own.
        EXPECT_EQ (program.countTracksOf ("late kick.wav"), filesFirst ? 0 : 1);
    }
}

//==============================================================================
/** The scripted user, but the file chooser is the program's real one. */
struct RealChooserPrompts : ScriptedPrompts
{
    juce::Array<juce::File> showFileChooser (const FileChoice& choice) override
    {
        return desktop.chooseFiles (choice);
    }

    DesktopUserPrompts desktop;
};

/** Runs a check once, from the message loop, while a chooser is open. */
struct WhileChooserOpen : private juce::Timer
{
    explicit WhileChooserOpen (std::function<void()> checkToRun) : check (std::move (checkToRun))    { startTimer (200); }
    ~WhileChooserOpen() override                                                                       { stopTimer(); }

    void timerCallback() override
    {
        if (ran || ! UserPrompts::isShowing())
            return;

        ran = true;
        stopTimer();
        check();
    }

    std::function<void()> check;
    bool ran = false;
};

class ChooserOpenTest : public OutsideRequestsTest
{
protected:
    /** Opens the import chooser; while it is open a second start hands a
        file over, files are dragged over the window and keys are pressed on
        it. cancelChooser closes it without a choice. */
    void importWhileOthersWait (std::function<void()> cancelChooser)
    {
        ShellTestBench bench;
        bench.writeSettings ({ { TarvolinWorkspace::shortTracksWarningKey, "FALSE" } });
        RealChooserPrompts prompts;
        MainAppWindow window (&prompts);
        auto& main = window.getMainComponent();

        SingleInstance::Claim claim {};
        juce::String error;
        auto instance = SingleInstance::claim (bench.getUserFolder(), claim, error);
        ASSERT_EQ (claim, SingleInstance::Claim::first) << error;
        instance->startListening();
        OutsideRequests requests (window, instance.get());

        const auto handedOver = bench.writeWav ("handed over.wav", 44100 * 6);
        const auto dragged = bench.writeWav ("dragged.wav", 44100 * 6);

        WhileChooserOpen whileOpen ([&]
        {
            // Nothing is carried out, taken in or started meanwhile.
            ProgramProcess secondStart ({ handedOver.getFileName() }, bench.home.getFolder(), bench.home.getFolder(),
                                        bench.home.getChildFile ("second start.txt"));
            EXPECT_EQ (secondStart.waitForExit (60000), 0) << secondStart.readErrors();

            ShellTestBench::pump (OutsideRequests::intervalMs * 4);
            EXPECT_FALSE (requests.isProgramFree());
            EXPECT_NE (instance->getWaitingRequest(), 0u);

            EXPECT_FALSE (main.isInterestedInFileDrag ({ dragged.getFullPathName() }));
            EXPECT_TRUE (main.isCurrentlyBlockedByAnotherModalComponent());
            EXPECT_TRUE (window.getMenuBarComponent()->isCurrentlyBlockedByAnotherModalComponent());

            if (auto* peer = window.getPeer())
            {
                peer->handleKeyPress (juce::KeyPress ('p', juce::ModifierKeys::ctrlModifier, 0));
                peer->handleKeyPress (juce::KeyPress ('n', juce::ModifierKeys::ctrlModifier, 0));
            }

            EXPECT_TRUE (prompts.getJobs().empty());
            EXPECT_EQ (main.getWorkspace().getNumGroups(), 0);

            cancelChooser();
        });

        main.perform (juce::ApplicationCommandTarget::InvocationInfo (TarvolinCommands::importTracks));
        EXPECT_TRUE (whileOpen.ran);

        // Once the chooser has gone, the file handed over meanwhile comes in.
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;

        while (main.getWorkspace().getNumGroups() == 0 && juce::Time::getMillisecondCounter() < deadline)
            ShellTestBench::pump (50);

        ASSERT_EQ (main.getWorkspace().getNumGroups(), 1);
        ASSERT_EQ (main.getWorkspace().getGroup (0)->getNumTracks(), 1);
        EXPECT_EQ (juce::File (main.getWorkspace().getGroup (0)->getTrack (0)->getPath()), handedOver);
    }
};

TEST_F (ChooserOpenTest, TheDesktopsChooserHoldsEverythingBackAsTheFrameworksOwnDoes)
{
    // A zenity of the test's own: it waits to be let go and then leaves
    // without a choice, as a user's Cancel would.
    TemporaryFolder tools;
    const auto release = tools.getChildFile ("release");
    const auto zenity = tools.getChildFile ("zenity");
    zenity.replaceWithText ("#!/bin/sh\n"
                            "i=0; while [ ! -e \"" + release.getFullPathName() + "\" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
                            "exit 1\n",
                            false, false, "\n");
    zenity.setExecutePermission (true);
    const auto path = SearchPath::withFirst (tools.getFolder());

    if (! juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "this process settled on the framework's chooser earlier";

    importWhileOthersWait ([&]
    {
        // What holds the program back is no window of its own.
        ASSERT_NE (juce::Component::getCurrentlyModalComponent(), nullptr);
        EXPECT_FALSE (juce::Component::getCurrentlyModalComponent()->isShowing());
        release.create();
    });
}

TEST_F (ChooserOpenTest, TheFrameworksChooserHoldsEverythingBack)
{
    const auto path = SearchPath::withoutDesktopChoosers();

    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "this process settled on the desktop's chooser earlier";

    importWhileOthersWait ([&]
    {
        auto* dialog = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (dialog, nullptr);
        EXPECT_TRUE (dialog->isShowing());

        if (auto* cancel = ModalHelpers::findButton (*dialog, "Cancel"))
            cancel->triggerClick();
    });
}
}
