#pragma once

#include "engine/jobs/Job.h"

#include <juce_core/juce_core.h>
#include <atomic>

class Group;

/**
    The job that exports one track of a group into a folder, under the name
    getExportFile gives it. Its window is titled "Exporting Track to folder "
    and the folder, with a "Cancel" button.

    A caller makes it on its own stack: it may ask outputFileExists() before
    the run (to ask about replacing an earlier export), runs it
    (UserPrompts::runJob; cancelled when the user pressed "Cancel"), calls
    deleteOutputFile() after a cancelled run, and reads hasFailed() and
    getProblems() to tell the user what could not be written.

    The export is written beside its file and renamed over it once whole: a
    run that is cancelled or fails leaves the earlier export as it was.

    run() executes on the job's thread while the message thread waits, so the
    group and its tracks do not change meanwhile, or in place in tests.
    Everything else runs on the message thread.
*/
class ExportTrackThread : public Job
{
public:
    /** trackIndex is the track's index in the group's track list. */
    ExportTrackThread (const juce::String& folder, Group* group, int trackIndex);
    ~ExportTrackThread() override;

    juce::String getTitle() const override              { return "Exporting Track to folder " + folder; }

    /** Writes the track: completed, cancelled when stopped before its end,
        failed when it could not be written (see getProblems). */
    JobOutcome run (const JobControl& control) override;

    /** The problems, one per line. */
    juce::String getFailureMessage() const override     { return problems.joinIntoString ("\n"); }

    /** True when the track's export file exists as a file or a folder, unless
        it is a track's source file, which an export never replaces. */
    bool outputFileExists() const;

    /** Deletes the file the last run wrote, if any; true when it was deleted. */
    bool deleteOutputFile();

    /** True when the last run could not write the track. */
    bool hasFailed() const noexcept                               { return ! problems.isEmpty(); }

    /** What could not be written, one line each, for the user. */
    const juce::StringArray& getProblems() const noexcept         { return problems; }

    /** The progress the last run reached, 0 to 1. */
    double getProgress() const noexcept                           { return reportedProgress.load(); }

    /** The export file the last run put in its place (none when it was
        cancelled or failed). */
    const juce::Array<juce::File>& getCreatedFiles() const noexcept { return createdFiles; }

private:
    juce::String folder;
    juce::WeakReference<Group> group;
    int trackIndex;

    juce::Array<juce::File> createdFiles;
    juce::StringArray problems;
    std::atomic<double> reportedProgress { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportTrackThread)
};
