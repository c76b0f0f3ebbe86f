// The main window on the JACK dummy device, and the real program started
// alone: its quit signals, and what reaches it from outside while a job or a
// warning is up. Both need a display and the test server.
#include "DesktopDriver.h"
#include "ProgramProcess.h"
#include "ShellTestBench.h"

#include "app/TarvolinCommands.h"
#include "engine/model/Group.h"
#include "engine/storage/RandomName.h"
#include "support/AnalysisTestGroups.h"
#include "support/ModalHelpers.h"
#include "support/Polling.h"
#include "support/TestAudioFiles.h"
#include "support/WorkspaceTestBench.h"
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

//==============================================================================
// The real program on a kick and a snare recording, asked from outside to
// quit (SIGTERM) or handed a file by a later start while an analysis, a save
// or a warning is up: driven by keys through xdotool, watched by its windows'
// titles, its exit code and the files it leaves.
namespace
{
    // Generous: the sanitized build on a loaded machine is many times slower
    // than a user's; these only keep a broken run from hanging.
    constexpr int windowTimeoutMs = 120000;
    constexpr int jobTimeoutMs = 300000;
    constexpr int exitTimeoutMs = 120000;

    // Often enough to catch a window the moment it appears.
    constexpr int quickLookMs = 20;

    // The main window alone for this long: the last job is over.
    constexpr int settledMs = 1500;

    // How long the user takes to answer a warning.
    constexpr int answerDelayMs = 3000;

    // Long enough for an analysis of a few seconds.
    constexpr double takeSeconds = 20.0;
    constexpr double sampleRate = 44100.0;

    const juce::String mainWindowTitle = "^tarvolin$";
    const juce::String warningTitle = "^Warning$";
    const juce::String analysisTitle = "^Analyzing";
    const juce::String saveTitle = "^Saving";

    /** A drum-like recording: hits at pitch every half second. */
    bool writeTake (const juce::File& file, double pitch, double seconds, std::uint64_t seed)
    {
        const auto length = (juce::int64) (seconds * sampleRate);
        const auto samples = AnalysisTestGroups::hits (length, sampleRate, pitch, 0.5, 0.1, 0.5f, seed);

        TestAudioFiles::Recipe recipe;
        recipe.sampleRate = sampleRate;
        recipe.length = length;
        recipe.generator = [&samples] (int, juce::int64 index) { return samples[(size_t) index]; };
        return TestAudioFiles::write (file, recipe);
    }

    /** The takes imported into a group and saved under target, as the
        program does it. */
    bool writeSavedGroup (const juce::StringArray& takes, const juce::File& target)
    {
        WorkspaceTestBench workspaceBench;
        workspaceBench.writeSettings ({ { TarvolinWorkspace::shortTracksWarningKey, "FALSE" } });
        auto& workspace = workspaceBench.makeWorkspace();
        workspace.importFiles (takes);
        workspace.commitPendingTracks();
        return workspace.getNumGroups() == 1 && workspace.saveGroupAs (0, target) && target.existsAsFile();
    }

