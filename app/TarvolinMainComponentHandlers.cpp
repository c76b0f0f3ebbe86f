#include "app/TarvolinMainComponent.h"

#include "app/TarvolinCommands.h"
#include "ui/settings/SettingsDialog.h"

bool TarvolinMainComponent::perform (const InvocationInfo& info)
{
    using namespace TarvolinCommands;

    switch (info.commandID)
    {
        case settings:          handleSettings(); return true;
        case quit:              handleQuit(); return true;
        case playStop:          handlePlayStop(); return true;
        case filesDropped:      handleFilesDropped(); return true;
        case toggleFullscreen:  return true;

        // Performed, and so far without an effect: their flows come with the
        // other handlers.
        case newGroup: case openGroups: case saveGroup: case saveGroupAs: case saveAllGroups:
        case importTracksItem: case importFoldersItem: case importFromVrkItem:
        case importTracks: case importFolders: case importFromVrk:
        case analyseGroup: case analyseAllGroups:
        case exportTrackItem: case exportGroupItem: case exportAllGroupsItem:
        case exportTrack: case exportGroup: case exportAllGroups:
        case quickStartGuide: case documentation: case onlineHelp: case about:
        case warnings: case closeSelectedGroup: case toggleABSetup:
            return true;

        default:
            return false;
    }
}

//==============================================================================
void TarvolinMainComponent::handlePlayStop()
{
    auto* group = workspace.getCurrentGroup();

    if (group == nullptr || isPlaying() || group->getTotalLength() == 0)
    {
        transport.stop();
        playButton.setToggleState (false, juce::dontSendNotification);
        meter.setLevels (0.0f, 0.0f, 0.0f, false);
        return;
    }

    transport.start();
    playButton.setToggleState (true, juce::dontSendNotification);
}

void TarvolinMainComponent::stopPlayback()
{
    if (isPlaying())
        commandManager.invokeDirectly (TarvolinCommands::playStop, false);
}

void TarvolinMainComponent::handleSettings()
{
    showSettingsDialog (prompts, deviceManager, workspace.getPropertiesFile(), workspace.getUserFolder());
}

void TarvolinMainComponent::handleQuit()
{
    if (! workspace.closeAllGroups())
        return;

    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

void TarvolinMainComponent::handleFilesDropped()
{
    stopPlayback();
    workspace.commitPendingTracks();
}

//==============================================================================
void TarvolinMainComponent::openWebPage (const juce::String&)
{
}

void TarvolinMainComponent::openGuide (const juce::String&)
{
}

void TarvolinMainComponent::showHelpMenu()
{
}
