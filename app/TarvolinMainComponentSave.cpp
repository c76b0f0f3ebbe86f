// Saving the current group: into the file it belongs to, or under a name the
// user chooses. The workspace does the work (compaction, the save jobs, the
// refusals, the failure warnings and the recent files); these choose which.

#include "app/TarvolinMainComponent.h"

#include "engine/files/FilePaths.h"

void TarvolinMainComponent::saveGroupAsWithDialog()
{
    auto* group = workspace.getCurrentGroup();

    if (group == nullptr)
        return;

    const juce::WeakReference<Group> saved (group);
    const auto target = workspace.chooseSaveTarget ("Choose a file to save... (" + group->getName() + ")");

    // The chooser ran the message loop: the group may have gone meanwhile.
    if (target == juce::File() || saved == nullptr)
        return;

    // The play button keeps its state.
    transport.stop();
    workspace.saveGroupAs (workspace.indexOfGroup (saved.get()), target);
}

bool TarvolinMainComponent::saveGroupToItsFile()
{
    auto* group = workspace.getCurrentGroup();

    if (group == nullptr || group->getStoragePath().isEmpty())
        return false;

    const auto index = workspace.getCurrentGroupIndex();

    // It works on its own file.
    if (! group->isNeverSaved())
    {
        transport.stop();
        workspace.saveGroup (index);
        return true;
    }

    // An analysis moved it onto a working file; it still belongs to the
    // user's file.
    if (group->hasStorageFile() && group->getFileName().isNotEmpty())
    {
        transport.stop();
        workspace.saveGroupAs (index, fileFromPath (group->getFileName()));
        return true;
    }

    return false;
}
