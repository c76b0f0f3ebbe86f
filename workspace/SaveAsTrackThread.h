#pragma once

#include "engine/jobs/Job.h"
#include "engine/model/Group.h"
#include "engine/files/AdvisoryFileLock.h"

/**
    The job that saves a group under a name the user chose:
    it copies the group's storage file to the chosen file, writes the current
    trailer there, and moves the group onto the copy. Despite its name it
    saves the whole group.

    The copy is made beside the chosen file under a hidden temporary name
    (ReplacementFile), its size checked, its trailer written and read back,
    and synced once; only then is it renamed over the chosen file (the folder
    synced), does the group move onto it and is a never-saved group's working
    file deleted. So the chosen file is always its old version or the whole
    new one, even when the program is killed. A failure or a cancel at any
    point before that deletes the partial copy and leaves the group, its file
    and the chosen file as they were. A chosen file that is a folder, or that
    another program or another group has open, is refused, and so is one the
    user may not write (with the message of a save in place); the copy takes
    the chosen file's permissions and group. Temporaries that a
    stopped run left beside it are removed, and a change it left half done is
    put back first. A compaction's copy takes the place of the group it was
    made from: that group's own lock on the chosen file is no obstacle.

    Saving onto the group's own file rewrites its trailer in place, as a
    journalled change (Group::beginStorageChange).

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
    /** replacing: the group whose file this save takes the place of (the
        group a compaction rebuilt), or none. */
    SaveAsTrackThread (Group& group, const juce::File& sourceFile, const juce::File& targetFile,
                       const Group* replacing = nullptr);

    juce::String getTitle() const override                  { return "Saving Track " + targetFile.getFullPathName(); }

    /** The whole job; returns (and keeps) its outcome. */
    JobOutcome run (const JobControl& control) override;

    JobOutcome getOutcome() const noexcept                  { return outcome; }

    /** Why the save failed (empty otherwise): for the caller to show. */
    juce::String getFailureMessage() const override         { return failureMessage; }

    /** Copies total bytes from input to output in blocks of copyBlockSize,
        through one buffer, reporting copied / total after each block (nothing
        is flushed: the caller syncs the whole copy once). Returns completed; failed when a read gives nothing
        while bytes remain or a write fails; cancelled when asked to stop
        after a block. */
    static JobOutcome copyStream (juce::InputStream& input, juce::OutputStream& output, juce::int64 total,
                                  const JobControl& control);

    static constexpr int copyBlockSize = 2 * 1024 * 1024;

private:
    JobOutcome fail (const juce::String& why);
    JobOutcome saveOntoItsOwnFile (Group&, const JobControl&);
    JobOutcome saveByCopying (Group&, const JobControl&);
    void moveGroupOntoTarget (Group&, std::unique_ptr<AdvisoryFileLock> lockOnTarget);
    static int getWriteError (const juce::FileOutputStream&);

    juce::WeakReference<Group> group;
    const juce::WeakReference<Group> replacedGroup;
    juce::File sourceFile, targetFile;
    std::atomic<JobOutcome> outcome { JobOutcome::notRun };
    juce::String failureMessage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveAsTrackThread)
};
