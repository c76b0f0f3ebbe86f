#include "app/TarvolinMainComponent.h"

#include "app/TarvolinCommands.h"

void TarvolinMainComponent::openFilesFromCommandLine (const juce::StringArray& paths)
{
    stopPlayback();

    // The workspace imports the paths here.
    juce::ignoreUnused (paths);

    invoke (InvocationInfo (TarvolinCommands::filesDropped), true);
}

void TarvolinMainComponent::requestQuit()
{
    // Closing all groups comes here.
    invoke (InvocationInfo (TarvolinCommands::quit), false);
}