    /** A folder of takes ("kick.wav", "snare.wav", and "drums.vrk" when the
        session starts from a saved group) and a HOME of its own whose
        settings record an earlier start with the quick tips and the short
        tracks warning switched off; the real program on them. */
    struct DrumSession
    {
        explicit DrumSession (const juce::File& sessionFolder)
            : folder (sessionFolder),
              home (folder.getChildFile ("home")),
              takes (folder.getChildFile ("takes")),
              userFolder (home.getChildFile (".config").getChildFile ("Tarvolin")),
              savedGroup (takes.getChildFile ("drums.vrk")),
              desktop (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}), sessionFolder)
        {
        }

        ::testing::AssertionResult prepare (bool withSavedGroup, double seconds = takeSeconds)
        {
            if (! userFolder.createDirectory() || ! takes.createDirectory())
                return ::testing::AssertionFailure() << "no folders in " << folder.getFullPathName();

            juce::PropertiesFile::Options options;
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            juce::PropertiesFile settings (userFolder.getChildFile (TarvolinWorkspace::settingsFileName), options);
            settings.setValue (TarvolinWorkspace::firstTimeKey, "TRUE");
            settings.setValue (TarvolinWorkspace::analysisTipsKey, "FALSE");
            settings.setValue (TarvolinWorkspace::shortTracksWarningKey, "FALSE");

            if (! settings.saveIfNeeded())
                return ::testing::AssertionFailure() << "no settings";

            if (! writeTake (takes.getChildFile ("kick.wav"), 60.0, seconds, 1)
                || ! writeTake (takes.getChildFile ("snare.wav"), 200.0, seconds, 2))
                return ::testing::AssertionFailure() << "no takes";

            if (withSavedGroup && ! writeSavedGroup ({ takes.getChildFile ("kick.wav").getFullPathName(),
                                                       takes.getChildFile ("snare.wav").getFullPathName() },
                                                     savedGroup))
                return ::testing::AssertionFailure() << "no saved group";

            return ::testing::AssertionSuccess();
        }

        /** Starts the program in the takes' folder; true once its main window is shown. */
        bool start (const juce::StringArray& arguments)
        {
            program = std::make_unique<ProgramProcess> (arguments, takes, home, folder.getChildFile ("errors.txt"));
            mainWindow = program->started() ? desktop.waitForWindow (mainWindowTitle, windowTimeoutMs) : juce::String();
            return mainWindow.isNotEmpty();
        }

        /** Presses keys in the main window. */
        bool press (const juce::String& keys)
        {
            note ("pressed " + keys);
            return desktop.pressKeys (mainWindow, { keys });
        }

        void sendQuitSignal()
        {
            note ("SIGTERM");
            program->sendSignal (SIGTERM);
        }

        /** What happened when, for a failure's message. */
        void note (const juce::String& step)
        {
            timeline << juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 2) << " s  " << step << "\n";
        }

        /** The titles of the shown windows, noted when they changed. */
        juce::StringArray lookAtWindows()
        {
            const auto titles = desktop.listWindowTitles();

            if (titles != lastTitles)
                note ("windows: " + titles.joinIntoString (" | "));

            lastTitles = titles;
            return titles;
        }

        /** Waits until the main window is the only one for a while: what the
            last step started is over. A warning fails at once. */
        ::testing::AssertionResult waitUntilSettled()
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) jobTimeoutMs;
            auto quietSince = juce::Time::getMillisecondCounter();

            for (;;)
            {
                const auto titles = lookAtWindows();
                const auto now = juce::Time::getMillisecondCounter();

                if (titles.contains ("Warning"))
                    return ::testing::AssertionFailure() << "a warning: " << describe();

                if (titles != juce::StringArray (juce::String ("tarvolin")))
                    quietSince = now;
                else if (now - quietSince >= (juce::uint32) settledMs)
                    return ::testing::AssertionSuccess();

                if (now > deadline || ! program->isRunning())
                    return ::testing::AssertionFailure() << "not settled: " << describe();

                juce::Thread::sleep (100);
            }
        }

        /** Waits for what an input leads to, looking every few milliseconds. */
        bool waitForAnswerTo (const std::function<bool()>& condition, int timeoutMs)
        {
            return pollUntil (condition, timeoutMs, quickLookMs);
        }

        /** Looks for a window of such a title, other than those known, that an
            input brings up; empty after a long while or when the program ended. */
        DesktopDriver::WindowId waitForNewWindow (const juce::String& titlePattern, const juce::StringArray& known = {})
        {
            DesktopDriver::WindowId found;

            waitForAnswerTo ([&]
            {
                for (const auto& window : desktop.findWindows (titlePattern))
                    if (! known.contains (window))
                        found = window;

                return found.isNotEmpty() || ! program->isRunning();
            }, windowTimeoutMs);

            note ("found " + titlePattern + ": " + (found.isNotEmpty() ? found : juce::String ("none")));
            return found;
        }

        bool isShown (const DesktopDriver::WindowId& window, const juce::String& titlePattern)
        {
            return desktop.findWindows (titlePattern).contains (window);
        }

        /** Waits until the hidden temporary that a save writes beside the
            saved group holds half of what it copies (the group's working
            file, the largest in the user folder); false when the save ended
            first. Looks at the files alone, as often as it can. */
        bool waitUntilSaveIsHalfWay()
        {
            juce::int64 workingFileSize = 0;

            for (const auto& file : userFolder.findChildFiles (juce::File::findFiles, false))
                if (isRandomName (file.getFileName()))
                    workingFileSize = std::max (workingFileSize, file.getSize());

            const auto pattern = "." + savedGroup.getFileName() + ".*.tmp";
            const auto versionBefore = savedGroup.getSize();
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) jobTimeoutMs;

            while (juce::Time::getMillisecondCounter() < deadline)
            {
                for (const auto& temporary : takes.findChildFiles (juce::File::findFiles, false, pattern))
                {
                    if (const auto written = temporary.getSize(); written > workingFileSize / 2)
                    {
                        note (juce::String (written) + " of " + juce::String (workingFileSize) + " bytes copied");
                        return true;
                    }
                }

                // Renamed over the saved group: the save is over.
                if (savedGroup.getSize() != versionBefore)
                    return false;

                juce::Thread::sleep (2);
            }

            return false;
        }

        /** Waits for the program's end, the pointer moving now and then: once
            a question asked within an event's callback has been answered, the
            framework's loop sleeps until the next event before it sees that it
            is to end. Its exit code, or -1. */
        int waitForExit()
        {
            waitForAnswerTo ([&] { return ! program->isRunning(); }, exitTimeoutMs);
            return program->waitForExit (0);
        }

        /** The saved group opens, read-only, with these tracks: the analysed
            ones processed, the others not. */
        void expectSavedGroupWhole (const juce::StringArray& analysedTracks, const juce::StringArray& otherTracks = {})
        {
            juce::TimeSliceThread readAhead ("read-ahead");
            Group group (savedGroup.getFullPathName(), readAhead, nullptr, nullptr, {}, Group::Access::readOnly);
            ASSERT_TRUE (group.isLoadedOk());
            EXPECT_TRUE (group.isAnalysed());

            juce::StringArray analysed, others;

            for (int i = 0; i < group.getNumTracks(); ++i)
                if (auto track = group.getTrack (i))
                    (group.isTrackProcessed (i) ? analysed : others).add (juce::File (track->getPath()).getFileName());

            EXPECT_EQ (analysed, analysedTracks);
            EXPECT_EQ (others, otherTracks);
        }

        /** The user folder holds what the program keeps, and the takes' folder
            what was there, without a temporary beside the saved group. */
        void expectNothingLeftOver (const juce::StringArray& takeNames)
        {
            for (const auto& item : userFolder.findChildFiles (juce::File::findFilesAndDirectories, false))
                EXPECT_TRUE (item.isDirectory() ? item.getFileName() == "instance" : item.hasFileExtension ("config"))
                    << item.getFullPathName();

            juce::StringArray names;

            for (const auto& item : takes.findChildFiles (juce::File::findFilesAndDirectories, false))
                names.add (item.getFileName());

            names.sort (true);
            auto expected = takeNames;
            expected.sort (true);
            EXPECT_EQ (names.joinIntoString (", "), expected.joinIntoString (", "));
        }

        juce::String describe()
        {
            lookAtWindows();
            return "\n" + timeline + "program's errors:\n" + (program != nullptr ? program->readErrorsWithoutXNoise() : juce::String());
        }

        juce::File folder, home, takes, userFolder, savedGroup;
        DesktopDriver desktop;
        std::unique_ptr<ProgramProcess> program;
        DesktopDriver::WindowId mainWindow;
        const double started = juce::Time::getMillisecondCounterHiRes();
        juce::String timeline;
        juce::StringArray lastTitles;
    };

    enum class Flow
    {
        analysis,   // Ctrl+P on a group never saved
        save,       // Ctrl+S after an analysis of a group opened from its file
        warning     // Ctrl+X on a group not analysed: "The group is not analyzed."
    };

    enum class Moment
    {
        windowAppears,
        whileItWorks,   // an analysis 1 s into it; a save half way through its copy
        afterItClosed,
        warningOpen     // answered a few seconds after the signal
    };

    struct QuitRow
    {
        const char* name;
        Flow flow;
        Moment moment;
    };

    const QuitRow quitRows[] =
    {
        { "analysis, as its window appears",    Flow::analysis, Moment::windowAppears },
        { "analysis, 1 s into it",              Flow::analysis, Moment::whileItWorks },
        { "analysis, right after it closed",    Flow::analysis, Moment::afterItClosed },
        { "save, as its window appears",        Flow::save,     Moment::windowAppears },
        { "save, half way through",             Flow::save,     Moment::whileItWorks },
        { "save, right after it closed",        Flow::save,     Moment::afterItClosed },
        { "a warning is open",                  Flow::warning,  Moment::warningOpen }
    };

    void quitDuring (const QuitRow& row, DrumSession& session)
    {
        const bool fromSavedGroup = row.flow == Flow::save;
        ASSERT_TRUE (session.prepare (fromSavedGroup));
        ASSERT_TRUE (session.start (fromSavedGroup ? juce::StringArray { "drums.vrk" }
                                                   : juce::StringArray { "kick.wav", "snare.wav" }))
            << session.describe();
        ASSERT_TRUE (session.waitUntilSettled());

        // The save writes what the analysis changed.
        if (row.flow == Flow::save)
        {
            ASSERT_TRUE (session.press ("ctrl+p"));
            ASSERT_TRUE (session.waitForNewWindow (analysisTitle).isNotEmpty()) << session.describe();
            ASSERT_TRUE (session.waitUntilSettled());
        }

        const auto title = row.flow == Flow::analysis ? analysisTitle : row.flow == Flow::save ? saveTitle : warningTitle;
        ASSERT_TRUE (session.press (row.flow == Flow::analysis ? "ctrl+p" : row.flow == Flow::save ? "ctrl+s" : "ctrl+x"));
        const auto window = session.waitForNewWindow (title);
        ASSERT_TRUE (window.isNotEmpty()) << session.describe();

        if (row.moment == Moment::whileItWorks && row.flow == Flow::save)
        {
            ASSERT_TRUE (session.waitUntilSaveIsHalfWay()) << "the save ended before it was seen half way";
        }
        else if (row.moment == Moment::whileItWorks)
        {
            juce::Thread::sleep (1000);
        }
        else if (row.moment == Moment::afterItClosed)
        {
            ASSERT_TRUE (pollUntil ([&] { return ! session.isShown (window, title); }, jobTimeoutMs, quickLookMs));
        }

        session.sendQuitSignal();

        // Still up after the signal: it came while the window was.
        if (row.moment != Moment::afterItClosed)
        {
            EXPECT_TRUE (session.isShown (window, title)) << "the moment had passed";
        }

        if (row.moment == Moment::warningOpen)
        {
            juce::Thread::sleep (answerDelayMs);
            EXPECT_TRUE (session.program->isRunning());
            EXPECT_TRUE (session.isShown (window, title));
            ASSERT_TRUE (session.desktop.pressKeys (window, { "Return" }));
            ASSERT_TRUE (session.waitForAnswerTo ([&] { return ! session.isShown (window, title); }, windowTimeoutMs));
        }

        ASSERT_TRUE (pollUntil ([&] { return ! session.isShown (window, title); }, jobTimeoutMs, quickLookMs));

        // A group never saved asks, once the job or the warning is over, and
        // the program waits for the answer.
        if (! fromSavedGroup)
        {
            const auto question = session.waitForNewWindow (warningTitle, { window });
            ASSERT_TRUE (question.isNotEmpty()) << session.describe();
            juce::Thread::sleep (500);
            EXPECT_TRUE (session.program->isRunning());
            ASSERT_TRUE (session.desktop.pressKeys (question, { "n" }));
        }

        EXPECT_EQ (session.waitForExit(), 0) << session.describe();

        if (fromSavedGroup)
            session.expectSavedGroupWhole ({ "kick.wav", "snare.wav" });

        session.expectNothingLeftOver (fromSavedGroup ? juce::StringArray { "kick.wav", "snare.wav", "drums.vrk" }
                                                      : juce::StringArray { "kick.wav", "snare.wav" });
    }
}

