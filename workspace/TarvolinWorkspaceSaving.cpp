// Saving and closing: a group is compacted (rebuilt without its removed
// tracks and put in place of its file), saved in place or under a chosen
// name, and closed once its save is complete.

#include "TarvolinWorkspace.h"
#include "SaveAsTrackThread.h"
#include "SaveTrackThread.h"
#include "engine/files/FilePaths.h"

namespace
{
    using Key = UserPrompts::Key;

    juce::String notSavedBecauseCancelled (const Group& group)
    {
        return "The group " + group.getName() + " was not saved: saving was cancelled.";
    }

}

// An empty group never needs saving, even when it is modified or was never saved; a group with
// tracks needs it when either flag is set.
bool TarvolinWorkspace::needsSaving (const Group& group)
{
    return group.getNumTracks() > 0 && (group.isModified() || group.isNeverSaved());
}

//==============================================================================
Group* TarvolinWorkspace::compactGroup (Group* group)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Nothing may be saved while another flow writes.
    if (isRunningFlow())
        return nullptr;

    // Compaction runs inside this scope; code that already holds a flow calls compactGroupInFlow
    // directly.
    const FlowScope flow (*this);
    return compactGroupInFlow (group);
}

Group* TarvolinWorkspace::compactGroupAs (Group* group, const juce::File& target)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRunningFlow())
        return nullptr;

    const FlowScope flow (*this);
    return compactGroupAsInFlow (group, target);
}

// Returns the group rebuilt without its removed tracks, or nullptr after warning the user; an
// empty failure text is read as a cancel.
std::unique_ptr<Group> TarvolinWorkspace::rebuildForSaving (Group& group, const juce::String& title)
{
    // The transport lets go of the group being copied and replaced.
    detachTransport();

    juce::String failure;
    auto rebuilt = rebuildGroup (&group, title, &failure);

    // A copy that is not complete has gone with its file.
    if (rebuilt == nullptr)
        prompts.warn (failure.isEmpty() ? notSavedBecauseCancelled (group)
                                        : failure + " The group " + group.getName() + " was not saved.");

    return rebuilt;
}

Group* TarvolinWorkspace::compactGroupInFlow (Group* group)
{
    // A null group gives nullptr, and a group with nothing removed comes back unchanged; callers
    // compare the returned pointer with the group to tell whether a rebuilt one took its place.
    if (group == nullptr || ! group->hasRemovedTracks())
        return group;

    // In place: the target is the group's own storage file, made absolute.
    return storeRebuiltGroup (*group, fileFromPath (makeAbsolutePath (group->getStoragePath())), "Saving disk space", true);
}

Group* TarvolinWorkspace::compactGroupAsInFlow (Group* group, const juce::File& target)
{
    // The target is checked first, so a folder or another open group's file is refused even when
    // there is nothing to compact.
    if (group == nullptr || refuseSaveTarget (*group, target))
        return nullptr;

    // Nothing to drop: the same group comes back, and the caller copies its file to the target
    // itself.
    if (! group->hasRemovedTracks())
        return group;

    // Saving as its own file is an in-place compaction, which keeps the group's flags and file
    // name.
    if (target == fileFromPath (makeAbsolutePath (group->getStoragePath())))
        return compactGroupInFlow (group);

    return storeRebuiltGroup (*group, target, "Saving group as " + target.getFullPathName(), false);
}

Group* TarvolinWorkspace::storeRebuiltGroup (Group& group, const juce::File& target, const juce::String& title,
                                             bool inPlace)
{
    // The index is taken before the rebuild, because replaceGroup swaps the group by its index.
    const auto index = indexOfGroup (&group);
    jassert (index >= 0);

    if (index < 0)
        return nullptr;

    auto rebuilt = rebuildForSaving (group, title);

    if (rebuilt == nullptr)
        return nullptr;

    // Only the complete copy takes the target's place, written beside it and
    // renamed over it: after a crash the file is the old group or the new one.
    // A failure or a cancel deletes the copy with the rebuilt group.
    SaveAsTrackThread job (*rebuilt, fileFromPath (rebuilt->getStoragePath()), target, &group);
    // The job writes from the rebuilt group's storage file to the target, and is also handed the
    // original group.
    const auto outcome = prompts.runJob (job);

    if (outcome != JobOutcome::completed)
    {
        prompts.warn (job.getFailureMessage().isNotEmpty() ? job.getFailureMessage() : notSavedBecauseCancelled (group));
        return nullptr;
    }

    // Saved under another name, the new group takes the target's full path as its file name.
    auto fileName = target.getFullPathName();

    // In place, a working file stays a working file, and a group that keeps
    // the user's file after an analysis keeps it.
    if (inPlace)
    {
        rebuilt->setSavedFolder (group.getSavedFolder());
        rebuilt->setNeverSaved (group.isNeverSaved());
        rebuilt->setHasStorageFile (group.hasStorageFile());
        fileName = group.getFileName();
    }

    // After this the old group is destroyed and the group reference no longer points at a live
    // group, which is why the flags above are read first and the result is read back through the
    // index.
    replaceGroup (index, std::move (rebuilt), inPlace, fileName);
    return getGroup (index);
}

