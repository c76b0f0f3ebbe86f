// Making, opening and copying groups.

#include "TarvolinWorkspace.h"
#include "GroupVRKImporter.h"
#include "OpenGroupThread.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <map>

std::unique_ptr<Group> TarvolinWorkspace::makeGroup (const juce::String& path, Group::Access access)
{
    return std::make_unique<Group> (path, readAheadThread, &transport, &threadPool, userFolder, access);
}

Group* TarvolinWorkspace::newGroup (bool committed, bool broadcast)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto group = makeGroup ({});

    if (! group->isLoadedOk())
        return nullptr;

    group->setCommitted (committed);
    auto* added = adoptGroup (std::move (group), -1);

    if (broadcast)
        sendChangeMessage();

    return added;
}

Group* TarvolinWorkspace::openGroup (const juce::String& path, juce::String* whyNot)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto absolutePath = makeAbsolutePath (path);

    // A path that names no file would give a new empty group.
    if (absolutePath.isEmpty() || isStoragePathOpen (absolutePath) || ! juce::File (absolutePath).existsAsFile())
        return nullptr;

    auto group = makeGroup (absolutePath);

    if (! group->isLoadedOk())
    {
        if (whyNot != nullptr)
            *whyNot = group->getOpenRefusalMessage().isNotEmpty() ? group->getOpenRefusalMessage()
                                                                  : OpenGroupThread::getUnreadableMessage (absolutePath);

        return nullptr;
    }

    group->setCommitted (true);
    return adoptGroup (std::move (group), -1);
}

Group* TarvolinWorkspace::openGroupWithProgress (const juce::String& path)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto absolutePath = makeAbsolutePath (path);

    if (isRunningFlow() || absolutePath.isEmpty() || isStoragePathOpen (absolutePath) || ! juce::File (absolutePath).existsAsFile())
        return nullptr;

    const FlowScope flow (*this);
    OpenGroupThread job (absolutePath, *this);
    const auto outcome = prompts.runJob (job);

    if (outcome == JobOutcome::failed)
        prompts.warn (job.getFailureMessage());

    // A cancelled job's group goes with the job.
    auto group = job.takeGroup();

    // The modal loop ran other messages: the file may have been opened meanwhile.
    if (group == nullptr || isStoragePathOpen (absolutePath))
        return nullptr;

    group->setCommitted (true);
    return adoptGroup (std::move (group), -1);
}

//==============================================================================
juce::StringArray TarvolinWorkspace::getRecentFiles() const
{
    return recentFiles;
}

void TarvolinWorkspace::openRecentGroup (int menuItemId)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto path = recentFiles[menuItemId - recentFilesBaseId];

    if (path.isEmpty() || isStoragePathOpen (path))
        return;

    // A folder, a missing or a damaged file is told as the open in a
    // progress window tells it. The entry stays, as a missing one always
    // has: the file may come back.
    juce::String whyNot;

    if (openGroup (path, &whyNot) == nullptr)
        prompts.warn (whyNot.isNotEmpty() ? whyNot : OpenGroupThread::getUnreadableMessage (path));
}

int TarvolinWorkspace::fillRecentFilesMenu (juce::PopupMenu& menu) const
{
    int numAdded = 0;

    // The ids keep each file's index in the whole list, so they can have gaps.
    for (int i = 0; i < recentFiles.size(); ++i)
    {
        const juce::File file (recentFiles[i]);

        if (file.exists() && ! isStoragePathOpen (recentFiles[i]))
        {
            menu.addItem (recentFilesBaseId + i, file.getFileName());
            ++numAdded;
        }
    }

    return numAdded;
}

//==============================================================================
std::unique_ptr<Group> TarvolinWorkspace::createGroupFromFile (const juce::String& path)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto absolutePath = makeAbsolutePath (path);

    if (absolutePath.isEmpty())
        return nullptr;

    const juce::File file (absolutePath);

    if (! file.existsAsFile() || ! file.hasFileExtension ("vrk"))
        return nullptr;

    // Only read, so a file open in a group (of this program or another) still serves.
    return makeGroup (absolutePath, Group::Access::readOnly);
}

std::unique_ptr<Group> TarvolinWorkspace::rebuildGroup (Group* source, const juce::String& title,
                                                        juce::String* failureMessage)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto fail = [failureMessage] (const juce::String& why) -> std::unique_ptr<Group>
    {
        if (failureMessage != nullptr)
            *failureMessage = why;

        return nullptr;
    };

    fail ({});

    if (source == nullptr)
        return nullptr;

    // The importer reads the records the overview job writes.
    source->takeOverviewJobOffPool();

    // Leaving here deletes the copy and its working file.
    auto copy = makeGroup ({});

    if (! copy->isLoadedOk())
        return fail ("A new group could not be made in " + userFolder.getFullPathName() + ".");

    copy->setCommitted (true);

    const auto total = source->getNumActiveTracks();
    std::map<int, int> copiedIndex;    // source track index -> index in the copy
    int n = 1;

    for (int i = 0; i < source->getNumTracks(); ++i)
    {
        const auto track = source->getTrack (i);

        if (track == nullptr || track->isRemoved())
            continue;

        GroupVRKImporter importer (*source, *copy, i,
                                   title + " (track: " + juce::String (n) + "/" + juce::String (total) + ")");
        const auto outcome = prompts.runJob (importer);

        if (outcome == JobOutcome::cancelled)
            return fail ({});

        if (outcome != JobOutcome::completed)
        {
            const auto why = importer.getFailureMessage();
            return fail (why.isNotEmpty() ? why
                                          : "The track " + track->getPath() + " could not be copied into the new group.");
        }

        copiedIndex[i] = copy->getNumTracks() - 1;
        ++n;
    }

    // The importer appends in list order (which is the analysis order after
    // an analysis): show the tracks as the source shows them.
    for (int position = 0;; ++position)
    {
        const auto sourceIndex = source->getTrackAtOrderPosition (position);

        if (sourceIndex < 0)
            break;

        if (const auto found = copiedIndex.find (sourceIndex); found != copiedIndex.end())
            copy->moveTrackInOrder (copy->getOrderPosition (found->second), position);
    }

    if (const auto found = copiedIndex.find (source->getSelectedTrackIndex()); found != copiedIndex.end())
        copy->updatePlaybackTrack (found->second);

    copy->setName (source->getName());
    copy->setNeverSaved (true);
    copy->setHasStorageFile (false);

    if (! copy->writeStorageTrailer (copy->getStoragePath()))
        return fail ("The new group's file " + copy->getStoragePath() + " could not be written.");

    return copy;
}

Group* TarvolinWorkspace::duplicateGroup (int index)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* source = getGroup (index);

    if (source == nullptr || isRunningFlow())
        return nullptr;

    const FlowScope flow (*this);
    juce::String failure;
    auto copy = rebuildGroup (source, "Duplicating Group", &failure);

    if (copy == nullptr)
    {
        if (failure.isNotEmpty())
            prompts.warn (failure);

        return nullptr;
    }

    return addGroup (std::move (copy), -1);
}
