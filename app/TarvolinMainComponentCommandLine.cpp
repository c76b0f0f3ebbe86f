/*
 * Outside entry points: opening files imports them and runs the filesDropped command to commit
 * them, and quitting goes ahead only once closeAllGroups succeeds.
 */
#include "app/TarvolinMainComponent.h"

#include "app/TarvolinCommands.h"

void TarvolinMainComponent::openFilesFromCommandLine (const juce::StringArray& paths)
{
    stopPlayback();

    workspace.importFiles (paths);

    invoke (InvocationInfo (TarvolinCommands::filesDropped), true);
}

void TarvolinMainComponent::requestQuit()
{
    if (! workspace.closeAllGroups())
        return;

    invoke (InvocationInfo (TarvolinCommands::quit), false);
}