// Swaps the group at index for its replacement, destroys the old one and makes the new one
// current. oldFileReplaced says whether the old group's file now holds the new group.
void TarvolinWorkspace::replaceGroup (int index, std::unique_ptr<Group> replacement, bool oldFileReplaced,
                                      const juce::String& fileName)
{
    auto* added = replacement.get();
    listenTo (*added);

    // The current group is about to be destroyed, so the transport lets go of it first.
    if (index == currentGroupIndex)
        detachTransport();

    // The old group stays owned by old until the reset below.
    auto old = std::exchange (groups[(size_t) index], std::move (replacement));

    // Its path now names the new group's file, which must not go with it.
    if (oldFileReplaced)
        old->setNeverSaved (false);
    else
        addToRecentFiles (*old);

    // When its file was not replaced, the old group went into the recent files just before, so its
    // own file stays listed after it is gone.
    old.reset();

    // The old group held the lock on the user's file until now.
    added->setFileName (fileName);

    addToRecentFiles (*added);
    setCurrentGroup (index);
}

// Returns true after warning the user when the target cannot be used: it is a folder, or it is the
// storage file of another open group. The group's own file is allowed.
bool TarvolinWorkspace::refuseSaveTarget (const Group& group, const juce::File& target)
{
    const auto path = target.getFullPathName();

    if (target.isDirectory())
    {
        prompts.warn ("The group " + group.getName() + " cannot be saved as " + path + " because a folder has that name.");
        return true;
    }

    // Replacing it would take that group's file away from under it.
    if (path != makeAbsolutePath (group.getStoragePath()) && isStoragePathOpen (path))
    {
        juce::String owner;

        // The last open group whose absolute storage path matches gives the owner's name for the
        // warning.
        for (const auto& other : groups)
            if (makeAbsolutePath (other->getStoragePath()) == path)
                owner = other->getName();

        prompts.warn ("The file " + path + " is the file of the open group " + owner
                      + ". Close that group first, or choose another name.");
        return true;
    }

    return false;
}

//==============================================================================
bool TarvolinWorkspace::saveGroup (int index)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRunningFlow())
        return false;

    const FlowScope flow (*this);
    return saveGroupInFlow (index);
}

// Returns true once the group's changes are stored. A group with removed tracks is stored by
// compaction; any other group has its file rewritten in place.
bool TarvolinWorkspace::saveGroupInFlow (int index)
{
    auto* group = getGroup (index);

    if (group == nullptr)
        return false;

    detachTransport();
    auto* saved = compactGroupInFlow (group);

    if (saved == nullptr)
    {
        // On failure the group at index is made current again before returning.
        setCurrentGroup (index);
        return false;
    }

    // A compacted group is stored already; otherwise its trailer is
    // rewritten in place.
    if (saved != group)
        return true;

    detachTransport();
    SaveTrackThread job (*saved);
    const auto outcome = prompts.runJob (job);
    // The group is made current again before the outcome is checked, so a failed or cancelled save
    // leaves it selected, as a complete one does.
    setCurrentGroup (index);

    if (outcome != JobOutcome::completed)
    {
        prompts.warn (job.getFailureMessage().isNotEmpty() ? job.getFailureMessage() : notSavedBecauseCancelled (*saved));
        return false;
    }

    addToRecentFiles (*saved);
    return true;
}

bool TarvolinWorkspace::saveGroupAs (int index, const juce::File& target)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRunningFlow())
        return false;

    const FlowScope flow (*this);
    return saveGroupAsInFlow (index, target);
}

// Returns true once the group is stored at the target; an empty File is refused at once.
bool TarvolinWorkspace::saveGroupAsInFlow (int index, const juce::File& target)
{
    auto* group = getGroup (index);

    if (group == nullptr || target == juce::File())
        return false;

    detachTransport();
    // The result is nullptr on refusal or failure, the group itself when it had no removed tracks,
    // or else the rebuilt group now at index.
    auto* result = compactGroupAsInFlow (group, target);

    if (result == nullptr)
    {
        setCurrentGroup (index);
        return false;
    }

    // Compacted: already stored at the target.
    if (result == group)
    {
        detachTransport();
        // The unchanged group's storage file is copied to the target, with no original group
        // passed.
        SaveAsTrackThread job (*group, fileFromPath (makeAbsolutePath (group->getStoragePath())), target);
        const auto outcome = prompts.runJob (job);
        setCurrentGroup (index);

        if (outcome != JobOutcome::completed)
        {
            prompts.warn (job.getFailureMessage().isNotEmpty() ? job.getFailureMessage() : notSavedBecauseCancelled (*group));
            return false;
        }
    }

    // Read through the index, since after a compaction the old group pointer no longer points at a
    // live group.
    addToRecentFiles (*getGroup (index));
    // The target's folder becomes the starting place of the next chooser.
    setLastViewedFolder (target.getParentDirectory());
    return true;
}

