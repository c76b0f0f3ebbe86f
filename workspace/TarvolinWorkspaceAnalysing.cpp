// Analysing: the quick tips, the checks before an analysis, and the analysis
// job of one group or of every group that needs it.

#include "TarvolinWorkspace.h"
#include "TarvolinProcess.h"
#include "TarvolinSettings.h"
#include "engine/files/TarvolinProblemReport.h"

namespace
{
    constexpr int largeGroupTracks = 16;

    const juce::String notChangedMessage ("Group has not changed since the last time you analyzed it.");
    const juce::String hiHatWithoutReferenceMessage ("In order to analyze the HiHat track a Kick or Snare track has to be "
                                                     "present in the Group. Add a Kick/Snare track or select Other as the "
                                                     "track type.");
    const juce::String noCloseMicrophonesMessage ("Group has no close microphones to analyze.");

    /** The refusal of a group that cannot be analysed now; empty when it can. */
    juce::String getRefusal (const Group& group)
    {
        if (! group.needsAnalysis())
            return notChangedMessage;

        // Toms do not stand in for a Kick or Snare here.
        if (group.hasHiHatTrack() && ! group.hasKickTrack() && ! group.hasSnareTrack())
            return hiHatWithoutReferenceMessage;

        if (! group.hasHiHatReference())
            return noCloseMicrophonesMessage;

        return {};
    }

    /** The refusal of any analysis while its folder cannot be made or
        written; empty when it can. It would otherwise fail only at the end. */
    juce::String getFolderRefusal()
    {
        return TarvolinProcess::checkAnalysisFolder (TarvolinProcess::getAnalysisFolder (TarvolinSettings::getInstance()));
    }
}

const juce::String TarvolinWorkspace::quickTipsTitle ("Quick Tips");

const juce::String TarvolinWorkspace::quickTipsText (juce::StringArray {
    "To ensure the best possible analysis results:",
    " 1) Please make sure to choose the correct drum type for each track.",
    " 2) Please avoid including tracks consisting exclusively of leakage or silence.",
    " 3) Keep in mind that different track combinations produce different results.",
    "",
    " Would you like to proceed with analysis, or change track settings?" }.joinIntoString ("\n"));

//==============================================================================
bool TarvolinWorkspace::showAnalysisTips()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (settingsFile->getValue (analysisTipsKey).isNotEmpty())
        return true;

    using Key = UserPrompts::Key;
    const auto answer = prompts.ask ({ quickTipsTitle, quickTipsText,
                                       { { "PROCEED", 1, Key::returnKey }, { "RETURN", 0, Key::escapeKey } }, {} });

    // Shown once, whatever the answer.
    settingsFile->setValue (analysisTipsKey, "FALSE");
    return answer.result == 1;
}

void TarvolinWorkspace::analyseGroupWithChecks()
{
    JUCE_ASSERT_MESSAGE_THREAD

    const juce::WeakReference<Group> group (getCurrentGroup());

    if (group == nullptr || isRunningFlow())
        return;

    const FlowScope flow (*this);

    if (! showAnalysisTips() || group == nullptr)
        return;

    // A warning only: the analysis goes on.
    if (group->getNumActiveTracks() > largeGroupTracks)
    {
        TarvolinProblemReport::addProblem ({}, TarvolinProblemReport::largeGroupWarning);
        showCollectedProblems();
    }

    if (group == nullptr)
        return;

    auto refusal = getRefusal (*group);

    if (refusal.isEmpty())
        refusal = getFolderRefusal();

    if (refusal.isNotEmpty())
    {
        prompts.warn (refusal);
        return;
    }

    juce::StringArray failures;
    analyseGroup (*group, failures);
    showFailures (failures);
}

void TarvolinWorkspace::analyseAllGroups()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRunningFlow())
        return;

    const FlowScope flow (*this);

    if (! showAnalysisTips())
        return;

    // One folder serves every group: checked once, when there is work for it.
    for (int i = 0; i < getNumGroups(); ++i)
    {
        if (getRefusal (*getGroup (i)).isEmpty())
        {
            if (const auto refusal = getFolderRefusal(); refusal.isNotEmpty())
            {
                prompts.warn (refusal);
                return;
            }

            break;
        }
    }

    detachTransport();
    juce::StringArray failures;

    for (int i = 0; i < getNumGroups(); ++i)
    {
        auto* group = getGroup (i);

        if (getRefusal (*group).isNotEmpty())
            continue;

        setCurrentGroup (i);
        analyseGroup (*group, failures);
    }

    // The last group shows its own selected track.
    setCurrentGroup (getNumGroups() - 1);
    showFailures (failures);
}

void TarvolinWorkspace::analyseGroup (Group& group, juce::StringArray& failures)
{
    // The job rewrites the group's tracks and storage file without its audio
    // lock, and reads what an overview job may be writing.
    detachTransport();
    group.takeOverviewJobOffPool();

    const juce::WeakReference<Track> selected (group.getSelectedTrack());
    auto index = group.orderTracksForAnalysis();
    setSelectedTrack (&group, index, true);

    TarvolinProcess job (group);
    const auto outcome = runJobOnGroups (job);

    // Only an analysis that completed makes the group up to date; a failed
    // one must stay open to the retry its message asks for.
    if (outcome == JobOutcome::completed && group.isAnalysed())
        group.setNeedsAnalysis (false);

    // A cancelled or failed analysis has put the old order back, in which the
    // selected track has its old index.
    if (outcome != JobOutcome::completed && selected != nullptr)
        index = group.indexOfTrack (selected.get());

    failures.add (job.getFailureMessage());

    setCurrentGroup (indexOfGroup (&group));
    setSelectedTrack (&group, index, true);
}
