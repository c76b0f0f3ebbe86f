#pragma once

#include "engine/analysis/GroupAnalysis.h"
#include "engine/jobs/Job.h"

class TarvolinSettings;

/**
    The job that analyses one group (GroupAnalysis does the work): its window
    is titled "Analyzing " and the group's name, with a progress bar and a
    "Cancel" button.

    The new storage file goes into the analysis folder of the folder settings
    (getAnalysisFolder), read when the job is made.

    The analyse flow makes it on its own stack after sorting the group into
    analysis order and detaching it from the transport, runs it
    (UserPrompts::runJob) and reads hasFailed afterwards; the group is
    analysed when Group::isAnalysed says so. A cancelled or failed analysis
    has already put the group back as it was.

    run() executes on the job's thread while the message thread waits, or in
    place in tests.
*/
class TarvolinProcess : public Job
{
public:
    /** numThreads 0: one per core. Message thread (it reads the settings). */
    explicit TarvolinProcess (Group& group, int numThreads = 0);
    ~TarvolinProcess() override;

    juce::String getTitle() const override                  { return title; }

    /** The analysis; completed when the group moved onto its analysed file. */
    JobOutcome run (const JobControl& control) override     { return analysis.run (control); }

    /** True when the analysis stopped for another reason than a cancel (see
        GroupAnalysis::hasFailed): the caller tells the user. */
    bool hasFailed() const noexcept                         { return analysis.hasFailed(); }

    /** The warning for a failed analysis; empty otherwise. */
    juce::String getFailureMessage() const override;

    const GroupAnalysis& getAnalysis() const noexcept       { return analysis; }

    /** The folder "Tarvolin" inside the temporary-files folder when it is
        set (to a path that is not empty), else inside the user's
        application-data folder. */
    static juce::File getAnalysisFolder (const TarvolinSettings& settings);

    /** Makes the analysis folder when it is missing and tries a new file in
        it. The warning that refuses the analysis when the folder cannot be
        made or written there (it names the folder and where to choose
        another); empty when the analysis can write its file. */
    static juce::String checkAnalysisFolder (const juce::File& folder);

private:
    juce::String title;
    GroupAnalysis analysis;

    JUCE_DECLARE_NON_COPYABLE (TarvolinProcess)
};
