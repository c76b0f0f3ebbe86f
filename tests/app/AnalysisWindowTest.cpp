// The analysis as the user starts it: the main component on the screen, its
// waveform viewer showing the selected track and painting while the job runs
// on its own thread in the progress window. The ThreadSanitizer run shows
// what the message thread reads of the group while the job writes it.
#include "ShellTestBench.h"

#include "app/TarvolinCommands.h"
#include "support/AnalysisTestGroups.h"
#include "support/MessagePump.h"
#include "support/ModalHelpers.h"
#include "support/TestAudioFiles.h"
#include "ui/dialogs/JobProgressWindow.h"
#include "ui/waveform/TarvolinWaveViewer.h"
#include "workspace/TarvolinWorkspace.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
/** Questions scripted as usual; jobs in the program's own progress window. */
class PromptsWithJobWindows : public ScriptedPrompts
{
public:
    juce::StringArray titles;
    std::vector<JobOutcome> outcomes;

protected:
    JobOutcome showJob (Job& job) override
    {
        titles.add (job.getTitle());
        JobProgressWindow window (job);
        outcomes.push_back (window.runModally());
        return outcomes.back();
    }
};

/** Repaints the viewer as often as the loop allows while a window is modal. */
class Repainter : private juce::Timer
{
public:
    explicit Repainter (juce::Component& c) : component (c)    { startTimer (5); }
    ~Repainter() override                                       { stopTimer(); }

    int ticksWhileModal = 0;

private:
    void timerCallback() override
    {
        if (juce::Component::getCurrentlyModalComponent() == nullptr)
            return;

        ++ticksWhileModal;
        component.repaint();
    }

    juce::Component& component;
};

TEST (AnalysisWindow, TheViewerPaintsWhileTheJobRunsAndShowsTheLayersAfterwards)
{
    if (! ModalHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    ShellTestBench bench;
    AnalysisTestGroups dataFiles;      // the build's analysis data files
    bench.writeSettings ({ { TarvolinWorkspace::analysisTipsKey, "FALSE" },
                           { TarvolinWorkspace::shortTracksWarningKey, "FALSE" } });

    PromptsWithJobWindows prompts;
    TarvolinMainComponent main (&prompts);
    main.addToDesktop (0);
    main.setVisible (true);
    MessagePump::deliverPending();

    juce::StringArray paths;

    for (const auto& track : AnalysisTestGroups::snareKickOverhead())
    {
        const auto file = bench.home.getChildFile (track.name);
        TestAudioFiles::Recipe recipe;
        recipe.length = (juce::int64) track.samples.size();
        recipe.generator = [&samples = track.samples] (int, juce::int64 i) { return samples[(size_t) i]; };
        ASSERT_TRUE (TestAudioFiles::write (file, recipe));
        paths.add (file.getFullPathName());
    }

    auto& workspace = main.getWorkspace();
    workspace.importFiles (paths);
    workspace.commitPendingTracks();
    auto* group = workspace.getCurrentGroup();
    ASSERT_NE (group, nullptr);
    ASSERT_EQ (group->getNumTracks(), 3);
    workspace.setSelectedTrack (group, 0, true);
    MessagePump::deliverPending();

    auto* viewer = dynamic_cast<TarvolinWaveViewer*> (main.findChildByMemberName ("waveViewer"));
    ASSERT_NE (viewer, nullptr);
    ASSERT_EQ (viewer->getGroup(), group);
    ASSERT_TRUE (viewer->isShowing());

    // The first analysis, then another after a change: the second rewrites
    // the layers and overviews that the viewer shows.
    for (const auto* name : { "first analysis", "analysed again" })
    {
        SCOPED_TRACE (name);

        if (group->isAnalysed())
        {
            for (int i = 0; i < group->getNumTracks(); ++i)
                if (juce::File (group->getTrackName (i)).getFileName() == "OH.wav")
                    group->setTrackDrumType (i, DrumType::other);

            ASSERT_TRUE (group->needsAnalysis());
            MessagePump::deliverPending();
        }

        ASSERT_EQ (viewer->getGroup(), group);
        const auto jobs = prompts.titles.size();

        {
            Repainter repainter (*viewer);
            main.perform (juce::ApplicationCommandTarget::InvocationInfo (TarvolinCommands::analyseGroup));
            EXPECT_GT (repainter.ticksWhileModal, 0) << "the viewer was to paint while the job ran";
        }

        ASSERT_EQ (prompts.titles.size(), jobs + 1);
        EXPECT_EQ (prompts.titles[(int) jobs], "Analyzing " + group->getName());
        EXPECT_EQ (prompts.outcomes.back(), JobOutcome::completed);

        for (const auto& asked : prompts.getQuestions())     // no audio device here: only its error
            EXPECT_NE (asked.question.title, "Warning") << asked.question.message;

        EXPECT_TRUE (group->isAnalysed());

        // Once the job is done the viewer shows the selected track's layers.
        MessagePump::deliverPending();
        EXPECT_EQ (viewer->getGroup(), group);
        ASSERT_TRUE (group->isTrackProcessed (group->getSelectedTrackIndex()));
        const auto* processed = viewer->getProcessedOverview();
        EXPECT_TRUE (std::any_of (processed, processed + WaveViewMaths::numOverviewPoints, [] (float v) { return v != 0.0f; }));
    }
}
}