// Returns the chosen .vrk file. It returns an empty File when the chooser is cancelled or the user
// declines to replace an existing file.
juce::File TarvolinWorkspace::chooseSaveTarget (const juce::String& title)
{
    JUCE_ASSERT_MESSAGE_THREAD

    UserPrompts::FileChoice choice;
    choice.mode = UserPrompts::FileChoice::Mode::saveFile;
    choice.title = title;
    choice.initialLocation = getLastViewedFolder();
    choice.patterns = "*.vrk";

    const auto chosen = prompts.chooseFiles (choice);

    if (chosen.isEmpty())
        return {};

    // Only the first chosen file counts.
    auto target = chosen.getFirst();

    if (! target.hasFileExtension ("vrk"))
    {
        // The extension is appended, not swapped: "mix" becomes "mix.vrk" and "mix.wav" becomes
        // "mix.wav.vrk".
        target = juce::File (target.getFullPathName() + ".vrk");

        // The chooser asked about the name as typed, not about this one.
        if (target.exists())
        {
            const auto answer = prompts.ask ({ "Warning",
                                               "The file " + target.getFullPathName() + " already exists. Do you want to replace it?",
                                               { { "Replace", 1, Key::returnKey }, { "Cancel", 0, Key::escapeKey } }, {} });

            // Only Replace, or the Return key, goes on; Cancel or Escape gives an empty File.
            if (answer.result != 1)
                return {};
        }
    }

    return target;
}

//==============================================================================
bool TarvolinWorkspace::closeGroup (int index, bool offerNoToAll)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRunningFlow())
        return false;

    const FlowScope flow (*this);
    return closeGroupInFlow (index, offerNoToAll);
}

// Returns true when the group at index is gone, or when every group is gone after No to all. False
// keeps the group open, and closeAllGroups stops there.
bool TarvolinWorkspace::closeGroupInFlow (int index, bool offerNoToAll)
{
    auto* group = getGroup (index);

    // A missing group, or one that needs no saving, is removed without asking.
    if (group == nullptr || ! needsSaving (*group))
    {
        resetZoom();
        removeGroup (index);
        return true;
    }

    // With several groups, Escape presses No to all with result 0, so Cancel gets 4 to stay apart
    // from it; with one group, 0 is Cancel.
    enum Answer { cancel = 0, yes = 1, no = 2, cancelOfSeveral = 4 };

    UserPrompts::Question question { "Warning",
                                     "The group " + group->getName() + " is not saved. Would you like to save it now?",
                                     {}, {} };

    if (offerNoToAll)
        question.buttons = { { "Yes", yes, Key::none }, { "No", no, Key::none },
                             { "No to all", 0, Key::escapeKey }, { "Cancel", cancelOfSeveral, Key::none } };
    else
        question.buttons = { { "Yes", yes, Key::none }, { "No", no, Key::none }, { "Cancel", cancel, Key::escapeKey } };

    const auto answer = prompts.ask (question).result;

    // Yes saves the group in place when it has a storage path and was saved before; otherwise it
    // asks for a file first. Any failure or cancel leaves the group open and returns false.
    if (answer == yes)
    {
        // Removed only once its save is complete.
        if (group->getStoragePath().isNotEmpty() && ! group->isNeverSaved())
        {
            if (! saveGroupInFlow (index))
                return false;
        }
        else
        {
            const auto target = chooseSaveTarget ("Choose a file to save...");

            if (target == juce::File())
            {
                // Cancelling the chooser reselects the current group and keeps this one open.
                setCurrentGroup (currentGroupIndex);
                return false;
            }

            if (! saveGroupAsInFlow (index, target))
                return false;
        }

        resetZoom();
        removeGroup (index);
        return true;
    }

    if (answer == no)
    {
        resetZoom();
        removeGroup (index);
        // After No, the group before it becomes current, or the first group when index was 0.
        setCurrentGroup (index > 0 ? index - 1 : 0);
        return true;
    }

    if (offerNoToAll && answer == 0)
    {
        // No to all removes every group, saved or not, from the last one down, and reports
        // success.
        while (getNumGroups() > 0)
            removeGroup (getNumGroups() - 1);

        return true;
    }

    // Cancel, in either form, keeps every group open and reselects the current one.
    setCurrentGroup (currentGroupIndex);
    return false;
}

bool TarvolinWorkspace::closeAllGroups()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRunningFlow())
        return false;

    const FlowScope flow (*this);
    // No to all is offered only when more than one group is open.
    const bool offerNoToAll = getNumGroups() > 1;

    detachTransport();

    // Closing from the last index down keeps the lower indices valid after each removal. The first
    // false stops the loop and leaves open the group at that index and every group below it.
    for (int index = getNumGroups() - 1; index >= 0; --index)
        if (! closeGroupInFlow (index, offerNoToAll))
            return false;

    jassert (groups.empty());
    sendChangeMessage();
    return true;
}
