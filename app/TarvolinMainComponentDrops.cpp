// Files dragged onto the window from the file manager: the tracks show while
// the drag is over the window, go again when it leaves, and stay when the
// files are dropped (committed a moment later by the timer, outside the
// platform's drop call, because committing runs progress windows).

#include "app/TarvolinMainComponent.h"

#include "app/TarvolinCommands.h"

bool TarvolinMainComponent::isInterestedInFileDrag (const juce::StringArray&)
{
    // The platform delivers enter, move and exit even while a modal window
    // runs, and the framework blocks only the drop: an import then would
    // change groups that a running job uses, and its tracks would stay.
    return juce::Component::getCurrentlyModalComponent() == nullptr;
}

void TarvolinMainComponent::fileDragEnter (const juce::StringArray& files, int, int)
{
    externalFileDrag = true;

    if (isPlaying())
        commandManager.invokeDirectly (TarvolinCommands::playStop, false);

    workspace.importFiles (files);
}

void TarvolinMainComponent::fileDragMove (const juce::StringArray&, int, int)
{
}

void TarvolinMainComponent::fileDragExit (const juce::StringArray&)
{
    externalFileDrag = false;

    workspace.removePendingTracks();

    // Groups this drag made or opened; those from before keep their tracks.
    for (int i = workspace.getNumGroups(); --i >= 0;)
        if (auto* group = workspace.getGroup (i); group != nullptr && ! group->isCommitted())
            workspace.removeGroup (i);
}

void TarvolinMainComponent::filesDropped (const juce::StringArray&, int, int)
{
    externalFileDrag = false;
    dropPending = true;
}

bool TarvolinMainComponent::isDragInProgress() const
{
    return externalFileDrag || groupsTable.isDragAndDropActive() || tracksTable.isDragAndDropActive();
}
