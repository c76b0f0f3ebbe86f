#pragma once

#include "engine/jobs/Job.h"

#include <juce_core/juce_core.h>
#include <atomic>

class Group;

/**
    The job that exports every track of a group that the user has not removed
    into a folder, each under the name getExportFile gives it: processed tracks
    rendered at their knob set, unprocessed tracks as plain copies. Its window
    is titled "Exporting Group to folder " and the folder, with a "Cancel"
    button.

    A caller makes it on its own stack: it may ask anyOutputFileExists() before
    the run, runs it (UserPrompts::runJob; cancelled when the user pressed
    "Cancel"), calls deleteOutputFiles() after a cancelled run, and reads
    hasFailed() and getProblems() to tell the user what could not be written.

    The exports are written beside their files and put in their place only
    when every track is written (TrackExporter::placeWrittenFiles): a run that
    is cancelled or fails leaves every earlier export as it was and nothing
    of its own, so deleteOutputFiles() then finds nothing to delete.

    run() executes on the job's thread while the message thread waits, so the
    group and its tracks do not change meanwhile, or in place in tests.
    Everything else runs on the message thread.
*/
class ExportGroupThread : public Job
{
public:
    ExportGroupThread (const juce::String& folder, Group* group);
    ~ExportGroupThread() override;

    juce::String getTitle() const override              { return "Exporting Group to folder " + folder; }

    /** Writes the tracks: cancelled when stopped before the last one was
        complete (the problems so far are still kept; nothing was replaced),
        failed when a track could not be written (see getProblems; nothing
        was replaced) or was skipped (the others were written), else
        completed. */
    JobOutcome run (const JobControl& control) override;

    /** The problems, one per line. */
    juce::String getFailureMessage() const override     { return problems.joinIntoString ("\n"); }

    /** True when the export file of any track, removed ones included, exists as
        a file or a folder (a track's source file does not count: an export
        never replaces one). */
    bool anyOutputFileExists() const;

    /** Deletes the files the last run wrote, and no other. */
    void deleteOutputFiles();

    /** True when the last run left a track unwritten (it may have written others). */
    bool hasFailed() const noexcept                               { return ! problems.isEmpty(); }

    /** What could not be written, one line each, for the user. */
    const juce::StringArray& getProblems() const noexcept         { return problems; }

    /** The progress the last run reached, 0 to 1. */
    double getProgress() const noexcept                           { return reportedProgress.load(); }

    /** The export files the last run put in their places (none when it was
        cancelled or a track could not be written). */
    const juce::Array<juce::File>& getCreatedFiles() const noexcept { return createdFiles; }

private:
    juce::String folder;
    juce::WeakReference<Group> group;

    juce::Array<juce::File> createdFiles;
    juce::StringArray problems;
    std::atomic<double> reportedProgress { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportGroupThread)
};
