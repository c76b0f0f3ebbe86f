#include "app/TarvolinPostedMessages.h"

#include "app/TarvolinCommands.h"
#include "engine/model/Group.h"
#include "workspace/TarvolinWorkspace.h"

TarvolinCommandMessage::TarvolinCommandMessage (juce::ApplicationCommandManager& manager, juce::Component& ownerOfManager,
                                                juce::CommandID commandToInvoke)
    : commandManager (manager), owner (&ownerOfManager), commandID (commandToInvoke)
{
}

void TarvolinCommandMessage::messageCallback()
{
    if (owner == nullptr)
        return;

    // Asynchronous again: the command manager posts its own message, so the
    // dialog opens on a further pass of the loop.
    commandManager.invoke (juce::ApplicationCommandTarget::InvocationInfo (commandID), true);
}

TarvolinImportTrackMessage::TarvolinImportTrackMessage (juce::ApplicationCommandManager& manager, juce::Component& component)
    : TarvolinCommandMessage (manager, component, TarvolinCommands::importTracks) {}

TarvolinImportFolderMessage::TarvolinImportFolderMessage (juce::ApplicationCommandManager& manager, juce::Component& component)
    : TarvolinCommandMessage (manager, component, TarvolinCommands::importFolders) {}

TarvolinImportFromVRKMessage::TarvolinImportFromVRKMessage (juce::ApplicationCommandManager& manager, juce::Component& component)
    : TarvolinCommandMessage (manager, component, TarvolinCommands::importFromVrk) {}

TarvolinExportTrackMessage::TarvolinExportTrackMessage (juce::ApplicationCommandManager& manager, juce::Component& component)
    : TarvolinCommandMessage (manager, component, TarvolinCommands::exportTrack) {}

TarvolinExportGroupMessage::TarvolinExportGroupMessage (juce::ApplicationCommandManager& manager, juce::Component& component)
    : TarvolinCommandMessage (manager, component, TarvolinCommands::exportGroup) {}

TarvolinExportAllGroupsMessage::TarvolinExportAllGroupsMessage (juce::ApplicationCommandManager& manager, juce::Component& component)
    : TarvolinCommandMessage (manager, component, TarvolinCommands::exportAllGroups) {}

//==============================================================================
TarvolinImportFromVRKAfterDialogMessage::TarvolinImportFromVRKAfterDialogMessage (TarvolinWorkspace& w,
                                                                                  juce::Component& ownerOfWorkspace,
                                                                                  std::unique_ptr<Group> sourceGroup,
                                                                                  Group* targetGroup,
                                                                                  std::vector<bool> importFlags)
    : workspace (w), owner (&ownerOfWorkspace), source (std::move (sourceGroup)), target (targetGroup),
      flags (std::move (importFlags))
{
}

TarvolinImportFromVRKAfterDialogMessage::~TarvolinImportFromVRKAfterDialogMessage()
{
    // The source group uses the workspace's read-ahead thread and pool: once
    // they have gone (the message was never delivered), deleting it would
    // reach them. The process is ending then; the group is let go.
    if (owner == nullptr && source != nullptr)
        (void) source.release();
}

void TarvolinImportFromVRKAfterDialogMessage::messageCallback()
{
    if (owner == nullptr)
        return;

    if (source != nullptr && target != nullptr)
        workspace.importTracksFromGroup (source.get(), target.get(), flags);

    // Made only for the dialog: nobody else holds it.
    source.reset();
}
