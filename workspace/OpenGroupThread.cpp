/*
 * Loads a group on the job's thread from the absolute path fixed at construction and keeps it
 * until takeGroup() hands it over. run() turns away an empty path, or one naming no file, before
 * any group is made. It then has the workspace make the group, and sets outcome and failureMessage
 * from a cancel request or from the group's own load check.
 */
#include "OpenGroupThread.h"
#include "TarvolinWorkspace.h"

OpenGroupThread::OpenGroupThread (const juce::String& pathToOpen, TarvolinWorkspace& workspaceToUse)
    : path (TarvolinWorkspace::makeAbsolutePath (pathToOpen)),
      workspace (workspaceToUse)
{
}

OpenGroupThread::~OpenGroupThread() = default;

juce::String OpenGroupThread::getTitle() const
{
    return "Loading Group " + path;
}

juce::String OpenGroupThread::getUnreadableMessage (const juce::String& path)
{
    return "The file " + path + " could not be opened as a group.";
}

JobOutcome OpenGroupThread::run (const JobControl& control)
{
    failureMessage = {};

    // A path that names no file would make a new empty group.
    if (path.isEmpty() || ! juce::File (path).existsAsFile())
    {
        failureMessage = getUnreadableMessage (path);
        return outcome = JobOutcome::failed;
    }

    group = workspace.makeGroup (path);

    // Checked only once makeGroup has returned, so the loaded group stays in the member until the
    // job goes.
    if (control.stopRequested())
        return outcome = JobOutcome::cancelled;

    // A file held by another program, or left half-changed, says so.
    if (! group->isLoadedOk())
    {
        failureMessage = group->getOpenRefusalMessage().isNotEmpty() ? group->getOpenRefusalMessage()
                                                                     : getUnreadableMessage (path);
        return outcome = JobOutcome::failed;
    }

    return outcome = JobOutcome::completed;
}

std::unique_ptr<Group> OpenGroupThread::takeGroup()
{
    // std::move empties the member, so a second call returns null.
    return outcome == JobOutcome::completed ? std::move (group) : nullptr;
}
