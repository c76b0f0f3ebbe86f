#pragma once

#include "engine/jobs/Job.h"
#include "engine/model/Group.h"

/**
    The job that saves a group under a name the user chose:
    it copies the group's storage file to the chosen file, writes the current
    trailer there, and moves the group onto the copy. Despite its name it
    saves the whole group.

    The copy is made beside the chosen file under a temporary name, its size
    checked, its trailer written and read back; only then does it replace the
    chosen file, does the group move onto it and is a never-saved group's
    working file deleted. A failure or a cancel at any point before that
    deletes the partial copy and leaves the group, its file and the chosen
    file as they were.

    Its window is titled "Saving Track " and the chosen file's path, with a
    Cancel button. Made on the caller's stack, run (UserPrompts::runJob) and
    deleted on the message thread; run() executes on the job's own thread
    meanwhile, or in place in tests, and holds the process-wide group-saving
    lock for its whole run. The group is held by a weak reference; the two
    files are the caller's choice.
*/
class SaveAsTrackThread : public Job
{
public:
    SaveAsTrackThread (Group& group, const juce::File& sourceFile, const juce::File& targetFile);

    juce::String getTitle() const override                  { return "Saving Track " + targetFile.getFullPathName(); }

    /** The whole job; returns (and keeps) its outcome. */
    JobOutcome run (const JobControl& control) override;

    JobOutcome getOutcome() const noexcept                  { return outcome; }

    /** Why the save failed (empty otherwise): for the caller to show. */
    juce::String getFailureMessage() const override         { return failureMessage; }

    /** Copies total bytes from input to output in blocks of copyBlockSize,
        through one buffer, flushing after each block and reporting
        copied / total. Returns completed; failed when a read gives nothing
        while bytes remain or a write fails; cancelled when asked to stop
        after a block. */
    static JobOutcome copyStream (juce::InputStream& input, juce::OutputStream& output, juce::int64 total,
                                  const JobControl& control);

    static constexpr int copyBlockSize = 2 * 1024 * 1024;

private:
    JobOutcome fail (const juce::String& why);
    JobOutcome saveOntoItsOwnFile (Group&, const JobControl&);
    JobOutcome saveByCopying (Group&, const JobControl&);
    void moveGroupOntoTarget (Group&);

    juce::WeakReference<Group> group;
    juce::File sourceFile, targetFile;
    std::atomic<JobOutcome> outcome { JobOutcome::notRun };
    juce::String failureMessage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveAsTrackThread)
};
