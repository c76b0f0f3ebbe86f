// The analysis job: where its folder settings send the new file, and what it
// tells the caller after a success, a failure and a cancel.
#include "support/AnalysisTestGroups.h"
#include "support/ScriptedPrompts.h"
#include "workspace/TarvolinProcess.h"
#include "workspace/TarvolinSettings.h"

#include <gtest/gtest.h>

namespace
{
// Sample rate for the cancelled case, so that only the cancel stops that job; the failure case
// uses 22050 instead, a rate its case name says has no data files.
constexpr double rate = 44100.0;
// Compared character for character with getFailureMessage(), so any change to the wording the job
// reports must be made here as well.
constexpr auto failedAnalysisMessage = "Analyze seems to have failed. Please try again. If the problem persists contact us.";

/** Points the process-wide temporary-files folder at the test's own, and
    puts the setting back afterwards. */
struct TemporaryFolderSetting
{
    // Both the unset flag and the old path are read before setPath, because the destructor needs
    // both to put the setting back exactly as it was.
    explicit TemporaryFolderSetting (const juce::String& path)
    {
        // The instance is shared by the whole process, so without the destructor later tests would
        // go on writing into this test's folder.
        auto& settings = TarvolinSettings::getInstance();
        wasUnset = settings.isUnset (TarvolinSettings::Field::tempFileLocation);
        previous = settings.getPath (TarvolinSettings::Field::tempFileLocation);
        settings.setPath (TarvolinSettings::Field::tempFileLocation, path);
    }

    ~TemporaryFolderSetting()
    {
        auto& settings = TarvolinSettings::getInstance();
        settings.setPath (TarvolinSettings::Field::tempFileLocation, previous);
        // The flag is restored after the path, so whatever setPath did to it is undone.
        settings.setUnset (TarvolinSettings::Field::tempFileLocation, wasUnset);
    }

    juce::String previous;
    // Only a default; the constructor always overwrites it.
    bool wasUnset = true;
};

TEST (TarvolinProcess, AnalysesIntoTheFolderOfTheSettings)
{
    AnalysisTestGroups groups;
    // The setting names the parent of the analysis folder. getAnalysisFolder appends a child
    // folder to it (the last test turns "/data/scratch" into "/data/scratch/Tarvolin"), so the new
    // file should land in groups.getAnalysisFolder().
    const TemporaryFolderSetting setting (groups.getAnalysisFolder().getParentDirectory().getFullPathName());
    auto group = groups.makeGroup (AnalysisTestGroups::snareKickOverhead());
    ASSERT_NE (group, nullptr);
    group->setName ("Drums");
    // Every test here orders the tracks before it builds the job.
    group->orderTracksForAnalysis();

    TarvolinProcess job (*group, 2);
    // The title is built from the group name: "Drums" gives "Analyzing Drums".
    EXPECT_EQ (job.getTitle(), "Analyzing Drums");
    EXPECT_TRUE (job.canCancel());

    ScriptedPrompts prompts;
    // The prompts run the job to its end and record each progress value it reports.
    EXPECT_EQ (prompts.runJob (job), JobOutcome::completed);
    EXPECT_FALSE (job.hasFailed());
    EXPECT_TRUE (job.getFailureMessage().isEmpty());
    EXPECT_TRUE (group->isAnalysed());
    EXPECT_EQ (juce::File (group->getStoragePath()).getParentDirectory(), groups.getAnalysisFolder());
    // The last progress value reported by the first recorded job must be nearly 1, so the job
    // reported that it reached its end.
    EXPECT_GT (prompts.getJobs()[0].progress.back(), 0.99);
}

TEST (TarvolinProcess, AFailureIsToldAndACancelIsNot)
{
    struct Case { const char* name; double sampleRate; bool cancel; JobOutcome expected; juce::String message; };
    // A failure gives the fixed message, while a cancel gives an empty one. In neither case is
    // anything left behind.
    const Case cases[] = {
        { "a rate without data files", 22050.0, false, JobOutcome::failed, failedAnalysisMessage },
        { "cancelled", rate, true, JobOutcome::cancelled, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AnalysisTestGroups groups;
        const TemporaryFolderSetting setting (groups.getAnalysisFolder().getParentDirectory().getFullPathName());
        auto group = groups.makeGroup (AnalysisTestGroups::snareKickOverhead (c.sampleRate));
        ASSERT_NE (group, nullptr);
        group->orderTracksForAnalysis();

        TarvolinProcess job (*group, 2);
        ScriptedPrompts prompts;

        if (c.cancel)
            prompts.cancelNextJobAt (0.2);

        EXPECT_EQ (prompts.runJob (job), c.expected);
        EXPECT_EQ (job.getFailureMessage(), c.message);
        EXPECT_FALSE (group->isAnalysed());
        // Neither outcome leaves a partial file in the analysis folder.
        EXPECT_TRUE (groups.getAnalysisFiles().isEmpty());
    }
}

TEST (TarvolinProcess, TheAnalysisFolderFollowsTheTemporaryFilesSetting)
{
    const auto userFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tarvolin");

    // A local settings object rather than the shared instance, so the process-wide setting is left
    // untouched.
    TarvolinSettings settings;
    EXPECT_EQ (TarvolinProcess::getAnalysisFolder (settings), userFolder) << "unset";

    settings.setPath (TarvolinSettings::Field::tempFileLocation, "/data/scratch");
    EXPECT_EQ (TarvolinProcess::getAnalysisFolder (settings), juce::File ("/data/scratch/Tarvolin"));

    settings.setPath (TarvolinSettings::Field::tempFileLocation, "");
    EXPECT_EQ (TarvolinProcess::getAnalysisFolder (settings), userFolder) << "an empty text names no folder";

    settings.setPath (TarvolinSettings::Field::tempFileLocation, "/data/scratch");
    // The unset flag wins over a stored path: the path stays "/data/scratch", yet the default
    // folder is used.
    settings.setUnset (TarvolinSettings::Field::tempFileLocation, true);
    EXPECT_EQ (TarvolinProcess::getAnalysisFolder (settings), userFolder) << "\"Use defaults\"";
}
}