TEST_F (ProgramAlone, ATermSignalDuringAJobOrAWarningEndsTheProgramOnceItIsOver)
{
    int index = 0;

    for (const auto& row : quitRows)
    {
        SCOPED_TRACE (row.name);
        DrumSession session (bench.home.getChildFile ("row " + juce::String (++index)));
        quitDuring (row, session);
        std::cerr << row.name << ":\n" << session.timeline << std::endl;
    }
}

TEST_F (ProgramAlone, AFileHandedOverDuringAnAnalysisJoinsTheGroupAfterIt)
{
    // Takes long enough that the later start ends well before the analysis does.
    DrumSession session (bench.home.getChildFile ("hand-over"));
    ASSERT_TRUE (session.prepare (true, 2 * takeSeconds));
    ASSERT_TRUE (writeTake (session.takes.getChildFile ("hihat.wav"), 3000.0, 2 * takeSeconds, 3));
    ASSERT_TRUE (session.start ({ "drums.vrk" })) << session.describe();
    ASSERT_TRUE (session.waitUntilSettled());

    ASSERT_TRUE (session.press ("ctrl+p"));
    const auto analysis = session.waitForNewWindow (analysisTitle);
    ASSERT_TRUE (analysis.isNotEmpty()) << session.describe();

    {
        ProgramProcess later ({ "hihat.wav" }, session.takes, session.home, session.folder.getChildFile ("later.txt"));
        EXPECT_EQ (later.waitForExit (exitTimeoutMs), 0) << later.readErrors();
        session.note ("the later start ended");
    }

    EXPECT_TRUE (session.isShown (analysis, analysisTitle)) << "the analysis ended before the hand-over";

    // Imported once the analysis is over (its waveform calculated in a
    // window of its own), into the group; the save writes the group as it
    // is then.
    ASSERT_TRUE (session.waitForNewWindow ("^Calculating Waveforms for .*hihat\\.wav$").isNotEmpty()) << session.describe();
    ASSERT_TRUE (session.waitUntilSettled());
    const auto versionBefore = session.savedGroup.getLastModificationTime();
    ASSERT_TRUE (session.press ("ctrl+s"));
    ASSERT_TRUE (session.waitForAnswerTo ([&] { return session.savedGroup.getLastModificationTime() != versionBefore; },
                                          jobTimeoutMs));
    ASSERT_TRUE (session.waitUntilSettled());
    session.sendQuitSignal();
    EXPECT_EQ (session.waitForExit(), 0) << session.describe();

    session.expectSavedGroupWhole ({ "kick.wav", "snare.wav" }, { "hihat.wav" });
    session.expectNothingLeftOver ({ "kick.wav", "snare.wav", "hihat.wav", "drums.vrk" });
    std::cerr << session.timeline << std::endl;
}
